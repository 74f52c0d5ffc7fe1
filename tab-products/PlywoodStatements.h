#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "KVOrderRecords.h"
#include "PlywoodPricing.h"

// Every SQL text of the plywood tab. Texts go through `esc` (the transaction's quoting, without the
// quotes), ids through id_or_null, lengths and quantities through number_to_string. Plain code, no
// database.
namespace KV::PlywoodSql
{
    using Escape = std::function<std::string(const std::string&)>;

    /// The header's Tape and Spray defaults.
    std::string select_plywood_order(std::uint64_t plywood_orders_id);
    /// The ids of the header's lines, in the server's order.
    std::string select_plywood_ids(std::uint64_t plywood_orders_id);
    /// A header row holding only the order id, giving back its id.
    std::string insert_plywood_order(std::uint64_t order_id);
    /// The header's defaults from the tab's drop-downs.
    std::string update_plywood_order(std::uint64_t plywood_orders_id, const std::string& tape,
                                     const std::string& spray, const Escape& esc);
    /// Every line of the header; their detail rows go with them.
    std::string delete_plywood(std::uint64_t plywood_orders_id);
    /// One line of the group's type and width, giving back its id.
    std::string insert_plywood(std::uint64_t plywood_orders_id, const std::string& type, int quantity,
                               double width_mm, double length_mm, const Escape& esc);
    /// The custom details of the line `plywood_id`.
    std::string insert_plywood_details(std::uint64_t plywood_id, const PlywoodDetailRec& detail, const Escape& esc);
    /// One 'plywood' invoice row.
    std::string insert_invoice_record(std::uint64_t invoice_id, const PlywoodInvoiceRow& row, const Escape& esc);
}
