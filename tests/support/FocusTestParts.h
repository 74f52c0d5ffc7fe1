#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KVTest
{
    /// A field that counts the times it got the focus.
    struct CountingField : juce::TextEditor
    {
        int gains = 0;
        void focusGained(FocusChangeType cause) override
        {
            ++gains;
            juce::TextEditor::focusGained(cause);
        }
    };

    /// Runs `on_return` as Return is handled, not later as the field's own return notice is.
    struct ReturnKey : juce::KeyListener
    {
        std::function<void()> on_return;
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            if (key != juce::KeyPress::returnKey || !on_return)
                return false;
            on_return();
            return true;
        }
    };
}
