#pragma once
#include <array>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVDatabaseAccess.h"

namespace KV
{
    class ListComponent;

    /// The row of quick picks beside the order list's status line: a mode button ("M" the user's own
    /// recent customers, "O" other users', "B" those with barcode scans) and up to ten buttons naming
    /// recent customers. A customer button (or CTRL + its digit, 0 for the tenth) puts the customer's
    /// full name into the list's search field. Reads the order history over a connection of its own.
    /// Message thread only.
    class QuickPickComponent : public juce::Component,
                               public juce::Timer,
                               public juce::Button::Listener,
                               public juce::KeyListener
    {
    public:
        /// Opens the connection (a failure is reported and thrown), applies the mode stored under
        /// "ListWndQuickPickMode", listens to its buttons and to the keys that reach `owner` or the
        /// search field's editor, and refreshes half a second later. `owner` outlives it.
        QuickPickComponent(ListComponent& owner, const std::string& database);
        /// Stores the mode under "ListWndQuickPickMode" and closes the connection.
        ~QuickPickComponent() override;

        /// 0 moves to the next mode (1 → 2 → 3 → 1); any other value becomes the mode. Shows its letter.
        virtual void set_mode(int mode);
        /// Rebuilds the customer buttons from the order history: as many as fit the width, for the
        /// mode's events of the last 7 days, widened to 14 and 21 days and then to the next mode while
        /// nothing is found. A failing statement is reported and thrown, leaving no customer button.
        virtual void refresh();

        /// A refresh half a second after the list's size stops changing.
        void parentSizeChanged() override;
        void timerCallback() override;
        /// The mode button moves to the next mode and refreshes; a customer button fills the search field.
        void buttonClicked(juce::Button* button) override;
        /// CTRL + 1 to 9 click customer buttons 1 to 9, CTRL + 0 the tenth, later as a mouse click does;
        /// such a key is used even when its button is empty. Other keys are not used.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

        int get_mode() const { return mode; }
        unsigned get_range_days() const { return range_days; }
        juce::TextButton& get_mode_button() { return mode_button; }
        juce::TextButton& get_customer_button(int index) { return customer_buttons[static_cast<std::size_t>(index)]; }

    private:
        class EditorKeys;

        ListComponent& owner;
        DatabaseAccess db;
        int mode = 1;
        unsigned range_days = 7;
        juce::TextButton mode_button;
        std::array<juce::TextButton, 10> customer_buttons;
        /// Hands the keys typed into the search field's editor to this component before the editor.
        std::unique_ptr<EditorKeys> editor_keys;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuickPickComponent)
    };
}
