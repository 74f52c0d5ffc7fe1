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

    /// A window of the test's own on the display, at `x`, `y`, with two fields of the type `Field`, one
    /// below the other.
    template <typename Field>
    struct TwoFieldWindow : juce::Component
    {
        Field first, second;

        explicit TwoFieldWindow(int x, int y = 60)
        {
            first.setBounds(10, 10, 120, 24);
            second.setBounds(10, 50, 120, 24);
            addAndMakeVisible(first);
            addAndMakeVisible(second);
            setBounds(x, y, 240, 100);
            addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            setVisible(true);
        }
        ~TwoFieldWindow() override { removeFromDesktop(); }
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
