// The solids' block of the printed pages and their square-footage summary, and the SQL texts of the
// solid-parts tab, without a window or a database.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SolidPages.h"
#include "SolidStatements.h"
#include "VtlMeasurement.h"
#include "SqlQuoting.h"

using namespace KV;

namespace
{
    // The length text of Vtl::mmToText without its unit, as the page cells print it: mode 2 gives
    // inches, so 139.7 reads 5 1/2, and mode 1 gives millimetres, so 88.9 stays 88.9.
    std::string bare(double mm, int mode)
    {
        std::string text = Vtl::mmToText(mm, mode);
        // One suffix at most comes off. The size test keeps the subtraction from wrapping below
        // zero, and a text of exactly " mm" stays whole.
        if (!text.empty() && text.back() == '"')
            text.pop_back();
        else if (text.size() > 3 && text.compare(text.size() - 3, 3, " mm") == 0)
            text.resize(text.size() - 3);
        return text;
    }

    // Only what the page and the summary read from a row is set here. Width and solid type belong
    // to the group, so a test gives them there.
    SolidViewRow solid_row(int q, double length_mm, std::vector<std::string> summary = {}, bool complete = true)
    {
        SolidViewRow r;
        r.record.quantity = q;
        r.record.length_mm = length_mm;
        r.summary = std::move(summary);
        r.complete = complete;
        return r;
    }

    // Runs write_solid_html into a string, with bare as its length formatter. The mode is captured
    // by value and reaches the page through that callback alone.
    std::string solid_html(const std::vector<SolidViewGroup>& groups, int mode = 2)
    {
        std::ostringstream out;
        write_solid_html(out, groups, [mode](double mm) { return bare(mm, mode); });
        return out.str();
    }

    using KVTest::esc;
}

TEST(SolidPages, OneHeadingPerTypeOverATablePerGroup)
{
    EXPECT_EQ(solid_html({}), "") << "nothing without groups";
    // Each group is width in mm, rows, solid type. The first two share a type and so must share
    // one heading, though their widths differ; the third has the second's width but another type,
    // which must start a new heading after a rule.
    const std::vector<SolidViewGroup> groups = {
        {139.7, {solid_row(2, 609.6), solid_row(1, 304.8, {"S1S", "profile 2L 2W"})}, "3/4\""},
        {88.9, {solid_row(3, 457.2)}, "3/4\""},
        {88.9, {solid_row(1, 914.4, {"<b>rush</b> & \"now\""})}, "5/4\""},
    };
    // The whole text is compared, tabs and line breaks included, so a change of layout has to be
    // made here too. A cell reads quantity - length: 609.6 mm is 24 inches, hence 2 - 24. Summary
    // lines switch the cell to with_attributes, one red span each, and markup typed in them must
    // come out escaped, as must the inch mark in a heading.
    EXPECT_EQ(solid_html(groups),
              "<div class=\"plywood\">\n"
              "<div class=\"underline\">3/4&quot; Solid</div><br/>\n"
              "\n\t<table class=\"dgroup mono\">\n"
              "\t\t<tr><th>5 1/2</th></tr>\n"
              "\t\t<tr><td>2 - 24</td></tr>\n"
              "\t\t<tr><td class=\"with_attributes\">1 - 12<br/>\n"
              "\t\t\t<span class=\"red\">S1S</span><br/>\n"
              "\t\t\t<span class=\"red\">profile 2L 2W</span></td></tr>\n"
              "\t</table>\n"
              "\n\t<table class=\"dgroup mono\">\n"
              "\t\t<tr><th>3 1/2</th></tr>\n"
              "\t\t<tr><td>3 - 18</td></tr>\n"
              "\t</table>\n"
              "<hr/>\n"
              "<div class=\"underline\">5/4&quot; Solid</div><br/>\n"
              "\n\t<table class=\"dgroup mono\">\n"
              "\t\t<tr><th>3 1/2</th></tr>\n"
              "\t\t<tr><td class=\"with_attributes\">1 - 36<br/>\n"
              "\t\t\t<span class=\"red\">&lt;b&gt;rush&lt;/b&gt; &amp; &quot;now&quot;</span></td></tr>\n"
              "\t</table>\n"
              "</div>\n");

    // The same kind of group in millimetres. Only the two cells are searched for, and a failure
    // prints the page.
    const std::string metric = solid_html({{88.9, {solid_row(2, 609.6)}, "3/4\""}}, 1);
    EXPECT_NE(metric.find("<th>88.9</th>"), std::string::npos) << metric;
    EXPECT_NE(metric.find("<td>2 - 609.6</td>"), std::string::npos) << metric;
}

