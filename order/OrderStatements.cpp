/*
 * Builds the SQL and the user's texts for saving, locking and finding an order as plain strings;
 * nothing here runs a statement or opens a window. Text values enter the SQL between quotes added
 * here, after the caller's Escape has treated them, so a caller must not quote them itself. Ids
 * and counts are written as bare numbers.
 */
#include "OrderStatements.h"
#include "OrderTexts.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include <juce_core/juce_core.h>

namespace
{
    std::string trimmed(const std::string& text)
    {
        return juce::String(text).trim().toStdString();
    }
}

std::map<std::string, double> KV::empty_square_footage_summary()
{
    std::map<std::string, double> summary;
    for (const char* key :
         {"number_of_pieces", "flat_panel_square", "flat_panel_arched", "flat_panel_drawer", "raised_panel_square",
          "raised_panel_arched", "raised_panel_drawer", "solid", "mitred_solid", "3_piece_solid", "glass_frame_square",
          "glass_frame_arched", "mullion_frame", "plywood", "butcher_block", "dtdb", "solid_flat_panel_square",
          "solid_flat_panel_arched", "solid_flat_panel_drawer"})
        summary[key] = 0.0;
    return summary;
}

KV::SummaryColumn KV::summary_column(const std::string& key, double value)
{
    // A value just below an integer is not rounded up, since 11.998 is compared with 11 and not
    // with 12.
    const double whole = std::trunc(value);
    if (std::fabs(value - whole) < 0.005)
    {
        std::ostringstream text;
        text << static_cast<long long>(whole);
        return {text.str(), key + " = " + text.str()};
    }
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.6f", value);
    std::ostringstream logged;
    // The stream writes six significant digits, so the log can be coarser than the stored text:
    // 1234.5678 is stored as "1234.567800" and logged as "1234.57 sf".
    logged << key << " = " << value << " sf";
    return {fixed, logged.str()};
}

std::string KV::order_update_statement(const ColumnMap& columns, std::uint64_t order_id, const Escape& esc)
{
    // These two assignments are always present, so each column can start with a comma and an empty
    // map still gives a valid statement.
    std::string sql = "UPDATE kelvane.orders SET last_updated=NOW(), last_updated_ip_address=INET_CLIENT_ADDR()";
    // Only a missing value becomes NULL; a text of nothing but blanks is trimmed to '' and
    // overwrites the column with an empty text.
    for (const auto& [name, value] : columns)
        sql += ", " + trimmed(name) + "=" + (value ? "'" + esc(trimmed(*value)) + "'" : std::string("NULL"));
    return sql + " WHERE id=" + std::to_string(order_id);
}

std::string KV::messages_statement(const std::set<std::string>& messages, std::uint64_t order_id, const Escape& esc)
{
    std::string list;
    // The set yields each message once and in sorted order. The still empty list marks the first
    // one, which opens the bracket.
    for (const auto& message : messages)
        list += (list.empty() ? "ARRAY[" : ", ") + ("'" + esc(message) + "'");
    // PostgreSQL cannot determine the type of a bare ARRAY[], so an empty set is written as NULL.
    list = list.empty() ? "NULL" : list + "]";
    return "UPDATE kelvane.orders SET messages=" + list + " WHERE id=" + std::to_string(order_id);
}

std::string KV::history_insert_statement(std::uint64_t order_id, const std::string& user, const std::string& version,
                                         const std::string& event, const PieceCounts& counts,
                                         const std::string& description, const Escape& esc)
{
    std::string sql = "INSERT INTO kelvane.order_history (orders_id, username, version, event, number_of_doors, "
                      "number_of_drawers, number_of_solids, number_of_plywood, number_of_boxes, "
                      "number_of_butcher_blocks, number_of_misc_items, description) VALUES (";
    sql += (order_id == 0 ? std::string("NULL") : std::to_string(order_id));
    sql += ", '" + esc(user) + "', '" + esc(version) + "', '" + esc(event) + "', ";
    // The counts go in by position, so the array has to follow the column list above, from
    // number_of_doors to number_of_misc_items.
    for (std::size_t i = 0; i < counts.size(); ++i)
        sql += (i == 0 ? "" : ", ") + std::to_string(counts[i]);
    return sql + ", '" + esc(description) + "')";
}

std::string KV::save_failure_text(std::uint64_t order_id, const std::string& log_file)
{
    return "Encountered an error while saving " + order_name(order_id) + ". The operation failed prior to saving the order.\r\n\r\nThe complete error log was written to "
           + log_file + ".\r\n\r\nPress F4 to examine the log file.";
}

std::string KV::drop_changes_question(std::size_t modified_tabs)
{
    return "This order has " + std::to_string(modified_tabs) + " tab" + (modified_tabs == 1 ? "" : "s")
           + " with unsaved modifications.  Drop all changes and lock the order?";
}

bool KV::parse_order_number(const std::string& text, std::uint64_t& order_id)
{
    // The length limit keeps std::stoull from throwing: even 9999999999999999999, the largest
    // number of 19 digits, fits in 64 unsigned bits. Leading zeros count towards the 19, and "0"
    // is accepted.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::stoull(text);
    // Nineteen digits can still exceed the signed range: 9223372036854775807 passes,
    // 9223372036854775808 is refused and leaves order_id untouched.
    if (value > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        return false;
    order_id = value;
    return true;
}

std::string KV::find_description(const std::string& number, std::int64_t last_updated, const std::string& status,
                                 std::int64_t status_changed, const std::string* lock_user,
                                 const std::function<std::string(std::int64_t)>& age)
{
    const std::string updated = age(last_updated);
    std::string text = "Order #" + number + " was updated " + updated + ".";
    if (status != "quote")
    {
        const std::string set = age(status_changed);
        // The age texts are compared, not the times: two different moments that both read "2 days
        // ago" give one sentence.
        if (set != updated)
            text += " The status was set " + set + ".";
    }
    if (lock_user != nullptr)
        text += " Order is locked by " + *lock_user + ".";
    return text;
}

std::string KV::find_range_text(long long min_id, long long max_id)
{
    return "Order IDs must be between " + std::to_string(min_id) + " and " + std::to_string(max_id) + ".";
}
