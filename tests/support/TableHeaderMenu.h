#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KVTest
{
    /// Picks "Auto-size this column" for the column `column_id` from the menu that a right click on
    /// `header` shows, as a user does; false when the menu has no such item.
    inline bool auto_size_from_menu(juce::TableHeaderComponent& header, int column_id)
    {
        juce::PopupMenu menu;
        header.addMenuItems(menu, column_id);
        for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
            if (item.getItem().text == "Auto-size this column")
            {
                header.reactToMenuItem(item.getItem().itemID, column_id);
                return true;
            }
        return false;
    }
}
