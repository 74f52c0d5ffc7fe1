#pragma once
// The keyboard layer's own parts, shared by its files and by nothing else of the program. Include it
// after every other header (it brings Xlib, whose macros clash with the framework's names), in a file
// that defines JUCE_GUI_BASICS_INCLUDE_XHEADERS before the framework's header.
//
// Which file does what:
//  - KVXTable.cpp: the framework's table of Xlib functions (swapped for the layer's own in
//    DisplayKeyboard, given back at its end), the layer's state (layer()), the count of the
//    framework's lock on its connection, the work that waits until the lock is let go (once_unlocked)
//    and the log line written then (Trace), and the look-ups every part makes (own_window, name_of,
//    make_nothing).
//  - KVXKeyboard.cpp: the reading of each event the framework reads (next_event, read_event): the
//    clicks that bring the keyboard back (and the places marked as acting on a click, acts_on_click),
//    the reports of a window getting or losing the keyboard (also made up as the pointer comes onto
//    or leaves a window while the keys follow the pointer, pointer_crossed), and where the framework learns the keyboard focus is (XGetInputFocus: as the reports it was handed say
//    while they give a window of the program's the keyboard; at PointerRoot, the window under the
//    pointer has it) and whether a window is minimised (WM_STATE through XGetWindowProperty, as the
//    reports it was handed say).
//  - KVXHeldEvents.cpp: whether an event just read is held back (hold: every write of the held state
//    as an event is read is there, with the key that may answer a box, key_may_answer_box), and the
//    events held back and handed on again (release_waiting_keys): for a
//    window's report of getting the keyboard, for a box answered by a key (its key, BoxGoing; the keys
//    the display still had for it once it has gone, keys_into_closed_box), for a call-out's end
//    (KeysWaitForModalEnd); the reports of a window getting or losing the keyboard or being
//    minimised wait behind the keys before them (focus_change_waits); the keys read for a window
//    the framework destroys, which it would drop (destroy_window).
//  - KVXFocusDecisions.cpp: the focus owner's decisions under the layer's rules: for a window getting
//    the keyboard (note_focus_in, focus_after_focus_in), FocusOwner::move_to and window_took_focus,
//    move_focus, the one place the program's focus is put anywhere, and where the display's
//    keyboard goes before a window holding it is destroyed or hidden (keyboard_on_from_closing,
//    keyboard_on_from_hidden), and the field
//    a key into a window where no field has the focus goes to (key_into_window).
//  - KVFocusOwner.cpp: the rest of the focus owner, which calls nothing of Xlib: its one record of
//    each window (record_of: the field it had, given back when a box or window closes; the program's
//    choice waiting for the keyboard, wait_for_keyboard; the field at the window's report; the fields
//    lent to call-outs and boxes with the typing in them, FocusOwner::Lent), the clicks it hears, and
//    its decisions for call-outs, pages, boxes and fields being typed in; each moves the focus
//    through FocusOwner::move_to.
//  - KVXKeyboardPolicy.cpp: whether a window of the program may take the keyboard now (a window
//    the user minimised does not come back under a click into another, minimised_behind_click, unless
//    it is a modal one keeping the input from the window clicked, holds_what_blocks_click, nor
//    by the framework's own request to activate it, minimised_by_the_user, and covers nothing of the
//    window clicked, uncover_click), and the
//    framework's requests that the layer lets through or refuses on that (XSetInputFocus,
//    _NET_ACTIVE_WINDOW, XMapWindow with _NET_WM_USER_TIME, XUnmapWindow, XRestackWindows); the marks asking for the
//    user's attention; the modifier keys each key says; a key's text in UTF-8 (XLookupString);
//    bring_to_front, KeyboardStays, StartedByTheUser.
//  - WindowPlaceReports.cpp: the reports of a window's place that would close a menu open over it
//    (ConfigureNotify), and the framework's moves of a framed window without a window manager.
//  - KVXWindows.cpp: the program's own connections to the display beside the framework's (the one
//    that hears every window mapped or restacked, display(); the one for questions, X::questions())
//    and the errors of requests made on them (X::ErrorScope); the boxes kept in front of the
//    program's other windows (keep_in_front: the boxes, the last request to bring them forward and
//    its repeat); the watch that wakes the framework when events wait unread in its queue
//    (EventQueueWatch, wake_framework); the windows that stay on top stepping back behind a call-out
//    (OnTopWindowsStepBack); whether a window manager runs and whether the keyboard is free or ours.
//  - KVXStacking.cpp: the display's top-level windows as stacked, a window's frame, its 32-bit
//    properties, whether it shows (X::shown) and the windows of a process: questions only, on the
//    connection the caller gives, nothing kept.
//  - WindowPlace.cpp: where a window of the program is put on the screen, stored and restored, and
//    its place again once a window manager has told its frame (FramedFit and its FrameWatch).
// What the layer keeps between events is one object, LayerState (below), with a part for each file's
// job; only the count of the framework's lock is kept for each thread apart (ThreadLock). Apart from
// it, and touched by nothing of the keyboard's decisions, are the statics of the three files above:
// in KVXWindows.cpp the two connections, the boxes kept in front, their last request and its
// repeating timer, whether the display is listened to yet, the error scopes and the handler before
// them; in WindowPlace.cpp the windows waiting for their frame and the timer that looks at them.
//
// The way of an event: the framework reads it through next_event (KVXKeyboard.cpp), holding its lock
// (counted in KVXTable.cpp). The reports of a window's place pass keep_menus_over_restacked_windows
// (WindowPlaceReports.cpp) first; then read_event (KVXKeyboard.cpp) asks the hold
// (KVXHeldEvents.cpp) whether the event waits: a report of a focus change behind keys, a key or click
// behind a report, a box's key or a call-out's end is held back there, and the framework is given an
// event that means nothing. An event let through may be changed (a click that only brings the
// keyboard back ends there). What the program's code does about it (the log, the modifier keys of a
// key in KVXKeyboardPolicy.cpp, the note of the focus in KVXFocusDecisions.cpp, the attention mark
// taken back) waits until the framework lets go of its lock (once_unlocked) and runs before the
// framework handles the event. The framework then handles it, reading a key's text through
// lookup_string, asking where the keyboard is through get_input_focus (KVXKeyboard.cpp) and asking
// for the keyboard, a mapping or a restacking through the entries of KVXKeyboardPolicy.cpp. Where the
// focus goes after a window got the keyboard is decided from the message loop afterwards
// (focus_after_focus_in, KVXFocusDecisions.cpp), and the events held back go to the framework again,
// in the order they came (release_waiting_keys, KVXHeldEvents.cpp), to pass the same way once more.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KVLogging.h"
#include "KVXConnection.h"
#include "KVXKeyboard.h"

