/*
 * Settles the six rail and stile widths of a shape's record, which the caller passes in and keeps.
 * A new drawer page first has the widths its shape lacks set to zero; later a frame profile may
 * force a width or a new default may be adopted, and the returned flag tells the caller whether to
 * react.
 */
#include "DShapeModel.h"

#include <algorithm>

#include "DPieces.h"
#include "VtlMeasurement.h"

KV::DShapeModel::DShapeModel(bool door, std::string name, std::uint64_t id, bool rails, bool stiles)
    : is_door(door), shape_name(std::move(name)), shape_id(id), has_rails(rails), has_stiles(stiles)
{
}

void KV::DShapeModel::apply_shape_rules(RailsStilesRec& rec) const
{
    if (is_door)
        return;
    if (!has_rails)
        rec.top_rail_mm = rec.bottom_rail_mm = rec.mid_rail_mm = 0.0;
    if (!has_stiles)
        rec.left_stile_mm = rec.right_stile_mm = rec.mid_stile_mm = 0.0;
}

bool KV::DShapeModel::restrict_rails_and_stiles(const std::vector<double>& widths, RailsStilesRec& rec)
{
    // The single width 0 makes a frameless drawer pass the same test: a top rail of 0 matches,
    // anything else is reset to 0.
    allowed_widths = frame_not_applicable() ? std::vector<double>{0.0} : widths;
    if (allowed_widths.empty())
        return false;
    // Only the top rail is tested.
    for (double width : allowed_widths)
        if (Vtl::mmApproximatelyEqual(rec.top_rail_mm, width))
            return false;
    // With widths {57.15, 76.2} and a top rail of 60, a door gets 57.15 six times.
    const double first = allowed_widths.front();
    const double rail = is_door || has_rails ? first : 0.0;
    const double stile = is_door || has_stiles ? first : 0.0;
    rec.top_rail_mm = rec.bottom_rail_mm = rec.mid_rail_mm = rail;
    rec.left_stile_mm = rec.right_stile_mm = rec.mid_stile_mm = stile;
    return true;
}

bool KV::DShapeModel::set_default_rails_and_stiles(const RailsStilesRec& other, RailsStilesRec& rec)
{
    if (rails_and_stiles_equal(rec, other))
        return false;
    bool moved = false;
    const auto adopt = [&](double& mine, double theirs)
    {
        if (mine > 0.0 && theirs > 0.0)
        {
            // A difference below the tolerance is still copied, just not reported.
            moved = moved || !Vtl::mmApproximatelyEqual(mine, theirs);
            mine = theirs;
        }
    };
    adopt(rec.top_rail_mm, other.top_rail_mm);
    adopt(rec.bottom_rail_mm, other.bottom_rail_mm);
    adopt(rec.mid_rail_mm, other.mid_rail_mm);
    adopt(rec.left_stile_mm, other.left_stile_mm);
    adopt(rec.right_stile_mm, other.right_stile_mm);
    adopt(rec.mid_stile_mm, other.mid_stile_mm);
    return moved;
}
