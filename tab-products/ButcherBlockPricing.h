#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KVOrderRecords.h"
#include "VtlMoney.h"

// The price of an order's butcher blocks as plain arithmetic: one area price for the order's
// thickness and wood, the finish prices, and the shop hours of custom details, wide, long and extra
// long pieces, turned into up to ten "b.block" invoice rows. No window, no database.
namespace KV
{
    /// What the pricing reads of the order and the price lists.
    struct ButcherBlockPriceInputs
    {
        /// The thickness field's value and the grain drop-down's text.
        double thickness_mm = 0.0;
        std::string grain;
        /// The names of the order's wood type, finish type and finish detail (empty for none).
        std::string wood_name;
        std::string finish_name;
        std::string finish_detail_name;
        /// The order wood's multiplier in the wood-cost row of no customer.
        double wood_multiplier = 1.0;
        /// The customer's minimum square feet per piece.
        double minimum_sf = 1.0;
        /// Named cost "butcher block base cost per inch": per square foot and inch of thickness.
        Vtl::Money base_cost_per_inch;
        /// Named cost "shop labour", per hour.
        Vtl::Money shop_labour;
        /// The finish and finish-detail costs per square foot as the price lists give them (doubled here:
        /// a butcher block is finished on both faces).
        Vtl::Money finish_per_sq_ft;
        Vtl::Money finish_detail_per_sq_ft;
        bool retail = false;
        /// Named value "retail sale multiplier"; read only for a retail sale.
        double retail_multiplier = 1.0;
        /// The thickness in the area row's notes, as the order writes lengths.
        std::string thickness_text;
    };

    /// One row for KV::InvoiceTab::add_invoice_record, of type "b.block" with no adjustment.
    struct ButcherBlockInvoiceRow
    {
        std::string description;
        double quantity = 0.0;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        std::string additional_notes;
    };

    /// What the pricing finds, with the intermediate values the log tells.
    struct ButcherBlockPricing
    {
        /// The thickness rounded up to the next quarter inch, in inches.
        double rounded_inches = 0.0;
        /// Area price per square foot (base × rounded inches × wood multiplier, retail applied).
        Vtl::Money price;
        Vtl::Money finish;
        Vtl::Money detail_price;
        /// A quarter of the area price: the extra per square foot of stock over 119 inches.
        Vtl::Money long_price;
        std::int64_t pieces = 0;
        double area = 0.0;
        double rounded_area = 0.0;
        double corner_hours = 0.0;
        double angle_hours = 0.0;
        double build_down_hours = 0.0;
        std::int64_t over_width = 0;
        std::int64_t joints = 0;
        std::int64_t over_length = 0;
        double long_area = 0.0;
        /// The square feet of each priced line's piece, in line order.
        std::vector<double> piece_square_feet;
        /// The rows in their fixed order: area, finish, finish detail, round corners, angle cuts,
        /// build-down, over-width, joints, over-length, long stock; each only when it is not zero.
        std::vector<ButcherBlockInvoiceRow> rows;
    };

    /// The price of `lines` (the complete lines of a tab that holds groups, in tab order; each priced
    /// at its record's width and length, its custom details counting only when it has them).
    ButcherBlockPricing price_butcher_blocks(const ButcherBlockPriceInputs& inputs,
                                             const std::vector<ButcherBlockRec>& lines);
}
