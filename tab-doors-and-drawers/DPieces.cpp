/*
 * Gives the stored texts of two detail enumerations and decides when two door or drawer lines
 * count as alike. details_equal passes over values that would not show, so records that differ in
 * such a field still match. Rails and stiles have a tolerant and an exact comparison; pieces_equal
 * in the header takes the exact one when it matches a stored piece to a row.
 */
#include "DPieces.h"

#include <algorithm>

std::string KV::grain_direction_text(GrainDirection grain)
{
    switch (grain)
    {
    case GrainDirection::unknown: return "unknown";
    case GrainDirection::vertical: return "vertical";
    case GrainDirection::horizontal: return "horizontal";
    }
    // Reached by a value that no case lists, such as a number cast to the enumeration; without it
    // the function would end with no return value.
    return "?";
}

std::string KV::glass_panels_text(GlassPanels glass)
{
    switch (glass)
    {
    case GlassPanels::unknown: return "unknown";
    case GlassPanels::none: return "none";
    case GlassPanels::all: return "all";
    case GlassPanels::left: return "left";
    case GlassPanels::right: return "right";
    case GlassPanels::top: return "top";
    case GlassPanels::bottom: return "bottom";
    }
    return "?";
}

bool KV::details_equal(const FramedDetailFields& a, const FramedDetailFields& b)
{
    if (a.vertical_panels != b.vertical_panels || a.horizontal_panels != b.horizontal_panels || a.sample != b.sample
        || a.reframe != b.reframe || a.remake != b.remake || a.no_charge != b.no_charge
        || a.use_mini_profile != b.use_mini_profile || a.glass_panels != b.glass_panels
        || a.detail_comment != b.detail_comment)
        return false;
    // All-glass doors have no grain to see; without glass there are no mullions.
    if (a.glass_panels != GlassPanels::all && a.grain_direction != b.grain_direction)
        return false;
    if (a.glass_panels != GlassPanels::none)
    {
        if (a.mullions_count != b.mullions_count)
            return false;
        // The width counts only when there are mullions: two lines with count 0 match whatever
        // widths they still hold.
        if (a.mullions_count > 0 && a.mullions_width_mm != b.mullions_width_mm)
            return false;
    }
    return true;
}

bool KV::rails_and_stiles_equal(const RailsStilesRec& a, const RailsStilesRec& b)
{
    return Vtl::mmApproximatelyEqual(a.top_rail_mm, b.top_rail_mm)
           && Vtl::mmApproximatelyEqual(a.bottom_rail_mm, b.bottom_rail_mm)
           && Vtl::mmApproximatelyEqual(a.mid_rail_mm, b.mid_rail_mm)
           && Vtl::mmApproximatelyEqual(a.left_stile_mm, b.left_stile_mm)
           && Vtl::mmApproximatelyEqual(a.right_stile_mm, b.right_stile_mm)
           && Vtl::mmApproximatelyEqual(a.mid_stile_mm, b.mid_stile_mm)
           && a.prevent_auto_reduction == b.prevent_auto_reduction;
}

bool KV::rails_and_stiles_identical(const RailsStilesRec& a, const RailsStilesRec& b)
{
    return a.top_rail_mm == b.top_rail_mm && a.bottom_rail_mm == b.bottom_rail_mm && a.mid_rail_mm == b.mid_rail_mm
           && a.left_stile_mm == b.left_stile_mm && a.right_stile_mm == b.right_stile_mm
           && a.mid_stile_mm == b.mid_stile_mm && a.prevent_auto_reduction == b.prevent_auto_reduction;
}
