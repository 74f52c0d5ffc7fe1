#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVXWindows.h"

// What the program does with the keyboard of the X display, beyond what the framework does: the
// framework's own connection to the display is watched (its events read as they come, see
// EventQueueWatch) and some of what passes over it is looked at or held back on the way:
//  - the modifier keys held are those each key event says (a window manager that switches windows
//    with alt+Tab, or desktops with ctrl+alt+arrow, keeps the releases of its keys, and the framework
//    would go on believing Alt or Ctrl held: Tab would act as CTRL+Tab);
//  - without a window manager, a click into a window of the program that has not the keyboard gives
//    it the keyboard before the click is handled, as a window manager does, so that the window hands
//    the keyboard to the field it had before rather than to what was clicked;
//  - a window of the program takes the keyboard (or asks the window manager to activate it, map it
//    with the keyboard or restack it over other windows) only while the keyboard is with the program
//    or with nobody: a window it shows while another program has the keyboard comes up without it,
//    marked as wanting attention for a window manager (ask_for_attention), and gets it once the user
//    comes back to the program; so does a box the program shows on its own while the user types
//    (box_may_take_keyboard of KVUnaskedBoxes.h), until the typing has ended. The layer takes its
//    mark back when the window gets the keyboard;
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

    /// The one place that decides where the program's keyboard focus goes when one of its windows gets
    /// the display's keyboard (back from another program, or after a box over it closed): the field
    /// the program had put the focus on in that window by the time the report came, or, when the
    /// framework leaves the focus on the bare window, the field the program last had in it (as the
    /// memory given here says). A window that another of the program's windows holds (the dialog of a
    /// row editor, a box, modal over it) hands the keyboard on to that window, brought in front of it,
    /// and the focus to the field the memory names there. The keys typed into the window meanwhile
    /// wait for that decision, and go on to the field it chose; the keys and clicks into any window
    /// after them wait behind them. Message thread only.
    class FocusOwner
    {
    public:
        /// The field to give the focus back to in `window` (one of the program's), null when none.
        using Memory = std::function<juce::Component*(juce::Component& window)>;
        /// Where the program remembers its fields (the focus return); null for nowhere.
        static void remember_with(Memory memory);
        /// `window` itself has just taken the focus (the framework found no field of it to give it to):
        /// the field the program last had in it takes it, at once, unless the window is getting the
        /// keyboard, whose report decides.
        static void window_took_focus(juce::Component& window);
        /// The program puts its focus on `field` (shown in one of its windows): after what had it has
        /// ended (a box or window closed, a call-out ended, a box got the keyboard without a button
        /// holding the focus), or as the program moves on (CTRL+E, a tab or an order shown, a field
        /// kept after its editor closed). The one way the program moves its focus, under the layer's
        /// rules: when its window is kept from the keyboard (another program has it), nothing is taken
        /// from anyone, and the field takes the focus when its window gets the keyboard back, ahead of
        /// what the framework or the memory would give it to. While its window is getting the keyboard
        /// and that report is not decided yet, the field is the program's choice that the decision
        /// keeps. `why` is for the log. True when the focus is on `field` (or inside it) now.
        static bool move_to(juce::Component& field, const juce::String& why);
    };

    /// Whether `field` and each component that holds it are visible, in a window on the desktop: shown
    /// but for its window, which may be minimised or on another desktop (isShowing is false then),
    /// which is how the user leaves it, not how a field goes away.
    bool shown_but_for_its_window(const juce::Component& field);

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
