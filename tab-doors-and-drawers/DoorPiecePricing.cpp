/*
 * Prices one door or drawer piece from the page's rates and builds the SQL that reads its default
 * frame widths and stores its costs. Pricing runs in a fixed sequence: chargeable area, panel
 * kind, area costs, mullions, frame surcharges, extra mid members, and finally the discounts,
 * which are worked out from the finished costs. All results are gathered in one cost record, which
 * the update statement then writes column by column. Nothing is kept between calls, and no
 * database is touched here; the caller runs the statements.
 */
#include "DoorPiecePricing.h"

#include <algorithm>
#include <cmath>

#include "KVUtilities.h"
#include "VtlException.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    constexpr double standard_mm = KV::RailsStilesRec::standard_width_mm;
    constexpr double three_inches_mm = 76.2;

    /// ceil(length ÷ per_panel) as a count, at least the one panel every piece has; a threshold of 0
    /// or less expects `actual` (no extras).
    std::uint64_t expected_panels(double length_mm, double per_panel_mm, std::uint64_t actual)
    {
        // Written as a negated comparison so that a NaN threshold also ends up here. Returning the
        // actual count makes the caller's "more than expected" test false, so nothing is charged.
        if (!(per_panel_mm > 0.0))
            return actual;
        // A 900 mm length with a 609.6 mm threshold gives 1.48, so 2 panels are expected. A zero
        // length gives 0 and is lifted to 1 below.
        const double panels = std::ceil(length_mm / per_panel_mm);
        return panels > 1.0 ? static_cast<std::uint64_t>(panels) : 1;
    }

    // Brings the band labels to the width of the hand-padded labels used for the per-square-foot
    // lines, so the amounts line up in the log. Longer labels are returned uncut.
    std::string pad22(std::string label)
    {
        if (label.size() < 22)
            label.append(22 - label.size(), ' ');
        return label;
    }
}

// Sample, no-charge and remake discounts are fractions of this sum, so a new cost field must be
// added to this list too; otherwise a free piece would still be charged for it. The discounts
// themselves stay out of it.
Vtl::Money KV::DPieceCosts::total() const
{
    Vtl::Money sum;
    for (const Vtl::Money* cost : {&cost_wood, &cost_glass, &cost_slab, &cost_finish_type, &cost_finish_detail,
                                   &cost_rs_below_2_3_16, &cost_rs_above_2_3_16, &cost_rs_above_3, &cost_extra_rail,
                                   &cost_extra_stile, &cost_of_multiple_width_frame, &cost_of_2_to_6_mullions,
                                   &cost_of_8_mullions, &cost_of_9_mullions, &cost_of_onlay_moulding,
                                   &cost_of_normal_moulding})
        sum += *cost;
    return sum;
}

// A reframe and a sample discount can both be present and then add up; no-charge and remake have
// cleared the others by the time price_piece calls this.
Vtl::Money KV::DPieceCosts::discount() const
{
    return cost_discount_reframe + cost_discount_remake + cost_discount_sample + cost_discount_other;
}

