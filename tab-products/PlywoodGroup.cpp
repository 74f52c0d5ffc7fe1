/*
 * Makes the rows of one width: a blank one starts with the group's width in its record, a loaded
 * one also takes over the line's saved quantity, length and width.
 */
#include "PlywoodGroup.h"

#include "PlywoodRow.h"
#include "PlywoodTab.h"

KV::PlywoodGroup::PlywoodGroup(OrderEditor& order_editor, PlywoodTab& owner, double width_mm, const std::string& type)
    : WidthTypeGroup(order_editor, owner, width_mm, type), plywood_tab(owner)
{
}

std::unique_ptr<KV::ProductRow> KV::PlywoodGroup::make_row()
{
    PlywoodRec record;
    record.width_mm = dimension_mm;
    return std::make_unique<PlywoodRow>(order, *this, record);
}

bool KV::PlywoodGroup::row_before(ProductRow& a, ProductRow& b)
{
    // The comparison is strict: of two equal lengths neither comes before the other.
    return static_cast<PlywoodRow&>(a).record.length_mm > static_cast<PlywoodRow&>(b).record.length_mm;
}

void KV::PlywoodGroup::add_loaded_row(const PlywoodRec& line)
{
    auto row = std::make_unique<PlywoodRow>(order, *this, line);
    row->set_saved_values(line.quantity, line.length_mm);
    row->stored_dimension_mm = line.width_mm;
    row->update_summary();
    append_row(std::move(row));
}
