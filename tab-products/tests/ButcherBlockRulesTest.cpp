// The butcher-block rules without a window: the row order, equal details, the merge of stored lines,
// the summary under a line, what opening the detail editor makes of a record and the build-downs the
// schedule plans for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButcherBlockRules.h"
#include "VtlMeasurement.h"

using namespace KV;

namespace
{
    // Builds a 600 by 900 mm line with has_detail set and lets `change` edit its
    // default-constructed detail. A callback that does nothing therefore gives a line with default
    // details, which is not the same as a line without details.
    ButcherBlockRec detailed(const std::function<void(ButcherBlockDetailRec&)>& change)
    {
        ButcherBlockRec r;
        r.width_mm = 600;
        r.length_mm = 900;
        r.has_detail = true;
        change(r.detail);
        return r;
    }

    // Each line is closed by "|" rather than separated by it, so an empty line stays visible: no
    // lines give "", one empty line gives "|", and a comment of "end\n" shows up as "end||".
    std::string joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& l : lines)
            text += l + "|";
        return text;
    }
}

TEST(ButcherBlockRules, RowsLongestFirstKeepingEqualLengthsInOrder)
{
    // The quantity serves as a tag here: it tells the two 900 mm rows apart for the reader and
    // must have no effect on the order.
    auto line = [](double l, int q) {
        ButcherBlockRec r;
        r.length_mm = l;
        r.quantity = q;
        return r;
    };
    const std::vector<ButcherBlockRec> rows = {line(900, 1), line(1200, 2), line(900, 3)};
    // The result holds indices into `rows`, not rows: 1200 mm at index 1 comes first, then the two
    // 900 mm rows as 0 and 2. An order of 1, 2, 0 would mean that equal lengths had changed
    // places.
    EXPECT_EQ(stable_order(rows, butcher_block_row_before), (std::vector<std::size_t>{1, 0, 2}));
}

