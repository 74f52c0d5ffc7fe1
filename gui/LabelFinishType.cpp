/*
 * Sorts the finish types into fixed submenus by looking for each group's text in the name, then
 * ticks the current type and the submenu that holds it.
 */
#include "LabelFinishType.h"

#include <array>

namespace KV
{
    namespace
    {
        // The trailing blanks keep "ACR " from matching inside a longer word.
        const std::array<const char*, 12> groups = {"ACR ",  "CC ",    "IPS ", "MLC ",     "Natural",  "Other",
                                                    "Painted", "Prime", "S/S", "Stain", "Unfinish", "Varathane"};
        // Zero-based index of "Other" in groups; it has to follow that entry when the list is
        // edited.
        constexpr std::size_t other = 5;
    }

    LabelFinishType::LabelFinishType(std::uint64_t finish_type_id) : LabelPopup(finish_type_id, "finish_types", true)
    {
        setTooltip("Finish type.");
    }

    juce::PopupMenu LabelFinishType::build_popup_menu()
    {
        std::array<juce::PopupMenu, groups.size()> menus;
        // One past the last index matches no group, so nothing is ticked when the current id is no
        // finish type.
        std::size_t current_group = groups.size();
        // By id, not by name: the order in which the finish types were added.
        for (const auto& [id, name] : names)
        {
            std::size_t group = other;
            // The first hit in list order wins: a name with both "Stain" and "Natural" goes to
            // index 4, "Natural".
            for (std::size_t g = 0; g < groups.size(); ++g)
                if (name.find(groups[g]) != std::string::npos)
                {
                    group = g;
                    break;
                }
            menus[group].addItem(static_cast<int>(id), name, true, id == current_id);
            if (id == current_id)
                current_group = group;
        }

        juce::PopupMenu menu;
        for (std::size_t g = 0; g < groups.size(); ++g)
            menu.addSubMenu(groups[g], menus[g], true, juce::Image(), g == current_group);
        return menu;
    }
}
