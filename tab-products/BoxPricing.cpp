#include "BoxPricing.h"

#include <cmath>

#include "KVLineCheck.h"
#include "VtlException.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

double KV::dtdb_wood_multiplier(double eastern_maple, double order_wood)
{
    return eastern_maple > order_wood ? 1.0 : order_wood - eastern_maple + 1.0;
}

bool KV::is_unfinished_finish(const std::string& name)
{
    return name.find("Unfinish") != std::string::npos || name.find("unfinish") != std::string::npos;
}

namespace
{
    /// Half inches over `minimum_mm` as the price list counts them: from 0, 0.5 added while the length
    /// lies beyond the minimum plus the inches counted so far. Found from the quotient and then set
    /// right by that same comparison, which the division may miss by one step either way; so the count
    /// is the counting loop's to the last bit, however long the length.
    double half_inches_over(double mm, double minimum_mm)
    {
        const auto beyond = [mm, minimum_mm](double steps) { return mm > (steps * 0.5) * 25.4 + minimum_mm; };
        if (!beyond(0.0))
            return 0.0;
        double steps = std::ceil((mm - minimum_mm) / 12.7);
        if (!(steps >= 1.0 && steps < 1e15))
            throw Vtl::Exception(VTL_HERE, "The length " + Vtl::mmToText(mm, 4) + " over the minimum "
                                               + Vtl::mmToText(minimum_mm, 4) + " cannot be priced.");
        while (steps > 1.0 && !beyond(steps - 1.0))
            steps -= 1.0;
        while (beyond(steps))
            steps += 1.0;
        return steps * 0.5;
    }
}

KV::BoxPrice KV::price_box(const DtdbPrices& prices, const BoxRec& line, double wood_multiplier, bool retail,
                           double retail_multiplier, bool unfinished)
{
    for (const double mm : {line.height_mm, line.depth_mm, line.width_mm})
        if (!is_priceable_length(mm))
            throw Vtl::Exception(VTL_HERE, "The size " + Vtl::mmToText(mm, 4) + " cannot be priced.");
    for (const double mm : {prices.minimum_height_mm, prices.minimum_depth_mm, prices.minimum_width_mm})
        if (!is_priceable_length(std::fabs(mm)))
            throw Vtl::Exception(VTL_HERE, "The price list's minimum " + Vtl::mmToText(mm, 4) + " cannot be priced.");
    BoxPrice p;
    p.height_mm = line.height_mm;
    if (prices.minimum_height_mm > p.height_mm)
        p.height_mm = prices.minimum_height_mm;
    p.width_mm = Vtl::ceilToHalfInch(prices.minimum_width_mm > line.width_mm ? prices.minimum_width_mm : line.width_mm);
    p.depth_mm = Vtl::ceilToHalfInch(prices.minimum_depth_mm > line.depth_mm ? prices.minimum_depth_mm : line.depth_mm);

    const double h = p.height_mm, d = p.depth_mm, w = p.width_mm;
    p.square_feet = static_cast<int>((2 * h * d + 2 * h * w + d * w) / 92903.04);
    // A height typed as exactly 1 1/2 inches over the minimum comes out a hair below it in millimetres;
    // the same half-millionth that rounds money to cents takes it to the half it stands for.
    p.inches_over = static_cast<int>(std::round((h - prices.minimum_height_mm) / 25.4 + 0.0000005));
    p.build_price = prices.build_cost + prices.cost_increase_per_inch_of_height * p.inches_over;
    p.rate = prices.base_cost_per_inch_over_minimum + prices.cost_increase_per_inch_over_minimum * p.inches_over;
    p.depth_over_inches = half_inches_over(d, prices.minimum_depth_mm);
    p.width_over_inches = half_inches_over(w, prices.minimum_width_mm);
    p.base_price = p.build_price + p.rate * p.width_over_inches + p.rate * p.depth_over_inches;

    Vtl::Money price = p.base_price;
    if (wood_multiplier > 1.0)
        price = Vtl::Money(Vtl::roundToCents(price.amount * wood_multiplier));
    if (retail)
        price = Vtl::Money(Vtl::roundToCents(price.amount * retail_multiplier));
    p.unit_price = price;

    p.note = "approx. " + std::to_string(p.square_feet) + " sq ft";
    if (line.quantity > 1)
        p.note += " each";
    p.adjustment = Vtl::Money(0);
    if (unfinished)
    {
        p.note = "unfinished dtdb";
        p.adjustment = prices.adjustment_when_unfinished;
    }
    if (line.has_detail && line.detail.remake)
    {
        p.note = "remake";
        p.adjustment = -p.unit_price;
    }
    p.unit_text = line.quantity > 1 ? "each" : "";
    p.subtotal = Vtl::Money(Vtl::roundToCents((p.unit_price + p.adjustment).amount * line.quantity));
    return p;
}
