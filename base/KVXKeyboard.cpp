// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KVLogging.h"
#include "KVUnaskedBoxes.h"

// Xlib's macros clash with the framework's names: it comes last. Which file of the keyboard layer
// does what, and the way an event goes through them: KVXKeyboardLayer.h.
#include "KVXKeyboardLayer.h"
#include "KVXStacking.h"
#include <X11/keysym.h>

using namespace KV::keyboard_layer;

namespace
{
    /// Which of the program's windows has the keyboard as the reports of focus changes handed to the
    /// framework say, not as the display says now: the framework asks the display who has the
    /// keyboard as it handles each report, key and focus move, and what it learns must be what the
    /// events it handles say. Keys typed before the user left were typed into a window with the
    /// keyboard, and reach their fields however late the program reads them; the loss comes after
    /// them. Unknown until the first report (the display's answer stands then).
    struct HandedFocus
    {
        bool known = false;
        /// The window with the keyboard; 0 when none of the program's has it.
        Window window = 0;
    };
    HandedFocus handed_focus;

    /// The state a window manager gives each of the program's windows (WM_STATE: normal, or iconic
    /// while minimised or on another desktop) as it was when the last report of its change went to
    /// the framework; a window without one here is asked of the display. The framework asks for it
    /// whenever it decides whether a component is showing: a key typed before the window was
    /// minimised is handled in a window that is shown.
    struct HandedState
    {
        Atom type = 0;
        int format = 0;
        std::vector<unsigned long> items;
    };
    std::map<Window, HandedState> handed_states;
    /// WM_STATE on `d`.
    Atom wm_state(Display* d)
    {
        static Atom interned = 0;
        if (interned == 0 && d != nullptr)
            interned = atom(d, "WM_STATE");
        return interned;
    }

    /// Takes the window manager's state of `window` as the display has it now as the state handed
    /// to the framework (get_window_property).
    void hand_window_state(Display* d, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (framework.get_window_property(d, window, wm_state(d), 0, 2, False, wm_state(d), &type, &format, &count, &after,
                                          &data)
                != Success
            || data == nullptr || format != 32)
        {
            handed_states.erase(window);
            if (data != nullptr)
                XFree(data);
            return;
        }
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        handed_states[window] = {type, format, std::vector<unsigned long>(values, values + count)};
        XFree(data);
    }

    /// A field's name for the log.
    std::string field_name(const juce::Component* field)
    {
        if (field == nullptr)
            return "nothing";
        const auto name = field->getName().toStdString();
        return name.empty() ? std::string("a field without a name") : "\"" + name + "\"";
    }

