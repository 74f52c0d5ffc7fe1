/*
 * Connects one line's record to the row's labels: typed codes and the detail editor change
 * record.detail, and build_summary turns the record back into text.
 */
#include "SolidRow.h"

#include "KVLogging.h"
#include "OrderBubble.h"
#include "SolidDetailComponent.h"
#include "SolidGroup.h"
#include "SolidRules.h"

KV::SolidRow::SolidRow(OrderEditor& order_editor, SolidGroup& owner, const SolidRec& line)
    : QuantityLengthRow(order_editor, owner, solid_values().width, line)
{
    // Called here because build_summary is virtual and cannot reach this class from the base
    // constructor.
    update_summary();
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
}

bool KV::SolidRow::knows_shortcut(const std::string& word)
{
    // Tries the word on a throwaway detail, so asking never changes the row.
    SolidDetailRec scratch;
    return apply_solid_shortcut(scratch, word);
}

std::vector<std::string> KV::SolidRow::build_summary()
{
    return solid_summary_lines(record);
}

void KV::SolidRow::edit_custom_details()
{
    // Clears values left over from before, so the editor opens on defaults.
    if (!record.has_detail)
        record.detail = SolidDetailRec();
    SolidDetailComponent editor(&record.detail);
    run_call_out(editor);
    record.has_detail = true;
}
