// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KVLogging.h"
#include "KVUnaskedBoxes.h"

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXKeyboardLayer.h"
#include "KVXStacking.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace KV::keyboard_layer;

namespace KV::keyboard_layer
{
    namespace
    {
        /// Whether a window of the program may take the keyboard now; asked on `d`, the framework's
        /// connection.
        bool may_take_keyboard(Display* d)
        {
            if (layer().policy.keyboard_stays > 0)
                return false;
            return !layer().policy.had_keyboard || layer().policy.started_by_the_user > 0
                   || layer().policy.handling_click || KV::X::keyboard_free_or_ours_on(d);
        }

        /// Whether the program's window `window` is one the user has minimised: its state with the
        /// window manager says so now.
        bool minimised(Display* d, Window window)
        {
            if (own_window(window) == nullptr)
                return false;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const Atom wm_state = atom(d, "WM_STATE");
            const bool read = layer().framework.get_window_property(d, window, wm_state, 0, 2, False, wm_state, &type,
                                                                    &format, &count, &after, &data)
                                  == Success
                              && data != nullptr && format == 32 && count > 0;
            const bool iconic = read && reinterpret_cast<const unsigned long*>(data)[0] == IconicState;
            if (data != nullptr)
                XFree(data);
            return iconic;
        }

        /// Whether `window` holds the program's modal component (an editor, a settings window) and the
        /// window being clicked is one that component keeps the input from: the framework brings the
        /// modal window forward for such a click, and that is what the click asks for, since the window
        /// clicked takes nothing while the modal one is open. A modal window the user minimised comes
        /// back in front then, with the keyboard.
        bool holds_what_blocks_click(Window window)
        {
            if (!layer().policy.handling_click || window == layer().policy.clicked_window)
                return false;
            auto* const peer = own_window(window);
            auto* const clicked = own_window(layer().policy.clicked_window);
            auto* const modal = juce::Component::getCurrentlyModalComponent();
            return peer != nullptr && clicked != nullptr && modal != nullptr
                   && modal->getTopLevelComponent() == &peer->getComponent()
                   && clicked->getComponent().isCurrentlyBlockedByAnotherModalComponent();
        }

        /// Whether `window` is one of the program's windows that the user has minimised, asked for while
        /// the framework handles a click into another of them. The framework brings the window of each
        /// component in its modal state forward as it handles a click (a field being typed in elsewhere
        /// is one), mapping and activating it, which would bring the minimised window back over the
        /// window clicked, with the keyboard. A minimised window takes no click and covers nothing: it
        /// stays as the user left it.
        bool minimised_behind_click(Display* d, Window window)
        {
            if (!layer().policy.handling_click || window == layer().policy.clicked_window
                || holds_what_blocks_click(window) || !minimised(d, window))
                return false;
            Trace() << name_of(KV::X::peer_of(window)) << " stays minimised: the click is into "
                    << name_of(KV::X::peer_of(layer().policy.clicked_window));
            return true;
        }

        /// Whether a request to activate the program's window `window` is the framework's own for a
        /// window the user has minimised: it brings the window of each component in its modal state
        /// forward whenever the focus moves (a field being typed in is one), and the window manager
        /// would bring the window back with the keyboard that the user has just taken elsewhere. Only
        /// the user's own acts bring a minimised window back: a click into it or into a window it keeps
        /// the input from (holds_what_blocks_click), a key that opens it (StartedByTheUser) or the
        /// program's bring_to_front.
        bool minimised_by_the_user(Display* d, Window window)
        {
            if (layer().policy.started_by_the_user > 0 || layer().policy.bringing_forward == window
                || (layer().policy.handling_click && window == layer().policy.clicked_window)
                || holds_what_blocks_click(window) || !minimised(d, window))
                return false;
            Trace() << name_of(KV::X::peer_of(window)) << " stays minimised: the user minimised it";
            return true;
        }

        /// Whether `window` is a box that waits for the user to turn to it before it takes the keyboard.
        bool box_waits(Window window)
        {
            auto* peer = KV::X::peer_of(window);
            return peer != nullptr && !KV::box_may_take_keyboard(peer->getComponent());
        }

        /// Whether the program's window `window` may take the keyboard now.
        bool may_take_keyboard(Display* d, Window window)
        {
            return may_take_keyboard(d) && !box_waits(window);
        }
    }

