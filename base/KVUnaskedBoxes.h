#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVDialogs.h"

// The boxes the program shows on its own, not in answer to the user's last key or click (a failure
// found by a timer, a lost connection): they never take the keys of a field being typed, and one box
// at a time tells of the same thing. Shown through the dialog layer (KVDialogs.h), which answers them
// like every other box while a responder is installed.
namespace KV
{
    /// As show_message_box_async, for a box the program shows on its own, with `buttons` (left to
    /// right; Return picks the first, Escape the last). While the user is at the program (typing,
    /// see user_is_typing, or with the keyboard in one of its windows) the box comes up in front of
    /// the program's windows without the keyboard and asks for attention; the keys typed meanwhile
    /// go on where they were typed. It takes the keyboard only when the user turns to it (see
    /// user_turned_to, or a click on it), never on a pause in the typing. `answered`, when given,
    /// gets the index of the button chosen (-1: closed without one) on the message thread, or at
    /// once from a responder. With a `topic`, no box is shown while one asked for with the same
    /// topic is still open: the later ones are only logged. True when the box was asked for. Any
    /// thread.
    bool show_unasked_box(BoxIcon icon, const juce::String& title, const juce::String& text,
                          const juce::String& topic = {}, const juce::StringArray& buttons = {"OK"},
                          std::function<void(int)> answered = {});

    /// The display gave the program's window `window` the keyboard: the user turned to it (a click,
    /// alt+Tab, a pager), or, with `back_from_other_program`, came back to the program from another
    /// one. A box of show_unasked_box that waits takes the keyboard then when it is `window`, and
    /// every one does when the user came back: each is in front, and the user now sees it. For the
    /// keyboard layer. Message thread only.
    void user_turned_to(const juce::Component& window, bool back_from_other_program);

    /// Whether the user is typing into the program: a field's editor is open (it holds the program's
    /// input while it is open, also while another window has the keyboard), or a key was pressed in
    /// the program less than a second ago (between two fields, in a search field). A search field
    /// that merely holds the focus is no typing. Message thread only.
    bool user_is_typing();

    /// Notes that a key was pressed in one of the program's windows; for the keyboard layer, which
    /// sees every key first. Message thread only.
    void note_key_pressed();

    /// Whether the window of `window` may take the display's keyboard now: false only for a box of
    /// show_unasked_box while it waits for the user to turn to it. The keyboard layer asks this before it
    /// gives a window the keyboard or brings it forward with it. Message thread only.
    bool box_may_take_keyboard(const juce::Component& window);

    /// What the failure sink's box says after its first line when the failure is the connection to
    /// the database found lost (pqxx::broken_connection); no second such box comes while one is open.
    inline constexpr const char* lost_connection_text =
        "The connection to the database was lost. Changes not yet saved are still in the editor: save them "
        "again once the database can be reached.";

    /// What that box says in its place when the connection was lost during a commit and the server
    /// could not be reached to tell whether the commit arrived (the library's in_doubt_error).
    inline constexpr const char* commit_in_doubt_text =
        "The connection to the database was lost while a change was being committed, and the database could not "
        "be reached to find out whether it arrived: it may or may not be stored. Close what you were working on "
        "and open it again once the database can be reached to see what is stored.";
}
