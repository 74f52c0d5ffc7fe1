/*
 * Builds a two-level menu from the lookup caches, without a database query of its own: items are
 * placed by name into a map of category submenus, which is then added to the menu in key order.
 */
#include "LabelMiscItem.h"

#include "KVLogging.h"
#include "KVLookupCaches.h"

namespace KV
{
    LabelMiscItem::LabelMiscItem(std::uint64_t misc_item_id) : LabelPopup(misc_item_id, "misc_items", true)
    {
        setTooltip("Miscellaneous items.");
    }

    juce::PopupMenu LabelMiscItem::build_popup_menu()
    {
        std::map<std::string, juce::PopupMenu> categories;
        // Indexing creates an empty submenu, so a category without items still appears.
        for (const auto& name : misc_category_names)
            categories[name];

        std::string current_category;
        bool current_found = false;
        for (const auto& name : misc_item_names)
        {
            const MiscItemRec* item = nullptr;
            for (const auto& entry : misc_items)
                if (entry.second.name == name)
                {
                    item = &entry.second;
                    break;
                }
            // Id 0 is what a dismissed menu reports, so an item with it could not be chosen.
            if (item == nullptr || item->id == 0)
            {
                KV_LOG_ERROR << "failed to find \"" << name << "\" in the alphabetical list of misc items";
                continue;
            }

            const auto category = misc_categories.find(item->misc_categories_id);
            const std::string category_name = category == misc_categories.end() ? std::string() : category->second;
            categories[category_name].addItem(static_cast<int>(item->id), item->name, true, item->id == current_id);
            if (item->id == current_id)
            {
                current_category = category_name;
                // A separate flag is needed because an empty current_category is also a real key,
                // that of items whose category is not cached.
                current_found = true;
            }
        }

        juce::PopupMenu menu;
        for (const auto& [name, items] : categories)
            menu.addSubMenu(name, items, true, juce::Image(), current_found && name == current_category);
        return menu;
    }
}
