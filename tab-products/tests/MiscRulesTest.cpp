// The miscellaneous items' rules without a window or a database: what a new line takes from its item,
// the cost the editor keeps, the save's warnings, the table's texts, the invoice rows and their
// statements, and the list of the printed comment boxes.
#include <gtest/gtest.h>

#include "InvoiceRecords.h"
#include "MiscPricing.h"
#include "MiscRules.h"
#include "MiscStatements.h"
#include "SqlQuoting.h"

using namespace KV;

namespace
{
    // Money comes in as text, so an amount such as "0.004" can be given exactly as typed. The cost
    // goes straight into subtotal and is never worked out here, which lets a test build a line
    // whose cost disagrees with its price. The item id is fixed at 7, and a test that needs
    // another id, a quantity text or a unit text sets it afterwards.
    MiscOrderRec line(double quantity, const char* unit_price, const char* cost, const char* comments = "")
    {
        MiscOrderRec l;
        l.misc_items_id = 7;
        l.quantity = quantity;
        l.unit_price = Vtl::Money(unit_price);
        l.subtotal = Vtl::Money(cost);
        l.comments = comments;
        return l;
    }

    using KVTest::esc;
}

TEST(MiscRules, ANewLineTakesItsQuantityTextFromTheUnitAndItsNotesFromTheFinishForPaintAndStain)
{
    // Only a leading "per " or "/ " counts, in either case, and the space is part of it: "/ door"
    // gives "door" but "/door" gives nothing. The rest keeps its own case, as "Sheet" shows, and a
    // "per" further on, as in "hourly per hour", is ignored.
    const struct
    {
        const char* unit;
        const char* quantity_text;
    } units[] = {
        {"per hour", "hour"}, {"Per Sheet", "Sheet"}, {"/ door", "door"}, {"each", ""},
        {"/door", ""},        {"per", ""},            {"", ""},           {"hourly per hour", ""},
    };
    for (const auto& c : units)
        EXPECT_EQ(misc_quantity_text_from_unit(c.unit), c.quantity_text) << c.unit;

    // The match looks for paint or stain anywhere in the category and ignores case, so the plural
    // "paints and stains" counts too. A word broken by a space, "Stai n", does not.
    const struct
    {
        const char* category;
        bool takes_finish;
    } categories[] = {{"Stain", true}, {"Touch-up PAINT", true}, {"paints and stains", true},
                      {"Hardware", false}, {"", false}, {"Stai n", false}};
    for (const auto& c : categories)
        EXPECT_EQ(misc_category_takes_finish(c.category), c.takes_finish) << c.category;
}

// A unit price of 0 yields no computed cost, so a typed amount survives; with a price, even a
// quantity of 0 yields one. Agreement is a separate question: 2 at $0 with a cost of $12.00 has
// nothing computed and still disagrees. Products are compared to the cent, and negative prices or
// quantities follow the same arithmetic.
TEST(MiscRules, TheEditorKeepsTheCostAtUnitPriceTimesQuantityAndMarksACostThatDisagrees)
{
    const struct
    {
        double quantity;
        const char* unit_price;
        const char* cost;
        const char* computed;  // nullptr: the field keeps what it shows
        bool agrees;
    } cases[] = {
        {3, "2.50", "0", "$7.50", false},
        {3, "2.50", "7.50", "$7.50", true},
        {0, "0", "10.00", nullptr, false},
        // A quantity of 0 costs nothing: the old cost does not stay behind.
        {0, "5.00", "0", "$0.00", true},
        {0, "6.50", "6.50", "$0.00", false},
        {2, "5.00", "12.00", "$10.00", false},
        {2, "0", "12.00", nullptr, false},
        {1.5, "3.33", "5.00", "$5.00", true},  // 4.995 to the cent
        {2, "-5.00", "-10.00", "-$10.00", true},
        {-1, "5.00", "-5.00", "-$5.00", true},
    };
    for (const auto& c : cases)
    {
        const auto computed = misc_editor_cost(c.quantity, Vtl::Money(c.unit_price));
        // Both sides turn a missing value into "-", so a cost computed where none is due fails
        // with readable text and no empty optional is read.
        EXPECT_EQ(computed ? computed->to_string() : std::string("-"), c.computed ? c.computed : "-")
            << c.quantity << " × " << c.unit_price;
        EXPECT_EQ(misc_cost_agrees(c.quantity, Vtl::Money(c.unit_price), Vtl::Money(c.cost)), c.agrees)
            << c.quantity << " × " << c.unit_price << " against " << c.cost;
    }
}

