// The boxes' block of the printed pages and their square-footage summary, without a window.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BoxPages.h"
#include "VtlMeasurement.h"

using namespace KV;

namespace
{
    // Runs the box page writer and the square-footage summary on rows built by hand and compares
    // the results with exact text and totals. The page tests pass their groups through one helper,
    // which hands the writer two length formatters, one keeping the inch mark and one dropping it,
    // and returns the stream's text. The summary tests call the summing function directly on a map
    // that lives through the whole test, so each step there starts from what the step before left.
    std::string inches(double mm) { return Vtl::mmToText(mm, 4); }

    std::string bare(double mm)
    {
        std::string text = Vtl::mmToText(mm, 4);
        // Lengths shown in millimetres, such as 400 mm, end in no inch mark and pass unchanged;
        // the empty check comes first because back() on an empty string is undefined.
        if (!text.empty() && text.back() == '"')
            text.pop_back();
        return text;
    }

    // The height is missing here because it belongs to the group, and complete is set by hand
    // rather than worked out from the sizes.
    BoxPageRow box_row(int q, double d, double w, std::vector<std::string> summary = {}, bool complete = true)
    {
        BoxPageRow r;
        r.record.quantity = q;
        r.record.depth_mm = d;
        r.record.width_mm = w;
        r.summary = std::move(summary);
        r.complete = complete;
        return r;
    }

    std::string box_html(const BoxDefaults& defaults, const std::vector<BoxPageGroup>& groups)
    {
        std::ostringstream out;
        write_box_html(out, defaults, groups, inches, bare);
        return out.str();
    }
}

TEST(BoxPages, HeaderNamesScoopAndNotchesAsTheDefaultsSay)
{
    const std::vector<BoxPageGroup> one = {{107.95, {box_row(2, 457.2, 361.95)}}};
    // The defaults read scoop, notch, back length, front length. With 25.4 and 38.1 the header
    // names the 1 1/2" front notch before the 1" back one, and an unknown notch text is worded as
    // a back notch.
    struct
    {
        BoxDefaults defaults;
        const char* header;
    } cases[] = {
        {{false, "none", 31.75, 31.75}, "no scoop, no notch</span>)<br/>"},
        {{true, "back", 25.4, 31.75},
         "<span class=\"red\">scoop</span>, <span class=\"red\">1\" back notch</span></span>)<br/>"},
        {{false, "front and back", 25.4, 38.1},
         "no scoop, <span class=\"red\">1 1/2\" front notch</span>, <span class=\"red\">1\" back notch</span></span>)<br/>"},
        {{false, "other", 25.4, 38.1}, "no scoop, <span class=\"red\">1\" back notch</span></span>)<br/>"},
    };
    for (const auto& c : cases)
    {
        const std::string text = box_html(c.defaults, one);
        EXPECT_NE(text.find("<div class=\"underline\">Dovetail Drawer Boxes</div> (<span style=\"font-size: 90%\">"
                            + std::string(c.header) + "\n"),
                  std::string::npos)
            << c.defaults.notch << "\n" << text;
    }
    EXPECT_EQ(box_html({}, {}), "") << "no group, nothing";
}

TEST(BoxPages, GroupsAndRowsWithEscapedSummaries)
{
    // 457.2 by 361.95 mm prints as 18 by 14 1/4, depth first, while 400 and 300 mm stay in
    // millimetres.
    const std::vector<BoxPageGroup> groups = {
        {107.95, {box_row(2, 457.2, 361.95), box_row(1, 400.0, 300.0, {"has scoop", "<b>rush</b>"})}},
    };
    const std::string expected = "\t\t<div class=\"dtdb\">\n"
                                 "\t\t\t<div class=\"underline\">Dovetail Drawer Boxes</div> (<span style=\"font-size: "
                                 "90%\">no scoop, no notch</span>)<br/>\n"
                                 "\n"
                                 "\t\t\t<table class=\"dgroup mono\">\n"
                                 "\t\t\t\t<tr><th>4 1/4</th></tr>\n"
                                 "\t\t\t\t<tr><td>2 - 18 &times; 14 1/4</td></tr>\n"
                                 "\t\t\t\t<tr><td class=\"with_attributes\">1 - 400 mm &times; 300 mm<br/>\n"
                                 "\t\t\t\t\t<span class=\"red\">has scoop</span><br/>\n"
                                 "\t\t\t\t\t<span class=\"red\">&lt;b&gt;rush&lt;/b&gt;</span></td></tr>\n"
                                 "\t\t\t</table>\n"
                                 "\t\t</div>\n";
    EXPECT_EQ(box_html({}, groups), expected);
}

TEST(BoxPages, SummaryCountsCompleteRowsEachRoundedToCents)
{
    std::map<std::string, double> summary;
    summarize_boxes(summary, {{107.95, {box_row(2, 457.2, 361.95, {}, false)}}});
    // This must come before the reads below, since operator[] would itself insert a missing key as
    // 0.
    EXPECT_TRUE(summary.empty()) << "no complete row adds no entry, not even 0";

    summarize_boxes(summary, {{107.95, {box_row(2, 457.2, 361.95)}}});
    // One row of two boxes is rounded once: 2 × 3.5954 = 7.1908 gives 7.19, where two rows of one
    // box give 3.60 + 3.60 = 7.20.
    EXPECT_DOUBLE_EQ(summary["dtdb"], 7.19);
    EXPECT_DOUBLE_EQ(summary["number_of_pieces"], 2.0);

    // The starting 1.0 shows that the footage is added to an existing entry, while the piece count
    // starts anew.
    summary = {{"dtdb", 1.0}};
    summarize_boxes(summary, {{107.95, {box_row(1, 457.2, 361.95), box_row(1, 457.2, 361.95)}}});
    EXPECT_DOUBLE_EQ(summary["dtdb"], 1.0 + 3.6 + 3.6) << "two rows, each rounded: 3.5954… gives 3.60";
    EXPECT_DOUBLE_EQ(summary["number_of_pieces"], 2.0);
}
