/*
 * Checks the invoice rules that need neither a window nor a database: how numbers are written,
 * when a unit word is singular and what a row must cost. Each test walks a table of inputs and
 * expected results and streams the case into the failure message, because failures inside a loop
 * all report the same line. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "InvoiceRecords.h"

// The invoice tab writes a quantity to the cent with one decimal at least; the printed pages write it
// as typed.
TEST(InvoiceRules, QuantitiesAreWrittenToTheCent)
{
    // The double nearest to 1.005 lies slightly below it, yet 1.01 is expected, so plainly
    // rounding x * 100 would not do. -0.004 keeps its sign as -0.0 on the tab but becomes a bare 0
    // when printed.
    const struct
    {
        double x;
        const char* text;
        const char* typed;
    } cases[] = {
        {3, "3.0", "3"},          {2.5, "2.5", "2.5"},     {1.005, "1.01", "1.01"}, {0.333, "0.33", "0.33"},
        {-1.5, "-1.5", "-1.5"},   {2.005, "2.01", "2.01"}, {0, "0.0", "0"},         {0.004, "0.0", "0"},
        {-0.004, "-0.0", "0"},    {-3, "-3.0", "-3"},      {10, "10.0", "10"},      {1234.5678, "1234.57", "1234.57"},
        {1234.999, "1235.0", "1235"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::format_rounded_number(c.x), c.text) << c.x;
        EXPECT_EQ(KV::format_typed_number(c.x), c.typed) << c.x;
    }
}

TEST(InvoiceRules, UnitWordsFollowTheQuantity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only exactly 1 is singular; NaN compares unequal to 1 and so takes the plural. The singular
    // drops a final s, which turns "s" into an empty text.
    const struct
    {
        double quantity;
        const char* text;
        const char* expected;
    } cases[] = {
        {3, "door", "doors"},   {1, "doors", "door"},  {0, "door", "doors"},  {1, "door", "door"},
        {2, "doors", "doors"},  {0.999, "door", "doors"}, {nan, "door", "doors"}, {1, "s", ""},
        {1, "sq ft", "sq ft"},  {2, "sq ft", "sq ft"}, {2, "", ""},           {1, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::invoice_quantity_text(c.quantity, c.text), c.expected)
            << "quantity " << c.quantity << " with \"" << c.text << "\"";
}

TEST(InvoiceRules, CostRuleBindsPricedRowsThatAreNotDeleted)
{
    // 2.5 × ($10.00 + $1.50) - $1.00 gives $27.75. The row of quantity -1 stores $5.00 against a
    // computed -$10.00 and still breaks nothing, because an unchecked row cannot break the rule.
    const struct
    {
        const char* what;
        double quantity;
        const char* unit_price;
        const char* per_unit;
        const char* adjustment;
        const char* subtotal;
        bool deleted;
        const char* cost;
        bool checked;
        bool breaks;
    } cases[] = {
        {"a priced row", 2, "$10.00", "$0.00", "$0.00", "$20.00", false, "$20.00", true, false},
        {"a stored cost one dollar short", 2, "$10.00", "$0.00", "$0.00", "$19.00", false, "$20.00", true, true},
        {"quantity, adjustment per unit and adjustment", 2.5, "$10.00", "$1.50", "-$1.00", "$27.75", false, "$27.75", true, false},
        {"a unit price read to the cent", 3, "$0.333", "$0.00", "$0.00", "$0.99", false, "$0.99", true, false},
        {"an amount-only row", 0, "$0.00", "$0.00", "$0.00", "-$19.40", false, "$0.00", false, false},
        {"a negative quantity", -1, "$10.00", "$0.00", "$0.00", "$5.00", false, "-$10.00", false, false},
        {"a deleted row", 2, "$10.00", "$0.00", "$0.00", "$0.00", true, "$0.00", false, false},
    };
    for (const auto& c : cases)
    {
        KV::InvoiceRecordAmounts row;
        row.quantity = c.quantity;
        row.unit_price = Vtl::Money(c.unit_price);
        row.adjustment_per_unit = Vtl::Money(c.per_unit);
        row.adjustment = Vtl::Money(c.adjustment);
        row.subtotal = Vtl::Money(c.subtotal);
        row.manual_delete = c.deleted;
        EXPECT_EQ(KV::invoice_record_cost(row).to_string(), c.cost) << c.what;
        EXPECT_EQ(KV::invoice_record_cost_is_checked(row), c.checked) << c.what;
        EXPECT_EQ(KV::invoice_record_breaks_cost_rule(row), c.breaks) << c.what;
    }
}