// The warning depends first on the cost: a line with a cost other than zero passes, even the
// -$20.00 one with no quantity or price. At zero cost the line is called empty if its quantity or
// its unit price is 0, and gets the subtotal text only if both are set. A cost of 0.004 counts as
// zero because it shows as $0.00.
TEST(MiscRules, ASaveWarnsOfEveryLineWithoutCostNamingItsCategory)
{
    const struct
    {
        MiscOrderRec line;
        const char* warning;  // nullptr: none
    } cases[] = {
        {line(0, "0", "0"), "Miscellaneous item (Hardware) is empty."},
        {line(0, "5.00", "0"), "Miscellaneous item (Hardware) is empty."},
        {line(2, "0", "0"), "Miscellaneous item (Hardware) is empty."},
        {line(2, "5.00", "0"), "Miscellaneous item (Hardware) subtotal is $0.00."},
        {line(2, "5.00", "0.004"), "Miscellaneous item (Hardware) subtotal is $0.00."},
        {line(2, "5.00", "10.00"), nullptr},
        {line(0, "0", "-20.00"), nullptr},
    };
    for (const auto& c : cases)
    {
        const auto warning = misc_save_warning(c.line, "Hardware");
        EXPECT_EQ(warning.value_or("-"), c.warning ? c.warning : "-")
            << c.line.quantity << " at " << c.line.unit_price.to_string() << ", " << c.line.subtotal.to_string();
    }
}

TEST(MiscRules, TheTableShowsTheLineAndItsCatalogueItem)
{
    // The two shift counts differ on purpose: 2 must print as "2" while 0 must leave its cell
    // blank. The two flags are set so that their cells show "hidden" and "count".
    MiscItemRec item;
    item.name = "Hinge";
    item.show_in_comment_box = false;
    item.count_in_schedule = true;
    item.assembly_shifts = 2;
    item.custom_shifts = 0;
    auto l = line(2, "1234.5", "2469", "left side");
    l.quantity_text = "boxes";
    l.unit_text = "each";
    const char* expected[] = {"Hardware", "Hinge", "left side", "2.0",  "boxes", "$1,234.50", "each",
                              "$2,469.00", "hidden", "count",   "2",    ""};
    // Column numbers start at 1 and the array at 0, hence the column - 1. Number 13 lies past the
    // last column and must give an empty text.
    for (int column = 1; column <= 12; ++column)
        EXPECT_EQ(misc_cell_text(l, item, "Hardware", column), expected[column - 1]) << "column " << column;
    EXPECT_EQ(misc_cell_text(l, item, "Hardware", 13), "");

    const MiscItemRec shown;  // an item the cache does not hold: shown in the comment box, not counted
    // Looking up id 99 in an empty map must still give an item that can be read, one with a blank
    // name.
    EXPECT_EQ(misc_cell_text(l, find_misc_item({}, 99), "", 2), "");
    EXPECT_EQ(misc_cell_text(l, shown, "", 9), "");
}

