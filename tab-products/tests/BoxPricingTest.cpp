// The price of dovetail boxes without a database: the worked example of an imagined price list with
// its unfinished and remake forms, the edge cases of the counting, the multipliers and the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BoxPricing.h"
#include "VtlException.h"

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
        // Negative because the adjustment is added to the unit price, so an unfinished box costs
        // $5.00 less.
        p.adjustment_when_unfinished = Vtl::Money(-5.0);
        return p;
    }

    // Sizes go in as height, depth, width. A remake also switches on has_detail, so the line
    // counts as one with custom details.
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
    // For the first box the price is $22.00 + 12.5 × $1.10 = $35.75. Unfinished gives 2 × ($35.75
    // − $5.00) = $61.50, and a remake cancels the whole unit price and wins over unfinished in
    // both adjustment and note. The word "each" appears for two boxes and is left out for one.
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
        // The retail factor 1.5 goes into every case, so the rows with retail off also show that
        // it is ignored there.
        const BoxPrice p = price_box(example_prices(), c.line, c.wood, c.retail, 1.5, c.unfinished);
        EXPECT_EQ(p.unit_price.to_string(), c.unit_price) << c.what;
        EXPECT_EQ(p.adjustment.to_string(), c.adjustment) << c.what;
        EXPECT_EQ(p.subtotal.to_string(), c.subtotal) << c.what;
        EXPECT_EQ(p.note, c.note) << c.what;
        EXPECT_EQ(p.unit_text, c.unit_text) << c.what;
    }

    const BoxPrice p = price_box(example_prices(), box(107.95, 457.2, 361.95, 2), 1.0, false, 1.0, false);
    EXPECT_NEAR(p.width_mm, 368.3, 1e-9) << "14 1/4 rounds up to 14 1/2";
    // 4 1/4" is 1 1/4" over the 3" minimum, which counts as 1; that one inch adds $2.00 to the
    // build cost and $0.10 to the rate.
    EXPECT_EQ(p.inches_over, 1);
    EXPECT_EQ(p.build_price.to_string(), "$22.00");
    EXPECT_EQ(p.rate.to_string(), "$1.10");
    EXPECT_EQ(p.depth_over_inches, 8.0);
    // The width is counted from its rounded size: 14 1/2 − 10 = 4 1/2.
    EXPECT_EQ(p.width_over_inches, 4.5);
}

TEST(BoxPricing, CountsHalfInchesAndHeightInchesAsStated)
{
    // 546.1 mm is 21 1/2", or 11 1/2" over the minimum, yet 12 is expected: in doubles 11.5 * 25.4
    // + 254 lands just below 546.1, so a strict comparison counts one more half inch. Heights go
    // to the nearest whole inch instead, with 1.5 going up to 2.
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
    // The first argument is the wood compared against, the second the box's own; the result stays
    // at 1 when the box's wood has the lower factor.
    EXPECT_EQ(dtdb_wood_multiplier(1.3, 1.0), 1.0) << "cheaper wood is not discounted";
    // The word is found whatever its case and anywhere in the finish text.
    EXPECT_TRUE(is_unfinished_finish("Unfinished"));
    EXPECT_TRUE(is_unfinished_finish("sanded, unfinished"));
    EXPECT_FALSE(is_unfinished_finish("Clear lacquer"));
}

namespace
{
    /// The count as the price list states it, one half inch at a time.
    double counted_half_inches(double mm, double minimum_mm)
    {
        double inches = 0.0;
        // The comparison is strict, so a length at or under the minimum gives 0. For 260 mm over
        // 254 the first test passes and the second, against 266.7, fails, giving 0.5. An infinite
        // length would keep this loop running for good.
        while (mm > inches * 25.4 + minimum_mm)
            inches += 0.5;
        return inches;
    }
}

TEST(BoxPricing, HalfInchCountsEqualTheCountingLoopForEveryLength)
{
    // Lengths on, a hair either side of and between the half-inch bounds, over minimums that are and
    // are not whole half inches, up to the longest size pricing takes.
    std::vector<double> lengths;
    // Each half-inch step is tried up to 400 (5080 mm), then every 37th, which keeps the slow
    // counting loop affordable and still meets odd and even steps.
    for (int k = 0; k <= 7870; k += k < 400 ? 1 : 37)
        for (const double off : {-1e-9, 0.0, 1e-9, 3.3})
            lengths.push_back(k * 12.7 + off);
    for (double mm = 9000.0; mm <= 100000.0; mm += 997.3)
        lengths.push_back(mm);
    lengths.push_back(100000.0);
    std::size_t compared = 0;
    for (const double minimum : {0.0, 254.0, 76.2, 100.0, 3.14159})
    {
        DtdbPrices prices = example_prices();
        prices.minimum_depth_mm = minimum;
        prices.minimum_width_mm = minimum;
        for (const double mm : lengths)
        {
            // One length serves as both depth and width, and the 50 mm height lies under its
            // minimum so that it adds nothing.
            const BoxPrice p = price_box(prices, box(50.0, mm, mm, 1), 1.0, false, 1.0, false);
            // The loop gets the rounded size from the result, not the raw length, because that is
            // what pricing counts. Equality is exact, and the first mismatch ends the test instead
            // of flooding the output.
            ASSERT_EQ(p.depth_over_inches, counted_half_inches(p.depth_mm, minimum)) << mm << " over " << minimum;
            ASSERT_EQ(p.width_over_inches, counted_half_inches(p.width_mm, minimum)) << mm << " over " << minimum;
            ++compared;
        }
    }
    // Guards against a loop that silently compares nothing; the 2501 lengths over five minimums
    // make 12505 comparisons.
    EXPECT_GT(compared, 10000u);
}

TEST(BoxPricing, ASizeThatCannotBePricedIsRefusedAtOnce)
{
    // NaN has its own rows because it compares false with everything, so a plain "greater than the
    // limit" check would let it through. 1e11 mm is about 3.9 billion inches, more than a 32-bit
    // int can hold.
    const struct
    {
        const char* what;
        BoxRec line;
    } cases[] = {
        {"infinite width", box(107.95, 457.2, INFINITY, 1)},
        {"infinite depth", box(107.95, INFINITY, 254.0, 1)},
        {"NaN depth", box(107.95, std::nan(""), 254.0, 1)},
        {"NaN height", box(std::nan(""), 457.2, 254.0, 1)},
        {"huge height", box(1e11, 457.2, 254.0, 1)},
        {"huge width", box(107.95, 457.2, 1e11, 1)},
        {"just over the limit", box(107.95, 457.2, 100000.5, 1)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(price_box(example_prices(), c.line, 1.0, false, 1.0, false), Vtl::Exception) << c.what;
    // The limit itself, 100000 mm, is still priced.
    EXPECT_NO_THROW(price_box(example_prices(), box(107.95, 457.2, 100000.0, 1), 1.0, false, 1.0, false));
}
