// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "KVXKeyboard.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KVLogging.h"
#include "KVUnaskedBoxes.h"

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXConnection.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
    using Symbols = juce::X11Symbols;

    /// The framework's own Xlib functions, which ours pass what they let through to.
    struct Framework
    {
        Symbols::XNextEvent next_event = nullptr;
        Symbols::XSetInputFocus set_input_focus = nullptr;
        Symbols::XSendEvent send_event = nullptr;
        Symbols::XMapWindow map_window = nullptr;
        Symbols::XRestackWindows restack_windows = nullptr;
        Symbols::XMoveResizeWindow move_resize_window = nullptr;
        Symbols::XLockDisplay lock_display = nullptr;
        Symbols::XUnlockDisplay unlock_display = nullptr;
    };

    Framework framework;

    /// How deep the calling thread holds the framework's lock on its connection, as counted through
    /// the framework's table (the framework takes it around its own Xlib calls, its reading of its
    /// events among them).
    thread_local int framework_lock_depth = 0;
    /// The layer's work that waits until the calling thread holds the framework's lock no more, in
    /// the order it was asked for.
    thread_local std::vector<std::function<void()>> after_the_lock;
    thread_local bool running_after_the_lock = false;

    /// Runs the work that waited for the framework's lock, unless the lock is still held.
    void run_after_the_lock()
    {
        if (framework_lock_depth > 0 || running_after_the_lock)
            return;
        running_after_the_lock = true;
        // Work may ask for more; it runs after the work asked for before it.
        while (!after_the_lock.empty())
            for (auto& work : std::exchange(after_the_lock, {}))
                work();
        running_after_the_lock = false;
    }

    /// Runs `work` (the program's code: the log, the note of a key, a question on another connection)
    /// once the framework has let go of its lock, before it handles the event it has just read: the
    /// entries of its table that the layer swapped run while it holds the lock, where nothing of the
    /// program's may run (it would wait on the program's locks, or run the program's listeners,
    /// while the framework's other threads wait for the display). Now when the lock is not held.
    void once_unlocked(std::function<void()> work)
    {
        after_the_lock.push_back(std::move(work));
        run_after_the_lock();
    }

    void lock_display(Display* d)
    {
        framework.lock_display(d);
        ++framework_lock_depth;
    }

    void unlock_display(Display* d)
    {
        framework.unlock_display(d);
        // A lock taken before the layer was put in its place is let go through it.
        framework_lock_depth = std::max(0, framework_lock_depth - 1);
        run_after_the_lock();
    }

    /// A line of the layer's log, written once the framework has let go of its lock (once_unlocked).
    class Trace
    {
    public:
        Trace() = default;
        Trace(const Trace&) = delete;
        Trace& operator=(const Trace&) = delete;
        ~Trace() { once_unlocked([text = stream.str()] { KV::log_message(KV::Severity::trace, text); }); }

        template <typename T>
        Trace& operator<<(const T& value)
        {
            stream << value;
            return *this;
        }

    private:
        std::ostringstream stream;
    };
    /// KeyboardStays alive.
    int keyboard_stays = 0;
    /// Whether a window of the program has had the keyboard: until then the program's first window,
    /// which the user has just started, takes it as any program's does.
    bool had_keyboard = false;

    Atom atom(Display* d, const char* name)
    {
        return XInternAtom(d, name, False);
    }

    /// While the framework handles a click of the user's into a window of the program: the user has
    /// come back to the program, whatever had the keyboard before.
    bool handling_click = false;

    /// How many requests for the keyboard of the program's windows the layer has refused: a focus move
    /// learns from it that its window was kept from the keyboard (FocusOwner::move_to).
    unsigned long refusals = 0;

    /// StartedByTheUser alive.
    int started_by_the_user = 0;

    /// Whether a window of the program may take the keyboard now; asked on `d`, the framework's
    /// connection.
    bool may_take_keyboard(Display* d)
    {
        if (keyboard_stays > 0)
            return false;
        return !had_keyboard || started_by_the_user > 0 || handling_click || KV::X::keyboard_free_or_ours_on(d);
    }

    /// The program's window `window` as a window of the display a user sees (not a menu, bubble or
    /// tooltip); null for any other.
    juce::ComponentPeer* own_window(Window window)
    {
        auto* peer = KV::X::peer_of(window);
        if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
            return nullptr;
        return peer;
    }

    /// Whether `window` is a box that waits for the user's typing to end before it takes the keyboard.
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

    /// Why a window of the program does not take the keyboard, for the log.
    const char* kept_from_keyboard(Window window)
    {
        if (keyboard_stays > 0)
            return "the keyboard stays where it is";
        return box_waits(window) ? "the box waits until the typing ends" : "another program has the keyboard";
    }

    std::string name_of(juce::ComponentPeer* peer)
    {
        return peer != nullptr ? "\"" + peer->getComponent().getName().toStdString() + "\"" : std::string("a window");
    }

    /// A field's name for the log.
    std::string field_name(const juce::Component* field)
    {
        if (field == nullptr)
            return "nothing";
        const auto name = field->getName().toStdString();
        return name.empty() ? std::string("a field without a name") : "\"" + name + "\"";
    }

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

    /// The program's windows that the layer marked as wanting attention while it kept them from the
    /// keyboard, until they get it: nobody else takes the mark back, and a window manager shows it
    /// until the program does.
    std::vector<Window> marked_for_attention;

    /// Marks the program's window `window`, which the layer keeps from the keyboard, as wanting the
    /// user's attention, for as long as it has not got the keyboard.
    void mark_for_attention(Display* d, Window window)
    {
        if (demand_attention(d, window)
            && std::find(marked_for_attention.begin(), marked_for_attention.end(), window) == marked_for_attention.end())
            marked_for_attention.push_back(window);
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

    /// `window` has got the keyboard: the mark the layer put on it is taken back.
    void unmark_for_attention(Window window)
    {
        const auto marked = std::find(marked_for_attention.begin(), marked_for_attention.end(), window);
        if (marked == marked_for_attention.end())
            return;
        marked_for_attention.erase(marked);
        attention_on_framework_connection(window, false);
    }

    /// The bit that Alt sets in an event's state (Mod1 on most keyboards), from the display's map of
    /// modifier keys.
    unsigned int alt_mask = Mod1Mask;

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
                    alt_mask = 1U << modifier;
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
        if ((key.state & alt_mask) != 0)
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

    /// Turns `event` into one that means nothing to the framework.
    void make_nothing(Display* d, XEvent& event)
    {
        const Window window = event.xany.window;
        event = XEvent{};
        event.xclient.type = ClientMessage;
        event.xclient.display = d;
        event.xclient.window = window;
        event.xclient.message_type = atom(d, "_KV_READ_EVENTS");
        event.xclient.format = 32;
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

    /// Whether the click `click` into the program's window `window`, while a field is being typed in
    /// there (its editor open), only brings the keyboard back to the typing: unless it lands on
    /// another field or a button, which is the user's choice and goes on.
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
                || dynamic_cast<juce::Button*>(c) != nullptr || dynamic_cast<juce::ComboBox*>(c) != nullptr)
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

    /// An input event held back; `behind_report`: held for a window's report of getting the keyboard,
    /// or typed after such an event, and waiting until the program has decided where that window's
    /// focus goes.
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

    /// Whether a scope holds the keys typed into `window` now (0: into any window).
    bool keys_wait(Window window = 0)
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

    /// Where the program last had the focus in each of its windows (KV::FocusOwner::remember_with).
    KV::FocusOwner::Memory focus_memory;

    /// The box (a modal window of the program's own) that a key answering it (answers_box) was last
    /// typed into, until the box has closed on it and the program has moved its focus on, or the box
    /// stays open after all: its buttons take their keys through messages of their own, and the keys
    /// typed after it belong where the program moves on to. The keys and clicks typed after it, into
    /// any window, wait until then. 0 when none.
    Window box_taking_key = 0;

    /// Whether the input events into `window` wait now.
    bool input_waits(Window window)
    {
        return (focus_in_window != 0 && window == focus_in_window) || (box_taking_key != 0 && window == box_taking_key)
               || (!key_waits.empty() && keys_wait(window));
    }

    /// The key typed into `box_taking_key` while it is not let go yet; 0 when let go.
    unsigned int box_key = 0;

    void release_waiting_keys();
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
        for (auto& held : waiting_keys)
        {
            if (box_taking_key == 0 && held.into_box)
                send_on_from_closed_box(held.event);
            if ((report_pending && held.behind_report) || input_waits(held.event.xany.window))
                *stays++ = {held.event, report_pending && held.behind_report, held.into_box && box_taking_key != 0};
            else
                going.push_back(held.event);
        }
        waiting_keys.erase(stays, waiting_keys.end());
        if (going.empty())
            return;
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        Display* d = system != nullptr ? system->getDisplay() : nullptr;
        if (d == nullptr)
        {
            waiting_keys.clear();
            return;
        }
        KV_LOG_TRACE << going.size() << " key and button events held back go on";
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
        auto* const field = focus_memory ? focus_memory(top) : nullptr;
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

    /// The one place where the keyboard layer and the program's focus returns move the focus.
    void move_focus(juce::Component& target, const juce::String& why)
    {
        if (juce::Component::getCurrentlyFocusedComponent() == &target)
            return;
        KV_LOG_TRACE << why;
        target.grabKeyboardFocus();
    }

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
        const bool held = window_over(peer.getComponent()) != nullptr;
        if (held)
            focused = nullptr;
        else if (focused == nullptr || focused == &peer.getComponent() || !peer.getComponent().isParentOf(focused))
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

    /// The place and size of each of the program's windows and of each window around one (a window
    /// manager's frame), as the last report of a change to it gave them: the window manager's own
    /// reports (sent events, in root coordinates) apart from the display's.
    std::map<std::pair<Window, bool>, std::array<int, 5>> reported_geometry;

    /// Whether the framework already holds the size and place that the report `c` gives its window.
    /// The framework takes its own requests for a window's geometry as granted until a report comes,
    /// and reads the geometry from the display when one does, not from the report.
    bool framework_holds(const XConfigureEvent& c)
    {
        auto* peer = KV::X::peer_of(c.window);
        if (peer == nullptr)
            return true;
        const auto held = juce::Desktop::getInstance().getDisplays().logicalToPhysical(peer->getBounds());
        // A window manager's report gives the place on the screen; the display's own gives it in the
        // window's parent, the frame once the window manager has framed it.
        return held.getWidth() == c.width && held.getHeight() == c.height
               && (c.send_event == 0 || (held.getX() == c.x && held.getY() == c.y));
    }

    /// The framework takes any report of a change to one of its windows with a title bar, or to a frame
    /// around one, as the window being dragged, and closes the menu (or other temporary window) open in
    /// front of it: a window manager that raises the window a click went into reports such a change,
    /// and the menu that the click has just opened closes before it is seen. A report that gives the
    /// window the place and size it had (a restacking) goes no further, unless the framework holds
    /// another: a window manager that does not grant a request answers with the geometry unchanged,
    /// and only that answer tells the framework where the window really is.
    void keep_menus_over_restacked_windows(Display* d, XEvent& event)
    {
        if (event.type != ConfigureNotify)
            return;
        const auto& c = event.xconfigure;
        const std::array<int, 5> geometry{c.x, c.y, c.width, c.height, c.border_width};
        const auto [known, added] = reported_geometry.emplace(std::make_pair(c.window, c.send_event != 0), geometry);
        const bool unchanged = !added && known->second == geometry;
        known->second = geometry;
        if (!unchanged)
            return;
        if (framework_holds(c))
            make_nothing(d, event);
        else
            Trace() << "a report of window " << c.window << " at " << c.x << " " << c.y << " " << c.width << " x "
                    << c.height << " changes nothing, but the program holds another geometry: it goes on";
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
        handling_click = false;
        const int result = framework.next_event(d, event);
        keep_menus_over_restacked_windows(d, *event);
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
        if (behind_report || behind_box || ((key || (button && !waiting_keys.empty())) && input_waits(into)))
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
        if (event->xfocus.detail == NotifyPointer)
            return result;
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
                [focused = event->xfocus.window]
                {
                    if (auto* const peer = own_window(focused))
                        note_focus_in(focused, *peer);
                    unmark_for_attention(focused);
                });
        }
        return result;
    }

    int next_event(Display* d, XEvent* event)
    {
        const int result = read_event(d, event);
        // Read without the lock (the framework's reading of the exposures that follow one): done now.
        run_after_the_lock();
        return result;
    }

    void set_input_focus(Display* d, Window window, int revert, Time time)
    {
        if (!may_take_keyboard(d, window))
        {
            ++refusals;
            Trace() << name_of(KV::X::peer_of(window))
                    << " does not take the keyboard: " << kept_from_keyboard(window);
            return;
        }
        Trace() << "X: " << name_of(KV::X::peer_of(window)) << " takes the keyboard";
        framework.set_input_focus(d, window, revert, time);
    }

    Status send_event(Display* d, Window to, Bool propagate, long mask, XEvent* event)
    {
        if (event->type == ClientMessage && event->xclient.message_type == atom(d, "_NET_ACTIVE_WINDOW")
            && !may_take_keyboard(d, event->xclient.window))
        {
            const Window window = event->xclient.window;
            Trace() << name_of(KV::X::peer_of(window)) << " is not activated: " << kept_from_keyboard(window);
            if (keyboard_stays == 0)
                mark_for_attention(d, window);
            return 1;
        }
        return framework.send_event(d, to, propagate, mask, event);
    }

    /// The program's windows mapped without the keyboard: their last user input is said to be at time 0.
    std::vector<Window> mapped_without_keyboard;

    void map_window(Display* d, Window window)
    {
        const auto without = std::find(mapped_without_keyboard.begin(), mapped_without_keyboard.end(), window);
        if (own_window(window) != nullptr && !may_take_keyboard(d, window))
        {
            // A window manager gives no keyboard on the mapping to a window whose last user input was
            // at time 0.
            const long never = 0;
            XChangeProperty(d, window, atom(d, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&never), 1);
            if (without == mapped_without_keyboard.end())
                mapped_without_keyboard.push_back(window);
            if (keyboard_stays == 0)
                mark_for_attention(d, window);
        }
        else if (without != mapped_without_keyboard.end())
        {
            // Shown again when it may take the keyboard: a window manager that keeps windows from
            // stealing the focus would never give it to a window whose last input stays at time 0.
            XDeleteProperty(d, window, atom(d, "_NET_WM_USER_TIME"));
            mapped_without_keyboard.erase(without);
        }
        framework.map_window(d, window);
    }

    void move_resize_window(Display* d, Window window, int x, int y, unsigned int width, unsigned int height)
    {
        // The framework asks for a framed window's place less its frame's left and top, which a window
        // manager takes as the frame's place. It keeps the frame a window manager told for as long as
        // the window lives: once the window manager has ended, nobody frames the window, and every
        // move or resize would put it higher and further left by the frame, until its title and tab
        // bar lay above the screen.
        auto* peer = own_window(window);
        if (peer != nullptr && !KV::X::window_manager_running_on(d))
            if (const auto frame = peer->getFrameSizeIfPresent(); frame && !frame->isEmpty())
            {
                const auto physical = frame->multipliedBy(peer->getPlatformScaleFactor());
                x += physical.getLeft();
                y += physical.getTop();
            }
        framework.move_resize_window(d, window, x, y, width, height);
    }

    void restack_windows(Display* d, Window* windows, int count)
    {
        // The framework puts the window a box holds right under the box: over another program's
        // window, when the box came up while that program had the keyboard.
        if (!may_take_keyboard(d))
            return;
        framework.restack_windows(d, windows, count);
    }
}

