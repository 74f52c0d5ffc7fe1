/*
 * Changes stored invoice rows by SQL in a transaction that the caller owns: one function flips a
 * row between deleted and restored, the other replaces the 'total' row. The flip leaves the
 * summary rows alone, so the caller has to have them rebuilt before the total follows the change.
 */
#include "InvoiceRowActions.h"

#include <string>

#include "InvoiceChecks.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVRowFields.h"
#include "KVUtilities.h"

void KV::toggle_invoice_record_delete(DBT& transaction, std::uint64_t row_id)
{
    const auto result =
        transaction.exec1("SELECT * FROM kelvane.invoice_records WHERE id=" + std::to_string(row_id), "");
    const auto& row = result[0];
    using namespace row_fields;
    const bool was_deleted = required<bool>(row, "manual_delete");
    const Vtl::Money cost =
        was_deleted ? invoice_restored_cost(required<double>(row, "quantity"), money(row, "unit_price"),
                                            money(row, "adjustment_per_unit"), money(row, "adjustment"),
                                            money(row, "subtotal_before_delete"))
                    : Vtl::Money(0);
    // The right-hand sides of an UPDATE see the row as it was, so subtotal_before_delete receives
    // the old cost although the same statement sets subtotal to $0.00. Restoring sets it back to
    // NULL.
    transaction.exec("UPDATE kelvane.invoice_records SET ip_address=INET_CLIENT_ADDR(), edited=NOW(), username='"
                         + transaction.esc(get_user_and_host()) + "', manual_delete='" + (was_deleted ? "FALSE" : "TRUE")
                         + "', subtotal='" + transaction.esc(cost.to_string()) + "', subtotal_before_delete="
                         + (was_deleted ? "NULL" : "subtotal") + " WHERE id=" + std::to_string(row_id),
                     "");
}

void KV::write_invoice_total(DBT& transaction, std::uint64_t invoice_id)
{
    const auto id = id_or_null(invoice_id);
    // Removed before the new row is inserted, so that repeated calls do not pile up totals.
    transaction.exec("DELETE from kelvane.invoice_records WHERE invoices_id=" + id + " AND invoice_record_type = 'total'",
                     "");
    const auto sum = transaction.exec(
        "SELECT SUM(subtotal) FROM kelvane.invoice_records WHERE invoice_record_type IN ('subtotal', 'tax') AND "
        "invoices_id=" + id,
        "");
    // NULL, when there are no such rows, reads as $0.00.
    const Vtl::Money total = sum.empty() ? Vtl::Money(0) : row_fields::money(sum[0], "sum");
    // Quantity 0 keeps this row out of the cost check; its amount stands in subtotal alone, for
    // example $113.00 for a subtotal of $100.00 and tax of $13.00.
    transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
                     "unit_price, subtotal) VALUES (" + id + ", 'total', 'Total', 0, 0, '"
                         + transaction.esc(total.to_string()) + "')",
                     "");
}
