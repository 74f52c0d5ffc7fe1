// The six-toggle edge set of the detail editors: the rules after each click, the clicks it asks the
// editor to deliver, the counts read back and the state that shows a record's counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EdgeSet.h"

using namespace KV;

namespace
{
    constexpr EdgeToggle none = EdgeToggle::none;
    constexpr EdgeToggle all = EdgeToggle::all;
    constexpr EdgeToggle L1 = EdgeToggle::long1;
    constexpr EdgeToggle L2 = EdgeToggle::long2;
    constexpr EdgeToggle W1 = EdgeToggle::wide1;
    constexpr EdgeToggle W2 = EdgeToggle::wide2;

    /// A user's click followed by the clicks the set asks for, as the editor's queue delivers them.
    void user_click(EdgeSet& set, EdgeToggle toggle)
    {
        std::optional<EdgeToggle> next = toggle;
        for (int guard = 0; next && guard < 10; ++guard)
            next = set.click(*next);
        ASSERT_FALSE(next) << "the delivered clicks never settle";
    }

    std::string names(const std::vector<EdgeToggle>& clicks)
    {
        std::string text;
        for (EdgeToggle t : clicks)
            text += std::string(edge_toggle_text(t)) + " ";
        return text;
    }
}

TEST(EdgeSet, ClicksFollowTheRules)
{
    // States as six marks in the order none, all, 1L, 2L, 1W, 2W.
    struct
    {
        int long_count, wide_count;  // the record the editor opens on
        std::vector<EdgeToggle> clicks;
        const char* state;
        int long_after, wide_after;
    } cases[] = {
        {2, 2, {}, ".x.x.x", 2, 2},              // the default: profile on all four edges
        {0, 0, {}, "x.....", 0, 0},              // nothing built down
        {1, 0, {}, "..x...", 1, 0},
        {0, 2, {}, ".....x", 0, 2},
        {2, 1, {}, "...xx.", 2, 1},
        {0, 0, {none}, ".x.x.x", 2, 2},          // unticking "none" switches "all" on
        {2, 2, {all}, "x.....", 0, 0},           // unticking "all" switches "none" on
        {0, 0, {all}, ".x.x.x", 2, 2},
        {0, 0, {L1, L2}, "...x..", 2, 0},        // one count per direction
        {0, 0, {L1, L2, W2}, ".x.x.x", 2, 2},    // 2L and 2W make "all"
        {2, 2, {L1}, "..x..x", 1, 2},            // leaving 2L drops "all"
        {2, 2, {W1}, "...xx.", 2, 1},
        {1, 0, {L1}, "x.....", 0, 0},            // the last side switched off brings "none" back
        {2, 1, {W1, L2}, "x.....", 0, 0},
        {1, 1, {none}, "x.....", 0, 0},          // "none" on clears every side
        {2, 2, {none}, "x.....", 0, 0},
        {1, 2, {all}, ".x.x.x", 2, 2},           // "all" on replaces the 1L
        {0, 0, {W1}, "....x.", 0, 1},
        {0, 0, {L2, W1, W2}, ".x.x.x", 2, 2},
        {0, 0, {L2, W2, all}, "x.....", 0, 0},
        {7, -1, {}, "x.....", 0, 0},             // counts out of range count as 0
    };
    for (const auto& c : cases)
    {
        EdgeSet set = EdgeSet::with_counts(c.long_count, c.wide_count);
        for (EdgeToggle t : c.clicks)
            user_click(set, t);
        const std::string what =
            std::to_string(c.long_count) + "L " + std::to_string(c.wide_count) + "W, clicks " + names(c.clicks);
        EXPECT_EQ(set.describe(), c.state) << what;
        EXPECT_EQ(set.long_count(), c.long_after) << what;
        EXPECT_EQ(set.wide_count(), c.wide_after) << what;
    }
}

TEST(EdgeSet, SwitchingNoneOrAllOffAsksForTheOtherClick)
{
    // The state between the click and the one the editor delivers after it; the counts read back in
    // between are those of the intermediate state.
    EdgeSet set = EdgeSet::with_counts(0, 0);
    EXPECT_EQ(set.click(none), all);
    EXPECT_EQ(set.describe(), "......");
    EXPECT_EQ(set.click(all), std::nullopt);
    EXPECT_EQ(set.describe(), ".x.x.x");

    EXPECT_EQ(set.click(all), none);
    EXPECT_EQ(set.describe(), "...x.x");
    EXPECT_EQ(set.long_count(), 2);
    EXPECT_EQ(set.click(none), std::nullopt);
    EXPECT_EQ(set.describe(), "x.....");

    for (EdgeToggle side : {L1, L2, W1, W2})
    {
        EdgeSet s = EdgeSet::with_counts(1, 1);
        EXPECT_EQ(s.click(side), std::nullopt) << edge_toggle_text(side);
    }
}

TEST(EdgeSet, ToggleTexts)
{
    std::string texts;
    for (EdgeToggle t : all_edge_toggles)
        texts += std::string(edge_toggle_text(t)) + ",";
    EXPECT_EQ(texts, "none,all,1L,2L,1W,2W,");
}
