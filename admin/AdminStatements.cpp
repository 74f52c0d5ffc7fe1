/*
 * Puts together the SQL text that stores, locks and deletes rows and records changes; nothing is
 * run here. Column values are pasted in as they come, so they must already be valid SQL, quotes
 * included. The history row is the exception and escapes its own texts. Table and column names are
 * not quoted either and have to come from the program.
 */
#include "AdminStatements.h"

#include "KVUtilities.h"

namespace
{
    // Joins the pairs for SET: (a, 1) and (b, 2) give "a=1, b=2". An empty list gives an empty
    // string, so a caller needs at least one column for a valid statement.
    std::string assignments(const KVAdmin::ColumnValues& values)
    {
        std::string out;
        for (const auto& v : values)
            out += (out.empty() ? "" : ", ") + v.column + "=" + v.value;
        return out;
    }
}

std::string KVAdmin::build_update(const std::string& table, const ColumnValues& values, std::uint64_t id)
{
    return build_update_all(table, values) + " WHERE id=" + KV::id_or_null(id);
}

// Without a WHERE clause this writes to every row of the table; build_update adds the condition to
// the same text.
std::string KVAdmin::build_update_all(const std::string& table, const ColumnValues& values)
{
    return "UPDATE kelvane." + table + " SET " + assignments(values);
}

std::string KVAdmin::build_insert(const std::string& table, const ColumnValues& values,
                                  const std::string& separator)
{
    std::string columns;
    std::string list;
    // Both lists grow in one pass, so the n-th value stays under the n-th column.
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
        {
            columns += separator;
            list += separator;
        }
        columns += values[i].column;
        list += values[i].value;
    }
    return "INSERT INTO kelvane." + table + " (" + columns + ") VALUES (" + list + ")";
}

// The separator matters only for the insert; an update is joined with ", " whatever is passed.
std::string KVAdmin::build_save(const std::string& table, const ColumnValues& values, std::uint64_t id,
                                const std::string& insert_separator)
{
    return id != 0 ? build_update(table, values, id) : build_insert(table, values, insert_separator);
}

KVAdmin::ColumnValues KVAdmin::typed_values(const ColumnValues& values,
                                            const std::function<bool(const std::string&)>& typed)
{
    ColumnValues out;
    // Order is kept, and a value without a field is always written, since no typing could ever
    // mark it as changed.
    for (const auto& v : values)
        if (v.field.empty() || typed(v.field))
            out.push_back(v);
    return out;
}

// The lock holds only inside a transaction, so the statement has to run in the same one as the
// update it protects.
std::string KVAdmin::build_row_lock(const std::string& table, std::uint64_t id)
{
    return "SELECT id FROM kelvane." + table + " WHERE id=" + KV::id_or_null(id) + " FOR UPDATE";
}

std::string KVAdmin::build_delete(const std::string& table, std::uint64_t id)
{
    return "DELETE FROM kelvane." + table + " WHERE id=" + KV::id_or_null(id);
}

std::string KVAdmin::build_admin_history(const Escape& escape, const std::string& user_and_host,
                                         const std::string& version, const std::string& text)
{
    return "INSERT INTO kelvane.order_history (username, event, version, description) VALUES ('"
           + escape(user_and_host) + "', '" + escape("admin") + "', '" + escape(version) + "', '" + escape(text)
           + "')";
}
