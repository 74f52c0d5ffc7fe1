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
    /// Whether a scope holds the keys typed into `window` now (0: into any window).
    bool keys_wait(Window window)
    {
        bool wait = false;
        for (auto* scope : layer().held.key_waits)
            wait = scope->holds(window) || wait;
        return wait;
    }

    /// Whether the held event `held` holds the reports of focus changes after it: all but the keys a
    /// call-out's window keeps (KeysWaitForModalEnd), which hold no other window's events, and those
    /// behind a key that answers a box, which wait for the box to close on it (and so for the report
    /// that it lost the keyboard).
    bool holds_focus_changes(const HeldEvent& held)
    {
        return focus_change(held.event)
               || (layer().held.box_taking_key == 0
                   && (layer().held.key_waits.empty() || !keys_wait(held.event.xany.window)));
    }

    /// The work that the keys and clicks handed to the framework posted has had its turn: the focus
    /// changes reported after them go on.
    void settle_input()
    {
        layer().held.settle_posted = false;
        layer().held.input_handed = false;
        release_waiting_keys();
    }


    /// Whether `event` was let go by release_waiting_keys (and is no more among those).
    bool released_focus_change(const XEvent& event)
    {
        const auto same = [&event](const XEvent& released) {
            return std::memcmp(&released, &event, sizeof(XEvent)) == 0;
        };
        const auto found = std::find_if(layer().held.released_focus_changes.begin(),
                                        layer().held.released_focus_changes.end(), same);
        if (found == layer().held.released_focus_changes.end())
            return false;
        layer().held.released_focus_changes.erase(found);
        return true;
    }


    void box_going_stops()
    {
        layer().held.box_going.stop();
    }

    /// Whether `window` is the program's box, shown and modal.
    bool box_open(Window window)
    {
        auto* const peer = own_window(window);
        return peer != nullptr && dynamic_cast<juce::AlertWindow*>(&peer->getComponent()) != nullptr
               && peer->getComponent().isCurrentlyModal(false) && peer->getComponent().isShowing();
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

    /// How many turns of the message loop a box that is still modal after its key was let go is given
    /// to leave its modal state on it (its button's click comes as a message): beyond, it stays open.
    constexpr int box_answer_turns = 4;
}

namespace KV::keyboard_layer
{
    /// Whether a report of a focus change is held back: every key and click after it, into any
    /// window, waits behind it.
    bool focus_change_held()
    {
        return std::any_of(layer().held.waiting_keys.begin(), layer().held.waiting_keys.end(),
                           [](const HeldEvent& held) { return focus_change(held.event); });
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
        if (!released_focus_change(event)
            && std::any_of(layer().held.waiting_keys.begin(), layer().held.waiting_keys.end(), holds_focus_changes))
            return true;
        if (!layer().held.input_handed)
            return false;
        if (!layer().held.settle_posted)
        {
            layer().held.settle_posted = true;
            once_unlocked([] { juce::MessageManager::callAsync(settle_input); });
        }
        return true;
    }

    /// Whether the input events into `window` wait now.
    bool input_waits(Window window)
    {
        return (layer().focus_owner.focus_in_window != 0 && window == layer().focus_owner.focus_in_window)
               || (layer().held.box_taking_key != 0 && window == layer().held.box_taking_key)
               || (!layer().held.key_waits.empty() && keys_wait(window));
    }

    /// The framework has handled the key typed into `box_taking_key` and what it set off: the keys
    /// after it go on.
    void end_box_key()
    {
        box_going_stops();
        if (layer().held.box_taking_key == 0)
            return;
        layer().held.closed_box = std::exchange(layer().held.box_taking_key, 0);
        layer().held.box_key = 0;
        release_waiting_keys();
    }

    /// A key the display had for the last box a key answered, read once that box has gone (the
    /// framework, which has no window of that name any more, would drop it): it goes where the
    /// program has moved its focus on to, as the keys held for the box do.
    void keys_into_closed_box(XEvent& event)
    {
        if (layer().held.closed_box == 0 || event.xany.window != layer().held.closed_box
            || KV::X::peer_of(event.xany.window) != nullptr)
            return;
        send_on_from_closed_box(event);
    }

