/*
 * Prices the lines in three steps. The unit prices come first, with the retail multiplier applied
 * to them; one pass over the lines then gathers areas, hours and piece counts; last, the totals
 * that are not zero become invoice rows in a fixed order. The function keeps nothing between
 * calls, and the intermediate values are returned along with the rows.
 */
#include "ButcherBlockPricing.h"

#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    /// Widths and lengths beyond which a piece costs shop hours: 30 and 42 inches wide, 96 inches long
    /// (as 96 × 25.4 comes out in doubles), and 119 inches for long stock. Compared strictly.
    constexpr double over_width_mm = 762.0;
    constexpr double joint_width_mm = 1066.8;
    const double over_length_mm = 96 * 25.4;
    constexpr double long_stock_mm = 3022.6;
}

KV::ButcherBlockPricing KV::price_butcher_blocks(const ButcherBlockPriceInputs& in,
                                                 const std::vector<ButcherBlockRec>& lines)
{
    ButcherBlockPricing p;
    // Rounds up, never down: 33 mm is about 1.3 inches and is priced as 1.5.
    p.rounded_inches = Vtl::ceilToQuarter(in.thickness_mm * Vtl::mm_to_inches);
    p.price = (in.base_cost_per_inch * p.rounded_inches) * in.wood_multiplier;
    p.finish = in.finish_per_sq_ft * 2.0;
    p.detail_price = in.finish_detail_per_sq_ft * 2.0;
    // Shop labour is left out of the retail multiplier; the long-stock price gets it through
    // p.price.
    if (in.retail)
    {
        p.price = p.price * in.retail_multiplier;
        p.finish = p.finish * in.retail_multiplier;
        p.detail_price = p.detail_price * in.retail_multiplier;
    }

    for (const ButcherBlockRec& line : lines)
    {
        const int q = line.quantity;
        const double w = line.width_mm;
        const double l = line.length_mm;
        const double a = mm_to_square_feet(w, l, in.minimum_sf);
        // One entry per line, whatever its quantity, so the index matches the line's index.
        p.piece_square_feet.push_back(a);
        p.pieces += q;
        p.area += a * q;
        if (line.has_detail)
        {
            const ButcherBlockDetailRec& d = line.detail;
            // Hours left over in a record without round corners are not charged.
            if (d.round_corners_hours > 0 && d.round_corners > 0)
                p.corner_hours += d.round_corners_hours * q;
            if (d.angle_cuts_hours > 0 && d.angle_cuts)
                p.angle_hours += d.angle_cuts_hours * q;
            if (d.build_down_hours > 0 && d.build_down_add_mm > 0)
                p.build_down_hours += d.build_down_hours * q;
        }
        if (w > over_width_mm)
            p.over_width += q;
        // Adds to the over-width count above: three pieces 1100 mm wide give 3 over-width hours
        // and 6 joint hours. Widening q first keeps the doubling out of int arithmetic.
        if (w > joint_width_mm)
            p.joints += 2 * std::int64_t{q};
        if (l > over_length_mm)
            p.over_length += q;
        if (l > long_stock_mm)
            p.long_area += a * q;
    }
    // Rounded once on the sum, so that rounding differences of single lines do not add up.
    p.rounded_area = Vtl::roundToCents(p.area);
    p.long_price = p.price * 0.25;

    const auto add = [&p](const std::string& description, double quantity, const char* quantity_text,
                          const Vtl::Money& unit_price, const char* unit_text, const std::string& notes) {
        p.rows.push_back({description, quantity, quantity_text, unit_price, unit_text, notes});
    };
    const auto labour = [&](const char* description, double hours) {
        if (hours != 0)
            add(description, hours, "hours", in.shop_labour, "/ hour", "");
    };
    if (p.pieces != 0)
        add(std::to_string(p.pieces) + " x butcher block", p.rounded_area, "sq ft", p.price, "/ sq ft",
            in.thickness_text + " " + in.grain + " " + in.wood_name);
    if (p.finish.is_non_zero())
        add("butcher block finish", p.rounded_area, "sq ft", p.finish, "/ sq ft", in.finish_name);
    if (p.detail_price.is_non_zero())
        add("butcher block finish detail", p.rounded_area, "sq ft", p.detail_price, "/ sq ft", in.finish_detail_name);
    labour("round corners shop labour", p.corner_hours);
    labour("custom angle cut shop labour", p.angle_hours);
    labour("edge build down shop labour", p.build_down_hours);
    labour("over-width shop labour", p.over_width);
    labour("glue and sand joints", p.joints);
    // Two hours for each piece over 96 inches; long stock is counted here too and also pays the
    // area extra below.
    labour("over-length shop labour", 2.0 * p.over_length);
    if (p.long_area != 0)
        add("long stock", p.long_area, "sq ft", p.long_price, "/ sq ft", "");
    return p;
}
