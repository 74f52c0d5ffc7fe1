#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVXWindows.h"

// What the program does with the keyboard of the X display, beyond what the framework does: the
// framework's own connection to the display is watched (its events read as they come, see
// EventQueueWatch) and some of what passes over it is looked at or held back on the way:
//  - a key the display gave a window of the program is handled in the order typed, in the window
//    as it was when the key came: the framework learns which window has the keyboard from the
//    reports of focus changes it has been handed, not from the display at the time it asks, and a
//    report that a window got or lost the keyboard waits behind the keys and clicks before it that
//    are held back, and behind the work that those handed on set off (a field's editor opening on
//    a Tab), however late the program reads them (a busy machine reads the keys, the user's leaving
//    and coming back in one go);
//  - the modifier keys held are those each key event says (a window manager that switches windows
//    with alt+Tab, or desktops with ctrl+alt+arrow, keeps the releases of its keys, and the framework
//    would go on believing Alt or Ctrl held: Tab would act as CTRL+Tab);
//  - with the keyboard focus at PointerRoot (nobody hands it out: no window manager, or one that has
//    ended), the keys go to the window under the pointer: a window of the program that the pointer
//    is on, or comes onto, has the keyboard, as the framework hears when it asks where the focus is,
//    and its field takes the keys from the first; with the pointer on another program's window (or
//    on the root), the keys are that program's, and no window of the program takes the keyboard;
//  - without a window manager, a click into a window of the program that has not the keyboard gives
//    it the keyboard before the click is handled, as a window manager does, so that the window hands
//    the keyboard to the field it had before rather than to what was clicked;
//  - a window of the program takes the keyboard (or asks the window manager to activate it, map it
//    with the keyboard or restack it over other windows) only while the keyboard is with the program
//    or with nobody: a window it shows while another program has the keyboard comes up without it,
//    marked as wanting attention for a window manager (ask_for_attention), and gets it once the user
//    comes back to the program; so does a box the program shows on its own while the user is at the
//    program (box_may_take_keyboard of KVUnaskedBoxes.h), until the user turns to it: the display
//    giving it, or the program coming back from another one, the keyboard (user_turned_to there).
//    The layer takes its mark back when the window gets the keyboard;
//  - while a StartedByTheUser lives, a window takes the keyboard from another program too;
//  - while a KeyboardStays lives, no window of the program takes the keyboard at all.
namespace KV
{
    /// The program's part of the display's keyboard, from the application object's initialise() to its
    /// shutdown(): one at a time. Message thread only. Without an X display it does nothing.
    class DisplayKeyboard
    {
    public:
        DisplayKeyboard();
        ~DisplayKeyboard();
        DisplayKeyboard(const DisplayKeyboard&) = delete;
        DisplayKeyboard& operator=(const DisplayKeyboard&) = delete;

    private:
        EventQueueWatch watch;
        bool installed = false;
    };

    /// A field's open editor as the user left it: the text typed, where the caret is and what is
    /// selected.
    struct EditorState
    {
        juce::String text;
        int caret = 0;
        juce::Range<int> selection;

        static EditorState of(juce::TextEditor& editor);
        /// Gives `editor` the text, the selection and the caret: the next key typed replaces what was
        /// selected, or goes in where the caret was.
        void restore(juce::TextEditor& editor) const;
    };

    /// The one owner of the program's keyboard focus: every move of it, whatever asks for it (a box or a
    /// window closing, a call-out, a page or tab shown, a group, a field, CTRL+F, the find field), goes
    /// through here, and only here does the program put its focus anywhere.
    ///
    /// It holds the one memory of where the focus was in each of the program's windows, from the
    /// time an object of it is made (the program's main window holds one; one at a time) until it
    /// goes: when a box or window of the program closes and leaves the focus on nothing, the focus
    /// goes back to the field that had it in the window that had it before (or, that field gone
    /// meanwhile, to the nearest of its holders that still shows and takes it); when a window takes
    /// the focus itself, it goes to the field it had. The static calls work without an object, but
    /// no field is noted then. That memory is part of one record per window, which every return of
    /// the focus reads: beside the field, the field the program chose while the window was kept from
    /// the keyboard, the field it had when its report of getting the keyboard came, and the fields
    /// lent to call-outs and boxes (Lent), with the typing in them.
    ///
    /// When one of the program's windows gets the display's keyboard (back from another program, or
    /// after a box over it closed), the field the program had put the focus on in that window by the
    /// time the report came takes it, or, when the framework leaves the focus on the bare window,
    /// the field remembered there. A window that another of the program's windows holds (the dialog
    /// of a row editor, a box, modal over it) hands the keyboard on to that window, brought in front
    /// of it, and the focus to the field remembered there. The keys typed into the window meanwhile
    /// wait for that decision, and go on to the field it chose; the keys and clicks into any window
    /// after them wait behind them. A click that lands on a field or a button is the user's choice:
    /// no memory takes the focus from what it focused (the object hears the clicks). Message thread
    /// only.
    class FocusOwner : private juce::FocusChangeListener, private juce::MouseListener
    {
    public:
        /// Becomes the program's memory of its fields, for as long as it lives.
        FocusOwner();
        ~FocusOwner() override;
        FocusOwner(const FocusOwner&) = delete;
        FocusOwner& operator=(const FocusOwner&) = delete;

