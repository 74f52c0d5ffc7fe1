/*
 * Builds a solid group's rows, new ones at the group's current dimension and loaded ones from
 * saved lines, and orders them by their records.
 */
#include "SolidGroup.h"

#include "SolidRow.h"
#include "SolidRules.h"
#include "SolidTab.h"

KV::SolidGroup::SolidGroup(OrderEditor& order_editor, SolidTab& owner, double width_mm, const std::string& group_type)
    : WidthTypeGroup(order_editor, owner, width_mm, group_type)
{
}

std::unique_ptr<KV::ProductRow> KV::SolidGroup::make_row()
{
    SolidRec record;
    record.width_mm = dimension_mm;
    return std::make_unique<SolidRow>(order, *this, record);
}

bool KV::SolidGroup::row_before(ProductRow& a, ProductRow& b)
{
    // The unchecked casts rely on both row-creating methods here building a SolidRow.
    return solid_row_before(static_cast<SolidRow&>(a).record, static_cast<SolidRow&>(b).record);
}

void KV::SolidGroup::add_loaded_row(const SolidRec& line)
{
    auto row = std::make_unique<SolidRow>(order, *this, line);
    row->set_saved_values(line.quantity, line.length_mm);
    row->stored_dimension_mm = line.width_mm;
    // Runs before the append because the summary lines affect the row's height.
    row->update_summary();
    append_row(std::move(row));
}
