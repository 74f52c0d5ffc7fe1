#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "KVOrderRecords.h"
#include "SolidPricing.h"

// Every SQL text of the solid-parts tab. Texts go through `esc` (the transaction's quoting, without
// the quotes), ids through id_or_null, lengths and hours through number_to_string. Plain code, no
// database.
namespace KV::SolidSql
{
    using Escape = std::function<std::string(const std::string&)>;

    /// The ids of the header's solid lines, in the server's order (none for header 0).
    std::string select_solid_ids(std::uint64_t solid_orders_id);
    /// A header row holding only the order id, giving back its id.
    std::string insert_solid_order(std::uint64_t order_id);
    /// Every line of the header; their detail rows go with them.
    std::string delete_solids(std::uint64_t solid_orders_id);
    /// One line of the group's type and width, giving back its id.
    std::string insert_solid(std::uint64_t solid_orders_id, const std::string& type, int quantity, double width_mm,
                             double length_mm, const Escape& esc);
    /// The custom details of the line `solid_id`.
    std::string insert_solid_details(std::uint64_t solid_id, const SolidDetailRec& detail, const Escape& esc);
    /// The "solid finish" row of the invoice `invoice_id`: its adjustment per unit and its cost as
    /// pricing gives them.
    std::string insert_finish_record(std::uint64_t invoice_id, const SolidInvoiceRow& row, const Escape& esc);
}
