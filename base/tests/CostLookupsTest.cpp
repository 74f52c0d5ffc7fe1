/*
 * Checks which cost row or price the lookups settle on when several rows, or none, fit a request.
 * Each fixture test fills the global KV caches through small row builders, calls the KV getters
 * and compares the row id or the Money that comes back; a row's id is also its cache key, so the
 * id tells which fallback was taken. The caches are shared by the whole process, which is why they
 * are emptied around each test. The box responder records message boxes, so a test can tell a
 * silent fallback from a failure that was shown.
 */
#include <gtest/gtest.h>

#include "KVCostLookups.h"
#include "KVDialogs.h"
#include "KVLookupCaches.h"
#include "VtlException.h"

namespace
{
    // Ids of the small world the tests price in.
    constexpr std::uint64_t customer = 40;
    // No id here is 0, because 0 has its own meaning: a customers_id of 0 marks a default row, and
    // a returned record with id 0 means nothing was found.
    constexpr std::uint64_t cherry = 1, oak = 2, walnut = 3;
    constexpr std::uint64_t lacquer = 11, unfinished = 12, stain = 13, paint = 14, fixed_paint = 15;
    constexpr std::uint64_t glaze = 21;

    /// Lookup caches filled per test and emptied afterwards; boxes answered and recorded.
    class CostLookups : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Emptied before filling as well as in TearDown, so that rows left by other tests in
            // the same process cannot take part in these lookups.
            KV::clear_lookup_caches();
            KV::wood_types[cherry].name = "Cherry";
            KV::wood_types[oak].name = "Red Oak";
            KV::wood_types[walnut].name = "Walnut";
            KV::finish_types[lacquer].name = "Clear Lacquer";
            KV::finish_types[unfinished].name = "Unfinished";
            // A fin_type of 1 selects the customer's stain adjustment and 2 the paint adjustment.
            // The third entry equals paint except for can_be_adjusted, so the $0 expected for it
            // can only come from that flag.
            finish_type(stain, "Stain", 1, true);
            finish_type(paint, "Paint", 2, true);
            finish_type(fixed_paint, "Fixed Paint", 2, false);
            KV::customers[customer].name = "Acme Cabinets";
            KV::customers[customer].adjustment_5_8_plywood_stain = Vtl::Money(1.25);
            KV::customers[customer].adjustment_5_8_plywood_paint = Vtl::Money(2.5);
        }

        void TearDown() override { KV::clear_lookup_caches(); }

        static void finish_type(std::uint64_t id, const char* name, int fin_type, bool can_be_adjusted)
        {
            auto& rec = KV::finish_types[id];
            rec.id = id;
            rec.name = name;
            rec.fin_type = fin_type;
            rec.can_be_adjusted = can_be_adjusted;
        }

        // A `who` of 0 makes the row a default one, used for customers without a row of their own.
        static void finish_cost(std::uint64_t row, std::uint64_t type, std::uint64_t who, double cost)
        {
            auto& rec = KV::finish_type_costs[row];
            rec.id = row;
            rec.finish_types_id = type;
            rec.customers_id = who;
            rec.cost_per_sq_ft = Vtl::Money(cost);
        }

        // Returns the row in the cache itself, so a test can set further columns on it. Price
        // columns that are not set count as $0.00, which the plywood lookup treats as having no
        // price. The reference is good only while the row stays in the cache.
        static KV::WoodCostRec& wood_cost(std::uint64_t row, std::uint64_t wood, std::uint64_t who, double multiplier)
        {
            auto& rec = KV::wood_costs[row];
            rec.id = row;
            rec.wood_types_id = wood;
            rec.customers_id = who;
            rec.multiplier = multiplier;
            return rec;
        }

        // The fixture is built anew for each test, so every test starts with an empty record of
        // boxes.
        KV::ScopedBoxResponder boxes;
    };
}

