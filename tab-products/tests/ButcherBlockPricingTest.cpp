// The price of butcher blocks without a database: the area price by thickness and wood, the minimum
// area per piece, the labour hours of custom details, wide, long and extra-long pieces, the retail
// multiplier, and the rows in their fixed order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ButcherBlockPricing.h"

using namespace KV;

namespace
{
    /// Base $10.00 per inch, wood 1.2, minimum 1.0 sq ft, labour $50.00 an hour, no finish.
    ButcherBlockPriceInputs inputs()
    {
        // With these values a square foot costs 10.00 x 1.25 inches x 1.2 = $15.00. Every test
        // gets a fresh copy and changes only what it is about; the finish prices are left at their
        // defaults.
        ButcherBlockPriceInputs in;
        in.thickness_mm = 31.75;
        in.grain = "edge grain";
        in.wood_name = "Hard Maple";
        // Goes into the notes as given and is not derived from thickness_mm, so the two must be
        // kept in step by hand.
        in.thickness_text = "1 1/4\"";
        in.wood_multiplier = 1.2;
        in.minimum_sf = 1.0;
        in.base_cost_per_inch = Vtl::Money(10.0);
        in.shop_labour = Vtl::Money(50.0);
        return in;
    }

    ButcherBlockRec block(double w, double l, int q)
    {
        ButcherBlockRec r;
        r.width_mm = w;
        r.length_mm = l;
        r.quantity = q;
        return r;
    }

    /// The rows as "description|quantity|quantity text|unit price|unit text|notes", one per line.
    std::string rows(const ButcherBlockPricing& p)
    {
        // The stream prints doubles with six significant digits, which makes the unrounded
        // long-stock area visible: 110.1148 appears as 110.115, while the area row holds 110.11.
        std::ostringstream out;
        for (const auto& r : p.rows)
            out << r.description << "|" << r.quantity << "|" << r.quantity_text << "|" << r.unit_price.to_string()
                << "|" << r.unit_text << "|" << r.additional_notes << "\n";
        return out.str();
    }
}

TEST(ButcherBlockPricing, AreaPriceFollowsTheThicknessRoundedUpToAQuarterInch)
{
    struct
    {
        // 32.0 mm is 1.26 inches and is charged as 1 1/2: 10.00 x 1.5 x 1.2 = $18.00. 38.1 mm is
        // exactly 1 1/2 and must not move up to the next quarter, which would cost $21.00.
        double thickness_mm;
        bool retail;
        const char* price;
    } cases[] = {
        {31.75, false, "$15.00"},  // 1 1/4": $12.50 × 1.2
        {32.0, false, "$18.00"},   // 1.26" rounds up to 1 1/2"
        {33.02, false, "$18.00"},  // 1.3"
        {38.1, false, "$18.00"},
        {0.0, false, "$0.00"},
        {31.75, true, "$22.50"},   // retail × 1.5 on the area price
    };
    for (const auto& c : cases)
    {
        auto in = inputs();
        in.thickness_mm = c.thickness_mm;
        in.retail = c.retail;
        // Set for every case, so the $15.00 of the first one also shows that the multiplier has no
        // effect without the retail flag.
        in.retail_multiplier = 1.5;
        EXPECT_EQ(price_butcher_blocks(in, {block(600, 900, 1)}).price.to_string(), c.price) << c.thickness_mm;
    }
}

