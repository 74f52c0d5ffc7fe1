// The price of solid parts without a database: the measures of one piece, the totals per thickness,
// the sprayed area and the shop hours, and the invoice rows made from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVUtilities.h"
#include "SolidPricing.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

using namespace KV;

namespace
{
    // Square millimetres in a square foot, 304.8 x 304.8, for stating sprayed areas in feet.
    constexpr double sq_ft = 92903.04;

    // A null spray leaves has_detail unset, which is not the same as the text "none": the first is
    // priced as S2S, the second as no spraying.
    SolidViewRow priced_row(int q, double length_mm, const char* spray = nullptr, bool complete = true)
    {
        SolidViewRow r;
        r.record.quantity = q;
        r.record.length_mm = length_mm;
        if (spray != nullptr)
        {
            r.record.has_detail = true;
            r.record.detail.spray_type = spray;
        }
        r.complete = complete;
        return r;
    }

    // The five amounts all differ, so a row that picks up the wrong rate shows in its text.
    SolidRates rates()
    {
        SolidRates r;
        r.square_foot = Vtl::Money(11.5);
        r.finish = Vtl::Money(3.0);
        r.finish_detail = Vtl::Money(0.5);
        r.labour = Vtl::Money(45.0);
        r.finish_adjustment = Vtl::Money(0.25);
        r.wood_name = "Red Oak";
        r.finish_name = "Clear Lacquer";
        r.finish_detail_name = "Glaze";
        return r;
    }

    // The thickness formatter handed to solid_invoice_rows. Totals are kept by thickness in mm,
    // and the description needs it as a length: 19.05 becomes 3/4".
    std::string two_place_inches(double mm) { return Vtl::mmToText(mm, 2); }

    /// The rows as "description|quantity|unit price|notes|adjustment|subtotal", the subtotal only on
    /// the finish row.
    std::vector<std::string> texts(const std::vector<SolidInvoiceRow>& rows)
    {
        // One string per row lets a test compare a whole list, order included. The unit text
        // follows the price directly, and empty notes leave two bars side by side, as in "$45.00/
        // hour||$0.00".
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r.description + "|" + Vtl::toString(r.quantity) + " " + r.quantity_text + "|"
                          + r.unit_price.to_string() + r.unit_text + "|" + r.notes + "|" + r.adjustment.to_string()
                          + (r.is_finish_row ? "|" + r.subtotal.to_string() : ""));
        return out;
    }
}

TEST(SolidPricing, OnePieceIsMeasuredInHalfInchesAndSprayedAsItsSprayTextSays)
{
    // msf is the least area a piece counts for: 20 x 8 inches is 1.11 sq ft and becomes 2, and the
    // sprayed faces are taken from that raised area. The piece's own area stays unrounded, but a
    // sprayed face uses it rounded to cents: 200 / 144 is 1.3889 and is sprayed as 1.39. A wrap
    // adds the perimeter times its width, 1524 x 50.8 mm2 for 2 inches.
    struct
    {
        const char* what;
        double width_mm, length_mm, msf;
        const char* spray;  // null: no custom details
        double square_feet, finish_mm2;
    } cases[] = {
        {"20 x 8 at a minimum of 2, S1S", 203.2, 508.0, 2.0, "S1S", 2.0, 2 * sq_ft},
        {"the same, S2S", 203.2, 508.0, 2.0, "S2S", 2.0, 4 * sq_ft},
        {"without details it is S2S", 203.2, 508.0, 2.0, nullptr, 2.0, 4 * sq_ft},
        {"spray none adds nothing", 203.2, 508.0, 2.0, "none", 2.0, 0.0},
        {"a text holding no known part adds nothing", 203.2, 508.0, 2.0, "see detail", 2.0, 0.0},
        {"12.1 inches count as 12.5", 304.8, 12.1 * 25.4, 0.0, "S1S", 12 * 12.5 / 144,
         square_feet_to_mm2(Vtl::roundToCents(12 * 12.5 / 144.0))},
        {"S1S + wrap 2 on 10 x 20: a face and the 60-inch perimeter times 2 inches", 254.0, 508.0, 1.0,
         "S1S + wrap 2\"", 200 / 144.0, 1.39 * sq_ft + 1524 * 50.8},
        {"wrap 4", 254.0, 508.0, 1.0, "S1S + wrap 4\"", 200 / 144.0, 1.39 * sq_ft + 1524 * 101.6},
    };
    for (const auto& c : cases)
    {
        // The quantity is 1, so the sprayed area of the line equals that of one piece.
        SolidRec line = priced_row(1, c.length_mm, c.spray).record;
        const SolidPiece piece = measure_solid_piece(c.width_mm, line, c.msf);
        EXPECT_NEAR(piece.square_feet, c.square_feet, 1e-9) << c.what;
        EXPECT_NEAR(piece.finish_mm2, c.finish_mm2, 1e-6) << c.what;
        // The spray text comes back as given, even one that names no known part; a line without
        // details reports S2S.
        EXPECT_EQ(piece.spray, c.spray != nullptr ? c.spray : "S2S") << c.what;
    }
    // 3 pieces x 2 sq ft x one face is 6 sq ft.
    EXPECT_NEAR(measure_solid_piece(203.2, priced_row(3, 508.0, "S1S").record, 2.0).finish_mm2, 6 * sq_ft, 1e-6)
        << "the area counts every piece of the line";
}

