/*
 * Builds SQL strings and runs none of them; the tab passes them to its transaction or database
 * connection. The rows form a chain: a box_orders row belongs to an order, a boxes row to that
 * header and a box_details row to that box. The inserts of the first two therefore end in
 * RETURNING id, and a caller must run them in that order to have the key the next one needs.
 */
#include "BoxStatements.h"

#include "KVUtilities.h"
#include "VtlText.h"

namespace
{
    // Gives the bare word without quotes; the statements that use it put the single quotes around
    // it themselves.
    std::string boolean(bool value) { return value ? "TRUE" : "FALSE"; }
}

std::string KV::BoxSql::select_box_order(std::uint64_t order_id)
{
    return "SELECT * from kelvane.box_orders WHERE orders_id=" + std::to_string(order_id);
}

std::string KV::BoxSql::select_box_ids(std::uint64_t box_orders_id)
{
    // Should the id be written as NULL, the comparison is never true in SQL, so the statement
    // finds no boxes.
    return "SELECT id FROM kelvane.boxes WHERE box_orders_id=" + id_or_null(box_orders_id);
}

std::string KV::BoxSql::insert_box_order(std::uint64_t order_id)
{
    return "INSERT INTO kelvane.box_orders (orders_id) VALUES (" + std::to_string(order_id) + ") RETURNING id";
}

std::string KV::BoxSql::update_box_order(std::uint64_t box_orders_id, const BoxDefaults& d, const Escape& esc)
{
    return "UPDATE kelvane.box_orders SET default_scoop='" + boolean(d.scoop) + "', default_notch='" + esc(d.notch)
           + "', default_back_notch_mm=" + number_to_string(d.back_notch_mm)
           + ", default_front_notch_mm=" + number_to_string(d.front_notch_mm) + " WHERE id=" + id_or_null(box_orders_id);
}

std::string KV::BoxSql::delete_boxes(std::uint64_t box_orders_id)
{
    return "DELETE FROM kelvane.boxes WHERE box_orders_id=" + id_or_null(box_orders_id);
}

std::string KV::BoxSql::insert_box(std::uint64_t box_orders_id, int quantity, double height_mm, double depth_mm,
                                   double width_mm)
{
    return "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) VALUES ("
           + id_or_null(box_orders_id) + ", " + std::to_string(quantity) + ", " + number_to_string(height_mm) + ", "
           + number_to_string(depth_mm) + ", " + number_to_string(width_mm) + ") RETURNING id";
}

std::string KV::BoxSql::insert_box_details(std::uint64_t boxes_id, const BoxDetailRec& d, const Escape& esc)
{
    // The values follow the order of the column list, so a new column has to go into both at the
    // same position.
    return "INSERT INTO kelvane.box_details (boxes_id, scoop, remake, notch, back_notch_mm, front_notch_mm, "
           "detail_comment) VALUES ("
           + id_or_null(boxes_id) + ", '" + boolean(d.scoop) + "', '" + boolean(d.remake) + "', '" + esc(d.notch)
           + "', '" + number_to_string(d.back_notch_mm) + "', '" + number_to_string(d.front_notch_mm) + "', '"
           + esc(d.detail_comment) + "')";
}

std::string KV::BoxSql::select_dtdb_prices(std::uint64_t customers_id, bool without_customer)
{
    // The row without a customer needs IS NULL spelled out, because "= NULL" matches nothing in
    // SQL.
    return std::string("SELECT * FROM kelvane.dtdb_prices WHERE customers_id")
           + (without_customer ? " IS NULL" : "=" + id_or_null(customers_id));
}

std::string KV::BoxSql::insert_invoice_record(std::uint64_t invoice_id, const std::string& description, int quantity,
                                              const BoxPrice& price, const Escape& esc)
{
    return "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
           "unit_price, unit_text, adjustment_per_unit, additional_notes, subtotal) VALUES ("
           + std::to_string(invoice_id) + ", 'dtdb', '" + esc(description) + "', '" + std::to_string(quantity)
           + "', '" + price.unit_price.to_string() + "', '" + esc(price.unit_text) + "', '"
           + price.adjustment.to_string() + "', '" + esc(price.note) + "', '" + price.subtotal.to_string() + "' )";
}