namespace KV
{
    class FocusOwner;
    class KeysWaitForModalEnd;
}

namespace KV::keyboard_layer
{
    using Symbols = juce::X11Symbols;

    /// The framework's own Xlib functions, which ours pass what they let through to.
    struct Framework
    {
        Symbols::XNextEvent next_event = nullptr;
        Symbols::XSetInputFocus set_input_focus = nullptr;
        Symbols::XGetInputFocus get_input_focus = nullptr;
        Symbols::XSendEvent send_event = nullptr;
        Symbols::XMapWindow map_window = nullptr;
        Symbols::XRestackWindows restack_windows = nullptr;
        Symbols::XMoveResizeWindow move_resize_window = nullptr;
        Symbols::XLockDisplay lock_display = nullptr;
        Symbols::XUnlockDisplay unlock_display = nullptr;
        Symbols::XGetWindowProperty get_window_property = nullptr;
        Symbols::XDestroyWindow destroy_window = nullptr;
        Symbols::XUnmapWindow unmap_window = nullptr;
    };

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

    void end_box_key();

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

    /// What the layer keeps between events, by job; one object, reached through layer(). Only the
    /// message thread and the framework's reading of its events (which it does on the message
    /// thread) touch it.
    struct LayerState
    {
        /// The framework's Xlib functions that the layer's entries stand in for: filled when the
        /// layer is put in place (DisplayKeyboard), empty when it is not (KVXTable.cpp).
        Framework framework;

