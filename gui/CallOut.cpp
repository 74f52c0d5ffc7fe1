#include "CallOut.h"

#include "KVLookAndFeel.h"

namespace KV
{
    int run_call_out(juce::Component& editor, juce::Rectangle<int> area, const std::function<void()>& shown)
    {
        juce::CallOutBox box(editor, area, nullptr);
        if (look_and_feel != nullptr)
            box.setLookAndFeel(look_and_feel);
        box.setVisible(true);
        if (shown)
            shown();
        const int result = box.runModalLoop();
        box.setLookAndFeel(nullptr);
        box.removeChildComponent(&editor);
        return result;
    }

    int run_call_out(juce::Component& editor, juce::Component& target, const std::function<void()>& shown)
    {
        return run_call_out(editor, target.getScreenBounds(), shown);
    }

    void close_call_out(juce::Component& content, int result)
    {
        if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
            box->exitModalState(result);
    }
}