// Every row keeps the invoice's cost rule wherever the rule binds it (quantity above 0), so that the
// invoice tab neither flags it nor loses its amount in a recalculation.
TEST(MiscPricing, EachLineGivesOneRowThatObeysTheInvoiceCostRule)
{
    // A negative unit price moves to the adjustment per unit, and a negative amount without a
    // price moves to the adjustment; both get the note "discount" unless the line has notes of its
    // own. A typed cost without a price also lands in the adjustment when there is a quantity:
    // $10.00 × 1.35 gives $13.50 there.
    const struct
    {
        const char* name;
        MiscOrderRec line;
        double multiplier;
        double quantity;
        const char* unit_price;
        const char* adjustment_per_unit;
        const char* adjustment;
        const char* cost;
        const char* notes;
    } cases[] = {
        {"retail sale", line(2, "10.00", "0"), 1.25, 2, "$12.50", "$0.00", "$0.00", "$25.00", ""},
        {"stored cost not used", line(3, "2.50", "99.00"), 1, 3, "$2.50", "$0.00", "$0.00", "$7.50", ""},
        {"negative unit price", line(2, "-5.00", "0"), 1, 2, "$0.00", "-$5.00", "$0.00", "-$10.00", "discount"},
        {"negative amount", line(0, "0", "-20.00"), 1, 0, "$0.00", "$0.00", "-$20.00", "-$20.00", "discount"},
        {"negative amount with quantity", line(3, "0", "-20.00"), 1, 0, "$0.00", "$0.00", "-$20.00", "-$20.00",
         "discount"},
        {"amount only", line(0, "0", "15.00"), 1, 0, "$0.00", "$0.00", "$0.00", "$15.00", ""},
        {"typed cost without unit price", line(2, "0", "15.00"), 1, 2, "$0.00", "$0.00", "$15.00", "$15.00", ""},
        {"typed cost without unit price, retail", line(1, "0", "10.00"), 1.35, 1, "$0.00", "$0.00", "$13.50",
         "$13.50", ""},
        {"notes kept", line(2, "-5.00", "0", "credit"), 1, 2, "$0.00", "-$5.00", "$0.00", "-$10.00", "credit"},
        {"nothing", line(0, "0", "0"), 1, 0, "$0.00", "$0.00", "$0.00", "$0.00", ""},
    };
    for (const auto& c : cases)
    {
        // The multiplier applies to the unit price before the quantity: $10.00 × 1.25 is $12.50,
        // and two of them cost $25.00. Where a unit price exists the stored cost is ignored, so 3
        // at $2.50 gives $7.50 and not the $99.00 on the line.
        const auto row = price_misc_line(c.line, c.multiplier);
        EXPECT_EQ(row.quantity, c.quantity) << c.name;
        EXPECT_EQ(row.unit_price.to_string(), c.unit_price) << c.name;
        EXPECT_EQ(row.adjustment_per_unit.to_string(), c.adjustment_per_unit) << c.name;
        EXPECT_EQ(row.adjustment.to_string(), c.adjustment) << c.name;
        EXPECT_EQ(row.cost.to_string(), c.cost) << c.name;
        EXPECT_EQ(row.notes, c.notes) << c.name;

        // The finished row is fed to the invoice's own check, so the two cannot drift apart
        // unnoticed. For the discount of $5.00 on 2 pieces, (0 - 5) × 2 + 0 is -$10.00. The
        // "amount only" row, $15.00 with nothing to add up to it, passes because its quantity is
        // 0.
        InvoiceRecordAmounts amounts;
        amounts.quantity = row.quantity;
        amounts.unit_price = row.unit_price;
        amounts.adjustment_per_unit = row.adjustment_per_unit;
        amounts.adjustment = row.adjustment;
        amounts.subtotal = row.cost;
        EXPECT_FALSE(invoice_record_breaks_cost_rule(amounts)) << c.name;
    }
}

