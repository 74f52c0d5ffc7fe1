/*
 * Passes the row's record and the tab's current tape and spray texts to the plywood rules, which
 * read typed codes and build the summary; the call-out edits the same record in place.
 */
#include "PlywoodRow.h"

#include "KVLogging.h"
#include "OrderBubble.h"
#include "PlywoodDetailComponent.h"
#include "PlywoodGroup.h"
#include "PlywoodRules.h"
#include "PlywoodTab.h"

KV::PlywoodRow::PlywoodRow(OrderEditor& order_editor, PlywoodGroup& owner, const PlywoodRec& line)
    : QuantityLengthRow(order_editor, owner, plywood_values().width, line), plywood_group(owner)
{
    // Runs here because build_summary needs plywood_group, which is not yet set while the base
    // class is being constructed.
    update_summary();
}

void KV::PlywoodRow::apply_shortcuts(const std::vector<std::string>& words)
{
    for (const auto& word : words)
        KV_LOG_TRACE << "detected shortcut: \"" << word << "\"";
    PlywoodTab& tab = plywood_group.get_plywood_tab();
    for (const auto& unknown : apply_plywood_codes(record, words, tab.get_tape_text(), tab.get_spray_text()))
        show_order_bubble(length_label, "Unknown text \"" + unknown + "\".", 5000);
}

bool KV::PlywoodRow::knows_shortcut(const std::string& word)
{
    return plywood_code(word).has_value();
}

std::vector<std::string> KV::PlywoodRow::build_summary()
{
    PlywoodTab& tab = plywood_group.get_plywood_tab();
    return plywood_summary_lines(record, tab.get_tape_text(), tab.get_spray_text());
}

void KV::PlywoodRow::edit_custom_details()
{
    // Starting from the tab's texts makes an untouched editor add no tape or spray line to the
    // summary, yet the line then keeps those texts when the tab's change.
    if (!record.has_detail)
    {
        PlywoodTab& tab = plywood_group.get_plywood_tab();
        record.detail = plywood_detail_from_tab(tab.get_tape_text(), tab.get_spray_text());
    }
    PlywoodDetailComponent editor(record.detail);
    run_call_out(editor);
    record.has_detail = true;
}
