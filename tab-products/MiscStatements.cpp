/*
 * Builds the SQL that reads, replaces and invoices the lines of an order. The functions only
 * return text; the caller runs it and supplies the escaping that belongs to its connection. Saving
 * uses the delete followed by one insert per line, so no update statement exists.
 */
#include "MiscStatements.h"

#include "KVUtilities.h"
#include "VtlText.h"

namespace
{
    std::string quoted(const KV::MiscSql::Escape& esc, const std::string& text)
    {
        // The escaping function returns the text without quotes, so they are added here and
        // nowhere else; an empty text becomes an empty SQL string, not NULL.
        return "'" + esc(text) + "'";
    }
}

std::string KV::MiscSql::select_lines(std::uint64_t order_id)
{
    // Sorting by id makes the rows come back in a fixed order, which SQL does not promise
    // otherwise.
    return "SELECT * FROM kelvane.misc_orders WHERE orders_id=" + id_or_null(order_id) + " ORDER BY id";
}

std::string KV::MiscSql::delete_lines(std::uint64_t order_id)
{
    return "DELETE FROM kelvane.misc_orders WHERE orders_id=" + id_or_null(order_id);
}

std::string KV::MiscSql::insert_line(std::uint64_t order_id, const MiscOrderRec& line, const Escape& esc)
{
    // Values are matched to columns by position, so both lists must change together.
    return "INSERT INTO kelvane.misc_orders (orders_id,misc_items_id,comments,quantity,quantity_text,unit_price,"
           "unit_text,subtotal) VALUES (" + id_or_null(order_id) + ",  " + id_or_null(line.misc_items_id) + ",  "
           + quoted(esc, line.comments) + ", " + double_to_fixed_text(line.quantity) + ",  "
           + quoted(esc, line.quantity_text) + ", " + quoted(esc, line.unit_price.to_string()) + ", "
           + quoted(esc, line.unit_text) + ", " + quoted(esc, line.subtotal.to_string()) + ")";
}

std::string KV::MiscSql::insert_invoice_record(std::uint64_t invoice_id, const std::string& item_name,
                                               const MiscInvoiceRow& row, const Escape& esc)
{
    // Here the row's notes go into additional_notes and its cost into subtotal; the other values
    // keep the names of their columns.
    return "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
           "quantity_text, unit_price, unit_text, adjustment_per_unit, adjustment, additional_notes, subtotal) "
           "VALUES (" + id_or_null(invoice_id) + ",  " + quoted(esc, "misc.") + ", " + quoted(esc, item_name) + ", "
           + double_to_fixed_text(row.quantity) + ",  " + quoted(esc, row.quantity_text) + ", "
           + quoted(esc, row.unit_price.to_string()) + ", " + quoted(esc, row.unit_text) + ", "
           + quoted(esc, row.adjustment_per_unit.to_string()) + ", " + quoted(esc, row.adjustment.to_string()) + ", "
           + quoted(esc, row.notes) + ", " + quoted(esc, row.cost.to_string()) + ")";
}
