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
    /// WM_STATE on `d`.
    Atom wm_state(Display* d)
    {
        auto& interned = layer().reports.wm_state;
        if (interned == 0 && d != nullptr)
            interned = atom(d, "WM_STATE");
        return interned;
    }

    /// Whether `event` is the window manager's message handing the keyboard to the window it names
    /// (WM_TAKE_FOCUS).
    bool take_focus_message(Display* d, const XEvent& event)
    {
        return event.type == ClientMessage && event.xclient.format == 32
               && event.xclient.message_type == atom(d, "WM_PROTOCOLS")
               && static_cast<Atom>(event.xclient.data.l[0]) == atom(d, "WM_TAKE_FOCUS");
    }

    /// Takes the window manager's state of `window` as the display has it now as the state handed
    /// to the framework (get_window_property).
    void hand_window_state(Display* d, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (layer().framework.get_window_property(d, window, wm_state(d), 0, 2, False, wm_state(d), &type, &format,
                                                  &count, &after, &data)
                != Success
            || data == nullptr || format != 32)
        {
            layer().reports.handed_states.erase(window);
            if (data != nullptr)
                XFree(data);
            return;
        }
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        layer().reports.handed_states[window] = {type, format, std::vector<unsigned long>(values, values + count)};
        XFree(data);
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

    /// Whether `c` is one of the framework's components that does something on a first-button click:
    /// a field, a button (a tick box, a tab of a notebook), a choice list, a table's rows or header, a
    /// slider or a scroll bar.
    bool acts_on_first_click(juce::Component* c)
    {
        return dynamic_cast<juce::Label*>(c) != nullptr || dynamic_cast<juce::TextEditor*>(c) != nullptr
               || dynamic_cast<juce::Button*>(c) != nullptr || dynamic_cast<juce::ComboBox*>(c) != nullptr
               || dynamic_cast<juce::ListBox*>(c) != nullptr || dynamic_cast<juce::TableHeaderComponent*>(c) != nullptr
               || dynamic_cast<juce::Slider*>(c) != nullptr || dynamic_cast<juce::ScrollBar*>(c) != nullptr;
    }

    /// Whether the click `click` into the program's window `window`, while a field is being typed in
    /// there (its editor open), only brings the keyboard back to the typing: unless it lands on
    /// another field or a component or place that acts on a click (acts_on_first_click,
    /// acts_on_click), which is the user's choice and goes on.
    bool click_back_to_field_being_typed(juce::ComponentPeer& window, const XButtonEvent& click)
    {
        // Only a click of the first button can be no more than a way back: the others ask for what
        // they do wherever they land (the right button a row's or a header's menu, the middle one a
        // paste).
        if (click.button != Button1 || !field_open_in(window))
            return false;
        auto* const typed = juce::Component::getCurrentlyModalComponent();
        auto& top = window.getComponent();
        const auto at = top.getLocalPoint(nullptr, juce::Desktop::getInstance().getDisplays().physicalToLogical(
                                                      juce::Point<int>(click.x_root, click.y_root)));
        for (auto* c = component_at(top, at); c != nullptr && c != &top; c = c->getParentComponent())
        {
            if (c == typed)
                return true;
            if (acts_on_first_click(c) || in_click_area(*c, top, at))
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
        const Window clicked = event.xbutton.window;
        // A click read late, into a window hidden since: the display refuses the keyboard to a window
        // that is not on the screen.
        if (!KV::X::shown(d, clicked))
            return;
        Trace() << "a click into " << name_of(peer) << ", which has not the keyboard: it gets it first";
        layer().framework.set_input_focus(d, clicked, RevertToParent, event.xbutton.time);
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
            layer().reports.handed_focus = {};
            return;
        }
        if (event.type == FocusIn)
            layer().reports.handed_focus = {true, event.xfocus.window};
        else if (detail != NotifyInferior
                 && (!layer().reports.handed_focus.known || layer().reports.handed_focus.window == event.xfocus.window))
            layer().reports.handed_focus = {true, 0};
    }
}

namespace KV::keyboard_layer
{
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

    /// A report that the program's window `window` got (FocusIn) or lost (FocusOut) the keyboard as
    /// the keys follow the pointer (detail NotifyPointer), read next by the framework; its lock held.
    void put_back_pointer_report(Display* d, Window window, int type)
    {
        XEvent report{};
        report.xfocus.type = type;
        report.xfocus.display = d;
        report.xfocus.window = window;
        report.xfocus.mode = NotifyNormal;
        report.xfocus.detail = NotifyPointer;
        XPutBackEvent(d, &report);
    }

