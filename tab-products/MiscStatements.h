#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "KVOrderRecords.h"
#include "MiscPricing.h"

// Every SQL text of the miscellaneous items tab. Texts and money go through `esc` (the transaction's
// quoting, without the quotes), ids through id_or_null, quantities through double_to_fixed_text. Plain
// code, no database.
namespace KV::MiscSql
{
    using Escape = std::function<std::string(const std::string&)>;

    /// The order's lines in the order they were stored.
    std::string select_lines(std::uint64_t order_id);
    /// Every line of the order.
    std::string delete_lines(std::uint64_t order_id);
    /// One line of the order.
    std::string insert_line(std::uint64_t order_id, const MiscOrderRec& line, const Escape& esc);
    /// The 'misc.' invoice row of one priced line, with the item's name as its description.
    std::string insert_invoice_record(std::uint64_t invoice_id, const std::string& item_name,
                                      const MiscInvoiceRow& row, const Escape& esc);
}
