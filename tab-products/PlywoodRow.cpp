#include "PlywoodRow.h"

#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "OrderBubble.h"
#include "PlaceChildren.h"
#include "PlywoodDetailComponent.h"
#include "PlywoodGroup.h"
#include "PlywoodRules.h"
#include "PlywoodTab.h"

KV::PlywoodRow::PlywoodRow(OrderEditor& order_editor, PlywoodGroup& owner, const PlywoodRec& line)
    : ProductRow(order_editor, owner, plywood_values().width), record(line), plywood_group(owner)
{
    quantity_label.set_limits(1, 9999);
    length_label.set_limits(25.4, 3657.6);
    // The first texts are changes, so that the new row shows what it still needs.
    quantity_label.set_value(0);
    length_label.set_value(0.0);
    length_label.shortcuts_enabled = true;

    const std::string quantity_place = "5, 0, parent.width / 3, top + " + std::to_string(row_height);
    place_children(*this, {
        {quantity_label, "quantity", quantity_place.c_str(), "Quantity."},
        {length_label, "length", "quantity.right + 5, quantity.top, parent.width - 15, quantity.bottom", "Length."},
    });
    listen_to_labels();
    update_summary();
}

KV::PlywoodRow::~PlywoodRow()
{
    for (auto* label : editable_labels())
        label->removeListener(this);
}

bool KV::PlywoodRow::is_complete()
{
    return quantity_label.is_valid() && length_label.is_valid(true);
}

void KV::PlywoodRow::labelTextChanged(juce::Label* label)
{
    if (label == &quantity_label)
    {
        record.quantity = quantity_label.get_value();
        mark_modified();
        return;
    }
    if (label != &length_label)
        return;
    record.length_mm = length_label.get_value();
    if (length_label.shortcuts.empty())
    {
        mark_modified();
        return;
    }
    // The words are taken once: the label may tell of the same focus loss twice.
    const std::vector<std::string> words = std::move(length_label.shortcuts);
    length_label.shortcuts.clear();
    for (const auto& word : words)
        KV_LOG_TRACE << "detected shortcut: \"" << word << "\"";
    PlywoodTab& tab = plywood_group.get_plywood_tab();
    for (const auto& unknown : apply_plywood_codes(record, words, tab.get_tape_text(), tab.get_spray_text()))
        show_order_bubble(length_label, "Unknown text \"" + unknown + "\".", 5000);
    update_summary();
    mark_modified();
}

void KV::PlywoodRow::set_saved_values(int quantity, double length_mm)
{
    quantity_label.set_default_value(quantity);
    length_label.set_default_value(length_mm);
    record.quantity = quantity;
    record.length_mm = length_mm;
}

std::vector<std::string> KV::PlywoodRow::build_summary()
{
    PlywoodTab& tab = plywood_group.get_plywood_tab();
    return plywood_summary_lines(record, tab.get_tape_text(), tab.get_spray_text());
}

void KV::PlywoodRow::edit_custom_details()
{
    if (!record.has_detail)
    {
        PlywoodTab& tab = plywood_group.get_plywood_tab();
        record.detail = plywood_detail_from_tab(tab.get_tape_text(), tab.get_spray_text());
    }
    PlywoodDetailComponent editor(record.detail);
    run_call_out(editor);
    record.has_detail = true;
}
