#include "CallOut.h"

#include <optional>
#include <vector>

#include "KVLookAndFeel.h"
#include "KVXKeyboard.h"
#include "KVXWindows.h"

namespace KV
{
    namespace
    {
        /// `field` and each component that holds it, up to its window (without the window).
        std::vector<juce::WeakReference<juce::Component>> place_of(juce::Component* field)
        {
            std::vector<juce::WeakReference<juce::Component>> chain;
            for (auto* c = field; c != nullptr && c->getParentComponent() != nullptr; c = c->getParentComponent())
                chain.emplace_back(c);
            return chain;
        }
    }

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
                     const std::function<void()>& shown, juce::Component* focus_back)
    {
        const auto place = place_of(focus_back != nullptr ? focus_back : juce::Component::getCurrentlyFocusedComponent());
        // Inside the window of its target, the box leaves the keyboard focus of the display with that
        // window: a window of its own would take it, and the window manager and the toolkit would hand
        // it back to whatever they last knew once the box closes, not to the field the program chose.
        auto* host = find_call_out_host(target);
        int result = 0;
        // The keys typed after the one that closes the box reach what the caller puts the focus on.
        std::optional<KeysWaitForModalEnd> keys_wait;
        {
            juce::CallOutBox box(editor, host != nullptr ? host->getLocalArea(&target, area) : target.localAreaToGlobal(area),
                                 host);
            if (host != nullptr)
                keys_wait.emplace(box);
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
        // The focus went with the box: to nothing, or, from a box inside a window, to the window itself,
        // which hands no key on to a field or to the order's shortcuts. It goes back where it was (a
        // field whose editor has closed meanwhile: the field), so that the keys reach the window again;
        // never taken from another program: while another program has the keyboard, the field takes
        // it when the window gets the keyboard back. The caller may move it on from there.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const bool lost = focused == nullptr || !focused->isShowing() || focused == focused->getTopLevelComponent();
        if (lost || focus_back != nullptr)
            for (const auto& c : place)
                if (c != nullptr && c->isShowing() && c->getWantsKeyboardFocus() && c->isEnabled())
                {
                    if (c.get() != focused)
                        FocusOwner::move_to(*c, "a call-out has closed");
                    break;
                }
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
