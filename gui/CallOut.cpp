#include "CallOut.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "KVLookAndFeel.h"
#include "KVXKeyboard.h"
#include "KVXWindows.h"

namespace KV
{
    namespace
    {
        /// The room a call-out has inside `host` (null: on the screen of `target_area`, in screen
        /// coordinates): the part of it that lies on the screen's usable area.
        juce::Rectangle<int> room_for_call_out(juce::Component* host, juce::Rectangle<int> target_area)
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            if (host == nullptr)
            {
                const auto* display = displays.getDisplayForRect(target_area);
                return display != nullptr ? display->userArea : target_area;
            }
            const auto* display = displays.getDisplayForRect(host->getScreenBounds());
            if (display == nullptr)
                return host->getLocalBounds();
            return host->getLocalBounds().getIntersection(host->getLocalArea(nullptr, display->userArea));
        }

        /// An editor larger than the room for its call-out, shown in a part of the room that scrolls;
        /// the field that gets the keyboard is scrolled into view, so that Tab reaches every field.
        class ScrolledEditor final : public juce::Viewport, private juce::FocusChangeListener
        {
        public:
            ScrolledEditor(juce::Component& editor, juce::Rectangle<int> room)
            {
                setViewedComponent(&editor, false);
                // Tab passes from field to field: the view itself is none.
                setWantsKeyboardFocus(false);
                const int bar = getScrollBarThickness();
                int width = editor.getWidth();
                int height = editor.getHeight();
                if (height > room.getHeight())
                {
                    height = room.getHeight();
                    width += bar;
                }
                if (width > room.getWidth())
                {
                    width = room.getWidth();
                    height = std::min(height + bar, room.getHeight());
                }
                setSize(std::max(width, 1), std::max(height, 1));
                juce::Desktop::getInstance().addFocusChangeListener(this);
            }

            ~ScrolledEditor() override
            {
                juce::Desktop::getInstance().removeFocusChangeListener(this);
                if (auto* editor = getViewedComponent())
                {
                    setViewedComponent(nullptr, false);
                    editor->setTopLeftPosition(0, 0);
                }
            }

        private:
            void globalFocusChanged(juce::Component* focused) override
            {
                auto* editor = getViewedComponent();
                if (focused == nullptr || editor == nullptr || !editor->isParentOf(focused))
                    return;
                const auto area = editor->getLocalArea(focused, focused->getLocalBounds());
                auto position = getViewPosition();
                for (auto [from, to, view, at] :
                     {std::tuple{area.getX(), area.getRight(), getViewWidth(), &position.x},
                      std::tuple{area.getY(), area.getBottom(), getViewHeight(), &position.y}})
                {
                    if (to > *at + view)
                        *at = to - view;
                    if (from < *at)
                        *at = from;
                }
                setViewPosition(position);
            }

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScrolledEditor)
        };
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
                     const std::function<void()>& shown, const FocusOwner::Lent* focus_back)
    {
        const FocusOwner::Lent focused(nullptr);
        const auto& lent = focus_back != nullptr ? *focus_back : focused;
        // Inside the window of its target, the box leaves the keyboard focus of the display with that
        // window: a window of its own would take it, and the window manager and the toolkit would hand
        // it back to whatever they last knew once the box closes, not to the field the program chose.
        auto* host = find_call_out_host(target);
        int result = 0;
        // The keys typed after the one that closes the box reach what the caller puts the focus on.
        std::optional<KeysWaitForModalEnd> keys_wait;
        const auto pointed_at = host != nullptr ? host->getLocalArea(&target, area) : target.localAreaToGlobal(area);
        // The framework rounds the box's place: a pixel in from the edges keeps it inside.
        const auto room = room_for_call_out(host, pointed_at).reduced(1);
        // The box puts its border (the look's, which the program's look keeps) round the editor: an
        // editor that leaves no room for it scrolls.
        constexpr int border = 20;
        std::optional<ScrolledEditor> scrolled;
        if (editor.getWidth() > room.getWidth() - 2 * border || editor.getHeight() > room.getHeight() - 2 * border)
            scrolled.emplace(editor, room.reduced(border));
        {
            juce::CallOutBox box(scrolled ? static_cast<juce::Component&>(*scrolled) : editor, pointed_at, host);
            // Tab goes round the box's own fields: every other field of the window waits for it.
            box.setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
            if (host != nullptr)
                keys_wait.emplace(box);
            if (look_and_feel != nullptr)
                box.setLookAndFeel(look_and_feel);
            // A window that stays on top of the others (the chat) would hide the box.
            std::optional<OnTopWindowsStepBack> step_back;
            if (host != nullptr)
                step_back.emplace(*host);
            // The framework fits the box to the whole of its host: only what lies on the screen counts.
            box.updatePosition(pointed_at, room);
            box.setVisible(true);
            if (shown)
                shown();
            result = run_modal_loop(box);
            box.setLookAndFeel(nullptr);
            box.removeChildComponent(scrolled ? static_cast<juce::Component*>(&*scrolled) : &editor);
        }
        scrolled.reset();
        // The focus went with the box: to nothing, or, from a box inside a window, to the window itself,
        // which hands no key on to a field or to the order's shortcuts. It goes back where it was, so
        // that the keys reach the window again; the caller may move it on from there.
        lent.give_back(focus_back != nullptr);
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
