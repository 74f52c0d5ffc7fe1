// The butcher blocks' block of the printed pages, the square-footage summary and the build-down
// question, over plain groups; and the tab's SQL texts.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ButcherBlockPages.h"
#include "ButcherBlockStatements.h"
#include "VtlMeasurement.h"
#include "SqlQuoting.h"

using namespace KV;

namespace
{
    // The record's width stays unset, because the group carries the width for its rows. By default
    // a row is complete and has no summary lines.
    ButcherBlockPageRow block_row(int q, double l, std::vector<std::string> summary = {}, bool complete = true)
    {
        ButcherBlockPageRow r;
        r.record.quantity = q;
        r.record.length_mm = l;
        r.summary = std::move(summary);
        r.complete = complete;
        return r;
    }

    using KVTest::esc;
}

TEST(ButcherBlockPages, PageBlockWithEscapedTexts)
{
    // Formats a length without its inch mark, as the table cells need it: 609.6 mm becomes 24" and
    // then 24. The check for empty text is needed because back() on an empty string is undefined.
    const auto bare = [](double mm) {
        std::string text = Vtl::mmToText(mm, 4);
        if (!text.empty() && text.back() == '"')
            text.pop_back();
        return text;
    };
    std::ostringstream none;
    write_butcher_block_html(none, "1 1/4\"", "edge grain", {}, bare);
    EXPECT_EQ(none.str(), "") << "no groups, not even the heading";

    // Covers a plain row, a row with two summary lines, an incomplete row and a group without
    // rows. The page leaves nothing out: the incomplete row prints as "0 - 0" and the empty group
    // keeps its table with the heading 12 (304.8 / 25.4).
    std::vector<ButcherBlockPageGroup> groups = {
        {609.6, {block_row(2, 1219.2), block_row(1, 914.4, {"profile 1L", "oil & <wax> \"only\""}), block_row(0, 0, {}, false)}},
        {304.8, {}},
    };
    std::ostringstream html;
    // The writer escapes the thickness, the grain and the summary lines itself, so callers must
    // pass raw text; text escaped beforehand would be escaped twice.
    write_butcher_block_html(html, "1 1/4\"", "end <grain>", groups, bare);
    EXPECT_EQ(html.str(),
              "\t\t<div class=\"bblock\">\n"
              "\t\t\t<div class=\"underline\">Butcher Blocks</div> (<span class=\"red\" style=\"font-size: 90%\">"
              "1 1/4&quot; end &lt;grain&gt;</span>)<br/>\n"
              "\n"
              "\t\t\t<table class=\"dgroup mono\">\n"
              "\t\t\t\t<tr><th>24</th></tr>\n"
              "\t\t\t\t<tr><td>2 - 48</td></tr>\n"
              "\t\t\t\t<tr><td class=\"with_attributes\">1 - 36<br/>\n"
              "\t\t\t\t\t<span class=\"red\">profile 1L</span><br/>\n"
              "\t\t\t\t\t<span class=\"red\">oil &amp; &lt;wax&gt; &quot;only&quot;</span></td></tr>\n"
              "\t\t\t\t<tr><td>0 - 0</td></tr>\n"
              "\t\t\t</table>\n"
              "\n"
              "\t\t\t<table class=\"dgroup mono\">\n"
              "\t\t\t\t<tr><th>12</th></tr>\n"
              "\t\t\t</table>\n"
              "\t\t</div>\n");
}

