#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "InvoiceChecks.h"

namespace KV
{
    /// What the printed invoice shows besides its rows: the shop's tax numbers (an empty one is left
    /// out) and the order's purchase order and shipping method.
    struct InvoicePageFacts
    {
        std::string gst_number;
        std::string hst_number;
        std::string pst_number;
        std::string purchase_order;
        std::string ship_via;
    };

    /// Writes the invoice as two HTML tables for the printed page: the active rows in their loaded
    /// order (an "Adjustment" column only when some row, printed or not, has an adjustment), a spacer
    /// before the subtotal, the total as the "Total cost:" block over the last two columns, then the tax
    /// numbers, purchase order and shipping method. The header cells give each column its share of the
    /// page's width; a number or amount stays on one line, the text typed after it may wrap. Every text
    /// that a user or the lookup tables gave is escaped with
    /// html_escape. Writes nothing at all for no rows. Never throws but for the stream's own failures.
    void write_invoice_html(std::ostream& out, const std::vector<InvoiceRow>& rows, const InvoicePageFacts& facts);
}