namespace
{
    /// The framework's own XLookupString, while ours is installed.
    Symbols::XLookupString framework_lookup_string = nullptr;

    /// The framework reads a key's text with XLookupString in the character set of the locale the
    /// environment names (it sets that locale around the call) and takes what comes as UTF-8. With no
    /// locale named (LANG unset) that character set is ASCII: a letter beyond it (an umlaut) comes as
    /// no text at all, and the field being typed in takes it as a key that ends the typing. The text
    /// is read in UTF-8 whatever the environment names.
    int lookup_string(XKeyEvent* event, const char* buffer, int size, KeySym* keysym, XComposeStatus* status)
    {
        const char* codeset = nl_langinfo(CODESET);
        if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0)
            return framework_lookup_string(event, buffer, size, keysym, status);
        const std::string previous = std::setlocale(LC_CTYPE, nullptr);
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
            return framework_lookup_string(event, buffer, size, keysym, status);
        const int length = framework_lookup_string(event, buffer, size, keysym, status);
        std::setlocale(LC_CTYPE, previous.c_str());
        return length;
    }

    void install_key_text_lookup(Symbols& symbols)
    {
        framework_lookup_string = symbols.xLookupString;
        symbols.xLookupString = lookup_string;
    }

    void remove_key_text_lookup(Symbols& symbols)
    {
        if (framework_lookup_string != nullptr)
            symbols.xLookupString = framework_lookup_string;
        framework_lookup_string = nullptr;
    }
}

