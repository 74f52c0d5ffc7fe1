#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AdminValues.h"

// The statements the row editors and tabs of kv-admin run, built from SQL values that have already
// gone through the converters of AdminValues.h. Every table lives in the schema kelvane.
namespace KVAdmin
{
    /// One column and its value, already written as SQL ('text', 12.500000, NULL, TRUE), and the
    /// component id of the editor field it was read from ("" for a value no one field holds).
    struct ColumnValue
    {
        ColumnValue(std::string column, std::string value, std::string field = {})
            : column(std::move(column)), value(std::move(value)), field(std::move(field))
        {
        }
        std::string column;
        std::string value;
        std::string field;
    };
    using ColumnValues = std::vector<ColumnValue>;

    /// The values to write over a stored row: those read from a field that `typed` says was typed
    /// into, and those that come from no field.
    ColumnValues typed_values(const ColumnValues& values, const std::function<bool(const std::string&)>& typed);
    /// "SELECT id FROM kelvane.<table> WHERE id=<id> FOR UPDATE": whether the row is still there, held
    /// until the transaction ends.
    std::string build_row_lock(const std::string& table, std::uint64_t id);

    /// "UPDATE kelvane.<table> SET a=1, b=2 WHERE id=<id>" (id 0 gives NULL, so no row matches).
    std::string build_update(const std::string& table, const ColumnValues& values, std::uint64_t id);
    /// The same without a WHERE clause: for the tables that hold one row.
    std::string build_update_all(const std::string& table, const ColumnValues& values);
    /// "INSERT INTO kelvane.<table> (a, b) VALUES (1, 2)"; `separator` goes between the columns and
    /// between the values.
    std::string build_insert(const std::string& table, const ColumnValues& values,
                             const std::string& separator = ", ");
    /// An UPDATE of row `id`, or an INSERT for id 0.
    std::string build_save(const std::string& table, const ColumnValues& values, std::uint64_t id,
                           const std::string& insert_separator = ", ");
    /// "DELETE FROM kelvane.<table> WHERE id=<id>" (id 0 gives NULL).
    std::string build_delete(const std::string& table, std::uint64_t id);

    /// The order-history row of an administrative change: user and host, the event "admin", the
    /// program version and the text, each escaped.
    std::string build_admin_history(const Escape& escape, const std::string& user_and_host,
                                    const std::string& version, const std::string& text);
}