TEST(ButcherBlockPricing, RowsOfWorkedOrders)
{
    // The hours are per piece, not per corner: with quantity 2, the 0.5, 0.25 and 1.5 hours become
    // 1, 0.5 and 3, and the four corners do not multiply them.
    ButcherBlockRec corners = block(600, 900, 2);
    corners.has_detail = true;
    corners.detail.round_corners = 4;
    corners.detail.round_corners_hours = 0.5;
    corners.detail.angle_cuts = true;
    corners.detail.angle_cuts_hours = 0.25;
    corners.detail.build_down_long = 2;
    corners.detail.build_down_add_mm = 19.05;
    corners.detail.build_down_hours = 1.5;

    ButcherBlockRec uncounted = block(600, 900, 1);
    uncounted.has_detail = true;
    uncounted.detail.round_corners = 0;  // hours without corners
    uncounted.detail.round_corners_hours = 3;
    uncounted.detail.build_down_long = 2;  // hours without a height
    uncounted.detail.build_down_wide = 2;
    uncounted.detail.build_down_hours = 2;
    // The hours below count only while this flag is set.
    uncounted.detail.angle_cuts = false;
    uncounted.detail.angle_cuts_hours = 1;

    // Keeps all the hours of the line above, so has_detail alone must switch them off.
    ButcherBlockRec cleared = corners;  // details that no longer count
    cleared.has_detail = false;

    // The expected rows follow from these limits: over 30 inches wide adds 1 hour per piece, over
    // 42 another 2 for gluing, over 96 inches long 2 hours, and over 119 the long stock at a
    // quarter of the area price. 1100 x 3100 mm is about 43.3 x 122 inches, so three pieces give
    // 3, 6 and 6 hours, and $15.00 / 4 = $3.75. Rows that would have no hours are left out
    // entirely.
    struct
    {
        const char* name;
        std::vector<ButcherBlockRec> lines;
        const char* expected;
    } cases[] = {
        {"two 300 x 300 pieces raised to the minimum",
         {block(300, 300, 2)},
         "2 x butcher block|2|sq ft|$15.00|/ sq ft|1 1/4\" edge grain Hard Maple\n"},
        {"1100 x 3100, three of them: wide, glued, long and long stock",
         {block(1100, 3100, 3)},
         "3 x butcher block|110.11|sq ft|$15.00|/ sq ft|1 1/4\" edge grain Hard Maple\n"
         "over-width shop labour|3|hours|$50.00|/ hour|\n"
         "glue and sand joints|6|hours|$50.00|/ hour|\n"
         "over-length shop labour|6|hours|$50.00|/ hour|\n"
         "long stock|110.115|sq ft|$3.75|/ sq ft|\n"},
        {"exactly 30 and 42 inches wide and 119 inches long add nothing; 96 inches lies above 96 x 25.4 as doubles compute it",
         {block(762.0, 3022.6, 1), block(1066.8, 2438.4, 1)},
         "2 x butcher block|52.79|sq ft|$15.00|/ sq ft|1 1/4\" edge grain Hard Maple\n"
         "over-width shop labour|1|hours|$50.00|/ hour|\n"
         "over-length shop labour|4|hours|$50.00|/ hour|\n"},
        {"custom details' hours times the quantity",
         {corners},
         "2 x butcher block|11.63|sq ft|$15.00|/ sq ft|1 1/4\" edge grain Hard Maple\n"
         "round corners shop labour|1|hours|$50.00|/ hour|\n"
         "custom angle cut shop labour|0.5|hours|$50.00|/ hour|\n"
         "edge build down shop labour|3|hours|$50.00|/ hour|\n"},
        {"hours that do not count and details that were cleared",
         {uncounted, cleared},
         "3 x butcher block|17.44|sq ft|$15.00|/ sq ft|1 1/4\" edge grain Hard Maple\n"},
        {"no complete line", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(price_butcher_blocks(inputs(), c.lines)), c.expected) << c.name;
}

TEST(ButcherBlockPricing, FinishRowsUseTheRoundedAreaAndRetailSparesTheLabour)
{
    auto in = inputs();
    // The finish rows charge twice these prices: 1.25 becomes $2.50 and 0.40 becomes $0.80, and
    // retail then makes them $3.75 and $1.20.
    in.finish_per_sq_ft = Vtl::Money(1.25);
    in.finish_detail_per_sq_ft = Vtl::Money(0.40);
    in.finish_name = "Clear Lacquer";
    in.finish_detail_name = "Glaze";

    // No complete line: both finish rows with quantity 0, nothing else.
    EXPECT_EQ(rows(price_butcher_blocks(in, {})),
              "butcher block finish|0|sq ft|$2.50|/ sq ft|Clear Lacquer\n"
              "butcher block finish detail|0|sq ft|$0.80|/ sq ft|Glaze\n");

    // Retail: area, finish, detail and so long stock multiplied; the hourly rate not.
    in.retail = true;
    in.retail_multiplier = 1.5;
    // About 31.5 x 122 inches: wide enough for the extra hour but not for gluing, and long enough
    // for long stock. That costs a quarter of the retail area price, 22.50 / 4 = 5.625, shown as
    // $5.63.
    const auto p = price_butcher_blocks(in, {block(800, 3100, 1)});
    EXPECT_EQ(rows(p),
              "1 x butcher block|26.69|sq ft|$22.50|/ sq ft|1 1/4\" edge grain Hard Maple\n"
              "butcher block finish|26.69|sq ft|$3.75|/ sq ft|Clear Lacquer\n"
              "butcher block finish detail|26.69|sq ft|$1.20|/ sq ft|Glaze\n"
              "over-width shop labour|1|hours|$50.00|/ hour|\n"
              "over-length shop labour|2|hours|$50.00|/ hour|\n"
              "long stock|26.6945|sq ft|$5.63|/ sq ft|\n");
    EXPECT_NEAR(p.long_area, 800.0 * 3100.0 / 92903.04, 1e-12) << "long stock keeps the unrounded area";
    // The only piece is long stock, so both areas are the same, and p.area is unrounded although
    // its row shows 26.69.
    EXPECT_NEAR(p.area, p.long_area, 1e-12);
}