TEST(ButcherBlockRules, SummaryLines)
{
    // The summary gets its length formatter as an argument, so the expected texts depend on this
    // one: 19.05 mm is 0.75 inch and reads 3/4", 25.4 mm reads 1".
    const auto inches = [](double mm) { return Vtl::mmToText(mm, 4); };
    // Defaults are left unsaid, so a full profile gives no line while a removed one gives "profile
    // none". A build-down works the other way: it needs both an edge and a height to appear, and
    // with 2L and 2W the "on ..." part is dropped because all four edges are meant.
    struct
    {
        ButcherBlockRec line;
        const char* summary;
    } cases[] = {
        {ButcherBlockRec(), ""},
        {detailed([](auto&) {}), ""},  // the defaults: profile on all four edges
        {detailed([](auto& d) { d.profile_long = 1; d.profile_wide = 0; }), "profile 1L|"},
        {detailed([](auto& d) { d.profile_long = 2; d.profile_wide = 1; }), "profile 2L 1W|"},
        {detailed([](auto& d) { d.profile_long = 0; d.profile_wide = 2; }), "profile 2W|"},
        {detailed([](auto& d) { d.profile_long = 0; d.profile_wide = 0; }), "profile none|"},
        {detailed([](auto& d) { d.round_corners = 1; }), "1 round corner|"},
        {detailed([](auto& d) { d.round_corners = 4; d.angle_cuts = true; }), "4 round corners|custom angle cuts|"},
        {detailed([](auto& d) { d.build_down_long = 2; d.build_down_add_mm = 19.05; }),
         "additional 3/4\" build down on 2L|"},
        {detailed([](auto& d) { d.build_down_long = 1; d.build_down_wide = 2; d.build_down_add_mm = 19.05; }),
         "additional 3/4\" build down on 1L 2W|"},
        {detailed([](auto& d) { d.build_down_long = 2; d.build_down_wide = 2; d.build_down_add_mm = 25.4; }),
         "additional 1\" build down|"},
        {detailed([](auto& d) { d.build_down_long = 2; d.build_down_wide = 2; }), ""},  // no height
        {detailed([](auto& d) { d.build_down_add_mm = 25.4; }), ""},                    // no edge
        {detailed([](auto& d) { d.detail_comment = "oil only\r\n\r\nno logo"; }), "oil only|no logo|"},
        {detailed([](auto& d) { d.detail_comment = "end\n"; }), "end||"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(butcher_block_summary_lines(c.line, inches)), c.summary) << c.summary;

    // The detail still holds its two round corners when the flag is switched off, so an empty
    // summary shows that has_detail decides and not the values left behind.
    ButcherBlockRec cleared = detailed([](auto& d) { d.round_corners = 2; });
    cleared.has_detail = false;
    EXPECT_TRUE(butcher_block_summary_lines(cleared, inches).empty()) << "cleared details are not shown";
}

TEST(ButcherBlockRules, DetailsAreEqualInWhatCounts)
{
    using Change = std::function<void(ButcherBlockDetailRec&)>;
    // `a` and `b` each edit a fresh default record. The cases come in pairs: hours or a height
    // differ without effect while the feature they belong to is off, and make the records unequal
    // once it is on in both.
    struct
    {
        const char* name;
        Change a, b;
        bool equal;
    } cases[] = {
        {"defaults", [](auto&) {}, [](auto&) {}, true},
        {"corner hours without corners", [](auto& d) { d.round_corners_hours = 1; }, [](auto&) {}, true},
        {"corner hours with corners", [](auto& d) { d.round_corners = 2; d.round_corners_hours = 1; },
         [](auto& d) { d.round_corners = 2; }, false},
        {"angle hours without angle cuts", [](auto& d) { d.angle_cuts_hours = 1; }, [](auto&) {}, true},
        {"angle hours with angle cuts", [](auto& d) { d.angle_cuts = true; d.angle_cuts_hours = 1; },
         [](auto& d) { d.angle_cuts = true; }, false},
        {"build-down height without edges", [](auto& d) { d.build_down_add_mm = 10; d.build_down_hours = 1; },
         [](auto&) {}, true},
        {"build-down height with an edge", [](auto& d) { d.build_down_wide = 1; d.build_down_add_mm = 10; },
         [](auto& d) { d.build_down_wide = 1; }, false},
        {"build-down hours with an edge", [](auto& d) { d.build_down_long = 1; d.build_down_hours = 1; },
         [](auto& d) { d.build_down_long = 1; }, false},
        {"profile", [](auto& d) { d.profile_wide = 1; }, [](auto&) {}, false},
        {"comment", [](auto& d) { d.detail_comment = "a"; }, [](auto&) {}, false},
    };
    for (const auto& c : cases)
    {
        ButcherBlockDetailRec a, b;
        c.a(a);
        c.b(b);
        EXPECT_EQ(a == b, c.equal) << c.name;
        // Whether a field counts depends on other fields, so a comparison that looked at one
        // side's corners or edges could give different answers each way; both orders are checked.
        EXPECT_EQ(b == a, c.equal) << c.name << " (turned round)";
    }
}

TEST(ButcherBlockRules, StoredLinesMatchOnExactlyEqualSizesAndEqualDetails)
{
    ButcherBlockRec plain;
    plain.width_mm = 600;
    plain.length_mm = 900;
    // Half a millimetre off in both sizes is less than 1/48", which is about 0.529 mm, while `far`
    // at 0.53 mm lies just beyond it. Both must fail, which rules out a tolerance of that size.
    ButcherBlockRec near = plain;
    near.width_mm = 600.5;
    near.length_mm = 899.5;
    ButcherBlockRec far = plain;
    far.length_mm = 900.53;
    ButcherBlockRec same = plain;
    // Lines that differ in quantity still match, since the quantity is what a merge would add up.
    same.quantity = 4;
    // Default details give an empty summary, just as no details do, yet the two kinds of line must
    // not match.
    const ButcherBlockRec with_defaults = detailed([](auto&) {});
    const ButcherBlockRec with_corners = detailed([](auto& d) { d.round_corners = 1; });
    EXPECT_TRUE(butcher_block_lines_match(plain, same));
    EXPECT_FALSE(butcher_block_lines_match(plain, near)) << "within 1/48\" is not the same length";
    EXPECT_FALSE(butcher_block_lines_match(plain, far));
    EXPECT_FALSE(butcher_block_lines_match(plain, with_defaults)) << "details in one only";
    EXPECT_TRUE(butcher_block_lines_match(with_defaults, detailed([](auto&) {})));
    EXPECT_FALSE(butcher_block_lines_match(with_defaults, with_corners));
}

TEST(ButcherBlockRules, OpeningTheEditorKeepsOnlyWhatItCanShow)
{
    // `stored` makes the record as loaded and `opened` the one expected after opening, both from
    // defaults. Angle cuts are derived from their hours: 0.5 hours switches the flag on, and a set
    // flag with 0 hours is dropped. A profile of 3 long edges becomes 0, while the valid 1 wide
    // edge stays.
    struct
    {
        const char* name;
        std::function<void(ButcherBlockDetailRec&)> stored;
        std::function<void(ButcherBlockDetailRec&)> opened;
    } cases[] = {
        {"defaults", [](auto&) {}, [](auto&) {}},
        {"corner hours without corners", [](auto& d) { d.round_corners_hours = 2; }, [](auto&) {}},
        {"angle cuts follow their hours", [](auto& d) { d.angle_cuts_hours = 0.5; },
         [](auto& d) { d.angle_cuts_hours = 0.5; d.angle_cuts = true; }},
        {"angle cuts without hours", [](auto& d) { d.angle_cuts = true; }, [](auto&) {}},
        {"build-down without height",
         [](auto& d) { d.build_down_long = 2; d.build_down_hours = 1; }, [](auto&) {}},
        {"build-down without edges", [](auto& d) { d.build_down_add_mm = 10; d.build_down_hours = 1; }, [](auto&) {}},
        {"build-down kept",
         [](auto& d) { d.build_down_long = 1; d.build_down_add_mm = 10; d.build_down_hours = 1; },
         [](auto& d) { d.build_down_long = 1; d.build_down_add_mm = 10; d.build_down_hours = 1; }},
        {"counts the toggles cannot show", [](auto& d) { d.profile_long = 3; d.profile_wide = 1; },
         [](auto& d) { d.profile_long = 0; d.profile_wide = 1; }},
    };
    for (const auto& c : cases)
    {
        ButcherBlockDetailRec stored, expected;
        c.stored(stored);
        c.opened(expected);
        const ButcherBlockDetailRec got = opened_butcher_block_detail(stored);
        EXPECT_TRUE(got == expected) << c.name;
        // Equality ignores corner hours without corners and build-down values without edges, so
        // leftovers there would pass the check above. These fields are therefore compared one by
        // one.
        EXPECT_EQ(got.round_corners_hours, expected.round_corners_hours) << c.name;
        EXPECT_EQ(got.build_down_add_mm, expected.build_down_add_mm) << c.name;
        EXPECT_EQ(got.build_down_hours, expected.build_down_hours) << c.name;
        EXPECT_EQ(got.angle_cuts, expected.angle_cuts) << c.name;
    }
}

TEST(ButcherBlockRules, BuildDownsNeedLongAndShortEdgesAndAHeight)
{
    // One edge in each direction is enough (1L 1W at 19.05 mm counts), but two wide edges without
    // a long one are not, nor are all four at a height of 0.
    struct
    {
        int long_edges, short_edges;
        double height_mm;
        bool has_detail;
        bool counts;
    } cases[] = {
        {1, 0, 19.05, true, false}, {0, 2, 19.05, true, false}, {1, 1, 19.05, true, true},
        {2, 2, 19.05, true, true},  {2, 2, 0.0, true, false},   {2, 2, 19.05, false, false},
    };
    for (const auto& c : cases)
    {
        ButcherBlockRec r = detailed([&](auto& d) {
            d.build_down_long = c.long_edges;
            d.build_down_wide = c.short_edges;
            d.build_down_add_mm = c.height_mm;
        });
        // Set after the build because detailed() always switches the flag on; the last case keeps
        // 2L 2W and 19.05 mm in the detail and must still not count.
        r.has_detail = c.has_detail;
        EXPECT_EQ(butcher_block_has_build_down(r), c.counts)
            << c.long_edges << "L " << c.short_edges << "W " << c.height_mm << " mm, details " << c.has_detail;
    }
}
