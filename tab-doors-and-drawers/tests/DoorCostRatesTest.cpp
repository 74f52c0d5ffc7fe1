/*
 * Checks how the square-foot prices, extras, descriptions and log lines of a door or drawer are
 * worked out from one set of inputs. The inputs carry their own lookups for named costs and
 * values, so the calculation runs without a database. A base price is chosen by shape and panel,
 * multiplied for the wood and rounded to the cent; then the surcharges are added, and a retail
 * sale multiplies the result last. That order decides the cents, which is why amounts are compared
 * as text. The tests start from a ready-made example or a plain door and change only the inputs
 * they are about.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DoorCostRates.h"
#include "DoorPricingTestSupport.h"

using namespace DoorPricingTest;

TEST(DoorCostRates, ExampleAPricesCherryWithProfilesFinishAndMoulding)
{
    // The log is optional: the function writes its lines to the vector when given a pointer, and
    // other tests here call it without one.
    std::vector<std::string> log;
    const KV::DCostRates r = KV::compute_cost_rates(example_a(), &log);

    EXPECT_EQ(r.kind, "door");
    // $14.50, $13.25 and $11.50 × 1.25, each to the cent, then the frame ($0.75, not the slab) and the
    // outside profile ($1.25, all three).
    EXPECT_EQ(r.wood.to_string(), "$20.13");
    // 13.25 × 1.25 is 16.5625, rounded to 16.56; the frame's 0.75 and the outside profile's 1.25
    // bring it to 18.56.
    EXPECT_EQ(r.glass.to_string(), "$18.56");
    // 11.50 × 1.25 is 14.375, which rounds up to 14.38. A slab has no frame, so only the outside
    // profile's 1.25 is added, giving 15.63.
    EXPECT_EQ(r.slab.to_string(), "$15.63");
    EXPECT_EQ(r.finish_type.to_string(), "$6.20");
    EXPECT_EQ(r.finish_detail.to_string(), "$1.25");
    // The example's Cove Moulding counts as a normal moulding, so the onlay price stays at zero.
    EXPECT_EQ(r.onlay_moulding.to_string(), "$0.00");
    EXPECT_EQ(r.normal_moulding.to_string(), "$3.25");
    EXPECT_EQ(r.mullions_2_to_6.to_string(), "$35.00");
    EXPECT_EQ(r.mullions_8.to_string(), "$48.00");
    EXPECT_EQ(r.mullions_9_or_more.to_string(), "$62.00");
    EXPECT_EQ(r.rs_below_2_3_16.to_string(), "$1.00");
    EXPECT_EQ(r.rs_above_2_3_16.to_string(), "$1.50");
    EXPECT_EQ(r.rs_above_3.to_string(), "$2.50");
    EXPECT_EQ(r.extra_mid_rail.to_string(), "$6.00");
    EXPECT_EQ(r.extra_mid_stile.to_string(), "$6.00");
    // The limits are in millimetres: 609.6 is 24 inches and 1066.8 is 42 inches. They are compared
    // as numbers, not as money.
    EXPECT_DOUBLE_EQ(r.width_add_panel_mm, 609.6);
    EXPECT_DOUBLE_EQ(r.height_add_panel_mm, 1066.8);
    EXPECT_DOUBLE_EQ(r.minimum_square_footage, 1.0);
    // The counts of extra rails and stiles stay at zero here although the price for each one is
    // already filled in above.
    EXPECT_EQ(r.extra_rails, 0u);
    EXPECT_EQ(r.extra_stiles, 0u);
    // The wood comes first, then the profiles in the order frame, outside. The slab text leaves
    // out the frame, just as its price does.
    EXPECT_EQ(r.wood_description, "Cherry, Slim Shaker Frame, Ogee Edge");
    EXPECT_EQ(r.glass_description, "Glass, Cherry, Slim Shaker Frame, Ogee Edge");
    EXPECT_EQ(r.slab_description, "Cherry, Slab, Ogee Edge");

    // Order number, shape and kind start each line after the first two, which are a divider and a
    // heading.
    const std::string p = "1234: Square door";
    const std::vector<std::string> expected = {
        "- - - - - - - - - - - - - - - - - - - - - - - - - -",
        "1234: determining costs to use when pricing Square door",
        p + ": initial wood cost:  $14.50 / sq ft",
        p + ": initial slab cost:  $11.50 / sq ft",
        p + ": initial glass cost: $13.25 / sq ft",
        p + ": wood multiplier for Cherry is 1.25",
        p + ": wood cost is now:   $18.13 / sq ft",
        p + ": slab cost is now:   $14.38 / sq ft",
        p + ": glass cost is now:  $16.56 / sq ft",
        p + ": adding $0.75 upcharge for Slim Shaker frame profile",
        p + ": adding $1.25 upcharge for Ogee Edge outside profile",
        p + ": using $3.25 for Cove Moulding",
        p + ": final wood cost:    $20.13 / sq ft",
        p + ": final slab cost:    $15.63 / sq ft",
        p + ": final glass cost:   $18.56 / sq ft",
    };
    // The whole list is compared, so the order of the steps, the padding before the amounts and
    // the absence of further lines are all fixed. An upcharge is logged once, even when it goes
    // into several prices.
    EXPECT_EQ(log, expected);
}

// The same example is priced as a retail sale with an onlay moulding added, so each amount can be
// set against the one in the test above.
TEST(DoorCostRates, RetailSaleMultipliesEveryPriceButNotTheSizes)
{
    KV::DCostRateInputs in = example_a();
    in.retail_sale = true;
    // Example A has no onlay price, and a zero would hide a missing multiplication. With 4.50 the
    // retail price is 6.075, rounded to 6.08.
    in.onlay_moulding = {1, "Applied Bead Onlay", 4.50};
    const KV::DCostRates r = KV::compute_cost_rates(in);

    // Each amount × 1.35 after every upcharge and after the finish was doubled, to the cent.
    const struct
    {
        // Names the amount in the failure message, since the loop checks them all on one line.
        const char* what;
        // The multiplier works on the amount already rounded to the cent: wood is 20.13 × 1.35 =
        // 27.1755, so 27.18. Starting from the unrounded 20.125 would give 27.17. Half cents go
        // up, as in 1.50 × 1.35 = 2.025, which becomes 2.03.
        Vtl::Money amount;
        const char* expected;
    } cases[] = {
        {"wood", r.wood, "$27.18"},
        {"glass", r.glass, "$25.06"},
        {"slab", r.slab, "$21.10"},
        {"finish", r.finish_type, "$8.37"},
        {"finish detail", r.finish_detail, "$1.69"},
        {"onlay moulding", r.onlay_moulding, "$6.08"},
        {"normal moulding", r.normal_moulding, "$4.39"},
        {"mullions 2-6", r.mullions_2_to_6, "$47.25"},
        {"mullions 8", r.mullions_8, "$64.80"},
        {"mullions 9+", r.mullions_9_or_more, "$83.70"},
        {"below 2 3/16", r.rs_below_2_3_16, "$1.35"},
        {"above 2 3/16", r.rs_above_2_3_16, "$2.03"},
        {"above 3", r.rs_above_3, "$3.38"},
        {"extra mid rail", r.extra_mid_rail, "$8.10"},
        {"extra mid stile", r.extra_mid_stile, "$8.10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.amount.to_string(), c.expected) << c.what;
    // The minimum area and the two size limits are measures, not prices, and must come through a
    // retail sale unchanged.
    EXPECT_DOUBLE_EQ(r.minimum_square_footage, 1.0);
    EXPECT_DOUBLE_EQ(r.width_add_panel_mm, 609.6);
    EXPECT_DOUBLE_EQ(r.height_add_panel_mm, 1066.8);
    EXPECT_EQ(r.wood_description, "Cherry, Slim Shaker Frame, Ogee Edge");
}

// Each case changes a plain door and states all three prices and descriptions, so a rule meant for
// one of them shows up when it leaks into another.
TEST(DoorCostRates, BasePricesUpchargesAndDescriptionsFollowShapeProfilesAndWood)
{
    using Change = std::function<void(KV::DCostRateInputs&)>;
    // The returned function captures the two profiles by value, because it runs later in the loop,
    // when the parameters of this call are gone.
    const auto frame_and_panel = [](KV::DProfileFacts frame, KV::DProfileFacts panel) {
        return [=](KV::DCostRateInputs& in) {
            in.frame_profile = frame;
            in.panel_profile = panel;
        };
    };
    // Runs the first change and then the second on the same inputs. The order matters when the
    // second reads what the first has set, as drawer does with the shape name.
    const auto also = [](Change first, Change then) {
        return [=](KV::DCostRateInputs& in) {
            first(in);
            then(in);
        };
    };
    const Change shaker_raised = frame_and_panel(shaker(), raised_panel());
    const Change shaker_flat = frame_and_panel(shaker(), flat_panel());
    // Sets only the MDF flag; the panel profile stays as chosen, so MDF can be combined with a
    // raised or a flat panel.
    const Change mdf = [](KV::DCostRateInputs& in) { in.mdf_panel = true; };
    // Changes the surcharge along with the multiplier, so the cherry cases show that the 1.75 is
    // added after the multiplication and is not itself multiplied.
    const Change cherry = [](KV::DCostRateInputs& in) {
        in.wood_name = "Cherry";
        in.wood_multiplier = 1.25;
        in.flat_panel_surcharge = 1.75;
    };
    // A surcharge of 0 changes the text as well as the price: a raised panel is then named in the
    // wood description.
    const Change no_surcharge = [](KV::DCostRateInputs& in) { in.flat_panel_surcharge = 0; };
    const auto shape = [](const char* name) { return [=](KV::DCostRateInputs& in) { in.shape_name = name; }; };
    // Copies the shape name at the moment it runs, so a shape change has to come before it in
    // also; otherwise the drawer keeps the plain door's shape name.
    const auto drawer = [](bool has_rails) {
        return [=](KV::DCostRateInputs& in) {
            in.kind = "drawer";
            in.drawer_shape_has_rails = has_rails;
            in.drawer_shape_name = in.shape_name;
        };
    };

    // The base prices seen here are 14.50 for a solid flat or raised panel, 12.75 for a flat one,
    // 11.50 for solid wood and slabs, and 13.25 for glass. Arched shapes have higher wood and
    // glass prices of their own, while the slab price stays the same.
    const struct
    {
        const char* what;
        // Applied to a fresh plain door, which has no frame profile unless the change sets one.
        Change change;
        // A flat panel costs 12.75 + 1.50 = 14.25. In cherry it is 12.75 × 1.25 = 15.94 and then +
        // 1.75 = 17.69. A raised MDF panel starts from the flat price and adds 1.25 after the
        // multiplier: 14.00 plain, 15.94 + 1.25 = 17.19 in cherry.
        const char* wood;
        // Glass takes the place of the panel, so panel type, MDF and panel upcharges leave it
        // alone. It follows the arch, the wood multiplier and the frame: a mitred frame makes it
        // 13.25 + 3.50 + 2.00 = 18.75.
        const char* glass;
        // The slab takes the mitred upcharge but not the one for the frame profile, 11.50 + 3.50 =
        // 15.00. It also takes a panel profile's upcharge, 11.50 + 1.25 = 12.75, but not the flat
        // panel surcharge.
        const char* slab;
        // MDF replaces the panel type in the text. A panel profile with an upcharge is named after
        // the type, and only where that upcharge is charged, so a drawer shape without rails does
        // not show it.
        const char* wood_description;
        const char* glass_description;
        // A mitred door's slab says only "Mitred", without the name of the frame profile whose
        // upcharge it does not pay.
        const char* slab_description;
    } cases[] = {
        {"raised panel, wood with a surcharge: no panel text", shaker_raised, "$14.50", "$13.25", "$11.50",
         "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"raised panel, wood without surcharge", also(shaker_raised, no_surcharge), "$14.50", "$13.25", "$11.50",
         "Eastern Maple, Raised Panel", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"solid flat panel keeps the solid-flat-or-raised price", also(frame_and_panel(shaker(), solid_panel()), no_surcharge),
         "$14.50", "$13.25", "$11.50", "Eastern Maple, Solid Flat Panel", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"flat panel with surcharge", shaker_flat, "$14.25", "$13.25", "$11.50", "Eastern Maple, Flat Panel",
         "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"flat panel, cherry: multiplied, then the surcharge", also(shaker_flat, cherry), "$17.69", "$16.56", "$14.38",
         "Cherry, Flat Panel", "Glass, Cherry", "Cherry, Slab"},
        {"MDF raised panel: flat price plus adjustment", also(shaker_raised, mdf), "$14.00", "$13.25", "$11.50",
         "Eastern Maple, MDF", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"MDF raised panel, cherry: adjustment added after the multiplier", also(also(shaker_raised, mdf), cherry),
         "$17.19", "$16.56", "$14.38", "Cherry, MDF", "Glass, Cherry", "Cherry, Slab"},
        {"MDF flat panel: no adjustment, no surcharge", also(shaker_flat, mdf), "$12.75", "$13.25", "$11.50",
         "Eastern Maple, MDF", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"MDF without frame profile: no adjustment", also(frame_and_panel({}, raised_panel()), mdf), "$11.50",
         "$13.25", "$11.50", "Eastern Maple, MDF", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"arched", also(shaker_raised, shape("Arch")), "$19.75", "$18.25", "$11.50", "Eastern Maple",
         "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"arched flat panel", also(shaker_flat, shape("Cathedral Arch")), "$19.00", "$18.25", "$11.50",
         "Eastern Maple, Flat Panel", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"arched without frame profile keeps the arched price", shape("Arch"), "$19.75", "$18.25", "$11.50",
         "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"square without frame profile: solid price", [](KV::DCostRateInputs&) {}, "$11.50", "$13.25", "$11.50",
         "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"Solid shape with a raised panel: solid price", also(shaker_raised, shape("Solid")), "$11.50", "$13.25",
         "$11.50", "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"Solid shape with a flat panel: flat price", also(shaker_flat, shape("Mitred Solid")), "$14.25", "$13.25",
         "$11.50", "Eastern Maple, Flat Panel", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"lower-case arch and solid are not found", also(shaker_raised, shape("solid arch")), "$14.50", "$13.25",
         "$11.50", "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"mitred frame", frame_and_panel(mitred_frame(), raised_panel()), "$20.00", "$18.75", "$15.00",
         "Eastern Maple, Mitred Frame, Mitred Frame Frame", "Glass, Eastern Maple, Mitred Frame, Mitred Frame Frame",
         "Eastern Maple, Slab, Mitred"},
        {"panel upcharge of a door", frame_and_panel(shaker(), beadboard()), "$15.50", "$13.25", "$12.75",
         "Eastern Maple, Flat Panel, Beadboard Panel", "Glass, Eastern Maple", "Eastern Maple, Slab, Beadboard Panel"},
        {"drawer shape with rails: panel upcharge", also(frame_and_panel(shaker(), beadboard()), drawer(true)),
         "$15.50", "$13.25", "$12.75", "Eastern Maple, Flat Panel, Beadboard Panel", "Glass, Eastern Maple",
         "Eastern Maple, Slab, Beadboard Panel"},
        {"drawer shape without rails: no panel upcharge",
         also(also(frame_and_panel(shaker(), beadboard()), shape("Solid")), drawer(false)), "$14.25", "$13.25",
         "$11.50", "Eastern Maple, Flat Panel", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"drawer without rails and no surcharge: panel text instead",
         also(also(frame_and_panel(shaker(), beadboard()), no_surcharge), drawer(false)), "$12.75", "$13.25",
         "$11.50", "Eastern Maple, Flat Panel", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"a multiplier of 0 leaves the prices", also(shaker_raised, [](KV::DCostRateInputs& in) { in.wood_multiplier = 0; }),
         "$14.50", "$13.25", "$11.50", "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
        {"a profile missing from the cache adds nothing", frame_and_panel(profile(99, "", 0), profile(98, "", 0)),
         "$14.50", "$13.25", "$11.50", "Eastern Maple", "Glass, Eastern Maple", "Eastern Maple, Slab"},
    };
    for (const auto& c : cases)
    {
        // Starts over for each case, so no change carries over into the next.
        KV::DCostRateInputs in = plain_door();
        c.change(in);
        const KV::DCostRates r = KV::compute_cost_rates(in);
        EXPECT_EQ(r.wood.to_string(), c.wood) << c.what;
        EXPECT_EQ(r.glass.to_string(), c.glass) << c.what;
        EXPECT_EQ(r.slab.to_string(), c.slab) << c.what;
        EXPECT_EQ(r.wood_description, c.wood_description) << c.what;
        EXPECT_EQ(r.glass_description, c.glass_description) << c.what;
        EXPECT_EQ(r.slab_description, c.slab_description) << c.what;
        EXPECT_EQ(r.kind, in.kind) << c.what;
    }
}

// Checks the log lines that appear only under certain conditions. The inputs are picked to meet as
// many of these conditions as possible in one run.
TEST(DoorCostRates, LogsWhatChangedThePrices)
{
    KV::DCostRateInputs in = plain_door();
    in.kind = "drawer";
    in.shape_name = "Solid";
    in.drawer_shape_name = "Solid";
    in.drawer_shape_has_rails = false;
    // Differs from the multiplier of 1.0 used for this customer, and that difference is what
    // brings up the line comparing the two.
    in.normal_wood_multiplier = 1.1;
    in.frame_profile = mitred_frame();
    in.panel_profile = beadboard();
    // MDF would drop the flat panel surcharge, and the line for it is expected below.
    in.mdf_panel = false;
    in.retail_sale = true;
    std::vector<std::string> log;
    KV::compute_cost_rates(in, &log);
    // Looks for one whole line anywhere in the log, so neither the order nor the other lines
    // matter here.
    const auto has = [&](const std::string& line) {
        for (const auto& l : log)
            if (l == line)
                return true;
        return false;
    };
    const std::string p = "1234: Solid drawer";
    EXPECT_TRUE(has(p + ": normal wood multiplier for Eastern Maple is 1.1, but this customer has a multiplier of 1.0"));
    EXPECT_TRUE(has(p + ": adding $3.50 upcharge for mitred drawer"));
    EXPECT_TRUE(has(p + ": adding $1.50 upcharge for flat panel (Eastern Maple)"));
    EXPECT_TRUE(has(p + ": adding $2.00 upcharge for Mitred Frame frame profile"));
    // An upcharge that is left out is logged too, with its amount and the drawer shape that caused
    // it.
    EXPECT_TRUE(has(p + ": skipping $1.25 panel upcharge due to drawer type \"Solid\""));
    EXPECT_TRUE(has(p + ": applying retail price multiplier of 1.35"));

    in = plain_door();
    in.frame_profile = shaker();
    in.panel_profile = raised_panel();
    in.mdf_panel = true;
    // Emptied so that the lines found next can only come from the second run.
    log.clear();
    KV::compute_cost_rates(in, &log);
    EXPECT_TRUE(has("1234: Square door: raised panel MDF detected; changing price from $14.50 to $12.75 / sq ft, and "
                    "then adding a $1.25 adjustment"));
    // The adjustment has its own line besides the notice of the price change, because it is added
    // later, after the wood multiplier.
    EXPECT_TRUE(has("1234: Square door: adding $1.25 upcharge for raised panel MDF adjustment"));
}

// An exception from a lookup must reach the caller, so that no price is worked out with a cost
// left out.
TEST(DoorCostRates, AMissingNamedCostOrValueStopsThePricing)
{
    KV::DCostRateInputs in = plain_door();
    // Fails for one name and answers the others from the usual table, so an exception can be
    // traced to the mitred cost.
    in.named_cost = [](const std::string& name) -> Vtl::Money {
        if (name == "door or drawer: mitred frame (per sq ft)")
            throw Vtl::Exception(VTL_HERE, "missing");
        return named_costs().at(name);
    };
    // A frame that is not mitred never asks for the mitred cost, so its absence does no harm; only
    // costs that apply are looked up this way.
    in.frame_profile = shaker();
    EXPECT_NO_THROW(KV::compute_cost_rates(in));
    in.frame_profile = mitred_frame();
    EXPECT_THROW(KV::compute_cost_rates(in), Vtl::Exception);

    in = plain_door();
    // The fresh plain door brings back the working cost lookup. The retail flag is needed because
    // the multiplier that fails below is used for retail sales.
    in.retail_sale = true;
    in.named_value = [](const std::string& name) -> double {
        if (name == "retail sale multiplier")
            throw Vtl::Exception(VTL_HERE, "missing");
        return named_values().at(name);
    };
    EXPECT_THROW(KV::compute_cost_rates(in), Vtl::Exception);
}
