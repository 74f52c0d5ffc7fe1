#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "GroupFlow.h"
#include "KVLineCheck.h"

// What the grouped product tabs (dovetail boxes, butcher blocks, plywood, solids) share as plain
// rules: the values that set one product apart, the flow of its groups, the order of its rows, the
// summary under a row and the merge of equal stored lines into one row. No window, no database.
namespace KV
{
    /// The values by which one product's tab departs from the others.
    struct ProductValues
    {
        /// The product's word in the details menu ("dtdb" gives "dtdb attributes").
        std::string word;
        /// W: the width of a group and of its rows, in pixels.
        int width = 0;
        /// y0: where the first line of groups starts.
        int first_row_y = 45;
        std::string add_group_tooltip;
        std::string add_row_tooltip;
        /// What the log says after the order id when a group is made; the dimension follows.
        std::string group_log_text;
        /// The details menu's section header; empty for the word followed by " attributes".
        std::string menu_section;
    };

    /// The tooltip of every group's erase button.
    inline const char* const erase_rows_tooltip = "Erase empty rows. \tCTRL+E";

    /// The flow of a product's groups: W wide from y0, the canvas at least 200 wide and, on a tab with
    /// a defaults row, at least that row's right edge plus 5 (`defaults_right` 0 for none).
    GroupFlowSizes product_flow(const ProductValues& values, int defaults_right);

    /// The height of a row of `lines` summary lines: one widget row and font height + 2 per line.
    int summary_row_height(std::size_t lines, int font_height, int row_height);

    /// The lines a comment adds to a summary: split at every CR and every LF, each piece between two
    /// breaks kept when it is not empty, the piece after the last break always kept (so "a\r\nb"
    /// gives "a", "b" and "a\n" gives "a", "").
    std::vector<std::string> comment_lines(const std::string& comment);

    /// The indices of `items` sorted stably by `before` (true when a comes before b).
    template <typename T, typename Before>
    std::vector<std::size_t> stable_order(const std::vector<T>& items, Before before)
    {
        std::vector<std::size_t> order(items.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return before(items[a], items[b]); });
        return order;
    }

    /// One group as a load builds it: its first dimension and the records of its rows.
    template <typename Rec>
    struct LoadedGroup
    {
        double dimension_mm = 0.0;
        std::vector<Rec> rows;
    };

    /// Groups stored lines as the tab shows them. Each line goes to the first group for which
    /// `same_group(first record of the group, line)` holds, or to a new group of `dimension(line)` at
    /// the end. Within it, the first row of the same dimension for which `same_line(row, line)` holds
    /// and whose quantity can take the line's (KV::quantity_can_take) takes the line's quantity added
    /// to its own; otherwise the line becomes a row of its own at the end, so that each row keeps the
    /// dimension its stored lines hold. Server order is kept.
    template <typename Rec, typename Dimension, typename SameGroup, typename SameLine>
    std::vector<LoadedGroup<Rec>> merge_loaded_lines(const std::vector<Rec>& lines, Dimension dimension,
                                                     SameGroup same_group, SameLine same_line)
    {
        std::vector<LoadedGroup<Rec>> groups;
        for (const Rec& line : lines)
        {
            LoadedGroup<Rec>* group = nullptr;
            for (auto& g : groups)
                if (same_group(g.dimension_mm, g.rows.front(), line))
                {
                    group = &g;
                    break;
                }
            if (group == nullptr)
            {
                groups.push_back({dimension(line), {}});
                group = &groups.back();
            }
            bool merged = false;
            for (Rec& row : group->rows)
                if (dimension(row) == dimension(line) && same_line(row, line)
                    && quantity_can_take(row.quantity, line.quantity))
                {
                    row.quantity += line.quantity;
                    merged = true;
                    break;
                }
            if (!merged)
                group->rows.push_back(line);
        }
        return groups;
    }

    /// The name of `id` in a lookup cache; empty for 0 or an id the cache lacks.
    template <typename Map>
    std::string name_of(const Map& cache, std::uint64_t id)
    {
        const auto found = cache.find(id);
        return found != cache.end() ? found->second.name : std::string();
    }
}