    /// Whether a field of `window` is being typed in: it holds the program's input while it is open.
    bool field_open_in(juce::ComponentPeer& window)
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->getTopLevelComponent() == &window.getComponent()
               && dynamic_cast<juce::Label*>(modal) != nullptr && static_cast<juce::Label*>(modal)->isBeingEdited();
    }

    /// The deepest visible component of `window` at the point `at` (in its coordinates), found from
    /// the components' places alone: asked while the framework holds its lock, where no code of the
    /// program's (a hit test) may run.
    juce::Component* component_at(juce::Component& window, juce::Point<int> at)
    {
        juce::Component* found = &window;
        for (bool deeper = true; deeper;)
        {
            deeper = false;
            for (int i = found->getNumChildComponents(); --i >= 0;)
                if (auto* child = found->getChildComponent(i); child->isVisible() && child->getBounds().contains(at))
                {
                    at -= child->getPosition();
                    found = child;
                    deeper = true;
                    break;
                }
        }
        return found;
    }

    /// The property that holds the part of a component that does something on a click (acts_on_click).
    const juce::Identifier click_area{"kv_click_area"};

    /// Whether `at` (in the coordinates of `top`, the window that holds `c`) lies in the part of `c`
    /// marked as doing something on a click.
    bool in_click_area(const juce::Component& c, const juce::Component& top, juce::Point<int> at)
    {
        const auto* area = c.getProperties().getVarPointer(click_area);
        return area != nullptr
               && juce::Rectangle<int>::fromString(area->toString()).contains(c.getLocalPoint(&top, at));
    }

    /// Whether the click `click` into the program's window `window`, while a field is being typed in
    /// there (its editor open), only brings the keyboard back to the typing: unless it lands on
    /// another field, a button or a place that acts on a click, which is the user's choice and goes on.
    bool click_back_to_field_being_typed(juce::ComponentPeer& window, const XButtonEvent& click)
    {
        if (!field_open_in(window))
            return false;
        auto* const typed = juce::Component::getCurrentlyModalComponent();
        auto& top = window.getComponent();
        const auto at = top.getLocalPoint(nullptr, juce::Desktop::getInstance().getDisplays().physicalToLogical(
                                                      juce::Point<int>(click.x_root, click.y_root)));
        for (auto* c = component_at(top, at); c != nullptr && c != &top; c = c->getParentComponent())
        {
            if (c == typed)
                return true;
            if (dynamic_cast<juce::Label*>(c) != nullptr || dynamic_cast<juce::TextEditor*>(c) != nullptr
                || dynamic_cast<juce::Button*>(c) != nullptr || dynamic_cast<juce::ComboBox*>(c) != nullptr
                || in_click_area(*c, top, at))
                return !c->isEnabled();
        }
        return true;
    }

    /// Without a window manager nobody gives a window the keyboard when it is clicked: the framework
    /// asks for it itself, on the click, after the click has been handled as one made in a window
    /// with the keyboard. A field being typed in (it holds the program's input while it is open)
    /// then takes the click as one made outside it and closes with what was typed so far, and the
    /// keys typed next reach no field. The window gets the keyboard first, as a window manager gives
    /// it, and the framework hears of that before the click. A click that only brings the keyboard
    /// back to a field being typed in the window ends there: the typing goes on in the field.
    void give_keyboard_before_click(Display* d, XEvent& event)
    {
        auto* peer = own_window(event.xbutton.window);
        if (peer == nullptr || peer->isFocused() || KV::X::window_manager_running_on(d))
            return;
        auto* modal = juce::Component::getCurrentlyModalComponent();
        // A window that a box or another window's field holds is brought forward by the framework.
        if (modal != nullptr && modal->getTopLevelComponent() != &peer->getComponent())
            return;
        Trace() << "a click into " << name_of(peer) << ", which has not the keyboard: it gets it first";
        const Window clicked = event.xbutton.window;
        framework.set_input_focus(d, clicked, RevertToParent, event.xbutton.time);
        XSync(d, False);
        XEvent focus_in;
        if (XCheckTypedWindowEvent(d, clicked, FocusIn, &focus_in) == 0)
            return;
        if (!click_back_to_field_being_typed(*peer, event.xbutton))
            XPutBackEvent(d, &event);
        else
            Trace() << "the click brings the keyboard back to \"" << modal->getName() << "\", which is being typed in";
        event = focus_in;
    }

    /// An input event held back, or a report of a focus change held behind input (focus_change_waits);
    /// `behind_report`: held for a window's report of getting the keyboard, or typed after such an
    /// event, and waiting until the program has decided where that window's focus goes.
    struct HeldEvent
    {
        XEvent event;
        bool behind_report;
        /// Typed into a box after a key that answers it (box_taking_key): once the box has closed,
        /// it goes where the program has moved its focus on to.
        bool into_box = false;
    };

    /// KeysWaitForModalEnd alive, and the input events held back, in the order they came.
    std::vector<KV::KeysWaitForModalEnd*> key_waits;
    std::vector<HeldEvent> waiting_keys;

    /// Whether `event` reports that one of the program's windows got or lost the keyboard (not a
    /// keyboard grab's report, which the layer makes nothing of), or that the window manager's state
    /// of it changed (minimised, on another desktop, shown again): what the framework handles after it
    /// happens in the window as it says.
    bool focus_change(const XEvent& event)
    {
        if (event.type == PropertyNotify)
            return event.xproperty.atom == wm_state(event.xany.display)
                   && KV::X::peer_of(event.xproperty.window) != nullptr;
        return (event.type == FocusIn || event.type == FocusOut) && event.xfocus.mode != NotifyGrab
               && event.xfocus.mode != NotifyUngrab && KV::X::peer_of(event.xfocus.window) != nullptr;
    }

    bool keys_wait(Window window);
    extern Window box_taking_key;

    /// Whether the held event `held` holds the reports of focus changes after it: all but the keys a
    /// call-out's window keeps (KeysWaitForModalEnd), which hold no other window's events, and those
    /// behind a key that answers a box, which wait for the box to close on it (and so for the report
    /// that it lost the keyboard).
    bool holds_focus_changes(const HeldEvent& held)
    {
        return focus_change(held.event)
               || (box_taking_key == 0 && (key_waits.empty() || !keys_wait(held.event.xany.window)));
    }

    /// Whether a report of a focus change is held back: every key and click after it, into any
    /// window, waits behind it.
    bool focus_change_held()
    {
        return std::any_of(waiting_keys.begin(), waiting_keys.end(),
                           [](const HeldEvent& held) { return focus_change(held.event); });
    }

    /// Whether a key or click has been handed to the framework since the work it set off last had its
    /// turn (settle_input): the program may still have posted work of that key's to do (a field's
    /// editor opening on a Tab), which belongs to the window as it was when the key came.
    bool input_handed = false;
    /// Whether settle_input has been posted and not run yet.
    bool settle_posted = false;

    void release_waiting_keys();

    /// The work that the keys and clicks handed to the framework posted has had its turn: the focus
    /// changes reported after them go on.
    void settle_input()
    {
        settle_posted = false;
        input_handed = false;
        release_waiting_keys();
    }

    /// The reports of focus changes let go by release_waiting_keys, until they are read again: nothing
    /// held before them is left.
    std::vector<XEvent> released_focus_changes;

    /// Whether `event` was let go by release_waiting_keys (and is no more among those).
    bool released_focus_change(const XEvent& event)
    {
        const auto same = [&event](const XEvent& released) {
            return std::memcmp(&released, &event, sizeof(XEvent)) == 0;
        };
        const auto found = std::find_if(released_focus_changes.begin(), released_focus_changes.end(), same);
        if (found == released_focus_changes.end())
            return false;
        released_focus_changes.erase(found);
        return true;
    }

    /// Whether the report `event` of a focus change waits, and so every key and click after it: it
    /// comes after input that is still held back (whose window it would take away before the keys
    /// reach it), or after keys handed to the framework whose work is not done yet. The framework reads
    /// every event it has before it runs any message, and a program behind on its input (a busy
    /// machine) reads the keys, the user's leaving and their coming back in one go. When
    /// such a report waits for the keys' work, that work has its turn first (settle_input).
    bool focus_change_waits(const XEvent& event)
    {
        if (!focus_change(event))
            return false;
        if (!released_focus_change(event) && std::any_of(waiting_keys.begin(), waiting_keys.end(), holds_focus_changes))
            return true;
        if (!input_handed)
            return false;
        if (!settle_posted)
        {
            settle_posted = true;
            once_unlocked([] { juce::MessageManager::callAsync(settle_input); });
        }
        return true;
    }

    /// Takes the focus change that `event` reports, as it goes to the framework, as the handed focus
    /// (get_input_focus).
    void hand_focus_change(Display* d, const XEvent& event)
    {
        if (!focus_change(event))
            return;
        if (event.type == PropertyNotify)
        {
            hand_window_state(d, event.xproperty.window);
            return;
        }
        const auto detail = event.xfocus.detail;
        if (detail == NotifyPointer || detail == NotifyPointerRoot || detail == NotifyDetailNone)
        {
            // The keyboard follows the pointer: the display's answer stands.
            handed_focus = {};
            return;
        }
        if (event.type == FocusIn)
            handed_focus = {true, event.xfocus.window};
        else if (detail != NotifyInferior && (!handed_focus.known || handed_focus.window == event.xfocus.window))
            handed_focus = {true, 0};
    }

    /// Whether a scope holds the keys typed into `window` now (0: into any window).
    bool keys_wait(Window window)
    {
        bool wait = false;
        for (auto* scope : key_waits)
            wait = scope->holds(window) || wait;
        return wait;
    }

    /// The window whose report of getting the keyboard went to the framework last, and the field that
    /// held the program's focus in it then, until the program has decided where the focus goes
    /// (focus_after_focus_in); 0 and null after that. The keys and clicks into that window wait until
    /// then.
    Window focus_in_window = 0;
    juce::WeakReference<juce::Component> focus_in_field;

    /// The window of the program that a click went into since it last lost the keyboard; 0 when none.
    /// What the click focused is the user's choice: the decision for the window getting the keyboard
    /// back, when it comes after the click, leaves it there.
    Window clicked_since_loss = 0;

    /// The window that is to give the focus to `returning_field` when it gets the keyboard back (a
    /// FocusOwner::move_to while another program had the keyboard); 0 when none.
    Window returning_window = 0;
    juce::WeakReference<juce::Component> returning_field;

    /// The box (a modal window of the program's own) that a key answering it (answers_box) was last
    /// typed into, until the box has closed on it and the program has moved its focus on, or the box
    /// stays open after all: its buttons take their keys through messages of their own, and the keys
    /// typed after it belong where the program moves on to. The keys and clicks typed after it, into
    /// any window, wait until then. 0 when none.
    Window box_taking_key = 0;

    /// The program's window that the display's keys go to because the pointer is on it: the keyboard
    /// focus is at PointerRoot (nobody hands it out: no window manager, or one that has ended), on the
    /// root window or on a window round this one, where the keys go to the window under the pointer.
    /// As the display's reports of the window getting and losing the keyboard that way (detail
    /// NotifyPointer) said, in the order the framework has read them; 0 when none.
    Window pointer_keyboard = 0;

    /// Whether the input events into `window` wait now.
    bool input_waits(Window window)
    {
        return (focus_in_window != 0 && window == focus_in_window) || (box_taking_key != 0 && window == box_taking_key)
               || (!key_waits.empty() && keys_wait(window));
    }

    /// The key typed into `box_taking_key` while it is not let go yet; 0 when let go.
    unsigned int box_key = 0;

    void box_going_stops();

    /// The framework has handled the key typed into `box_taking_key` and what it set off: the keys
    /// after it go on.
    void end_box_key()
    {
        box_going_stops();
        if (box_taking_key == 0)
            return;
        box_taking_key = 0;
        box_key = 0;
        release_waiting_keys();
    }

    /// Whether `window` is the program's box, shown and modal.
    bool box_open(Window window)
    {
        auto* const peer = own_window(window);
        return peer != nullptr && dynamic_cast<juce::AlertWindow*>(&peer->getComponent()) != nullptr
               && peer->getComponent().isCurrentlyModal(false) && peer->getComponent().isShowing();
    }

    /// Whether `key` (a press) may answer the program's box it is typed into: Return and Escape pick
    /// its buttons, space presses the one that holds the focus.
    bool answers_box(XKeyEvent& key)
    {
        if (!box_open(key.window))
            return false;
        const KeySym symbol = XLookupKeysym(&key, 0);
        return symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_Escape || symbol == XK_space;
    }

    /// How many turns of the message loop a box that is still modal after its key was let go is given
    /// to leave its modal state on it (its button's click comes as a message): beyond, it stays open.
    constexpr int box_answer_turns = 4;

    /// Hears a box that has left its modal state go from the screen: the keys after its key go on
    /// then, from a message of the loop, so that the program's code after the box (which moves the
    /// focus on) has run before them. The framework's modal loop goes on handling messages until it
    /// finds its box closed: no count of turns says when that is.
    struct BoxGoing final : juce::ComponentListener
    {
        juce::Component::SafePointer<juce::Component> box;

        void watch(juce::Component& closing)
        {
            stop();
            box = &closing;
            closing.addComponentListener(this);
        }

        void stop()
        {
            if (box != nullptr)
                box->removeComponentListener(this);
            box = nullptr;
        }

        void gone(juce::Component& closing)
        {
            KV_LOG_TRACE << "the keys after the key typed into \"" << closing.getName() << "\" go on: it has closed";
            stop();
            juce::MessageManager::callAsync(end_box_key);
        }

        void componentVisibilityChanged(juce::Component& c) override
        {
            if (!c.isVisible())
                gone(c);
        }
        void componentBeingDeleted(juce::Component& c) override { gone(c); }
    };

    BoxGoing box_going;

    void box_going_stops()
    {
        box_going.stop();
    }

    /// The key typed into `box_taking_key` has been let go: once the box has closed on it (or stays
    /// open after all), the keys after it go on.
    void settle_box_key(int turns)
    {
        if (box_taking_key == 0)
            return;
        auto* const peer = own_window(box_taking_key);
        if (peer == nullptr || !peer->getComponent().isShowing())
        {
            juce::MessageManager::callAsync(end_box_key);
            return;
        }
        auto& box = peer->getComponent();
        if (!box.isCurrentlyModal(false))
            box_going.watch(box);
        else if (turns < box_answer_turns)
            juce::MessageManager::callAsync([turns] { settle_box_key(turns + 1); });
        else
        {
            KV_LOG_TRACE << "the keys after the key typed into " << name_of(peer) << " go on: it stays open";
            end_box_key();
        }
    }

    /// The program's window that holds its keyboard focus now; 0 when none.
    Window window_with_focus()
    {
        auto* const focused = juce::Component::getCurrentlyFocusedComponent();
        auto* const peer = focused != nullptr ? focused->getPeer() : nullptr;
        return peer != nullptr ? KV::X::window_of(*peer) : 0;
    }

    /// A key held for the box `box_taking_key` once the box has closed: it was typed for where the
    /// program has moved on to, the window that holds its focus now.
    void send_on_from_closed_box(XEvent& event)
    {
        const bool key = event.type == 2 /* KeyPress */ || event.type == KeyRelease;
        if (!key || box_open(event.xany.window))
            return;
        if (const Window now = window_with_focus(); now != 0 && now != event.xany.window)
        {
            event.xkey.window = now;
            event.xkey.subwindow = 0;
        }
    }

    /// Whether keys are held for a window's report of getting the keyboard that the program has not
    /// decided yet: every key and click after them, into any window, waits behind them.
    bool keys_wait_for_report()
    {
        return focus_in_window != 0
               && std::any_of(waiting_keys.begin(), waiting_keys.end(), [](const HeldEvent& held) {
                      return held.behind_report;
                  });
    }

    /// The events held back that nothing holds any more go to the framework again, in the order they
    /// came, ahead of what came after them. Those into a window whose input still waits (a call-out's)
    /// stay; they hold no other window's events.
    void release_waiting_keys()
    {
        std::vector<XEvent> going;
        const bool report_pending = focus_in_window != 0;
        auto stays = waiting_keys.begin();
        // A focus change stays while anything before it stays, and holds everything after it.
        bool before_stays = false, focus_stays = false;
        for (auto& held : waiting_keys)
        {
            if (box_taking_key == 0 && held.into_box)
                send_on_from_closed_box(held.event);
            const bool focus = focus_change(held.event);
            const bool stay = focus ? before_stays
                                    : focus_stays || (report_pending && held.behind_report)
                                          || input_waits(held.event.xany.window);
            before_stays = before_stays || (stay && holds_focus_changes(held));
            focus_stays = focus_stays || (focus && stay);
            if (stay)
                *stays++ = {held.event, report_pending && held.behind_report, held.into_box && box_taking_key != 0};
            else
            {
                going.push_back(held.event);
                if (focus)
                    released_focus_changes.push_back(held.event);
            }
        }

        waiting_keys.erase(stays, waiting_keys.end());
        if (going.empty())
            return;
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        Display* d = system != nullptr ? system->getDisplay() : nullptr;
        if (d == nullptr)
        {
            waiting_keys.clear();
            released_focus_changes.clear();
            return;
        }
        KV_LOG_TRACE << going.size() << " key, button and focus events held back go on";
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            for (auto event = going.rbegin(); event != going.rend(); ++event)
                XPutBackEvent(d, &*event);
        }
        const Window window = going.front().xany.window;
        // Read at once when the framework is reading its events; else it is woken.
        if (auto* peer = own_window(window))
            KV::wake_framework(peer->getComponent());
    }

    /// Whether `c` is a field of the window `top` that can take the focus now.
    bool takes_focus_in(const juce::Component& top, juce::Component* c)
    {
        return c != nullptr && c != &top && top.isParentOf(c) && c->isShowing() && c->isEnabled()
               && !c->isCurrentlyBlockedByAnotherModalComponent();
    }

    /// The field the program last had the focus on in `top`, when it can take it again; else null.
    juce::Component* remembered_field(juce::Component& top)
    {
        auto* const field = KV::FocusOwner::remembered_in(top);
        return takes_focus_in(top, field) ? field : nullptr;
    }

    /// The program's window that holds the modal component (a row editor's dialog, a box) keeping the
    /// program's window `top` from its input, when that is another window a user sees; else null.
    juce::Component* window_over(juce::Component& top)
    {
        auto* const modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr || !top.isCurrentlyBlockedByAnotherModalComponent())
            return nullptr;
        auto* const other = modal->getTopLevelComponent();
        auto* const peer = other != nullptr && other != &top && other->isShowing() ? other->getPeer() : nullptr;
        return peer != nullptr && own_window(KV::X::window_of(*peer)) != nullptr ? other : nullptr;
    }

    /// Puts the focus on `target` now: the focus owner's own move, at the end of the file.
    void move_focus(juce::Component& target, const juce::String& why);

    /// The one answer to a window of the program getting the keyboard. The framework hands the focus
    /// to the field the window had when it lost the keyboard, or to the bare window when it knows
    /// none; the program may have moved the focus to another field of the window meanwhile (the X
    /// server gives the window the keyboard as soon as a box over it closes, and the program puts the
    /// focus where it goes next before the framework reads that report). So: the field the program
    /// had chosen when the report came takes the focus; failing that, when the bare window holds it,
    /// the field the program last had in the window. Decided once, before any key typed after the
    /// report is handled; run from the message loop once the framework has handled the report, never
    /// while it reads its events.
    ///
    /// A window manager may hand the keyboard round as a box closes: the report is read when the
    /// window has already lost the keyboard again, and the framework, which asks the display, focuses
    /// nothing. The program's choice is then not lost: the field takes the focus at once when the
    /// window has the keyboard back by now (its report still unread), else when it gets it.
    void focus_after_focus_in()
    {
        const Window window = std::exchange(focus_in_window, 0);
        juce::Component* const chosen = focus_in_field.get();
        focus_in_field = nullptr;
        auto* const peer = window != 0 ? own_window(window) : nullptr;
        auto* const over = peer != nullptr ? window_over(peer->getComponent()) : nullptr;
        if (over != nullptr)
        {
            // The window is held by another of the program's windows (the user came back to kv-admin's
            // main window with a row editor open): that window comes in front of it with the keyboard,
            // its field takes the focus, and the keys typed meanwhile go on to that field.
            KV::bring_to_front(*over, true);
            auto* const field = remembered_field(*over);
            move_focus(field != nullptr ? *field : *over,
                       name_of(peer) + " has got the keyboard, which " + name_of(over->getPeer())
                           + " over it holds: the focus goes to " + field_name(field != nullptr ? field : over));
        }
        else if (peer != nullptr)
        {
            auto& top = peer->getComponent();
            auto* const now = juce::Component::getCurrentlyFocusedComponent();
            juce::Component* target = nullptr;
            const char* why = "";
            // Only while the focus is still in the window: another window may have taken it since.
            if (now != nullptr && (now == &top || top.isParentOf(now)))
            {
                if (clicked_since_loss == window && now != &top)
                    KV_LOG_TRACE << name_of(peer) << " has got the keyboard: the focus stays where the click put it";
                else if (takes_focus_in(top, chosen))
                {
                    target = chosen;
                    why = "where the program had put it meanwhile";
                }
                else if (now == &top)
                {
                    target = remembered_field(top);
                    why = "to the field it had";
                }
            }
            else if (now == nullptr && takes_focus_in(top, chosen))
            {
                if (peer->isFocused())
                {
                    target = chosen;
                    why = "where the program had put it, the keyboard having gone round";
                }
                else
                {
                    KV_LOG_TRACE << name_of(peer) << " has lost the keyboard again: the focus goes back when it has it";
                    returning_window = window;
                    returning_field = chosen;
                }
            }
            if (target != nullptr)
                move_focus(*target, name_of(peer) + " has got the keyboard: the focus goes " + why);
            else
                KV_LOG_TRACE << name_of(peer) << " has got the keyboard: the focus stays on " << field_name(now)
                             << " (the program's choice: " << field_name(chosen) << ")";
        }
        release_waiting_keys();
    }

    /// Notes the field that holds the focus in `window` as the framework is told that the window got
    /// the keyboard: the framework may hand the focus on to the field it knew before. The keys into
    /// the window wait until the program has decided where the focus goes (focus_after_focus_in).
    void note_focus_in(Window window, juce::ComponentPeer& peer)
    {
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        bool chosen_by_the_program = false;
        // A field the program gave the focus back to while another program had the keyboard is the
        // program's choice: the latest it made for the window.
        if (returning_window == window)
        {
            if (returning_field != nullptr)
            {
                focused = returning_field.get();
                chosen_by_the_program = true;
            }
            returning_window = 0;
            returning_field = nullptr;
        }
        // A window manager may hand the keyboard round again before the decision for the window's
        // last report has run: the framework has answered that report with the field it knew
        // before, which is no choice of the program's. The field noted then stays.
        if (!chosen_by_the_program && focus_in_window == window && focus_in_field != nullptr)
            return;
        // A window held by another of the program's windows: the decision hands the keyboard on.
        // Nothing focused: the window lost the keyboard before, and the framework hands the focus
        // back as it handles this report; the decision still comes before the keys after it, unless
        // another window's decision is pending (the keyboard passes on as that one hands it on).
        const bool held = window_over(peer.getComponent()) != nullptr;
        if (held)
            focused = nullptr;
        else if (focused == nullptr ? focus_in_window != 0
                                    : focused == &peer.getComponent() || !peer.getComponent().isParentOf(focused))
            return;
        const bool posted = focus_in_window != 0;
        focus_in_window = window;
        focus_in_field = focused;
        // Decided once the report has been handled, out of the framework's reading of its events.
        if (!posted)
            juce::MessageManager::callAsync([] { focus_after_focus_in(); });
    }

    /// The window of the program that has just got the keyboard back from another program, before any
    /// key or click since; 0 when there is none.
    Window back_from_other_program = 0;
    /// Whether the keyboard went to another program when a window of the program lost it last.
    bool lost_to_other_program = false;


    /// What the layer does with each event the framework reads, as it reads it, while it holds its
    /// lock: the event is let through, held back or changed by the layer's own state, what the
    /// framework's windows are and what the display says on the framework's connection. The rest
    /// (the log, the program's note of a key, the modifier keys, the question of who has the keyboard
    /// on the program's own connection, the note of the focus) waits until the lock is let go
    /// (once_unlocked), and is done before the framework handles the event.
    int read_event(Display* d, XEvent* event)
    {
        // The framework reads its next event once it has handled the last one.
        handling_click = false;
        const int result = framework.next_event(d, event);
        keep_menus_over_restacked_windows(d, *event);
        if (focus_change_waits(*event))
        {
            Trace() << "X: a report that " << name_of(KV::X::peer_of(event->xany.window))
                    << (event->type == FocusIn ? " got the keyboard" : event->type == FocusOut ? " lost the keyboard" : " changed its state")
                    << " waits for the keys before it";
            waiting_keys.push_back({*event, false});
            make_nothing(d, *event);
            return result;
        }
        constexpr int key_press = 2; // Xlib's KeyPress, a name the framework takes for its own
        // Each scope learns whether its call-out is modal from every event read, however the
        // call-out is then closed (a key, a click on its button).
        for (auto* scope : key_waits)
            scope->ended();
        // Keys into a window that has just got the keyboard, until the program has decided where its
        // focus goes, and into the window of a call-out that has closed, wait; a click into it after
        // them waits behind them, so that they reach the field the program gives the focus to next,
        // not the field clicked after they were typed. Keys and clicks into any window wait behind
        // the keys held for a window's report: a report read late holds the keys typed into that
        // window before the user went on in another, and those go on first.
        const bool key = event->type == key_press || event->type == KeyRelease;
        const bool button = event->type == ButtonPress || event->type == ButtonRelease;
        const Window into = event->xany.window;
        const bool behind_report = (key || button) && keys_wait_for_report();
        // A key that answers a box is let go where the keyboard is by then (the box may have closed
        // on its press); the box's button may take it only then (a shortcut). What follows is
        // decided once the framework has handled it (settle_box_key).
        if (event->type == KeyRelease && box_taking_key != 0 && box_key != 0 && event->xkey.keycode == box_key)
        {
            box_key = 0;
            once_unlocked([] { juce::MessageManager::callAsync([] { settle_box_key(0); }); });
            return result;
        }
        // While a box takes a key, the keys and clicks after it wait, into whichever window they came.
        const bool behind_box = (key || button) && box_taking_key != 0;
        const bool behind_focus = (key || button) && focus_change_held();
        if (behind_report || behind_box || behind_focus
            || ((key || (button && !waiting_keys.empty())) && input_waits(into)))
        {
            waiting_keys.push_back({*event, behind_report || (focus_in_window != 0 && into == focus_in_window),
                                    box_taking_key != 0 && into == box_taking_key});
            make_nothing(d, *event);
            return result;
        }
        if (event->type == ButtonPress && event->xbutton.button >= Button1 && event->xbutton.button <= Button3)
        {
            // A window manager gives the window the keyboard before it passes the click on: the click
            // that brought the user back only brings the keyboard back to the field being typed,
            // unless it lands on another field or a button: that is the user's choice, and goes on.
            auto* peer = own_window(event->xbutton.window);
            if (peer != nullptr && back_from_other_program == event->xbutton.window
                && click_back_to_field_being_typed(*peer, event->xbutton))
            {
                Trace() << "the click into " << name_of(peer)
                        << " brings the keyboard back to the field being typed in";
                make_nothing(d, *event);
            }
            else
                give_keyboard_before_click(d, *event);
            back_from_other_program = 0;
            handling_click = event->type == ButtonPress && own_window(event->xbutton.window) != nullptr;
            if (handling_click)
                clicked_since_loss = event->xbutton.window;
        }
        else if (event->type == key_press)
        {
            back_from_other_program = 0;
            once_unlocked(KV::note_key_pressed);
            if (answers_box(event->xkey))
            {
                box_taking_key = into;
                box_key = event->xkey.keycode;
                // A box that closes on the press (its focused button's Return) is gone before the
                // key is let go, which then reaches no window of the program's.
                once_unlocked(
                    [into]
                    {
                        if (auto* const peer = own_window(into); peer != nullptr && into == box_taking_key)
                            box_going.watch(peer->getComponent());
                    });
            }
        }
        if (event->type == key_press || event->type == KeyRelease)
            once_unlocked([key = event->xkey] { take_modifiers_of(key); });
        if (event->type != FocusIn && event->type != FocusOut)
            return result;
        // The box lost the keyboard before its key was let go: the key is let go into another
        // window, if at all (the box may be gone by now).
        if (event->type == FocusOut && box_taking_key != 0 && event->xfocus.window == box_taking_key
            && event->xfocus.mode == NotifyNormal)
            once_unlocked(
                []
                {
                    KV_LOG_TRACE << "the box lost the keyboard before its key was let go: the keys after it go on";
                    juce::MessageManager::callAsync(end_box_key);
                });
        auto* const window = own_window(event->xfocus.window);
        if (window == nullptr)
            return result;
        // A keyboard grab (a window manager's alt+Tab, a global key) reports the window losing the
        // keyboard when it begins and getting it back when it ends, though the keyboard focus never
        // moved: the framework would close the field being typed in and hand the focus round, and
        // on a switch to another program it would see kv's window get the keyboard once more on the
        // way. Only real changes of the focus go on.
        if (event->xfocus.mode == NotifyGrab || event->xfocus.mode == NotifyUngrab)
        {
            make_nothing(d, *event);
            return result;
        }
        Trace() << "X: " << name_of(window) << (event->type == FocusIn ? " got" : " lost")
                << " the keyboard (mode " << event->xfocus.mode << ", detail " << event->xfocus.detail << ")";
        // The pointer coming onto the window, or the keyboard focus going where the keys follow the
        // pointer while it is on the window, gives the window the keyboard as any focus change does;
        // the framework asks the display (get_input_focus) and hears of it from now on.
        if (event->xfocus.detail == NotifyPointer)
        {
            if (event->type == FocusIn)
                pointer_keyboard = event->xfocus.window;
            else if (pointer_keyboard == event->xfocus.window)
                pointer_keyboard = 0;
        }
        if (event->type == FocusOut)
        {
            // Asked before the framework handles the loss, and so before it reads the next event.
            once_unlocked([] { lost_to_other_program = !KV::keyboard_free_or_ours(); });
            if (clicked_since_loss == event->xfocus.window)
                clicked_since_loss = 0;
        }
        else
        {
            had_keyboard = true;
            back_from_other_program = lost_to_other_program ? event->xfocus.window : 0;
            lost_to_other_program = false;
            once_unlocked(
                [focused = event->xfocus.window, back = back_from_other_program != 0]
                {
                    if (auto* const peer = own_window(focused))
                    {
                        note_focus_in(focused, *peer);
                        // Only the user hands a box that waits the keyboard: the layer never does.
                        KV::user_turned_to(peer->getComponent(), back);
                    }
                    unmark_for_attention(focused);
                });
        }
        return result;
    }
}