TEST_F(CostLookups, FinishCostPrefersTheCustomerThenDefaultThenUnfinished)
{
    // Rows 1 and 2 are both defaults for lacquer, and row 1 is expected to win. The customer's row
    // comes last, so finding it cannot be a matter of position.
    finish_cost(1, lacquer, 0, 3.00);
    finish_cost(2, lacquer, 0, 3.50);
    finish_cost(3, lacquer, customer, 2.75);
    finish_cost(4, unfinished, 0, 0.50);

    EXPECT_EQ(KV::get_finish_cost(lacquer, customer).id, 3u);
    EXPECT_EQ(KV::get_finish_cost(lacquer, 77).id, 1u);
    EXPECT_EQ(KV::get_finish_cost_per_sq_ft(lacquer, 0), Vtl::Money(3.00));

    // Stain has no row at all, so the row of the unfinished type comes back, still carrying that
    // type's id. Callers cannot rely on finish_types_id being the type they asked for.
    const auto fallback = KV::get_finish_cost(stain, customer);
    EXPECT_EQ(fallback.id, 4u);
    EXPECT_EQ(fallback.finish_types_id, unfinished);
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(CostLookups, FinishCostWithoutAnyRowIsShownOnceAndThrown)
{
    // A row for another finish must not serve as a fallback; only the unfinished type does, and it
    // has no row here.
    finish_cost(1, lacquer, 0, 3.00);
    try
    {
        KV::get_finish_cost(stain, customer);
        FAIL() << "no exception";
    }
    catch (const Vtl::Exception& e)
    {
        // The message names type 12, the unfinished type tried last, not 13, the stain that was
        // asked for.
        EXPECT_EQ(e.text, "Failed to find the cost for finish type #12 and customer #40.");
        EXPECT_EQ(e.function, "KV::get_finish_cost");
        EXPECT_EQ(e.file, "FinishCostRec");
        // The box was already shown when the exception gets here, so the flag is down and a
        // catcher further out has nothing left to report.
        EXPECT_FALSE(e.needs_reporting);
    }
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].title, "Kelvane problem detected!");
}