    bool holds_modal(const juce::Component& window)
    {
        for (int i = 0; i < juce::Component::getNumCurrentlyModalComponents(); ++i)
            if (auto* modal = juce::Component::getCurrentlyModalComponent(i);
                modal != nullptr && modal->getTopLevelComponent() == &window)
                return true;
        return false;
    }

    /// Why a window of the program does not take the keyboard, for the log.
    const char* kept_from_keyboard(Window window)
    {
        if (layer().policy.keyboard_stays > 0)
            return "the keyboard stays where it is";
        return box_waits(window) ? "the box waits for the user to turn to it" : "another program has the keyboard";
    }

    namespace
    {
        /// Marks `window` for a window manager as wanting the user's attention, or no longer (`wanted`):
        /// the urgency hint, which a window manager shows (and adds to the window's state) until the
        /// program takes it back, whether the window is mapped yet or not. Nothing without a
        /// window manager: nobody would show it. False when nothing was asked.
        bool demand_attention(Display* d, Window window, bool wanted = true)
        {
            if (wanted && !KV::X::window_manager_running_on(d))
                return false;
            XWMHints* hints = XGetWMHints(d, window);
            XWMHints fresh{};
            XWMHints* use = hints != nullptr ? hints : &fresh;
            if (hints != nullptr || wanted)
            {
                use->flags = wanted ? (use->flags | XUrgencyHint) : (use->flags & ~XUrgencyHint);
                XSetWMHints(d, window, use);
            }
            if (hints != nullptr)
                XFree(hints);
            return true;
        }

        /// Marks the program's window `window`, which the layer keeps from the keyboard, as wanting the
        /// user's attention, for as long as it has not got the keyboard.
        void mark_for_attention(Display* d, Window window)
        {
            if (demand_attention(d, window)
                && std::find(layer().policy.marked_for_attention.begin(), layer().policy.marked_for_attention.end(),
                             window)
                       == layer().policy.marked_for_attention.end())
                layer().policy.marked_for_attention.push_back(window);
        }

        /// demand_attention for the program's window `window` on the framework's connection, after the
        /// framework's own requests for it, and done with the display when it returns: a question about
        /// the window on another connection sees it. Outside the framework's lock.
        bool attention_on_framework_connection(Window window, bool wanted)
        {
            auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
            Display* d = system != nullptr ? system->getDisplay() : nullptr;
            if (d == nullptr)
                return false;
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            const bool asked = demand_attention(d, window, wanted);
            XSync(d, False);
            return asked;
        }
    }

    /// `window` has got the keyboard: the mark the layer put on it is taken back.
    void unmark_for_attention(Window window)
    {
        const auto marked
            = std::find(layer().policy.marked_for_attention.begin(), layer().policy.marked_for_attention.end(), window);
        if (marked == layer().policy.marked_for_attention.end())
            return;
        layer().policy.marked_for_attention.erase(marked);
        attention_on_framework_connection(window, false);
    }

