/*
 * Decides how butcher-block records are ordered, compared, summarised and prepared for editing.
 * Opening the editor brings the linked fields of a detail record into agreement, but the summary
 * and the build-down test check those fields again, so they also cope with records that were never
 * opened. Apart from one constant set of tab values, the functions keep no state and work only on
 * their arguments.
 */
#include "ButcherBlockRules.h"

#include "EdgeSet.h"
#include "VtlMeasurement.h"

const KV::ProductValues& KV::butcher_block_values()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const ProductValues values = [] {
        ProductValues v;
        v.word = "butcher block";
        v.menu_section = "Butcher block attributes";
        v.width = 190;
        v.first_row_y = 45;
        v.add_group_tooltip = "Add new width. \tCTRL+H";
        v.add_row_tooltip = "Add new length. \tCTRL+W";
        v.group_log_text = ": creating a new ButcherBlockGroup for width=";
        return v;
    }();
    return values;
}

bool KV::butcher_block_row_before(const ButcherBlockRec& a, const ButcherBlockRec& b)
{
    // Strictly greater, as a sort requires: for equal lengths neither row comes before the other.
    return a.length_mm > b.length_mm;
}

bool KV::operator==(const ButcherBlockDetailRec& a, const ButcherBlockDetailRec& b)
{
    // The refused texts are not compared, so two records that differ only there count as equal.
    if (a.profile_long != b.profile_long || a.profile_wide != b.profile_wide || a.round_corners != b.round_corners
        || a.angle_cuts != b.angle_cuts || a.build_down_long != b.build_down_long
        || a.build_down_wide != b.build_down_wide || a.detail_comment != b.detail_comment)
        return false;
    // With 0 round corners on both sides, stored hours of 2 and 0 still compare equal.
    if (a.round_corners != 0 && a.round_corners_hours != b.round_corners_hours)
        return false;
    if (a.angle_cuts && a.angle_cuts_hours != b.angle_cuts_hours)
        return false;
    if ((a.build_down_long != 0 || a.build_down_wide != 0)
        && (a.build_down_add_mm != b.build_down_add_mm || a.build_down_hours != b.build_down_hours))
        return false;
    return true;
}

bool KV::butcher_block_lines_match(const ButcherBlockRec& row, const ButcherBlockRec& line)
{
    // Quantity is left out on purpose of the match, so lines that differ only in quantity belong
    // to the same row.
    if (row.width_mm != line.width_mm || row.length_mm != line.length_mm || row.has_detail != line.has_detail)
        return false;
    return !row.has_detail || row.detail == line.detail;
}

namespace
{
    /// " 1L", " 2W", " 2L 1W": the counts that are not 0.
    std::string counts_text(int long_count, int wide_count)
    {
        std::string text;
        if (long_count != 0)
            text += " " + std::to_string(long_count) + "L";
        if (wide_count != 0)
            text += " " + std::to_string(wide_count) + "W";
        // The leading space lets callers append the text directly: counts 2 and 1 turn "profile"
        // into "profile 2L 1W".
        return text;
    }
}

std::vector<std::string> KV::butcher_block_summary_lines(const ButcherBlockRec& line,
                                                         const std::function<std::string(double)>& format_length)
{
    std::vector<std::string> lines;
    if (!line.has_detail)
        return lines;
    const ButcherBlockDetailRec& d = line.detail;
    // Profile on all four edges is the usual case and gets no line; 0 and 0 gives "profile none".
    if (!(d.profile_long == 2 && d.profile_wide == 2))
        lines.push_back("profile"
                        + (d.profile_long == 0 && d.profile_wide == 0 ? std::string(" none")
                                                                       : counts_text(d.profile_long, d.profile_wide)));
    if (d.round_corners != 0)
        lines.push_back(std::to_string(d.round_corners) + " round corner" + (d.round_corners == 1 ? "" : "s"));
    if (d.angle_cuts)
        lines.push_back("custom angle cuts");
    // One built-down edge set is enough here. Counts 2 and 0 end the text with " on 2L", while 2
    // and 2 name no edges.
    if (d.build_down_add_mm != 0 && (d.build_down_long != 0 || d.build_down_wide != 0))
    {
        std::string text = "additional " + format_length(d.build_down_add_mm) + " build down";
        if (!(d.build_down_long == 2 && d.build_down_wide == 2))
            text += " on" + counts_text(d.build_down_long, d.build_down_wide);
        lines.push_back(text);
    }
    if (!d.detail_comment.empty())
        for (auto& piece : comment_lines(d.detail_comment))
            lines.push_back(piece);
    return lines;
}

KV::ButcherBlockDetailRec KV::opened_butcher_block_detail(const ButcherBlockDetailRec& detail)
{
    ButcherBlockDetailRec d = detail;
    // The toggles take what they can show; the counts are read back from them.
    const EdgeSet profile = EdgeSet::with_counts(d.profile_long, d.profile_wide);
    // The counts must be read back before the build-down test below, which has to see what the
    // toggles will show.
    d.profile_long = profile.long_count();
    d.profile_wide = profile.wide_count();
    const EdgeSet build_down = EdgeSet::with_counts(d.build_down_long, d.build_down_wide);
    d.build_down_long = build_down.long_count();
    d.build_down_wide = build_down.wide_count();
    if (d.round_corners == 0)
        d.round_corners_hours = 0.0;
    // The hours decide, not the stored flag: a record with the flag set and 0 hours opens without
    // angle cuts.
    d.angle_cuts = d.angle_cuts_hours != 0.0;
    // Either half missing clears the whole build-down: a height of 20 mm with counts 0 and 0 loses
    // its height and hours, and counts 2 and 2 with height 0 lose the counts.
    if (d.build_down_add_mm == 0.0 || (d.build_down_long == 0 && d.build_down_wide == 0))
    {
        d.build_down_long = 0;
        d.build_down_wide = 0;
        d.build_down_add_mm = 0.0;
        d.build_down_hours = 0.0;
    }
    return d;
}

bool KV::butcher_block_has_build_down(const ButcherBlockRec& line)
{
    // Stricter than the summary: counts 2 and 0 with a height get a summary line but return false
    // here. Completeness is left to the caller, as the record does not hold it.
    return line.has_detail && line.detail.build_down_long > 0 && line.detail.build_down_wide > 0
           && line.detail.build_down_add_mm > 0;
}
