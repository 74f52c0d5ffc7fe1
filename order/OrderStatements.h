#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "BaseTab.h"

// The statements and texts of locking, saving, finding and recording an order, apart from the windows
// so that they are tested without one. `Escape` is the save transaction's escaping (the quotes are
// added here).
namespace KV
{
    using Escape = std::function<std::string(const std::string&)>;

    /// The square-footage summary of a save: the nineteen keys of the order row's sf_summary_ columns,
    /// all 0.
    std::map<std::string, double> empty_square_footage_summary();

    /// One summary value as stored and logged: a value within 0.005 of its integer part (truncated
    /// towards zero) is stored as that integer ("12" for 12.003) and logged "<key> = 12"; any other in
    /// fixed notation with six decimals ("11.998000") and logged "<key> = 11.998 sf".
    struct SummaryColumn
    {
        std::string value;
        std::string log_text;
    };
    SummaryColumn summary_column(const std::string& key, double value);

    /// "UPDATE kelvane.orders SET last_updated=NOW(), last_updated_ip_address=INET_CLIENT_ADDR()", then
    /// ", name=value" for every column in name order (both trimmed; a text quoted and escaped, whatever
    /// it says, and SQL NULL written NULL), then " WHERE id=<id>".
    std::string order_update_statement(const ColumnMap& columns, std::uint64_t order_id, const Escape& esc);

    /// "UPDATE kelvane.orders SET messages=ARRAY['a', 'b'] WHERE id=<id>" (NULL for no messages).
    std::string messages_statement(const std::set<std::string>& messages, std::uint64_t order_id,
                                   const Escape& esc);

    /// The piece counts of an order as kelvane.count_all gives them, in the order of the history row:
    /// doors, drawers, solids, plywood, dovetail boxes, butcher blocks, miscellaneous items.
    using PieceCounts = std::array<long long, 7>;

    /// The INSERT of one kelvane.order_history row (order id 0 written as NULL).
    std::string history_insert_statement(std::uint64_t order_id, const std::string& user, const std::string& version,
                                         const std::string& event, const PieceCounts& counts,
                                         const std::string& description, const Escape& esc);

    /// The box text after a failed save; order id 0 is written "NULL".
    std::string save_failure_text(std::uint64_t order_id, const std::string& log_file);

    /// The lock button's question about unsaved tabs: "This order has 2 tabs with unsaved
    /// modifications.  Drop all changes and lock the order?".
    std::string drop_changes_question(std::size_t modified_tabs);

    /// Reads a typed order number: only the digits 0 to 9, at most 19 of them, not beyond the largest
    /// 64-bit signed number (the database's bigint). False for anything else, which no order row can
    /// carry.
    bool parse_order_number(const std::string& text, std::uint64_t& order_id);

    /// The find box's description of an order: "Order #<n> was updated <age>.", then " The status was
    /// set <age>." when the status is not "quote" and its age text differs, then " Order is locked by
    /// <user>." when a lock user is given. `age` turns seconds since the epoch into an age text.
    std::string find_description(const std::string& number, std::int64_t last_updated, const std::string& status,
                                 std::int64_t status_changed, const std::string* lock_user,
                                 const std::function<std::string(std::int64_t)>& age);

    /// The find box's text for anything that is not an order number.
    std::string find_range_text(long long min_id, long long max_id);
}