TEST(SolidPages, SummaryAddsTheCompleteRowsSquareFeetAndPieces)
{
    std::map<std::string, double> summary;
    summarize_solids(summary, {{88.9, {solid_row(2, 609.6, {}, false)}, "3/4\""}}, 1.0);
    EXPECT_TRUE(summary.empty()) << "no complete row leaves the map untouched";

    // A starting value under the key the function adds to, so that overwriting it would show: 5 +
    // 2 + 3 is 10, while a plain assignment would leave 5.
    summary["number_of_pieces"] = 5;
    // 3 x 10 at a minimum of 1 sq ft: 1 sq ft each; 5 1/2 x 36 (5.4 rounded up to 5.5): 1.375 each.
    summarize_solids(summary,
                     {{76.2, {solid_row(2, 254.0)}, "3/4\""}, {137.16, {solid_row(3, 914.4), solid_row(4, 914.4, {}, false)}, "5/4\""}},
                     1.0);
    // 3 x 10 inches is 0.21 sq ft, raised to the minimum of 1, and two pieces give 2. The three
    // wider pieces give 4.125, together 6.125. The incomplete row of 4 must add neither area nor
    // pieces.
    EXPECT_NEAR(summary["solid"], 2 * 1.0 + 3 * 5.5 * 36 / 144, 1e-9);
    EXPECT_EQ(summary["number_of_pieces"], 10) << "added to the pieces of the other tabs";
}

TEST(SolidStatements, TextsOfLoadSaveAndTheFinishRow)
{
    SolidDetailRec detail;
    detail.spray_type = "S1S + wrap 2\"";
    detail.profile_long = 2;
    detail.profile_wide = 1;
    detail.round_corners = 4;
    detail.round_corners_hours = 0.25;
    detail.angle_cuts = true;
    detail.angle_cuts_hours = 1.5;
    // The quote in the middle must come out doubled, so that the bracket and the words after it
    // remain part of one SQL literal.
    detail.detail_comment = "it's'); DROP TABLE kelvane.solid; --";
    // The subtotal is set by hand to agree with the other fields, 16 x (3.00 + 0.25) = 52.00; the
    // statement is expected to write it as given.
    SolidInvoiceRow finish;
    finish.description = "solid finish";
    finish.quantity = 16.0;
    finish.quantity_text = "sq ft";
    finish.unit_price = Vtl::Money(3.0);
    finish.unit_text = "/ sq ft";
    finish.adjustment = Vtl::Money(0.25);
    finish.notes = "Client's Lacquer";
    finish.subtotal = Vtl::Money(52.0);
    // Each statement is built while the table is initialised, with esc quoting the texts. An order
    // id of 0 becomes =NULL, a comparison that is true for no row in standard SQL, so that select
    // finds nothing. Measures and hours are written with six decimals, while the finish row's
    // quantity and money go in as quoted texts.
    struct
    {
        std::string sql, expected;
    } cases[] = {
        {SolidSql::select_solid_ids(0), "SELECT id FROM kelvane.solid WHERE solid_orders_id=NULL"},
        {SolidSql::insert_solid_order(12), "INSERT INTO kelvane.solid_orders (orders_id) VALUES (12) RETURNING id"},
        {SolidSql::delete_solids(7), "DELETE FROM kelvane.solid WHERE solid_orders_id=7"},
        {SolidSql::insert_solid(7, "3/4\"", 2, 88.9, 609.6, esc),
         "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) VALUES (7, "
         "'3/4\"', 2, 88.900000, 609.600000) RETURNING id"},
        {SolidSql::insert_solid(7, "1' thick", 1, 25.4, 25.4, esc),
         "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) VALUES (7, "
         "'1'' thick', 1, 25.400000, 25.400000) RETURNING id"},
        {SolidSql::insert_solid_details(9, detail, esc),
         "INSERT INTO kelvane.solid_details (solid_id, spray_type, profile_long, profile_wide, round_corners, "
         "round_corners_hours, angle_cuts, angle_cuts_hours, detail_comment) VALUES (9, 'S1S + wrap 2\"', 2, 1, 4, "
         "0.250000, TRUE, 1.500000, 'it''s''); DROP TABLE kelvane.solid; --')"},
        {SolidSql::insert_finish_record(3, finish, esc),
         "INSERT INTO kelvane.invoice_records ( invoices_id, invoice_record_type, description, quantity, "
         "quantity_text, unit_price, unit_text, adjustment_per_unit, additional_notes, subtotal ) VALUES (3, "
         "'solid', 'solid finish', '16.000000', 'sq ft', '$3.00', '/ sq ft', '$0.25', 'Client''s Lacquer', "
         "'$52.00')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.expected);
}
