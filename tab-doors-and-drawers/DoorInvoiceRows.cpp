/*
 * Sums the stored prices of one shape's pieces in the database and turns the sums into invoice
 * rows. The query gives each sum an alias, the reader fetches the sums by those aliases, and the
 * row builder combines them with the page's rates and names. An alias therefore has to be the same
 * in the query and in the reader. The pieces must already be priced when the query runs, because
 * it decides by their stored costs what was charged.
 */
#include "DoorInvoiceRows.h"

#include "DoorPiecePricing.h"
#include "KVRowFields.h"
#include "KVUtilities.h"

namespace
{
    /// The square feet of the pieces whose cost of one kind is charged.
    std::string charged_sq_ft(const char* cost, const char* alias)
    {
        // A cost of exactly $0.00 leaves the piece's area out: areas 3.0 and 2.5 with glass costs
        // $12.00 and $0.00 give 3.0. A NULL cost does not compare equal, so it falls to the ELSE
        // branch and its area counts.
        return std::string("SUM( CASE WHEN ") + cost + "='$0.00' THEN 0.0 ELSE sq_ft_msf_and_round_up END) AS "
               + alias;
    }

    /// The number of pieces whose cost of one kind is charged.
    std::string charged_count(const char* cost, const char* alias)
    {
        // Counts table rows, one for each row with a charge, and treats a NULL cost as charged in
        // the same way.
        return std::string("SUM( CASE WHEN ") + cost + "='$0.00' THEN 0 ELSE 1 END) AS " + alias;
    }

    // The alias repeats the column name, so the reader can use the name of the stored column.
    std::string sum(const char* column)
    {
        return std::string("SUM( ") + column + " ) AS " + column;
    }

    // SUM over no rows yields NULL, which the default turns into 0.0; without it the conversion
    // would throw for a shape without pieces.
    double sq_ft(const pqxx::row& row, const char* column)
    {
        return row[column].as<double>(0.0);
    }

    std::uint64_t count(const pqxx::row& row, const char* column)
    {
        return row[column].as<std::uint64_t>(0);
    }
}

// The kind forms both the table choice and the name of the filter column, "door_orders_id" for
// "door". With no GROUP BY the query returns exactly one row, even when no piece matches.
std::string KV::door_sums_sql(const std::string& kind, std::uint64_t shape_order_id)
{
    const std::string table = door_table_of(kind);
    // The order of the items is free, since the sums are read by name, not by position.
    const std::string items[] = {
        sum("sq_ft_msf_and_round_up"),
        charged_sq_ft("cost_wood", "sq_ft_wood"),
        charged_sq_ft("cost_glass", "sq_ft_glass"),
        charged_sq_ft("cost_slab", "sq_ft_slab"),
        charged_sq_ft("cost_rs_below_2_3_16", "sq_ft_rs_below_2_3_16"),
        charged_sq_ft("cost_rs_above_2_3_16", "sq_ft_rs_above_2_3_16"),
        charged_sq_ft("cost_rs_above_3", "sq_ft_rs_above_3"),
        charged_sq_ft("cost_finish_type", "sq_ft_finish_type"),
        charged_sq_ft("cost_finish_detail", "sq_ft_finish_detail"),
        charged_sq_ft("cost_of_multiple_width_frame", "sq_ft_multiple_width_frame"),
        charged_count("cost_of_2_to_6_mullions", "number_of_2_6_mullions"),
        charged_count("cost_of_8_mullions", "number_of_8_mullions"),
        charged_count("cost_of_9_mullions", "number_of_9_mullions"),
        charged_count("cost_discount_reframe", "number_of_reframes"),
        charged_count("cost_discount_remake", "number_of_remakes"),
        charged_count("cost_discount_sample", "number_of_samples"),
        charged_count("cost_discount_other", "number_of_other"),
        sum("cost_extra_rail"),
        sum("cost_extra_stile"),
        sum("cost_of_multiple_width_frame"),
        sum("cost_discount_reframe"),
        sum("cost_discount_remake"),
        sum("cost_discount_sample"),
        sum("cost_discount_other"),
    };
    std::string sql = "SELECT ";
    bool first = true;
    for (const auto& item : items)
    {
        if (!first)
            sql += ", ";
        sql += item;
        first = false;
    }
    return sql + " FROM kelvane." + table + " WHERE " + kind + "_orders_id=" + id_or_null(shape_order_id);
}

