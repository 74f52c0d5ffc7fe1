// The shared rules of the grouped product tabs without a window: the flow of the groups with a
// product's values, the comment lines of a summary and the merge of equal stored lines on load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxRules.h"
#include "ProductPattern.h"
#include "VtlMeasurement.h"

using namespace KV;

TEST(ProductPattern, FlowTakesTheProductsWidthFirstLineAndDefaultsRow)
{
    struct
    {
        const char* what;
        ProductValues values;
        int defaults_right;
        int width, first_row_y, min_width;
    } cases[] = {
        {"boxes, defaults row ending at 476", box_values(), 476, 285, 45, 481},
        {"a narrow defaults row: 200 at least", box_values(), 150, 285, 45, 200},
        {"no defaults row, groups from y 20", {"solid", 150, 20, "", "", "", ""}, 0, 150, 20, 200},
    };
    for (const auto& c : cases)
    {
        const GroupFlowSizes sizes = product_flow(c.values, c.defaults_right);
        EXPECT_EQ(sizes.group_width, c.width) << c.what;
        EXPECT_EQ(sizes.first_row_y, c.first_row_y) << c.what;
        EXPECT_EQ(sizes.min_width, c.min_width) << c.what;
    }

    // Two box groups need 2 × 290 + 5 pixels to share a line.
    const auto two = place_groups(product_flow(box_values(), 476), {200, 120}, 585, 20, 20);
    EXPECT_EQ(two.groups[1], std::make_pair(295, 45));
    const auto stacked = place_groups(product_flow(box_values(), 476), {200, 120}, 584, 20, 20);
    EXPECT_EQ(stacked.groups[1], std::make_pair(5, 250)) << "one per line, the first line 200 high";
    EXPECT_EQ(stacked.width, 481) << "the defaults row is wider than one group";
}

TEST(ProductPattern, CommentLinesSplitAtEveryBreak)
{
    struct
    {
        const char* comment;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n", {"a", ""}},
        {"one line", {"one line"}},
        {"\n\na\rb\n\nc", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comment_lines(c.comment), c.lines) << ::testing::PrintToString(c.comment);
}

TEST(ProductPattern, LoadMergesEqualLinesIntoOneRowPerGroup)
{
    auto box = [](double h, double d, double w, int q) {
        BoxRec r;
        r.height_mm = h;
        r.depth_mm = d;
        r.width_mm = w;
        r.quantity = q;
        return r;
    };
    BoxRec detailed = box(107.95, 457.2, 361.95, 1);
    detailed.has_detail = true;
    BoxRec other_comment = detailed;
    other_comment.detail.detail_comment = "rush";
    const std::vector<BoxRec> stored = {
        box(107.95, 457.2, 361.95, 2),
        box(158.75, 400.0, 300.0, 1),
        box(107.95, 457.2, 361.95, 3),
        box(107.95, 457.4, 362.2, 1), // within 1/48 inch of the first in depth and width, but its own sizes
        box(108.2, 457.2, 361.95, 1), // in the group of the first, but a save writes its own height back
        detailed,
        detailed,
        other_comment,
    };
    const auto groups = merge_loaded_lines(
        stored, [](const BoxRec& r) { return r.height_mm; },
        [](double height, const BoxRec&, const BoxRec& line) { return Vtl::mmApproximatelyEqual(height, line.height_mm); },
        box_lines_match);

    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].dimension_mm, 107.95);
    ASSERT_EQ(groups[0].rows.size(), 5u);
    EXPECT_EQ(groups[0].rows[0].quantity, 5) << "equal lines add their quantities";
    EXPECT_FALSE(groups[0].rows[0].has_detail);
    EXPECT_EQ(groups[0].rows[1].depth_mm, 457.4) << "another stored depth and width is another row";
    EXPECT_EQ(groups[0].rows[1].width_mm, 362.2);
    EXPECT_EQ(groups[0].rows[2].height_mm, 108.2) << "another stored height is another row";
    EXPECT_EQ(groups[0].rows[2].quantity, 1);
    EXPECT_EQ(groups[0].rows[3].quantity, 2) << "the two equal lines with details";
    EXPECT_EQ(groups[0].rows[4].detail.detail_comment, "rush") << "another comment is another row";
    EXPECT_EQ(groups[1].dimension_mm, 158.75);
}