int KV::keyboard_layer::next_event(Display* d, XEvent* event)
{
    const int result = read_event(d, event);
    // What goes to the framework: input whose work is to be done before the next focus change,
    // or a focus change that the framework is to see as the keyboard's place.
    if (event->type == 2 /* KeyPress */ || event->type == KeyRelease || event->type == ButtonPress
        || event->type == ButtonRelease)
        input_handed = true;
    hand_focus_change(d, *event);
    // A window gone: its state goes with it (another may come with the same number).
    if (event->type == DestroyNotify)
        handed_states.erase(event->xdestroywindow.window);
    // Read without the lock (the framework's reading of the exposures that follow one): done now.
    run_after_the_lock();
    return result;
}

/// The framework asks the display where the keyboard focus is to learn whether its window has the
/// keyboard. While the reports handed to it say a window of the program's has it, that window has it:
/// the keys handled until the report of its loss were typed into that window. Else the display's
/// answer, but a focus at PointerRoot (or on the root window, or on a window manager's frame) is no
/// window's to the framework: its window would not take the focus when the keys come to it under the
/// pointer, nor hand it to the field that had it, and the keys typed would reach no field. The window
/// that the keys go to under the pointer (pointer_keyboard) is where the focus is then.
void KV::keyboard_layer::get_input_focus(Display* d, Window* focus, int* revert)
{
    framework.get_input_focus(d, focus, revert);
    if (handed_focus.window != 0 && KV::X::peer_of(handed_focus.window) != nullptr)
    {
        *focus = handed_focus.window;
        *revert = RevertToParent;
        return;
    }
    if (pointer_keyboard == 0)
        return;
    if (own_window(pointer_keyboard) == nullptr)
        pointer_keyboard = 0;
    else if (*focus == PointerRoot || *focus == DefaultRootWindow(d)
             || (*focus != None && *focus == KV::X::top_level_of(d, pointer_keyboard)))
        *focus = pointer_keyboard;
}

