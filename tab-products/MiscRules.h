#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KVLookupRecords.h"
#include "KVOrderRecords.h"
#include "VtlMoney.h"

// The rules of the miscellaneous items tab and its line editor as plain code: what a new line takes
// from its catalogue item, the cost the editor keeps, the warnings of a save, the table's cell texts
// and the list of the printed comment boxes. No window, no database.
namespace KV
{
    /// The catalogue item `misc_items_id` in `items`; an empty record (no name, no category) for an id
    /// that `items` does not hold.
    MiscItemRec find_misc_item(const std::map<std::uint64_t, MiscItemRec>& items, std::uint64_t misc_items_id);
    /// The name of the item's category in `categories`; empty when it is not there.
    std::string find_misc_category(const std::map<std::uint64_t, std::string>& categories, const MiscItemRec& item);

    /// The quantity text a new line takes from its item's unit text: the text after a leading "/ " or
    /// "per " (the latter in any case), else nothing ("per hour" gives "hour", "/ door" "door", "each" "").
    std::string misc_quantity_text_from_unit(const std::string& unit_text);
    /// Whether a new line of this category takes the order's finish-type name as its notes: the name
    /// holds "paint" or "stain" in any case.
    bool misc_category_takes_finish(const std::string& category_name);

    /// The cost the editor puts into its cost field: unit price × quantity (to cents) whenever the unit
    /// price is not zero, $0.00 for a quantity of 0 too; nothing for a unit price of zero, and the
    /// field keeps what it shows (a line that carries only its cost).
    std::optional<Vtl::Money> misc_editor_cost(double quantity, const Vtl::Money& unit_price);
    /// Whether a cost agrees with unit price × quantity (within half a cent); a cost that does not is
    /// shown red but accepted.
    bool misc_cost_agrees(double quantity, const Vtl::Money& unit_price, const Vtl::Money& cost);

    /// The warning a save adds to the order for a line whose cost is zero: "Miscellaneous item (",
    /// the category, then ") is empty." for a line without unit price or quantity, else
    /// ") subtotal is $0.00."; nothing for a line with a cost.
    std::optional<std::string> misc_save_warning(const MiscOrderRec& line, const std::string& category_name);

    /// The text of the table's column `column_id` (1 to 12) for a line of `item` in `category_name`;
    /// empty for any other column.
    std::string misc_cell_text(const MiscOrderRec& line, const MiscItemRec& item, const std::string& category_name,
                               int column_id);

    /// Appends the list of the comment boxes of the printed pages: nothing without lines, else
    /// "\r\n<ul>\r\n", one "<li>" per line whose item is shown in the comment box ("2.0 boxes &times;
    /// Hinge: left side"), and "</ul>\r\n".
    void append_misc_list_html(std::string& text, const std::vector<MiscOrderRec>& lines,
                               const std::map<std::uint64_t, MiscItemRec>& items);
}
