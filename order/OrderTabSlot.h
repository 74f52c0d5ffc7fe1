#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace KV
{
    class BaseTab;

    /// One tab of the order notebook in the order editor's table of tabs, and what the editor does
    /// with it beyond the operations every tab has. The tab's place in the table is its position in
    /// the notebook of a stored order. A role the tab does not play is left empty.
    struct OrderTabSlot
    {
        BaseTab* tab = nullptr;
        /// The word of the progress stages: "Reload " and "Save " followed by it.
        const char* stage = "";
        /// The stage word of the save inside the transaction, when it differs from `stage`.
        const char* transaction_stage = nullptr;
        /// Shown from the start in a new order's notebook (in table order); the other tabs join when
        /// the order is first loaded.
        bool in_new_order = false;
        /// Adds the tab's square feet per kind and its piece count to the save's summary.
        std::function<void(std::map<std::string, double>&)> summarize_square_footage;
        /// Whether the tab holds a line: an order none of whose tabs holds one is "Order is empty.".
        std::function<bool()> has_lines;
        /// The tab's place among the tabs that rebuild the rows of a new invoice, counted from 1;
        /// 0 for a tab that adds none.
        int invoice_rank = 0;
        /// Writes the tab's lines into the body of the order pages, in table order.
        std::function<void(std::ostream&)> write_html;
        /// The tab colours its notebook tab itself; the editor's recolouring leaves it alone.
        bool own_colour = false;
    };

    /// The table entry of a tab that only does what every tab does.
    inline OrderTabSlot plain_slot(BaseTab& tab, const char* stage, bool in_new_order)
    {
        OrderTabSlot slot;
        slot.tab = &tab;
        slot.stage = stage;
        slot.in_new_order = in_new_order;
        return slot;
    }

    /// The table entry of a product tab holding groups of lines: shown in a new order, counted in
    /// the square-footage summary and the empty-order test, rebuilding invoice rows at `invoice_rank`
    /// and writing its lines into the order pages.
    template <typename Tab>
    OrderTabSlot product_slot(Tab& tab, const char* stage, int invoice_rank)
    {
        OrderTabSlot slot = plain_slot(tab, stage, true);
        slot.summarize_square_footage = [&tab](std::map<std::string, double>& summary) {
            tab.summarize_square_footage(summary);
        };
        slot.has_lines = [&tab] { return tab.has_groups(); };
        slot.invoice_rank = invoice_rank;
        slot.write_html = [&tab](std::ostream& html) { tab.write_html(html); };
        return slot;
    }
}
