/*
 * Supplies ready-made pricing inputs, so that cost calculations can be tested without a database.
 * Two fixed tables hold the named costs and values, and plain_door connects them to the inputs
 * through lookup functions that throw on an unknown name. The profile helpers build small fact
 * records, and example_a starts from plain_door and overrides what differs. Each builder returns a
 * fresh object, so a test can change its copy without affecting another.
 */
#pragma once
#include <map>
#include <string>

#include "DoorCostRates.h"
#include "VtlException.h"

// The shop's sample price list (db/sample_data.sql) as plain inputs, so that the pricing arithmetic
// is checked against the same figures the database tests use.
namespace DoorPricingTest
{
    // The keys have to match the names the pricing code asks for character for character,
    // including the inch marks; a key that differs makes the lookup in plain_door throw.
    inline const std::map<std::string, Vtl::Money>& named_costs()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const std::map<std::string, Vtl::Money> costs = {
            {"door or drawer: square, solid flat or raised (per sq ft)", 14.50},
            {"door or drawer: arched, solid flat or raised (per sq ft)", 19.75},
            {"door or drawer: square, flat panel (per sq ft)", 12.75},
            {"door or drawer: arched, flat panel (per sq ft)", 17.50},
            {"door or drawer: square, glass frame (per sq ft)", 13.25},
            {"door or drawer: arched, glass frame (per sq ft)", 18.25},
            {"door or drawer: square, solid (per sq ft)", 11.50},
            {"door or drawer: mitred frame (per sq ft)", 3.50},
            {"raised MDF adjustment (per sq ft)", 1.25},
            {"mullions, 2-6 panes per door", 35.00},
            {"mullions, 8 panes per door", 48.00},
            {"mullions, 9 panes or more per door", 62.00},
            {"rails and stiles below 2 3/16\"", 1.00},
            {"rails and stiles above 2 3/16\"", 1.50},
            {"rails and stiles above 3\"", 2.50},
            {"extra mid rails and mid stiles (each)", 6.00},
        };
        return costs;
    }

    inline const std::map<std::string, double>& named_values()
    {
        // The panel limits are in millimetres: 609.6 is 24" and 1066.8 is 42".
        static const std::map<std::string, double> values = {
            {"retail sale multiplier", 1.35},
            {"door width add panel (mm)", 609.6},
            {"door height add panel (mm)", 1066.8},
        };
        return values;
    }

    /// A square door of eastern maple (multiplier 1, flat-panel surcharge $1.50), unfinished, with no
    /// profiles or mouldings, priced from the sample list.
    inline KV::DCostRateInputs plain_door()
    {
        // Profiles, mouldings and finish costs are left as the type's defaults; a test fills in
        // the ones it needs.
        KV::DCostRateInputs in;
        in.kind = "door";
        in.order_id = 1234;
        in.shape_name = "Square";
        in.wood_name = "Eastern Maple";
        in.wood_multiplier = 1.0;
        in.normal_wood_multiplier = 1.0;
        in.flat_panel_surcharge = 1.50;
        in.minimum_square_footage = 1.0;
        // Captures nothing and reads the static table, so it keeps working in copies of the
        // inputs. Throwing on a missing name stops a misspelt key from pricing as zero.
        in.named_cost = [](const std::string& name) {
            const auto it = named_costs().find(name);
            if (it == named_costs().end())
                throw Vtl::Exception(VTL_HERE, "no cost named " + name);
            return it->second;
        };
        in.named_value = [](const std::string& name) {
            const auto it = named_values().find(name);
            if (it == named_values().end())
                throw Vtl::Exception(VTL_HERE, "no value named " + name);
            return it->second;
        };
        return in;
    }

    // The flags default to false, so a raised panel is simply a profile with none of them set.
    inline KV::DProfileFacts profile(std::uint64_t id, const std::string& name, double upcharge, bool flat = false,
                                     bool solid = false, bool mitre = false)
    {
        KV::DProfileFacts p;
        p.id = id;
        p.name = name;
        p.upcharge = upcharge;
        p.is_flat_panel = flat;
        p.is_solid_panel = solid;
        p.is_mitre_frame = mitre;
        return p;
    }

    // The sample profiles.
    inline KV::DProfileFacts shaker() { return profile(1, "Shaker", 0.00); }
    inline KV::DProfileFacts slim_shaker() { return profile(2, "Slim Shaker", 0.75); }
    // The two false values are the flat and solid flags, spelled out to reach the mitre flag after
    // them.
    inline KV::DProfileFacts mitred_frame() { return profile(5, "Mitred Frame", 2.00, false, false, true); }
    inline KV::DProfileFacts flat_panel() { return profile(6, "Flat Panel", 0.00, true); }
    inline KV::DProfileFacts beadboard() { return profile(7, "Beadboard", 1.25, true); }
    inline KV::DProfileFacts raised_panel() { return profile(8, "Raised Panel", 0.00); }
    // Marked both flat and solid, so code that tests the flat flag first will match this panel
    // too.
    inline KV::DProfileFacts solid_panel() { return profile(11, "Solid", 0.00, true, true); }
    inline KV::DProfileFacts ogee_edge() { return profile(15, "Ogee Edge", 1.25); }

    /// Example A: a square cherry door (multiplier 1.25, surcharge $1.75) with a Slim Shaker frame
    /// ($0.75), a raised panel, an Ogee Edge ($1.25), Honey Stain ($3.10), Glaze ($1.25) and Cove
    /// Moulding ($3.25).
    inline KV::DCostRateInputs example_a()
    {
        // Starting from the plain door keeps its kind, shape, minimum area and price lookups.
        KV::DCostRateInputs in = plain_door();
        in.wood_name = "Cherry";
        in.wood_multiplier = 1.25;
        // Set together with wood_multiplier; left alone it would keep the maple's 1.0.
        in.normal_wood_multiplier = 1.25;
        in.flat_panel_surcharge = 1.75;
        in.finish_cost = 3.10;
        in.finish_detail_cost = 1.25;
        in.frame_profile = slim_shaker();
        in.panel_profile = raised_panel();
        in.outside_profile = ogee_edge();
        in.normal_moulding = {3, "Cove Moulding", 3.25};
        return in;
    }
}