int KV::keyboard_layer::get_window_property(Display* d, Window window, Atom property, long offset, long length,
                                        Bool remove, Atom type, Atom* actual_type, int* actual_format, unsigned long* count,
                        unsigned long* after, unsigned char** data)
{
    const auto handed = property == wm_state(d) && offset == 0 && remove == False
                            ? handed_states.find(window)
                            : handed_states.end();
    if (handed == handed_states.end() || (type != AnyPropertyType && type != handed->second.type))
        return framework.get_window_property(d, window, property, offset, length, remove, type, actual_type,
                                             actual_format, count, after, data);
    const auto& state = handed->second;
    const auto items = std::min<std::size_t>(state.items.size(), static_cast<std::size_t>(std::max(0L, length)));
    *actual_type = state.type;
    *actual_format = state.format;
    *count = items;
    *after = (state.items.size() - items) * 4;
    // Freed with XFree, which is free().
    auto* copy = static_cast<unsigned long*>(std::malloc((items + 1) * sizeof(unsigned long)));
    if (copy == nullptr)
        return BadAlloc;
    std::copy(state.items.begin(), state.items.begin() + static_cast<std::ptrdiff_t>(items), copy);
    *data = reinterpret_cast<unsigned char*>(copy);
    return Success;
}

/// The program took the keyboard for `window`: what it handles next happens in that window, whatever
/// reports of older changes are still to be read.
void KV::keyboard_layer::took_keyboard(Window window)
{
    if (KV::X::peer_of(window) != nullptr)
        handed_focus = {true, window};
}

