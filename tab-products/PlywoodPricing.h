#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PlywoodRules.h"
#include "VtlMoney.h"

// The money of the plywood invoice rows as plain arithmetic over the totals of a tab's parts. No
// window, no database.
namespace KV
{
    /// The prices the plywood rows take, as the lookups give them (before the retail multiplier).
    struct PlywoodPrices
    {
        /// The price per square foot of each thickness in the totals.
        std::map<double, Vtl::Money> per_thickness;
        Vtl::Money finish_cost;
        Vtl::Money finish_detail_cost;
        /// The customer's plywood finish adjustment per square foot (never multiplied for retail).
        Vtl::Money finish_adjustment;
        Vtl::Money edge_tape_per_foot;
        /// The least an order's edge tape costs (never multiplied for retail).
        Vtl::Money edge_tape_minimum;
        bool retail = false;
        double retail_multiplier = 1.0;
        std::string wood_name;
        std::string finish_name;
        std::string finish_detail_name;
    };

    /// One 'plywood' invoice row.
    struct PlywoodInvoiceRow
    {
        std::string description;
        double quantity = 0.0;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        /// Written for the finish row only.
        bool has_adjustment_per_unit = false;
        Vtl::Money adjustment_per_unit;
        /// Written for the edge-tape row only: what the minimum adds to the feet's price.
        bool has_adjustment = false;
        Vtl::Money adjustment;
        std::string additional_notes;
        Vtl::Money subtotal;
    };

    /// The rows of a tab's parts: one per thickness, thinnest first ("<pieces> x <thickness>
    /// plywood", square feet rounded once after adding), "plywood finish" (always; quantity 0 when the
    /// finish costs nothing), "plywood finish detail" (when it costs something) and "edge tape"
    /// (always). An edge-tape price below the minimum is raised to it through the row's adjustment,
    /// so that the row's cost is still its unit price times its feet plus its adjustment.
    /// `thickness_text` writes a thickness for the description.
    std::vector<PlywoodInvoiceRow> plywood_invoice_rows(const PlywoodTotals& totals, const PlywoodPrices& prices,
                                                        const std::function<std::string(double)>& thickness_text);
}
