/*
 * Supplies what ProductGroup asks for when a group holds butcher blocks of one width: new rows
 * that start with the group's width, rows rebuilt from loaded lines, and the order between two
 * rows.
 */
#include "ButcherBlockGroup.h"

#include "ButcherBlockRow.h"
#include "ButcherBlockRules.h"
#include "ButcherBlockTab.h"
#include "VtlMeasurement.h"

KV::ButcherBlockGroup::ButcherBlockGroup(OrderEditor& order_editor, ButcherBlockTab& owner, double width_mm)
    : ProductGroup(order_editor, owner, width_mm)
{
}

std::unique_ptr<KV::ProductRow> KV::ButcherBlockGroup::make_row()
{
    ButcherBlockRec record;
    record.width_mm = dimension_mm;
    return std::make_unique<ButcherBlockRow>(order, *this, record);
}

bool KV::ButcherBlockGroup::row_before(ProductRow& a, ProductRow& b)
{
    // The unchecked casts hold because make_row and add_loaded_row create nothing but
    // ButcherBlockRow.
    return butcher_block_row_before(static_cast<ButcherBlockRow&>(a).record, static_cast<ButcherBlockRow&>(b).record);
}

std::string KV::ButcherBlockGroup::accept_dimension_text(const std::string& text)
{
    return Vtl::normalizeMeasurement(text);
}

void KV::ButcherBlockGroup::add_loaded_row(const ButcherBlockRec& line)
{
    auto row = std::make_unique<ButcherBlockRow>(order, *this, line);
    // The constructor leaves both labels at 0 as changes; this puts the saved values there.
    row->set_saved_values(line.quantity, line.length_mm);
    row->stored_dimension_mm = line.width_mm;
    row->update_summary();
    append_row(std::move(row));
}
