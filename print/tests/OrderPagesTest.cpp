/*
 * These tests build the page bodies of a printed order from fakes and compare the HTML with texts
 * spelled out in the test. A FakeOrder supplies the order's fields and tab blocks, a FakeQueries
 * the linked orders and dates, and a TestCaches the shared snippets, customers, profiles and
 * mouldings. A test fills these, builds a KV::OrderPages over them, has it write one page or
 * section to a string stream and checks the text. Line ends count in these comparisons: the pages
 * must use CR LF even where a block was written with a bare LF. The chopsaw CSV goes through a
 * free function that needs only the order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "KVPictures.h"
#include "KVUtilities.h"
#include "OrderPages.h"
#include "PrintPages.h"
#include "VtlText.h"

namespace
{
    using KV::OrderBlock;

    /// An open order as the page bodies see it: header texts, the stored row, and per block whether
    /// the order holds it and what its tab writes.
    struct FakeOrder : KV::PrintableOrder
    {
        // Comes back in the expected texts as the order number of the invoice block and as the
        // first number of the "Also shipping with" list.
        std::uint64_t id = 5;
        std::map<std::string, std::string> header = {{"woodtype", "Red Oak"},      {"frameprofile", "Shaker"},
                                                     {"panelprofile", "Flat"},     {"outsideprofile", "<none>"},
                                                     {"finishtype", "Clear Lacquer"}, {"finishdetail", "<none>"}};
        // Every stored value is text, as the page code gets it: booleans are "t" or "f", ids and
        // measures are digits. A test that assigns a new map loses both of these defaults.
        std::map<std::string, std::string> stored = {{"use_mdf_panels", "f"}, {"groove_distance_mm", "57.15"}};
        // Kept apart from html on purpose of the tests: a block can have text without being held,
        // and be held without text. Holding decides whether a page reports content, while html
        // decides what its body shows.
        std::set<OrderBlock> held;
        std::map<OrderBlock, std::string> html;
        std::string comment_items;
        KV::BoxPageDefaults box;

        std::uint64_t get_order_id() const override { return id; }
        std::string get_header_text(const std::string& field) const override { return find(header, field); }
        std::string get_stored_text(const std::string& column) const override { return find(stored, column); }
        bool has_block(OrderBlock block) const override { return held.count(block) != 0; }
        void write_block(OrderBlock block, std::ostream& out) const override
        {
            // A block with no entry writes nothing; looking it up with find also keeps this const
            // method from needing operator[], which would insert.
            if (const auto it = html.find(block); it != html.end())
                out << it->second;
        }
        // Appends to what the caller already has, so the order's own comment stays in front and
        // the item list follows it.
        void append_comment_items(std::string& text) const override { text += comment_items; }
        // Two decimals even for round values: 58 gives "58.00 mm" and 12.7 gives "12.70 mm", which
        // the groove and notch expectations rely on.
        std::string format_printed_length(double mm) const override { return Vtl::toString(mm, 2) + " mm"; }
        // Position of the outside profile picture at full size. The expected page shows it at a
        // third, cut to whole pixels: 31 becomes left:10px and 14 becomes top:4px.
        int get_outside_profile_x() const override { return 31; }
        int get_outside_profile_y() const override { return 14; }
        KV::BoxPageDefaults get_box_defaults() const override { return box; }

        // A missing key reads as empty text rather than failing, so a test can leave out a column
        // simply by not listing it.
        static std::string find(const std::map<std::string, std::string>& map, const std::string& key)
        {
            const auto it = map.find(key);
            return it == map.end() ? std::string() : it->second;
        }
    };

    struct FakeQueries : KV::OrderPageQueries
    {
        // While this is empty, no "Also shipping with" line is expected in the details.
        std::vector<std::uint64_t> linked;
        // Both dates are seconds since 1970, and 0 stands for no date: the invoice block then
        // prints a row of underscores.
        std::int64_t invoice_created = 0;
        std::int64_t ship_date = 0;
        std::vector<std::uint64_t> get_linked_order_ids() override { return linked; }
        std::int64_t get_invoice_created() override { return invoice_created; }
        std::int64_t get_ship_date() override { return ship_date; }
    };

    KV::PageStamp test_stamp()
    {
        // Fixed texts keep the pages independent of the clock, the user and the machine.
        KV::PageStamp stamp;
        stamp.title_and_version = "Ostravik Kelvane v7.0.1-2382";
        stamp.generated_on = "2026-12-13 19:30:00 UTC";
        stamp.user_and_host = "anna@bench";
        return stamp;
    }

    KV::ProfileRec profile(int width, int height, const std::string& base64, bool grooved = false)
    {
        KV::ProfileRec rec;
        // Only the size of this blank picture matters, because the page works out drawn sizes and
        // offsets from it. The base64 text is a separate short marker that is easy to find in the
        // HTML and does not encode the image.
        rec.image = juce::Image(juce::Image::ARGB, width, height, true);
        rec.image_base64 = base64;
        rec.is_grooved = grooved;
        return rec;
    }

    /// Caches of the tests' own: the shop's snippets, one customer, three profiles, two mouldings.
    struct TestCaches
    {
        // The signoff leaves its paragraph open. Page 1 is expected to add the production date in
        // bold and then the closing tag, so the snippet and the page only make valid markup
        // together.
        std::map<std::string, std::string> snippets = {
            {"confirmation copy message", "<p>Please confirm.</p>"},
            {"kelvane signoff", "<p>Packed by: ____<br/>"},
            {"bottom left logo url", "data:image/png;base64,LOGO"},
            {"bottom left line 1", "Riverbend Custom Woodwork"},
            {"bottom left line 2", "41 Mill Road"},
            {"bottom frame cut list", "<p>Check every rail.</p>"},
            {"bottom panel cut list", "<p>Panels include the gap.</p>"},
            {"invoice left block", "<b>Riverbend</b>"},
        };
        std::map<std::uint32_t, KV::CustomerRec> customers;
        // The ids are what the tests store as frame, panel and outside profile. Only profile 2 is
        // grooved, and the details give a centers distance in the cases that use it as the panel.
        std::map<std::uint64_t, KV::ProfileRec> profiles = {{1, profile(314, 90, "FRAME64")},
                                                            {2, profile(400, 120, "PANEL64", true)},
                                                            {3, profile(90, 60, "OUTSIDE64")}};
        std::map<std::uint64_t, std::string> moulding_names = {{7, "Cove"}, {8, "Bead"}};

        // The key 12 has to match the "customers_id" that the invoice tests store.
        TestCaches()
        {
            KV::CustomerRec birch;
            birch.name = "Birch & Co";
            birch.street = "3 Mill Road";
            birch.city = "Riverton Falls";
            birch.province = "MB";
            birch.postal_code = "R0C 2R0";
            customers[12] = birch;
        }

        // Hands out the addresses of this object's maps, not copies, so the object has to outlive
        // the pages built from it. The tests declare it first, which means it is destroyed last.
        KV::PageCaches get() const { return {&snippets, &customers, &profiles, &moulding_names}; }
    };

    /// Each "\n" of a page is part of a CR LF.
    bool only_crlf(const std::string& text)
    {
        // The test for i == 0 comes first so that text[i - 1] never reads before the start.
        // "a\r\nb" passes and "a\nb" fails at index 1; a lone CR and an empty text both pass.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                return false;
        return true;
    }

    // The last line gets its CR LF too, so results can be joined end to end. An empty string in
    // the list becomes a blank line, and an empty list gives an empty text.
    std::string crlf(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        return text;
    }

    // Runs the writer on a fresh stream and returns the text. A result the writer's call gives,
    // such as the bool of write_page, is dropped here, so tests that need it call the page
    // directly.
    template <typename Writer>
    std::string written(Writer writer)
    {
        std::ostringstream out;
        writer(out);
        return out.str();
    }

    // The leading empty string is the blank line that the section must start with; the closing
    // list ends in one for the same reason.
    const std::vector<std::string> details_opening = {"",
                                                      "<!-- ********************* -->",
                                                      "<!-- profile image section -->",
                                                      "<!-- ********************* -->",
                                                      "<div id=\"section_2\">"};
    const std::vector<std::string> details_closing = {"</div> <!-- 'section_2' -->", ""};

    // Takes the left list by value so that a chain of additions grows a copy and leaves the shared
    // constants alone. A braced list cannot stand beside +, which is why the tests spell out
    // std::vector<std::string>{...} in such sums.
    std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // Encodes the same picture as PNG at run time instead of keeping its bytes in the test. A
    // changed marker picture therefore needs no new text here, but its size still matters for the
    // numbers worked out by hand in the details test.
    std::string mdf_marker_base64()
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(KV::get_mdf_image(), png);
        return KV::base64_encode(static_cast<const unsigned char*>(png.getData()),
                                 static_cast<std::uint32_t>(png.getDataSize()));
    }
}

// Checks the result of write_page for all 13 pages. Pages 1, 2, 11 and 12 have content even when
// the order holds no block; the others appear only with blocks of their own, so doors and drawers
// add no page.
TEST(OrderPages, EachPageHasContentByItsOwnRule)
{
    const TestCaches caches;
    struct
    {
        std::set<OrderBlock> held;
        std::set<int> pages;
    } cases[] = {
        {{}, {1, 2, 11, 12}},
        {{OrderBlock::doors, OrderBlock::drawers}, {1, 2, 11, 12}},
        {{OrderBlock::frame_cutlist}, {1, 2, 3, 11, 12}},
        // The panel page goes by the panel cut list alone, though the solid and plywood tabs write into it.
        {{OrderBlock::solids, OrderBlock::plywood}, {1, 2, 6, 7, 11, 12}},
        {{OrderBlock::panel_cutlist, OrderBlock::assemblies}, {1, 2, 4, 5, 11, 12}},
        {{OrderBlock::box_cutlist, OrderBlock::boxes}, {1, 2, 8, 11, 12}},
        {{OrderBlock::butcher_blocks, OrderBlock::misc_items, OrderBlock::invoice}, {1, 2, 9, 10, 11, 12, 13}},
    };
    for (const auto& c : cases)
    {
        FakeOrder order;
        order.held = c.held;
        FakeQueries queries;
        KV::OrderPages pages(order, queries, test_stamp(), caches.get());
        std::set<int> with_content;
        // Page numbers start at 1, and the same OrderPages object writes all of them.
        for (int page = 1; page <= 13; ++page)
        {
            std::ostringstream out;
            if (pages.write_page(page, out))
                with_content.insert(page);
            // Applies to every page, including those that report no content, since whatever they
            // wrote is still in the stream.
            EXPECT_TRUE(only_crlf(out.str())) << "page " << page;
        }
        EXPECT_EQ(with_content, c.pages) << "blocks held: " << c.held.size();
    }
}

// Each block writes its enum number in brackets, so the expected texts show which block lands
// where and in what order. Reordering OrderBlock changes these numbers. No block is held here, so
// the bodies must be written whether or not write_page reports content.
TEST(OrderPages, BodiesPutTheTabsBlocksInTheirSections)
{
    const TestCaches caches;
    FakeOrder order;
    // The blocks end in a bare "\n" while the cases expect "\r\n", so this also checks that the
    // page converts the line ends of what the tabs write.
    for (const auto block : {OrderBlock::doors, OrderBlock::drawers, OrderBlock::solids, OrderBlock::plywood,
                             OrderBlock::boxes, OrderBlock::butcher_blocks, OrderBlock::misc_items,
                             OrderBlock::frame_cutlist, OrderBlock::frame_totals, OrderBlock::panel_cutlist,
                             OrderBlock::assemblies, OrderBlock::box_cutlist, OrderBlock::invoice})
        order.html[block] = "[" + std::to_string(static_cast<int>(block)) + "]\n";
    FakeQueries queries;
    KV::OrderPages pages(order, queries, test_stamp(), caches.get());

    // The blocks of each page's section 3, in order, and what follows the section.
    struct
    {
        int page;
        std::string section_3;
    } cases[] = {
        {1, "[0]\r\n[1]\r\n[2]\r\n[3]\r\n[4]\r\n[5]\r\n</div> <!-- section_3 -->\r\n\r\n<div id=\"section_4\">\r\n"},
        {3, "[7]\r\n[8]\r\n</div> <!-- section_3 -->\r\n\r\n<div id=\"section_4\">\r\n<p>Check every rail.</p>\r\n</div>\r\n"},
        {4, "[10]\r\n[2]\r\n[3]\r\n</div> <!-- section_3 -->\r\n\r\n<div id=\"section_4\">\r\n"
            "<p>Panels include the gap.</p>\r\n</div>\r\n"},
        {5, "[11]\r\n</div>\r\n\r\n<!-- *"},
        {6, "[2]\r\n</div>\r\n\r\n<!-- *"},
        {7, "[3]\r\n</div>\r\n\r\n<!-- *"},
        {8, "[12]\r\n</div> <!-- section_3 -->\r\n\r\n\r\n<!-- *"},
        {9, "[5]\r\n</div> <!-- section_3 -->\r\n\r\n<!-- *"},
        {10, "[6]\r\n</div> <!-- section_3 -->\r\n\r\n\r\n<!-- *"},
        {13, "[13]\r\n</div>\r\n\r\n\r\n<!-- *"},
    };
    for (const auto& c : cases)
    {
        const auto text = written([&](std::ostream& out) { pages.write_page(c.page, out); });
        const auto at = text.find("<div id=\"section_3\">\r\n");
        // Has to stop the test: with npos the sum below would wrap round to 21 and compare text
        // from a meaningless place.
        ASSERT_NE(at, std::string::npos) << "page " << c.page;
        // 22 is the length of the searched text: 20 characters of tag plus CR LF. Only as much as
        // the case spells out is compared, so the rest of the page may change freely.
        EXPECT_EQ(text.substr(at + 22, c.section_3.size()), c.section_3) << "page " << c.page;
        // The section may open only once on a page, as its id has to be unique in the HTML.
        EXPECT_EQ(text.find("<div id=\"section_3\">", at + 1), std::string::npos) << "page " << c.page;
    }
}

TEST(OrderPages, DetailsNameWoodProfilesMouldingsGrooveMdfAndFinish)
{
    const TestCaches caches;
    FakeOrder order;
    // One product block is enough to bring in the wood and finish lines; an order without products
    // gets neither.
    order.held = {OrderBlock::doors};
    order.header["outsideprofile"] = "Ogee";
    order.header["finishdetail"] = "Satin";
    order.header["comment"] = "Call <Ann>\nbefore 9";
    order.comment_items = "\r\n<ul>\r\n<li>2 hinges</li>\r\n</ul>\r\n";
    // The ids point into TestCaches. The groove of 58 is expected in red, while the 57.3 of the
    // next test stays plain, so the two values lie on either side of the page's limit for an
    // unusual distance.
    order.stored = {{"frame_profiles_id", "1"}, {"panel_profiles_id", "2"},  {"outside_profiles_id", "3"},
                    {"onlay_moulding_id", "7"}, {"normal_moulding_id", "8"}, {"groove_distance_mm", "58"},
                    {"use_mdf_panels", "t"}};
    FakeQueries queries;
    queries.linked = {9, 17};
    KV::OrderPages pages(order, queries, test_stamp(), caches.get());

    // The order's comment is escaped and its line break becomes <br/>, but the appended item list
    // is HTML already and must come through unchanged. Escaping after joining the two would break
    // the list.
    const std::string comment = "Call &lt;Ann&gt;<br/>before 9\r\n<ul>\r\n<li>2 hinges</li>\r\n</ul>\r\n";
    // The marker of 52 by 30 pixels drawn 34 by 20; pictures of 314 and 400 pixels: 104 + 133 - 34 + 5.
    const std::string marker = "\t\t<img style=\"position:absolute; width:34px; height:20px; left:208px; top:-5px; \" "
                               "alt=\"mdf\" src=\"data:image/png;base64," + mdf_marker_base64() + "\"/>";
    // The pictures are placed at a third of their size: the outside profile of 90 by 60 pixels
    // becomes 30 by 20. Mouldings, the unusual groove and the MDF panel are marked red, and the
    // parts of the first line keep this fixed order.
    const std::vector<std::string> body = {
        "Red Oak / Shaker frame / <span class=\"red\">Cove moulding</span> / <span class=\"red\">Bead moulding</span>"
        " / Flat panel, <span class=\"red\">58.00 mm centers</span> / <span class=\"red\">MDF panel</span>"
        " / Ogee outside profile<br/>",
        "Clear Lacquer / Satin",
        "<div class=\"hbox\">",
        "\t<div class=\"hb_left\" style=\"position:relative; padding:0; margin:0; font-size:0;\">",
        "\t\t<img class=\"frameprofile\" alt=\"frame profile\" src=\"data:image/png;base64,FRAME64\"/>",
        "\t\t<img class=\"panelprofile\" alt=\"panel profile\" src=\"data:image/png;base64,PANEL64\"/>",
        "\t\t<img style=\"position:absolute; width:30px; height:20px; left:10px; top:4px; \" alt=\"outside profile\" "
        "src=\"data:image/png;base64,OUTSIDE64\"/>",
        marker,
        "\t</div>",
        "\t<div class=\"hb_right comment\" style=\"margin-left: 1em;\">"};
    const std::vector<std::string> box_end = {"\t</div>", "</div>"};
    // The order's own number comes first and plain; the linked ones follow in red in the order the
    // query gave them.
    const std::string shipping = "<div class=\"shipwith\">Also shipping with <span class=\"mono\">5 / <span "
                                 "class=\"red\">9</span> / <span class=\"red\">17</span></span></div>";

    EXPECT_EQ(written([&](std::ostream& out) { pages.write_details_section(1, out); }),
              crlf(details_opening + body) + comment + "\r\n" + crlf(box_end + std::vector<std::string>{shipping} + details_closing));
    // Page 2 opens with the confirmation text; the cut-list pages list no linked orders; the misc page
    // leaves the misc items out of the comment.
    EXPECT_EQ(written([&](std::ostream& out) { pages.write_details_section(2, out); })
                  .find(crlf(details_opening + std::vector<std::string>{"<p>Please confirm.</p>"} + body)),
              0u);
    EXPECT_EQ(written([&](std::ostream& out) { pages.write_details_section(3, out); }),
              crlf(details_opening + body) + comment + "\r\n" + crlf(box_end + details_closing));
    EXPECT_EQ(written([&](std::ostream& out) { pages.write_details_section(10, out); }),
              crlf(details_opening + body + std::vector<std::string>{"Call &lt;Ann&gt;<br/>before 9"} + box_end
                   + std::vector<std::string>{shipping} + details_closing));
}

// Covers what drops out of the details when little is set. Without products and comment only the
// section's frame remains; a comment alone brings the picture and comment boxes but no wood line.
// Without a stored frame profile the text says "no frame" although the header still names Shaker,
// whereas the unknown id 99 still counts as a frame.
TEST(OrderPages, DetailsOfOrdersWithLittleInThem)
{
    const TestCaches caches;
    FakeQueries queries;
    struct
    {
        std::string name;
        std::set<OrderBlock> held;
        std::map<std::string, std::string> stored;
        std::string comment;
        std::vector<std::string> lines;
    } cases[] = {
        {"no products, no comment", {}, {}, "", {}},
        {"a comment only",
         {},
         {},
         "fragile",
         {"<div class=\"hbox\">",
          "\t<div class=\"hb_left\" style=\"position:relative; padding:0; margin:0; font-size:0;\">", "\t</div>",
          "\t<div class=\"hb_right comment\" style=\"margin-left: 1em;\">", "fragile", "\t</div>", "</div>"}},
        {"a plain groove, no frame",
         {OrderBlock::misc_items},
         {{"panel_profiles_id", "2"}, {"groove_distance_mm", "57.3"}, {"use_mdf_panels", "f"}},
         "",
         {"Red Oak / no frame / Flat panel, 57.30 mm centers<br/>", "Clear Lacquer", "<div class=\"hbox\">",
          "\t<div class=\"hb_left\" style=\"position:relative; padding:0; margin:0; font-size:0;\">",
          "\t\t<img class=\"panelprofile\" alt=\"panel profile\" src=\"data:image/png;base64,PANEL64\"/>", "\t</div>",
          "\t<div class=\"hb_right comment\" style=\"margin-left: 1em;\">", "", "\t</div>", "</div>"}},
        {"a profile the cache lacks",
         {OrderBlock::boxes},
         {{"frame_profiles_id", "99"}},
         "",
         {"Red Oak / Shaker frame / Flat panel<br/>", "Clear Lacquer", "<div class=\"hbox\">",
          "\t<div class=\"hb_left\" style=\"position:relative; padding:0; margin:0; font-size:0;\">",
          "\t\t<img class=\"frameprofile\" alt=\"frame profile\" src=\"data:image/png;base64,\"/>", "\t</div>",
          "\t<div class=\"hb_right comment\" style=\"margin-left: 1em;\">", "", "\t</div>", "</div>"}},
    };
    for (const auto& c : cases)
    {
        FakeOrder order;
        order.held = c.held;
        // Replaces the default row as a whole, so a case that lists no groove or MDF column has
        // none.
        order.stored = c.stored;
        order.header["comment"] = c.comment;
        KV::OrderPages pages(order, queries, test_stamp(), caches.get());
        EXPECT_EQ(written([&](std::ostream& out) { pages.write_details_section(1, out); }),
                  crlf(details_opening + c.lines + details_closing))
            << c.name;
    }
}

TEST(OrderPages, BottomSectionsCloseTheOrderPages)
{
    const TestCaches caches;
    FakeQueries queries;
    FakeOrder order;
    // The piece count is cut, not rounded: "1.9" gives 1 and the singular "piece". The area is
    // rounded to two decimals, 2.456 to 2.46. A stored "0" and an absent column both print as a
    // grey 0.00, while a value above zero gets bold type and a border.
    order.stored = {{"sf_summary_number_of_pieces", "1.9"}, {"sf_summary_flat_panel_arched", "2.456"},
                    {"sf_summary_dtdb", "0"}, {"ready_to_ship_start_date", "2026-12-18"}};
    KV::OrderPages pages(order, queries, test_stamp(), caches.get());

    const auto work_order = written([&](std::ostream& out) { pages.write_bottom_section(1, out); });
    // A find result of 0 means the section has to begin with these lines; what comes after them is
    // checked separately below.
    EXPECT_EQ(work_order.find(crlf({"", "<div id=\"section_4\">", "<div id=\"bottom\">", "<p>Packed by: ____<br/>",
                                    "<b>P.E.D. Fri Dec 18 2026</b></p>", "\t<div id=\"summary\">",
                                    "\t\tSquare Footage Summary (<span style=\"font-weight: bold;\">1</span> piece):",
                                    "\t\t<br/>&nbsp;",
                                    "\t\t<table style=\"border-collapse: collapse; width: 100%\";>", "\t\t\t<tr>",
                                    "\t\t\t\t<td style=\"color: #444;\">&nbsp;Flat Panel Square</td><td style=\"color: "
                                    "#444; text-align: right;\">0.00&nbsp;</td>",
                                    "\t\t\t\t<td style=\"font-weight: bold; border: 1px solid #888; border-right: "
                                    "none;\">&nbsp;Flat Panel Arch</td><td style=\"font-weight: bold; border: 1px "
                                    "solid #888; border-left: none; text-align: right;\">2.46&nbsp;</td>"})),
              0u)
        << work_order;
    EXPECT_NE(work_order.find(crlf({"\t\t\t</tr>", "\t\t\t<tr>",
                                    "\t\t\t\t<td style=\"color: #444;\">&nbsp;Raised Panel Square</td><td "
                                    "style=\"color: #444; text-align: right;\">0.00&nbsp;</td>"})),
              std::string::npos);
    EXPECT_NE(work_order.find(crlf({"\t\t\t\t<td style=\"color: #444;\">&nbsp;DTDB</td><td style=\"color: #444; "
                                    "text-align: right;\">0.00&nbsp;</td>",
                                    "\t\t\t</tr>", "\t\t</table>", "\t</div>", "</div>", "</div> <!-- section_4 -->"})),
              std::string::npos);
    // Counts the table's opening row tags, searching on from one past the last hit so that the
    // loop moves forward and ends at npos.
    std::size_t rows = 0;
    for (auto at = work_order.find("\t\t\t<tr>"); at != std::string::npos; at = work_order.find("\t\t\t<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 6u);

    // The pages object already exists at this point. The counts of 0 expected below therefore hold
    // only if it reads the order again at each write and keeps no copy of the row.
    order.stored = {};
    // These three pages carry the shop's logo and address lines where page 1 has the signoff and
    // production date. Zero pieces takes the plural.
    for (const int page : {2, 11, 12})
        EXPECT_EQ(written([&](std::ostream& out) { pages.write_bottom_section(page, out); })
                      .find(crlf({"", "<div id=\"section_4\">", "<div id=\"bottom\">", "\t<div id=\"bottom_left_logo\">",
                                  "\t\t<img alt=\"Logo\" src=\"data:image/png;base64,LOGO\" />",
                                  "\t\tRiverbend Custom Woodwork", "\t\t41 Mill Road", "\t</div>", "\t<div id=\"summary\">",
                                  "\t\tSquare Footage Summary (<span style=\"font-weight: bold;\">0</span> pieces):"})),
                  0u)
            << "page " << page;
    // Page 1 without a start date still closes the signoff's paragraph, with a notice in place of
    // the date.
    EXPECT_NE(written([&](std::ostream& out) { pages.write_bottom_section(1, out); })
                  .find("<p>Packed by: ____<br/>\r\n<b>Production date not set.</b></p>\r\n"),
              std::string::npos);
}

// The invoice number alone decides the kind: without one the block is headed QUOTE and has no
// invoice row. An empty ship-to and the literal "SHIP TO" both fall back to the customer's
// address, while other text is escaped and its CR LF turned into a single <br/>. In UTC,
// 1796900000 falls on 2026-12-10 and 1797000000 on 2026-12-11.
TEST(OrderPages, InvoiceBlockIsAnInvoiceOrAQuoteWithItsAddresses)
{
    const TestCaches caches;
    const std::string birch = "Birch &amp; Co";
    struct
    {
        std::string name, invoice_number, ship_to;
        std::int64_t created, shipped;
        std::vector<std::string> table, ship_to_lines;
    } cases[] = {
        {"a quote without dates",
         "",
         "",
         0,
         0,
         {"\t\t<span class=\"big_and_bold\">QUOTE</span>", "\t\t<table style=\"border-spacing: 0;\">",
          "\t\t\t<tr><td>Order:</td><td>5</td></tr>", "\t\t\t<tr><td>Date:</td><td>________</td></tr>",
          "\t\t\t<tr><td>Ship date:</td><td>________</td></tr>"},
         {"Birch & Co<br/>3 Mill Road<br/>Riverton Falls, MB<br/>R0C 2R0<br/>"}},
        {"an invoice never generated, shipping to SHIP TO",
         "1042",
         "SHIP TO",
         0,
         1797000000,
         {"\t\t<span class=\"big_and_bold\">INVOICE</span>", "\t\t<table style=\"border-spacing: 0;\">",
          "\t\t\t<tr><td>Invoice:</td><td>1042</td></tr>", "\t\t\t<tr><td>Order:</td><td>5</td></tr>",
          "\t\t\t<tr><td>Date:</td><td>________</td></tr>", "\t\t\t<tr><td>Ship date:</td><td>2026-12-11</td></tr>"},
         {"Birch & Co<br/>3 Mill Road<br/>Riverton Falls, MB<br/>R0C 2R0<br/>"}},
        {"an invoice shipping elsewhere",
         "1043",
         "Dock <4>\r\nback door",
         1796900000,
         0,
         {"\t\t<span class=\"big_and_bold\">INVOICE</span>", "\t\t<table style=\"border-spacing: 0;\">",
          "\t\t\t<tr><td>Invoice:</td><td>1043</td></tr>", "\t\t\t<tr><td>Order:</td><td>5</td></tr>",
          "\t\t\t<tr><td>Date:</td><td>2026-12-10</td></tr>", "\t\t\t<tr><td>Ship date:</td><td>________</td></tr>"},
         {"Dock &lt;4&gt;<br/>back door"}},
    };
    for (const auto& c : cases)
    {
        FakeOrder order;
        order.stored = {{"invoice_number", c.invoice_number}, {"ship_to", c.ship_to}, {"customers_id", "12"}};
        FakeQueries queries;
        queries.invoice_created = c.created;
        queries.ship_date = c.shipped;
        KV::OrderPages pages(order, queries, test_stamp(), caches.get());
        const auto text = written([&](std::ostream& out) { pages.write_invoice_report_page(13, out); });
        // The right-hand block precedes the left-hand one in the markup, both at the top and in
        // the address part. The list runs on to the opening of section 3, so nothing extra may
        // slip in between.
        const std::vector<std::string> lines =
            std::vector<std::string>{"<div id=\"section_2\">", "\t<div class=\"right_block\">"} + c.table
            + std::vector<std::string>{"\t\t</table>", "\t</div>", "\t<div class=\"left_block\">", "<b>Riverbend</b>",
                                       "\t</div>", "", "\t<div class=\"sold_and_ship_to\">", "\t\t<div class=\"right_block\">",
                                       "\t\t\t<span style=\"margin-left: -2em;\">Ship to:</span><br/>"}
            + c.ship_to_lines
            + std::vector<std::string>{"\t\t</div>", "\t\t<div class=\"left_block\">",
                                       "\t\t\t<span style=\"margin-left: -2em;\">Sold to:</span><br/>",
                                       "Birch & Co<br/>3 Mill Road<br/>Riverton Falls, MB<br/>R0C 2R0<br/>", "\t\t</div>",
                                       "\t</div>", "</div>", "<div id=\"section_3\">"};
        EXPECT_EQ(text.find(crlf(lines)), 0u) << c.name << "\n" << text;
    }
}

// Both notch sizes are set in every case, but only those the notch text names may be printed:
// "back" shows 19.05 mm and leaves out 12.70 mm, and "none" shows neither.
TEST(OrderPages, BoxSectionShowsScoopAndTheChosenNotches)
{
    const TestCaches caches;
    FakeQueries queries;
    struct
    {
        bool scoop;
        std::string notch;
        std::vector<std::string> lines;
    } cases[] = {
        {false, "none", {"Wood: Red Oak<br/>Scoop: no<br/>", "Notch: none<br/>"}},
        {true, "back",
         {"Wood: Red Oak<br/>Scoop: <span class=\"red\">YES</span><br/>",
          "Back notch: <span class=\"mono red\">19.05 mm</span>"}},
        {false, "front and back",
         {"Wood: Red Oak<br/>Scoop: no<br/>", "Front notch: <span class=\"mono red\">12.70 mm</span><br/>",
          "Back notch: <span class=\"mono red\">19.05 mm</span>"}},
    };
    for (const auto& c : cases)
    {
        FakeOrder order;
        // Filled by position: scoop, notch choice, front size, back size. Swapping the last two
        // would exchange the lengths in the expected lines.
        order.box = {c.scoop, c.notch, 12.7, 19.05};
        KV::OrderPages pages(order, queries, test_stamp(), caches.get());
        const auto text = written([&](std::ostream& out) { pages.write_box_cutlist_page(8, out); });
        EXPECT_NE(text.find(crlf(std::vector<std::string>{"<div id=\"section_2\">"} + c.lines
                                 + std::vector<std::string>{"</div>", "<div id=\"section_3\">"})),
                  std::string::npos)
            << c.notch << "\n" << text;
    }
}

TEST(OrderPages, HostileTextsOfTheOrderAreEscapedOnEveryPage)
{
    auto caches = TestCaches();
    const std::string customer = "<script>alert('customer')</script>";
    const std::string comment = "<img src=x onerror=alert('comment')>";
    const std::string moulding = "<b onmouseover=alert('moulding')>Cove</b>";
    // The name goes into the cached record as well as the order's header, because the invoice page
    // takes its address from the customer cache by "customers_id".
    caches.customers[12].name = customer;
    caches.moulding_names[7] = moulding;

    FakeOrder order;
    order.header["customer"] = customer;
    order.header["comment"] = comment;
    order.stored = {{"customers_id", "12"}, {"onlay_moulding_id", "7"}, {"invoice_number", "1042"}};
    // Holds every block, which relies on OrderBlock running from 0 without gaps and on invoice
    // being its last value. A block added after invoice would be left out here.
    for (int block = 0; block <= static_cast<int>(OrderBlock::invoice); ++block)
        order.held.insert(static_cast<OrderBlock>(block));
    FakeQueries queries;
    KV::OrderPages pages(order, queries, test_stamp(), caches.get());

    for (int page = 1; page <= 13; ++page)
    {
        const auto text = written([&](std::ostream& out) { pages.write_page(page, out); });
        // The first eight characters, such as "<script>" or "<img src", are enough to show that a
        // raw tag got through, even if the rest was altered. The pages' own pictures start with
        // other attributes in the markup expected in this file, so they do not match.
        for (const auto& raw : {customer, comment, moulding})
            EXPECT_EQ(text.find(raw.substr(0, 8)), std::string::npos) << "page " << page << ": " << raw;
        // Where the escaped texts must appear: the customer on pages 3 to 10 and on the invoice,
        // the comment and moulding wherever there is a details section. The comparisons work both
        // ways, so a text that turns up on any other page also fails.
        const bool summary = page >= 3 && page <= 10;
        const bool details = page != 8 && page != 13;
        EXPECT_EQ(text.find("&lt;script&gt;alert('customer')&lt;/script&gt;") != std::string::npos,
                  summary || page == 13)
            << "page " << page;
        EXPECT_EQ(text.find("&lt;img src=x onerror=alert('comment')&gt;") != std::string::npos, details)
            << "page " << page;
        EXPECT_EQ(text.find("&lt;b onmouseover=alert(&#39;moulding&#39;)&gt;Cove&lt;/b&gt; moulding") != std::string::npos,
                  details)
            << "page " << page;
    }
}

// The return value follows the frame cut list being held, not the text: header and part lines are
// written in both cases, and the caller has to use the result to tell whether there is anything to
// cut.
TEST(OrderPages, ChopsawPageIsTheHeaderAndTheFramePartsLines)
{
    FakeOrder order;
    // The length appears twice, as a fraction and as a decimal: 14 9/16 is 14.5625. The line
    // already ends in CR LF and must not gain a second CR.
    order.html[OrderBlock::frame_csv] = "5, 1, RedOak, RAIL, 14 9/16, 2 3/8, 1, 14.5625\r\n";
    const std::string header = "KV #, Item #, Species, Type, Length, Width, Quantity, Dec Length\r\n";

    std::ostringstream without_parts;
    EXPECT_FALSE(KV::write_chopsaw_page(order, without_parts));
    EXPECT_EQ(without_parts.str(), header + order.html[OrderBlock::frame_csv]);

    order.held = {OrderBlock::frame_cutlist};
    std::ostringstream with_parts;
    EXPECT_TRUE(KV::write_chopsaw_page(order, with_parts));
    EXPECT_EQ(with_parts.str(), without_parts.str());
}
