/*
 * Checks the price of a single door or drawer piece, the log that explains it and the SQL that
 * stores it. Rates from KV::compute_cost_rates, a page context and a piece go into
 * KV::price_piece; the resulting KV::DPieceCosts is compared column by column and then turned into
 * an UPDATE by KV::piece_update_sql. One test follows a plain door through the whole path, and a
 * table of cases then changes one aspect at a time from that same door. The remaining tests cover
 * a piece without height and the table names the statements accept.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DoorPiecePricing.h"
#include "DoorPricingTestSupport.h"

using namespace DoorPricingTest;

namespace
{
    /// Every cost of a piece by its column name.
    std::map<std::string, std::string> by_column(const KV::DPieceCosts& c)
    {
        // Holds the same twenty cost columns that the UPDATE statement writes. A new cost column
        // has to be added here too, or the case table below will not notice it.
        return {
            {"cost_wood", c.cost_wood.to_string()},
            {"cost_glass", c.cost_glass.to_string()},
            {"cost_slab", c.cost_slab.to_string()},
            {"cost_finish_type", c.cost_finish_type.to_string()},
            {"cost_finish_detail", c.cost_finish_detail.to_string()},
            {"cost_rs_below_2_3_16", c.cost_rs_below_2_3_16.to_string()},
            {"cost_rs_above_2_3_16", c.cost_rs_above_2_3_16.to_string()},
            {"cost_rs_above_3", c.cost_rs_above_3.to_string()},
            {"cost_extra_rail", c.cost_extra_rail.to_string()},
            {"cost_extra_stile", c.cost_extra_stile.to_string()},
            {"cost_of_multiple_width_frame", c.cost_of_multiple_width_frame.to_string()},
            {"cost_of_2_to_6_mullions", c.cost_of_2_to_6_mullions.to_string()},
            {"cost_of_8_mullions", c.cost_of_8_mullions.to_string()},
            {"cost_of_9_mullions", c.cost_of_9_mullions.to_string()},
            {"cost_of_onlay_moulding", c.cost_of_onlay_moulding.to_string()},
            {"cost_of_normal_moulding", c.cost_of_normal_moulding.to_string()},
            {"cost_discount_reframe", c.cost_discount_reframe.to_string()},
            {"cost_discount_remake", c.cost_discount_remake.to_string()},
            {"cost_discount_sample", c.cost_discount_sample.to_string()},
            {"cost_discount_other", c.cost_discount_other.to_string()},
        };
    }

    /// Example B: a 10 × 15 inch door without details or rails of its own (id 17).
    KV::DPiece example_b()
    {
        // 254 mm is 10" and 381 mm is 15", so the area is 150 / 144 = 1.0417 sq ft, charged as
        // 1.04. has_custom_details is not set, and the cases below rely on that: glass, flags and
        // panel counts have no effect until a case turns it on.
        KV::DPiece piece;
        piece.id = 17;
        piece.height_mm = 254;
        piece.width_mm = 381;
        return piece;
    }

    KV::DPieceContext door_page()
    {
        KV::DPieceContext page;
        page.kind = "door";
        // The order id and shape name show up in the log prefix, "1234: Square door id #17: ".
        page.order_id = 1234;
        page.shape_name = "Square";
        return page;
    }

    KV::RailsStilesRec frame(double top, double bottom, double left, double right)
    {
        // The mid rail and mid stile keep their default widths, so a frame of four zeros is not
        // yet a slab; see the slab case below.
        KV::RailsStilesRec rs;
        rs.top_rail_mm = top;
        rs.bottom_rail_mm = bottom;
        rs.left_stile_mm = left;
        rs.right_stile_mm = right;
        return rs;
    }
}

TEST(DoorPiecePricing, ExampleBPricesOneDoorAndWritesItsRow)
{
    const KV::DCostRates rates = KV::compute_cost_rates(example_a());
    std::vector<std::string> log;
    // The log is optional: passing a vector collects the explanation, and the case table below
    // leaves it out.
    const KV::DPieceCosts c = KV::price_piece(rates, door_page(), example_b(), &log);

    EXPECT_NEAR(c.sq_ft_exact, 1.0416666666, 1e-9);
    EXPECT_DOUBLE_EQ(c.sq_ft_msf_and_round_up, 1.04);
    EXPECT_EQ(c.cost_wood.to_string(), "$20.94");           // $20.13 × 1.04 = 20.9352
    EXPECT_EQ(c.cost_finish_type.to_string(), "$6.45");     // $6.20 × 1.04 = 6.448
    EXPECT_EQ(c.cost_finish_detail.to_string(), "$1.30");
    EXPECT_EQ(c.cost_of_normal_moulding.to_string(), "$3.38"); // $3.25 × 1.04 = 3.38
    // The total adds costs already rounded to the cent: 20.94 + 6.45 + 1.30 + 3.38 = 32.07.
    EXPECT_EQ(c.total().to_string(), "$32.07");
    EXPECT_EQ(c.discount().to_string(), "$0.00");
    EXPECT_EQ(c.extra_rails, 0u);
    EXPECT_EQ(c.extra_stiles, 0u);

    // The columns without a charge are written as $0.00 too, so pricing a piece again clears costs
    // left from an earlier state. The areas are written with six decimals.
    EXPECT_EQ(KV::piece_update_sql("door", 17, c),
              "UPDATE kelvane.doors SET cost_wood='$20.94', cost_glass='$0.00', cost_slab='$0.00', "
              "cost_finish_type='$6.45', cost_finish_detail='$1.30', cost_rs_below_2_3_16='$0.00', "
              "cost_rs_above_2_3_16='$0.00', cost_rs_above_3='$0.00', cost_extra_rail='$0.00', "
              "cost_extra_stile='$0.00', cost_of_multiple_width_frame='$0.00', cost_of_2_to_6_mullions='$0.00', "
              "cost_of_8_mullions='$0.00', cost_of_9_mullions='$0.00', cost_of_onlay_moulding='$0.00', "
              "cost_of_normal_moulding='$3.38', cost_discount_reframe='$0.00', cost_discount_remake='$0.00', "
              "cost_discount_sample='$0.00', cost_discount_other='$0.00', sq_ft_exact=1.041667, "
              "sq_ft_msf_and_round_up=1.040000 WHERE id=17");

    const std::string p = "1234: Square door id #17: ";
    // The separator line has no prefix; the other lines start with order, shape and piece. The
    // spacing that lines up the amounts is part of the comparison.
    const std::vector<std::string> expected = {
        "+ + + + + + + + + + + + + + + + + + + + + + + + + finding the price for another individual door",
        p + "1.0 x Square door: Cherry, Slim Shaker Frame, Ogee Edge",
        p + "original dimensions are: h=10\" x w=15\" gives 1.041667 sq ft",
        p + "rounded and MSF applied: h=10\" x w=15\" gives 1.04 sq ft",
        p + "wood panel cost:      $20.13 / sq ft x 1.04 sq ft = $20.94 [Cherry, Slim Shaker Frame, Ogee Edge]",
        p + "finish type cost:     $6.20 / sq ft x 1.04 sq ft = $6.45",
        p + "finish detail cost:   $1.25 / sq ft x 1.04 sq ft = $1.30",
        p + "normal moulding cost: $3.25 / sq ft x 1.04 sq ft = $3.38",
        p + "no upcharge for normal rails and stiles",
        p + "smallest r+s is 2 3/16\", largest r+s is 2 3/16\"",
        p + "expected number of multiple panels: h=1, v=1",
        p + "actual number of multiple panels:   h=1, v=1",
        p + "cost for door is $32.07, discount is $0.00, for a total of $32.07",
    };
    EXPECT_EQ(log, expected);
}

TEST(DoorPiecePricing, SizesKindsFramesPanelsAndDiscountsSetTheCosts)
{
    // Example A's frame prices alone: wood $20.13, glass $18.56, slab $15.63, no finish or moulding.
    KV::DCostRates base = KV::compute_cost_rates(example_a());
    // With finish and moulding at zero, a case shows just the panel cost and the charge it is
    // about.
    base.finish_type = base.finish_detail = base.normal_moulding = Vtl::Money();

    using Change = std::function<void(KV::DCostRates&, KV::DPieceContext&, KV::DPiece&)>;
    // Shared by the helpers below, because glass, mullions and discount flags are ignored on a
    // piece without custom details.
    const auto details = [](KV::DPiece& p) { p.has_custom_details = true; };
    const auto glass = [=](int mullions) {
        // Captures by value because the returned function runs later, in the case loop, when the
        // mullions parameter no longer exists.
        return Change([=](KV::DCostRates&, KV::DPieceContext&, KV::DPiece& p) {
            details(p);
            p.glass_panels = "all";
            p.mullions_count = mullions;
        });
    };
    const auto rails = [](KV::RailsStilesRec rs) {
        return Change([=](KV::DCostRates&, KV::DPieceContext&, KV::DPiece& p) { p.rails_and_stiles = rs; });
    };
    const auto flags = [=](bool sample, bool reframe, bool no_charge, bool remake) {
        return Change([=](KV::DCostRates&, KV::DPieceContext&, KV::DPiece& p) {
            details(p);
            p.sample = sample;
            p.reframe = reframe;
            p.no_charge = no_charge;
            p.remake = remake;
        });
    };
    const auto drawer = [](bool has_rails, bool has_stiles) {
        // Changes just the page, so the cases call it from inside a full Change that also sets the
        // piece's frame.
        return [=](KV::DPieceContext& page) {
            page.kind = "drawer";
            page.drawer_has_rails = has_rails;
            page.drawer_has_stiles = has_stiles;
        };
    };
    KV::RailsStilesRec slab = frame(0, 0, 0, 0);
    // A slab needs the mid members at zero as well. Without this line the piece would be priced as
    // a framed wood panel, as the case with zero outer widths shows.
    slab.mid_rail_mm = slab.mid_stile_mm = 0;
    // The rails are 3 1/2" and the stiles 2 3/16" (55.5625 mm). Flagged as auto-reduced, the rails
    // count as 2 3/16", so there is neither a band charge nor a mixed-width charge.
    KV::RailsStilesRec auto_reduced = frame(88.9, 88.9, 55.5625, 55.5625);
    auto_reduced.is_auto_reduced = true;
    // Here the stiles are 2 1/2". They still put the piece in the band above 2 3/16", 1.04 × $1.50
    // = $1.56, but the reduced rails cause no mixed-width charge.
    KV::RailsStilesRec auto_reduced_wide_stiles = frame(88.9, 88.9, 63.5, 63.5);
    auto_reduced_wide_stiles.is_auto_reduced = true;

    const struct
    {
        const char* what;
        Change change;
        double sq_ft;
        // A case lists just the columns it expects to be charged; the loop fills in the rest.
        std::map<std::string, std::string> costs; // the others are $0.00
        std::uint64_t extra_rails;
        std::uint64_t extra_stiles;
    } cases[] = {
        {"a wood-panel door", [](auto&, auto&, auto&) {}, 1.04, {{"cost_wood", "$20.94"}}, 0, 0},
        {"the customer's minimum", [](KV::DCostRates& r, auto&, auto&) { r.minimum_square_footage = 1.5; }, 1.5,
         {{"cost_wood", "$30.20"}}, 0, 0},
        {"10 1/8\" high is charged as 10 1/2\"", [](auto&, auto&, KV::DPiece& p) { p.height_mm = 257.175; }, 1.09,
         {{"cost_wood", "$21.94"}}, 0, 0},
        {"no height: the minimum, and no extra mid rail", [](auto&, auto&, KV::DPiece& p) { p.height_mm = 0; }, 1.0,
         {{"cost_wood", "$20.13"}}, 0, 0},
        {"no width: no extra mid stile",
         [](auto&, auto&, KV::DPiece& p) {
             p.width_mm = 0;
             // Details are on so that the panel count is looked at; a piece of zero width must
             // still not be charged for a mid stile. Its area is raised to the minimum of 1 sq ft.
             p.has_custom_details = true;
         },
         1.0, {{"cost_wood", "$20.13"}}, 0, 0},
        {"glass, 7 mullions", glass(7), 1.04, {{"cost_glass", "$19.30"}, {"cost_of_2_to_6_mullions", "$35.00"}}, 0, 0},
        {"glass, 1 mullion", glass(1), 1.04, {{"cost_glass", "$19.30"}, {"cost_of_2_to_6_mullions", "$35.00"}}, 0, 0},
        {"glass, 8 mullions", glass(8), 1.04, {{"cost_glass", "$19.30"}, {"cost_of_8_mullions", "$48.00"}}, 0, 0},
        {"glass, 12 mullions", glass(12), 1.04, {{"cost_glass", "$19.30"}, {"cost_of_9_mullions", "$62.00"}}, 0, 0},
        {"glass without mullions", glass(0), 1.04, {{"cost_glass", "$19.30"}}, 0, 0},
        {"a wood panel with mullions pays none",
         [](auto&, auto&, KV::DPiece& p) {
             p.has_custom_details = true;
             // Four mullions are set but no glass, so the wood price stands and no mullion column
             // is filled.
             p.mullions_count = 4;
         },
         1.04, {{"cost_wood", "$20.94"}}, 0, 0},
        {"glass texts only count with details",
         [](auto&, auto&, KV::DPiece& p) { p.glass_panels = "all"; }, 1.04, {{"cost_wood", "$20.94"}}, 0, 0},
        {"a slab: no band", rails(slab), 1.04, {{"cost_slab", "$16.26"}}, 0, 0},
        {"zero outer widths with standard mid members are a frame", rails(frame(0, 0, 0, 0)), 1.04,
         {{"cost_wood", "$20.94"}}, 0, 0},
        {"a slab with glass details is still a slab",
         [=](KV::DCostRates& r, KV::DPieceContext& g, KV::DPiece& p) {
             // The order matters: glass(4) sets details, glass and mullions first, then the frame
             // is replaced by the slab. The slab price wins, 1.04 × $15.63 = $16.26, and the
             // mullions cost nothing.
             glass(4)(r, g, p);
             p.rails_and_stiles = slab;
         },
         1.04, {{"cost_slab", "$16.26"}}, 0, 0},
        {"2 1/2\" stiles: above 2 3/16\" and mixed widths", rails(frame(55.5625, 55.5625, 63.5, 63.5)), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_rs_above_2_3_16", "$1.56"}, {"cost_of_multiple_width_frame", "$2.09"}}, 0, 0},
        {"3 1/2\" rails, 2\" stiles: above 3\" only", rails(frame(88.9, 88.9, 50.8, 50.8)), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_rs_above_3", "$2.60"}, {"cost_of_multiple_width_frame", "$2.09"}}, 0, 0},
        {"2\" all round: below 2 3/16\", one width", rails(frame(50.8, 50.8, 50.8, 50.8)), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_rs_below_2_3_16", "$1.04"}}, 0, 0},
        {"a glass frame of mixed widths pays 10 % of the glass price",
         [=](KV::DCostRates& r, KV::DPieceContext& g, KV::DPiece& p) {
             glass(0)(r, g, p);
             // The mixed-width charge is a tenth of the panel cost: $19.30 gives $1.93 here, where
             // the wood door at $20.94 gave $2.09. The band charge is the same for both materials.
             p.rails_and_stiles = frame(55.5625, 55.5625, 63.5, 63.5);
         },
         1.04, {{"cost_glass", "$19.30"}, {"cost_rs_above_2_3_16", "$1.56"}, {"cost_of_multiple_width_frame", "$1.93"}},
         0, 0},
        {"auto-reduced rails count as 2 3/16\"", rails(auto_reduced), 1.04, {{"cost_wood", "$20.94"}}, 0, 0},
        {"auto-reduced rails, wide stiles: band, no mixed widths", rails(auto_reduced_wide_stiles), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_rs_above_2_3_16", "$1.56"}}, 0, 0},
        {"a drawer without rails and stiles counts as standard",
         [=](auto&, KV::DPieceContext& g, KV::DPiece& p) {
             drawer(false, false)(g);
             // These widths would be both mixed and above 2 3/16", but a drawer page with neither
             // rails nor stiles ignores them.
             p.rails_and_stiles = frame(63.5, 63.5, 40, 40);
         },
         1.04, {{"cost_wood", "$20.94"}}, 0, 0},
        {"a drawer without stiles takes the top rail's width for them",
         [=](auto&, KV::DPieceContext& g, KV::DPiece& p) {
             drawer(true, false)(g);
             // The 40 mm stiles are replaced by the top rail's 63.5 mm. That leaves one width,
             // above 2 3/16", so the band is charged and the mixed-width charge is not.
             p.rails_and_stiles = frame(63.5, 63.5, 40, 40);
         },
         1.04, {{"cost_wood", "$20.94"}, {"cost_rs_above_2_3_16", "$1.56"}}, 0, 0},
        {"a drawer without rails takes the left stile's width for them",
         [=](auto&, KV::DPieceContext& g, KV::DPiece& p) {
             drawer(false, true)(g);
             // The rails take 50.8 mm from the left stile, not 63.5 mm from the right one. Two
             // widths remain, and the larger decides the band, so both charges apply.
             p.rails_and_stiles = frame(40, 40, 50.8, 63.5);
         },
         1.04, {{"cost_wood", "$20.94"}, {"cost_rs_above_2_3_16", "$1.56"}, {"cost_of_multiple_width_frame", "$2.09"}},
         0, 0},
        {"a wide mid stile moves the band, not the mixed widths",
         [](auto&, auto&, KV::DPiece& p) {
             p.has_custom_details = true;
             // Two panels across are what a 28" width calls for, so no extra mid stile is charged.
             // The area is 10 × 28 / 144 = 1.94 sq ft, and the band costs 1.94 × $1.50 = $2.91.
             p.horizontal_panels = 2;
             p.width_mm = 700; // 28" after rounding: two panels expected
             p.rails_and_stiles.mid_stile_mm = 63.5;
         },
         1.94, {{"cost_wood", "$39.05"}, {"cost_rs_above_2_3_16", "$2.91"}}, 0, 0},
        {"a mid stile only counts with details",
         [](auto&, auto&, KV::DPiece& p) {
             p.horizontal_panels = 2;
             p.width_mm = 700;
             // The same piece as above but without details: the wide mid stile is ignored and the
             // band charge disappears.
             p.rails_and_stiles.mid_stile_mm = 63.5;
         },
         1.94, {{"cost_wood", "$39.05"}}, 0, 0},
        {"a second panel in a short door: one extra mid rail, its width in the band",
         [](auto&, auto&, KV::DPiece& p) {
             p.has_custom_details = true;
             // A 10" high door calls for one panel, so the second one brings one extra mid rail at
             // $6.00. The 2" mid rail also moves the piece into the band below 2 3/16", 1.04 ×
             // $1.00, without counting as a mixed width.
             p.vertical_panels = 2;
             p.rails_and_stiles.mid_rail_mm = 50.8;
         },
         1.04, {{"cost_wood", "$20.94"}, {"cost_extra_rail", "$6.00"}, {"cost_rs_below_2_3_16", "$1.04"}}, 1, 0},
        {"three panels where the width calls for two: one extra mid stile",
         [](auto&, auto&, KV::DPiece& p) {
             p.has_custom_details = true;
             // Three panels less the two expected at 28" leave one extra mid stile, $6.00.
             p.horizontal_panels = 3;
             p.width_mm = 700;
         },
         1.94, {{"cost_wood", "$39.05"}, {"cost_extra_stile", "$6.00"}}, 0, 1},
        {"three panels across a narrow door: two extra mid stiles",
         [](auto&, auto&, KV::DPiece& p) {
             p.has_custom_details = true;
             // At 15" wide one panel is expected, so three panels mean two extra mid stiles, 2 ×
             // $6.00 = $12.00.
             p.horizontal_panels = 3;
         },
         1.04, {{"cost_wood", "$20.94"}, {"cost_extra_stile", "$12.00"}}, 0, 2},
        {"panel thresholds of 0 expect no panels and charge no extras",
         [](KV::DCostRates& r, auto&, KV::DPiece& p) {
             // Zero and a negative value are both tried: a threshold that is not positive switches
             // off the extra charge in its direction, however many panels the piece has.
             r.width_add_panel_mm = 0;
             r.height_add_panel_mm = -1;
             p.has_custom_details = true;
             p.horizontal_panels = 3;
             p.vertical_panels = 2;
         },
         1.04, {{"cost_wood", "$20.94"}}, 0, 0},
        {"the band is charged per quantity",
         [](auto&, auto&, KV::DPiece& p) {
             // The band charge doubles, 2 × $1.56 = $3.12, while the wood and mixed-width columns
             // keep the amounts of a single piece. Code that sums these columns has to know the
             // difference.
             p.quantity = 2;
             p.rails_and_stiles = frame(55.5625, 55.5625, 63.5, 63.5);
         },
         1.04, {{"cost_wood", "$20.94"}, {"cost_rs_above_2_3_16", "$3.12"}, {"cost_of_multiple_width_frame", "$2.09"}},
         0, 0},
        {"a sample: 10 % off", flags(true, false, false, false), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_discount_sample", "-$2.09"}}, 0, 0},
        {"a reframed sample: both discounts", flags(true, true, false, false), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_discount_sample", "-$2.09"}, {"cost_discount_reframe", "-$1.63"}}, 0, 0},
        {"no charge replaces reframe and sample", flags(true, true, true, false), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_discount_other", "-$20.94"}}, 0, 0},
        {"a remake at no charge is booked as a remake", flags(false, false, true, true), 1.04,
         {{"cost_wood", "$20.94"}, {"cost_discount_remake", "-$20.94"}}, 0, 0},
        {"a reframed glass piece still gets (wood - glass) off",
         [=](KV::DCostRates& r, KV::DPieceContext& g, KV::DPiece& p) {
             glass(0)(r, g, p);
             // The reframe discount comes from the price difference of wood and glass, (20.13 -
             // 18.56) × 1.04 = $1.63, and is the same whether the piece itself has a wood or a
             // glass panel.
             p.reframe = true;
         },
         1.04, {{"cost_glass", "$19.30"}, {"cost_discount_reframe", "-$1.63"}}, 0, 0},
        {"flags only count with details",
         [](auto&, auto&, KV::DPiece& p) {
             // Without details neither flag has an effect, so the piece keeps its full price
             // although it is marked as a remake.
             p.sample = true;
             p.remake = true;
         },
         1.04, {{"cost_wood", "$20.94"}}, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Rates, page and piece are fresh copies for each case, so a change cannot leak into the
        // next one.
        KV::DCostRates rates = base;
        KV::DPieceContext page = door_page();
        KV::DPiece piece = example_b();
        c.change(rates, page, piece);
        const KV::DPieceCosts costs = KV::price_piece(rates, page, piece);

        // Starts from $0.00 in every column the piece has and then overwrites the listed ones. A
        // charge that turns up in an unlisted column fails the case, and so does a misspelt column
        // name, as it adds a key the piece does not have.
        std::map<std::string, std::string> expected;
        for (const auto& column : by_column(costs))
            expected[column.first] = "$0.00";
        for (const auto& cost : c.costs)
            expected[cost.first] = cost.second;
        EXPECT_EQ(by_column(costs), expected) << c.what;
        EXPECT_DOUBLE_EQ(costs.sq_ft_msf_and_round_up, c.sq_ft) << c.what;
        EXPECT_EQ(costs.extra_rails, c.extra_rails) << c.what;
        EXPECT_EQ(costs.extra_stiles, c.extra_stiles) << c.what;
        // Holds for the whole table: the price after discount is zero exactly when a piece with
        // details is a remake or at no charge. Discounts are negative, so they are added, not
        // subtracted.
        EXPECT_EQ((costs.total() + costs.discount()).is_zero(), piece.has_custom_details && (piece.remake || piece.no_charge))
            << c.what;
    }
}

TEST(DoorPiecePricing, NoHeightStillHasAHundredthOfASquareFoot)
{
    KV::DPiece piece = example_b();
    piece.height_mm = 0;
    const KV::DPieceCosts c = KV::price_piece(KV::compute_cost_rates(example_a()), door_page(), piece);
    // The exact area has its own floor of 0.01, separate from the minimum square footage that
    // raises the charged area to 1.0 in the table above.
    EXPECT_DOUBLE_EQ(c.sq_ft_exact, 0.01);
}

TEST(DoorPiecePricing, StatementsNameOnlyTheDoorAndDrawerTables)
{
    KV::DPieceCosts c;
    // A negative amount over a thousand checks both the place of the minus sign, before the dollar
    // sign, and the thousands comma in the stored text.
    c.cost_discount_other = -1234.5;
    const std::string sql = KV::piece_update_sql("drawer", 0, c);
    EXPECT_EQ(sql.rfind("UPDATE kelvane.drawers SET cost_wood='$0.00', ", 0), 0u) << sql;
    EXPECT_NE(sql.find("cost_discount_other='-$1,234.50', sq_ft_exact=0.000000"), std::string::npos) << sql;
    // An id of 0 is written as NULL. In SQL a comparison with NULL is not true for any row, so
    // such an UPDATE changes nothing.
    EXPECT_NE(sql.find(" WHERE id=NULL"), std::string::npos) << sql;
    // Every money text passes the transaction's escaping.
    const std::string escaped = KV::piece_update_sql("door", 5, c, [](const std::string&) { return std::string("e"); });
    std::size_t count = 0;
    for (auto at = escaped.find("='e'"); at != std::string::npos; at = escaped.find("='e'", at + 1))
        ++count;
    EXPECT_EQ(count, 20u) << escaped;
    // The LEFT JOIN returns a row of NULLs when the order exists without rails and stiles of its
    // own, which differs from no row for an unknown order.
    EXPECT_EQ(KV::shape_order_rails_and_stiles_sql("drawer", 9),
              "SELECT rs.* FROM kelvane.drawer_orders AS q LEFT JOIN kelvane.rails_and_stiles AS rs ON "
              "rs.id=q.rails_and_stiles_id WHERE q.id=9");
    // The kind is matched exactly, including case and singular form, because it is built into the
    // table name, where escaping a value does not help. Both statement builders must throw before
    // returning any SQL.
    for (const char* kind : {"", "Door", "doors", "door; DROP TABLE kelvane.orders; --"})
    {
        EXPECT_THROW(KV::piece_update_sql(kind, 1, c), Vtl::Exception) << kind;
        EXPECT_THROW(KV::shape_order_rails_and_stiles_sql(kind, 1), Vtl::Exception) << kind;
    }
}
