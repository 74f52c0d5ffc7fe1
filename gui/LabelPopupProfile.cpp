/*
 * Offers profiles as a coloured list with small pictures. The rows are queried anew for each menu
 * and the pictures come from the profile cache, while the label's own text still relies on the
 * names the base class read at construction.
 */
#include "LabelPopupProfile.h"

#include "ImagePopup.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"

namespace KV
{
    LabelPopupProfile::LabelPopupProfile(std::uint64_t profile_id, const std::string& type, bool allow_none)
        : LabelPopup(profile_id, "profiles", allow_none),
          profile_type(type)
    {
        setTooltip("Profile.");
    }

    juce::PopupMenu LabelPopupProfile::build_popup_menu()
    {
        // Set on every build, because show_popup_menu resets it to 0 beforehand and reads it
        // afterwards.
        menu_item_height = 42;
        const auto current_colour = juce::Colours::slateblue.darker(0.4f);
        const auto other_colour = juce::Colours::black;

        juce::PopupMenu menu;
        if (allow_none)
        {
            // Same condition as in the base class: a real row with id 0 or 1 is ticked as that row
            // instead.
            const bool none = current_id < 2 && names.count(current_id) == 0;
            menu.addColouredItem(none_item_id, "<none>", none ? current_colour : other_colour, true, none, juce::Image());
        }

        const auto rows = database_access->exec(profile_names_sql("profiles", profile_type),
                                                "get " + profile_type + " info for popup menu");
        for (const auto& row : rows)
        {
            const auto id = row["id"].as<std::uint64_t>();
            const bool current = id == current_id;
            const auto profile = profiles.find(id);
            // A profile missing from the cache is still listed and can be chosen, just without a
            // picture.
            menu.addColouredItem(static_cast<int>(id), row["name"].as<std::string>(),
                                 current ? current_colour : other_colour, true, current,
                                 profile == profiles.end() ? juce::Image() : profile->second.thumb_36);
        }
        return menu;
    }
}
