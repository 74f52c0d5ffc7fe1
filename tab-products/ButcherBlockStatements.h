#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "KVOrderRecords.h"

// Every SQL text of the butcher-block tab. Texts go through `esc` (the transaction's quoting, without
// the quotes), ids through id_or_null, lengths and hours through number_to_string. Plain code, no
// database.
namespace KV::ButcherBlockSql
{
    using Escape = std::function<std::string(const std::string&)>;

    /// The order's kelvane.butcher_block_orders row.
    std::string select_header(std::uint64_t order_id);
    /// The ids of the header's lines, in the server's order.
    std::string select_line_ids(std::uint64_t header_id);
    /// A header row holding only the order id, giving back its id.
    std::string insert_header(std::uint64_t order_id);
    /// The order's grain and thickness.
    std::string update_header(std::uint64_t header_id, const std::string& grain, double thickness_mm,
                              const Escape& esc);
    /// Every line of the header; their detail rows go with them.
    std::string delete_lines(std::uint64_t header_id);
    /// One line at its group's width, giving back its id.
    std::string insert_line(std::uint64_t header_id, int quantity, double width_mm, double length_mm);
    /// The custom details of the line `line_id`.
    std::string insert_details(std::uint64_t line_id, const ButcherBlockDetailRec& detail, const Escape& esc);
}
