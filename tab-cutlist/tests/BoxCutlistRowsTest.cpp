// The dovetail-box cut list as plain code: the cell texts of a box line and the printed table with its
// totals row.
#include <gtest/gtest.h>

#include <sstream>

#include "BoxCutlistRows.h"

using namespace KV;

namespace
{
    // Takes the sizes as height, depth, width, the order in which the cases and failure texts give
    // them.
    BoxRec box(double height, double depth, double width, int quantity)
    {
        BoxRec b;
        b.height_mm = height;
        b.depth_mm = depth;
        b.width_mm = width;
        b.quantity = quantity;
        return b;
    }
}

TEST(BoxCutlistRows, ABoxGivesItsBottomSidesAndCutSizesAndTheirSquareFeet)
{
    // The first box can be followed by hand. The side area fits 2 boxes × 2 × (17 1/2 + 14 1/4) ×
    // 4 1/8 / 144 = 3.64, and the bottom area fits 2 × 17 1/2 × 14 1/4 / 144 = 3.46.
    const struct
    {
        BoxRec box;
        BoxCutlistRow row;
    } cases[] = {
        // 4 1/4" × 18" × 14 1/4", two of them.
        {box(107.95, 457.2, 361.95, 2),
         {"2", "4 1/4\"", "18\"", "14 1/4\"", "17 3/16\"", "13 7/16\"", "4 1/8\"", "3.64", "17 1/2\"", "14 1/4\"",
          "3.46"}},
        // A metric box: lengths off the 32nds of an inch stay in millimetres.
        {box(100, 400, 300, 1),
         {"1", "100 mm", "400 mm", "300 mm", "379.3625 mm", "279.3625 mm", "96.825 mm", "1.43", "387.3 mm", "300 mm",
          "1.25"}},
    };
    for (const auto& c : cases)
    {
        const auto row = box_cutlist_row(c.box);
        for (std::size_t i = 0; i < row.size(); ++i)
            EXPECT_EQ(row[i], c.row[i]) << box_cutlist_headers[i] << " of " << c.box.height_mm << " × "
                                        << c.box.depth_mm << " × " << c.box.width_mm;
    }
}

TEST(BoxCutlistRows, TheHtmlHasAHeaderEveryRowAndTheTotalsOfTheRoundedTexts)
{
    std::ostringstream none;
    write_box_cutlist_html(none, {});
    EXPECT_EQ(none.str(), "") << "no rows, no table";

    // The same box is entered twice with different quantities, so the rows differ only in their
    // counts and areas.
    std::map<int, BoxCutlistRow> rows;
    rows[0] = box_cutlist_row(box(107.95, 457.2, 361.95, 2));
    rows[1] = box_cutlist_row(box(107.95, 457.2, 361.95, 1));
    std::ostringstream html;
    write_box_cutlist_html(html, rows);

    std::string expected = "<div id=\"boxes\">\n<table>\n<tr>\n";
    for (const auto* header : box_cutlist_headers)
        expected += std::string("\t<th>") + header + "</th>\n";
    expected += "</tr>\n";
    for (const auto& [index, row] : rows)
    {
        expected += "<tr>\n";
        for (const auto& text : row)
            expected += "\t<td class=\"mono\">" + text + "</td>\n";
        expected += "</tr>\n";
    }
    // 3.64 + 1.82 sides and 3.46 + 1.73 bottoms: the texts are added, not the unrounded areas.
    expected += "<tr>\n\t<td class=\"mono\">3</td>\n";
    // Sizes have no meaningful sum, so their cells stay empty. The side total is in column 8 and
    // the bottom total in column 11. Adding the unrounded bottom areas would give 5.195, printed
    // as 5.20, whereas the printed texts 3.46 and 1.73 add up to 5.19.
    for (int i = 0; i < 6; ++i)
        expected += "\t<td></td>\n";
    expected += "\t<td class=\"mono\">5.46</td>\n\t<td></td>\n\t<td></td>\n\t<td class=\"mono\">5.19</td>\n";
    expected += "</tr>\n</table>\n</div>\n";
    EXPECT_EQ(rows[1][7], "1.82");
    EXPECT_EQ(rows[1][10], "1.73");
    EXPECT_EQ(html.str(), expected);
}
