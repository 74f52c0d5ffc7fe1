/*
 * Creates, orders and loads the box rows of one height. New rows and loaded lines both become
 * BoxRow objects here, which the casts in row_before rely on.
 */
#include "BoxGroup.h"

#include "BoxRow.h"
#include "BoxRules.h"
#include "BoxTab.h"

KV::BoxGroup::BoxGroup(OrderEditor& order_editor, BoxTab& owner, double height_mm)
    : ProductGroup(order_editor, owner, height_mm), box_tab(owner)
{
}

std::unique_ptr<KV::ProductRow> KV::BoxGroup::make_row()
{
    BoxRec record;
    record.height_mm = dimension_mm;
    return std::make_unique<BoxRow>(order, *this, record);
}

bool KV::BoxGroup::row_before(ProductRow& a, ProductRow& b)
{
    return box_row_before(static_cast<BoxRow&>(a).record, static_cast<BoxRow&>(b).record);
}

std::string KV::BoxGroup::accept_dimension_text(const std::string& text)
{
    return box_height_text(text);
}

void KV::BoxGroup::add_loaded_row(const BoxRec& line)
{
    auto row = std::make_unique<BoxRow>(order, *this, line);
    // The BoxRow constructor leaves its labels at 0, so the saved values must go in before the
    // summary is built and the row joins the group.
    row->set_saved_values(line.quantity, line.depth_mm, line.width_mm);
    row->stored_dimension_mm = line.height_mm;
    row->update_summary();
    append_row(std::move(row));
}
