// The cut-list HTML of the printed pages and the texts of the cut-list tabs, without windows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "AssemblyList.h"
#include "CutlistTexts.h"
#include "FakeOwner.h"
#include "KVLookupCaches.h"
#include "CutlistTestParts.h"

namespace
{
    using cutlist_test::part;

    // Fixture around one assembly list: a test fills the list through add, may change the owner or
    // the global profile cache in between, and compares the text that an export writes into a
    // fresh stream.
    class CutlistHtml : public ::testing::Test
    {
    protected:
        // KV::profiles is global, so a profile put in by one test would otherwise still be there
        // for the panel headings of later tests in the same process.
        void TearDown() override { KV::profiles.clear(); }

        /// A piece with its parts, as the door or drawer tab and the builders add it.
        void add(std::uint64_t key, std::uint32_t type, const std::string& name, double h, double w,
                 std::vector<KV::AssemblyPart> parts, std::set<std::string> attributes = {})
        {
            // The piece goes in first and its parts follow under the same key and type, which tie
            // the two calls together.
            list.add_assembly(key, type, name, h, w, attributes);
            list.add_part(key, type, parts);
        }

        std::string frame_html()
        {
            std::ostringstream out;
            list.export_frame_cutlist_html(out);
            return out.str();
        }
        std::string panel_html()
        {
            std::ostringstream out;
            list.export_panel_cutlist_html(out);
            return out.str();
        }
        std::string section_html()
        {
            std::ostringstream out;
            list.export_section_parts_html(out);
            return out.str();
        }

        KVTest::FakeOwner owner;
        // Bound to the owner, which is declared first so that it exists before the list and is
        // destroyed after it. Tests change the owner's fields between exports, and the next export
        // reflects the change.
        KV::AssemblyList list{owner};
    };
}

TEST_F(CutlistHtml, FrameCutListPoolsEqualPartsPerTypeAndWidthLongestFirst)
{
    // Four doors with two stiles each give 8 pieces of 774.7 mm (30 1/2 inches); their single
    // rails give 4 of 330.2 mm (13 inches).
    for (std::uint64_t key = 1; key <= 4; ++key)
        add(key, KV::AssemblyDoor, "Shaker", 774.7, 400,
            {part(KV::PartStile, 57.15, 774.7), part(KV::PartStile, 57.15, 774.7), part(KV::PartRail, 57.15, 330.2)});
    // Two drawers add 4 stiles of 609.6 mm (24 inches) in the same width, so doors and drawers
    // must share one stile table.
    for (std::uint64_t key = 5; key <= 6; ++key)
        add(key, KV::AssemblyDrawer, "Slab", 609.6, 400, {part(KV::PartStile, 57.15, 609.6), part(KV::PartStile, 57.15, 609.6)});
    // Stiles and rails are both 57.15 mm (2 1/4 inches) wide and still get a table each, because
    // the part type separates them before the width does.
    EXPECT_EQ(frame_html(), "\n<div class=\"doors\">\n"
                            "<table class=\"dgroup mono\">\n<tr><th>S: 2 1/4</th></tr>\n"
                            "<tr><td>8 - 30 1/2</td></tr>\n<tr><td>4 - 24</td></tr>\n</table>\n"
                            "<table class=\"dgroup mono\">\n<tr><th>R: 2 1/4</th></tr>\n"
                            "<tr><td>4 - 13</td></tr>\n</table>\n"
                            "</div>\n");

    // With no pieces the frame page keeps its outer div, whereas the panel page comes out as an
    // empty string.
    list.clear();
    EXPECT_EQ(frame_html(), "\n<div class=\"doors\">\n</div>\n");
}

