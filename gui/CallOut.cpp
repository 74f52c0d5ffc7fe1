#include "CallOut.h"

#include <optional>

#include "KVLookAndFeel.h"
#include "KVXWindows.h"

namespace KV
{
    juce::Component* find_call_out_host(juce::Component& target)
    {
        // The window the target belongs to, not the one on top at its place on the screen: a balloon,
        // the always-on-top chat window or another window lying over it would take the box, and the
        // keyboard with it, away from the window being typed in.
        auto* top = target.getTopLevelComponent();
        if (top == nullptr || !top->isOnDesktop())
            return nullptr;
        // The window itself, not its content: a box is in front of whatever the window shows beside
        // its content (the main window's toolbar).
        return top;
    }

    int run_call_out(juce::Component& editor, juce::Component& target, juce::Rectangle<int> area,
                     const std::function<void()>& shown)
    {
        const juce::WeakReference<juce::Component> focused_before(juce::Component::getCurrentlyFocusedComponent());
        // Inside the window of its target, the box leaves the keyboard focus of the display with that
        // window: a window of its own would take it, and the window manager and the toolkit would hand
        // it back to whatever they last knew once the box closes, not to the field the program chose.
        auto* host = find_call_out_host(target);
        int result = 0;
        {
            juce::CallOutBox box(editor, host != nullptr ? host->getLocalArea(&target, area) : target.localAreaToGlobal(area),
                                 host);
            if (look_and_feel != nullptr)
                box.setLookAndFeel(look_and_feel);
            // A window that stays on top of the others (the chat) would hide the box.
            std::optional<OnTopWindowsStepBack> step_back;
            if (host != nullptr)
                step_back.emplace(*host);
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
        return run_call_out(editor, target, target.getLocalBounds(), shown);
    }

    void close_call_out(juce::Component& content, int result)
    {
        if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
            box->exitModalState(result);
    }
}