    /// With the keyboard focus at PointerRoot or on the root window, the keys go to the window under
    /// the pointer, and the display reports no change of the focus when the pointer comes onto a
    /// window or leaves it: the program's window the pointer comes onto gets the keyboard, and the one
    /// it leaves loses it, as the report of a focus change that way (NotifyPointer) says, read next.
    /// Where the focus is is asked on the program's own connection once the framework has let go of
    /// its lock.
    void pointer_crossed(Display* d, const XCrossingEvent& crossing)
    {
        const Window window = crossing.window;
        if (crossing.mode != NotifyNormal || crossing.detail == NotifyInferior || own_window(window) == nullptr)
            return;
        if (crossing.type == LeaveNotify)
        {
            if (layer().reports.pointer_keyboard == window)
                put_back_pointer_report(d, window, FocusOut);
            return;
        }
        if (layer().reports.pointer_keyboard == window)
            return;
        once_unlocked(
            [window]
            {
                Display* questions = KV::X::questions();
                auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
                Display* framework_display = system != nullptr ? system->getDisplay() : nullptr;
                if (questions == nullptr || framework_display == nullptr || own_window(window) == nullptr)
                    return;
                Window focus = None;
                int revert = 0;
                XGetInputFocus(questions, &focus, &revert);
                if (focus != PointerRoot && focus != DefaultRootWindow(questions))
                    return;
                KV_LOG_TRACE << "the pointer has come onto " << name_of(own_window(window))
                             << " with the keyboard focus at PointerRoot: the window has the keyboard";
                const juce::XWindowSystemUtilities::ScopedXLock lock;
                put_back_pointer_report(framework_display, window, FocusIn);
            });
    }

    /// Whether `event` reports that a window of the program got the keyboard before the display
    /// handled the program's last request for the keyboard, which was for another of its windows: the
    /// reports of that request follow (the window losing the keyboard again, the other getting it).
    /// Told of it, the framework would hand the focus to the window's field on the way, out of the
    /// window the program has put the focus in meanwhile (an editor opened in a window of its own as
    /// a box closed). The reports the layer makes itself as the pointer moves are never past.
    bool past_focus_in(const XEvent& event)
    {
        const auto& reports = layer().reports;
        return event.type == FocusIn && reports.requested_window != 0 && event.xfocus.window != reports.requested_window
               && event.xfocus.serial < reports.requested_at && event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab
               && event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyPointerRoot
               && event.xfocus.detail != NotifyDetailNone && own_window(event.xfocus.window) != nullptr;
    }

