#pragma once
#include <cstdint>

// The statements that change an invoice's rows and are shared by the invoice tab's buttons and invoice
// generation: deleting or restoring one row by hand, and the 'total' row. Each runs in the caller's
// transaction and commits nothing.
namespace KV
{
    class DBT;

    /// Deletes the row `row_id` by hand (cost $0.00, the cost before kept in subtotal_before_delete), or
    /// restores a deleted one (invoice_restored_cost); records the user, address and time. A row that no
    /// longer exists fails (reported) with the single-row failure.
    void toggle_invoice_record_delete(DBT& transaction, std::uint64_t row_id);

    /// The 'total' row of the invoice `invoice_id`: any earlier 'total' row is removed and one "Total"
    /// holding the sum of the 'subtotal' and 'tax' rows is written ($0.00 when there are none; rows
    /// deleted by hand hold $0.00).
    void write_invoice_total(DBT& transaction, std::uint64_t invoice_id);
}
