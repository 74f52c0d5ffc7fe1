#pragma once
#include <cstdint>
#include <functional>
#include <string>

// How a tab of kv-admin deletes its rows: not at all, guarded (its own failure box with a hint) or
// plain (a failure goes to the failure sink), and which rule enables its "Delete" button. A tab
// declares it once in its constructor:
//
//     set_delete({KVAdmin::DeleteKind::guarded, KVAdmin::DeleteRule::first_row, "credit_terms",
//                 "credit term", "(Is this credit term still referenced by ...?)", "",
//                 "KVAdmin::AdminTabCreditTerms::delete_id"});
namespace KVAdmin
{
    enum class DeleteKind
    {
        none,
        guarded,
        plain
    };

    enum class DeleteRule
    {
        none,      ///< never enabled
        first_row, ///< a selected row other than the first
        customer,  ///< a selected row whose customers_id is not NULL (never a default row)
        row_count, ///< the row index below the row count, also with no selection (-1)
        id         ///< a selected row whose id is not NULL
    };

    struct DeleteDescription
    {
        DeleteKind kind = DeleteKind::none;
        DeleteRule rule = DeleteRule::none;
        /// The table in the schema kelvane.
        std::string table;
        /// Guarded: the thing's name ("credit term"); the transaction is "delete " and this name.
        /// Plain: the transaction's name ("delete days").
        std::string name;
        /// Guarded: the sentence, in parentheses, that the failure box gives as a hint.
        std::string hint;
        /// Plain: the history text before the id ("delete day off #").
        std::string history_prefix;
        /// The operation a failure is named after ("KVAdmin::AdminTabCreditTerms::delete_id").
        std::string function;
        /// Guarded: the held result's column that names the row in the history and the failure box.
        std::string name_column = "name";

        /// The transaction's name.
        std::string transaction_name() const;
        /// The history text of a deleted row: guarded "delete <thing> <name>", plain the prefix and id.
        std::string history_text(std::uint64_t id, const std::string& row_name) const;
        /// The text of a guarded delete's failure box.
        std::string failure_text(std::uint64_t id, const std::string& row_name, const std::string& log_file) const;
    };

    /// Whether "Delete" is enabled for the selected `row` (-1 for none) of `row_count` rows;
    /// `is_null(column)` tells whether that column of the selected row is NULL.
    bool delete_enabled(DeleteRule rule, int row, int row_count,
                        const std::function<bool(const std::string& column)>& is_null);
}