TEST(ButcherBlockPages, SummaryAndBuildDownsCountCompleteRowsOnly)
{
    // Complete by default, with edges and a height set. The copy below differs only in its
    // complete flag, so that flag alone decides the answers at the end of the test.
    ButcherBlockPageRow built_down = block_row(1, 300);
    built_down.record.has_detail = true;
    built_down.record.detail.build_down_long = 1;
    built_down.record.detail.build_down_wide = 1;
    built_down.record.detail.build_down_add_mm = 19.05;
    ButcherBlockPageRow incomplete_built_down = built_down;
    incomplete_built_down.complete = false;

    // Each 300 x 300 piece is 90000 / 92903.04 = 0.97 sq ft and is raised to 1.0 on its own, so 1
    // + 2 pieces give 3.0. Raising only the total of 2.91 would leave it as it is. The incomplete
    // row would add over 32 sq ft and five pieces if it were counted.
    std::vector<ButcherBlockPageGroup> groups = {{300, {block_row(1, 300), block_row(2, 300), block_row(5, 2000, {}, false)}}};
    // Starts with 4 pieces to show that the function adds to an existing entry: 4 + 3 = 7.
    std::map<std::string, double> summary{{"number_of_pieces", 4}};
    summarize_butcher_blocks(summary, groups, 1.0);
    EXPECT_DOUBLE_EQ(summary["butcher_block"], 3.0) << "0.97 sq ft raised to the minimum";
    EXPECT_DOUBLE_EQ(summary["number_of_pieces"], 7.0) << "added to the other tabs' pieces";

    EXPECT_FALSE(butcher_blocks_have_build_downs(groups));
    // The incomplete row has to go in first: once the complete one is in the group, the answer is
    // true whatever the other rows hold.
    groups[0].rows.push_back(incomplete_built_down);
    EXPECT_FALSE(butcher_blocks_have_build_downs(groups));
    groups[0].rows.push_back(built_down);
    EXPECT_TRUE(butcher_blocks_have_build_downs(groups));
}

TEST(ButcherBlockStatements, TextsOfLoadAndSave)
{
    // profile_wide and build_down_long are not set, so the 2 and the 0 expected for them in the
    // insert are the record's own defaults.
    ButcherBlockDetailRec d;
    d.profile_long = 1;
    d.round_corners = 4;
    d.round_corners_hours = 0.5;
    d.angle_cuts = true;
    d.angle_cuts_hours = 0.25;
    d.build_down_wide = 2;
    d.build_down_add_mm = 19.05;
    d.build_down_hours = 1.5;
    // Both single quotes must come out doubled, so that everything after them stays part of one
    // SQL text literal.
    d.detail_comment = "it's'); DROP TABLE kelvane.butcher_blocks; --";
    struct
    {
        // A std::string, so that EXPECT_EQ compares characters and not two pointers. The match is
        // exact, down to the lower-case "from", the six decimals and the space before a closing
        // bracket. An id of 0 is written as NULL, and since a comparison with = NULL is never true
        // in SQL, that query finds no lines.
        std::string got;
        const char* expected;
    } cases[] = {
        {ButcherBlockSql::select_header(42), "SELECT * from kelvane.butcher_block_orders WHERE orders_id=42"},
        {ButcherBlockSql::select_line_ids(0), "SELECT id FROM kelvane.butcher_blocks WHERE butcher_block_orders_id=NULL"},
        {ButcherBlockSql::insert_header(42),
         "INSERT INTO kelvane.butcher_block_orders (orders_id) VALUES (42) RETURNING id"},
        {ButcherBlockSql::update_header(7, "end grain", 31.75, esc),
         "UPDATE kelvane.butcher_block_orders SET grain_type='end grain', thickness_mm=31.750000 WHERE id=7"},
        {ButcherBlockSql::delete_lines(7), "DELETE FROM kelvane.butcher_blocks WHERE butcher_block_orders_id=7"},
        {ButcherBlockSql::insert_line(7, 3, 609.6, 1219.2),
         "INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, length_mm) VALUES (7, 3, "
         "609.600000, 1219.200000) RETURNING id"},
        {ButcherBlockSql::insert_details(9, d, esc),
         "INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, round_corners, "
         "round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, build_down_add_mm, "
         "build_down_hours, detail_comment ) VALUES (9, 1, 2, 4, 0.500000, TRUE, 0.250000, 0, 2, 19.050000, "
         "1.500000, 'it''s''); DROP TABLE kelvane.butcher_blocks; --' )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}