    void read_alt_mask(Display* d)
    {
        XModifierKeymap* map = XGetModifierMapping(d);
        if (map == nullptr)
            return;
        const KeyCode left = XKeysymToKeycode(d, XK_Alt_L), right = XKeysymToKeycode(d, XK_Alt_R);
        for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
                    code != 0 && (code == left || code == right))
                {
                    layer().policy.alt_mask = 1U << modifier;
                    XFreeModifiermap(map);
                    return;
                }
        XFreeModifiermap(map);
    }

    /// Makes the modifier keys that `key` (a key press or release) says were held just before it the
    /// framework's, which then adds the key's own change. The framework follows the presses and
    /// releases its windows get, and misses those made while another window or a window manager's grab
    /// had the keyboard (alt+Tab, ctrl+alt+arrow to another desktop): it would go on believing Alt or
    /// Ctrl held, and Tab would act as CTRL+Tab.
    void take_modifiers_of(const XKeyEvent& key)
    {
        int flags = 0;
        if ((key.state & ShiftMask) != 0)
            flags |= juce::ModifierKeys::shiftModifier;
        if ((key.state & ControlMask) != 0)
            flags |= juce::ModifierKeys::ctrlModifier;
        if ((key.state & layer().policy.alt_mask) != 0)
            flags |= juce::ModifierKeys::altModifier;
        constexpr int keyboard = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                 | juce::ModifierKeys::altModifier;
        auto& current = juce::ModifierKeys::currentModifiers;
        const auto fresh = current.withoutFlags(keyboard).withFlags(flags);
        if (fresh == current)
            return;
        KV_LOG_TRACE << "the modifier keys held are those the key says: " << (flags == 0 ? "none" : "")
                     << ((flags & juce::ModifierKeys::shiftModifier) != 0 ? "shift " : "")
                     << ((flags & juce::ModifierKeys::ctrlModifier) != 0 ? "ctrl " : "")
                     << ((flags & juce::ModifierKeys::altModifier) != 0 ? "alt " : "") << "(the framework had "
                     << current.withoutMouseButtons().getRawFlags() << ")";
        current = fresh;
    }

    void set_input_focus(Display* d, Window window, int revert, Time time)
    {
        // The framework hands the keyboard to a modal window whenever a window it keeps the input from
        // gets the keyboard: after the user minimised the modal window, the window manager gives it to
        // the window behind, and the modal one would come straight back.
        if (minimised_behind_click(d, window) || minimised_by_the_user(d, window))
            return;
        if (layer().policy.modal_loops_ending > 0)
            if (auto* const peer = KV::X::peer_of(window);
                peer != nullptr && keyboard_with_another_window(peer->getComponent()))
            {
                ++layer().policy.refusals;
                Trace() << name_of(peer)
                        << " does not take the keyboard: a modal loop is ending, and another window has it";
                return;
            }
        if (!may_take_keyboard(d, window))
        {
            ++layer().policy.refusals;
            Trace() << name_of(KV::X::peer_of(window))
                    << " does not take the keyboard: " << kept_from_keyboard(window);
            return;
        }
        Trace() << "X: " << name_of(KV::X::peer_of(window)) << " takes the keyboard";
        KV::FocusOwner::note_focus_now();
        const auto request = NextRequest(d);
        layer().framework.set_input_focus(d, window, revert, time);
        // The display ignores a request whose time is older than its last change of the keyboard: the
        // framework's late answer to a window manager's message handing the window the keyboard, once
        // the window manager has handed it on since. Nothing of it is then taken as asked or done.
        if (time != CurrentTime && !keyboard_with(d, window))
        {
            Trace() << "X: the display did not give " << name_of(KV::X::peer_of(window))
                    << " the keyboard: the time of the request is older than its last change of the keyboard";
            return;
        }
        layer().policy.asked_keyboard_for = window;
        took_keyboard(window, request);
    }

    namespace
    {
        /// The program's window that the framework brings forward or that holds the display's
        /// keyboard, when the request to activate `window` only follows it there: `window` holds the
        /// modal component (a field being typed in), which lets the input of that window through and so
        /// does not hold it. The framework brings a modal component's window forward whenever another
        /// window of the program comes forward, and again when the report that the field's window got
        /// the keyboard comes late, after that other window took it; a window manager gives the
        /// keyboard with it, and the window the user has just opened would lose it. Null when the
        /// request is the framework's own.
        juce::ComponentPeer* held_for_another(Display* d, Window window)
        {
            Window forward = layer().policy.coming_forward;
            if (forward == 0 || forward == window)
            {
                int revert = 0;
                layer().framework.get_input_focus(d, &forward, &revert);
            }
            auto* const peer = forward != 0 && forward != window ? own_window(window) : nullptr;
            auto* const other = peer != nullptr ? own_window(forward) : nullptr;
            auto* const modal = juce::Component::getCurrentlyModalComponent();
            if (other == nullptr || modal == nullptr || modal->getTopLevelComponent() != &peer->getComponent()
                || other->getComponent().isCurrentlyBlockedByAnotherModalComponent())
                return nullptr;
            return other;
        }
    }

    namespace
    {
        /// The program's window other than `window` that the display or the window manager has handed
        /// the keyboard to in reports the framework has not had yet, when the program did not ask for
        /// it: the user turned to it (alt+Tab, a click) while the program was busy, and the framework,
        /// as it handles what came before (a modal state ending brings the window of the next modal
        /// component forward), would take it back. Null otherwise, for the program's own bringing
        /// forward (bring_to_front), which is its decision, and while a click is handled.
        juce::ComponentPeer* turned_to_since(Display* d, Window window)
        {
            // A click on a window the modal component keeps the input from asks for the modal one.
            if (layer().policy.bringing_forward == window || layer().policy.handling_click || own_window(window) == nullptr)
                return nullptr;
            const Window handed = keyboard_handed_on(d);
            // A hand-over to the window the framework has been told has the keyboard is no new turn.
            if (handed == 0 || handed == window || handed == layer().policy.asked_keyboard_for
                || handed == layer().reports.handed_focus.window)
                return nullptr;
            return own_window(handed);
        }
    }

    namespace
    {
        /// Whether the program's window `window` holds the keyboard already: the reports handed to the
        /// framework say so (a report of its losing it, if one is on its way, is unread), or it is the
        /// window manager's active window with the display's keyboard. A request to activate it would
        /// then change nothing, and on its way to the window manager it may overtake the user, who turns
        /// to another program as it goes (that program's new window taking the keyboard, the window
        /// manager taking it from the program's window first): the window manager, obeying it after
        /// that, would hand the keyboard back to the program. The framework asks for it each time a
        /// modal state ends (a call-out's field, then the call-out; a field's editor as the next one
        /// opens), to bring the window of the next modal component forward, which is then the window
        /// that has the keyboard. The display is asked on the framework's connection `d`, after the
        /// program's own requests for the keyboard.
        bool has_keyboard_already(Display* d, Window window)
        {
            const auto& handed = layer().reports.handed_focus;
            if (handed.known && handed.window == window)
                return true;
            if (!keyboard_with(d, window))
                return false;
            const auto active = X::property_values(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
            return active.size() == 1 && active.front() == window;
        }
    }

    Status send_event(Display* d, Window to, Bool propagate, long mask, XEvent* event)
    {
        if (event->type == ClientMessage && event->xclient.message_type == atom(d, "_NET_ACTIVE_WINDOW"))
        {
            const Window window = event->xclient.window;
            if (minimised_behind_click(d, window) || minimised_by_the_user(d, window))
                return 1;
            if (!may_take_keyboard(d, window))
            {
                Trace() << name_of(KV::X::peer_of(window)) << " is not activated: " << kept_from_keyboard(window);
                if (layer().policy.keyboard_stays == 0)
                    mark_for_attention(d, window);
                return 1;
            }
            if (auto* const other = held_for_another(d, window))
            {
                Trace() << name_of(KV::X::peer_of(window)) << " is not activated: what is being typed in it lets "
                        << name_of(other) << ", which comes forward or has it, have the keyboard";
                return 1;
            }
            if (auto* const other = turned_to_since(d, window))
            {
                Trace() << name_of(KV::X::peer_of(window)) << " is not activated: the keyboard has gone on to "
                        << name_of(other) << " since";
                return 1;
            }
            // The program's own bringing forward and a click's are let through as they are.
            if (own_window(window) != nullptr && layer().policy.bringing_forward != window
                && !layer().policy.handling_click && has_keyboard_already(d, window))
            {
                Trace() << name_of(KV::X::peer_of(window)) << " is not activated: it has the keyboard already";
                return 1;
            }
            if (own_window(window) != nullptr)
            {
                layer().policy.coming_forward = window;
                layer().policy.asked_keyboard_for = window;
            }
            // The request reaches the window manager when the framework next sends what it has
            // written: the log says when it was made, for a window that later takes the keyboard back.
            Trace() << "X: the window manager is asked to activate " << name_of(KV::X::peer_of(window))
                    << " (request " << NextRequest(d) << ")";
        }
        return layer().framework.send_event(d, to, propagate, mask, event);
    }

    namespace
    {
        bool hidden_for_click(Window window)
        {
            const auto& hidden = layer().policy.hidden_for_click;
            return std::find(hidden.begin(), hidden.end(), window) != hidden.end();
        }

        /// Whether the top-level component `window` holds the program's keyboard focus or a component
        /// in its modal state (a field being typed in, a modal window): hidden, it would give them up.
        bool holds_focus_or_modal(juce::Component& window)
        {
            return window.hasKeyboardFocus(true) || holds_modal(window);
        }

        /// Shows the windows uncover_click hid to the framework again, as they are on the display.
        void show_hidden_for_click()
        {
            const auto hidden = layer().policy.hidden_for_click;
            for (const Window window : hidden)
                if (auto* peer = own_window(window))
                    peer->getComponent().juce::Component::setVisible(true);
            layer().policy.hidden_for_click.clear();
        }
    }

    /// The framework finds the component a click lands on from its own list of the program's windows,
    /// front to back, which knows nothing of a window being minimised: a window the user minimised over
    /// the window clicked (at 800 × 600 the history window covers the main window whole) would still
    /// lie over it there, and the click would reach nothing. The display has sent the click to the
    /// window that shows at that place; until the framework has handled it, every window of the
    /// program that the user has minimised counts as hidden to the framework, and is left minimised on
    /// the display (unmap_window, map_window).
    void uncover_click(Window into)
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            auto* peer = juce::ComponentPeer::getPeer(i);
            if (peer == nullptr)
                continue;
            const Window window = KV::X::window_of(*peer);
            auto& component = peer->getComponent();
            if (window == into || hidden_for_click(window) || !component.isVisible() || !peer->isMinimised()
                || holds_focus_or_modal(component))
                continue;
            KV_LOG_TRACE << name_of(peer) << " is minimised: it covers nothing of the window clicked";
            layer().policy.hidden_for_click.push_back(window);
            // The framework's own flag, not what a window does when the program hides or shows it
            // (the chat window comes up at its stored place again).
            component.juce::Component::setVisible(false);
        }
        if (!layer().policy.hidden_for_click.empty())
            juce::MessageManager::callAsync(show_hidden_for_click);
    }

    void unmap_window(Display* d, Window window)
    {
        if (hidden_for_click(window))
            return;
        keyboard_on_from_hidden(d, window);
        layer().framework.unmap_window(d, window);
    }

    void map_window(Display* d, Window window)
    {
        if (hidden_for_click(window))
            return;
        // The framework maps a window again each time it brings it forward (a modal window whenever a
        // window it keeps the input from gets the keyboard): a window manager takes that as a request
        // to show a minimised window again.
        if (minimised_behind_click(d, window) || minimised_by_the_user(d, window))
            return;
        const auto without = std::find(layer().policy.mapped_without_keyboard.begin(),
                                       layer().policy.mapped_without_keyboard.end(), window);
        if (own_window(window) != nullptr && !may_take_keyboard(d, window))
        {
            // A window manager gives no keyboard on the mapping to a window whose last user input was
            // at time 0.
            const long never = 0;
            XChangeProperty(d, window, atom(d, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&never), 1);
            if (without == layer().policy.mapped_without_keyboard.end())
                layer().policy.mapped_without_keyboard.push_back(window);
            if (layer().policy.keyboard_stays == 0)
                mark_for_attention(d, window);
        }
        else if (without != layer().policy.mapped_without_keyboard.end())
        {
            // Shown again when it may take the keyboard: a window manager that keeps windows from
            // stealing the focus would never give it to a window whose last input stays at time 0.
            XDeleteProperty(d, window, atom(d, "_NET_WM_USER_TIME"));
            layer().policy.mapped_without_keyboard.erase(without);
        }
        layer().framework.map_window(d, window);
    }

    void restack_windows(Display* d, Window* windows, int count)
    {
        // The framework puts the window a box holds right under the box: over another program's
        // window, when the box came up while that program had the keyboard.
        if (!may_take_keyboard(d))
            return;
        layer().framework.restack_windows(d, windows, count);
    }

    namespace
    {
        /// The framework reads a key's text with XLookupString in the character set of the locale the
        /// environment names (it sets that locale around the call) and takes what comes as UTF-8. With no
        /// locale named (LANG unset) that character set is ASCII: a letter beyond it (an umlaut) comes as
        /// no text at all, and the field being typed in takes it as a key that ends the typing. The text
        /// is read in UTF-8 whatever the environment names.
        int lookup_string(XKeyEvent* event, const char* buffer, int size, KeySym* keysym, XComposeStatus* status)
        {
            const char* codeset = nl_langinfo(CODESET);
            if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0)
                return layer().policy.framework_lookup_string(event, buffer, size, keysym, status);
            const std::string previous = std::setlocale(LC_CTYPE, nullptr);
            if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
                return layer().policy.framework_lookup_string(event, buffer, size, keysym, status);
            const int length = layer().policy.framework_lookup_string(event, buffer, size, keysym, status);
            std::setlocale(LC_CTYPE, previous.c_str());
            return length;
        }
    }

    void install_key_text_lookup(Symbols& symbols)
    {
        layer().policy.framework_lookup_string = symbols.xLookupString;
        symbols.xLookupString = lookup_string;
    }

    void remove_key_text_lookup(Symbols& symbols)
    {
        if (layer().policy.framework_lookup_string != nullptr)
            symbols.xLookupString = layer().policy.framework_lookup_string;
        layer().policy.framework_lookup_string = nullptr;
    }
}

