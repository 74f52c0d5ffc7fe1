// The invoice tab's checks, active rows, cell looks and summary text, the restore cost and the row
// editor's cost rule and statement: plain code, no window and no database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InvoiceChecks.h"
#include "InvoiceRecordEditor.h"

namespace
{
    // Puts `cost` both into the text and into the amount of the row, so the two agree until a test
    // changes one of them. The defaults give an undeleted row with quantity 0 and no unit price,
    // whose cost is then not tied to a price.
    KV::InvoiceRow row(const std::string& type, const std::string& cost, double quantity = 0.0,
                       const std::string& unit_price = "$0.00", bool deleted = false)
    {
        KV::InvoiceRow r;
        r.type = type;
        r.description = type + " row";
        r.subtotal_text = cost;
        r.subtotal = Vtl::Money(cost);
        r.quantity = quantity;
        r.unit_price = Vtl::Money(unit_price);
        r.manual_delete = deleted;
        return r;
    }

    /// Goods worth `goods`, their subtotal, a tax and the total that add up.
    std::vector<KV::InvoiceRow> invoice(const std::string& goods, const std::string& subtotal,
                                        const std::string& tax, const std::string& total)
    {
        // The order is fixed: goods at 0, subtotal at 1, tax at 2, total at 3. The first test
        // overwrites amounts by these positions.
        return {row("door", goods), row("subtotal", subtotal), row("tax", tax), row("total", total)};
    }
}

// In every case that expects a problem a single rule is broken, so the message shows which check
// spoke. Rows with a price must cost what quantity and price give, the subtotal and the total must
// add up, and the total must lie above $0.00 and below $10,000.00.
TEST(InvoiceChecks, TheFirstFailingCheckGivesTheMessage)
{
    // Two pieces at $10.00 make the $20.00 already in the row, so the price rule and both sums
    // hold.
    auto priced = invoice("$20.00", "$20.00", "$1.00", "$21.00");
    priced[0].quantity = 2;
    priced[0].unit_price = Vtl::Money(10);
    auto mispriced = priced;
    // The goods, subtotal and total all drop by one dollar together: 19 = 19 and 19 + 1 = 20. The
    // sums still hold, and only the price rule fails, because 2 x $10.00 is $20.00.
    mispriced[0].subtotal = Vtl::Money(19);
    mispriced[1].subtotal = Vtl::Money(19);
    mispriced[3].subtotal = Vtl::Money(20);
    auto deleted = mispriced;
    // The deleted row keeps quantity 2 and price $10.00 beside a cost of $0.00, which would break
    // the price rule if it were applied. The tax goes up to $10.00 so that the total is not zero
    // and does not trip the check for unusual totals.
    deleted[0].manual_delete = true;
    deleted[0].subtotal = Vtl::Money(0);
    deleted[1].subtotal = Vtl::Money(0);
    deleted[2].subtotal = Vtl::Money(10);
    deleted[3].subtotal = Vtl::Money(10);

    const struct
    {
        const char* name;
        std::vector<KV::InvoiceRow> rows;
        bool problem;
        std::string message;
    } cases[] = {
        {"adds up", invoice("$100.00", "$100.00", "$5.00", "$105.00"), false, ""},
        {"subtotal off by a cent", invoice("$100.01", "$100.00", "$5.00", "$105.00"), true,
         "The subtotal $100.00 does not add up to the expected value of $100.01."},
        {"total off", invoice("$100.00", "$100.00", "$5.00", "$104.00"), true,
         "The total $104.00 does not add up to the expected value of $105.00."},
        {"total $10,000.00", invoice("$9,000.00", "$9,000.00", "$1,000.00", "$10,000.00"), true,
         "Unusual invoice total of $10,000.00."},
        {"total $9,999.99", invoice("$9,000.00", "$9,000.00", "$999.99", "$9,999.99"), false, ""},
        {"total $0.00", invoice("$0.00", "$0.00", "$0.00", "$0.00"), true, "Unusual invoice total of $0.00."},
        {"negative total", invoice("-$5.00", "-$5.00", "$0.00", "-$5.00"), true, "Unusual invoice total of -$5.00."},
        {"no rows", {}, true, "Unusual invoice total of $0.00."},
        {"priced row", priced, false, ""},
        {"stored cost breaks the rule", mispriced, true, "Cost for \"door row\" should be $20.00."},
        {"deleted row is not priced", deleted, false, ""},
    };
    for (const auto& c : cases)
    {
        const auto verdict = KV::check_invoice(c.rows);
        EXPECT_EQ(verdict.problem, c.problem) << c.name;
        // An accepted invoice must also give an empty message, not only a false flag.
        EXPECT_EQ(verdict.message, c.message) << c.name;
    }
}

