/*
 * Turns a tab's declared delete settings into the texts of its transaction, history row and
 * failure box, and decides from the selection whether "Delete" is enabled.
 */
#include "AdminDelete.h"

#include "KVUtilities.h"

std::string KVAdmin::DeleteDescription::transaction_name() const
{
    return kind == DeleteKind::guarded ? "delete " + name : name;
}

std::string KVAdmin::DeleteDescription::history_text(std::uint64_t id, const std::string& row_name) const
{
    if (kind == DeleteKind::guarded)
        return "delete " + name + " " + row_name;
    return history_prefix + std::to_string(id);
}

std::string KVAdmin::DeleteDescription::failure_text(std::uint64_t id, const std::string& row_name,
                                                     const std::string& log_file) const
{
    return "Failed to delete " + name + " id #" + KV::id_or_null(id) + ", \"" + row_name + "\".\r\n\r\n" + hint
           + "\r\n\r\nSee the log file " + log_file + " for details.";
}

bool KVAdmin::delete_enabled(DeleteRule rule, int row, int row_count,
                             const std::function<bool(const std::string& column)>& is_null)
{
    // Computed first because is_null may only be asked about an existing row: the && in the cases
    // below skips the call when nothing is selected.
    const bool selected = row >= 0 && row < row_count;
    switch (rule)
    {
    case DeleteRule::none:
        return false;
    case DeleteRule::first_row:
        return selected && row > 0;
    case DeleteRule::customer:
        return selected && !is_null("customers_id");
    case DeleteRule::row_count:
        // Tests row alone, not selected: -1 passes even with 0 rows, while row 3 of 3 does not.
        return row < row_count;
    case DeleteRule::id:
        return selected && !is_null("id");
    }
    return false;
}