TEST(SolidPricing, TotalsAddUpPerThicknessAndRoundOnceAfterAdding)
{
    // 3/4" in widths of 5 1/2" and 3 1/2", a 1" group and a group that is no length; one incomplete row.
    const std::vector<SolidViewGroup> groups = {
        {139.7, {priced_row(2, 609.6), priced_row(1, 300.0, "S1S", false)}, "3/4\""},
        {88.9, {priced_row(1, 914.4)}, "1\""},
        {88.9, {priced_row(3, 457.2)}, "3/4\""},
        {88.9, {priced_row(1, 914.4)}, "25.4 mm"},
        {88.9, {priced_row(4, 100.0)}, "thick"},
    };
    // Counts the calls of the per-row callback. Five of the six rows are complete, and the minimum
    // of 0.25 sq ft raises none of the rows whose area is checked below.
    int measured = 0;
    const SolidTotals totals =
        add_up_solids(groups, 0.25, [&measured](const SolidViewRow&, const SolidPiece&) { ++measured; });
    EXPECT_EQ(measured, 5) << "complete rows only";
    // Copied to a vector so that the entries can be checked by position: 0, 19.05, 25.4, thinnest
    // first.
    std::vector<std::pair<double, ThicknessTotals::Entry>> by(totals.thickness.by_thickness.begin(),
                                                             totals.thickness.by_thickness.end());
    // An assertion that stops the test, because the lines below index three entries.
    ASSERT_EQ(by.size(), 3u);
    EXPECT_EQ(by[0].first, 0.0) << "a type that is no length counts as 0, and comes first";
    EXPECT_EQ(by[0].second.pieces, 4u);
    EXPECT_NEAR(by[1].first, 19.05, 1e-9);
    // 1.8333 from the 5 1/2 inch width and 1.3125 from the 3 1/2 inch one, although another
    // thickness stands between the two groups. The incomplete row adds nothing, which leaves 2 + 3
    // pieces.
    EXPECT_NEAR(by[1].second.square_feet, 2 * 5.5 * 24 / 144 + 3 * 3.5 * 18 / 144.0, 1e-9);
    EXPECT_EQ(by[1].second.pieces, 5u);
    EXPECT_NEAR(by[2].first, 25.4, 1e-9);
    EXPECT_EQ(by[2].second.pieces, 2u) << "1\" and 25.4 mm are one thickness";

    const auto rows = solid_invoice_rows(totals, rates(), two_place_inches);
    // Three thickness rows and at least the finish row. Row 0 is the thickness of 0, so 3/4" is
    // found at 1 and 1" at 2.
    ASSERT_GE(rows.size(), 4u);
    // 1.8333… + 1.3125 = 3.1458…: rounded once, 3.15, where the rounded parts would give 3.14.
    EXPECT_EQ(texts(rows)[1], "5 x 3/4\" solid|3.15 sq ft|$11.50/ sq ft|Red Oak, Slab|$0.00");
    EXPECT_EQ(texts(rows)[2], "2 x 1\" solid|1.75 sq ft|$11.50/ sq ft|Red Oak, Slab|$0.00");
}