        /// Whether a window of the program may take the keyboard, and what the framework is given
        /// about the keys (KVXKeyboardPolicy.cpp).
        struct Policy
        {
            /// KeyboardStays alive.
            int keyboard_stays = 0;

            /// Modal loops whose modal state has ended and that have not returned yet (run_modal_loop):
            /// the framework gives the focus back meanwhile to what held it as the loop began, which
            /// takes the keyboard from no other window of the program's that has it.
            int modal_loops_ending = 0;

            /// Whether a window of the program has had the keyboard: until then the program's first
            /// window, which the user has just started, takes it as any program's does.
            bool had_keyboard = false;

            /// While the framework handles a click of the user's into a window of the program: the
            /// user has come back to the program, whatever had the keyboard before.
            bool handling_click = false;
            /// The program's window that click is into, while handling_click.
            Window clicked_window = 0;

            /// How many requests for the keyboard of the program's windows the layer has refused: a
            /// focus move learns from it that its window was kept from the keyboard
            /// (FocusOwner::move_to).
            unsigned long refusals = 0;

            /// StartedByTheUser alive.
            int started_by_the_user = 0;

            /// The program's window that bring_to_front asks the window manager to activate, while it
            /// asks: the program's own act, which may bring back a window the user minimised.
            Window bringing_forward = 0;

            /// The program's window that the program or the framework last asked the keyboard for, from
            /// the display or by asking the window manager to activate it; 0 when none. A report of
            /// another of its windows getting the keyboard, read after that, is the user's act or the
            /// window manager's.
            Window asked_keyboard_for = 0;

            /// The program's window that the framework brings forward as it handles the event read
            /// last: one it asked to be activated, or one whose mapping or restacking it was told of. It
            /// then brings the window of the modal component forward too, which a window the modal
            /// component lets the input of through does not call for (held_for_another). 0 when none.
            Window coming_forward = 0;

            /// The program's windows that the layer marked as wanting attention while it kept them
            /// from the keyboard, until they get it: nobody else takes the mark back, and a window
            /// manager shows it until the program does.
            std::vector<Window> marked_for_attention;

            /// The bit that Alt sets in an event's state (Mod1 on most keyboards), from the display's
            /// map of modifier keys.
            unsigned int alt_mask = Mod1Mask;

            /// The program's windows that the user has minimised, hidden from the framework while it
            /// handles a click into another of its windows (uncover_click), and left as they are on the
            /// display: neither unmapped nor mapped again.
            std::vector<Window> hidden_for_click;

            /// The program's windows mapped without the keyboard: their last user input is said to be
            /// at time 0.
            std::vector<Window> mapped_without_keyboard;

            /// The framework's own XLookupString, while ours is installed.
            Symbols::XLookupString framework_lookup_string = nullptr;
        } policy;

        /// The input events held back and handed on again, and the key that answers a box
        /// (KVXHeldEvents.cpp).
        struct Held
        {
            /// KeysWaitForModalEnd alive, and the input events held back, in the order they came.
            std::vector<KV::KeysWaitForModalEnd*> key_waits;
            std::vector<HeldEvent> waiting_keys;

            /// Whether a key or click has been handed to the framework since the work it set off last
            /// had its turn (settle_input): the program may still have posted work of that key's to do
            /// (a field's editor opening on a Tab), which belongs to the window as it was when the key
            /// came.
            bool input_handed = false;
            /// Whether settle_input has been posted and not run yet.
            bool settle_posted = false;

            /// The reports of focus changes let go by release_waiting_keys, until they are read again:
            /// nothing held before them is left.
            std::vector<XEvent> released_focus_changes;

            /// The box (a modal window of the program's own) that a key answering it (answers_box) was
            /// last typed into, until the box has closed on it and the program has moved its focus on,
            /// or the box stays open after all: its buttons take their keys through messages of their
            /// own, and the keys typed after it belong where the program moves on to. The keys and
            /// clicks typed after it, into any window, wait until then. 0 when none.
            Window box_taking_key = 0;

