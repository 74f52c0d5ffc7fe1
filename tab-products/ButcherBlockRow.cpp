/*
 * Ties a line's two labels to its record. A typed value arrives in labelTextChanged, is copied
 * into the record and marks the tab modified; loading goes through set_saved_values, which writes
 * labels and record together. The detail editor works directly on the record's detail, and the
 * summary is built from that same record.
 */
#include "ButcherBlockRow.h"

#include "ButcherBlockDetailComponent.h"
#include "ButcherBlockGroup.h"
#include "ButcherBlockRules.h"
#include "KVLookAndFeel.h"
#include "PlaceChildren.h"

KV::ButcherBlockRow::ButcherBlockRow(OrderEditor& order_editor, ButcherBlockGroup& owner, const ButcherBlockRec& line)
    : ProductRow(order_editor, owner, butcher_block_values().width), record(line)
{
    quantity.set_limits(1, 9999);
    length.set_limits(butcher_block_length_range.min_mm, butcher_block_length_range.max_mm);
    // The first texts are changes, so that the new row shows what it still needs; nobody listens
    // yet, so the record keeps its quantity of 1 until the user types one.
    quantity.set_value(0);
    length.set_value(0.0);

    // Must stay a named string until place_children returns, because the table below holds only
    // its c_str pointer.
    const std::string a = "5, 0, left+25, top +" + std::to_string(row_height);
    place_children(*this, {
        {quantity_caption, "A", a.c_str(), "Quantity."},
        {quantity, "B", "A.right + 1, A.top, left + 35, A.bottom", "Quantity."},
        {length_caption, "C", "B.right + 5, A.top, left + 25, A.bottom", "Length."},
        {length, "D", "C.right + 1, A.top, left + 70, A.bottom", "Length."},
    });
    // Mouse events on the captions also reach the row, which would otherwise not see them.
    for (auto* caption : {&quantity_caption, &length_caption})
        caption->addMouseListener(this, true);
    listen_to_labels();
    update_summary();
}

KV::ButcherBlockRow::~ButcherBlockRow()
{
    // Runs while the labels, which are members, still exist.
    for (auto* label : editable_labels())
        label->removeListener(this);
}

bool KV::ButcherBlockRow::is_complete()
{
    return quantity.is_valid() && length.is_valid(true);
}

void KV::ButcherBlockRow::labelTextChanged(juce::Label* label)
{
    if (label == &quantity)
        record.quantity = quantity.get_value();
    else if (label == &length)
        record.length_mm = length.get_value();
    else
        return;
    mark_modified();
}

void KV::ButcherBlockRow::set_saved_values(int quantity_value, double length_mm)
{
    quantity.set_default_value(quantity_value);
    length.set_default_value(length_mm);
    // Set directly, so the record is right without relying on a label callback.
    record.quantity = quantity_value;
    record.length_mm = length_mm;
}

std::vector<std::string> KV::ButcherBlockRow::build_summary()
{
    return butcher_block_summary_lines(record, [this](double mm) { return order.format_length(mm); });
}

void KV::ButcherBlockRow::edit_custom_details()
{
    // Clearing the details only drops the flag and leaves the old values in place, so a line
    // without details starts from a fresh record here.
    if (!record.has_detail)
        record.detail = ButcherBlockDetailRec();
    ButcherBlockDetailComponent editor(&record.detail);
    run_call_out(editor);
    // Set whether or not the user changed something: opening the editor is enough to give the line
    // custom details.
    record.has_detail = true;
}
