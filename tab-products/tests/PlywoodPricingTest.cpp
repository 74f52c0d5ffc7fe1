// The plywood invoice rows from a tab's parts, without a window or a database: the measures of each
// part and the money of the thickness, finish, finish-detail and edge-tape rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVUtilities.h"
#include "PlywoodPricing.h"
#include "VtlMeasurement.h"
#include "VtlText.h"
#include "Inches.h"

using namespace KV;

namespace
{
    using product_test::inch;

    // Takes inches, width before length, and stores millimetres. The quantity multiplies the
    // measures: three pieces of 8 sq ft make 24.
    PlywoodPart part(const char* type, double width_in, double length_in, int q, const char* tape, const char* spray)
    {
        return {type, width_in * inch, length_in * inch, q, tape, spray};
    }

    // Derives the price table's keys from the same type texts that the parts carry, so no
    // thickness has to be written in millimetres by hand.
    double thickness(const char* type)
    {
        double mm = 0.0;
        Vtl::measurementToMm(type, mm);
        return mm;
    }

    // The base prices leave the finish detail cost unset, and the cases that use them unchanged
    // expect no finish detail row. Tests copy this set and change single fields.
    PlywoodPrices sample_prices()
    {
        PlywoodPrices p;
        p.per_thickness = {{thickness("5/8\""), Vtl::Money(4.60)},
                           {thickness("3/4\""), Vtl::Money(5.25)},
                           {thickness("1/4\""), Vtl::Money(2.75)}};
        p.finish_cost = Vtl::Money(2.00);
        p.edge_tape_per_foot = Vtl::Money(0.50);
        p.edge_tape_minimum = Vtl::Money(25.50);
        p.wood_name = "Red Oak";
        p.finish_name = "Clear Lacquer";
        p.finish_detail_name = "Glaze";
        return p;
    }

    /// Each row as "description | quantity | unit price | adjustment per unit | adjustment | notes |
    /// subtotal".
    std::vector<std::string> rows_of(const std::vector<PlywoodPart>& parts, double msf, const PlywoodPrices& prices)
    {
        // The parts are all added to one total before any row is made, because parts of the same
        // type share a row and the edge-tape minimum applies to the whole order.
        PlywoodTotals totals;
        for (const auto& p : parts)
            add_plywood_part(totals, p, measure_plywood_part(p, msf));
        std::vector<std::string> rows;
        // An adjustment whose flag is off prints as "-", which keeps a missing adjustment apart
        // from one of $0.00.
        for (const auto& r : plywood_invoice_rows(totals, prices, [](double mm) { return Vtl::mmToText(mm, 4); }))
            rows.push_back(r.description + " | " + double_to_fixed_text(r.quantity) + " " + r.quantity_text + " | "
                           + r.unit_price.to_string() + " " + r.unit_text + " | "
                           + (r.has_adjustment_per_unit ? r.adjustment_per_unit.to_string() : "-") + " | "
                           + (r.has_adjustment ? r.adjustment.to_string() : "-") + " | " + r.additional_notes
                           + " | " + r.subtotal.to_string());
        return rows;
    }
}