TEST(SolidPricing, FinishDetailAndLabourRowsFollowTheThicknessRows)
{
    // Starts from a sprayed row, so the corner and angle fields belong to a record whose details
    // are in force. Hours are per piece.
    const auto detailed = [](int q, int corners, double corner_hours, bool angles, double angle_hours) {
        SolidViewRow r = priced_row(q, 508.0, "S1S");
        r.record.detail.round_corners = corners;
        r.record.detail.round_corners_hours = corner_hours;
        r.record.detail.angle_cuts = angles;
        r.record.detail.angle_cuts_hours = angle_hours;
        return r;
    };
    // 20 x 8 at 2 sq ft: 3 pieces with 4 corners at 0.25 hours, 4 with angle cuts at 1.5 hours, 1 with
    // corner hours but no corners. Sprayed: one face of 2 sq ft per piece, 16 sq ft.
    const std::vector<SolidViewGroup> groups = {
        {203.2, {detailed(3, 4, 0.25, false, 0), detailed(4, 0, 0, true, 1.5), detailed(1, 0, 2.0, false, 3)}, "3/4\""}};
    const SolidTotals totals = add_up_solids(groups, 2.0, {});
    // 3 pieces x 0.25 hours; the number of corners decides only whether the hours count and does
    // not multiply them. The 2 hours of the piece without corners stay out.
    EXPECT_DOUBLE_EQ(totals.round_corner_hours, 0.75);
    // 4 pieces x 1.5 hours. The 3 hours given without angle cuts are left out.
    EXPECT_DOUBLE_EQ(totals.angle_cut_hours, 6.0);
    // The three rows merge into one thickness row of 8 pieces, 8 x 2 = 16 sq ft. The finish
    // subtotal includes the adjustment: 16 x (3.00 + 0.25) = 52.00. Order matters, since the whole
    // list is compared.
    EXPECT_EQ(texts(solid_invoice_rows(totals, rates(), two_place_inches)),
              (std::vector<std::string>{
                  "8 x 3/4\" solid|16.0 sq ft|$11.50/ sq ft|Red Oak, Slab|$0.00",
                  "solid finish|16.0 sq ft|$3.00/ sq ft|Clear Lacquer|$0.25|$52.00",
                  "solid finish detail|16.0 sq ft|$0.50/ sq ft|Glaze|$0.00",
                  "solid round corners shop labour|0.75 hours|$45.00/ hour||$0.00",
                  "solid custom angle cut shop labour|6.0 hours|$45.00/ hour||$0.00",
              }));

    // A finish that costs nothing: quantity 0, and no finish-detail row although the detail costs.
    SolidRates free = rates();
    // Price and adjustment are both set to zero, while the detail rate stays at 0.50 and the
    // totals still hold 16 sprayed sq ft.
    free.finish = Vtl::Money(0);
    free.finish_adjustment = Vtl::Money(0);
    const auto rows = texts(solid_invoice_rows(totals, free, two_place_inches));
    // Thickness, finish and the two labour rows; the check guards the indexing below.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "solid finish|0.0 sq ft|$0.00/ sq ft|Clear Lacquer|$0.00|$0.00");
    // A result of 0 from rfind with start 0 means the text begins with these words. Labour
    // directly after the finish row shows that no detail row came between.
    EXPECT_EQ(rows[2].rfind("solid round corners", 0), 0u);

    // Groups without a complete row: the finish row alone, of quantity 0 and cost $0.00.
    EXPECT_EQ(texts(solid_invoice_rows(SolidTotals(), rates(), two_place_inches)),
              (std::vector<std::string>{"solid finish|0.0 sq ft|$3.00/ sq ft|Clear Lacquer|$0.25|$0.00"}));
}
