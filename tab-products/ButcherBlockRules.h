#pragma once
#include <functional>
#include <string>
#include <vector>

#include "KVOrderRecords.h"
#include "ProductPattern.h"

// The rules of the butcher-block tab as plain code: its values in the product pattern, the order of
// its rows, when two detail records count as equal, the summary under a line, what opening the detail
// editor makes of a record, and whether a line has a build-down that the schedule plans for. No
// window, no database.
namespace KV
{
    /// "b. blocks": groups 190 wide from y 45, keyed by the width of their pieces.
    const ProductValues& butcher_block_values();

    /// The thickness and grain of a new tab: one and a quarter inches, edge grain.
    inline constexpr double default_butcher_block_thickness_mm = 31.75;
    inline const char* const default_butcher_block_grain = "edge grain";

    /// Row a before row b: the longer first (a stable sort keeps equal lengths in their order).
    bool butcher_block_row_before(const ButcherBlockRec& a, const ButcherBlockRec& b);

    /// Equal custom details: the counts, the angle-cut flag and the comment equal, and the hours and
    /// height only where they count (round-corner hours with round corners, angle-cut hours with angle
    /// cuts, the build-down height and hours with a built-down edge). Doubles compared exactly.
    bool operator==(const ButcherBlockDetailRec& a, const ButcherBlockDetailRec& b);
    inline bool operator!=(const ButcherBlockDetailRec& a, const ButcherBlockDetailRec& b) { return !(a == b); }

    /// Whether a stored line belongs to the row `row` on load: width and length exactly equal (the row
    /// writes its own for every line it stands for), custom details in both or neither, and equal
    /// details when both have them.
    bool butcher_block_lines_match(const ButcherBlockRec& row, const ButcherBlockRec& line);

    /// The lines under a line: nothing without custom details; else the profile where it is not on
    /// all four edges, the round corners, the angle cuts, the build-down and the comment's lines.
    /// `format_length` writes the build-down height as the order shows lengths.
    std::vector<std::string> butcher_block_summary_lines(const ButcherBlockRec& line,
                                                         const std::function<std::string(double)>& format_length);

    /// What opening the detail editor makes of a record: no round corners clear their hours, the
    /// angle cuts follow their hours, and a build-down without height or without a built-down edge
    /// becomes none (both counts, height and hours 0).
    ButcherBlockDetailRec opened_butcher_block_detail(const ButcherBlockDetailRec& detail);

    /// A complete line's build-down as the schedule counts it: custom details with built-down long
    /// and short edges both and an additional height above 0.
    bool butcher_block_has_build_down(const ButcherBlockRec& line);
}
