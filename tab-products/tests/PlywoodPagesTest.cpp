// The plywood block of the printed pages, its square-footage summary and the edge-tape question of
// the schedule, without a window.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PlywoodPages.h"
#include "VtlMeasurement.h"
#include "Inches.h"

using namespace KV;

namespace
{
    using product_test::inch;

    // Passed to write_plywood_html as its length formatter. mmToText ends its text with an inch
    // mark; dropping it makes 24 inches print as 24 in the expected cells.
    std::string bare_inches(double mm)
    {
        std::string text = Vtl::mmToText(mm, 4);
        // back() on an empty string is undefined, so the empty check has to come first.
        if (!text.empty() && text.back() == '"')
            text.pop_back();
        return text;
    }

    // The length is given in inches and stored in millimetres. A row made here has no details of
    // its own unless the test sets has_detail afterwards.
    PlywoodPageRow plywood_row(int q, double length_in, std::vector<std::string> summary = {}, bool complete = true)
    {
        PlywoodPageRow r;
        r.record.quantity = q;
        r.record.length_mm = length_in * inch;
        r.summary = std::move(summary);
        r.complete = complete;
        return r;
    }

    // Rendering into a string lets a test compare the whole markup, tabs and line breaks included.
    std::string plywood_html(const PlywoodDefaults& defaults, const std::vector<PlywoodPageGroup>& groups)
    {
        std::ostringstream out;
        write_plywood_html(out, defaults, groups, bare_inches);
        return out.str();
    }
}

TEST(PlywoodPages, BlockHasAHeadingPerTypeAndATablePerGroup)
{
    // With no groups even the outer div is left out.
    EXPECT_EQ(plywood_html({"none", "S2S"}, {}), "") << "nothing without groups";

    // The two neighbouring 5/8" groups share one heading; the change to 3/4" closes that block
    // with a rule and starts another. The empty 12-inch group still gets a table with its width as
    // header. The second summary line holds the characters that HTML must escape.
    const std::vector<PlywoodPageGroup> groups = {
        {24 * inch, "5/8\"", {plywood_row(3, 48, {"Tape: all", "a <b> & \"c\""}), plywood_row(1, 12)}},
        {12 * inch, "5/8\"", {}},
        {10 * inch, "3/4\"", {plywood_row(2, 30)}},
    };
    // A spray of "see detail" is printed with the word "spray:" before it, unlike the S2S checked
    // further down.
    EXPECT_EQ(plywood_html({"1L", "see detail"}, groups),
              "<div class=\"plywood\">\n"
              "<div class=\"underline\">5/8&quot; plywood</div> (<span class=\"red\" style=\"font-size: 90%;\">"
              "Tape: 1L, spray: see detail</span>)<br/>\n"
              "\n\t<table class=\"dgroup mono\">\n"
              "\t\t<tr><th>24</th></tr>\n"
              "\t\t<tr><td class=\"with_attributes\">3 - 48<br/>\n"
              "\t\t\t<span class=\"red\">Tape: all</span><br/>\n"
              "\t\t\t<span class=\"red\">a &lt;b&gt; &amp; &quot;c&quot;</span></td></tr>\n"
              "\t\t<tr><td>1 - 12</td></tr>\n"
              "\t</table>\n"
              "\n\t<table class=\"dgroup mono\">\n"
              "\t\t<tr><th>12</th></tr>\n"
              "\t</table>\n"
              "<hr/>\n"
              "<div class=\"underline\">3/4&quot; plywood</div> (<span class=\"red\" style=\"font-size: 90%;\">"
              "Tape: 1L, spray: see detail</span>)<br/>\n"
              "\n\t<table class=\"dgroup mono\">\n"
              "\t\t<tr><th>10</th></tr>\n"
              "\t\t<tr><td>2 - 30</td></tr>\n"
              "\t</table>\n"
              "</div>\n");

    // The defaults are escaped as well as the summary lines.
    const std::string s2s = plywood_html({"<none>", "S2S"}, {{10 * inch, "1/4\"", {}}});
    EXPECT_NE(s2s.find("Tape: &lt;none&gt;, S2S</span>"), std::string::npos) << s2s;
}

TEST(PlywoodPages, SummaryAndEdgeTapeCountOnlyCompleteRows)
{
    // The starting count of 4 shows that pieces are added to what the map already holds: 4 + 3 + 2
    // = 9, with the 5 of the incomplete row left out.
    std::map<std::string, double> summary{{"number_of_pieces", 4}};
    summarize_plywood(summary,
                      {{10 * inch, "5/8\"", {plywood_row(3, 10), plywood_row(5, 10, {}, false)}},
                       {24 * inch, "3/4\"", {plywood_row(2, 47.9)}}},
                      1.0);
    // A 10 x 10 piece is 100 / 144 = 0.69 sq ft and is raised to 1 before multiplying by 3. A 24 x
    // 48 piece is 8 sq ft, taken twice.
    EXPECT_DOUBLE_EQ(summary["plywood"], 3 * 1.0 + 2 * 8.0) << "10 x 10 counts as the minimum of 1; 47.9 as 48";
    EXPECT_EQ(summary["number_of_pieces"], 9);

    PlywoodPageRow none = plywood_row(1, 10);
    none.record.has_detail = true;
    none.record.detail.tape_type = "none";
    // The copy keeps has_detail set, so its own 1L would count as tape if the row were complete.
    PlywoodPageRow taped = none;
    taped.record.detail.tape_type = "1L";
    taped.complete = false;
    // A row without details takes the tab's tape, while a row with details goes by its own. The
    // tab's "all" therefore gives false when no complete row uses it.
    struct
    {
        const char* what;
        PlywoodDefaults defaults;
        std::vector<PlywoodPageGroup> groups;
        bool expected;
    } cases[] = {
        {"no groups", {"all", "S2S"}, {}, false},
        {"the tab's see detail is not none", {"see detail", "S2S"}, {{254, "5/8\"", {plywood_row(1, 10)}}}, true},
        {"the tab's none", {"none", "S2S"}, {{254, "5/8\"", {plywood_row(1, 10)}}}, false},
        {"details say none, an incomplete row says 1L", {"all", "S2S"}, {{254, "5/8\"", {none, taped}}}, false},
        {"an empty group", {"all", "S2S"}, {{254, "5/8\"", {}}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plywood_has_edge_tape(c.defaults, c.groups), c.expected) << c.what;
}
