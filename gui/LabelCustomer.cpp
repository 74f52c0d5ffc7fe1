/*
 * Builds the customer menu in two levels, with a submenu of recently used customers and one for
 * each initial that occurs. Names and ids come from the rows the picker already holds, while the
 * recent orders are queried anew each time the menu is built.
 */
#include "LabelCustomer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "KVDatabaseAccess.h"

namespace KV
{
    namespace
    {
        // The position of a character here is the index of its submenu. The asterisk at 0 collects
        // the rest, such as names that are empty or start with a digit or a lower-case letter:
        // "Baker" goes to 2, "baker" to 0.
        const std::string initials = "*ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        constexpr std::size_t recent_count = 10;
    }

    LabelCustomer::LabelCustomer(std::uint64_t customer_id) : LabelPopup(customer_id, "customers", true)
    {
        setTooltip("Customer.");
    }

    juce::PopupMenu LabelCustomer::build_popup_menu()
    {
        std::array<juce::PopupMenu, 27> letters;
        // 27 is no valid index, so no letter is ticked when the current id is not among the rows.
        std::size_t current_letter = letters.size();
        for (const auto id : ids)
        {
            const auto& name = names[id];
            const auto found = name.empty() ? std::string::npos : initials.find(name.front());
            const std::size_t letter = found == std::string::npos ? 0 : found;
            letters[letter].addItem(static_cast<int>(id), name, true, id == current_id);
            if (id == current_id)
                current_letter = letter;
        }

        juce::PopupMenu menu;
        const auto rows = database_access->exec("SELECT customers_id FROM kelvane.orders ORDER BY id DESC LIMIT 30", "");
        juce::PopupMenu recent;
        std::vector<std::uint64_t> listed;
        for (const auto& row : rows)
        {
            // An order without a customer, or with one added after the picker read its rows, has no
            // name to show.
            if (row["customers_id"].is_null())
                continue;
            const auto id = row["customers_id"].as<std::uint64_t>();
            // Thirty orders may name a customer repeatedly; each is listed once, at the place of
            // its newest order, until ten are found.
            if (names.count(id) == 0 || std::find(listed.begin(), listed.end(), id) != listed.end())
                continue;
            recent.addItem(static_cast<int>(id), names[id], true, id == current_id);
            listed.push_back(id);
            if (listed.size() == recent_count)
                break;
        }
        if (!listed.empty())
            menu.addSubMenu("Recent", recent, true);

        for (std::size_t letter = 0; letter < letters.size(); ++letter)
            if (letters[letter].getNumItems() > 0)
                menu.addSubMenu(juce::String::charToString(initials[letter]), letters[letter], true, juce::Image(),
                                letter == current_letter);
        return menu;
    }
}
