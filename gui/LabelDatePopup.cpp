/*
 * Lets the user pick a release date from a pop-up menu of weekdays and keeps the pick as a date
 * text behind a numeric id. show_popup_menu has build_popup_menu refill the id-to-date map, then
 * opens the menu with a copy of that map, in which menu_closed later looks up the answer. Since
 * ids 3 to 32 stand for other days in another week, select_date turns a date back into the id it
 * has now, or stores it under id 1 when it is not among the days.
 */
#include "LabelDatePopup.h"

#include <array>
#include <ctime>

#include "KVDates.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "LabelPopup.h"

namespace KV
{
    namespace
    {
        const std::array<const char*, 6> week_names = {"this week", "2nd week", "3rd week",
                                                       "4th week",  "5th week", "6th week"};
        // Tied to the id range: 6 weeks of 5 days fill the ids 3 to 32, so a change here needs
        // last_day_id changed too.
        constexpr std::uint64_t days_per_week = 5;
    }

    LabelDatePopup::LabelDatePopup() : TextLabel(juce::String())
    {
        // current_id starts as none_id, so this entry lets get_selected_date find the empty text
        // before a menu was ever built.
        dates[none_id] = std::string();
        setEditable(false, false);
        setWantsKeyboardFocus(true);
        addKeyListener(this);
        set_outline(true);
    }

    LabelDatePopup::~LabelDatePopup()
    {
        removeKeyListener(this);
    }

    void LabelDatePopup::show_popup_menu(MenuStart start)
    {
        if (!isEnabled())
            return;

        // Has to run before the callback copies dates, because it refills them with the days on
        // show.
        const auto menu = build_popup_menu();
        const auto options = picker_menu_options(*this, menu, start, 0, 0, 0);
        // The choice is read from the days of this menu, not from whatever the entries hold when it
        // arrives.
        juce::Component::SafePointer<LabelDatePopup> self(this);
        open_menu(menu, options, [self, shown = dates](int result) {
            if (auto* label = self.getComponent())
                label->menu_closed(result, shown);
        });
    }

    juce::PopupMenu LabelDatePopup::build_popup_menu()
    {
        const bool day_selected = current_id >= first_day_id;
        const std::string selected = day_selected ? get_selected_date() : std::string();

        for (auto it = dates.begin(); it != dates.end();)
            it = it->first == owner_date_id ? std::next(it) : dates.erase(it);
        dates[none_id] = std::string();
        std::int64_t t = 0;
        // t carries the position from one call to the next, so the days have to be filled in id
        // order.
        dates[first_day_id] = get_start_of_week(t, current_time());
        for (auto id = first_day_id + 1; id <= last_day_id; ++id)
            dates[id] = get_next_weekday(t);

        // A date picked as id 8, the Monday of the second week, becomes id 3 when the menu is
        // built a week later, and moves to id 1 once its week has passed.
        if (day_selected)
            select_date(selected);

        juce::PopupMenu menu;
        menu.addSectionHeader("release date");
        menu.addSeparator();
        menu.addItem(static_cast<int>(none_id), "<none>", true, current_id == 0 || current_id == none_id);
        menu.addSeparator();
        for (std::uint64_t week = 0; week < week_names.size(); ++week)
        {
            if (week > 0)
                menu.addSeparator();
            menu.addSectionHeader(week_names[week]);
            for (std::uint64_t day = 0; day < days_per_week; ++day)
            {
                const auto id = first_day_id + week * days_per_week + day;
                const auto& date = dates[id];
                juce::String text(format_long_date(date));
                const auto closed = days_off.find(date);
                if (closed != days_off.end())
                    text << " - " << closed->second.description;
                // A closed day is added disabled, so the menu does not start on it either.
                menu.addItem(static_cast<int>(id), text, closed == days_off.end(), id == current_id);
            }
        }
        return menu;
    }

    std::string LabelDatePopup::get_selected_date()
    {
        const auto it = dates.find(current_id);
        if (it != dates.end())
            return it->second;
        KV_LOG_ERROR << "cannot get LabelDatePopup::get_selected_date() map entry for id==" << current_id
                     << ", so returning the first value instead";
        return dates.empty() ? std::string() : dates.begin()->second;
    }

    // The id and its entry are set before the text, so a listener told of the new text can already
    // read the new date.
    void LabelDatePopup::set_date(const std::string& date)
    {
        dates.clear();
        current_id = owner_date_id;
        dates[owner_date_id] = date;
        set_text(juce::String(format_long_date(date)));
    }

    void LabelDatePopup::mouseDown(const juce::MouseEvent&)
    {
        show_popup_menu();
    }

    void LabelDatePopup::textWasChanged()
    {
        update_appearance();
    }

    bool LabelDatePopup::keyPressed(const juce::KeyPress& key, juce::Component* origin)
    {
        if (origin != this || !isEnabled())
            return false;
        if (!opens_picker_menu(key))
            return false;
        show_popup_menu(picker_menu_start(key));
        return true;
    }

    std::int64_t LabelDatePopup::current_time() const
    {
        return static_cast<std::int64_t>(std::time(nullptr));
    }

    void LabelDatePopup::open_menu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                   std::function<void(int)> chosen)
    {
        menu.showMenuAsync(options, std::move(chosen));
    }

    void LabelDatePopup::menu_closed(int result, const std::map<std::uint64_t, std::string>& shown)
    {
        if (result == 0)
            return;
        const auto chosen = shown.find(static_cast<std::uint64_t>(result));
        if (chosen == shown.end())
            return;

        // The date is carried over rather than the id, because dates may have been refilled while
        // the menu was open.
        const auto& date = chosen->second;
        if (chosen->first == none_id)
            current_id = none_id;
        else
            select_date(date);
        KV_LOG_TRACE << "menu selection = " << result << ": " << date;
        set_text(current_id == none_id ? juce::String() : juce::String(format_long_date(date)));
    }

    // Searches the day ids alone; the entry of id 1 is overwritten when the date is not found
    // there.
    void LabelDatePopup::select_date(const std::string& date)
    {
        for (auto id = first_day_id; id <= last_day_id; ++id)
        {
            const auto it = dates.find(id);
            if (it != dates.end() && it->second == date)
            {
                current_id = id;
                return;
            }
        }
        dates[owner_date_id] = date;
        current_id = owner_date_id;
    }
}
