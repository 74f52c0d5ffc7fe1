// The SQL texts of the plywood tab: every text quoted by the transaction's escaping, ids through
// id_or_null, lengths and quantities in fixed notation.
#include <gtest/gtest.h>

#include <string>

#include "PlywoodStatements.h"
#include "SqlQuoting.h"

using namespace KV;

namespace
{
    using KVTest::esc;
}

// Builds each statement from fixed values and compares it with the complete expected text, so no
// database is needed and even a changed space or column order fails. The records are filled first,
// because the case table calls the builders while it is being initialised. One loop then checks
// every pair.
TEST(PlywoodStatements, TextsOfLoadSaveAndInvoice)
{
    PlywoodDetailRec detail;
    detail.tape_type = "1L 1W";
    detail.spray_type = "S1S + wrap 2\"";
    // Both apostrophes must come out doubled, as in 'it''s''); DROP ...', so that the bracket,
    // semicolon and dashes stay inside the literal.
    detail.detail_comment = "it's'); DROP TABLE kelvane.plywood; --";
    PlywoodInvoiceRow thickness;
    thickness.description = "3 x 5/8\" plywood";
    // Expected as the quoted text '24.000000', with six decimals, while the integer quantity of a
    // plywood line stays a bare 3.
    thickness.quantity = 24;
    thickness.quantity_text = "sq ft";
    thickness.unit_price = Vtl::Money(4.60);
    thickness.unit_text = "/ sq ft";
    thickness.additional_notes = "O'Brien's Oak";
    // 24 × 4.60 = 110.40.
    thickness.subtotal = Vtl::Money(110.40);
    // Copied once every field is set, so the two later rows differ from this one only in
    // description and adjustment.
    PlywoodInvoiceRow finish = thickness;
    finish.description = "plywood finish";
    // The flag selects the statement with an adjustment_per_unit column. The subtotal is written
    // as given: it stays $110.40 although 24 × (4.60 + 0.25) would be 116.40.
    finish.has_adjustment_per_unit = true;
    finish.adjustment_per_unit = Vtl::Money(0.25);
    PlywoodInvoiceRow edge = thickness;
    edge.description = "edge tape";
    // This flag brings in the adjustment column instead; with neither flag set, as in the first
    // row, the statement names no adjustment column.
    edge.has_adjustment = true;
    edge.adjustment = Vtl::Money(7.50);
    struct
    {
        std::string sql;
        std::string expected;
    } cases[] = {
        {PlywoodSql::select_plywood_order(0), "SELECT tape_type, spray_type FROM kelvane.plywood_orders WHERE id=NULL"},
        {PlywoodSql::select_plywood_ids(7), "SELECT id FROM kelvane.plywood WHERE plywood_orders_id=7"},
        {PlywoodSql::insert_plywood_order(12), "INSERT INTO kelvane.plywood_orders (orders_id) VALUES (12) RETURNING id"},
        {PlywoodSql::update_plywood_order(7, "see detail", "x'y", esc),
         "UPDATE kelvane.plywood_orders SET tape_type='see detail', spray_type='x''y' WHERE id=7"},
        {PlywoodSql::delete_plywood(7), "DELETE FROM kelvane.plywood WHERE plywood_orders_id=7"},
        {PlywoodSql::insert_plywood(7, "5/8\"", 3, 609.6, 1219.2, esc),
         "INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) VALUES (7, "
         "'5/8\"', 3, 609.600000, 1219.200000) RETURNING id"},
        {PlywoodSql::insert_plywood_details(9, detail, esc),
         "INSERT INTO kelvane.plywood_details (plywood_id, tape_type, spray_type, detail_comment) VALUES (9, "
         "'1L 1W', 'S1S + wrap 2\"', 'it''s''); DROP TABLE kelvane.plywood; --')"},
        {PlywoodSql::insert_invoice_record(5, thickness, esc),
         "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
         "quantity_text, unit_price, unit_text, additional_notes, subtotal) VALUES (5, 'plywood', "
         "'3 x 5/8\" plywood', '24.000000', 'sq ft', '$4.60', '/ sq ft', 'O''Brien''s Oak', '$110.40')"},
        {PlywoodSql::insert_invoice_record(5, finish, esc),
         "INSERT INTO kelvane.invoice_records ( invoices_id, invoice_record_type, description, quantity, "
         "quantity_text, unit_price, unit_text, adjustment_per_unit, additional_notes, subtotal ) VALUES (5, "
         "'plywood', 'plywood finish', '24.000000', 'sq ft', '$4.60', '/ sq ft', '$0.25', 'O''Brien''s Oak', "
         "'$110.40')"},
        {PlywoodSql::insert_invoice_record(5, edge, esc),
         "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
         "quantity_text, unit_price, unit_text, adjustment, additional_notes, subtotal) VALUES (5, 'plywood', "
         "'edge tape', '24.000000', 'sq ft', '$4.60', '/ sq ft', '$7.50', 'O''Brien''s Oak', '$110.40')"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every differing
    // statement.
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.expected);
}
