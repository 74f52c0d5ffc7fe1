/*
 * Keeps one box line's labels and its record in step. A label change goes through labelTextChanged
 * into the record and marks the tab modified, while a load sets both sides through
 * set_saved_values. Custom details are edited directly in the record and summarised against the
 * tab's current defaults.
 */
#include "BoxRow.h"

#include "BoxDetailComponent.h"
#include "BoxGroup.h"
#include "BoxRules.h"
#include "BoxTab.h"
#include "KVLookAndFeel.h"
#include "PlaceChildren.h"

KV::BoxRow::BoxRow(OrderEditor& order_editor, BoxGroup& owner, const BoxRec& line)
    : ProductRow(order_editor, owner, box_values().width), record(line), box_group(owner)
{
    quantity.set_limits(1, 9999);
    // 1 inch to 144 inches, in millimetres.
    depth.set_limits(25.4, 3657.6);
    width.set_limits(25.4, 3657.6);
    // The first texts are changes, so that the new row shows what it still needs.
    quantity.set_value(0);
    depth.set_value(0.0);
    width.set_value(0.0);

    // Must stay a named local: the table below holds a pointer into its text.
    const std::string a = "5, 0, left+25, top +" + std::to_string(row_height);
    place_children(*this, {
        {quantity_caption, "A", a.c_str(), "Quantity."},
        {quantity, "B", "A.right + 1, A.top, left + 35, A.bottom", "Quantity."},
        {depth_caption, "C", "B.right + 5, A.top, left + 25, A.bottom", "Depth."},
        {depth, "D", "C.right + 1, A.top, left + 70, A.bottom", "Depth."},
        {width_caption, "E", "D.right + 5, A.top, left + 25, A.bottom", "Width."},
        {width, "F", "E.right + 1, A.top, left + 70, A.bottom", "Width."},
    });
    for (auto* caption : {&quantity_caption, &depth_caption, &width_caption})
        caption->addMouseListener(this, true);
    // Follows the zeros set above, so they neither overwrite the record copied from `line` nor
    // mark the tab modified.
    listen_to_labels();
    update_summary();
}

KV::BoxRow::~BoxRow()
{
    // Has to happen in this class: by the time the base destructor runs, the labels are gone.
    for (auto* label : editable_labels())
        label->removeListener(this);
}

bool KV::BoxRow::is_complete()
{
    return quantity.is_valid() && depth.is_valid(true) && width.is_valid(true)
           && box_height_allows_rows(box_group.get_dimension());
}

std::string KV::BoxRow::line_missing()
{
    // A height too small is told first, whatever the labels lack, because no row can be complete
    // under it.
    return box_height_allows_rows(box_group.get_dimension()) ? ProductRow::line_missing() : "a box height above 1/4\"";
}

void KV::BoxRow::labelTextChanged(juce::Label* label)
{
    if (label == &quantity)
        record.quantity = quantity.get_value();
    else if (label == &depth)
        record.depth_mm = depth.get_value();
    else if (label == &width)
        record.width_mm = width.get_value();
    else
        return;
    mark_modified();
}

void KV::BoxRow::set_saved_values(int quantity_value, double depth_mm, double width_mm)
{
    quantity.set_default_value(quantity_value);
    depth.set_default_value(depth_mm);
    width.set_default_value(width_mm);
    record.quantity = quantity_value;
    record.depth_mm = depth_mm;
    record.width_mm = width_mm;
}

std::vector<std::string> KV::BoxRow::build_summary()
{
    return box_summary_lines(record, box_group.get_box_tab().get_defaults(),
                             [this](double mm) { return order.format_length(mm); });
}

void KV::BoxRow::edit_custom_details()
{
    // The first opening starts from the tab's defaults, later ones from the line's own details.
    // Clearing only drops the flag, so the next opening starts from the defaults again.
    if (!record.has_detail)
        record.detail = box_detail_from_defaults(box_group.get_box_tab().get_defaults());
    // The editor is a local that points into this row's record, so the call-out must be over
    // before this method returns, and the row must outlive it.
    BoxDetailComponent editor(&record.detail);
    run_call_out(editor);
    // Set even if nothing was changed. The line then holds its own copy, and a later change of the
    // tab's defaults shows up in its summary as a difference.
    record.has_detail = true;
}
