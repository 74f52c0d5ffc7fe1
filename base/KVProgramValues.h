#pragma once
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "VtlMoney.h"

// Values that live for the whole run of kv: the placeholders of the special-instruction fields and the
// rates that the door and drawer pricing hands from step to step. (The program's short name,
// KV::short_name, lives with the logging.) Message thread only.
namespace KV
{
    /// Shown in the customer's special-instructions field when the customer has none; a field showing
    /// it counts as empty.
    extern const juce::String no_customer_instructions_text;
    /// Shown in the order's special-instructions field when the order has none; a field showing it
    /// counts as empty and is stored as an empty text, so it never reaches the database.
    extern const juce::String no_order_instructions_text;

    /// The rates of one door or drawer pricing run: filled when the rates of a shape are determined and
    /// read right after by the pricing of its pieces and its invoice rows. One set serves doors and
    /// drawers; each run overwrites it, and it is valid only until the next run starts. When the order
    /// is a retail sale, every amount but raised_mdf_adjustment has the retail multiplier applied.
    struct PricingValues
    {
        /// "door" or "drawer".
        std::string pricing_kind;

        /// The words describing each kind of piece on its invoice row, in order.
        std::vector<std::string> wood_description_parts;
        /// Starts with "Glass".
        std::vector<std::string> glass_description_parts;
        /// Holds "Slab" after the wood type's name.
        std::vector<std::string> slab_description_parts;
        /// The parts joined with ", ".
        std::string wood_description;
        std::string glass_description;
        std::string slab_description;

        /// Per square foot of a piece with a wooden panel, everything applied.
        Vtl::Money wood_cost_per_sq_ft;
        /// Per square foot of a glass-frame piece.
        Vtl::Money glass_cost_per_sq_ft;
        /// Per square foot of a slab piece.
        Vtl::Money slab_cost_per_sq_ft;
        /// "raised MDF adjustment (per sq ft)" for a raised panel made of MDF, else $0.00.
        Vtl::Money raised_mdf_adjustment;
        /// The wood type's flat-panel surcharge for the customer.
        Vtl::Money flat_panel_surcharge;
        /// The order's finish type cost for the customer, doubled.
        Vtl::Money finish_cost_per_sq_ft;
        /// The order's finish detail cost for the customer.
        Vtl::Money finish_detail_cost_per_sq_ft;
        /// Per square foot of the order's onlay moulding; $0.00 without one.
        Vtl::Money onlay_moulding_cost;
        /// Per square foot of the order's normal moulding; $0.00 without one.
        Vtl::Money normal_moulding_cost;
        /// "mullions, 2-6 panes per door".
        Vtl::Money mullions_2_to_6_panes_cost;
        /// "mullions, 8 panes per door".
        Vtl::Money mullions_8_panes_cost;
        /// "mullions, 9 panes or more per door".
        Vtl::Money mullions_9_or_more_panes_cost;
        /// "rails and stiles below 2 3/16\"".
        Vtl::Money narrow_rails_and_stiles_cost;
        /// "rails and stiles above 2 3/16\"".
        Vtl::Money wide_rails_and_stiles_cost;
        /// "rails and stiles above 3\"".
        Vtl::Money extra_wide_rails_and_stiles_cost;
        /// "extra mid rails and mid stiles (each)", charged per extra mid rail.
        Vtl::Money extra_mid_rail_cost;
        /// The same named cost, charged per extra mid stile.
        Vtl::Money extra_mid_stile_cost;
    };

    /// The one set of door and drawer pricing values of the program.
    extern PricingValues pricing_values;

    // The pricing values by their own names, as the pricing steps use them.
    inline std::string& pricing_kind = pricing_values.pricing_kind;
    inline std::vector<std::string>& wood_description_parts = pricing_values.wood_description_parts;
    inline std::vector<std::string>& glass_description_parts = pricing_values.glass_description_parts;
    inline std::vector<std::string>& slab_description_parts = pricing_values.slab_description_parts;
    inline std::string& wood_description = pricing_values.wood_description;
    inline std::string& glass_description = pricing_values.glass_description;
    inline std::string& slab_description = pricing_values.slab_description;
    inline Vtl::Money& wood_cost_per_sq_ft = pricing_values.wood_cost_per_sq_ft;
    inline Vtl::Money& glass_cost_per_sq_ft = pricing_values.glass_cost_per_sq_ft;
    inline Vtl::Money& slab_cost_per_sq_ft = pricing_values.slab_cost_per_sq_ft;
    inline Vtl::Money& raised_mdf_adjustment = pricing_values.raised_mdf_adjustment;
    inline Vtl::Money& flat_panel_surcharge = pricing_values.flat_panel_surcharge;
    inline Vtl::Money& finish_cost_per_sq_ft = pricing_values.finish_cost_per_sq_ft;
    inline Vtl::Money& finish_detail_cost_per_sq_ft = pricing_values.finish_detail_cost_per_sq_ft;
    inline Vtl::Money& onlay_moulding_cost = pricing_values.onlay_moulding_cost;
    inline Vtl::Money& normal_moulding_cost = pricing_values.normal_moulding_cost;
    inline Vtl::Money& mullions_2_to_6_panes_cost = pricing_values.mullions_2_to_6_panes_cost;
    inline Vtl::Money& mullions_8_panes_cost = pricing_values.mullions_8_panes_cost;
    inline Vtl::Money& mullions_9_or_more_panes_cost = pricing_values.mullions_9_or_more_panes_cost;
    inline Vtl::Money& narrow_rails_and_stiles_cost = pricing_values.narrow_rails_and_stiles_cost;
    inline Vtl::Money& wide_rails_and_stiles_cost = pricing_values.wide_rails_and_stiles_cost;
    inline Vtl::Money& extra_wide_rails_and_stiles_cost = pricing_values.extra_wide_rails_and_stiles_cost;
    inline Vtl::Money& extra_mid_rail_cost = pricing_values.extra_mid_rail_cost;
    inline Vtl::Money& extra_mid_stile_cost = pricing_values.extra_mid_stile_cost;
}