    /// The framework destroys the program's window `window` (a box or window that has closed), and
    /// drops every event it has read for it and not handled yet. While the window holds the display's
    /// keyboard, the keyboard goes first where the program goes back to (the display would hand it to
    /// the window's parent, a window manager's frame, until someone hands it on: keys typed then reach
    /// no window of the program's). The keys read for it (typed before the keyboard moved on) are held
    /// and go where the program has moved its focus on to, as those held for a box a key answered.
    void destroy_window(Display* d, Window window)
    {
        keyboard_on_from_hidden(d, window);
        layer().framework.destroy_window(d, window);
        XSync(d, False);
        std::size_t kept = 0;
        XEvent event;
        while (XCheckWindowEvent(d, window, KeyPressMask | KeyReleaseMask, &event) == True)
        {
            layer().held.waiting_keys.push_back({event, false, true});
            ++kept;
        }
        if (kept > 0)
        {
            Trace() << kept << " key events read for a window that has closed wait to go where the program moves on to";
            once_unlocked([] { juce::MessageManager::callAsync(release_waiting_keys); });
        }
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

    /// The key typed into `box_taking_key` has been let go: once the box has closed on it (or stays
    /// open after all), the keys after it go on.
    void settle_box_key(int turns)
    {
        if (layer().held.box_taking_key == 0)
            return;
        auto* const peer = own_window(layer().held.box_taking_key);
        if (peer == nullptr || !peer->getComponent().isShowing())
        {
            juce::MessageManager::callAsync(end_box_key);
            return;
        }
        auto& box = peer->getComponent();
        if (!box.isCurrentlyModal(false))
            layer().held.box_going.watch(box);
        else if (turns < box_answer_turns)
            juce::MessageManager::callAsync([turns] { settle_box_key(turns + 1); });
        else
        {
            KV_LOG_TRACE << "the keys after the key typed into " << name_of(peer) << " go on: it stays open";
            end_box_key();
        }
    }

    /// Whether `event`, just read by the framework (its lock held), is held back: a report of a focus
    /// change behind the keys before it, a key or click behind a report or into a window whose input
    /// waits (a window getting the keyboard, a box taking a key, a call-out that has closed). A held
    /// event is kept in the order it came, and the framework is given one that means nothing. The
    /// release of a box's key is let through as it is, its box settled afterwards.
    Hold hold(Display* d, XEvent& event)
    {
        if (focus_change_waits(event))
        {
            Trace() << "X: a report that " << name_of(KV::X::peer_of(event.xany.window))
                    << (event.type == FocusIn    ? " got the keyboard"
                        : event.type == FocusOut ? " lost the keyboard"
                                                 : " changed its state")
                    << " waits for the keys before it";
            layer().held.waiting_keys.push_back({event, false});
            make_nothing(d, event);
            return Hold::held;
        }
        // Each scope learns whether its call-out is modal from every event read, however the
        // call-out is then closed (a key, a click on its button).
        for (auto* scope : layer().held.key_waits)
            scope->ended();
        // Keys into a window that has just got the keyboard, until the program has decided where its
        // focus goes, and into the window of a call-out that has closed, wait; a click into it after
        // them waits behind them, so that they reach the field the program gives the focus to next,
        // not the field clicked after they were typed. Keys and clicks into any window wait behind
        // the keys held for a window's report: a report read late holds the keys typed into that
        // window before the user went on in another, and those go on first.
        const bool key = event.type == 2 /* KeyPress */ || event.type == KeyRelease;
        const bool button = event.type == ButtonPress || event.type == ButtonRelease;
        if (key)
            keys_into_closed_box(event);
        const Window into = event.xany.window;
        const bool behind_report = (key || button) && keys_wait_for_report();
        // A key that answers a box is let go where the keyboard is by then (the box may have closed
        // on its press); the box's button may take it only then (a shortcut). What follows is
        // decided once the framework has handled it (settle_box_key).
        if (event.type == KeyRelease && layer().held.box_taking_key != 0 && layer().held.box_key != 0
            && event.xkey.keycode == layer().held.box_key)
        {
            layer().held.box_key = 0;
            once_unlocked([] { juce::MessageManager::callAsync([] { settle_box_key(0); }); });
            return Hold::box_key_let_go;
        }
        // While a box takes a key, the keys and clicks after it wait, into whichever window they came.
        const bool behind_box = (key || button) && layer().held.box_taking_key != 0;
        const bool behind_focus = (key || button) && focus_change_held();
        if (behind_report || behind_box || behind_focus
            || ((key || (button && !layer().held.waiting_keys.empty())) && input_waits(into)))
        {
            layer().held.waiting_keys.push_back(
                {event,
                 behind_report
                     || (layer().focus_owner.focus_in_window != 0 && into == layer().focus_owner.focus_in_window),
                 layer().held.box_taking_key != 0 && into == layer().held.box_taking_key});
            make_nothing(d, event);
            return Hold::held;
        }
        return Hold::goes_on;
    }

    /// `key`, a press let through to the framework: when it may answer the box it is typed into, the
    /// keys and clicks after it wait until the box has closed on it or stays open.
    void key_may_answer_box(XKeyEvent& key)
    {
        if (!answers_box(key))
            return;
        const Window into = key.window;
        layer().held.box_taking_key = into;
        layer().held.box_key = key.keycode;
        // A box that closes on the press (its focused button's Return) is gone before the key is let
        // go, which then reaches no window of the program's.
        once_unlocked(
            [into]
            {
                if (auto* const peer = own_window(into); peer != nullptr && into == layer().held.box_taking_key)
                    layer().held.box_going.watch(peer->getComponent());
            });
    }

    /// Whether keys are held for a window's report of getting the keyboard that the program has not
    /// decided yet: every key and click after them, into any window, waits behind them.
    bool keys_wait_for_report()
    {
        return layer().focus_owner.focus_in_window != 0
               && std::any_of(layer().held.waiting_keys.begin(), layer().held.waiting_keys.end(),
                              [](const HeldEvent& held) { return held.behind_report; });
    }

    /// The events held back that nothing holds any more go to the framework again, in the order they
    /// came, ahead of what came after them. Those into a window whose input still waits (a call-out's)
    /// stay; they hold no other window's events.
    void release_waiting_keys()
    {
        std::vector<XEvent> going;
        const bool report_pending = layer().focus_owner.focus_in_window != 0;
        auto stays = layer().held.waiting_keys.begin();
        // A focus change stays while anything before it stays, and holds everything after it.
        bool before_stays = false, focus_stays = false;
        for (auto& held : layer().held.waiting_keys)
        {
            if (layer().held.box_taking_key == 0 && held.into_box)
                send_on_from_closed_box(held.event);
            const bool focus = focus_change(held.event);
            const bool stay = focus ? before_stays
                                    : focus_stays || (report_pending && held.behind_report)
                                          || input_waits(held.event.xany.window);
            before_stays = before_stays || (stay && holds_focus_changes(held));
            focus_stays = focus_stays || (focus && stay);
            if (stay)
                *stays++ = {held.event, report_pending && held.behind_report,
                            held.into_box && layer().held.box_taking_key != 0};
            else
            {
                going.push_back(held.event);
                if (focus)
                    layer().held.released_focus_changes.push_back(held.event);
            }
        }

        layer().held.waiting_keys.erase(stays, layer().held.waiting_keys.end());
        if (going.empty())
            return;
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        Display* d = system != nullptr ? system->getDisplay() : nullptr;
        if (d == nullptr)
        {
            layer().held.waiting_keys.clear();
            layer().held.released_focus_changes.clear();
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
}

KV::KeysWaitForModalEnd::KeysWaitForModalEnd(juce::Component& modal_component)
    : modal(&modal_component),
      window(modal_component.getTopLevelComponent())
{
    ended();
    layer().held.key_waits.push_back(this);
}

KV::KeysWaitForModalEnd::~KeysWaitForModalEnd()
{
    layer().held.key_waits.erase(std::remove(layer().held.key_waits.begin(), layer().held.key_waits.end(), this),
                                 layer().held.key_waits.end());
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
