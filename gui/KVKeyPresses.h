#pragma once
#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// Every key the program treats as a shortcut, each made once from its description with the
    /// framework's parser ("CTRL + N"), so that every handler compares against the same constant.
    /// The members are named after their descriptions.
    struct KeyPresses
    {
        // The main window's keys.
        juce::KeyPress f1, f2, f3, f4, f6, f7, f8, f9, f10;
        juce::KeyPress ctrl_m, ctrl_n, ctrl_o, ctrl_r, ctrl_t, ctrl_y;
        // The order editor's keys; ctrl_digit[n] is "CTRL + n".
        std::array<juce::KeyPress, 10> ctrl_digit;
        juce::KeyPress ctrl_j, ctrl_k, ctrl_l, ctrl_p, ctrl_s, ctrl_f4;
        // The keys of every product line's groups and tabs.
        juce::KeyPress ctrl_e, ctrl_w;
        juce::KeyPress ctrl_f, ctrl_h;
    };

    /// The program's key-press constants. Made on the first call (the framework's own key-name tables
    /// are static data of another library, so a constant of ours made before main could read them
    /// before they exist); never changed afterwards. Message thread, or any thread once made.
    const KeyPresses& key_presses();

    /// A key as the program's shortcuts name it. The X server hands CTRL + 8 over as the control
    /// character DEL, as a terminal reads it (CTRL + 2 to CTRL + 7 arrive under their own keys); that
    /// key becomes "CTRL + 8" again. Every other key comes back as it is.
    juce::KeyPress shortcut_form(const juce::KeyPress& key);

    /// Whether `key` (in either form shortcut_form takes) is one of the program's shortcuts: a constant
    /// of key_presses(), CTRL + TAB or CTRL + SHIFT + TAB (a step through the order's tabs), or CTRL +
    /// Return (a line's details menu). A field being typed into leaves these to the program.
    bool is_shortcut(const juce::KeyPress& key);
}