            /// The last box a key answered, once the keys after it have gone on: keys the display
            /// still had for it (typed before it gave the keyboard on) come after it has gone, and
            /// go where the program has moved its focus on to (keys_into_closed_box). 0 when none.
            Window closed_box = 0;

            /// The key typed into `box_taking_key` while it is not let go yet; 0 when let go.
            unsigned int box_key = 0;

            /// Hears the box `box_taking_key` close.
            BoxGoing box_going;
        } held;

        /// What the reports of focus changes handed to the framework say, and what the layer read
        /// from them (KVXKeyboard.cpp).
        struct Reports
        {
            /// Who has the keyboard as the reports handed to the framework say (get_input_focus).
            HandedFocus handed_focus;

            /// The window manager's state of each of the program's windows as handed to the framework
            /// (get_window_property).
            std::map<Window, HandedState> handed_states;

            /// WM_STATE, once asked of the display; 0 until then.
            Atom wm_state = 0;

            /// The window of the program that a click went into since it last lost the keyboard; 0
            /// when none. What the click focused is the user's choice: the decision for the window
            /// getting the keyboard back, when it comes after the click, leaves it there.
            Window clicked_since_loss = 0;

            /// The program's window that the display's keys go to because the pointer is on it: the
            /// keyboard focus is at PointerRoot (nobody hands it out: no window manager, or one that
            /// has ended), on the root window or on a window round this one, where the keys go to the
            /// window under the pointer. As the display's reports of the window getting and losing the
            /// keyboard that way (detail NotifyPointer) said, or those the layer makes as the pointer
            /// comes onto the window or leaves it, in the order the framework has read them; 0 when
            /// none.
            Window pointer_keyboard = 0;

            /// The window of the program that has just got the keyboard back from another program,
            /// before any key or click since; 0 when there is none.
            Window back_from_other_program = 0;
            /// Whether the keyboard went to another program when a window of the program lost it last.
            bool lost_to_other_program = false;

            /// The program's last request for the keyboard (took_keyboard): the window and the request's
            /// number on the framework's connection; 0 when none. A report of another of its windows
            /// getting the keyboard that the display made before it handled that request is past.
            Window requested_window = 0;
            unsigned long requested_at = 0;
        } reports;

        /// The focus owner's state (KVFocusOwner.cpp, KVXFocusDecisions.cpp): its one record of each
        /// window's field, and the clicks it heard.
        struct FocusOwnerState
        {
            /// The FocusOwner alive, which hears the framework's reports of the focus and the clicks and
            /// keeps the places of `windows` from what it hears; null when none (no field is noted then).
            KV::FocusOwner* memory = nullptr;

            /// How many clicks into the program's windows the owner has heard, and the component the
            /// last one went to: a click that put the focus somewhere is the user's choice, which no
            /// memory overrides (FocusOwner::Lent).
            unsigned long clicks_heard = 0;
            juce::Component::SafePointer<juce::Component> last_clicked;

            /// The window whose report of getting the keyboard went to the framework last, until the
            /// program has decided where the focus goes (focus_after_focus_in); 0 after that. The keys
            /// and clicks into that window wait until then. What the decision reads is that window's
            /// record: `chosen_at_report` and `had_at_report`.
            Window focus_in_window = 0;

            /// A field lent to a call-out or a box (FocusOwner::Lent): where the focus was in the window,
            /// with the open editor's state when the field was being typed in. Moves of the focus
            /// inside the call-out change the window's place, never this.
            struct Loan
            {
                unsigned long id = 0;
                /// The field, then each component that holds it, up to (not with) the window.
                std::vector<juce::WeakReference<juce::Component>> chain;
                /// How many clicks the owner had heard when the focus was lent.
                unsigned long clicks = 0;
                /// The typing in the field as it stood (its label the next in the chain); none when
                /// the field was no open editor.
                std::optional<EditorState> editor;
            };