TEST(MiscStatements, LinesAndInvoiceRowsAreWrittenWithEveryTextQuoted)
{
    auto l = line(2.5, "1234.5", "3086.25", "it's");
    l.quantity_text = "o'clock";
    l.unit_text = "per 'unit'";
    // The expected text is compared whole, spacing included. Quantities carry six decimals, money
    // is written as quoted text with its dollar sign and thousands comma, and each apostrophe in a
    // text is doubled.
    EXPECT_EQ(MiscSql::insert_line(42, l, esc),
              "INSERT INTO kelvane.misc_orders (orders_id,misc_items_id,comments,quantity,quantity_text,unit_price,"
              "unit_text,subtotal) VALUES (42,  7,  'it''s', 2.500000,  'o''clock', '$1,234.50', 'per ''unit''', "
              "'$3,086.25')");
    // An item id of 0 means no item and must be written as NULL, not as the number 0.
    l.misc_items_id = 0;
    EXPECT_NE(MiscSql::insert_line(42, l, esc).find("VALUES (42,  NULL,"), std::string::npos);

    const auto row = price_misc_line(line(2, "-5.00", "0", "Bob's"), 1);
    EXPECT_EQ(MiscSql::insert_invoice_record(9, "Hinge 'soft'", row, esc),
              "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
              "quantity_text, unit_price, unit_text, adjustment_per_unit, adjustment, additional_notes, subtotal) "
              "VALUES (9,  'misc.', 'Hinge ''soft''', 2.000000,  '', '$0.00', '', '-$5.00', '$0.00', 'Bob''s', "
              "'-$10.00')");
    EXPECT_EQ(MiscSql::select_lines(42), "SELECT * FROM kelvane.misc_orders WHERE orders_id=42 ORDER BY id");
    EXPECT_EQ(MiscSql::delete_lines(42), "DELETE FROM kelvane.misc_orders WHERE orders_id=42");
}

TEST(MiscRules, TheCommentBoxListsTheLinesOfItemsMarkedForIt)
{
    // Indexing the map creates each item with its defaults, so items 7, 8 and 10 are shown without
    // setting the flag. Item 10 exists but has a blank name, which is a different case from a
    // hidden item.
    std::map<std::uint64_t, MiscItemRec> items;
    items[7].name = "Hinge";
    items[8].name = "Rush <fee>";
    items[9].name = "Hidden";
    items[9].show_in_comment_box = false;
    items[10].name = "";

    // The line is taken by value, so the temporary from line() is copied or moved, changed and
    // handed back; its fixed item id 7 is replaced here.
    auto with_text = [](MiscOrderRec l, std::uint64_t item, const char* quantity_text) {
        l.misc_items_id = item;
        l.quantity_text = quantity_text;
        return l;
    };
    // A quantity of 0 is left out and others print without trailing zeros. The times sign appears
    // if there is a quantity or a quantity text, and the colon only between a name and notes. No
    // lines at all give no markup, whereas lines that are all hidden still give an empty list.
    const struct
    {
        const char* name;
        std::vector<MiscOrderRec> lines;
        const char* html;
    } cases[] = {
        {"no lines", {}, ""},
        {"quantity, text, name and notes", {with_text(line(2, "5", "10", "left side"), 7, "boxes")},
         "\r\n<ul>\r\n<li>2 boxes &times; Hinge: left side</li>\r\n</ul>\r\n"},
        {"only the name", {with_text(line(0, "0", "0"), 7, "")}, "\r\n<ul>\r\n<li>Hinge</li>\r\n</ul>\r\n"},
        {"no quantity but a text", {with_text(line(0, "0", "0"), 7, "set")},
         "\r\n<ul>\r\n<li>set &times; Hinge</li>\r\n</ul>\r\n"},
        {"quantity without text", {with_text(line(1.5, "0", "0"), 8, "")},
         "\r\n<ul>\r\n<li>1.5 &times; Rush &lt;fee&gt;</li>\r\n</ul>\r\n"},
        {"notes without a name", {with_text(line(0, "0", "0", "call first"), 10, "")},
         "\r\n<ul>\r\n<li>call first</li>\r\n</ul>\r\n"},
        {"only hidden items", {with_text(line(1, "0", "0"), 9, "")}, "\r\n<ul>\r\n</ul>\r\n"},
        {"hidden among shown", {with_text(line(1, "0", "0"), 9, ""), with_text(line(0, "0", "0"), 7, "")},
         "\r\n<ul>\r\n<li>Hinge</li>\r\n</ul>\r\n"},
    };
    for (const auto& c : cases)
    {
        // Starting from "before" shows that the function adds to the text it is given and does not
        // replace it.
        std::string text = "before";
        append_misc_list_html(text, c.lines, items);
        EXPECT_EQ(text, std::string("before") + c.html) << c.name;
    }
}