TEST_F(CostLookups, FinishDetailCostIsEmptyWhenNothingApplies)
{
    auto& rec = KV::finish_detail_costs[5];
    rec.id = 5;
    rec.finish_details_id = glaze;
    rec.customers_id = 0;
    rec.cost_per_sq_ft = Vtl::Money(0.80);

    EXPECT_EQ(KV::get_finish_detail_cost(glaze, customer).id, 5u);
    EXPECT_EQ(KV::get_finish_detail_cost_per_sq_ft(glaze, customer), Vtl::Money(0.80));
    // Unlike a finish cost, a missing detail cost is no failure: an empty record comes back, with
    // no box and no exception.
    const auto none = KV::get_finish_detail_cost(99, customer);
    EXPECT_EQ(none.id, 0u);
    EXPECT_EQ(none.finish_details_id, 0u);
    EXPECT_TRUE(none.cost_per_sq_ft.is_zero());
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(CostLookups, WoodCostFallsBackToOakAndFailsNamingOak)
{
    // Only the default row has a surcharge, so customer 77 below, who has no row, must get $4.00
    // through it.
    wood_cost(1, cherry, 0, 1.2).flat_panel_surcharge = Vtl::Money(4.00);
    wood_cost(2, cherry, customer, 1.1);
    wood_cost(3, oak, 0, 1.0);

    EXPECT_EQ(KV::get_wood_multiplier(cherry, customer), 1.1);
    EXPECT_EQ(KV::get_wood_multiplier(cherry, 0), 1.2);
    EXPECT_EQ(KV::get_flat_panel_surcharge(cherry, 77), Vtl::Money(4.00));
    EXPECT_EQ(KV::get_wood_cost(walnut, customer).id, 3u);
    EXPECT_TRUE(boxes.requests().empty());

    // Takes away the last fallback for walnut. The message then names wood 2, the oak tried last,
    // and the function named is the row lookup that get_wood_multiplier goes through.
    KV::wood_costs.erase(3);
    try
    {
        KV::get_wood_multiplier(walnut, customer);
        FAIL() << "no exception";
    }
    catch (const Vtl::Exception& e)
    {
        EXPECT_EQ(e.text, "Failed to find the wood cost for wood type #2 and customer #40.");
        EXPECT_EQ(e.function, "KV::get_wood_cost");
        EXPECT_FALSE(e.needs_reporting);
    }
    EXPECT_EQ(boxes.requests().size(), 1u);
}

TEST_F(CostLookups, SolidCostIsTheNamedCostTimesTheMultiplierInCents)
{
    // The key must match the name the getter looks up to the letter. The result is 10.01 * 1.15 =
    // 11.5115, rounded to $11.51.
    KV::named_costs["door or drawer: square, solid (per sq ft)"] = Vtl::Money(10.01);
    wood_cost(1, cherry, customer, 1.15);
    EXPECT_EQ(KV::get_solid_cost_per_sq_ft(customer, cherry).to_string(), "$11.51");

    KV::named_costs.clear();
    EXPECT_THROW(KV::get_solid_cost_per_sq_ft(customer, cherry), Vtl::Exception);
    EXPECT_EQ(boxes.requests().size(), 1u);
}

TEST_F(CostLookups, PlywoodCostFallbacks)
{
    // Thicknesses are in millimetres: 5/8 inch is 0.625 * 25.4 = 15.875.
    const double five_eighths = 15.875, half = 12.7, three_quarters = 19.05;
    const struct
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they work
        // on the global caches.
        void (*fill)();
        std::uint64_t who;
        std::uint64_t wood;
        double thickness;
        double expected;
    } cases[] = {
        {"the customer's own price",
         [] { wood_cost(1, cherry, 0, 1).plywood_cost_5_8 = 30; wood_cost(2, cherry, customer, 1).plywood_cost_5_8 = 25; },
         customer, cherry, five_eighths, 25},
        {"customer row at $0.00: the default price",
         [] { wood_cost(1, cherry, customer, 1); wood_cost(2, cherry, 0, 1).plywood_cost_5_8 = 30; },
         customer, cherry, five_eighths, 30},
        {"no 5/8 price anywhere: the customer's 3/4 price",
         [] { wood_cost(1, cherry, customer, 1).plywood_cost_3_4 = 40; wood_cost(2, cherry, 0, 1); },
         customer, cherry, five_eighths, 40},
        {"no row for the wood: oak's 3/4 price before oak's 1/2 price",
         [] {
             // Half-inch walnut is asked for, yet 44 is expected: oak's 3/4 price comes before
             // oak's price at the asked thickness.
             auto& oak_row = wood_cost(1, oak, 0, 1);
             oak_row.plywood_cost_3_4 = 44;
             oak_row.plywood_cost_1_2 = 33;
         },
         customer, walnut, half, 44},
        {"oak without a 3/4 price: oak at the asked thickness",
         [] { wood_cost(1, oak, customer, 1).plywood_cost_1_2 = 33; },
         customer, walnut, half, 33},
        {"no oak price either", [] { wood_cost(1, oak, 0, 1); }, customer, walnut, half, 0},
        {"customer 0 without a default row: no fallbacks",
         [] { wood_cost(1, oak, 0, 1).plywood_cost_3_4 = 44; wood_cost(2, walnut, customer, 1).plywood_cost_3_4 = 50; },
         0, walnut, three_quarters, 0},
        {"a thickness without a price column", [] { wood_cost(1, cherry, 0, 1).plywood_cost_5_8 = 30; }, 0, cherry,
         10.0, 0},
        {"5.2 mm", [] { wood_cost(1, cherry, 0, 1).plywood_cost_5_2_mm = 12; }, 0, cherry, 5.2, 12},
        {"1 1/4 inch", [] { wood_cost(1, cherry, 0, 1).plywood_cost_1_1_4 = 90; }, 0, cherry, 31.75, 90},
    };
    for (const auto& c : cases)
    {
        // The cases reuse row ids 1 and 2, so prices of the case before would otherwise remain in
        // columns this case leaves alone.
        KV::wood_costs.clear();
        c.fill();
        EXPECT_EQ(KV::get_plywood_cost(c.who, c.wood, c.thickness), Vtl::Money(c.expected)) << c.what;
    }
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(CostLookups, PlywoodFinishAdjustment)
{
    // Customer 41 and finish 99 are in no cache, and 0 stands for none; all of them give $0
    // instead of an exception.
    const struct
    {
        std::uint64_t who;
        std::uint64_t finish;
        double expected;
    } cases[] = {
        {customer, stain, 1.25}, {customer, paint, 2.5}, {customer, fixed_paint, 0},
        {customer, lacquer, 0},  {0, stain, 0},          {customer, 0, 0},
        {41, stain, 0},          {customer, 99, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::get_plywood_finish_adjustment(c.who, c.finish), Vtl::Money(c.expected))
            << "customer " << c.who << ", finish " << c.finish;
}

TEST(WoodAbbreviation, ShortensNames)
{
    // "Red Oak" takes two letters of the first word and one of the second: Re + O. "Customer
    // Supplied Wood" gives CSW only when written exactly so; with a doubled blank it follows the
    // word rule, Cu + S + W. A trailing blank adds nothing.
    const struct
    {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Cherry", "Che"},
        {"Ash", "Ash"},
        {"Fir", "Fir"},
        {"MDF", "MDF"},
        {"Oa", "Oa"},
        {"Red Oak", "ReO"},
        {"Red Oak 1/4 Cut", "ReO/4"},
        {"White Oak Rift Cut", "WhORif"},
        {"Soft Maple (Paint Grade)", "SoMPG"},
        {"Customer Supplied Wood", "CSW"},
        {"Customer  Supplied Wood", "CuSW"},
        {"Red Oak ", "ReO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::get_wood_abbreviation(c.name), c.expected) << c.name;
}