KV::DPieceCosts KV::price_piece(const DCostRates& rates, const DPieceContext& page, const DPiece& piece,
                                std::vector<std::string>* log)
{
    const std::string p = std::to_string(page.order_id) + ": " + page.shape_name + " " + page.kind + " id #"
                          + std::to_string(piece.id) + ": ";
    // A null log only suppresses the appending; the texts are still built, and the prices do not
    // depend on it.
    const auto add = [log](const std::string& text) {
        if (log)
            log->push_back(text);
    };
    const auto money = [](const Vtl::Money& m) { return m.to_string(); };
    const auto mm = [](double v) { return Vtl::mmToText(v, 4); };
    const auto number = [](double v) { return Vtl::toString(v); };

    DPieceCosts c;
    std::string plus;
    for (int i = 0; i < 25; ++i)
        plus += "+ ";
    add(plus + "finding the price for another individual " + page.kind);

    // Square feet: everything per square foot is charged on S.
    c.sq_ft_exact = mm_to_square_feet(piece.height_mm, piece.width_mm, 0.01);
    const double raised_height = Vtl::ceilToHalfInch(piece.height_mm);
    const double raised_width = Vtl::ceilToHalfInch(piece.width_mm);
    // The sides are raised first and the area is taken from the raised sides. A piece of 9.8 x
    // 14.6 inches is charged as 10 x 15, which is 1.04 sq ft, or as 1.5 if that is the customer's
    // minimum.
    c.sq_ft_msf_and_round_up = round_square_footage(raised_height, raised_width, rates.minimum_square_footage);
    const double s = c.sq_ft_msf_and_round_up;
    add(p + number(piece.quantity) + " x " + page.shape_name + " " + page.kind + ": " + rates.wood_description);
    add(p + "original dimensions are: h=" + mm(piece.height_mm) + " x w=" + mm(piece.width_mm) + " gives "
        + number(c.sq_ft_exact) + " sq ft");
    add(p + "rounded and MSF applied: h=" + mm(raised_height) + " x w=" + mm(raised_width) + " gives " + number(s)
        + " sq ft");

    const RailsStilesRec& rs = piece.rails_and_stiles;
    // Panels side by side are divided by a stile and stacked panels by a rail, so a mid member
    // exists only from the second panel on. Without custom details the mid widths are ignored.
    const bool mid_stile_counts = piece.has_custom_details && piece.horizontal_panels > 1;
    const bool mid_rail_counts = piece.has_custom_details && piece.vertical_panels > 1;
    // Exactly one of slab, glass and wood is true. Slab is tested first, so a piece without a
    // frame stays a slab even when its details name glass panels.
    const bool slab = rs.is_zero();
    const bool glass = !slab && piece.has_custom_details && piece.glass_panels != "none";
    const bool wood = !slab && !glass;
    const bool sample = piece.has_custom_details && piece.sample;
    const bool reframe = piece.has_custom_details && piece.reframe;
    const bool remake = piece.has_custom_details && piece.remake;
    const bool no_charge = piece.has_custom_details && piece.no_charge;

    // Charges one rate on the rounded area. The cost is assigned before the zero check, so a zero
    // rate still yields $0.00 and merely leaves no log line; a null description omits the
    // bracketed text.
    const auto per_sq_ft = [&](const char* label, const Vtl::Money& rate, Vtl::Money& cost,
                               const std::string* description) {
        cost = rate * s;
        if (cost.is_zero())
            return;
        std::string line = p + label + money(rate) + " / sq ft x " + number(s) + " sq ft = " + money(cost);
        if (description)
            line += " [" + *description + "]";
        add(line);
    };
    if (wood)
        per_sq_ft("wood panel cost:      ", rates.wood, c.cost_wood, &rates.wood_description);
    if (glass)
        per_sq_ft("glass panel cost:     ", rates.glass, c.cost_glass, &rates.glass_description);
    if (slab)
        per_sq_ft("wood slab cost:       ", rates.slab, c.cost_slab, &rates.slab_description);
    // The finish and moulding costs apply to all three panel kinds, so they are not tied to the
    // wood, glass or slab flags.
    per_sq_ft("finish type cost:     ", rates.finish_type, c.cost_finish_type, nullptr);
    per_sq_ft("finish detail cost:   ", rates.finish_detail, c.cost_finish_detail, nullptr);
    per_sq_ft("onlay moulding cost:  ", rates.onlay_moulding, c.cost_of_onlay_moulding, nullptr);
    per_sq_ft("normal moulding cost: ", rates.normal_moulding, c.cost_of_normal_moulding, nullptr);

    // Mullions are flat prices per glass piece; 1 to 7 all pay the "2-6 panes" price.
    if (glass)
    {
        // The price depends on the count's range, not on the area: 5 mullions pay the first price
        // once, 8 have a price of their own, and 9 or more share the last. A count of 0 costs
        // nothing.
        const std::uint64_t n = piece.mullions_count;
        if (n >= 1 && n <= 7)
            c.cost_of_2_to_6_mullions = rates.mullions_2_to_6;
        else if (n == 8)
            c.cost_of_8_mullions = rates.mullions_8;
        else if (n > 8)
            c.cost_of_9_mullions = rates.mullions_9_or_more;
    }

    // The outer frame as it is charged.
    double top = rs.top_rail_mm;
    double bottom = rs.bottom_rail_mm;
    double left = rs.left_stile_mm;
    double right = rs.right_stile_mm;
    // Rails narrowed automatically are treated as standard width, so the narrowing alone does not
    // put the piece in the "below" band. This must come before the drawer rules, which copy the
    // top rail's width to missing stiles.
    if (rs.is_auto_reduced)
    {
        top = bottom = standard_mm;
        add(p + "ignoring the rails since they were auto-reduced");
    }
    // A drawer shape may lack rails or stiles. The missing pair takes the width of the pair that
    // exists, so whatever is stored for absent members cannot make the frame look mixed or move it
    // to another band. With neither pair, all four become standard.
    if (page.kind == "drawer")
    {
        if (page.drawer_has_rails && !page.drawer_has_stiles)
        {
            left = right = top;
            add(p + "ignoring the stiles for this drawer");
        }
        else if (!page.drawer_has_rails && page.drawer_has_stiles)
        {
            top = bottom = left;
            add(p + "ignoring the rails for this drawer");
        }
        else if (!page.drawer_has_rails && !page.drawer_has_stiles)
        {
            top = bottom = left = right = standard_mm;
            add(p + "ignoring both the rails and stiles for this drawer");
        }
    }
    // These cover the outer frame only. The mixed-width surcharge must be decided on them before
    // the mid members are merged in further down.
    double largest = std::max({top, bottom, left, right});
    double smallest = std::min({top, bottom, left, right});

    // A frame of mixed widths costs 10 % of its panel price more; mid members do not count here.
    if (!rs.is_auto_reduced && !Vtl::inchesApproximatelyEqual(smallest, 0.0)
        && !Vtl::mmApproximatelyEqual(smallest, largest))
    {
        // At most one of the three panel costs is non-zero, so the tests pick the rate of the
        // piece's own panel kind. If that rate is zero, the surcharge is zero too.
        Vtl::Money rate;
        if (c.cost_wood.is_non_zero())
            rate = rates.wood;
        if (c.cost_slab.is_non_zero())
            rate = rates.slab;
        if (c.cost_glass.is_non_zero())
            rate = rates.glass;
        // At $20.00 per square foot and 1.04 sq ft the panel price is $20.80, and the surcharge is
        // $2.08.
        c.cost_of_multiple_width_frame = (rate * s) * 0.1;
        add(p + "multiple-width frame: " + money(rate) + " / sq ft x " + number(s) + " sq ft * 10% = "
            + money(c.cost_of_multiple_width_frame));
    }

    // From here the extremes include the mid members in use, so one wide mid rail can set the
    // band: an outer frame of 2 3/16" with a 3 1/2" mid rail is charged as above 3".
    if (mid_stile_counts)
    {
        largest = std::max(largest, rs.mid_stile_mm);
        smallest = std::min(smallest, rs.mid_stile_mm);
    }
    if (mid_rail_counts)
    {
        largest = std::max(largest, rs.mid_rail_mm);
        smallest = std::min(smallest, rs.mid_rail_mm);
    }

    // At most one band: wider than 3" anywhere pays only that one.
    const auto band = [&](const char* label, const Vtl::Money& rate, Vtl::Money& cost) {
        cost = (rate * piece.quantity) * s;
        add(p + pad22(label) + money(rate) + " / sq ft x " + number(s) + " sq ft = " + money(cost));
    };
    // The order of the tests sets the priority. A frame with both 2" and 2 1/2" members pays only
    // the "above 2 3/16" band, because wide is tested before narrow. Both extremes must be zero to
    // count as a solid part; a zero smallest with a standard largest falls through to the "below"
    // band.
    if (Vtl::mmApproximatelyEqual(largest, 0.0) && Vtl::mmApproximatelyEqual(smallest, 0.0))
        add(p + "no upcharge for solid part (zero r+s)");
    else if (Vtl::mmApproximatelyEqual(largest, standard_mm) && Vtl::mmApproximatelyEqual(smallest, standard_mm))
        add(p + "no upcharge for normal rails and stiles");
    else if (Vtl::mmGreaterThan(largest, three_inches_mm))
        band("r+s above 3\":", rates.rs_above_3, c.cost_rs_above_3);
    else if (Vtl::mmGreaterThan(largest, standard_mm))
        band("r+s above 2 3/16\":", rates.rs_above_2_3_16, c.cost_rs_above_2_3_16);
    else if (Vtl::mmLessThan(smallest, standard_mm))
        band("r+s below 2 3/16\":", rates.rs_below_2_3_16, c.cost_rs_below_2_3_16);
    add(p + "smallest r+s is " + mm(smallest) + ", largest r+s is " + mm(largest));

    // More panels than the size calls for: each extra one needs a mid rail or stile of its own.
    if (piece.horizontal_panels != 0 || piece.vertical_panels != 0)
    {
        // The panel count across is judged by the width, the count in height by the height. Each
        // has its own threshold, so one direction can be exempt while the other is charged.
        const std::uint64_t h = expected_panels(piece.width_mm, rates.width_add_panel_mm, piece.horizontal_panels);
        const std::uint64_t v = expected_panels(piece.height_mm, rates.height_add_panel_mm, piece.vertical_panels);
        add(p + "expected number of multiple panels: h=" + std::to_string(h) + ", v=" + std::to_string(v));
        add(p + "actual number of multiple panels:   h=" + std::to_string(piece.horizontal_panels)
            + ", v=" + std::to_string(piece.vertical_panels));
        // The comparison also protects the unsigned subtraction, which would wrap around to a huge
        // number if fewer panels than expected were present.
        if (piece.horizontal_panels > h)
        {
            // With 4 panels where 2 are expected and a quantity of 3, this gives 6 extra stiles.
            // The quantity is a floating-point value, so the product is rounded to a whole count.
            c.extra_stiles = static_cast<std::uint64_t>(
                std::llround(static_cast<double>(piece.horizontal_panels - h) * piece.quantity));
            c.cost_extra_stile = rates.extra_mid_stile * c.extra_stiles;
            add(p + "adding extra stiles: " + std::to_string(c.extra_stiles) + ", cost is "
                + money(c.cost_extra_stile));
        }
        if (piece.vertical_panels > v)
        {
            c.extra_rails = static_cast<std::uint64_t>(
                std::llround(static_cast<double>(piece.vertical_panels - v) * piece.quantity));
            c.cost_extra_rail = rates.extra_mid_rail * c.extra_rails;
            add(p + "adding extra rails: " + std::to_string(c.extra_rails) + ", cost is " + money(c.cost_extra_rail));
        }
    }

    // Taken once all sixteen costs are set; a cost assigned after this point would be missing from
    // the discounts below.
    const Vtl::Money total = c.total();
    if (reframe)
    {
        // A reframed piece pays the glass-frame price for its frame, whatever its kind.
        c.cost_discount_reframe = (rates.wood - rates.glass) * (-s);
        // With wood at $20.00, glass at $15.00 and 1.04 sq ft, the discount is -$5.20.
        add(p + "reframe; discount set to " + money(c.cost_discount_reframe));
    }
    if (sample)
    {
        // Ten percent off the full total, not off the amount left after a reframe discount: a
        // $30.00 piece gets -$3.00 in addition to any reframe discount.
        c.cost_discount_sample = total * (-0.1);
        add(p + "sample; discount set to " + money(c.cost_discount_sample));
    }
    if (no_charge)
    {
        // The earlier discounts are cleared because the full total is taken off next; keeping them
        // would push the piece below zero.
        c.cost_discount_reframe = Vtl::Money();
        c.cost_discount_sample = Vtl::Money();
        c.cost_discount_other = -total;
        add(p + "no charge; discount set to " + money(c.cost_discount_other));
    }
    if (remake)
    {
        // This must stay the last discount step. It clears the no-charge discount, so a piece with
        // both flags is recorded as a remake and its total is taken off once. In the reverse order
        // the no-charge step would leave the remake discount standing, and the total would be
        // taken off twice.
        c.cost_discount_reframe = Vtl::Money();
        c.cost_discount_sample = Vtl::Money();
        c.cost_discount_other = Vtl::Money();
        c.cost_discount_remake = -total;
        add(p + "remake; discount set to " + money(c.cost_discount_remake));
    }
    const Vtl::Money discount = c.discount();
    add(p + "cost for " + page.kind + " is " + money(total) + ", discount is " + money(discount)
        + ", for a total of " + money(total + discount));
    return c;
}