bool KV::bring_to_front(juce::Component& window, bool with_keyboard)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* symbols = Symbols::getInstanceWithoutCreating();
    auto* peer = window.getPeer();
    Display* d = system != nullptr ? system->getDisplay() : nullptr;
    if (d == nullptr || symbols == nullptr || peer == nullptr)
        return false;
    const Window native = X::window_of(*peer);
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // Over another program's window while it has the keyboard: never, as the framework's restack.
    const bool others_keyboard
        = layer().policy.had_keyboard && !layer().policy.handling_click && !X::keyboard_free_or_ours_on(d);
    const bool keyboard = with_keyboard && !others_keyboard && may_take_keyboard(d);
    const bool manager = X::window_manager_running_on(d);
    if (others_keyboard)
    {
        Trace() << name_of(peer) << " is not brought forward: another program has the keyboard";
        if (layer().policy.keyboard_stays == 0)
            mark_for_attention(d, native);
        return false;
    }
    XRaiseWindow(d, native);
    if (keyboard)
    {
        if (manager)
        {
            // The window manager restacks its frames and hands out the keyboard: it is asked to
            // activate the window, as a pager would (a request it does not weigh against the user's
            // last input).
            XEvent event = X::window_manager_request(d, native, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
            layer().policy.bringing_forward = native;
            symbols->xSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                                &event);
            layer().policy.bringing_forward = 0;
        }
        else if (X::shown(d, native))
            symbols->xSetInputFocus(d, native, RevertToParent, CurrentTime);
        else
            // The display refuses the keyboard to a window not on the screen (yet): it takes it when it
            // is shown, as the framework asks then.
            Trace() << name_of(peer) << " is not on the screen: it takes the keyboard when it shows";
    }
    else if (with_keyboard)
        Trace() << name_of(peer) << " is brought forward without the keyboard: it stays where it is";
    symbols->xFlush(d);
    return true;
}

