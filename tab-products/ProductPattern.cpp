/*
 * Sizes the group flow and a row's summary area, and splits a comment into summary lines; plain
 * functions without state.
 */
#include "ProductPattern.h"

#include <algorithm>

KV::GroupFlowSizes KV::product_flow(const ProductValues& values, int defaults_right)
{
    return {values.width, values.first_row_y, std::max(200, defaults_right > 0 ? defaults_right + 5 : 0)};
}

int KV::summary_row_height(std::size_t lines, int font_height, int row_height)
{
    return (font_height + 2) * static_cast<int>(lines) + row_height;
}

std::vector<std::string> KV::comment_lines(const std::string& comment)
{
    std::vector<std::string> lines;
    std::string piece;
    for (char c : comment)
    {
        if (c == '\r' || c == '\n')
        {
            if (!piece.empty())
                lines.push_back(piece);
            piece.clear();
        }
        else
            piece += c;
    }
    // Pushed even when empty, so an empty comment gives one empty line, not an empty list.
    lines.push_back(piece);
    return lines;
}
