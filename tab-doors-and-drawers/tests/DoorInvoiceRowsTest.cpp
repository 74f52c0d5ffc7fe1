/*
 * Checks how the summed costs of a door or drawer page turn into invoice rows, and the SQL text
 * that gathers those sums. The tests hand rates, sums and names to KV::door_invoice_rows, flatten
 * the returned rows with describe and compare them in order, so a changed label, unit or position
 * shows up as a text difference. A row's stored amount is then worked out by subtotal through
 * KV::invoice_record_cost. No database is opened: the sums are filled in by hand and the statement
 * is compared as a string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DoorInvoiceRows.h"
#include "InvoiceRecords.h"
#include "VtlException.h"

namespace
{
    /// The rates of example C: a square red oak door (multiplier 1, surcharge $1.50) with a Shaker
    /// frame and a raised panel, Clear Lacquer ($2.25, doubled), no finish detail or moulding.
    KV::DCostRates example_c_rates()
    {
        KV::DCostRates r;
        r.kind = "door";
        r.wood = 14.50;
        r.glass = 13.25;
        r.slab = 11.50;
        r.finish_type = 4.50;
        r.mullions_2_to_6 = 35.00;
        r.mullions_8 = 48.00;
        r.mullions_9_or_more = 62.00;
        r.rs_below_2_3_16 = 1.00;
        r.rs_above_2_3_16 = 1.50;
        r.rs_above_3 = 2.50;
        r.extra_mid_rail = r.extra_mid_stile = 6.00;
        // The panel thresholds are kept in millimetres: 609.6 is 24" and 1066.8 is 42".
        r.width_add_panel_mm = 609.6;
        r.height_add_panel_mm = 1066.8;
        r.minimum_square_footage = 1.0;
        // The number of extra stiles travels with the rates while their cost sits in the sums, so
        // the two have to agree: 1 × $6.00 is the cost_extra_stile of 6.00 below.
        r.extra_stiles = 1;
        r.wood_description = "Red Oak";
        r.glass_description = "Glass, Red Oak";
        r.slab_description = "Red Oak, Slab";
        return r;
    }

    /// Three pieces of example C: a 13 1/2 × 12" sample with an extra mid stile (1.13 sq ft), a
    /// 20 × 9" glass door with 4 mullions (1.25 sq ft) and a 20 × 9 1/2" door with 2" rails and
    /// stiles (1.32 sq ft).
    KV::DSums example_c_sums()
    {
        KV::DSums s;
        s.sq_ft_msf_and_round_up = 3.70;
        // The wood area is the sample plus the 2" door, 1.13 + 1.32 = 2.45; with the 1.25 of glass
        // it makes the 3.70 that is finished.
        s.sq_ft_wood = 2.45;
        s.sq_ft_glass = 1.25;
        s.sq_ft_rs_below_2_3_16 = 1.32;
        s.sq_ft_finish_type = 3.70;
        // Counts pieces that carry the charge, not mullions: the glass door has four of them and
        // adds one here.
        s.number_of_2_6_mullions = 1;
        s.number_of_samples = 1;
        s.cost_extra_stile = 6.00;
        // Discounts are held as negative amounts. This one is a tenth of the sample's wood, finish
        // and extra stile, 16.39 + 5.09 + 6.00 = 27.48, rounded to the cent.
        s.cost_discount_sample = -2.75;
        return s;
    }

    std::string describe(const KV::DInvoiceRow& r)
    {
        // std::to_string writes six decimals and substr cuts without rounding, so 2.45 reads 2.450
        // and 10 reads 10.00. An empty quantity_text or unit_text leaves its separating space
        // behind, hence the two spaces before a bar in some expected texts.
        return r.type + " | " + r.description + " | " + std::to_string(r.quantity).substr(0, 5) + " " + r.quantity_text
               + " | " + r.unit_price.to_string() + " " + r.unit_text + " | " + r.additional_notes + " | "
               + r.adjustment.to_string();
    }

    std::vector<std::string> describe(const std::vector<KV::DInvoiceRow>& rows)
    {
        // As strings, the rows can be checked for count, order and content by one EXPECT_EQ, which
        // prints readable texts on a mismatch.
        std::vector<std::string> texts;
        for (const auto& r : rows)
            texts.push_back(describe(r));
        return texts;
    }

    /// What the invoice tab stores as the row's cost.
    Vtl::Money subtotal(const KV::DInvoiceRow& r)
    {
        // The cost is quantity times unit price, rounded to the cent, plus the adjustment: 2.45 ×
        // $14.50 = 35.525 gives $35.53, and the sample row, 1 × $0.00 with -$2.75, gives -$2.75.
        KV::InvoiceRecordAmounts amounts;
        amounts.quantity = r.quantity;
        amounts.unit_price = r.unit_price;
        amounts.adjustment = r.adjustment;
        return KV::invoice_record_cost(amounts);
    }
}

TEST(DoorInvoiceRows, ExampleCWritesSevenRowsThatSumTo10831)
{
    KV::DInvoiceNames names;
    names.shape_name = "Square";
    names.finish_type = "Clear Lacquer";
    const auto rows = KV::door_invoice_rows(example_c_rates(), example_c_sums(), names);

    const std::vector<std::string> expected = {
        "door | Square door | 2.450 sq ft | $14.50 / sq ft | Red Oak | $0.00",
        "door | Square door [glass] | 1.250 sq ft | $13.25 / sq ft | Glass, Red Oak | $0.00",
        "door | Square door frame variance | 1.320 sq ft | $1.00 / sq ft | rails/stiles < 2 3/16\" | $0.00",
        "door | Square door mullions [< 8] | 1.000  | $35.00 / door |  | $0.00",
        "door | Square door extra stile | 1.000 stile | $6.00 / stile |  | $0.00",
        "door | Square door finish | 3.700 sq ft | $4.50 / sq ft | Clear Lacquer | $0.00",
        "door | Square door sample | 1.000 door | $0.00  | discount for sample | -$2.75",
    };
    EXPECT_EQ(describe(rows), expected);

    const char* subtotals[] = {"$35.53", "$16.56", "$1.32", "$35.00", "$6.00", "$16.65", "-$2.75"};
    Vtl::Money sum;
    // A failed EXPECT_EQ does not end the test, so the bound of 7 keeps the index inside subtotals
    // even when the row count is wrong.
    for (std::size_t i = 0; i < rows.size() && i < 7; ++i)
    {
        EXPECT_EQ(subtotal(rows[i]).to_string(), subtotals[i]) << rows[i].description;
        sum += subtotal(rows[i]);
    }
    EXPECT_EQ(sum.to_string(), "$108.31");
}

TEST(DoorInvoiceRows, EveryKindOfChargeAndDiscountHasItsRowInOrder)
{
    KV::DCostRates r = example_c_rates();
    r.kind = "drawer";
    r.finish_detail = 1.25;
    r.onlay_moulding = 4.50;
    r.normal_moulding = 3.25;
    // Counts and costs are set to match, 3 × $6.00 = $18.00 for rails and 2 × $6.00 = $12.00 for
    // stiles, and the rows show 3 rails and 2 stiles.
    r.extra_rails = 3;
    r.extra_stiles = 2;
    KV::DSums s;
    // The page area 10, finish area 9 and detail area 8 differ so that a row reading the wrong sum
    // is noticed; both moulding rows take the 10.
    s.sq_ft_msf_and_round_up = 10.0;
    s.sq_ft_wood = 4.0;
    s.sq_ft_glass = 3.0;
    s.sq_ft_slab = 3.0;
    s.sq_ft_rs_below_2_3_16 = 1.1;
    s.sq_ft_rs_above_2_3_16 = 1.2;
    s.sq_ft_rs_above_3 = 1.3;
    s.sq_ft_finish_type = 9.0;
    s.sq_ft_finish_detail = 8.0;
    s.sq_ft_multiple_width_frame = 2.08;
    s.number_of_2_6_mullions = 3;
    s.number_of_8_mullions = 1;
    s.number_of_9_mullions = 2;
    s.number_of_reframes = 2;
    s.number_of_remakes = 1;
    s.number_of_samples = 2;
    s.number_of_other = 1;
    s.cost_extra_rail = 18.00;
    s.cost_extra_stile = 12.00;
    s.cost_of_multiple_width_frame = 4.02;
    // A discount row carries its amount as the adjustment, with a unit price of $0.00 and the
    // number of pieces as quantity. Two pieces read "drawers", one reads "drawer".
    s.cost_discount_reframe = -3.14;
    s.cost_discount_remake = -40.00;
    s.cost_discount_sample = -5.50;
    s.cost_discount_other = -20.00;
    // The order is shape, onlay moulding, normal moulding, finish type, finish detail; swapping
    // two names would still compile.
    const KV::DInvoiceNames names = {"Raised Panel", "Applied Bead Onlay", "Cove Moulding", "Honey Stain", "Glaze"};

    const std::vector<std::string> expected = {
        "drawer | Raised Panel drawer | 4.000 sq ft | $14.50 / sq ft | Red Oak | $0.00",
        "drawer | Raised Panel drawer [glass] | 3.000 sq ft | $13.25 / sq ft | Glass, Red Oak | $0.00",
        "drawer | Raised Panel drawer | 3.000 sq ft | $11.50 / sq ft | Red Oak, Slab | $0.00",
        "drawer | Raised Panel drawer frame variance | 1.100 sq ft | $1.00 / sq ft | rails/stiles < 2 3/16\" | $0.00",
        "drawer | Raised Panel drawer frame variance | 1.200 sq ft | $1.50 / sq ft | rails/stiles > 2 3/16\" | $0.00",
        "drawer | Raised Panel drawer frame variance | 1.300 sq ft | $2.50 / sq ft | rails/stiles > 3\" | $0.00",
        "drawer | Raised Panel drawer mullions [< 8] | 3.000  | $35.00 / drawer |  | $0.00",
        "drawer | Raised Panel drawer mullions [8] | 1.000  | $48.00 / drawer |  | $0.00",
        "drawer | Raised Panel drawer mullions [> 8] | 2.000  | $62.00 / drawer |  | $0.00",
        "drawer | Raised Panel drawer onlay moulding | 10.00 sq ft | $4.50 / sq ft | Applied Bead Onlay | $0.00",
        "drawer | Raised Panel drawer moulding | 10.00 sq ft | $3.25 / sq ft | Cove Moulding | $0.00",
        "drawer | Raised Panel drawer extra rail | 3.000 rail | $6.00 / rail |  | $0.00",
        "drawer | Raised Panel drawer extra stile | 2.000 stile | $6.00 / stile |  | $0.00",
        // $4.02 over 2.08 sq ft
        "drawer | Raised Panel drawer multi-width frame | 2.080 sq ft | $1.93 / sq ft |  | $0.00",
        "drawer | Raised Panel drawer finish | 9.000 sq ft | $4.50 / sq ft | Honey Stain | $0.00",
        "drawer | Raised Panel drawer finish detail | 8.000 sq ft | $1.25 / sq ft | Glaze | $0.00",
        "drawer | Raised Panel drawer reframe | 2.000 drawers | $0.00  | discount for reframe | -$3.14",
        "drawer | Raised Panel drawer remake | 1.000 drawer | $0.00  | discount for remake | -$40.00",
        "drawer | Raised Panel drawer sample | 2.000 drawers | $0.00  | discount for sample | -$5.50",
        "drawer | Raised Panel drawer adjustment | 1.000 drawer | $0.00  |  | -$20.00",
    };
    EXPECT_EQ(describe(KV::door_invoice_rows(r, s, names)), expected);
}

TEST(DoorInvoiceRows, APageWithoutPricedPiecesWritesOnlyItsFinishRow)
{
    KV::DCostRates r = example_c_rates();
    // A rate alone writes no row: onlay moulding and finish detail are priced here but have no
    // area, while the finish row appears even at 0 sq ft.
    r.onlay_moulding = 4.50;
    r.finish_detail = 1.25;
    const auto rows = KV::door_invoice_rows(r, KV::DSums(), {"Square", "Applied Bead Onlay", "", "Clear Lacquer", ""});
    // ASSERT, not EXPECT, because rows[0] is read next and must exist.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(describe(rows[0]), "door | Square door finish | 0.000 sq ft | $4.50 / sq ft | Clear Lacquer | $0.00");
    EXPECT_EQ(subtotal(rows[0]).to_string(), "$0.00");
}

TEST(DoorInvoiceRows, TheSumsStatementNamesThePagesTable)
{
    const std::string sql = KV::door_sums_sql("drawer", 42);
    // rfind with position 0 can match at the start of the text alone, so this is a prefix check. A
    // piece whose cost_wood is the text $0.00 adds nothing to the wood area.
    EXPECT_EQ(sql.rfind("SELECT SUM( sq_ft_msf_and_round_up ) AS sq_ft_msf_and_round_up, SUM( CASE WHEN "
                        "cost_wood='$0.00' THEN 0.0 ELSE sq_ft_msf_and_round_up END) AS sq_ft_wood, ",
                        0),
              0u)
        << sql;
    // Adds 1 for a piece with a mullion charge, which is why the invoice row is priced per door or
    // drawer.
    EXPECT_NE(sql.find("SUM( CASE WHEN cost_of_2_to_6_mullions='$0.00' THEN 0 ELSE 1 END) AS number_of_2_6_mullions"),
              std::string::npos)
        << sql;
    const std::string tail = " SUM( cost_discount_other ) AS cost_discount_other FROM kelvane.drawers WHERE "
                             "drawer_orders_id=42";
    EXPECT_EQ(sql.substr(sql.size() - tail.size()), tail) << sql;
    // The kind becomes part of the table name, so a text other than a known kind has to be
    // refused.
    EXPECT_THROW(KV::door_sums_sql("door WHERE true", 1), Vtl::Exception);
}
