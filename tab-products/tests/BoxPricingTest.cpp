// The price of dovetail boxes without a database: the worked example of an imagined price list with
// its unfinished and remake forms, the edge cases of the counting, the multipliers and the texts.
#include <gtest/gtest.h>

#include <string>

#include "BoxPricing.h"

using namespace KV;

namespace
{
    /// H0 3", W0 and D0 10", B $20.00, P0 $1.00, P1 $0.10, PH $2.00, U −$5.00.
    DtdbPrices example_prices()
    {
        DtdbPrices p;
        p.minimum_height_mm = 76.2;
        p.minimum_width_mm = 254.0;
        p.minimum_depth_mm = 254.0;
        p.build_cost = Vtl::Money(20.0);
        p.base_cost_per_inch_over_minimum = Vtl::Money(1.0);
        p.cost_increase_per_inch_over_minimum = Vtl::Money(0.10);
        p.cost_increase_per_inch_of_height = Vtl::Money(2.0);
        p.adjustment_when_unfinished = Vtl::Money(-5.0);
        return p;
    }

    BoxRec box(double h, double d, double w, int q, bool remake = false)
    {
        BoxRec r;
        r.height_mm = h;
        r.depth_mm = d;
        r.width_mm = w;
        r.quantity = q;
        r.has_detail = remake;
        r.detail.remake = remake;
        return r;
    }
}

TEST(BoxPricing, WorkedExampleAndItsUnfinishedAndRemakeForms)
{
    struct
    {
        const char* what;
        BoxRec line;
        double wood;
        bool retail;
        bool unfinished;
        const char* unit_price;
        const char* adjustment;
        const char* subtotal;
        const char* note;
        const char* unit_text;
    } cases[] = {
        {"finished", box(107.95, 457.2, 361.95, 2), 1.0, false, false, "$35.75", "$0.00", "$71.50",
         "approx. 3 sq ft each", "each"},
        {"unfinished", box(107.95, 457.2, 361.95, 2), 1.0, false, true, "$35.75", "-$5.00", "$61.50",
         "unfinished dtdb", "each"},
        {"remake, also when unfinished", box(107.95, 457.2, 361.95, 2, true), 1.0, false, true, "$35.75", "-$35.75",
         "$0.00", "remake", "each"},
        {"smaller than every minimum: exactly B", box(50.0, 100.0, 100.0, 1), 1.0, false, false, "$20.00", "$0.00",
         "$20.00", "approx. 1 sq ft", ""},
        {"a quarter over eastern maple", box(50.0, 100.0, 100.0, 1), 1.25, false, false, "$25.00", "$0.00",
         "$25.00", "approx. 1 sq ft", ""},
        {"retail at 1.5", box(50.0, 100.0, 100.0, 1), 1.0, true, false, "$30.00", "$0.00", "$30.00",
         "approx. 1 sq ft", ""},
    };
    for (const auto& c : cases)
    {
        const BoxPrice p = price_box(example_prices(), c.line, c.wood, c.retail, 1.5, c.unfinished);
        EXPECT_EQ(p.unit_price.to_string(), c.unit_price) << c.what;
        EXPECT_EQ(p.adjustment.to_string(), c.adjustment) << c.what;
        EXPECT_EQ(p.subtotal.to_string(), c.subtotal) << c.what;
        EXPECT_EQ(p.note, c.note) << c.what;
        EXPECT_EQ(p.unit_text, c.unit_text) << c.what;
    }

    const BoxPrice p = price_box(example_prices(), box(107.95, 457.2, 361.95, 2), 1.0, false, 1.0, false);
    EXPECT_NEAR(p.width_mm, 368.3, 1e-9) << "14 1/4 rounds up to 14 1/2";
    EXPECT_EQ(p.inches_over, 1);
    EXPECT_EQ(p.build_price.to_string(), "$22.00");
    EXPECT_EQ(p.rate.to_string(), "$1.10");
    EXPECT_EQ(p.depth_over_inches, 8.0);
    EXPECT_EQ(p.width_over_inches, 4.5);
}

TEST(BoxPricing, CountsHalfInchesAndHeightInchesAsStated)
{
    struct
    {
        const char* what;
        double height, depth;
        int inches_over;
        double depth_over;
    } cases[] = {
        {"540 mm rounds up to 546.1 and counts 12", 76.2, 540.0, 0, 12.0},
        {"D0 + 1 mm counts the half inch it rounds up to", 76.2, 255.0, 0, 0.5},
        {"1.5 inches over the height: 2", 76.2 + 1.5 * 25.4, 254.0, 2, 0.0},
        {"1.49 inches over the height: 1", 76.2 + 1.49 * 25.4, 254.0, 1, 0.0},
    };
    for (const auto& c : cases)
    {
        const BoxPrice p = price_box(example_prices(), box(c.height, c.depth, 254.0, 1), 1.0, false, 1.0, false);
        EXPECT_EQ(p.inches_over, c.inches_over) << c.what;
        EXPECT_EQ(p.depth_over_inches, c.depth_over) << c.what;
    }

    EXPECT_EQ(dtdb_wood_multiplier(1.2, 1.2), 1.0);
    EXPECT_EQ(dtdb_wood_multiplier(1.0, 1.25), 1.25);
    EXPECT_EQ(dtdb_wood_multiplier(1.3, 1.0), 1.0) << "cheaper wood is not discounted";
    EXPECT_TRUE(is_unfinished_finish("Unfinished"));
    EXPECT_TRUE(is_unfinished_finish("sanded, unfinished"));
    EXPECT_FALSE(is_unfinished_finish("Clear lacquer"));
}
