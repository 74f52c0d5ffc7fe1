#pragma once
#include <cstddef>
#include <utility>
#include <vector>

// How the tabs that show their lines in groups (one group per height or width) order and place those
// groups: the same rules for the door and drawer pages and the product tabs, each with its own sizes.
// Plain code: no window.
namespace KV
{
    /// The sizes of one kind of tab's groups, in pixels.
    struct GroupFlowSizes
    {
        /// The width of every group; groups stand this wide plus 5 apart.
        int group_width = 130;
        /// Where the first line of groups starts (below what the tab shows above its groups).
        int first_row_y = 45;
        /// The canvas is never narrower than this.
        int min_width = 520;
    };

    /// Where a tab places its groups and its add-group button, in pixels.
    struct GroupPlacement
    {
        /// Top-left corner of each group, in order.
        std::vector<std::pair<int, int>> groups;
        int button_x = 0;
        int button_y = 0;
        /// The size of the canvas.
        int width = 0;
        int height = 0;
    };

    /// Lines of groups from (5, first_row_y), each group `group_width` + 5 right of the one before; a
    /// line is as high as its tallest group, a group lower than 161 pixels counting as 160, and lines
    /// stand 5 apart. The next group starts a new line when it would leave less than one more group's
    /// room before `tab_width`. The button stands 10 right and 15 below the place of the next group;
    /// the canvas reaches past every group and the button by 5 and 10 pixels, is at least `min_width`
    /// wide, and is as high as the last line (at least the button and 15).
    GroupPlacement place_groups(const GroupFlowSizes& sizes, const std::vector<int>& group_heights, int tab_width,
                                int button_width, int button_height);

    /// Where one item of a row that wraps stands: its line (0 for the first) and its left edge.
    struct LinePlace
    {
        int line = 0;
        int x = 0;

        bool operator==(const LinePlace& other) const { return line == other.line && x == other.x; }
    };

    /// Items `widths` wide in a row from `left`, `gap` apart, in as many lines as it takes: an item that
    /// would reach past `right` starts the next line at `left` (an item wider than that stands alone on
    /// its line). A row of buttons or toggles too wide for its window goes on below, every item whole.
    std::vector<LinePlace> place_in_lines(const std::vector<int>& widths, int left, int right, int gap);

    /// The number of lines `places` take (0 for none).
    int line_count(const std::vector<LinePlace>& places);

    /// The order in which groups are shown: the indices of `dimensions` for every value that is not
    /// exactly 0, greatest first (groups of equal value keep their relative order), then the groups
    /// whose value is no number, then the groups of value exactly 0, each in their relative order.
    std::vector<std::size_t> sort_group_order(const std::vector<double>& dimensions);
}