KV::KeysWaitForModalEnd::KeysWaitForModalEnd(juce::Component& modal_component)
    : modal(&modal_component),
      window(modal_component.getTopLevelComponent())
{
    ended();
    key_waits.push_back(this);
}

KV::KeysWaitForModalEnd::~KeysWaitForModalEnd()
{
    key_waits.erase(std::remove(key_waits.begin(), key_waits.end(), this), key_waits.end());
    release_waiting_keys();
}

bool KV::KeysWaitForModalEnd::ended()
{
    if (modal != nullptr && modal->isCurrentlyModal(false))
        was_modal = true;
    return was_modal && (modal == nullptr || !modal->isCurrentlyModal(false));
}

bool KV::KeysWaitForModalEnd::holds(unsigned long x_window)
{
    if (!ended())
        return false;
    if (x_window == 0)
        return true;
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return peer != nullptr && X::window_of(*peer) == x_window;
}

namespace
{
    /// The one place where the program's focus moves: the focus owner's decisions and the layer's.
    void move_focus(juce::Component& target, const juce::String& why)
    {
        if (juce::Component::getCurrentlyFocusedComponent() == &target)
            return;
        KV_LOG_TRACE << why;
        target.grabKeyboardFocus();
    }
}

void KV::FocusOwner::window_took_focus(juce::Component& window)
{
    auto* const peer = window.getPeer();
    if (peer == nullptr || juce::Component::getCurrentlyFocusedComponent() != &window)
        return;
    // The window is getting the keyboard: the focus is decided once that report has been handled.
    if (focus_in_window != 0 && focus_in_window == X::window_of(*peer))
        return;
    if (auto* const field = remembered_field(window))
        move_focus(*field, name_of(peer) + " has the focus itself: it goes to the field it had");
}