KV::DisplayKeyboard::DisplayKeyboard()
{
    // The framework fills its table of Xlib functions when it opens the display.
    auto* system = juce::XWindowSystem::getInstance();
    auto* symbols = Symbols::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr || symbols == nullptr || X::questions() == nullptr
        || framework.next_event != nullptr)
        return;
    read_alt_mask(X::questions());
    framework = {symbols->xNextEvent,      symbols->xSetInputFocus,    symbols->xSendEvent,
                 symbols->xMapWindow,      symbols->xRestackWindows,   symbols->xMoveResizeWindow,
                 symbols->xLockDisplay,    symbols->xUnlockDisplay};
    symbols->xNextEvent = next_event;
    symbols->xSetInputFocus = set_input_focus;
    symbols->xSendEvent = send_event;
    symbols->xMapWindow = map_window;
    symbols->xRestackWindows = restack_windows;
    symbols->xMoveResizeWindow = move_resize_window;
    symbols->xLockDisplay = lock_display;
    symbols->xUnlockDisplay = unlock_display;
    install_key_text_lookup(*symbols);
    installed = true;
}

KV::DisplayKeyboard::~DisplayKeyboard()
{
    if (!installed)
        return;
    if (auto* symbols = Symbols::getInstanceWithoutCreating())
    {
        symbols->xNextEvent = framework.next_event;
        symbols->xSetInputFocus = framework.set_input_focus;
        symbols->xSendEvent = framework.send_event;
        symbols->xMapWindow = framework.map_window;
        symbols->xRestackWindows = framework.restack_windows;
        symbols->xMoveResizeWindow = framework.move_resize_window;
        symbols->xLockDisplay = framework.lock_display;
        symbols->xUnlockDisplay = framework.unlock_display;
        remove_key_text_lookup(*symbols);
    }
    framework = {};
    // What the last events left to do is done: the lock is let go through the layer no more.
    run_after_the_lock();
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
    const bool others_keyboard = had_keyboard && !handling_click && !X::keyboard_free_or_ours_on(d);
    const bool keyboard = with_keyboard && !others_keyboard && may_take_keyboard(d);
    const bool manager = X::window_manager_running_on(d);
    if (others_keyboard)
    {
        Trace() << name_of(peer) << " is not brought forward: another program has the keyboard";
        if (keyboard_stays == 0)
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
            symbols->xSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                                &event);
        }
        else
            symbols->xSetInputFocus(d, native, RevertToParent, CurrentTime);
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

void KV::FocusOwner::remember_with(Memory memory)
{
    focus_memory = std::move(memory);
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

bool KV::shown_but_for_its_window(const juce::Component& field)
{
    for (const juce::Component* c = &field; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return field.getTopLevelComponent()->isOnDesktop();
}

KV::KeyboardStays::KeyboardStays()
{
    ++keyboard_stays;
}

KV::KeyboardStays::~KeyboardStays()
{
    --keyboard_stays;
}

KV::StartedByTheUser::StartedByTheUser()
{
    ++started_by_the_user;
}

KV::StartedByTheUser::~StartedByTheUser()
{
    --started_by_the_user;
}
