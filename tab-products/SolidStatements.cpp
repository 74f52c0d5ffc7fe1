/*
 * Builds SQL strings and runs none of them, so the caller chooses the transaction and the order.
 * insert_solid_order gives back the header id that the other solid statements need, and
 * insert_solid gives back the line id that insert_solid_details needs. Record texts are escaped
 * and then set between quotes written here, so the Escape function must not add quotes itself.
 */
#include "SolidStatements.h"

#include "KVUtilities.h"
#include "VtlText.h"

std::string KV::SolidSql::select_solid_ids(std::uint64_t solid_orders_id)
{
    // Header 0 becomes NULL, and a comparison with NULL is never true in SQL, so no row is found.
    return "SELECT id FROM kelvane.solid WHERE solid_orders_id=" + id_or_null(solid_orders_id);
}

std::string KV::SolidSql::insert_solid_order(std::uint64_t order_id)
{
    return "INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + id_or_null(order_id) + ") RETURNING id";
}

std::string KV::SolidSql::delete_solids(std::uint64_t solid_orders_id)
{
    // Header 0 matches nothing here, for the same reason as in select_solid_ids.
    return "DELETE FROM kelvane.solid WHERE solid_orders_id=" + id_or_null(solid_orders_id);
}

std::string KV::SolidSql::insert_solid(std::uint64_t solid_orders_id, const std::string& type, int quantity,
                                       double width_mm, double length_mm, const Escape& esc)
{
    return "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) VALUES ("
           + id_or_null(solid_orders_id) + ", '" + esc(type) + "', " + std::to_string(quantity) + ", "
           + number_to_string(width_mm) + ", " + number_to_string(length_mm) + ") RETURNING id";
}

std::string KV::SolidSql::insert_solid_details(std::uint64_t solid_id, const SolidDetailRec& d, const Escape& esc)
{
    // The values must stay in the order of the column list, since SQL pairs them by position.
    return "INSERT INTO kelvane.solid_details (solid_id, spray_type, profile_long, profile_wide, round_corners, "
           "round_corners_hours, angle_cuts, angle_cuts_hours, detail_comment) VALUES ("
           + id_or_null(solid_id) + ", '" + esc(d.spray_type) + "', " + std::to_string(d.profile_long) + ", "
           + std::to_string(d.profile_wide) + ", " + std::to_string(d.round_corners) + ", "
           + number_to_string(d.round_corners_hours) + ", " + (d.angle_cuts ? "TRUE" : "FALSE") + ", "
           + number_to_string(d.angle_cuts_hours) + ", '" + esc(d.detail_comment) + "')";
}

std::string KV::SolidSql::insert_finish_record(std::uint64_t invoice_id, const SolidInvoiceRow& row, const Escape& esc)
{
    // The numbers are quoted too; the server converts such literals to the column's type.
    return "INSERT INTO kelvane.invoice_records ( invoices_id, invoice_record_type, description, quantity, "
           "quantity_text, unit_price, unit_text, adjustment_per_unit, additional_notes, subtotal ) VALUES ("
           + id_or_null(invoice_id) + ", 'solid', '" + esc(row.description) + "', '"
           + double_to_fixed_text(row.quantity) + "', '" + esc(row.quantity_text) + "', '"
           + row.unit_price.to_string() + "', '" + esc(row.unit_text) + "', '" + row.adjustment.to_string() + "', '"
           + esc(row.notes) + "', '" + row.subtotal.to_string() + "')";
}