    /// What the layer does with each event the framework reads, as it reads it, while it holds its
    /// lock: the event is let through, held back or changed by the layer's own state, what the
    /// framework's windows are and what the display says on the framework's connection. The rest
    /// (the log, the program's note of a key, the modifier keys, the question of who has the keyboard
    /// on the program's own connection, the note of the focus) waits until the lock is let go
    /// (once_unlocked), and is done before the framework handles the event.
    int read_event(Display* d, XEvent* event)
    {
        // The framework reads its next event once it has handled the last one.
        layer().policy.handling_click = false;
        const int result = layer().framework.next_event(d, event);
        // A window mapped or restacked is brought forward as the framework handles the report.
        layer().policy.coming_forward
            = (event->type == MapNotify || event->type == ConfigureNotify) && own_window(event->xany.window) != nullptr
                  ? event->xany.window
                  : 0;
        if (take_focus_message(d, *event))
            Trace() << "X: the window manager hands " << name_of(KV::X::peer_of(event->xclient.window))
                    << " the keyboard";
        keep_menus_over_restacked_windows(d, *event);
        // Held back or let through by the hold (KVXHeldEvents.cpp); a box's key let go goes to the
        // framework as it is, and nothing more is made of it here.
        switch (hold(d, *event))
        {
        case Hold::held:
        case Hold::box_key_let_go:
            return result;
        case Hold::goes_on:
            break;
        }
        if (past_focus_in(*event))
        {
            const auto window = name_of(KV::X::peer_of(event->xfocus.window));
            const auto requested = name_of(KV::X::peer_of(layer().reports.requested_window));
            // The display may not have carried that request out: it ignores a request whose time is
            // older than its last change of the keyboard (a window manager's message handing a window
            // the keyboard, answered late on a loaded machine once the window manager has handed it on
            // since). No report of the request follows then: this one is the display's last word.
            if (!keyboard_with(d, event->xfocus.window))
            {
                Trace() << "X: " << window << " got the keyboard before the program asked for it for " << requested
                        << ": nothing is made of it";
                make_nothing(d, *event);
                return result;
            }
            Trace() << "X: " << window << " got the keyboard before the program asked for it for " << requested
                    << " and has it still: the display did not carry the request out";
        }
        constexpr int key_press = 2; // Xlib's KeyPress, a name the framework takes for its own
        const Window into = event->xany.window;
        if (event->type == ButtonPress && event->xbutton.button >= Button1 && event->xbutton.button <= Button3)
        {
            // A window manager gives the window the keyboard before it passes the click on: the click
            // that brought the user back only brings the keyboard back to the field being typed,
            // unless it lands on another field or a button: that is the user's choice, and goes on.
            auto* peer = own_window(event->xbutton.window);
            if (peer != nullptr && layer().reports.back_from_other_program == event->xbutton.window
                && click_back_to_field_being_typed(*peer, event->xbutton))
            {
                Trace() << "the click into " << name_of(peer)
                        << " brings the keyboard back to the field being typed in";
                make_nothing(d, *event);
            }
            else
                give_keyboard_before_click(d, *event);
            layer().reports.back_from_other_program = 0;
            layer().policy.handling_click = event->type == ButtonPress && own_window(event->xbutton.window) != nullptr;
            layer().policy.clicked_window = layer().policy.handling_click ? event->xbutton.window : 0;
            if (layer().policy.handling_click)
            {
                layer().reports.clicked_since_loss = event->xbutton.window;
                once_unlocked([into] { uncover_click(into); });
            }
        }
        else if (event->type == key_press)
        {
            layer().reports.back_from_other_program = 0;
            once_unlocked(KV::note_key_pressed);
            once_unlocked([into] { key_into_window(into); });
            key_may_answer_box(event->xkey);
        }
        if (event->type == key_press || event->type == KeyRelease)
            once_unlocked([key = event->xkey] { take_modifiers_of(key); });
        if (event->type == EnterNotify || event->type == LeaveNotify)
            pointer_crossed(d, event->xcrossing);
        if (event->type != FocusIn && event->type != FocusOut)
            return result;
        // The box lost the keyboard before its key was let go: the key is let go into another
        // window, if at all (the box may be gone by now).
        if (event->type == FocusOut && layer().held.box_taking_key != 0
            && event->xfocus.window == layer().held.box_taking_key && event->xfocus.mode == NotifyNormal)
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
                layer().reports.pointer_keyboard = event->xfocus.window;
            else if (layer().reports.pointer_keyboard == event->xfocus.window)
                layer().reports.pointer_keyboard = 0;
        }
        if (event->type == FocusOut)
        {
            // Asked before the framework handles the loss, and so before it reads the next event.
            once_unlocked([] { layer().reports.lost_to_other_program = !KV::keyboard_free_or_ours(); });
            if (layer().reports.clicked_since_loss == event->xfocus.window)
                layer().reports.clicked_since_loss = 0;
        }
        else
        {
            layer().policy.had_keyboard = true;
            layer().reports.back_from_other_program = layer().reports.lost_to_other_program ? event->xfocus.window : 0;
            layer().reports.lost_to_other_program = false;
            once_unlocked(
                [focused = event->xfocus.window, back = layer().reports.back_from_other_program != 0]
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
        layer().held.input_handed = true;
    hand_focus_change(d, *event);
    // A window gone: its state goes with it (another may come with the same number).
    if (event->type == DestroyNotify)
        layer().reports.handed_states.erase(event->xdestroywindow.window);
    // A report of a window's place: the framework reads whether the window is minimised as it handles
    // it (get_window_property).
    layer().places.being_placed = (event->type == ConfigureNotify || event->type == GravityNotify
                                   || event->type == ReparentNotify)
                                          && own_window(event->xany.window) != nullptr
                                      ? event->xany.window
                                      : 0;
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
    layer().framework.get_input_focus(d, focus, revert);
    if (layer().reports.handed_focus.window != 0 && KV::X::peer_of(layer().reports.handed_focus.window) != nullptr)
    {
        *focus = layer().reports.handed_focus.window;
        *revert = RevertToParent;
        return;
    }
    if (layer().reports.pointer_keyboard == 0)
        return;
    if (own_window(layer().reports.pointer_keyboard) == nullptr)
        layer().reports.pointer_keyboard = 0;
    else if (*focus == PointerRoot || *focus == DefaultRootWindow(d)
             || (*focus != None && *focus == KV::X::top_level_of(d, layer().reports.pointer_keyboard)))
        *focus = layer().reports.pointer_keyboard;
}

namespace
{
    /// The window manager's state `data` (WM_STATE, read for the framework) of the program's window
    /// `window`. The framework learns that a window is minimised as it takes in a change of the
    /// window's place (a report of it, or the program's own move; the window's first painting is one),
    /// and then ends the modal state of every component of it, as if the window had been closed: a
    /// settings window or a row editor the user minimised would close with what was typed into it
    /// lost, when a window manager's report of its move into place came late, or the program asked to
    /// read its place again just before. For that one read a window holding a modal component is
    /// given as shown; the framework learns its place, and it stays minimised to everything else.
    void keep_modal_window_open(Window window, int format, unsigned long count, unsigned char* data)
    {
        if (window == 0 || layer().places.being_placed != window)
            return;
        layer().places.being_placed = 0;
        if (format != 32 || count == 0 || data == nullptr)
            return;
        auto& state = reinterpret_cast<unsigned long*>(data)[0];
        auto* const peer = state == IconicState ? own_window(window) : nullptr;
        if (peer == nullptr || !holds_modal(peer->getComponent()))
            return;
        state = NormalState;
        Trace() << "the place of " << name_of(peer) << ", which is minimised, changes: it stays open";
    }
}

int KV::keyboard_layer::get_window_property(Display* d, Window window, Atom property, long offset, long length,
                                            Bool remove, Atom type, Atom* actual_type, int* actual_format,
                                            unsigned long* count, unsigned long* after, unsigned char** data)
{
    const bool state_asked = property == wm_state(d) && offset == 0 && remove == False;
    const auto handed = state_asked ? layer().reports.handed_states.find(window) : layer().reports.handed_states.end();
    if (handed == layer().reports.handed_states.end() || (type != AnyPropertyType && type != handed->second.type))
    {
        const int result = layer().framework.get_window_property(d, window, property, offset, length, remove, type,
                                                                 actual_type, actual_format, count, after, data);
        if (state_asked && result == Success)
            keep_modal_window_open(window, *actual_format, *count, *data);
        return result;
    }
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
    keep_modal_window_open(window, *actual_format, *count, *data);
    return Success;
}

/// The program took the keyboard for `window`: what it handles next happens in that window, whatever
/// reports of older changes are still to be read.
bool KV::keyboard_layer::keyboard_with_another_window(const juce::Component& window)
{
    const Window pending = layer().focus_owner.focus_in_window;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* const peer = juce::ComponentPeer::getPeer(i);
        if (peer == nullptr || &peer->getComponent() == &window)
            continue;
        if (peer->isFocused() || (pending != 0 && KV::X::window_of(*peer) == pending))
            return true;
    }
    return false;
}

namespace
{
    /// The program's window that `event` says the display or the window manager hands the keyboard
    /// to; 0 when it says nothing of that. The keyboard following the pointer, and grabs, hand nothing.
    Window handed_keyboard(Display* d, const XEvent& event)
    {
        if (event.type == FocusIn && (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed)
            && event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyPointerRoot
            && event.xfocus.detail != NotifyDetailNone && event.xfocus.detail != NotifyInferior
            && own_window(event.xfocus.window) != nullptr)
            return event.xfocus.window;
        if (take_focus_message(d, event) && own_window(event.xclient.window) != nullptr)
            return event.xclient.window;
        return 0;
    }
}

bool KV::keyboard_layer::keyboard_with(Display* d, Window window)
{
    Window focus = 0;
    int revert = 0;
    layer().framework.get_input_focus(d, &focus, &revert);
    return focus == window;
}

Window KV::keyboard_layer::keyboard_handed_on(Display* d)
{
    Window handed = 0;
    for (const auto& held : layer().held.waiting_keys)
        if (const Window to = handed_keyboard(d, held.event); to != 0)
            handed = to;
    // What Xlib has read from the display and the framework has not: looked at in place, none taken.
    std::vector<XEvent> waiting;
    const auto look = [](Display*, XEvent* event, XPointer list) -> Bool {
        reinterpret_cast<std::vector<XEvent>*>(list)->push_back(*event);
        return False;
    };
    XEvent none;
    XCheckIfEvent(d, &none, look, reinterpret_cast<XPointer>(&waiting));
    for (const auto& event : waiting)
        if (const Window to = handed_keyboard(d, event); to != 0)
            handed = to;
    return handed;
}

void KV::keyboard_layer::took_keyboard(Window window, unsigned long request)
{
    if (KV::X::peer_of(window) == nullptr)
        return;
    layer().reports.handed_focus = {true, window};
    layer().reports.requested_window = window;
    layer().reports.requested_at = request;
}

void KV::acts_on_click(juce::Component& component, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        component.getProperties().remove(click_area);
    else
        component.getProperties().set(click_area, area.toString());
}