std::string KV::door_table_of(const std::string& kind)
{
    if (kind != "door" && kind != "drawer")
        throw Vtl::Exception(VTL_HERE, "Cannot price pieces of the kind \"" + kind + "\".");
    return kind + "s";
}

std::string KV::shape_order_rails_and_stiles_sql(const std::string& kind, std::uint64_t shape_order_id)
{
    // Called only for its check of the kind; the returned name is not needed, since this statement
    // builds a different table name from the same word.
    door_table_of(kind);
    return "SELECT rs.* FROM kelvane." + kind + "_orders AS q LEFT JOIN kelvane.rails_and_stiles AS rs ON "
           "rs.id=q.rails_and_stiles_id WHERE q.id=" + id_or_null(shape_order_id);
}

std::string KV::piece_update_sql(const std::string& kind, std::uint64_t piece_id, const DPieceCosts& c,
                                 const std::function<std::string(const std::string&)>& escape)
{
    // An empty escape function tests as false, and the money text is then quoted unchanged.
    const auto q = [&](const Vtl::Money& m) { return "'" + (escape ? escape(m.to_string()) : m.to_string()) + "'"; };
    // All twenty money columns are written, zeros included, so pricing a piece again replaces
    // every cost left from the previous run. The counts of extra rails and stiles are not stored
    // here; only their costs are.
    return "UPDATE kelvane." + door_table_of(kind) + " SET cost_wood=" + q(c.cost_wood)
           + ", cost_glass=" + q(c.cost_glass)
           + ", cost_slab=" + q(c.cost_slab)
           + ", cost_finish_type=" + q(c.cost_finish_type)
           + ", cost_finish_detail=" + q(c.cost_finish_detail)
           + ", cost_rs_below_2_3_16=" + q(c.cost_rs_below_2_3_16)
           + ", cost_rs_above_2_3_16=" + q(c.cost_rs_above_2_3_16)
           + ", cost_rs_above_3=" + q(c.cost_rs_above_3)
           + ", cost_extra_rail=" + q(c.cost_extra_rail)
           + ", cost_extra_stile=" + q(c.cost_extra_stile)
           + ", cost_of_multiple_width_frame=" + q(c.cost_of_multiple_width_frame)
           + ", cost_of_2_to_6_mullions=" + q(c.cost_of_2_to_6_mullions)
           + ", cost_of_8_mullions=" + q(c.cost_of_8_mullions)
           + ", cost_of_9_mullions=" + q(c.cost_of_9_mullions)
           + ", cost_of_onlay_moulding=" + q(c.cost_of_onlay_moulding)
           + ", cost_of_normal_moulding=" + q(c.cost_of_normal_moulding)
           + ", cost_discount_reframe=" + q(c.cost_discount_reframe)
           + ", cost_discount_remake=" + q(c.cost_discount_remake)
           + ", cost_discount_sample=" + q(c.cost_discount_sample)
           + ", cost_discount_other=" + q(c.cost_discount_other)
           + ", sq_ft_exact=" + double_to_fixed_text(c.sq_ft_exact)
           + ", sq_ft_msf_and_round_up=" + double_to_fixed_text(c.sq_ft_msf_and_round_up)
           + " WHERE id=" + id_or_null(piece_id);
}
