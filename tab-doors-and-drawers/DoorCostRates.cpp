/*
 * Turns the looked-up facts of one shape page into the square-foot prices, surcharges and row
 * descriptions that its pieces and invoice rows use. One function works in a fixed order: it picks
 * base prices by shape and profiles, multiplies them for the wood, adds flat upcharges, and
 * applies the retail multiplier last. Three description lists grow beside the three prices, so
 * that the text tells what went into each amount. The order of the steps decides the result,
 * because an amount added after a multiplication is not multiplied by it.
 */
#include "DoorCostRates.h"

#include "VtlText.h"

namespace
{
    // The separator depends on the text built so far, not on the part, so empty parts at the front
    // leave no stray comma: "", "MDF" gives "MDF", while "Glass", "" gives "Glass, ".
    std::string join(const std::vector<std::string>& parts)
    {
        std::string text;
        for (const auto& part : parts)
        {
            if (!text.empty())
                text += ", ";
            text += part;
        }
        return text;
    }

    // Case-sensitive and not bound to whole words: "Arch" is also found in "Arched".
    bool contains(const std::string& text, const char* word)
    {
        return text.find(word) != std::string::npos;
    }

    /// Appends to an optional log.
    class Lines
    {
    public:
        Lines(std::vector<std::string>* log, std::string prefix) : log(log), prefix(std::move(prefix)) {}

        void add(const std::string& text)
        {
            if (log)
                log->push_back(text);
        }
        /// The order, shape and kind, then the text.
        void p(const std::string& text) { add(prefix + text); }

    private:
        // Not owned, and null when no log is wanted; the callers still build their texts, which
        // add then drops.
        std::vector<std::string>* log;
        std::string prefix;
    };
}

