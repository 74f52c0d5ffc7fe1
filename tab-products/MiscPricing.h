#pragma once
#include <string>

#include "KVOrderRecords.h"
#include "VtlMoney.h"

// The invoice row of one miscellaneous-items line as plain arithmetic. No window, no database.
namespace KV
{
    /// The values of one 'misc.' invoice row.
    struct MiscInvoiceRow
    {
        double quantity = 0.0;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        Vtl::Money adjustment_per_unit;
        Vtl::Money adjustment;
        std::string notes;
        Vtl::Money cost;
    };

    /// The row of `line` with its prices × `multiplier` (1 unless the order is a retail sale). A line
    /// with quantity and unit price costs unit price × quantity, whatever it stores. A negative cost
    /// becomes a discount without unit price: its unit price as adjustment per unit, or, without
    /// quantity or unit price, the cost as adjustment at quantity 0; notes left empty read "discount".
    /// A positive cost typed on a line with quantity but no unit price is carried as the adjustment.
    /// Every row's cost obeys the invoice cost rule wherever that rule binds it.
    MiscInvoiceRow price_misc_line(const MiscOrderRec& line, double multiplier);
}
