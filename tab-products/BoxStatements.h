#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "BoxPricing.h"
#include "BoxRules.h"
#include "KVOrderRecords.h"

// Every SQL text of the dovetail-box tab. Texts go through `esc` (the transaction's quoting, without
// the quotes), ids through id_or_null, lengths through number_to_string. Plain code, no database.
namespace KV::BoxSql
{
    using Escape = std::function<std::string(const std::string&)>;

    /// The order's kelvane.box_orders row.
    std::string select_box_order(std::uint64_t order_id);
    /// The ids of the header's box lines, in the server's order.
    std::string select_box_ids(std::uint64_t box_orders_id);
    /// A header row holding only the order id, giving back its id.
    std::string insert_box_order(std::uint64_t order_id);
    /// The header's defaults from the tab's defaults row.
    std::string update_box_order(std::uint64_t box_orders_id, const BoxDefaults& defaults, const Escape& esc);
    /// Every line of the header; their detail rows go with them.
    std::string delete_boxes(std::uint64_t box_orders_id);
    /// One line at the group's height, giving back its id.
    std::string insert_box(std::uint64_t box_orders_id, int quantity, double height_mm, double depth_mm,
                           double width_mm);
    /// The custom details of the line `boxes_id`.
    std::string insert_box_details(std::uint64_t boxes_id, const BoxDetailRec& detail, const Escape& esc);
    /// The price list row of the customer (0: none), or with `without_customer` the row of no customer.
    std::string select_dtdb_prices(std::uint64_t customers_id, bool without_customer);
    /// The invoice row of one priced line.
    std::string insert_invoice_record(std::uint64_t invoice_id, const std::string& description, int quantity,
                                      const BoxPrice& price, const Escape& esc);
}