TEST_F(CutlistHtml, FrameRowsCarryOnlyAttributesWithoutKeyPhrasesEscaped)
{
    // Doors 1 and 3 pool into "2 - 30" because the grain phrase does not count on the frame page.
    // Door 2 has the same size but keeps a row of its own for its free text, which must be
    // escaped.
    add(1, KV::AssemblyDoor, "Shaker", 762, 400, {part(KV::PartStile, 57.15, 762)}, {"horizontal grain"});
    add(2, KV::AssemblyDoor, "Shaker", 762, 400, {part(KV::PartStile, 57.15, 762)}, {"<b>Tom & Co</b>"});
    add(3, KV::AssemblyDoor, "Shaker", 762, 400, {part(KV::PartStile, 57.15, 762)});
    const auto html = frame_html();
    EXPECT_NE(html.find("<tr><td>2 - 30</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td class=\"with_attributes\">1 - 30<br/>\n<span class=\"red\">&lt;b&gt;Tom &amp; Co&lt;/b&gt;"
                        "</span></td></tr>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("grain"), std::string::npos) << html;
}

TEST_F(CutlistHtml, FrameTablesListEachPartUnderOneHeightOnly)
{
    // 57.0 and 57.4 are alike, 57.4 and 57.8 too, 57.0 and 57.8 are not.
    add(1, KV::AssemblyDoor, "A", 700, 400, {part(KV::PartStile, 57.0, 700)});
    // The lengths 700, 600 and 500 differ so that no two parts can pool; a part listed under two
    // similar widths would show up as a fourth row.
    add(2, KV::AssemblyDoor, "B", 700, 400, {part(KV::PartStile, 57.4, 600)});
    add(3, KV::AssemblyDoor, "C", 700, 400, {part(KV::PartStile, 57.8, 500)});
    owner.rounding = 0;
    const auto html = frame_html();
    std::size_t rows = 0;
    // Counts rows without attributes, since a row with them opens its cell with a class and does
    // not match. Going on from at + 1 keeps the search from finding the same row again.
    for (auto at = html.find("<tr><td>"); at != std::string::npos; at = html.find("<tr><td>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u) << html;
}

TEST_F(CutlistHtml, PanelCutListHeadingsAndRows)
{
    // The panel page drops "no charge" from the row but keeps "horizontal grain" on door 2, which
    // the frame page leaves out.
    add(1, KV::AssemblyDoor, "Shaker", 762, 457.2, {part(KV::PartPanel, 671.5125, 358.775)}, {"no charge"});
    add(2, KV::AssemblyDoor, "Shaker", 762, 400, {part(KV::PartPanel, 671.5125, 300)}, {"horizontal grain"});
    add(3, KV::AssemblyDrawer, "Shaker", 200, 400, {part(KV::PartPanel, 150, 350)});
    add(4, KV::AssemblyDoor, "Flat panel", 300, 400, {part(KV::PartPanel, 250, 350)});
    add(5, KV::AssemblyDoor, "solid <top>", 300, 400, {part(KV::PartPanel, 250, 350)});
    const auto html = panel_html();
    // Cuts out the first section: the search skips the 11 characters that close the heading, finds
    // the next closing div with its newline and includes those 7 characters.
    EXPECT_EQ(html.substr(0, html.find("</div>\n", html.find("</div><br/>") + 11) + 7),
              "\n<div class=\"doors\">\n\t<div class=\"underline\">Shaker door panels</div><br/>\n"
              "<table class=\"dgroup mono\">\n<tr><th>26 7/16</th></tr>\n"
              "<tr><td>1 - 14 1/8</td></tr>\n"
              "<tr><td class=\"with_attributes\">1 - 11 13/16<br/>\n<span class=\"red\">horizontal grain</span></td></tr>\n"
              "</table>\n</div>\n");
    // The drawer section of the same name has its own heading and panel.
    EXPECT_NE(html.find("Shaker drawer panels</div><br/>\n<table class=\"dgroup mono\">\n<tr><th>5 29/32</th></tr>"),
              std::string::npos)
        << html;
    // A flat panel piece is headed by name and type alone, without the "panels" that follows the
    // Shaker name.
    EXPECT_NE(html.find(">Flat panel door</div>"), std::string::npos) << html;
    EXPECT_NE(html.find(">solid &lt;top&gt; door</div>"), std::string::npos) << html;

    // A solid-panel look: no frame profile and a solid panel profile.
    KV::ProfileRec solid;
    // With this profile the Shaker heading gains the word "Solid", while a name that already
    // begins with "solid" must not get it twice.
    solid.name = "Solid slab";
    solid.is_solid_panel = true;
    KV::profiles[9] = solid;
    owner.panel_profiles_id = 9;
    const auto solid_html = panel_html();
    EXPECT_NE(solid_html.find(">Solid Shaker door</div>"), std::string::npos) << solid_html;
    EXPECT_NE(solid_html.find(">solid &lt;top&gt; door</div>"), std::string::npos) << solid_html;
    // A frame profile id is enough to bring the ordinary heading back, although panel profile 9 is
    // still a solid one.
    owner.frame_profiles_id = 3;
    EXPECT_NE(panel_html().find(">Shaker door panels</div>"), std::string::npos);

    list.clear();
    EXPECT_EQ(panel_html(), "");
}

TEST_F(CutlistHtml, AssemblyListShowsEachDistinctPieceWithItsPartsPerPiece)
{
    for (std::uint64_t key = 1; key <= 4; ++key)
    {
        // Keys 1 and 2 also get a mid rail entry with a quantity of 3; keys 3 and 4 get no such
        // entry at all, and that difference keeps the doors in two groups.
        std::vector<KV::AssemblyPart> parts = {part(KV::PartStile, 57.15, 762), part(KV::PartPanel, 600, 300)};
        if (key <= 2)
            parts.push_back(part(KV::PartMidRail, 57.15, 300, 3));
        add(key, KV::AssemblyDoor, "Shaker", 762, 393.7, parts, {"a & b"});
    }
    // Same pieces, but only two have the mid rails: they stay two entries.
    const auto html = section_html();
    // Quantities are per piece: the two doors hold 2 stiles and 6 mid rails together, shown as 1
    // and 3. The part's second size is printed first, so the 600 x 300 panel reads 11 13/16 by 23
    // 5/8.
    EXPECT_NE(html.find("\n<div class=\"doors\">\n\t<div class=\"underline\">Shaker door</div><br/>\n\n"
                        "<table class=\"dgroup mono\">\n<tr><th>2 @ 30 &times; 15 1/2</th></tr>\n"
                        "<tr><td>S: 1 @        30 &times;     2 1/4</td></tr>\n"
                        "<tr><td>P: 1 @  11 13/16 &times;    23 5/8</td></tr>\n"
                        "<tr><td>MR: 3 @  11 13/16 &times;     2 1/4</td></tr>\n"
                        "<tr><td class=\"red\">a &amp; b<br/></td></tr>\n</table>\n"),
              std::string::npos)
        << html;

    // Six mid rails over four pieces: one per piece (integer division).
    list.clear();
    // Here each drawer has a mid rail entry, with quantity 3 or 0, so all four merge into one
    // group: 3 + 3 + 0 + 0 = 6, and 6 / 4 gives 1.
    for (std::uint64_t key = 1; key <= 4; ++key)
        add(key, KV::AssemblyDrawer, "Slab", 762, 393.7,
            {part(KV::PartMidRail, 57.15, 300, key <= 2 ? 3 : 0)});
    const auto divided = section_html();
    EXPECT_NE(divided.find("<tr><th>4 @ 30 &times; 15 1/2</th></tr>\n<tr><td>MR: 1 @"), std::string::npos) << divided;
}

TEST(CutlistTexts, GroupBoxLinesInEveryRoundingMode)
{
    // Mode 1 writes fractions of an inch, mode 2 inches with two decimals and mode 6 whole
    // millimetres. The padding is part of the expected text, as it lines up the rows in a box.
    const struct
    {
        double mm;
        int mode;
        const char* text;
    } cases[] = {
        {304.8, 1, "12\""},   {19.05, 1, " 3/4\""},    {0, 1, " 0\""},       {723.9, 1, "28  1/2\""},
        {23.8125, 1, "15/16\""}, {127, 2, " 5.00\""},  {304.8, 2, "12.00\""}, {5, 6, "  5 mm"},
        {50, 6, " 50 mm"},    {500, 6, "500 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::groupbox_size_text(c.mm, c.mode), c.text) << c.mm << " mode " << c.mode;

    // Counts are padded to three places, and one with more digits, such as 1234, is written in
    // full.
    EXPECT_EQ(KV::groupbox_text({{723.9, 2}, {23.8125, 1}}, 1), "  2 x 28  1/2\"\n  1 x 15/16\"\n");
    EXPECT_EQ(KV::groupbox_text({{100, 1234}}, 6), "1234 x 100 mm\n");
}

TEST(CutlistTexts, MessagesOfTheTabs)
{
    // Order id 0 stands for an order that was not saved yet and gets a sentence without a number.
    EXPECT_EQ(KV::cutlist_not_found_message(0),
              "The new work order is not in the database yet.\nSave the work order to generate the cut list.");
    EXPECT_EQ(KV::cutlist_not_found_message(31),
              "Work order #31 not found in the database.\nSave the work order to generate the cut list.");
    EXPECT_EQ(KV::cutlist_empty_message(12, "frames"),
              "Work order #12 does not contain any door or drawer frames.\nSave the work order to generate the cut list.");
}

TEST(CutlistTexts, FrameTotalsInLinearFeetWithTwentyPercentAdded)
{
    // Feet are rounded up before the 20% is added, and the result is rounded up again. The first
    // case has 2 x 765.175 + 2 x 369.8875 = 2270.125 mm, or 7.45 feet, which becomes 8; 8 x 1.2 =
    // 9.6 becomes 10. Adding 20% to the unrounded 7.45 would give 9.
    const struct
    {
        KV::CutlistMap group;
        const char* line;
    } cases[] = {
        {{{60.325, {{765.175, 2}, {369.8875, 2}}}}, "    2 3/8\"</span> :   8' + 20% = 10'\n"},
        {{{50.8, {{3657.6, 1}}}}, "        2\"</span> :  12' + 20% = 15'\n"},
        {{{50.8, {{1, 1}}}}, "        2\"</span> :   1' + 20% = 2'\n"},
    };
    for (const auto& c : cases)
    {
        KV::FrameTotals totals;
        totals.add_group(c.group, 1);
        std::ostringstream out;
        totals.write_html(out);
        EXPECT_EQ(out.str(), std::string("<div class=\"frame_cutlist_totals\">\nTotals (lin. feet):\n<div class=\"monopre\">\n"
                                         "\t<span style=\"font-weight: bold;\">")
                                 + c.line + "</div>\n</div>\n")
            << c.line;
    }
    // An empty group adds no width, and totals without a width write nothing, not even the
    // heading.
    KV::FrameTotals none;
    none.add_group({}, 1);
    std::ostringstream out;
    none.write_html(out);
    EXPECT_EQ(out.str(), "");
}

TEST(CutlistTexts, PanelGroupHtml)
{
    KVTest::FakeOwner owner;
    std::ostringstream out;
    // The title is passed as plain text and escaped by the writer, so callers must not escape it
    // themselves.
    KV::write_panel_group_html(out, "Door & <b>", {{671.5125, {{358.775, 2}}}}, owner, 1);
    EXPECT_EQ(out.str(), "\n<hr>\n<div>&nbsp;Door &amp; &lt;b&gt;</div>\n\n\n<table class=\"dgroup mono\">\n"
                         "<tr><th>26 7/16</th></tr>\n<tr><td>2 - 14 1/8</td></tr>\n</table>\n");
    // An empty group suppresses the rule and the title as well, so no heading stands without a
    // table.
    std::ostringstream empty;
    KV::write_panel_group_html(empty, "Door", {}, owner, 1);
    EXPECT_EQ(empty.str(), "");
}
