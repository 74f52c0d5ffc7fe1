#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "LabelPopup.h"
#include "TextLabel.h"

namespace KV
{
    /// The release-date picker: a text label showing a date as a long date ("Thursday, September 28,
    /// 2017") whose menu (opened by a mouse press, Return, space or cursor-down) offers "<none>" and the
    /// working days of the current week and the five weeks after it; the shop's closed days are listed
    /// with their description but cannot be chosen. The owner sets the stored date with set_date and
    /// reads the choice with get_selected_date. Message thread only.
    ///
    /// The chosen date stays the chosen date: when the menu's days are recomputed later (the menu opened
    /// again on another day) or were recomputed while the menu was open, the selection keeps the day
    /// the user saw and picked.
    class LabelDatePopup : public TextLabel
    {
    public:
        /// Menu item id of a date set by the owner (never listed in the menu).
        static constexpr std::uint64_t owner_date_id = 1;
        /// Menu item id of "<none>".
        static constexpr std::uint64_t none_id = 2;
        /// Menu item ids of the 30 working days, Monday of this week first.
        static constexpr std::uint64_t first_day_id = 3;
        static constexpr std::uint64_t last_day_id = 32;

        /// Empty, "<none>" selected, not editable, with a black outline; takes the keyboard focus.
        LabelDatePopup();
        ~LabelDatePopup() override;

        /// Opens the menu unless the label is disabled; a choice shows the day (or nothing for
        /// "<none>") and tells the listeners. Returns at once: the choice arrives when the menu closes.
        virtual void show_popup_menu(MenuStart start = MenuStart::current);
        /// Recomputes the 30 working days from the current week and builds the menu: the header
        /// "release date", "<none>", then "this week", "2nd week" … "6th week" with five days each.
        virtual juce::PopupMenu build_popup_menu();
        /// The selected day as "%Y-%m-%d"; empty for "<none>".
        virtual std::string get_selected_date();
        /// Makes a "%Y-%m-%d" date (or the empty text) the only entry and the selected one and shows it
        /// as a long date (empty when it cannot be read), telling the listeners.
        virtual void set_date(const std::string& date);

        /// The menu item id of the selection.
        std::uint64_t get_current_id() const { return current_id; }
        /// Menu item id to "%Y-%m-%d" of every entry the picker can select now.
        const std::map<std::uint64_t, std::string>& get_dates() const { return dates; }

        void mouseDown(const juce::MouseEvent& e) override;
        /// The text label's appearance rule.
        void textWasChanged() override;
        /// Return, space and cursor-down on this enabled label open the menu.
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        using TextLabel::keyPressed;

    protected:
        /// Seconds since the epoch from which the weeks are counted; the clock by default.
        virtual std::int64_t current_time() const;
        /// Shows `menu` attached to the label and calls `chosen` with the chosen item id once it
        /// closes (0 when it was dismissed). Tests replace it to answer in the user's place.
        virtual void open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                               std::function<void(int)> chosen);

        std::uint64_t current_id = none_id;
        std::map<std::uint64_t, std::string> dates;

    private:
        /// Applies a choice from a menu whose entries were `shown`.
        void menu_closed(int result, const std::map<std::uint64_t, std::string>& shown);
        /// Selects the listed working day with that date, or, when it is not listed (any more), keeps
        /// it as the entry of id 1.
        void select_date(const std::string& date);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelDatePopup)
    };
}