// Subtotal, tax and total rows count as active even at $0.00, and the tax row even when deleted.
// The other types need a quantity or a cost and must not be deleted; a discount belongs to this
// second group, so a zero discount is inactive.
TEST(InvoiceChecks, ActiveRows)
{
    const struct
    {
        const char* name;
        KV::InvoiceRow row;
        bool active;
    } cases[] = {
        {"priced goods", row("door", "$20.00", 2, "$10.00"), true},
        {"goods of quantity 0 and a cost", row("misc.", "$5.00"), true},
        {"empty row added by hand", row("other", "$0.00"), false},
        {"quantity without cost", row("other", "$0.00", 1), true},
        {"deleted goods", row("door", "$0.00", 2, "$10.00", true), false},
        {"zero subtotal", row("subtotal", "$0.00"), true},
        {"deleted tax", row("tax", "$0.00", 0, "$0.00", true), true},
        {"zero total", row("total", "$0.00"), true},
        {"zero discount", row("discount", "$0.00"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::is_active_invoice_row(c.row), c.active) << c.name;
}

TEST(InvoiceChecks, CellLooks)
{
    namespace col = KV::invoice_column;
    // A zero quantity or unit price is drawn as an empty cell, while a zero cost stays visible as
    // $0.00. Red marks zero and negative numbers, and only in the number columns: a description of
    // "0" is blanked too but stays left-aligned and not red.
    const struct
    {
        int column;
        const char* field;
        const char* text;
        bool right;
        bool red;
    } cases[] = {
        {col::quantity, "0", "", true, true},
        {col::quantity, "2.5", "2.5", true, false},
        {col::unit_price, "$0.00", "", true, true},
        {col::unit_price, "$10.00", "$10.00", true, false},
        {col::adjustment, "-$1.00", "-$1.00", true, true},
        {col::cost, "$0.00", "$0.00", true, true},
        {col::cost, "$12.50", "$12.50", true, false},
        {col::description, "0", "", false, false},
        {col::description, "Shaker door", "Shaker door", false, false},
        {col::quantity_text, "doors", "doors", false, false},
    };
    for (const auto& c : cases)
    {
        const auto look = KV::invoice_cell_look(c.column, c.field);
        EXPECT_EQ(look.text, c.text) << c.column << " " << c.field;
        EXPECT_EQ(look.right_aligned, c.right) << c.column << " " << c.field;
        EXPECT_EQ(look.red, c.red) << c.column << " " << c.field;
    }
}

TEST(InvoiceChecks, TheSummaryLineNamesBothTimesAndANewerOrder)
{
    // The second line begins with a space after the line break, and the remark about a newer order
    // follows two spaces. Both are part of the exact text compared here.
    EXPECT_EQ(KV::invoice_information_text("2026-12-01 10:00:00", "ann@bench", "2026-11-30 09:00:00", false),
              "Invoice was generated on 2026-12-01 10:00:00 by ann@bench.\n Order was last saved on 2026-11-30 09:00:00.");
    EXPECT_EQ(KV::invoice_information_text("2026-12-01 10:00:00", "ann@bench", "2026-12-02 09:00:00", true),
              "Invoice was generated on 2026-12-01 10:00:00 by ann@bench.\n Order was last saved on 2026-12-02 09:00:00."
              "  Order is newer than the invoice.");
}

// The amount is worked out from the price fields first: (10 + 1) x 2 + 0.5 = 22.5. With quantity 0
// the adjustment alone is the amount, here -25, and only when that is zero too does the cost kept
// from before the deletion come back, here 12.34.
TEST(InvoiceChecks, ARestoredRowGetsItsAmountBack)
{
    const struct
    {
        const char* name;
        double quantity;
        double unit_price, per_unit, adjustment, before;
        double expected;
    } cases[] = {
        {"priced row", 3, 10, 0, 0, 30, 30},
        {"priced row with adjustments", 2, 10, 1, 0.5, 0, 22.5},
        {"amount in the adjustment", 0, 0, 0, -25, 0, -25},
        {"amount only in the cost", 0, 0, 0, 0, 12.34, 12.34},
        {"nothing to give back", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::invoice_restored_cost(c.quantity, c.unit_price, c.per_unit, c.adjustment, c.before),
                  Vtl::Money(c.expected))
            << c.name;
}

TEST(InvoiceRecordEditorRules, TheCostFollowsTheFields)
{
    const struct
    {
        const char* name;
        bool deleted;
        double quantity, unit_price, per_unit, adjustment;
        // False means that the rule returns no value because the fields carry no amount;
        // `expected` is not read then. That differs from a computed cost of 0, which the deleted
        // row gets.
        bool computed;
        double expected;
    } cases[] = {
        {"deleted", true, 2, 10, 0, 0, true, 0},
        {"priced", false, 2.5, 10, 1, 0.5, true, 28},
        {"amount only", false, 0, 0, 5, -25, true, -25},
        // A quantity set to 0 does not keep the cost the row had.
        {"quantity 0 with a unit price", false, 0, 10, 0, 3, true, 3},
        {"quantity 0 without adjustment", false, 0, 0, 0, 0, false, 0},
        {"negative quantity", false, -1, 10, 0, 0, true, -10},
        {"negative quantity carrying only an amount", false, -1, 0, 0, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        const auto cost = KV::invoice_editor_cost(c.deleted, c.quantity, Vtl::Money(c.unit_price),
                                                  Vtl::Money(c.per_unit), Vtl::Money(c.adjustment));
        ASSERT_EQ(cost.has_value(), c.computed) << c.name;
        if (cost)
        {
            EXPECT_EQ(*cost, Vtl::Money(c.expected)) << c.name << ": " << cost->to_string();
        }
    }
}

TEST(InvoiceRecordEditorRules, TheSaveStatementEscapesEveryTextAndWritesEveryColumn)
{
    // The cost of 28 fits the other fields, (10 + 1) x 2.5 + 0.5, and the apostrophe in the
    // description is there to exercise the escaping.
    KV::InvoiceRecordEdit edit;
    edit.id = 42;
    edit.type = "other";
    edit.description = "O'Brien's door";
    edit.additional_notes = "note";
    edit.quantity = 2.5;
    edit.quantity_text = "pcs";
    edit.unit_price = 10;
    edit.unit_text = "/ ea";
    edit.adjustment_per_unit = 1;
    edit.adjustment = 0.5;
    edit.cost = 28;
    // Doubles single quotes as SQL string literals need it. Passing the escaping in as a function
    // lets the statement be built without a connection.
    const auto escape = [](const std::string& text) {
        std::string out;
        for (char ch : text)
            out += ch == '\'' ? std::string("''") : std::string(1, ch);
        return out;
    };
    // The whole statement is compared, so a new, dropped or reordered column shows up here.
    // Numbers are written with six decimals, and a row that is not deleted clears its remembered
    // amount.
    EXPECT_EQ(KV::invoice_record_update_sql(edit, "ann@bench", escape),
              "UPDATE kelvane.invoice_records SET ip_address=INET_CLIENT_ADDR(), manual_edit=TRUE, edited=NOW(), "
              "username='ann@bench', manual_delete='FALSE', invoice_record_type='other', description='O''Brien''s door', "
              "additional_notes='note', quantity='2.500000', quantity_text='pcs', unit_price='10.000000', "
              "unit_text='/ ea', adjustment_per_unit='1.000000', adjustment='0.500000', subtotal='28.000000', "
              "subtotal_before_delete=NULL WHERE id=42");
    // In an UPDATE the right-hand sides see the row as it was before the statement. The CASE
    // therefore stores the cost the row still has on its first deletion, and on a later save of an
    // already deleted row keeps the stored amount instead of replacing it with the zero.
    edit.deleted = true;
    const auto deleting = KV::invoice_record_update_sql(edit, "ann@bench", escape);
    EXPECT_NE(deleting.find("manual_delete='TRUE'"), std::string::npos) << deleting;
    EXPECT_NE(deleting.find("subtotal_before_delete=CASE WHEN manual_delete THEN subtotal_before_delete ELSE "
                            "subtotal END WHERE id=42"),
              std::string::npos)
        << deleting;
}
