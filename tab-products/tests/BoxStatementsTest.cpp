// The SQL texts of the dovetail-box tab: every value quoted by the transaction's escaping, ids
// through id_or_null, lengths in fixed notation.
#include <gtest/gtest.h>

#include <string>

#include "BoxStatements.h"
#include "SqlQuoting.h"

using namespace KV;

namespace
{
    using KVTest::esc;
}

// Builds each statement from fixed values and compares the whole text, so a change in column
// order, quoting or spacing shows up here. The escaping function is passed in, which lets the
// texts be checked without a database connection.
TEST(BoxStatements, TextsOfLoadSaveAndInvoice)
{
    BoxDetailRec detail;
    detail.scoop = true;
    detail.notch = "back";
    detail.back_notch_mm = 25.4;
    // The quote inside the comment must come out doubled, keeping the whole text one literal
    // instead of ending it early.
    detail.detail_comment = "it's'); DROP TABLE kelvane.boxes; --";
    BoxPrice price;
    price.unit_price = Vtl::Money(35.75);
    // In the invoice text the sign stands before the currency mark: -$5.00.
    price.adjustment = Vtl::Money(-5.0);
    price.subtotal = Vtl::Money(61.5);
    price.unit_text = "each";
    price.note = "unfinished dtdb";
    // An id of 0 is written as NULL, and since "= NULL" is not true for any row in SQL, that
    // select finds no boxes. The price list without a customer therefore needs IS NULL, and its
    // customer id 3 is ignored. The detail's front notch was not set above, so its 31.750000 is
    // the record's own default.
    struct
    {
        std::string sql;
        std::string expected;
    } cases[] = {
        {BoxSql::select_box_order(12), "SELECT * from kelvane.box_orders WHERE orders_id=12"},
        {BoxSql::select_box_ids(0), "SELECT id FROM kelvane.boxes WHERE box_orders_id=NULL"},
        {BoxSql::insert_box_order(12), "INSERT INTO kelvane.box_orders (orders_id) VALUES (12) RETURNING id"},
        {BoxSql::update_box_order(7, {true, "front and back", 31.75, 38.1}, esc),
         "UPDATE kelvane.box_orders SET default_scoop='TRUE', default_notch='front and back', "
         "default_back_notch_mm=31.750000, default_front_notch_mm=38.100000 WHERE id=7"},
        {BoxSql::delete_boxes(7), "DELETE FROM kelvane.boxes WHERE box_orders_id=7"},
        {BoxSql::insert_box(7, 2, 107.95, 457.2, 361.95),
         "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) VALUES (7, 2, "
         "107.950000, 457.200000, 361.950000) RETURNING id"},
        {BoxSql::insert_box_details(9, detail, esc),
         "INSERT INTO kelvane.box_details (boxes_id, scoop, remake, notch, back_notch_mm, front_notch_mm, "
         "detail_comment) VALUES (9, 'TRUE', 'FALSE', 'back', '25.400000', '31.750000', 'it''s''); DROP TABLE "
         "kelvane.boxes; --')"},
        {BoxSql::select_dtdb_prices(3, false), "SELECT * FROM kelvane.dtdb_prices WHERE customers_id=3"},
        {BoxSql::select_dtdb_prices(3, true), "SELECT * FROM kelvane.dtdb_prices WHERE customers_id IS NULL"},
        {BoxSql::insert_invoice_record(5, "4 1/4\" x 18\" x 14 1/4\" dtdb", 2, price, esc),
         "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, unit_price, "
         "unit_text, adjustment_per_unit, additional_notes, subtotal) VALUES (5, 'dtdb', '4 1/4\" x 18\" x 14 1/4\" "
         "dtdb', '2', '$35.75', 'each', '-$5.00', 'unfinished dtdb', '$61.50' )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.expected);
}
