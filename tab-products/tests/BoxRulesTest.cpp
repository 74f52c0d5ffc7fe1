// The dovetail-box rules without a window: the quarter-inch rule of a group's height, the row order,
// the summary lines against the tab's defaults and the notch widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxRules.h"
#include "VtlMeasurement.h"

using namespace KV;

// Exercises the box rules as plain functions on text, numbers and records, so no window is needed.
// Heights are typed text that comes back normalised, and rows are sorted through a comparison that
// returns positions. Summary lines come from comparing a line's details with the order's defaults,
// and the same defaults seed a new detail record. Most checks run from tables whose label or input
// names the failing case.
TEST(BoxRules, HeightsBecomeWholeInchesAndAQuarter)
{
    // The typed fraction is dropped and a quarter put in its place, so 4 1/2 goes down to 4 1/4.
    // Rounding to a 32nd comes first: 100 mm is about 3.94", which stays under 4 and gives 3 1/4.
    struct
    {
        const char* typed;
        const char* taken;
    } cases[] = {
        {"4", "4 1/4\""},
        {"4 1/2", "4 1/4\""},
        {"6 3/4", "6 1/4\""},
        {"10 1/4", "10 1/4\""},
        {"100 mm", "3 1/4\""},
        {"  5 1/4\"  ", "5 1/4\""},
        {"1/4", "1/4\""},
        {"3.99", "4 1/4\""},  // 3 31/32 to the nearest 32nd is 4
    };
    for (const auto& c : cases)
        EXPECT_EQ(box_height_text(c.typed), c.taken) << c.typed;

    // The bound is strict, and 6.35 mm is exactly 1/4", what the rule makes of a height with no
    // whole inches.
    EXPECT_FALSE(box_height_allows_rows(6.35)) << "a height of 1/4 inch never makes a row complete";
    EXPECT_TRUE(box_height_allows_rows(6.36));
    EXPECT_FALSE(box_height_allows_rows(0.0));
}

TEST(BoxRules, RowsDeepestFirstThenWidest)
{
    auto box = [](double d, double w) {
        BoxRec r;
        r.depth_mm = d;
        r.width_mm = w;
        return r;
    };
    // 533.4 and 533.7 lie within 1/48 inch: their widths decide.
    const std::vector<BoxRec> rows = {box(533.4, 300), box(609.6, 200), box(533.7, 400), box(533.4, 300)};
    // The result holds positions in the input, not rows. The equal boxes 0 and 3 keep their order,
    // which a stable sort guarantees.
    EXPECT_EQ(stable_order(rows, box_row_before), (std::vector<std::size_t>{1, 2, 0, 3}));
}

TEST(BoxRules, SummaryListsWhereTheDetailsDifferFromTheDefaults)
{
    const auto mm = [](double v) { return Vtl::mmToText(v, 4); };
    BoxDefaults back{false, "back", 31.75, 31.75};
    BoxDefaults none{};
    auto detail = [](bool scoop, bool remake, const char* notch, double back_mm, double front_mm, const char* comment) {
        BoxRec r;
        r.has_detail = true;
        r.detail.scoop = scoop;
        r.detail.remake = remake;
        r.detail.notch = notch;
        r.detail.back_notch_mm = back_mm;
        r.detail.front_notch_mm = front_mm;
        r.detail.detail_comment = comment;
        return r;
    };
    BoxRec plain;
    plain.detail.remake = true;  // not shown: the line has no custom details
    // A different notch kind lists the lengths it uses even where they equal the defaults, as with
    // 1 1/4" for front and back; "none" uses none, so its 25.4 lengths stay silent. Comments are
    // split at line breaks, "\r\n" counting as one, and a final break leaves an empty last line.
    struct
    {
        const char* what;
        BoxRec line;
        BoxDefaults defaults;
        std::vector<std::string> lines;
    } cases[] = {
        {"no custom details", plain, back, {}},
        {"equal to the defaults", detail(false, false, "back", 31.75, 31.75, ""), back, {}},
        {"remake and a comment still show", detail(false, true, "back", 31.75, 31.75, "a\r\nb"), back,
         {"remake", "a", "b"}},
        {"scoop differs", detail(true, false, "none", 31.75, 31.75, ""), none, {"has scoop"}},
        {"scoop off against a scooping order", detail(false, false, "none", 31.75, 31.75, ""), {true, "none", 31.75, 31.75},
         {"do not scoop"}},
        {"another back length", detail(false, false, "back", 25.4, 31.75, ""), back, {"1\" back notches"}},
        {"front and back against back", detail(false, false, "front and back", 31.75, 38.1, ""), back,
         {"notch front and back", "1 1/4\" back notches", "1 1/2\" front notches"}},
        {"no notch against back", detail(false, false, "none", 25.4, 25.4, ""), back, {"notch none"}},
        {"a comment ending in a break", detail(false, false, "none", 31.75, 31.75, "x\n"), none, {"x", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box_summary_lines(c.line, c.defaults, mm), c.lines) << c.what;
}

TEST(BoxRules, NotchWidgetsFollowTheNotch)
{
    // The pairs read back, then front. An unknown notch hides both lengths in the defaults row but
    // leaves both usable in the detail editor.
    struct
    {
        const char* notch;
        NotchWidgets shown;
        NotchWidgets enabled;
    } cases[] = {
        {"none", {false, false}, {false, false}},
        {"back", {true, false}, {true, false}},
        {"front and back", {true, true}, {true, true}},
        {"other", {false, false}, {true, true}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(default_notch_widgets_shown(c.notch), c.shown) << c.notch;
        EXPECT_EQ(detail_notch_widgets_enabled(c.notch), c.enabled) << c.notch;
    }

    const BoxDetailRec taken = box_detail_from_defaults({true, "back", 20.0, 30.0});
    // Scoop, notch and both lengths are copied, even the front length that a back notch does not
    // use; remake and comment belong to the single line and start empty.
    EXPECT_TRUE(taken.scoop);
    EXPECT_FALSE(taken.remake);
    EXPECT_EQ(taken.notch, "back");
    EXPECT_EQ(taken.back_notch_mm, 20.0);
    EXPECT_EQ(taken.front_notch_mm, 30.0);
    EXPECT_EQ(taken.detail_comment, "");
}
