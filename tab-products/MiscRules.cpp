/*
 * Turns catalogue records and order lines into the values, warnings and texts that the tab shows,
 * stores or prints. Item and category lookups come first: a line holds an item id, the item holds
 * a category id, and the names found are passed on to the cell, warning and finish rules. An
 * unknown id yields an empty record or text instead of a failure. Nothing is kept between calls;
 * the list builder alone writes to an argument, by appending.
 */
#include "MiscRules.h"

#include <algorithm>
#include <cctype>

#include "InvoiceRecords.h"
#include "KVUtilities.h"

namespace
{
    std::string lower(std::string text)
    {
        // The lambda takes unsigned char because std::tolower is undefined for the negative values
        // that bytes above 127 have where char is signed.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }

    bool starts_with(const std::string& text, const std::string& prefix)
    {
        // compare stops at the end of a short text, so "/" against "/ " is simply unequal and
        // needs no length check.
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    std::string count_text(std::int32_t count)
    {
        // A count of zero leaves the cell blank.
        return count != 0 ? std::to_string(count) : std::string();
    }
}

KV::MiscItemRec KV::find_misc_item(const std::map<std::uint64_t, MiscItemRec>& items, std::uint64_t misc_items_id)
{
    const auto found = items.find(misc_items_id);
    return found != items.end() ? found->second : MiscItemRec();
}

std::string KV::find_misc_category(const std::map<std::uint64_t, std::string>& categories, const MiscItemRec& item)
{
    const auto found = categories.find(item.misc_categories_id);
    return found != categories.end() ? found->second : std::string();
}

std::string KV::misc_quantity_text_from_unit(const std::string& unit_text)
{
    if (starts_with(unit_text, "/ "))
        return unit_text.substr(2);
    // Lowering serves the comparison only: "Per Door" gives "Door" with its capital kept. Both
    // prefixes include the blank, so "/door" gives nothing.
    if (starts_with(lower(unit_text), "per "))
        return unit_text.substr(4);
    return {};
}

bool KV::misc_category_takes_finish(const std::string& category_name)
{
    const auto name = lower(category_name);
    return name.find("paint") != std::string::npos || name.find("stain") != std::string::npos;
}

std::optional<Vtl::Money> KV::misc_editor_cost(double quantity, const Vtl::Money& unit_price)
{
    if (unit_price.is_non_zero())
        return unit_price * quantity;
    return std::nullopt;
}

bool KV::misc_cost_agrees(double quantity, const Vtl::Money& unit_price, const Vtl::Money& cost)
{
    return cost == unit_price * quantity;
}

std::optional<std::string> KV::misc_save_warning(const MiscOrderRec& line, const std::string& category_name)
{
    // The stored subtotal decides, not a recomputed one: quantity 2 at 5.00 with a subtotal of
    // 0.00 still warns, with the "subtotal is $0.00." ending.
    if (line.subtotal.is_non_zero())
        return std::nullopt;
    const bool empty = line.unit_price.is_zero() || line.quantity == 0.0;
    return "Miscellaneous item (" + category_name + (empty ? ") is empty." : ") subtotal is $0.00.");
}

std::string KV::misc_cell_text(const MiscOrderRec& line, const MiscItemRec& item, const std::string& category_name,
                               int column_id)
{
    // These numbers are the table's column ids, counted from 1 in the order of the tab's column
    // array; moving a column means changing both.
    switch (column_id)
    {
    case 1: return category_name;
    case 2: return item.name;
    case 3: return line.comments;
    case 4: return format_rounded_number(line.quantity);
    case 5: return line.quantity_text;
    case 6: return line.unit_price.to_string();
    case 7: return line.unit_text;
    case 8: return line.subtotal.to_string();
    case 9: return item.show_in_comment_box ? std::string() : "hidden";
    case 10: return item.count_in_schedule ? "count" : std::string();
    case 11: return count_text(item.assembly_shifts);
    case 12: return count_text(item.custom_shifts);
    default: return {};
    }
}

void KV::append_misc_list_html(std::string& text, const std::vector<MiscOrderRec>& lines,
                               const std::map<std::uint64_t, MiscItemRec>& items)
{
    if (lines.empty())
        return;
    text += "\r\n<ul>\r\n";
    for (const auto& line : lines)
    {
        const auto item = find_misc_item(items, line.misc_items_id);
        if (!item.show_in_comment_box)
            continue;
        text += "<li>";
        // The number brings its own blank only when a quantity text follows. Quantity 2 with
        // "boxes" reads as the number, then "boxes x "; without a text, the number and " x ";
        // quantity 0 with "boxes" gives "boxes x "; with neither, the entry starts at the item's
        // name.
        if (line.quantity != 0.0)
            text += format_typed_number(line.quantity) + (line.quantity_text.empty() ? "" : " ");
        if (line.quantity != 0.0 || !line.quantity_text.empty())
            text += html_escape(line.quantity_text + " x ");
        text += html_escape(item.name);
        if (!line.comments.empty())
            text += (item.name.empty() ? "" : ": ") + html_escape(line.comments);
        text += "</li>\r\n";
    }
    text += "</ul>\r\n";
}