        /// The field to give the focus back to in `window` (one of the program's), null when none.
        static juce::Component* remembered_in(juce::Component& window);
        /// The program's window the focus goes back to once the window that has it now has gone: the
        /// window of a box or window still modal, else the one that had the focus before, shown;
        /// null when none.
        static juce::Component* window_to_go_back_to();
        /// The framework asks the display's keyboard for one of the program's windows: the field that
        /// has the focus now is noted as its window's place at once. The framework tells of a change of
        /// focus only later, with whatever has it by then: a field focused just before a box took the
        /// keyboard would otherwise never be known, and the box, closing, would find no window to give
        /// the keyboard back to.
        static void note_focus_now();
        /// `window` itself has just taken the focus (the framework found no field of it to give it to):
        /// the field the program last had in it takes it, at once, unless the window is getting the
        /// keyboard, whose report decides.
        static void window_took_focus(juce::Component& window);
        /// The program puts its focus on `field` (shown in one of its windows; a field whose editor is
        /// open: on its editor): after what had it has ended (a box or window closed, a call-out
        /// ended, a box got the keyboard without a button holding the focus), or as the program moves
        /// on (CTRL+F, a tab or an order shown, a field kept after its editor closed). The one way the
        /// program moves its focus, under the layer's rules: when its window is kept from the keyboard
        /// (another program has it), nothing is taken from anyone, and the field takes the focus when
        /// its window gets the keyboard back, ahead of what the framework or the memory would give it
        /// to; so it does when its window is minimised or on another desktop, once it shows again.
        /// While its window is getting the keyboard and that report is not decided yet, the field is
        /// the program's choice that the decision keeps. `why` is for the log. True when the focus is
        /// on `field` (or inside it) now.
        static bool move_to(juce::Component& field, const juce::String& why);
        /// `field` takes the focus when nothing of the program holds it and its window has the
        /// display's keyboard: a field whose editor has just closed, or an editor whose window has
        /// got the keyboard back before the editor heard of its loss. Never from another program or
        /// another of the program's windows.
        static bool take_if_left(juce::Component& field, const juce::String& why);
        /// `key` typed on `field`, which holds the focus with its editor closed (the focus was put
        /// there by CTRL+F, a click or a window taking it back): a key that types text (no CTRL or ALT
        /// held) into a field that opens on a click opens it as TAB does, its text selected, and goes
        /// on into its editor, replacing the text, so that no key typed for the field is lost. Other
        /// keys (Return, Escape, TAB, the shortcuts) keep their meaning. True when the key was taken.
        static bool open_for_key(juce::Label& field, const juce::KeyPress& key);
        /// A page is shown or takes the focus as a whole: `page` (null for none) takes it when it shows
        /// and takes input; else `holder` (null for none: what shows the page) takes it, when it shows
        /// and the focus is not inside it already. True when `page` took it.
        static bool to_page(juce::Component* page, juce::Component* holder, const juce::String& why);
        /// `box` (one of the program's boxes, in front) holds the display's keyboard: when nothing
        /// inside it holds the program's focus (and no other box blocks it), it takes it, its default
        /// button first.
        static void box_has_keyboard(juce::Component& box);

        /// The focus lent to a call-out or a box (a question about the order) from a window: where it
        /// was, `field` (null: the focused component), with each component that holds it up to the
        /// window, and the typing in it when it was a field being typed in. Kept in the window's record
        /// while this object lives: moves of the focus inside the call-out do not change it.
        class Lent
        {
        public:
            explicit Lent(juce::Component* field);
            ~Lent();
            Lent(const Lent&) = delete;
            Lent& operator=(const Lent&) = delete;
            /// The call-out has closed: the focus goes back where it was (a field whose editor has
            /// closed meanwhile: the field; a field gone: the nearest of its holders that shows and
            /// takes the focus) when it went with the call-out (to nothing, to what no longer shows or
            /// to the bare window), or in any case when `always`. Never taken from another program,
            /// nor from another window of the program the user has turned to meanwhile: the field
            /// takes it when its window gets the keyboard back.
            void give_back(bool always) const;
            /// The box has closed and the user goes on with what was lent: a field that was being
            /// typed in opens its editor again as it was (text, caret, selection) and takes the focus,
            /// so that the next key goes on from there. False when the field was being typed in no
            /// more, or has gone from the screen.
            bool resume(const juce::String& why) const;

        private:
            juce::Component::SafePointer<juce::Component> window;
            unsigned long id = 0;
        };