bool KV::ask_for_attention(juce::Component& window, bool wanted)
{
    auto* peer = window.getPeer();
    return peer != nullptr && attention_on_framework_connection(X::window_of(*peer), wanted);
}

int KV::run_modal_loop(juce::Component& modal)
{
    if (!modal.isCurrentlyModal(false))
        modal.enterModalState(true);
    // Told as the modal state ends, before the loop returns; shared with the call, which the loop
    // may outlive when the program quits.
    struct Ending
    {
        bool counted = false;
        ~Ending()
        {
            if (counted)
                --layer().policy.modal_loops_ending;
        }
    };
    auto ending = std::make_shared<Ending>();
    juce::ModalComponentManager::getInstance()->attachCallback(
        &modal, juce::ModalCallbackFunction::create(
                    [ending](int)
                    {
                        if (!std::exchange(ending->counted, true))
                            ++layer().policy.modal_loops_ending;
                    }));
    const int result = modal.runModalLoop();
    if (std::exchange(ending->counted, false))
        --layer().policy.modal_loops_ending;
    return result;
}

KV::KeyboardStays::KeyboardStays()
{
    ++layer().policy.keyboard_stays;
}

KV::KeyboardStays::~KeyboardStays()
{
    --layer().policy.keyboard_stays;
}

KV::StartedByTheUser::StartedByTheUser()
{
    ++layer().policy.started_by_the_user;
}

KV::StartedByTheUser::~StartedByTheUser()
{
    --layer().policy.started_by_the_user;
}
