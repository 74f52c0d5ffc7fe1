// The rules of the solid-parts tab without a window: the codes typed after a length, the summary
// under a row and the match of stored lines on load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SolidRules.h"

using namespace KV;

namespace
{
    // Joins lines with " | " so that a list can be compared as one text. The bar depends on text
    // being non-empty, so an empty first line leaves no trace, while an empty last line shows as a
    // trailing bar.
    std::string summary_text(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += (text.empty() ? "" : " | ") + line;
        return text;
    }
}

TEST(SolidRules, TypedCodesSetTheSprayAndTheProfiledEdges)
{
    // Codes apply in the order typed, in either case, and a later one replaces an earlier one of
    // its kind. A profile code sets both edge counts: 1L then 1W ends at 0 and 1, because 1W
    // clears the long edges, while 1L1W in one code gives 1 and 1. PA means 2 and 2, PN clears
    // both. A digit after S1 is the wrap, so S13 is S1S + wrap 3".
    struct
    {
        std::vector<std::string> typed;
        const char* spray;
        int long_edges, width_edges;
        std::vector<std::string> unknown;
    } cases[] = {
        {{"s1s", "pa"}, "S1S", 2, 2, {}},
        {{"1L", "1W"}, "S2S", 0, 1, {}},
        {{"1L1W"}, "S2S", 1, 1, {}},
        {{"S2", "S11"}, "S1S + wrap 1\"", 0, 0, {}},
        {{"SN"}, "none", 0, 0, {}},
        {{"S1"}, "S1S", 0, 0, {}},
        {{"S2S"}, "S2S", 0, 0, {}},
        {{"s1s2"}, "S1S + wrap 2\"", 0, 0, {}},
        {{"S13"}, "S1S + wrap 3\"", 0, 0, {}},
        {{"s1s4"}, "S1S + wrap 4\"", 0, 0, {}},
        {{"2L"}, "S2S", 2, 0, {}},
        {{"2w"}, "S2S", 0, 2, {}},
        {{"1l2w"}, "S2S", 1, 2, {}},
        {{"2L1W"}, "S2S", 2, 1, {}},
        {{"2L2W", "PN"}, "S2S", 0, 0, {}},
        {{"XYZ", "s1", "2l", "S3"}, "S1S", 2, 0, {"XYZ", "S3"}},
    };
    for (const auto& c : cases)
    {
        // A new record for each case, so nothing carries over. The cases with only profile codes
        // rely on its starting spray, S2S.
        SolidDetailRec detail;
        // Codes that are not recognised come back in typing order and change nothing: after XYZ,
        // s1, 2l, S3 the spray is still S1S and the long edges are still 2.
        const auto unknown = apply_solid_shortcuts(detail, c.typed);
        const std::string what = summary_text(c.typed);
        EXPECT_EQ(detail.spray_type, c.spray) << what;
        EXPECT_EQ(detail.profile_long, c.long_edges) << what;
        EXPECT_EQ(detail.profile_wide, c.width_edges) << what;
        EXPECT_EQ(unknown, c.unknown) << what;
    }
}

TEST(SolidRules, SummaryListsWhatDiffersFromAPlainPiece)
{
    // Builds a record whose details are in force; the two hour fields keep their defaults.
    const auto line = [](const char* spray, int l, int w, int corners, bool angles, const char* comment) {
        SolidRec rec;
        rec.has_detail = true;
        rec.detail.spray_type = spray;
        rec.detail.profile_long = l;
        rec.detail.profile_wide = w;
        rec.detail.round_corners = corners;
        rec.detail.angle_cuts = angles;
        rec.detail.detail_comment = comment;
        return rec;
    };
    // Only the details are copied, not has_detail, so the record holds plenty to list and must
    // still give no lines.
    SolidRec plain;
    plain.detail = line("none", 2, 2, 4, true, "x").detail;
    // Lines come in a fixed order: spray, profile, corners, angle cuts, comment. S2S is the
    // ordinary spray and gets no line, and an edge count of 0 is dropped, so 0 and 1 read profile
    // 1W. The comment is split at its line breaks, and a carriage return before the break must not
    // remain in the text.
    struct
    {
        const char* what;
        SolidRec rec;
        const char* summary;
    } cases[] = {
        {"no custom details: nothing, whatever the details hold", plain, ""},
        {"codes S1S and PA", line("S1S", 2, 2, 0, false, ""), "S1S | profile 2L 2W"},
        {"the spray none", line("none", 0, 0, 0, false, ""), "spray: none"},
        {"S2S and PN: no line at all", line("S2S", 0, 0, 0, false, ""), ""},
        {"a wrap unchanged, width edges only", line("S1S + wrap 2\"", 0, 1, 0, false, ""), "S1S + wrap 2\" | profile 1W"},
        {"one corner, no plural", line("S2S", 1, 0, 1, false, ""), "profile 1L | 1 round corner"},
        {"two corners, angle cuts, a comment of two lines",
         line("S2S", 0, 0, 2, true, "rush\r\nlabel"), "2 round corners | custom angle cuts | rush | label"},
        {"a comment ending with a break adds an empty line", line("S2S", 0, 0, 0, false, "a\n"), "a | "},
    };
    // The case name is printed on a failure, and the remaining cases still run.
    for (const auto& c : cases)
        EXPECT_EQ(summary_text(solid_summary_lines(c.rec)), c.summary) << c.what;
}

