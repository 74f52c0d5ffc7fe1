#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DCostRates.h"
#include "VtlMoney.h"

// The arithmetic of a shape page's rates, from facts already looked up: no cache, no database, no
// window. KV::determine_cost_rates (DoorPricing.h) gathers the facts from the lookup caches.
namespace KV
{
    /// What pricing needs to know of one of the order's profiles; id 0 means the order has none.
    struct DProfileFacts
    {
        std::uint64_t id = 0;
        std::string name;
        Vtl::Money upcharge;
        bool is_flat_panel = false;
        bool is_solid_panel = false;
        bool is_mitre_frame = false;
    };

    /// One of the order's mouldings; id 0 means the order has none.
    struct DMouldingFacts
    {
        std::uint64_t id = 0;
        std::string name;
        Vtl::Money cost;
    };

    /// Everything the rates of one shape page depend on.
    struct DCostRateInputs
    {
        /// "door" or "drawer".
        std::string kind = "door";
        /// For log lines only.
        std::uint64_t order_id = 0;
        /// "Arch" and "Solid" in it (case-sensitive, anywhere) choose the base prices.
        std::string shape_name;
        std::string wood_name;
        /// The wood type's multiplier for the order's customer.
        double wood_multiplier = 1.0;
        /// The wood type's multiplier without customer (only logged when it differs).
        double normal_wood_multiplier = 1.0;
        Vtl::Money flat_panel_surcharge;
        /// The finish type's cost per sq ft for the customer, before it is doubled.
        Vtl::Money finish_cost;
        Vtl::Money finish_detail_cost;
        double minimum_square_footage = 1.0;
        /// The profile tab's "MDF panel" box.
        bool mdf_panel = false;
        bool retail_sale = false;
        DProfileFacts frame_profile;
        DProfileFacts panel_profile;
        DProfileFacts outside_profile;
        DMouldingFacts onlay_moulding;
        DMouldingFacts normal_moulding;
        /// Drawers only: whether the page's drawer shape has rails (without, no panel upcharge).
        bool drawer_shape_has_rails = true;
        std::string drawer_shape_name;
        /// The named costs and values by name; a missing name throws (reported) out of the caller.
        std::function<Vtl::Money(const std::string&)> named_cost;
        std::function<double(const std::string&)> named_value;
    };

    /// The rates of one shape page:
    ///   wood  = (base × wood multiplier + raised-MDF adjustment + mitred frame + flat-panel surcharge
    ///            + frame, panel and outside profile upcharges) × retail multiplier,
    ///   glass = the same without the MDF adjustment, the surcharge and the panel upcharge,
    ///   slab  = the same without the MDF adjustment, the surcharge and the frame upcharge,
    /// every product and sum in whole cents; the finish doubled before the retail multiplier; the
    /// mullion, band and extra mid rail and stile prices; the panel thresholds, the minimum square
    /// feet and the three row descriptions. extra_rails and extra_stiles are 0.
    ///
    /// When `log` is given, the debug lines of each step are appended to it in order. Throws only
    /// what named_cost and named_value throw.
    DCostRates compute_cost_rates(const DCostRateInputs& inputs, std::vector<std::string>* log = nullptr);
}
