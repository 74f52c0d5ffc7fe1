// The flow layout and the sort order of the groups of a grouped tab, with the sizes of a product tab
// (groups 285 wide from y 45, a canvas at least 200 wide).
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "GroupFlow.h"

namespace
{
    using Corner = std::pair<int, int>;
}

// The expected corners follow from gaps of 5: the second group starts at 5 + 285 + 5 = 295, and
// two need 295 + 285 + 5 = 585. A line below one 300 high starts at 45 + 300 + 5 = 350, while
// heights of 100 count as 160 and give 210. The button stands 10 right of and 15 below the next
// free corner's line top, on a new line when the last is full.
TEST(GroupFlow, PlacesGroupsInLinesCountingLowGroupsAs160)
{
    const KV::GroupFlowSizes product{285, 45, 200};
    struct
    {
        const char* what;
        KV::GroupFlowSizes sizes;
        std::vector<int> heights;
        int tab_width;
        std::vector<Corner> corners;
        Corner button;
        Corner canvas;
    } cases[] = {
        {"two fit a line, the tallest sets the next line", product, {100, 300, 170}, 600,
         {{5, 45}, {295, 45}, {5, 350}}, {305, 365}, {585, 520}},
        {"exactly two groups' room keeps them on one line", product, {100, 100}, 585,
         {{5, 45}, {295, 45}}, {15, 225}, {585, 245}},
        {"one pixel less: one group per line, 160 at least", product, {100, 100}, 584,
         {{5, 45}, {5, 210}}, {15, 390}, {295, 410}},
        {"a group of 161 counts as itself", product, {161, 100}, 200, {{5, 45}, {5, 211}}, {15, 391}, {295, 411}},
        {"no group: the button alone, the minimum width", {285, 20, 480}, {}, 1000, {}, {15, 35}, {480, 55}},
    };
    for (const auto& c : cases)
    {
        const auto p = KV::place_groups(c.sizes, c.heights, c.tab_width, 20, 20);
        EXPECT_EQ(p.groups, c.corners) << c.what;
        EXPECT_EQ(Corner(p.button_x, p.button_y), c.button) << c.what;
        // The canvas reaches down to the lower of the last group and the button: 350 + 170 = 520
        // in the first case, 225 + 20 = 245 in the second.
        EXPECT_EQ(Corner(p.width, p.height), c.canvas) << c.what;
    }
}

TEST(GroupFlow, SortsGreatestFirstKeepingEqualsInOrderAndUnsetLast)
{
    struct
    {
        std::vector<double> dimensions;
        // Indices into `dimensions`, by place: in the first case 158.75 (3) leads, the two 107.95
        // (1, 4) keep their order and the zeros (0, 2) close. NaN ranks below 107.95 but above 0.
        std::vector<std::size_t> order;
    } cases[] = {
        {{0, 107.95, 0, 158.75, 107.95}, {3, 1, 4, 0, 2}},
        {{107.95, 107.95000001}, {1, 0}},
        {{0, 0}, {0, 1}},
        {{}, {}},
        // A stored dimension that is no number, or infinite, keeps its group.
        {{std::nan(""), 107.95, 0, std::nan("")}, {1, 0, 3, 2}},
        {{INFINITY, 107.95, -INFINITY}, {0, 1, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::sort_group_order(c.dimensions), c.order) << ::testing::PrintToString(c.dimensions);
}

// Items start at 10 with gaps of 5, so the second of two 100 wide ends at 115 + 100 = 215 and
// still fits a right edge of 215. A third would end at 320 and moves below when the edge is 300.
TEST(GroupFlow, PlacesARowInLinesThatFitTheWidth)
{
    using Places = std::vector<KV::LinePlace>;
    struct
    {
        const char* what;
        std::vector<int> widths;
        int right;
        Places places;
    } cases[] = {
        {"all on one line", {100, 100, 100}, 400, {{0, 10}, {0, 115}, {0, 220}}},
        {"the last reaching the edge exactly", {100, 100}, 215, {{0, 10}, {0, 115}}},
        {"one past the edge goes on below", {100, 100, 100}, 300, {{0, 10}, {0, 115}, {1, 10}}},
        {"one wider than the room stands alone", {50, 400, 50}, 300, {{0, 10}, {1, 10}, {2, 10}}},
        {"none", {}, 300, {}},
    };
    for (const auto& c : cases)
    {
        const auto places = KV::place_in_lines(c.widths, 10, c.right, 5);
        EXPECT_EQ(places, c.places) << c.what;
        // Lines count from 0, hence the + 1; an empty row has no last place to ask and gives 0.
        EXPECT_EQ(KV::line_count(places), c.places.empty() ? 0 : c.places.back().line + 1) << c.what;
    }
}
