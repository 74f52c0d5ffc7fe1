/*
 * Turns a stored box line into eleven cell texts and prints such rows as an HTML table with
 * totals. The sizes are worked out in millimetres, the areas in inches. The table writer sees only
 * the finished texts and reads the totals back from them, so they add up the rounded figures that
 * the reader sees.
 */
#include "BoxCutlistRows.h"

#include <cstdlib>

#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    constexpr double inches_per_mm = 0.03937007874015748;
    /// What the bottom panel lacks of the box's depth and width: 13/16".
    constexpr double bottom_allowance_mm = 20.6375;
    /// What the sides lack of the box's height: 1/8".
    constexpr double sides_allowance_mm = 3.175;
    /// What the cut depth lacks of the box's depth: 1/2".
    constexpr double cutlist_depth_allowance_mm = 12.7;

    std::string length(double mm) { return Vtl::mmToText(mm, 4); }

    /// A decimal text of this writer's, read whatever the program's locale.
    double number(const std::string& text)
    {
        double value = 0.0;
        Vtl::toDouble(text, value);
        return value;
    }

    /// Column indexes of the totals.
    constexpr std::size_t quantity_column = 0;
    // Zero-based positions in the row, one less than the table's column ids; they must follow any
    // change in the order of box_cutlist_headers.
    constexpr std::size_t sides_column = 7;
    constexpr std::size_t bottom_column = 10;
}

const std::array<const char*, 11> KV::box_cutlist_headers = {
    "Quantity",        "Height",      "Depth",         "Width",         "Bottom Depth", "Bottom Width",
    "Height Of Sides", "Sq Ft Sides", "Cutlist Depth", "Cutlist Width", "Sq Ft Bottom"};

KV::BoxCutlistRow KV::box_cutlist_row(const BoxRec& box)
{
    const double h = box.height_mm, d = box.depth_mm, w = box.width_mm;
    const double q = box.quantity;
    const double width = w * inches_per_mm;
    const double sides_height = (h - sides_allowance_mm) * inches_per_mm;
    const double cut_depth = (d - cutlist_depth_allowance_mm) * inches_per_mm;
    // Two sides run along the width and two along the cut depth; 144 square inches make a square
    // foot. A box 6 1/8" high, 20 1/2" deep and 10" wide has sides 6" high and a cut depth of 20",
    // so one box needs (60 + 120) * 2 / 144 = 2.50.
    const double sides = (width * sides_height + cut_depth * sides_height) * 2 * q / 144;
    // For the same box, 10 * 20 / 144 gives 1.39.
    const double bottom = width * cut_depth * q / 144;
    // The order of the texts must stay that of box_cutlist_headers.
    return {std::to_string(box.quantity),
            length(h),
            length(d),
            length(w),
            length(d - bottom_allowance_mm),
            length(w - bottom_allowance_mm),
            length(h - sides_allowance_mm),
            Vtl::toString(sides, 2),
            length(d - cutlist_depth_allowance_mm),
            length(w),
            Vtl::toString(bottom, 2)};
}

void KV::write_box_cutlist_html(std::ostream& stream, const std::map<int, BoxCutlistRow>& rows)
{
    if (rows.empty())
        return;
    stream << "<div id=\"boxes\">" << std::endl << "<table>" << std::endl << "<tr>" << std::endl;
    for (const auto* header : box_cutlist_headers)
        stream << "\t<th>" << header << "</th>" << std::endl;
    stream << "</tr>" << std::endl;

    long long quantity = 0;
    double sides = 0.0, bottom = 0.0;
    for (const auto& [index, row] : rows)
    {
        stream << "<tr>" << std::endl;
        for (const auto& text : row)
            stream << "\t<td class=\"mono\">" << text << "</td>" << std::endl;
        stream << "</tr>" << std::endl;
        quantity += std::atoll(row[quantity_column].c_str());
        sides += number(row[sides_column]);
        bottom += number(row[bottom_column]);
    }

    const auto empty_cells = [&stream](int count) {
        for (int i = 0; i < count; ++i)
            stream << "\t<td>" << "</td>" << std::endl;
    };
    stream << "<tr>" << std::endl << "\t<td class=\"mono\">" << quantity << "</td>" << std::endl;
    // One quantity, six blanks, the sides, two blanks and the bottom fill the eleven columns.
    empty_cells(6);
    // Written as a number in the stream's own format, so with default settings 2.50 and 2.50 add
    // up to 5, without decimals.
    stream << "\t<td class=\"mono\">" << sides << "</td>" << std::endl;
    empty_cells(2);
    stream << "\t<td class=\"mono\">" << bottom << "</td>" << std::endl;
    stream << "</tr>" << std::endl << "</table>" << std::endl << "</div>" << std::endl;
}
