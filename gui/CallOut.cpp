#include "CallOut.h"

#include "KVLookAndFeel.h"

namespace KV
{
    juce::Component* find_call_out_host(juce::Rectangle<int> area)
    {
        auto* under = juce::Desktop::getInstance().findComponentAt(area.getCentre());
        if (under == nullptr)
            return nullptr;
        // The window itself, not its content: a box is in front of whatever the window shows beside
        // its content (the main window's toolbar).
        return under->getTopLevelComponent();
    }

    int run_call_out(juce::Component& editor, juce::Rectangle<int> area, const std::function<void()>& shown)
    {
        const juce::WeakReference<juce::Component> focused_before(juce::Component::getCurrentlyFocusedComponent());
        // Inside the window it points into, the box leaves the keyboard focus of the display with that
        // window: a window of its own would take it, and the window manager and the toolkit would hand
        // it back to whatever they last knew once the box closes, not to the field the program chose.
        auto* host = find_call_out_host(area);
        int result = 0;
        {
            juce::CallOutBox box(editor, host != nullptr ? host->getLocalArea(nullptr, area) : area, host);
            if (look_and_feel != nullptr)
                box.setLookAndFeel(look_and_feel);
            box.setVisible(true);
            if (shown)
                shown();
            result = box.runModalLoop();
            box.setLookAndFeel(nullptr);
            box.removeChildComponent(&editor);
        }
        // The focus went with the box's window: it goes back where it was, so that the keys reach the
        // window again. The caller may move it on from there.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if ((focused == nullptr || !focused->isShowing()) && focused_before != nullptr && focused_before->isShowing())
            focused_before->grabKeyboardFocus();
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