bool KV::FocusOwner::move_to(juce::Component& field, const juce::String& why)
{
    // A field being typed in takes the focus in its open editor, where the typing goes on.
    if (auto* const label = dynamic_cast<juce::Label*>(&field))
        if (auto* const editor = label->getCurrentTextEditor())
            return move_to(*editor, why);
    auto* const peer = field.getPeer();
    if (peer == nullptr)
        return false;
    const Window window = X::window_of(*peer);
    if (!field.isShowing())
    {
        // Shown but for its window, which is minimised or on another desktop: the field takes the
        // focus when its window gets the keyboard back.
        if (KV::shown_but_for_its_window(field))
        {
            KV_LOG_TRACE << why << ": the focus goes there once " << name_of(peer) << " is shown again";
            returning_window = window;
            returning_field = &field;
        }
        return false;
    }
    // The decision for the window getting the keyboard, still to come, keeps this choice.
    if (focus_in_window == window)
        focus_in_field = &field;
    const auto refused_before = refusals;
    move_focus(field, why + ": the focus goes there");
    auto* const now = juce::Component::getCurrentlyFocusedComponent();
    if (now != nullptr && (now == &field || field.isParentOf(now)))
    {
        if (returning_window == window)
        {
            returning_window = 0;
            returning_field = nullptr;
        }
        return true;
    }
    // The window was kept from the keyboard (another program has it): nothing is taken from it, and
    // the field takes the focus when its window gets the keyboard back.
    if (refusals != refused_before)
    {
        KV_LOG_TRACE << why << ": the focus goes there once " << name_of(peer) << " has the keyboard again ("
                     << kept_from_keyboard(window) << ")";
        returning_window = window;
        returning_field = &field;
    }
    return false;
}

void KV::acts_on_click(juce::Component& component, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        component.getProperties().remove(click_area);
    else
        component.getProperties().set(click_area, area.toString());
}

bool KV::shown_but_for_its_window(const juce::Component& field)
{
    for (const juce::Component* c = &field; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return field.getTopLevelComponent()->isOnDesktop();
}