// Expects the single row of door_sums_sql; a column name that the result lacks makes pqxx throw.
KV::DSums KV::read_door_sums(const pqxx::row& row)
{
    using row_fields::money;
    DSums s;
    s.sq_ft_msf_and_round_up = sq_ft(row, "sq_ft_msf_and_round_up");
    s.sq_ft_wood = sq_ft(row, "sq_ft_wood");
    s.sq_ft_glass = sq_ft(row, "sq_ft_glass");
    s.sq_ft_slab = sq_ft(row, "sq_ft_slab");
    s.sq_ft_rs_below_2_3_16 = sq_ft(row, "sq_ft_rs_below_2_3_16");
    s.sq_ft_rs_above_2_3_16 = sq_ft(row, "sq_ft_rs_above_2_3_16");
    s.sq_ft_rs_above_3 = sq_ft(row, "sq_ft_rs_above_3");
    s.sq_ft_finish_type = sq_ft(row, "sq_ft_finish_type");
    s.sq_ft_finish_detail = sq_ft(row, "sq_ft_finish_detail");
    s.sq_ft_multiple_width_frame = sq_ft(row, "sq_ft_multiple_width_frame");
    s.number_of_2_6_mullions = count(row, "number_of_2_6_mullions");
    s.number_of_8_mullions = count(row, "number_of_8_mullions");
    s.number_of_9_mullions = count(row, "number_of_9_mullions");
    s.number_of_reframes = count(row, "number_of_reframes");
    s.number_of_remakes = count(row, "number_of_remakes");
    s.number_of_samples = count(row, "number_of_samples");
    s.number_of_other = count(row, "number_of_other");
    s.cost_extra_rail = money(row, "cost_extra_rail");
    s.cost_extra_stile = money(row, "cost_extra_stile");
    s.cost_of_multiple_width_frame = money(row, "cost_of_multiple_width_frame");
    s.cost_discount_reframe = money(row, "cost_discount_reframe");
    s.cost_discount_remake = money(row, "cost_discount_remake");
    s.cost_discount_sample = money(row, "cost_discount_sample");
    s.cost_discount_other = money(row, "cost_discount_other");
    return s;
}

