/*
 * Compares the HTML that KV::PageFrame writes around a page's content with expected text, line by
 * line. FakeOrder supplies the order's texts, test_stamp() a fixed time and user, and written()
 * collects what a writer puts into a stream. Expected pages are put together from lists of lines
 * without line ends; operator+ joins the lists and crlf() ends every line at the last step. The
 * barcode images are taken from KV::get_code39_images, so the tests check which code stands where,
 * not how its bars look. The last test sets the global KV::config and must reset it before it
 * ends.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "Code39.h"
#include "KVConfig.h"
#include "KVIdentity.h"
#include "PageFrame.h"
#include "PrintPages.h"

namespace
{
    /// An open order as the page writers see it.
    struct FakeOrder : KV::PrintableOrder
    {
        std::uint64_t id = 5;
        // Header fields and stored columns are kept apart, so a writer that asks the wrong one
        // gets an empty text and its line no longer matches.
        std::map<std::string, std::string> header;
        std::map<std::string, std::string> stored;

        std::uint64_t get_order_id() const override { return id; }
        std::string get_header_text(const std::string& field_id) const override
        {
            // An unknown field gives an empty text, the same as a field left blank, so a test
            // fills in only the fields it is about.
            const auto it = header.find(field_id);
            return it == header.end() ? std::string() : it->second;
        }
        std::string get_stored_text(const std::string& column) const override
        {
            const auto it = stored.find(column);
            return it == stored.end() ? std::string() : it->second;
        }
    };

    // Stands in for KV::make_page_stamp, which reads the clock and the user and would give a
    // different page on each run. The two script flags keep their defaults, and a head written
    // with this stamp has no script.
    KV::PageStamp test_stamp()
    {
        KV::PageStamp stamp;
        stamp.title_and_version = "Ostravik Kelvane v7.0.1-2382";
        // The bare line feed is deliberate: the page must show two lines, each with its own CR LF.
        stamp.about_text = "Type: Linux, AMD64 build\nUser: anna@bench";
        stamp.generated_on = "2026-12-13 19:30:00 UTC";
        stamp.user_and_host = "anna@bench";
        return stamp;
    }

    // The frame finds a snippet by its key, so the keys must match exactly. "start of html" breaks
    // its line with LF and "css style" with CR LF; in the page both must come out as CR LF.
    const std::map<std::string, std::string> shop_snippets = {
        {"start of html", "<!DOCTYPE html>\n<html>"},
        {"start of head", "<head>"},
        {"css style", "<style>\r\nbody { font-family: serif; }\r\n</style>"},
        {"end of head", "</head>"},
        {"start of body", "<body>"},
        {"page footer", "<p class=\"footer\">Ostravik Woodworks</p>"},
        {"end of body", "</body>"},
        {"end of html", "</html>"},
    };

    /// Lines joined the way the pages are written: each ended by CR LF.
    std::string crlf(const std::vector<std::string>& lines)
    {
        // The last line is ended too. An empty string in the list gives a blank line, while an
        // empty list gives nothing at all, which is how the cases below leave a block out.
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        return text;
    }

    // The block is two opening lines, one line for each image and a closing line. The text is the
    // order and page number, such as "5-1".
    std::vector<std::string> barcode_lines(const std::string& barcode_text)
    {
        std::vector<std::string> lines = {"<!-- insert barcode -->", "<div id=\"barcode\">"};
        for (const auto& image : KV::get_code39_images(barcode_text))
            lines.push_back("<img alt=\"\" src=\"data:image/png;base64," + image + "\" />");
        lines.push_back("</div>");
        return lines;
    }

    // The left list is taken by value and appended to, so the shared constants can be used in many
    // sums without being changed. A bare braced list cannot be an operand of +, which is why the
    // sums below spell out the vector type.
    std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The texts repeat those of test_stamp(), so a change to one needs the same change in the
    // other. Only the order number and the page name vary, and the blank lines at both ends belong
    // to the block.
    std::vector<std::string> comment_block(const std::string& order, const std::string& page_name)
    {
        return {"",
                "<!-- ",
                "Ostravik Kelvane v7.0.1-2382",
                "Type: Linux, AMD64 build",
                "User: anna@bench",
                "",
                "order #" + order,
                page_name,
                "generated on 2026-12-13 19:30:00 UTC",
                "by anna@bench",
                "-->",
                ""};
    }

    // The shop's style sheet, followed by the program's own rules.
    const std::vector<std::string> shop_style
        = std::vector<std::string>{"<style>", "body { font-family: serif; }", "</style>"} + KV::get_page_text_rules();

    // The list starts with the snippet that closes the head, because every expected head below has
    // it directly after the styles.
    const std::vector<std::string> start_of_body = {"</head>",
                                                    "",
                                                    "<!-- ************************* -->",
                                                    "<!-- inserting 'start of body' -->",
                                                    "<!-- ************************* -->",
                                                    "<body>"};

    // Takes any callable that accepts a stream, so a single writer or several in a row can be
    // captured as one text.
    template <typename Writer>
    std::string written(Writer writer)
    {
        std::ostringstream out;
        writer(out);
        return out.str();
    }

    /// Each "\n" of a page is part of a CR LF.
    bool only_crlf(const std::string& text)
    {
        // The test for index 0 comes first because there is no character before it to look at. A
        // CR without an LF is not objected to.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                return false;
        return true;
    }
}

TEST(PageFrame, HeadOfTheWorkOrderCarriesTitleCommentStyleAndBarcode)
{
    FakeOrder order;
    const KV::PageFrame frame(order, test_stamp(), shop_snippets);
    // The page number stands without a leading zero, unlike in the page file names, where page 1
    // is "01".
    EXPECT_EQ(frame.get_barcode_text(1), "5-1");

    const auto head = written([&](std::ostream& out) { frame.write_html_head(1, out); });
    // The order of the parts matters as much as their text: title, comment, the shop's styles
    // before the program's own rules, then the body's start and the barcode.
    EXPECT_EQ(head, crlf(std::vector<std::string>{"<!DOCTYPE html>", "<html>", "<head>", "<title>5 work order</title>"}
                         + comment_block("5", "work order") + shop_style + start_of_body + barcode_lines("5-1")));
    EXPECT_TRUE(only_crlf(head));
    // Pins the helper itself: three fixed lines and seven images for "5-1". Without this, an empty
    // list of images would satisfy both sides of the comparison above.
    EXPECT_EQ(barcode_lines("5-1").size(), 3u + 7u);
}

TEST(PageFrame, PrintScriptLandscapeStyleAndMissingSnippets)
{
    FakeOrder order;
    order.id = 12345;
    // Works on a copy, since the map is shared by all tests. A missing snippet leaves a blank line
    // in its place: one at the very top for "start of html", one ahead of the page rules for "css
    // style".
    auto snippets = shop_snippets;
    snippets.erase("css style");
    snippets.erase("start of html");

    const std::vector<std::string> print_script = {"<script>", "window.onload=function()", "{", "\twindow.focus();",
                                                   "\twindow.print();"};
    // These lines sit inside the function that print_script opens, so they are expected only
    // between it and script_end.
    const std::vector<std::string> close_lines = {"\twindow.onafterprint=function() { window.close(); };",
                                                  "\twindow.onfocus=function()      { window.close(); };"};
    const std::vector<std::string> script_end = {"}", "</script>"};
    const std::vector<std::string> landscape = {"<style>", "@media print { @page {size: landscape}}", "</style>"};

    struct
    {
        // Closing counts only together with printing: {false, true} expects no script at all. Page
        // 8 is the one with the landscape rule here, and page 13 expects no barcode in its head
        // because its footer carries it.
        bool print, close;
        int page;
        std::vector<std::string> script, style, barcode;
    } cases[] = {
        {false, false, 8, {}, landscape, barcode_lines("12345-8")},
        {false, true, 8, {}, landscape, barcode_lines("12345-8")},
        {true, false, 3, print_script + script_end, {}, barcode_lines("12345-3")},
        {true, true, 13, print_script + close_lines + script_end, {}, {}},
    };
    for (const auto& c : cases)
    {
        auto stamp = test_stamp();
        stamp.javascript_print = c.print;
        stamp.javascript_close = c.close;
        const KV::PageFrame frame(order, stamp, snippets);
        // The name comes from the same table the frame's pages are named by, so the title and the
        // comment are checked for agreeing with it, not for a certain wording.
        const auto page_name = KV::get_page_name(c.page);
        const auto head = written([&](std::ostream& out) { frame.write_html_head(c.page, out); });
        // The script goes between the comment and the styles, and the landscape rule follows the
        // page rules. For page 8 the script list is empty, so the blank line of the missing style
        // sheet comes directly after the comment.
        EXPECT_EQ(head, crlf(std::vector<std::string>{"", "<head>", "<title>12345 " + page_name + "</title>"}
                             + comment_block("12345", page_name) + c.script + std::vector<std::string>{""}
                             + KV::get_page_text_rules() + c.style
                             + start_of_body + c.barcode))
            << "page " << c.page << " print " << c.print << " close " << c.close;
    }
}

TEST(PageFrame, FooterClosesThePageAndCarriesTheInvoiceReportsBarcode)
{
    FakeOrder order;
    const KV::PageFrame frame(order, test_stamp(), shop_snippets);

    // The div opened here is closed by the first line of the closing list, so the barcode and the
    // last line of the page lie inside it.
    const std::vector<std::string> opening = {"",
                                              "<!-- *********************** -->",
                                              "<!-- inserting 'page footer' -->",
                                              "<!-- *********************** -->",
                                              "<div id=\"section_5\">",
                                              "<p class=\"footer\">Ostravik Woodworks</p>"};
    const std::vector<std::string> closing = {"</div>",
                                              "",
                                              "<!-- ***************************************** -->",
                                              "<!-- inserting 'end of body' and 'end of html' -->",
                                              "<!-- ***************************************** -->",
                                              "</body>",
                                              "</html>",
                                              ""};

    // Page 1 goes from the footer snippet straight to its last line; page 13 has its barcode block
    // between the two.
    EXPECT_EQ(written([&](std::ostream& out) { frame.write_html_footer(1, out); }),
              crlf(opening + std::vector<std::string>{"<div id=\"last_line\">&ctdot; work order #5 &ctdot;</div>"} + closing));
    EXPECT_EQ(written([&](std::ostream& out) { frame.write_html_footer(13, out); }),
              crlf(opening + barcode_lines("5-13")
                   + std::vector<std::string>{"<div id=\"last_line\">&ctdot; invoice report #5 &ctdot;</div>"} + closing));

    // Every page has exactly one barcode block: in the head, or on page 13 in the footer.
    for (int page = 1; page <= 13; ++page)
    {
        // Head and footer go into one text, so a barcode written in both places would be counted
        // twice, and one written in neither would give zero.
        const auto page_text = written([&](std::ostream& out) {
            frame.write_html_head(page, out);
            frame.write_html_footer(page, out);
        });
        std::size_t blocks = 0;
        // The search goes on one character after the last hit; from the same position it would
        // find that hit again and never end.
        for (auto at = page_text.find("<div id=\"barcode\">"); at != std::string::npos;
             at = page_text.find("<div id=\"barcode\">", at + 1))
            ++blocks;
        EXPECT_EQ(blocks, 1u) << "page " << page;
        // The count alone would accept another page's barcode, so the complete block with this
        // page's number must be in the text as well.
        EXPECT_NE(page_text.find(crlf(barcode_lines("5-" + std::to_string(page)))), std::string::npos) << "page " << page;
    }
}

TEST(PageFrame, OneLineSummaryLeavesOutEmptyTextsAndAShipToEqualToTheCustomer)
{
    // The page name is written in lower case and left to the style to capitalize. The separator at
    // the end belongs to the head because the order number follows in every case, even when all
    // three texts are empty.
    const std::string head = "<span style=\"text-transform: capitalize;\">frame cut list</span> &centerdot; ";
    struct
    {
        // A ship-to is dropped only when it equals the customer exactly: "BIRCH & CO" stays beside
        // "Birch & Co". In the texts "<" and ">" become entities and the x between two numbers a
        // times sign, while "&" stays as it is. A line break, LF or CR LF, becomes one <br/>.
        std::string po, customer, ship_to, line;
    } cases[] = {
        {"PO-77", "Birch & Co", "Mill Road 3", head + "PO-77 &centerdot; Birch & Co &centerdot; Mill Road 3 &centerdot; 5"},
        {"", "Birch & Co", "Mill Road 3", head + "Birch & Co &centerdot; Mill Road 3 &centerdot; 5"},
        {"PO-77", "Birch & Co", "Birch & Co", head + "PO-77 &centerdot; Birch & Co &centerdot; 5"},
        {"PO-77", "Birch & Co", "BIRCH & CO", head + "PO-77 &centerdot; Birch & Co &centerdot; BIRCH & CO &centerdot; 5"},
        {"", "", "", head + "5"},
        {"", "", "Mill Road 3", head + "Mill Road 3 &centerdot; 5"},
        {"<a> 2 x 3", "Oak\r\nand Elm", "Dock 4\nback door",
         head + "&lt;a&gt; 2 &times; 3 &centerdot; Oak<br/>and Elm &centerdot; Dock 4<br/>back door &centerdot; 5"},
    };
    for (const auto& c : cases)
    {
        FakeOrder order;
        order.header = {{"po", c.po}, {"customer", c.customer}};
        // The ship-to is a stored column, while the customer and the p.o. come from the header.
        order.stored = {{"ship_to", c.ship_to}};
        const KV::PageFrame frame(order, test_stamp(), shop_snippets);
        EXPECT_EQ(written([&](std::ostream& out) { frame.write_one_line_summary(3, out); }),
                  crlf({"",
                        "<!-- ****************************************************** -->",
                        "<!-- one line of summary information at the top of the page -->",
                        "<!-- ****************************************************** -->",
                        "<div id=\"section_1\" class=\"center\">",
                        c.line,
                        "</div>"}))
            << "po \"" << c.po << "\" customer \"" << c.customer << "\" ship to \"" << c.ship_to << '"';
    }
}

TEST(PageFrame, TwoLineSummaryShowsHeaderFieldsAndStoredColumns)
{
    FakeOrder order;
    order.id = 12345;
    // The customer must not show up: this summary has no place for it, and the exact comparison
    // below would catch it.
    order.header = {{"po", "P<O> 9"}, {"shipdate", "Fri Dec 18 2026"}, {"customer", "ignored here"}};
    order.stored = {{"ship_to", "12 Mill Road\r\nDock 4"}, {"ship_via", "Pick up"}, {"credit_terms", "Net 30"}};
    const KV::PageFrame frame(order, test_stamp(), shop_snippets);

    // Tabs and blanks are compared too, including the padding inside the labels. The first row
    // covers four columns, 2 + 1 + 1, and its last cell reaches down into the second row, which
    // therefore has only three cells of its own.
    EXPECT_EQ(written([&](std::ostream& out) { frame.write_two_line_summary(out); }),
              crlf({"",
                    "<!-- ******************************************************* -->",
                    "<!-- two lines of summary information at the top of the page -->",
                    "<!-- ******************************************************* -->",
                    "<div id=\"section_1\">",
                    "<table>",
                    "\t<tr>",
                    "\t\t<td colspan=2>\t<span class=\"label\">p.o.#\t</span> <span class=\"mono\">P&lt;O&gt; 9</span>\t</td>",
                    "\t\t<td>\t\t\t<span class=\"label\">ship\t</span> <span class=\"mono\">Fri Dec 18 2026</span></td>",
                    "\t\t<td rowspan=2 class=\"order_id\">12345</td>",
                    "\t</tr>",
                    "\t<tr>",
                    "\t\t<td><span class=\"label\">ship to </span><span class=\"mono\">12 Mill Road<br/>Dock 4</span></td>",
                    "\t\t<td><span class=\"label\">via    </span><span class=\"mono\">Pick up</span></td>",
                    "\t\t<td><span class=\"label\">terms  </span><span class=\"mono\">Net 30</span></td>",
                    "\t</tr>",
                    "</table>",
                    "</div>",
                    ""}));
}

TEST(PageFrame, StampOfARunReadsTheClockTheUserAndThePrintSettings)
{
    // Made before this test sets up a configuration; the stamp must work without one, and both
    // script flags are then false.
    const auto without_settings = KV::make_page_stamp("about");
    EXPECT_EQ(without_settings.title_and_version, KV::get_title_and_version());
    EXPECT_EQ(without_settings.about_text, "about");
    EXPECT_EQ(without_settings.user_and_host, KV::get_user_and_host());
    // The whole text must match: date, time and a zone written in letters, digits or signs, so
    // both "UTC" and "+01" pass. The time itself cannot be foreseen.
    EXPECT_TRUE(std::regex_match(without_settings.generated_on,
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [A-Za-z0-9+-]+)")))
        << without_settings.generated_on;
    EXPECT_FALSE(without_settings.javascript_print);
    EXPECT_FALSE(without_settings.javascript_close);

    // Gives the configuration a file of its own that is deleted at the end of the test, after the
    // reset below has let go of the configuration.
    const juce::TemporaryFile file(".xml");
    KV::config = std::make_unique<KV::Config>(file.getFile());
    struct
    {
        // The settings are stored as text, "1" for on. The two are read independently: "0" and "1"
        // give a stamp with closing on, and it is left to the frame to write no script for it.
        const char *print, *close;
        bool javascript_print, javascript_close;
    } cases[] = {{"0", "0", false, false}, {"1", "0", true, false}, {"1", "1", true, true}, {"0", "1", false, true}};
    for (const auto& c : cases)
    {
        // The same configuration is changed from case to case, so the stamp has to read the
        // settings on every call and must not keep those of the first.
        KV::config->set_string(KV::key::JavascriptPrint, c.print);
        KV::config->set_string(KV::key::JavascriptClose, c.close);
        const auto stamp = KV::make_page_stamp("about");
        EXPECT_EQ(stamp.javascript_print, c.javascript_print) << c.print << "/" << c.close;
        EXPECT_EQ(stamp.javascript_close, c.javascript_close) << c.print << "/" << c.close;
    }
    // KV::config is global; left in place, it would give its settings to later tests in the same
    // program.
    KV::config.reset();
}
