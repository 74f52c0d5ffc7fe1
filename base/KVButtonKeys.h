#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Space on a button or a check box that holds the keyboard presses it, as on every desktop: the
// framework's buttons take Return only. Message thread only.
namespace KV
{
    /// Space (without CTRL or ALT) while an enabled button or check box holds the keyboard focus:
    /// the button is clicked, as Return clicks it. True when `key` was taken.
    bool space_presses_focused_button(const juce::KeyPress& key);

    /// From now on, every window of the program that holds the keyboard focus once hears Space for
    /// the button focused in it (space_presses_focused_button), whatever the button is. Run once at
    /// start-up, with the look-and-feel; later calls do nothing.
    void space_presses_buttons_in_every_window();
}