// Rows come out in the order of the tests below, and a charge that does not occur is left out,
// except for the finish row.
std::vector<KV::DInvoiceRow> KV::door_invoice_rows(const DCostRates& r, const DSums& s, const DInvoiceNames& names)
{
    const std::string& kind = r.kind;
    const std::string d = names.shape_name + " " + kind;
    const std::string per_kind = "/ " + kind;
    std::vector<DInvoiceRow> rows;
    // The braces fill the invoice row by position, so the values must follow the field order of
    // DInvoiceRow. Rows that pass no adjustment get a default amount.
    const auto row = [&](const std::string& suffix, double quantity, const std::string& quantity_text,
                         const Vtl::Money& unit_price, const std::string& unit_text, const std::string& notes,
                         const Vtl::Money& adjustment = Vtl::Money()) {
        rows.push_back({kind, d + suffix, quantity, quantity_text, unit_price, unit_text, notes, adjustment});
    };
    // Only 1 takes the singular: 1 gives "door", 0 and 2 give "doors".
    const auto pieces = [&](std::uint64_t n) { return n == 1 ? kind : kind + "s"; };
    const double all_sq_ft = s.sq_ft_msf_and_round_up;

    // The rates hold no price for this charge, so an average is worked out from the sums: $30.00
    // over 12 sq ft gives $2.50. The area test prevents a division by zero and leaves the default
    // rate.
    Vtl::Money multiple_width_rate;
    if (s.cost_of_multiple_width_frame.is_non_zero() && s.sq_ft_multiple_width_frame > 0.0)
        multiple_width_rate = s.cost_of_multiple_width_frame / s.sq_ft_multiple_width_frame;

    // Wood and slab rows carry the same title without a suffix; their notes and unit prices tell
    // them apart.
    if (s.sq_ft_wood != 0.0)
        row("", s.sq_ft_wood, "sq ft", r.wood, "/ sq ft", r.wood_description);
    if (s.sq_ft_glass != 0.0)
        row(" [glass]", s.sq_ft_glass, "sq ft", r.glass, "/ sq ft", r.glass_description);
    if (s.sq_ft_slab != 0.0)
        row("", s.sq_ft_slab, "sq ft", r.slab, "/ sq ft", r.slab_description);
    // The three width bands also share one title, and the notes name the band.
    if (s.sq_ft_rs_below_2_3_16 != 0.0)
        row(" frame variance", s.sq_ft_rs_below_2_3_16, "sq ft", r.rs_below_2_3_16, "/ sq ft",
            "rails/stiles < 2 3/16\"");
    if (s.sq_ft_rs_above_2_3_16 != 0.0)
        row(" frame variance", s.sq_ft_rs_above_2_3_16, "sq ft", r.rs_above_2_3_16, "/ sq ft",
            "rails/stiles > 2 3/16\"");
    if (s.sq_ft_rs_above_3 != 0.0)
        row(" frame variance", s.sq_ft_rs_above_3, "sq ft", r.rs_above_3, "/ sq ft", "rails/stiles > 3\"");
    if (s.number_of_2_6_mullions != 0)
        row(" mullions [< 8]", static_cast<double>(s.number_of_2_6_mullions), "", r.mullions_2_to_6, per_kind, "");
    if (s.number_of_8_mullions != 0)
        row(" mullions [8]", static_cast<double>(s.number_of_8_mullions), "", r.mullions_8, per_kind, "");
    if (s.number_of_9_mullions != 0)
        row(" mullions [> 8]", static_cast<double>(s.number_of_9_mullions), "", r.mullions_9_or_more, per_kind, "");
    // Mouldings are charged on the whole area of the shape, not on a charged part of it. Testing
    // the product drops the row both for a zero rate and for an area so small that the amount
    // comes to nothing.
    if ((r.onlay_moulding * all_sq_ft).is_non_zero())
        row(" onlay moulding", all_sq_ft, "sq ft", r.onlay_moulding, "/ sq ft", names.onlay_moulding);
    if ((r.normal_moulding * all_sq_ft).is_non_zero())
        row(" moulding", all_sq_ft, "sq ft", r.normal_moulding, "/ sq ft", names.normal_moulding);
    // The summed cost decides whether the row appears, but the quantity comes from the rates.
    // compute_cost_rates does not count extra rails or stiles, so the counts must have been put
    // into the rates before this call.
    if (s.cost_extra_rail.is_non_zero())
        row(" extra rail", static_cast<double>(r.extra_rails), "rail", r.extra_mid_rail, "/ rail", "");
    if (s.cost_extra_stile.is_non_zero())
        row(" extra stile", static_cast<double>(r.extra_stiles), "stile", r.extra_mid_stile, "/ stile", "");
    // Tests the cost alone, so the row appears even when its area is 0, then with the default
    // rate.
    if (s.cost_of_multiple_width_frame.is_non_zero())
        row(" multi-width frame", s.sq_ft_multiple_width_frame, "sq ft", multiple_width_rate, "/ sq ft", "");
    // Written without a test, even for 0 sq ft, so the result holds at least this row.
    row(" finish", s.sq_ft_finish_type, "sq ft", r.finish_type, "/ sq ft", names.finish_type);
    if ((r.finish_detail * all_sq_ft).is_non_zero())
        row(" finish detail", s.sq_ft_finish_detail, "sq ft", r.finish_detail, "/ sq ft", names.finish_detail);
    // Discounts differ from piece to piece, so the row has no unit price and carries the summed
    // amount as its adjustment; the quantity only tells how many pieces it covers.
    if (s.cost_discount_reframe.is_non_zero())
        row(" reframe", static_cast<double>(s.number_of_reframes), pieces(s.number_of_reframes), Vtl::Money(), "",
            "discount for reframe", s.cost_discount_reframe);
    if (s.cost_discount_remake.is_non_zero())
        row(" remake", static_cast<double>(s.number_of_remakes), pieces(s.number_of_remakes), Vtl::Money(), "",
            "discount for remake", s.cost_discount_remake);
    if (s.cost_discount_sample.is_non_zero())
        row(" sample", static_cast<double>(s.number_of_samples), pieces(s.number_of_samples), Vtl::Money(), "",
            "discount for sample", s.cost_discount_sample);
    // The test is on the sum, so adjustments of $5.00 and -$5.00 cancel out and give no row,
    // although two pieces have one.
    if (s.cost_discount_other.is_non_zero())
        row(" adjustment", static_cast<double>(s.number_of_other), pieces(s.number_of_other), Vtl::Money(), "", "",
            s.cost_discount_other);
    return rows;
}