TEST(SolidRules, StoredLinesMatchOnEveryComparedValue)
{
    SolidRec row;
    row.solid_type = "3/4\"";
    row.width_mm = 88.9;
    row.length_mm = 609.6;
    row.quantity = 2;
    // Holds hours for both kinds of work but neither corners nor angle cuts, the state in which
    // those hours must be ignored. The cases below switch one kind on at a time.
    SolidRec detailed = row;
    detailed.has_detail = true;
    detailed.detail.round_corners_hours = 0.5;
    detailed.detail.angle_cuts_hours = 1.5;
    detailed.detail.detail_comment = "rush";

    // Takes the record by value, so row and detailed stay as they are for the next case. The
    // generic parameter accepts a different lambda at each call.
    const auto changed = [](SolidRec rec, auto change) {
        change(rec);
        return rec;
    };
    // Each pair differs in one respect, so a wrong result points to the field concerned. Quantity
    // is the one value outside the comparison. Lengths and widths may not be compared loosely:
    // 0.254 mm in width and 1/64 inch, about 0.4 mm, in length already make two different lines.
    struct
    {
        const char* what;
        SolidRec row, line;
        bool match;
    } cases[] = {
        {"equal but the quantity", row, changed(row, [](SolidRec& r) { r.quantity = 5; }), true},
        {"width 1/100 inch off", row, changed(row, [](SolidRec& r) { r.width_mm += 0.254; }), false},
        {"length 1/64 inch off", row, changed(row, [](SolidRec& r) { r.length_mm += 25.4 / 64; }), false},
        {"length 1/16 inch off", row, changed(row, [](SolidRec& r) { r.length_mm += 1.5875; }), false},
        {"another type", row, changed(row, [](SolidRec& r) { r.solid_type = "5/4\""; }), false},
        {"details in one only", row, detailed, false},
        {"corner hours without corners are not compared", detailed,
         changed(detailed, [](SolidRec& r) { r.detail.round_corners_hours = 2; }), true},
        {"angle hours without angle cuts are not compared", detailed,
         changed(detailed, [](SolidRec& r) { r.detail.angle_cuts_hours = 2; }), true},
        {"corner hours with corners are", changed(detailed, [](SolidRec& r) { r.detail.round_corners = 2; }),
         changed(detailed, [](SolidRec& r) {
             // Both sides get 2 corners, so that the hours alone, 0.5 against 0.75, decide the
             // result.
             r.detail.round_corners = 2;
             r.detail.round_corners_hours = 0.75;
         }),
         false},
        {"angle hours with angle cuts are", changed(detailed, [](SolidRec& r) { r.detail.angle_cuts = true; }),
         changed(detailed, [](SolidRec& r) {
             // Likewise for angle cuts: the flag is equal on both sides, and 1.5 against 1.0 hours
             // must separate the lines.
             r.detail.angle_cuts = true;
             r.detail.angle_cuts_hours = 1.0;
         }),
         false},
        {"another comment", detailed, changed(detailed, [](SolidRec& r) { r.detail.detail_comment = "later"; }),
         false},
        {"another spray", detailed, changed(detailed, [](SolidRec& r) { r.detail.spray_type = "S1S"; }), false},
        {"another profile", detailed, changed(detailed, [](SolidRec& r) { r.detail.profile_wide = 1; }), false},
    };
    // Each pair is compared in one direction only, the tab's row first and the stored line second.
    for (const auto& c : cases)
        EXPECT_EQ(solid_lines_match(c.row, c.line), c.match) << c.what;
}
