#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "KVDialogs.h"

// The boxes the program shows on its own, not in answer to the user's last key or click (a failure
// found by a timer, a lost connection): they never take the keys of a field being typed, and one box
// at a time tells of the same thing. Shown through the dialog layer (KVDialogs.h), which answers them
// like every other box while a responder is installed.
namespace KV
{
    /// As show_message_box_async, for a box the program shows on its own. While the user is typing
    /// (user_is_typing) the box comes up in front of the program's windows without the keyboard and
    /// asks for attention; it takes the keyboard once the typing has ended, or when the user clicks it
    /// or gives it the keyboard. With a `topic`, no box is shown while one asked for with the same
    /// topic is still open: the later ones are only logged. True when the box was asked for. Any
    /// thread.
    bool show_unasked_box(BoxIcon icon, const juce::String& title, const juce::String& text,
                          const juce::String& topic = {});

    /// Whether the user is typing into the program: a field's editor is open (it holds the program's
    /// input while it is open, also while another window has the keyboard), or a key was pressed in
    /// the program less than a second ago (between two fields, in a search field). A search field
    /// that merely holds the focus is no typing. Message thread only.
    bool user_is_typing();

    /// Notes that a key was pressed in one of the program's windows; for the keyboard layer, which
    /// sees every key first. Message thread only.
    void note_key_pressed();

    /// Whether the window of `window` may take the display's keyboard now: false only for a box of
    /// show_unasked_box while it waits for the typing to end. The keyboard layer asks this before it
    /// gives a window the keyboard or brings it forward with it. Message thread only.
    bool box_may_take_keyboard(const juce::Component& window);

    /// What the failure sink's box says after its first line when the failure is the connection to
    /// the database found lost (pqxx::broken_connection); no second such box comes while one is open.
    inline constexpr const char* lost_connection_text =
        "The connection to the database was lost. Changes not yet saved are still in the editor: save them "
        "again once the database can be reached.";
}
