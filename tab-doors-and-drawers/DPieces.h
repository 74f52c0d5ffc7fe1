#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "KVOrderRecords.h"

// The rules by which door and drawer lines are compared and grouped, and the texts under which the
// detail record's two enumerations are stored. Plain code: no window, no database.
namespace KV
{
    /// The stored text of a grain direction: "unknown", "vertical", "horizontal"; "?" for any other
    /// value.
    std::string grain_direction_text(GrainDirection grain);
    /// The stored text of a glass-panel choice: "unknown", "none", "all", "left", "right", "top",
    /// "bottom"; "?" for any other value.
    std::string glass_panels_text(GlassPanels glass);

    /// Panel counts, the five flags, glass and comment equal; the grain equal unless all panels are
    /// glass; unless there is no glass, the mullion counts equal and, for a count above 0, the mullion
    /// widths exactly equal.
    bool details_equal(const FramedDetailFields& a, const FramedDetailFields& b);

    /// The six widths each within 1/48 inch and prevent_auto_reduction equal; is_auto_reduced is not
    /// compared.
    bool rails_and_stiles_equal(const RailsStilesRec& a, const RailsStilesRec& b);

    /// The six widths exactly equal and prevent_auto_reduction equal; is_auto_reduced is not compared.
    bool rails_and_stiles_identical(const RailsStilesRec& a, const RailsStilesRec& b);

    /// Whether a stored piece belongs to the row whose record is `row`: heights within 1/48 inch (the
    /// group's, where each piece keeps its own), widths exactly equal, custom details present in both
    /// or neither (and then equal), custom rails and stiles present in both or neither (and then
    /// identical). A save writes the row's width and rails and stiles for every piece it stands for,
    /// so a row stands only for pieces that hold exactly those. Quantities are not compared.
    template <typename Detail>
    bool pieces_equal(const FramedLineFields<Detail>& row, const FramedLineFields<Detail>& piece);
}

#include "VtlMeasurement.h"

template <typename Detail>
bool KV::pieces_equal(const FramedLineFields<Detail>& row, const FramedLineFields<Detail>& piece)
{
    if (!Vtl::mmApproximatelyEqual(row.height_mm, piece.height_mm) || row.width_mm != piece.width_mm)
        return false;
    if (row.has_detail != piece.has_detail || row.has_rails_and_stiles != piece.has_rails_and_stiles)
        return false;
    if (row.has_detail && !details_equal(row.detail, piece.detail))
        return false;
    if (row.has_rails_and_stiles && !rails_and_stiles_identical(row.rails_and_stiles, piece.rails_and_stiles))
        return false;
    return true;
}
