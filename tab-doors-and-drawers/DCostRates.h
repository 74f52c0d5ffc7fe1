#pragma once
#include <cstdint>
#include <string>

#include "VtlMoney.h"

namespace KV
{
    /// The rates one shape page of doors or drawers is priced at: made by determine_cost_rates, read by
    /// price_pieces (which also counts up the extra mid rails and stiles) and by add_invoice_records.
    /// One instance per invoice step of one shape page, handed from step to step; never shared between
    /// pages. Every amount is in whole cents (Vtl::Money).
    struct DCostRates
    {
        /// "door" or "drawer": names the tables and views, the invoice row type and the log lines.
        std::string kind;

        // Per square foot of the three kinds of piece.
        /// A frame with a wood panel.
        Vtl::Money wood;
        /// A frame with glass panels (the frame alone).
        Vtl::Money glass;
        /// A piece without rails and stiles.
        Vtl::Money slab;

        // Per square foot, for every piece.
        /// The finish type's cost for the customer, doubled.
        Vtl::Money finish_type;
        Vtl::Money finish_detail;
        /// $0.00 when the order has no onlay moulding.
        Vtl::Money onlay_moulding;
        /// $0.00 when the order has no normal moulding.
        Vtl::Money normal_moulding;

        // Flat prices per glass piece, by its number of mullions.
        Vtl::Money mullions_2_to_6;
        Vtl::Money mullions_8;
        Vtl::Money mullions_9_or_more;

        // Per square foot, for frames outside the standard 2 3/16" widths.
        Vtl::Money rs_below_2_3_16;
        Vtl::Money rs_above_2_3_16;
        Vtl::Money rs_above_3;

        // Each extra mid rail or mid stile (the same named cost, held twice).
        Vtl::Money extra_mid_rail;
        Vtl::Money extra_mid_stile;

        /// Width (mm) per horizontal panel a piece is expected to need; 0 or less expects none.
        double width_add_panel_mm = 0.0;
        /// Height (mm) per vertical panel a piece is expected to need; 0 or less expects none.
        double height_add_panel_mm = 0.0;
        /// The customer's minimum square feet charged per piece of this kind.
        double minimum_square_footage = 0.0;

        /// Extra mid rails and mid stiles over the page's pieces: 0 from determine_cost_rates,
        /// counted up by price_pieces, the quantities of the invoice rows.
        std::uint64_t extra_rails = 0;
        std::uint64_t extra_stiles = 0;

        /// Notes of the wood-panel, glass and slab invoice rows.
        std::string wood_description;
        std::string glass_description;
        std::string slab_description;
    };
}
