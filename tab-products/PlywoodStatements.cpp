/*
 * Builds the SQL that stores a plywood tab as a header row, its lines and a detail row for lines
 * with custom details, plus the invoice rows priced from them. The functions only return text; the
 * caller runs it. A save inserts the header if there is none yet, updates its defaults, deletes
 * the stored lines, then inserts each line and uses the id that comes back for its details. The
 * esc passed in adds no surrounding quotes, so the statements supply them.
 */
#include "PlywoodStatements.h"

#include "KVUtilities.h"
#include "VtlText.h"

std::string KV::PlywoodSql::select_plywood_order(std::uint64_t plywood_orders_id)
{
    return "SELECT tape_type, spray_type FROM kelvane.plywood_orders WHERE id=" + id_or_null(plywood_orders_id);
}

std::string KV::PlywoodSql::select_plywood_ids(std::uint64_t plywood_orders_id)
{
    return "SELECT id FROM kelvane.plywood WHERE plywood_orders_id=" + id_or_null(plywood_orders_id);
}

std::string KV::PlywoodSql::insert_plywood_order(std::uint64_t order_id)
{
    // Tape and spray stay out of this insert because save_order runs update_plywood_order next in
    // the same transaction, for a new header as for an existing one.
    return "INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + id_or_null(order_id) + ") RETURNING id";
}

std::string KV::PlywoodSql::update_plywood_order(std::uint64_t plywood_orders_id, const std::string& tape,
                                                 const std::string& spray, const Escape& esc)
{
    return "UPDATE kelvane.plywood_orders SET tape_type='" + esc(tape) + "', spray_type='" + esc(spray)
           + "' WHERE id=" + id_or_null(plywood_orders_id);
}

std::string KV::PlywoodSql::delete_plywood(std::uint64_t plywood_orders_id)
{
    return "DELETE FROM kelvane.plywood WHERE plywood_orders_id=" + id_or_null(plywood_orders_id);
}

std::string KV::PlywoodSql::insert_plywood(std::uint64_t plywood_orders_id, const std::string& type, int quantity,
                                           double width_mm, double length_mm, const Escape& esc)
{
    // The type comes from the enum's own list, but a group may hold a type that is no longer in it:
    // it is quoted like any text.
    return "INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) VALUES ("
           + id_or_null(plywood_orders_id) + ", '" + esc(type) + "', " + std::to_string(quantity) + ", "
           + number_to_string(width_mm) + ", " + number_to_string(length_mm) + ") RETURNING id";
}

std::string KV::PlywoodSql::insert_plywood_details(std::uint64_t plywood_id, const PlywoodDetailRec& d,
                                                   const Escape& esc)
{
    return "INSERT INTO kelvane.plywood_details (plywood_id, tape_type, spray_type, detail_comment) VALUES ("
           + id_or_null(plywood_id) + ", '" + esc(d.tape_type) + "', '" + esc(d.spray_type) + "', '"
           + esc(d.detail_comment) + "')";
}

std::string KV::PlywoodSql::insert_invoice_record(std::uint64_t invoice_id, const PlywoodInvoiceRow& row,
                                                  const Escape& esc)
{
    std::string columns;
    // The text ends just after an opening quote, so whatever is appended next must start with the
    // bare value and close the quote itself.
    std::string values = "'" + esc(row.description) + "', '" + double_to_fixed_text(row.quantity) + "', '"
                         + esc(row.quantity_text) + "', '" + row.unit_price.to_string() + "', '" + esc(row.unit_text)
                         + "', '";
    // The per-unit adjustment wins when both flags are set. Either one stands between unit_text
    // and additional_notes, so the column list and the appended value must change together.
    if (row.has_adjustment_per_unit)
    {
        columns = "INSERT INTO kelvane.invoice_records ( invoices_id, invoice_record_type, description, quantity, "
                  "quantity_text, unit_price, unit_text, adjustment_per_unit, additional_notes, subtotal ) VALUES (";
        values += row.adjustment_per_unit.to_string() + "', '";
    }
    else if (row.has_adjustment)
    {
        columns = "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
                  "quantity_text, unit_price, unit_text, adjustment, additional_notes, subtotal) VALUES (";
        values += row.adjustment.to_string() + "', '";
    }
    else
        columns = "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
                  "quantity_text, unit_price, unit_text, additional_notes, subtotal) VALUES (";
    values += esc(row.additional_notes) + "', '" + row.subtotal.to_string() + "')";
    // The invoice id and the type lead all three column lists, so they can be put in front of the
    // finished values here.
    return columns + id_or_null(invoice_id) + ", 'plywood', " + values;
}