TEST(PlywoodPricing, RowsOfWholeOrders)
{
    const PlywoodPrices prices = sample_prices();
    // The detail cost is set on purpose: it shows that a finish cost of zero suppresses the detail
    // row too.
    PlywoodPrices no_finish = prices;
    no_finish.finish_cost = Vtl::Money();
    no_finish.finish_detail_cost = Vtl::Money(1.00);
    PlywoodPrices with_detail = prices;
    with_detail.finish_detail_cost = Vtl::Money(0.75);
    with_detail.finish_adjustment = Vtl::Money(0.25);
    // Copied from with_detail, so the multiplier meets both a detail cost and an adjustment. The
    // detail price becomes 0.75 x 1.5 = 1.125, rounded to $1.13, and that rounded price is
    // multiplied: 8 x 1.13 = $9.04.
    PlywoodPrices retail = with_detail;
    retail.retail = true;
    retail.retail_multiplier = 1.5;
    // A 24-inch taped edge is 2 ft and costs $1.00, so a minimum of $3.00 gives an adjustment of
    // $2.00.
    PlywoodPrices low_minimum = prices;
    low_minimum.edge_tape_minimum = Vtl::Money(3.00);
    // Subtotals come from the rounded quantity: the wrap of 24 x 2 inches is 48 / 144 = 0.33 sq
    // ft, and 2.33 x $2.00 is $4.66, where the unrounded area would give $4.67. Areas are rounded
    // after adding: two 10 x 10 pieces make 1.39 sq ft, not 2 x 0.69 = 1.38. Thickness rows run
    // from thin to thick whatever the order of the parts, followed by finish, finish detail and
    // edge tape.
    struct
    {
        const char* what;
        std::vector<PlywoodPart> parts;
        // The smallest area charged for a piece, in square feet. A 20 x 8 piece has 160 / 144 =
        // 1.11 sq ft and is charged 2; with 0.0 the measured area stands.
        double msf;
        // The finish adjustment is added to the unit price before multiplying: 160 x (2.00 + 0.25)
        // = $360.00, and at retail 8 x (3.00 + 0.25) = $26.00. The tape adjustment is instead a
        // lump sum that lifts the row to the minimum, and it stays $0.00 when there is no tape.
        PlywoodPrices prices;
        std::vector<std::string> rows;
    } cases[] = {
        {"three 24 x 48 of 5/8\", tape all, S1S: 36 ft of tape at $0.50 raised to the $25.50 minimum",
         {part("5/8\"", 24, 48, 3, "all", "S1S")},
         1.0,
         prices,
         {"3 x 5/8\" plywood | 24.000000 sq ft | $4.60 / sq ft | - | - | Red Oak | $110.40",
          "plywood finish | 24.000000 sq ft | $2.00 / sq ft | $0.00 | - | Clear Lacquer | $48.00",
          "edge tape | 36.000000 lin. ft | $0.50 / lin. ft | - | $7.50 | minimum $25 | $25.50"}},
        {"no complete part: a finish and an edge-tape row of nothing, no thickness row",
         {},
         1.0,
         prices,
         {"plywood finish | 0.000000 sq ft | $2.00 / sq ft | $0.00 | - | Clear Lacquer | $0.00",
          "edge tape | 0.000000 lin. ft | $0.50 / lin. ft | - | $0.00 |  | $0.00"}},
        {"20 x 8 with a minimum of 2 sq ft is charged 2; S1S sprays those 2",
         {part("5/8\"", 20, 8, 1, "none", "S1S")},
         2.0,
         prices,
         {"1 x 5/8\" plywood | 2.000000 sq ft | $4.60 / sq ft | - | - | Red Oak | $9.20",
          "plywood finish | 2.000000 sq ft | $2.00 / sq ft | $0.00 | - | Clear Lacquer | $4.00",
          "edge tape | 0.000000 lin. ft | $0.50 / lin. ft | - | $0.00 |  | $0.00"}},
        {"12.1 inches count as 12.5; two widths of one type share a row, rounded once after adding",
         {part("3/4\"", 12, 12.1, 1, "none", "none"), part("3/4\"", 11.9, 12, 1, "none", "none"),
          part("1/4\"", 10, 10, 2, "none", "none")},
         0.0,
         prices,
         {"2 x 1/4\" plywood | 1.390000 sq ft | $2.75 / sq ft | - | - | Red Oak | $3.82",
          "2 x 3/4\" plywood | 2.040000 sq ft | $5.25 / sq ft | - | - | Red Oak | $10.71",
          "plywood finish | 0.000000 sq ft | $2.00 / sq ft | $0.00 | - | Clear Lacquer | $0.00",
          "edge tape | 0.000000 lin. ft | $0.50 / lin. ft | - | $0.00 |  | $0.00"}},
        {"a spray with a wrap on an untaped part counts only the sprayed side",
         {part("5/8\"", 12, 12, 1, "none", "S1S + wrap 2\"")},
         1.0,
         prices,
         {"1 x 5/8\" plywood | 1.000000 sq ft | $4.60 / sq ft | - | - | Red Oak | $4.60",
          "plywood finish | 1.000000 sq ft | $2.00 / sq ft | $0.00 | - | Clear Lacquer | $2.00",
          "edge tape | 0.000000 lin. ft | $0.50 / lin. ft | - | $0.00 |  | $0.00"}},
        {"the wrap follows the taped edges: 1L of 24\" wrapped 2\" adds 1/3 sq ft; below the minimum",
         {part("5/8\"", 12, 24, 1, "1L", "S1S + wrap 2\"")},
         1.0,
         low_minimum,
         {"1 x 5/8\" plywood | 2.000000 sq ft | $4.60 / sq ft | - | - | Red Oak | $9.20",
          "plywood finish | 2.330000 sq ft | $2.00 / sq ft | $0.00 | - | Clear Lacquer | $4.66",
          "edge tape | 2.000000 lin. ft | $0.50 / lin. ft | - | $2.00 | minimum $3 | $3.00"}},
        {"a finish that costs nothing: quantity 0 and no detail row, even with a detail cost",
         {part("5/8\"", 12, 12, 1, "none", "S2S")},
         1.0,
         no_finish,
         {"1 x 5/8\" plywood | 1.000000 sq ft | $4.60 / sq ft | - | - | Red Oak | $4.60",
          "plywood finish | 0.000000 sq ft | $0.00 / sq ft | $0.00 | - | Clear Lacquer | $0.00",
          "edge tape | 0.000000 lin. ft | $0.50 / lin. ft | - | $0.00 |  | $0.00"}},
        {"finish detail and adjustment; tape 2W 2L measures as all; above the minimum",
         {part("5/8\"", 24, 48, 10, "2W 2L", "S2S")},
         1.0,
         with_detail,
         {"10 x 5/8\" plywood | 80.000000 sq ft | $4.60 / sq ft | - | - | Red Oak | $368.00",
          "plywood finish | 160.000000 sq ft | $2.00 / sq ft | $0.25 | - | Clear Lacquer | $360.00",
          "plywood finish detail | 160.000000 sq ft | $0.75 / sq ft | - | - | Glaze | $120.00",
          "edge tape | 120.000000 lin. ft | $0.50 / lin. ft | - | $0.00 |  | $60.00"}},
        {"retail: the prices times 1.5, not the adjustment nor the minimum",
         {part("5/8\"", 24, 48, 1, "1W", "S1S")},
         1.0,
         retail,
         {"1 x 5/8\" plywood | 8.000000 sq ft | $6.90 / sq ft | - | - | Red Oak | $55.20",
          "plywood finish | 8.000000 sq ft | $3.00 / sq ft | $0.25 | - | Clear Lacquer | $26.00",
          "plywood finish detail | 8.000000 sq ft | $1.13 / sq ft | - | - | Glaze | $9.04",
          "edge tape | 2.000000 lin. ft | $0.75 / lin. ft | - | $24.00 | minimum $25 | $25.50"}},
    };
    // Comparing whole lists makes a missing, extra or misplaced row fail as well as a wrong
    // amount.
    for (const auto& c : cases)
        EXPECT_EQ(rows_of(c.parts, c.msf, c.prices), c.rows) << c.what;
}

// The piece is 10 inches wide and 30 long, so a mistaken side shows in the sum: an L adds 30 and a
// W adds 10, as in 1L 2W = 30 + 20 = 50.
TEST(PlywoodPricing, EdgeTapeOfATapeText)
{
    struct
    {
        const char* tape;
        // The "see detail" text measures 0 here, although plywood_has_edge_tape answers true when
        // it is the tab's tape.
        double edge_in;
    } cases[] = {
        {"all", 2 * 10 + 2 * 30}, {"2W 2L", 80}, {"none", 0},   {"see detail", 0}, {"1L", 30},
        {"2L", 60},               {"1W", 10},    {"2W", 20},    {"1L 1W", 40},     {"1L 2W", 50},
        {"2L 1W", 70},
    };
    // Compared with a few units of rounding allowed, since both sides are products of
    // floating-point factors.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(plywood_edge_mm(c.tape, 10 * inch, 30 * inch), c.edge_in * inch) << c.tape;
    EXPECT_EQ(mm_to_feet(12 * inch), 1.0);
    // Feet are rounded to two decimals: 100 / 304.8 = 0.328 becomes 0.33. The exact comparison
    // relies on that rounding.
    EXPECT_EQ(mm_to_feet(100.0), 0.33);
}