    private:
        void globalFocusChanged(juce::Component* focused) override;
        /// `focused` holds the focus now: it becomes the place of its window. Told by move_to as the
        /// program puts the focus there, by note_focus_now, and again by the framework's
        /// report of the change, which comes by a message: a click handled before that message (held
        /// behind the keys that moved the focus) decides from where those keys left it.
        static void remember(juce::Component& focused);
        void mouseDown(const juce::MouseEvent& event) override;
        /// Whether a click heard since the owner had heard `clicks` put the focus where it is now.
        static bool focus_clicked_since(unsigned long clicks);
        /// A box or window has closed, and the focus may have gone with it: once the messages that came
        /// with the change have been handled, the focus goes back (hand_back).
        void give_back();
        void hand_back();
        /// The focus has gone to nothing from the open editor of a label, which has closed (Return or
        /// Escape in one of the framework's text boxes): the label takes it back, when it shows and
        /// its window has the keyboard.
        void keep_field_of_closed_editor();

        /// Goes with this object: what it left to the message loop then does nothing.
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    };

    /// Whether `field` and each component that holds it are visible, in a window on the desktop: shown
    /// but for its window, which may be minimised or on another desktop (isShowing is false then),
    /// which is how the user leaves it, not how a field goes away.
    bool shown_but_for_its_window(const juce::Component& field);

    /// Marks `area` of `component` (in its own coordinates; an empty one takes the mark away) as a
    /// place that does something on a click, as a group's title opens the group's size: a click that
    /// brings the user back from another program and lands there goes on, as one on a field or a
    /// button does, rather than only bringing the keyboard back to the field being typed in.
    void acts_on_click(juce::Component& component, juce::Rectangle<int> area);

    /// While it lives, the keys typed into the window of `modal` (a call-out inside a window) once
    /// `modal` has left its modal state wait, with any click into that window after them, and go on
    /// to the window in the order they came when the last such scope ends: the framework reads the
    /// keys that came after the one that closed `modal` at once, before its modal loop has returned,
    /// and would hand them to what holds the focus while the box closes (or to a field clicked after
    /// them), before the program has put the focus where the next keys belong. It learns that `modal` is
    /// modal from every event read while it is. Keys into other windows go on as they come, however
    /// long those of `modal`'s window wait. Message thread only.
    class KeysWaitForModalEnd
    {
    public:
        explicit KeysWaitForModalEnd(juce::Component& modal);
        ~KeysWaitForModalEnd();
        KeysWaitForModalEnd(const KeysWaitForModalEnd&) = delete;
        KeysWaitForModalEnd& operator=(const KeysWaitForModalEnd&) = delete;

        /// Whether `modal` has been modal and is not any more (or is gone).
        bool ended();
        /// Whether the keys typed into the X window `x_window` wait now (0: into any window).
        bool holds(unsigned long x_window);

    private:
        juce::Component::SafePointer<juce::Component> modal;
        /// The window `modal` is shown in.
        juce::Component::SafePointer<juce::Component> window;
        bool was_modal = false;
    };

    /// Runs the modal loop of `modal` (made modal first, taking the focus, when it is not yet) and
    /// returns its result. The framework gives the focus back, as the loop ends, to what held it as
    /// the loop began: from the end of the modal state until the loop returns, no window of the
    /// program takes the keyboard from another of its windows that has it (the user has turned to
    /// it), and the caller's return of the focus waits for its window to get the keyboard back.
    /// Every modal loop of the program runs here. Message thread only.
    int run_modal_loop(juce::Component& modal);

    /// Brings `window` (one of the program's, on the screen) in front of the others, with the keyboard
    /// when `with_keyboard`, on the framework's connection and by the rules above: not while another
    /// program has the keyboard (it is marked as wanting attention then), and without the keyboard
    /// while a KeyboardStays lives. False when it was left where it is. Message thread only.
    bool bring_to_front(juce::Component& window, bool with_keyboard);

    /// Asks the window manager for the user's attention to `window` (one of the program's), or stops
    /// asking (`wanted` false): the one way the program asks, on the framework's connection, after
    /// the framework's own requests for the window, and done with the display when it returns; the
    /// window manager shows it until the program stops asking, which the caller does for what it
    /// asked (the layer, for what it asked itself). False when nothing was asked
    /// (no display, no window manager, no native window). Message thread only.
    bool ask_for_attention(juce::Component& window, bool wanted);

    /// While it lives, a window the program shows takes the X keyboard as the first window of a
    /// program the user has just started does, also from another program: for the main window of the
    /// start-up. The start-up's earlier windows (its picture, the load window) have had the keyboard
    /// and given it back as they closed, and a window manager hands it back to the program that had
    /// it before the user started this one. A KeyboardStays still holds. Message thread only.
    class StartedByTheUser
    {
    public:
        StartedByTheUser();
        ~StartedByTheUser();
        StartedByTheUser(const StartedByTheUser&) = delete;
        StartedByTheUser& operator=(const StartedByTheUser&) = delete;
    };

    /// While it lives, no window of the program takes the X keyboard, from another program or from
    /// another of the program's windows: a window shown meanwhile (a chat message's window) comes up
    /// without it. Message thread only.
    class KeyboardStays
    {
    public:
        KeyboardStays();
        ~KeyboardStays();
        KeyboardStays(const KeyboardStays&) = delete;
        KeyboardStays& operator=(const KeyboardStays&) = delete;
    };
}
