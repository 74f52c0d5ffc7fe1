/*
 * Turns measured totals and looked-up prices into invoice rows in a fixed order: thicknesses,
 * finish, finish detail, edge tape. The retail multiplier goes on the unit prices first, and the
 * subtotals are computed from the multiplied prices. The area found for the finish row is used
 * again for the detail row, so the two depend on each other.
 */
#include "PlywoodPricing.h"

#include "VtlText.h"

std::vector<KV::PlywoodInvoiceRow> KV::plywood_invoice_rows(const PlywoodTotals& totals, const PlywoodPrices& prices,
                                                            const std::function<std::string(double)>& thickness_text)
{
    const auto retail = [&prices](const Vtl::Money& money) {
        return prices.retail ? money * prices.retail_multiplier : money;
    };
    std::vector<PlywoodInvoiceRow> rows;
    for (const auto& [thickness, entry] : totals.thickness.by_thickness)
    {
        PlywoodInvoiceRow row;
        row.quantity = Vtl::roundToCents(entry.square_feet);
        // A thickness missing from the price map is billed at zero rather than failing.
        const auto price = prices.per_thickness.find(thickness);
        row.unit_price = retail(price != prices.per_thickness.end() ? price->second : Vtl::Money());
        row.description = std::to_string(entry.pieces) + " x " + thickness_text(thickness) + " plywood";
        row.quantity_text = "sq ft";
        row.unit_text = "/ sq ft";
        row.additional_notes = prices.wood_name;
        // Uses the rounded quantity, so the subtotal agrees with the figures in the row.
        row.subtotal = row.unit_price * row.quantity;
        rows.push_back(row);
    }

    const Vtl::Money finish_cost = retail(prices.finish_cost);
    const Vtl::Money detail_cost = retail(prices.finish_detail_cost);
    // With a zero finish cost the area is 0, so the adjustment adds nothing to the finish row and
    // the detail row below is left out even if the detail has a price.
    const double finish_sqft = finish_cost.is_zero() ? 0.0 : mm2_to_square_feet(totals.finish_total_mm2);
    PlywoodInvoiceRow finish;
    finish.description = "plywood finish";
    finish.quantity = finish_sqft;
    finish.quantity_text = "sq ft";
    finish.unit_price = finish_cost;
    finish.unit_text = "/ sq ft";
    finish.has_adjustment_per_unit = true;
    finish.adjustment_per_unit = prices.finish_adjustment;
    finish.additional_notes = prices.finish_name;
    finish.subtotal = (finish_cost + prices.finish_adjustment) * finish_sqft;
    rows.push_back(finish);

    const Vtl::Money detail_subtotal = detail_cost * finish_sqft;
    if (!detail_subtotal.is_zero())
    {
        PlywoodInvoiceRow detail;
        detail.description = "plywood finish detail";
        detail.quantity = finish_sqft;
        detail.quantity_text = "sq ft";
        detail.unit_price = detail_cost;
        detail.unit_text = "/ sq ft";
        detail.additional_notes = prices.finish_detail_name;
        detail.subtotal = detail_subtotal;
        rows.push_back(detail);
    }

    PlywoodInvoiceRow edge;
    edge.description = "edge tape";
    edge.quantity = mm_to_feet(totals.edge_total_mm);
    edge.quantity_text = "lin. ft";
    edge.unit_price = retail(prices.edge_tape_per_foot);
    edge.unit_text = "/ lin. ft";
    edge.has_adjustment = true;
    edge.subtotal = edge.unit_price * edge.quantity;
    // A zero subtotal is left alone, so an order without tape pays no minimum. With a minimum of
    // $25, 10 feet at $1.50 make $15, so the adjustment becomes $10 and the subtotal $25.
    if (!edge.subtotal.is_zero() && edge.subtotal < prices.edge_tape_minimum)
    {
        edge.adjustment = prices.edge_tape_minimum - edge.subtotal;
        edge.subtotal = prices.edge_tape_minimum;
        edge.additional_notes = "minimum $" + std::to_string(prices.edge_tape_minimum.dollars());
    }
    rows.push_back(edge);
    return rows;
}