            /// The one record of a window of the program: every return of the focus to one of its
            /// fields reads it and nothing else.
            struct WindowRecord
            {
                juce::Component::SafePointer<juce::Component> window;
                /// A box or window of its own; not a call-out or a menu, whose callers place the focus.
                bool top_level_window = false;
                /// Where the focus last was in the window: the field, then each component that holds
                /// it, up to the window; empty when the owner has noted none.
                std::vector<juce::WeakReference<juce::Component>> chain;
                /// The field was the open editor of a label (the label next in the chain).
                bool label_editor = false;
                /// The field the program put the focus on while the window was kept from the keyboard
                /// (another program had it, or the window was minimised): it takes the focus when the
                /// window gets the keyboard back. Only the latest such choice of the program is kept.
                juce::WeakReference<juce::Component> waiting;
                /// While the window's report of getting the keyboard waits for its decision (it is
                /// `focus_in_window`): the field the program had put the focus on by then, or has put
                /// it on since, and the field the window had last when the report came, before the
                /// framework hands the focus back to what it knew.
                juce::WeakReference<juce::Component> chosen_at_report;
                juce::WeakReference<juce::Component> had_at_report;
                /// The fields lent to call-outs and boxes over the window, the newest last.
                std::vector<Loan> lent;
            };
            /// The records; of those with a field, the one whose field had the focus last is the last.
            std::vector<WindowRecord> windows;
            /// The id given to the newest loan: each `Lent` finds its own loan by it in its window's
            /// record, whatever was lent and given back around it.
            unsigned long last_loan = 0;
        } focus_owner;

        /// The reports of windows' places (WindowPlaceReports.cpp).
        struct Places
        {
            /// The place and size of each of the program's windows and of each window around one (a
            /// window manager's frame), as the last report of a change to it gave them: the window
            /// manager's own reports (sent events, in root coordinates) apart from the display's.
            std::map<std::pair<Window, bool>, std::array<int, 5>> reported_geometry;
            /// The program's window whose change of place the framework is taking in (a report of it
            /// handed over, or the framework's own move): its next read of the window's state is the
            /// one that may find it minimised (get_window_property); 0 when none.
            Window being_placed = 0;
        } places;
    };

    /// The layer's state (KVXTable.cpp).
    LayerState& layer();

    using WindowRecord = LayerState::FocusOwnerState::WindowRecord;
    /// The focus owner's record of the program's window `window`, made (first in the records) when it
    /// has none (KVFocusOwner.cpp).
    WindowRecord& record_of(juce::Component& window);
    /// The record of `window`; null when it has none.
    WindowRecord* find_record(const juce::Component* window);
    /// The program's choice `field` waits until its window gets the keyboard: the one choice that
    /// waits, any other window's is dropped.
    void wait_for_keyboard(juce::Component& field);

    /// How deep a thread holds the framework's lock on its connection, and the layer's work that waits
    /// until it lets go. Kept for each thread apart (KVXTable.cpp): the framework's other threads take
    /// the lock too, and a lock one thread holds says nothing of what another may run.
    struct ThreadLock
    {
        /// How deep the calling thread holds the framework's lock on its connection, as counted
        /// through the framework's table (the framework takes it around its own Xlib calls, its
        /// reading of its events among them).
        int framework_lock_depth = 0;
        /// The layer's work that waits until the calling thread holds the framework's lock no more,
        /// in the order it was asked for.
        std::vector<std::function<void()>> after_the_lock;
        bool running_after_the_lock = false;
    };

    /// The work that waits until the framework lets go of its lock (KVXTable.cpp).
    void run_after_the_lock();
    void once_unlocked(std::function<void()> work);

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

    /// What every part asks of the display and of the framework's windows (KVXTable.cpp).
    Atom atom(Display* d, const char* name);
    juce::ComponentPeer* own_window(Window window);
    std::string name_of(juce::ComponentPeer* peer);
    void make_nothing(Display* d, XEvent& event);

    /// Whether a window of the program may take the keyboard: what the layer keeps of it, and why a
    /// window is kept from it (KVXKeyboardPolicy.cpp).
    const char* kept_from_keyboard(Window window);

    /// A click into the program's window `into` is about to be handled: the program's windows the
    /// user has minimised cover nothing of it (KVXKeyboardPolicy.cpp).
    void uncover_click(Window into);

