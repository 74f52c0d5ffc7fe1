/*
 * Computes where groups, wrapped items and the add-group button stand, and in which order groups
 * are shown. Everything is worked out from the arguments and returned by value. Heights given for
 * placing must already be in display order, since positions come back in the order received.
 */
#include "GroupFlow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

KV::GroupPlacement KV::place_groups(const GroupFlowSizes& sizes, const std::vector<int>& group_heights,
                                    int tab_width, int button_width, int button_height)
{
    const int step = sizes.group_width + 5;
    GroupPlacement p;
    int x = 5;
    int y = sizes.first_row_y;
    int right = sizes.min_width;
    int line_height = 0;
    for (int height : group_heights)
    {
        p.groups.emplace_back(x, y);
        right = std::max(right, x + step);
        line_height = std::max(line_height, std::max(height, 160));
        // Tests the room for the next group after placing this one. With a step of 135 and a tab
        // 520 wide, groups stand at 5, 140 and 275; then 275 + 270 exceeds 520 and the line ends.
        // After the last group this may leave the button alone on a new line.
        if (x + 2 * step > tab_width)
        {
            x = 5;
            y += 5 + line_height;
            line_height = 0;
        }
        else
            x += step;
    }
    p.button_x = x + 10;
    p.button_y = y + 15;
    right = std::max(right, x + 10 + button_width);
    line_height = std::max(line_height, button_height + 15);
    p.width = right;
    p.height = y + line_height;
    return p;
}

std::vector<std::size_t> KV::sort_group_order(const std::vector<double>& dimensions)
{
    std::set<double, std::greater<double>> distinct;
    for (double value : dimensions)
        if (value != 0.0 && !std::isnan(value))
            distinct.insert(value);
    std::vector<std::size_t> order;
    order.reserve(dimensions.size());
    for (double value : distinct)
        for (std::size_t i = 0; i < dimensions.size(); ++i)
            if (dimensions[i] == value)
                order.push_back(i);
    // A stored dimension that is no number equals nothing, itself included: such groups keep their
    // places after the others, so that no group is dropped.
    for (std::size_t i = 0; i < dimensions.size(); ++i)
        if (std::isnan(dimensions[i]))
            order.push_back(i);
    for (std::size_t i = 0; i < dimensions.size(); ++i)
        if (dimensions[i] == 0.0)
            order.push_back(i);
    return order;
}

std::vector<KV::LinePlace> KV::place_in_lines(const std::vector<int>& widths, int left, int right, int gap)
{
    std::vector<LinePlace> places;
    LinePlace next{0, left};
    for (const int width : widths)
    {
        if (next.x > left && next.x + width > right)
            next = {next.line + 1, left};
        places.push_back(next);
        next.x += width + gap;
    }
    return places;
}

int KV::line_count(const std::vector<LinePlace>& places)
{
    // Line numbers never fall along the list, so the last place has the highest.
    return places.empty() ? 0 : places.back().line + 1;
}
