#include "SolidRow.h"

#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "OrderBubble.h"
#include "PlaceChildren.h"
#include "SolidDetailComponent.h"
#include "SolidGroup.h"
#include "SolidRules.h"

KV::SolidRow::SolidRow(OrderEditor& order_editor, SolidGroup& owner, const SolidRec& line)
    : ProductRow(order_editor, owner, solid_values().width), record(line)
{
    quantity_label.set_limits(1, 9999);
    length_label.set_limits(25.4, 3657.6);
    length_label.shortcuts_enabled = true;
    // The first texts are changes below the limits, so that the new row shows what it still needs.
    quantity_label.set_value(0);
    length_label.set_value(0.0);

    const std::string quantity_place = "5, 0, parent.width / 3, top + " + std::to_string(row_height);
    place_children(*this, {
        {quantity_label, "quantity", quantity_place.c_str(), "Quantity."},
        {length_label, "length", "quantity.right + 5, quantity.top, parent.width - 15, quantity.bottom", "Length."},
    });
    listen_to_labels();
    update_summary();
}

KV::SolidRow::~SolidRow()
{
    for (auto* label : editable_labels())
        label->removeListener(this);
}

bool KV::SolidRow::is_complete()
{
    return quantity_label.is_valid() && length_label.is_valid(true);
}

void KV::SolidRow::labelTextChanged(juce::Label* label)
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
    // The label may tell its listeners more than once for one focus loss; the words it took off are
    // applied once, so that an unknown word is named once.
    if (!length_label.shortcuts.empty())
    {
        const std::vector<std::string> words = std::move(length_label.shortcuts);
        length_label.shortcuts.clear();
        apply_shortcuts(words);
    }
    mark_modified();
}

void KV::SolidRow::apply_shortcuts(const std::vector<std::string>& words)
{
    if (!record.has_detail)
    {
        record.detail = SolidDetailRec();
        record.has_detail = true;
    }
    for (const auto& word : words)
    {
        KV_LOG_TRACE << "detected shortcut: \"" << word << "\"";
        if (!apply_solid_shortcut(record.detail, word))
            show_order_bubble(length_label, "Unknown text \"" + word + "\".", 5000);
    }
    update_summary();
    group.layout_rows();
}

void KV::SolidRow::set_saved_values(int quantity, double length_mm)
{
    quantity_label.set_default_value(quantity);
    length_label.set_default_value(length_mm);
    record.quantity = quantity;
    record.length_mm = length_mm;
}

std::vector<std::string> KV::SolidRow::build_summary()
{
    return solid_summary_lines(record);
}

void KV::SolidRow::edit_custom_details()
{
    if (!record.has_detail)
        record.detail = SolidDetailRec();
    SolidDetailComponent editor(&record.detail);
    run_call_out(editor);
    record.has_detail = true;
}