// Both lookup functions must be set, since costs and panel thresholds are looked up whatever the
// profiles are. The retail multiplier is looked up only for a retail sale.
KV::DCostRates KV::compute_cost_rates(const DCostRateInputs& in, std::vector<std::string>* log)
{
    const std::string shape_kind = in.shape_name + " " + in.kind;
    // The prefix ends without punctuation, so each text given to p starts with ": ", as in "12:
    // Shaker door: final wood cost".
    Lines lines(log, std::to_string(in.order_id) + ": " + shape_kind);
    const auto money = [](const Vtl::Money& m) { return m.to_string(); };
    const bool drawer = in.kind == "drawer";

    DCostRates r;
    std::vector<std::string> wood_list, glass_list, slab_list;
    // Goes in before the wood name, so the glass description starts with "Glass".
    glass_list.push_back("Glass");

    r.mullions_2_to_6 = in.named_cost("mullions, 2-6 panes per door");
    r.mullions_8 = in.named_cost("mullions, 8 panes per door");
    r.mullions_9_or_more = in.named_cost("mullions, 9 panes or more per door");
    r.rs_below_2_3_16 = in.named_cost("rails and stiles below 2 3/16\"");
    r.rs_above_2_3_16 = in.named_cost("rails and stiles above 2 3/16\"");
    r.rs_above_3 = in.named_cost("rails and stiles above 3\"");
    // Rails and stiles share one named cost but keep separate fields, because the invoice lists
    // them in separate rows.
    r.extra_mid_rail = in.named_cost("extra mid rails and mid stiles (each)");
    r.extra_mid_stile = in.named_cost("extra mid rails and mid stiles (each)");

    // Set only in the raised MDF case below; a non-zero amount later tells the upcharge step that
    // this case applied.
    Vtl::Money raised_mdf_adjustment;
    r.finish_type = in.finish_cost;
    r.finish_detail = in.finish_detail_cost;
    Vtl::Money flat_panel_surcharge = in.flat_panel_surcharge;
    const double wood_multiplier = in.wood_multiplier;

    r.width_add_panel_mm = in.named_value("door width add panel (mm)");
    r.height_add_panel_mm = in.named_value("door height add panel (mm)");
    r.kind = in.kind;
    r.minimum_square_footage = in.minimum_square_footage;

    std::string separator;
    for (int i = 0; i < 25; ++i)
        separator += "- ";
    lines.add(separator + "-");
    lines.add(std::to_string(in.order_id) + ": determining costs to use when pricing " + shape_kind);

    // Only logs the difference; the prices use the customer's multiplier either way.
    if (!Vtl::approximatelyEqual(in.normal_wood_multiplier, wood_multiplier))
        lines.p(": normal wood multiplier for " + in.wood_name + " is " + Vtl::toString(in.normal_wood_multiplier)
                + ", but this customer has a multiplier of " + Vtl::toString(wood_multiplier));

    // Only the finish type is doubled, not the finish detail. A cost of $1.50 becomes $3.00 here,
    // and $3.60 after a retail multiplier of 1.2.
    r.finish_type = r.finish_type * 2.0;

    // The flags of a profile count only when its id is set, so a missing panel is neither flat nor
    // solid.
    const bool has_frame_profile = in.frame_profile.id != 0;
    const bool has_panel_profile = in.panel_profile.id != 0;
    const bool frame_is_mitred = has_frame_profile && in.frame_profile.is_mitre_frame;
    const bool panel_is_flat = has_panel_profile && in.panel_profile.is_flat_panel;
    const bool panel_is_solid = has_panel_profile && in.panel_profile.is_solid_panel;
    const bool mdf = in.mdf_panel;
    const bool arched = contains(in.shape_name, "Arch");
    const bool solid_shape = contains(in.shape_name, "Solid");

    const char* const flat_panel_name = arched ? "door or drawer: arched, flat panel (per sq ft)"
                                               : "door or drawer: square, flat panel (per sq ft)";
    // The base price of wood is chosen by overwriting: this general choice comes first, and each
    // later condition that holds replaces it. Moving these assignments changes which price wins.
    r.wood = in.named_cost(arched ? "door or drawer: arched, solid flat or raised (per sq ft)"
                                  : "door or drawer: square, solid flat or raised (per sq ft)");
    r.glass = in.named_cost(arched ? "door or drawer: arched, glass frame (per sq ft)"
                                   : "door or drawer: square, glass frame (per sq ft)");
    r.slab = in.named_cost("door or drawer: square, solid (per sq ft)");
    if (panel_is_flat && !panel_is_solid)
        r.wood = in.named_cost(flat_panel_name);
    // Comes after the flat-panel choice and overrides it when there is no frame: a square shape
    // with a flat panel but no frame gets the solid price. Arched shapes keep their arched price.
    if (!arched && ((solid_shape && !panel_is_flat) || !has_frame_profile))
        r.wood = in.named_cost("door or drawer: square, solid (per sq ft)");

    // Also holds when the order has no panel profile, since both panel flags are then false. It
    // replaces even the solid price chosen just above for a framed "Solid" shape.
    if (mdf && has_frame_profile && !panel_is_solid && !panel_is_flat)
    {
        const Vtl::Money old_wood = r.wood;
        r.wood = in.named_cost(flat_panel_name);
        raised_mdf_adjustment = in.named_cost("raised MDF adjustment (per sq ft)");
        lines.p(": raised panel MDF detected; changing price from " + money(old_wood) + " to " + money(r.wood)
                + " / sq ft, and then adding a " + money(raised_mdf_adjustment) + " adjustment");
    }

    lines.p(": initial wood cost:  " + money(r.wood) + " / sq ft");
    lines.p(": initial slab cost:  " + money(r.slab) + " / sq ft");
    lines.p(": initial glass cost: " + money(r.glass) + " / sq ft");

    wood_list.push_back(in.wood_name);
    glass_list.push_back(in.wood_name);
    slab_list.push_back(in.wood_name);
    slab_list.push_back("Slab");

    // A multiplier of 0 leaves the base prices as they are instead of making them free.
    if (wood_multiplier != 0.0)
    {
        r.wood = r.wood * wood_multiplier;
        r.glass = r.glass * wood_multiplier;
        r.slab = r.slab * wood_multiplier;
        lines.p(": wood multiplier for " + in.wood_name + " is " + Vtl::toString(wood_multiplier));
        lines.p(": wood cost is now:   " + money(r.wood) + " / sq ft");
        lines.p(": slab cost is now:   " + money(r.slab) + " / sq ft");
        lines.p(": glass cost is now:  " + money(r.glass) + " / sq ft");
    }

    // Added after the wood multiplier, so it is not scaled: a base of $10.00, a multiplier of 1.5
    // and an adjustment of $2.00 give $17.00, not $18.00.
    if (raised_mdf_adjustment.is_non_zero())
    {
        r.wood += raised_mdf_adjustment;
        lines.p(": adding " + money(raised_mdf_adjustment) + " upcharge for raised panel MDF adjustment");
    }

    if (frame_is_mitred)
    {
        const Vtl::Money mitred = in.named_cost("door or drawer: mitred frame (per sq ft)");
        r.wood += mitred;
        r.glass += mitred;
        r.slab += mitred;
        lines.p(": adding " + money(mitred) + " upcharge for mitred " + in.kind);
        wood_list.push_back("Mitred Frame");
        glass_list.push_back("Mitred Frame");
        slab_list.push_back("Mitred");
    }

    // MDF excludes the flat-panel surcharge, even when the panel is flat and the wood has one.
    if (mdf)
    {
        wood_list.push_back("MDF");
    }
    else if (panel_is_flat && !panel_is_solid && flat_panel_surcharge.is_non_zero())
    {
        r.wood += flat_panel_surcharge;
        lines.p(": adding " + money(flat_panel_surcharge) + " upcharge for flat panel (" + in.wood_name + ")");
        wood_list.push_back("Flat Panel");
    }

    // The slab price is left out, and so is the frame's name in the slab description.
    if (has_frame_profile && in.frame_profile.upcharge.is_non_zero())
    {
        r.wood += in.frame_profile.upcharge;
        r.glass += in.frame_profile.upcharge;
        lines.p(": adding " + money(in.frame_profile.upcharge) + " upcharge for " + in.frame_profile.name
                + " frame profile");
        wood_list.push_back(in.frame_profile.name + " Frame");
        glass_list.push_back(in.frame_profile.name + " Frame");
    }

    bool panel_upcharge_added = false;
    if (has_panel_profile && in.panel_profile.upcharge.is_non_zero())
    {
        // The flag stays false on this path, so the description can still name the panel type
        // below although nothing was charged for it.
        if (drawer && !in.drawer_shape_has_rails)
        {
            lines.p(": skipping " + money(in.panel_profile.upcharge) + " panel upcharge due to drawer type \""
                    + in.drawer_shape_name + "\"");
        }
        else
        {
            r.wood += in.panel_profile.upcharge;
            r.slab += in.panel_profile.upcharge;
            lines.p(": adding " + money(in.panel_profile.upcharge) + " panel upcharge for " + in.panel_profile.name
                    + " panel profile");
            wood_list.push_back(in.panel_profile.name + " Panel");
            slab_list.push_back(in.panel_profile.name + " Panel");
            panel_upcharge_added = true;
        }
    }

    // Names the panel when no amount has done so. The test looks at the surcharge itself, not at
    // whether it was added, so an MDF page whose wood has a surcharge gets no such label. A panel
    // that is solid but not flat reads "Solid Raised Panel".
    if (has_frame_profile && has_panel_profile && flat_panel_surcharge.is_zero() && !panel_upcharge_added)
        wood_list.push_back(std::string(panel_is_solid ? "Solid " : "") + (panel_is_flat ? "Flat " : "Raised ")
                            + "Panel");

    if (in.outside_profile.id != 0 && in.outside_profile.upcharge.is_non_zero())
    {
        r.wood += in.outside_profile.upcharge;
        r.glass += in.outside_profile.upcharge;
        r.slab += in.outside_profile.upcharge;
        lines.p(": adding " + money(in.outside_profile.upcharge) + " upcharge for " + in.outside_profile.name
                + " outside profile");
        wood_list.push_back(in.outside_profile.name);
        glass_list.push_back(in.outside_profile.name);
        slab_list.push_back(in.outside_profile.name);
    }

    // Mouldings keep their own rates and are not added to the wood, glass or slab price; the
    // invoice gives them separate rows.
    if (in.onlay_moulding.id != 0)
    {
        r.onlay_moulding = in.onlay_moulding.cost;
        lines.p(": using " + money(r.onlay_moulding) + " for " + in.onlay_moulding.name);
    }
    if (in.normal_moulding.id != 0)
    {
        r.normal_moulding = in.normal_moulding.cost;
        lines.p(": using " + money(r.normal_moulding) + " for " + in.normal_moulding.name);
    }

    // Runs after all upcharges so that they are scaled too: $17.00 at 1.2 becomes $20.40. The
    // panel thresholds and the minimum square footage are not prices and stay unscaled.
    if (in.retail_sale)
    {
        const double retail = in.named_value("retail sale multiplier");
        lines.p(": applying retail price multiplier of " + Vtl::toString(retail));
        // Each amount is changed in place through its pointer. A new rate has to be listed here,
        // or a retail sale would charge it unscaled.
        for (Vtl::Money* amount : {&r.mullions_2_to_6, &r.mullions_8, &r.mullions_9_or_more, &r.wood, &r.glass,
                                   &r.onlay_moulding, &r.normal_moulding, &r.finish_type, &r.finish_detail,
                                   &r.rs_below_2_3_16, &r.rs_above_2_3_16, &r.rs_above_3, &flat_panel_surcharge,
                                   &r.slab, &r.extra_mid_rail, &r.extra_mid_stile})
            *amount = *amount * retail;
    }

    r.wood_description = join(wood_list);
    r.glass_description = join(glass_list);
    r.slab_description = join(slab_list);

    lines.p(": final wood cost:    " + money(r.wood) + " / sq ft");
    lines.p(": final slab cost:    " + money(r.slab) + " / sq ft");
    lines.p(": final glass cost:   " + money(r.glass) + " / sq ft");
    return r;
}