    /// The marks asking for the user's attention, and the modifier keys (KVXKeyboardPolicy.cpp).
    void unmark_for_attention(Window window);
    void read_alt_mask(Display* d);
    void take_modifiers_of(const XKeyEvent& key);

    /// The layer's entries in the framework's table (KVXKeyboardPolicy.cpp, WindowPlaceReports.cpp,
    /// KVXKeyboard.cpp), and its XLookupString (KVXKeyboardPolicy.cpp).
    void set_input_focus(Display* d, Window window, int revert, Time time);
    Status send_event(Display* d, Window to, Bool propagate, long mask, XEvent* event);
    void map_window(Display* d, Window window);
    void unmap_window(Display* d, Window window);
    void restack_windows(Display* d, Window* windows, int count);
    void install_key_text_lookup(Symbols& symbols);
    void remove_key_text_lookup(Symbols& symbols);
    void move_resize_window(Display* d, Window window, int x, int y, unsigned int width, unsigned int height);
    int next_event(Display* d, XEvent* event);
    /// Who has the keyboard and whether a window is minimised, as the reports handed to the framework
    /// say; a window holding a modal component is not minimised as its place changes (KVXKeyboard.cpp);
    /// `took_keyboard`: the program gave `window` the keyboard itself, by its request numbered
    /// `request` on the framework's connection.
    void get_input_focus(Display* d, Window* focus, int* revert);
    int get_window_property(Display* d, Window window, Atom property, long offset, long length, Bool remove,
                            Atom type, Atom* actual_type, int* actual_format, unsigned long* count,
                            unsigned long* after, unsigned char** data);
    void took_keyboard(Window window, unsigned long request);
    /// Whether another of the program's windows than `window` has the display's keyboard, as the
    /// reports handed to the framework say, or is getting it (its report waits for the program's
    /// decision): the user turned to it (KVXKeyboard.cpp).
    bool keyboard_with_another_window(const juce::Component& window);
    /// Whether the top-level component `window` holds a component in its modal state: a modal window
    /// itself, a field being typed in it (KVXKeyboardPolicy.cpp).
    bool holds_modal(const juce::Component& window);
    /// The program's window that the reports not yet handed to the framework (held back by the
    /// layer, or read from the display and waiting) last say the display or the window manager handed
    /// the keyboard to; 0 when none do (KVXKeyboard.cpp).
    Window keyboard_handed_on(Display* d);
    /// Whether the display's keyboard is with `window` now, asked on the framework's connection `d`
    /// after the program's requests on it (KVXKeyboard.cpp).
    bool keyboard_with(Display* d, Window window);
    void destroy_window(Display* d, Window window);

    /// Whether `event` reports a focus change of one of the program's windows (KVXKeyboard.cpp).
    bool focus_change(const XEvent& event);

    /// The hold and hand-on of events (KVXHeldEvents.cpp): whether an event just read is held back
    /// (hold), and the box a key may answer (key_may_answer_box).
    enum class Hold
    {
        goes_on,
        held,
        /// The release of the key that answers a box: it goes to the framework as it is.
        box_key_let_go
    };
    Hold hold(Display* d, XEvent& event);
    void key_may_answer_box(XKeyEvent& key);
    bool focus_change_waits(const XEvent& event);
    bool focus_change_held();
    bool keys_wait_for_report();
    bool input_waits(Window window);
    bool answers_box(XKeyEvent& key);
    void keys_into_closed_box(XEvent& event);
    void settle_box_key(int turns);
    void release_waiting_keys();

    /// The focus owner's decision for a window getting the keyboard, for the keyboard of a window
    /// that is going or being hidden (keyboard_on_from_hidden, from the layer's unmap_window), and for a
    /// key into a window where no field has the focus (KVXFocusDecisions.cpp).
    void note_focus_in(Window window, juce::ComponentPeer& peer);
    void keyboard_on_from_closing(Display* d, Window closing);
    void keyboard_on_from_hidden(Display* d, Window window);
    void key_into_window(Window window);

    /// The reports of a window's place that close no menu (WindowPlaceReports.cpp).
    void keep_menus_over_restacked_windows(Display* d, XEvent& event);
}
