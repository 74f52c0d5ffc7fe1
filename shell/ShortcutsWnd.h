#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// One row of the shortcut list the user reads: what a key does, under a section heading. Text only;
    /// the handlers compare against the key-press constants, not against this list.
    struct Shortcut
    {
        std::string section;
        std::string key;
        std::string description;
    };

    /// One piece of the drawn list: a section title or a row, with its baseline position.
    struct ShortcutLine
    {
        bool is_section = false;
        std::string text;
        int x = 0;
        int y = 0;
    };

    /// The keyboard-shortcuts window (F10): the list drawn in two columns and a "copy" button that puts
    /// it on the clipboard and into a text file that it opens.
    class ShortcutsWnd : public juce::DialogWindow, public juce::Button::Listener
    {
    public:
        ShortcutsWnd();
        ~ShortcutsWnd() override;

        void paint(juce::Graphics& g) override;
        /// Hides the window, which ends its modal loop.
        void closeButtonPressed() override;
        /// The copy button: clipboard, log and a new temporary text file, opened on the desktop.
        void buttonClicked(juce::Button* button) override;

        /// The 56 rows of the list in their order, grouped by section.
        static std::vector<Shortcut> get_shortcuts();

        juce::TextButton& get_copy_button() { return copy_button; }

    private:
        juce::TextButton copy_button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ShortcutsWnd)
    };

    /// The list, made once before main and never changed.
    extern const std::vector<Shortcut> keyboard_shortcuts;

    /// A row as the window shows it: the key, a blank, dots up to 21 characters, a blank and the
    /// description. Keys longer than 19 characters leave no dot.
    std::string shortcut_window_line(const Shortcut& shortcut);
    /// A row as the copied text has it: two blanks, the key, a blank, dots up to 25 characters, a blank
    /// and the description.
    std::string shortcut_copy_line(const Shortcut& shortcut);
    /// The copied text before its closing line end: "Keyboard shortcuts for <title and version>", then
    /// per section an empty line and its title, then its rows; every line ends with "\n".
    std::string shortcuts_text(const std::vector<Shortcut>& shortcuts);
    /// Where the window draws each section title and row: from (15, 10), a section title one section
    /// step down and followed by another, a row at x + 10 followed by one row step. A new column (370
    /// further right, back at the top) starts at a section title once the column holds 29 rows.
    std::vector<ShortcutLine> lay_out_shortcuts(const std::vector<Shortcut>& shortcuts, int section_step, int row_step);

    /// Builds the shortcuts window, runs it modally and destroys it when it closes.
    void show_shortcuts_window();
}
