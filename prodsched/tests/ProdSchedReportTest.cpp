// The schedule reports written over rows held in memory: the page and CSV line by line, cells cut to
// their width, unknown columns, filters, uncounted miscellaneous lines, totals, the repeated header,
// red rows, escaping, and which file names may be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "OwnTempFolder.h"
#include "PrintedPage.h"
#include "ProdSchedReport.h"
#include "ProdSchedRows.h"

namespace
{
    using Rows = std::vector<std::vector<std::string>>;

    /// A schedule row with the given cells (by header text); the rest empty, "Days Late" 0.
    std::vector<std::string> row(std::initializer_list<std::pair<const char*, std::string>> cells)
    {
        std::vector<std::string> values(KV::schedule_column_count);
        // "Days Late" is the one cell that is a number even for an order on time, so it gets "0"
        // here and a test sets it only for a late row.
        values[KV::schedule_column_id("Days Late") - 1] = "0";
        for (const auto& [header, text] : cells)
            values[static_cast<std::size_t>(KV::schedule_column_id(header) - 1)] = text;
        return values;
    }

    KV::ScheduleReportStamp stamp()
    {
        KV::ScheduleReportStamp s;
        s.title_and_version = "Ostravik Kelvane v7.0.1-2382";
        s.about_text = "Type: Linux\nUser: anna@bench";
        s.generated_on = "2026-03-02 12:00:00 UTC";
        s.user_and_host = "anna@bench";
        // Only two snippets are given. The places of the others show up as blank lines in the
        // expected page, which is how a missing snippet is tested.
        s.snippets = {{"start of html", "<html>"}, {"production schedule style", "<style>\ntd {}\n</style>"}};
        return s;
    }

    struct Written
    {
        std::string html, csv;
        std::vector<std::uint64_t> misc_asked;
    };

    // Writes one report into memory through the same function the export uses. `misc` is taken by
    // value because operator[] in the callback adds an empty list for an order without an entry,
    // and each id asked for is logged in `misc_asked`.
    Written write(const KV::ScheduleReport& report, const Rows& rows,
                  std::map<std::uint64_t, std::vector<KV::ScheduleMiscLine>> misc = {})
    {
        Written w;
        std::ostringstream html, csv;
        KV::write_schedule_report(report, rows, stamp(), [&](std::uint64_t id) {
            w.misc_asked.push_back(id);
            return misc[id];
        }, html, csv);
        w.html = html.str();
        w.csv = csv.str();
        return w;
    }

    /// The HTML table's lines from "<table>" to "</table>".
    std::string table_of(const std::string& html)
    {
        const auto begin = html.find("<table>\r\n");
        const auto end = html.find("</table>");
        // 9 is the length of "<table>" plus its line break, so the result holds the rows without
        // the table tags themselves.
        return html.substr(begin + 9, end - begin - 9);
    }
}

TEST(ScheduleReport, PageAndCsvLineByLine)
{
    // The fields are the title, the basename, the column entries, the column that must be filled
    // and the column that must be empty. The last two are blank here, so no row is filtered out.
    KV::ScheduleReport report{"Spray <room>", "spray", {"K.V.", "Customer", "Qty"}, "", ""};
    const auto w = write(report, {row({{"K.V.", "12"}, {"Customer", "Birch, Oak & Co"}, {"Qty", "4"}})});
    EXPECT_EQ(w.html,
              "<html>\r\n"
              "\r\n" // start of head: missing snippet
              "\r\n"
              "<!-- \r\n"
              "Ostravik Kelvane v7.0.1-2382\r\n"
              "Type: Linux\r\nUser: anna@bench\r\n"
              "\r\n"
              "production schedule\r\n"
              "generated on 2026-03-02 12:00:00 UTC\r\n"
              "by anna@bench\r\n"
              "-->\r\n"
              "\r\n"
              "<style>\r\ntd {}\r\n</style>\r\n"
              "<style>\r\n"
              "  #page { overflow-wrap: break-word; }\r\n"
              "  #page table { table-layout: fixed; width: 100%; }\r\n"
              "  #page th { box-sizing: border-box; }\r\n"
              "</style>\r\n"
              "\r\n"
              "\r\n"
              "\r\n"
              "<div id=\"page\">\r\n"
              "<p>Spray &lt;room&gt; - Last Updated 2026-03-02 12:00:00 UTC</p>\r\n"
              "<table>\r\n"
              // Short columns as wide as their texts, the others sharing the rest.
              "\t<tr>\r\n\t\t<th style=\"width: 3.6em;\">K.V.</th>\r\n\t\t<th>Customer</th>\r\n"
              "\t\t<th style=\"width: 2.9em;\">Qty</th>\r\n\t</tr>\r\n"
              "\t<tr>\r\n\t\t<td>12</td>\r\n\t\t<td>Birch, Oak &amp; Co</td>\r\n\t\t<td>4</td>\r\n\t</tr>\r\n"
              "\t<tr>\r\n\t\t<td></td>\r\n\t\t<td></td>\r\n\t\t<td>4</td>\r\n\t</tr>\r\n"
              "</table>\r\n"
              "</div>\r\n"
              "\r\n"
              "\r\n"
              "\r\n");
    // The comma in the customer becomes a semicolon, since cells are separated by commas and not
    // quoted. The last line is the totals, with only "Qty" filled.
    EXPECT_EQ(w.csv, "K.V., Customer, Qty, \r\n12, Birch; Oak & Co, 4, \r\n, , 4, \r\n");
}

TEST(ScheduleReport, CellsAreCutToTheirWidthInTheHtmlOnly)
{
    // The blanks decide the cuts. At width 20 the text ends at the blank at 12, as the next one,
    // at 21, is too far; at 29 it ends at 25. A text without a usable blank keeps width minus 3
    // characters: 5 of 12 at width 8. Width 30 fits exactly, and neither a width of 5 nor one that
    // is no number cuts anything.
    const std::string customer = "Maple Street Kitchens Ltd 1234"; // 30 characters, blanks at 5, 12, 21, 25
    struct Case
    {
        std::string entry, text, html_cell;
    } cases[] = {
        {"Customer:20", customer, "Maple Street<span style=\"color: red;\">...+</span>"},
        {"Customer:5", customer, customer},
        {"Customer:30", customer, customer},
        {"Customer:29", customer, "Maple Street Kitchens Ltd<span style=\"color: red;\">...+</span>"},
        {"Customer:8", "ABCDEFGHIJKL", "ABCDE<span style=\"color: red;\">...+</span>"},
        {"Customer:8", "A<B>CDE&FGHIJ", "A&lt;B&gt;C<span style=\"color: red;\">...+</span>"},
        {"Customer:x", customer, customer},
        {"Nobody", customer, "<span style=\"color: red;\">UNKNOWN FIELD NAME</span>"},
    };
    for (const auto& c : cases)
    {
        KV::ScheduleReport report{"r", "r", {c.entry}, "", ""};
        const auto w = write(report, {row({{"Customer", c.text}})});
        EXPECT_NE(w.html.find("\t\t<td>" + c.html_cell + "</td>\r\n"), std::string::npos) << c.entry << ": " << w.html;
        // The CSV keeps the full text whatever the width, and its header repeats the entry as
        // written, suffix included.
        const std::string csv_cell = c.entry == "Nobody" ? "UNKNOWN FIELD NAME" : c.text;
        EXPECT_EQ(w.csv, c.entry + ", \r\n" + csv_cell + ", \r\n") << c.entry;
    }
}

TEST(ScheduleReport, FiltersListOnlyTheRowsThatPass)
{
    // One row has only "Spray", one only "Custom" and one both, so each filter and their
    // combination select a different set.
    const Rows rows = {row({{"K.V.", "1"}, {"Spray", "Mar 03"}}), row({{"K.V.", "2"}, {"Custom", "Mar 04"}}),
                       row({{"K.V.", "3"}, {"Spray", "Mar 05"}, {"Custom", "Mar 05"}})};
    struct Case
    {
        // `primary` keeps rows whose cell in that column is filled, `is_empty` those whose cell is
        // blank. "Spray" with "Custom" leaves row 1 only. A name that is no column lets no row
        // through in either place. No totals line follows, as "K.V." is not a count.
        std::string primary, is_empty, csv;
    } cases[] = {
        {"", "", "K.V., \r\n1, \r\n2, \r\n3, \r\n"},
        {"Spray", "", "K.V., \r\n1, \r\n3, \r\n"},
        {"Spray", "Custom", "K.V., \r\n1, \r\n"},
        {"", "Spray", "K.V., \r\n2, \r\n"},
        {"Sprayed", "", "K.V., \r\n"},
        {"", "Nothing", "K.V., \r\n"},
    };
    for (const auto& c : cases)
    {
        KV::ScheduleReport report{"r", "r", {"K.V."}, c.primary, c.is_empty};
        EXPECT_EQ(write(report, rows).csv, c.csv) << c.primary << " / " << c.is_empty;
    }
}

TEST(ScheduleReport, UncountedMiscLinesComeOffMiAndQty)
{
    KV::ScheduleReport report{"r", "r", {"K.V.", "Mi", "Qty", "Do"}, "", ""};
    const Rows rows = {row({{"K.V.", "7"}, {"Mi", "3"}, {"Qty", "5"}, {"Do", "2"}}),
                       row({{"K.V.", "8"}, {"Mi", "3"}, {"Qty", "3"}}), row({{"K.V.", "9"}, {"Qty", "1"}})};
    // Keyed by the number in "K.V.". A line whose second flag is false is not counted in the
    // schedule: order 7 has one such line, order 8 has three and order 9 none.
    std::map<std::uint64_t, std::vector<KV::ScheduleMiscLine>> misc = {
        {7, {{true, true, "Hinges"}, {true, false, "Delivery"}, {true, true, "Glue"}}},
        {8, {{true, false, "a"}, {true, false, "b"}, {true, false, "c"}}},
        {9, {{false, true, ""}}},
    };
    const auto w = write(report, rows, misc);
    // Order 7 loses one from both cells: 3 becomes 2 and 5 becomes 4. Order 8 loses all three, and
    // a count that reaches 0 is shown blank. The totals add the reduced numbers: 2 for "Mi" and 4
    // + 1 = 5 for "Qty".
    EXPECT_EQ(w.csv, "K.V., Mi, Qty, Do, \r\n"
                     "7, 2, 4, 2, \r\n"
                     "8, , , , \r\n"
                     "9, , 1, , \r\n"
                     ", 2, 5, 2, \r\n");
    // Orders 7 and 8 are asked for twice, once for each of the two cells. Order 9 has no "Mi", so
    // only its "Qty" asks.
    EXPECT_EQ(w.misc_asked, (std::vector<std::uint64_t>{7, 7, 8, 8, 9})) << "asked per Mi and Qty cell that is not 0";
}

TEST(ScheduleReport, TotalsOnlyForPlainCountEntriesAndOnlyWhenNotZero)
{
    KV::ScheduleReport report{"r", "r", {"Do:10", "Dw", "Customer"}, "", ""};
    // "Do:10" has a width, so its place in the totals line stays blank although the row shows 4;
    // plain "Dw" shows its sum of 2.
    EXPECT_EQ(write(report, {row({{"Do", "4"}, {"Dw", "2"}})}).csv, "Do:10, Dw, Customer, \r\n4, 2, , \r\n, 2, , \r\n");
    // "Dw" sums to 0 but is still printed as 0, because the line is written on account of "Do".
    EXPECT_EQ(write(report, {row({{"Do", "4"}})}).csv, "Do:10, Dw, Customer, \r\n4, , , \r\n, 0, , \r\n")
        << "a width suffix shows no total, though its column is summed";

    KV::ScheduleReport empty{"r", "r", {}, "", ""};
    const auto w = write(empty, {row({{"Do", "4"}})});
    // Without entries the header and the one row each still end their line, which leaves two empty
    // lines and no totals.
    EXPECT_EQ(w.csv, "\r\n\r\n");
    EXPECT_EQ(table_of(w.html), "\t<tr>\r\n\t</tr>\r\n\t<tr>\r\n\t</tr>\r\n");
}

TEST(ScheduleReport, AColumnShownByTwoEntriesCountsOncePerRow)
{
    // "Qty" and "Do" are each named twice, so a sum kept per entry, or added to once per cell,
    // would come out wrong.
    KV::ScheduleReport report{"r", "r", {"Qty:5", "Qty", "Do", "Mi", "Do"}, "", ""};
    const Rows rows = {row({{"K.V.", "1"}, {"Qty", "6"}, {"Do", "2"}, {"Mi", "4"}}),
                       row({{"K.V.", "2"}, {"Qty", "3"}, {"Do", "3"}})};
    // "Qty" gives 6 + 3 = 9, not 18, and both "Do" entries show 2 + 3 = 5. The first place is
    // blank because "Qty:5" carries a width.
    EXPECT_EQ(write(report, rows).csv, "Qty:5, Qty, Do, Mi, Do, \r\n"
                                       "6, 6, 2, 4, 2, \r\n"
                                       "3, 3, 3, , 3, \r\n"
                                       ", 9, 5, 4, 5, \r\n");
}

TEST(ScheduleReport, LineBreaksInsideCellsBecomeBlanksInTheCsv)
{
    struct Case
    {
        // A carriage return followed by a line feed counts as one break and gives one blank,
        // whereas two line feeds give two. The comma in the fourth case turns into a semicolon in
        // the same pass.
        std::string text, csv_cell;
    } cases[] = {
        {"Dock 4\nBay B", "Dock 4 Bay B"},
        {"Dock 4\r\nBay B", "Dock 4 Bay B"},
        {"Dock 4\rBay B", "Dock 4 Bay B"},
        {"Dock 4,\n\nBay B", "Dock 4;  Bay B"},
        {"\r\n", " "},
        {"one line", "one line"},
    };
    for (const auto& c : cases)
    {
        KV::ScheduleReport report{"r", "r", {"K.V.", "Ship to", "Customer"}, "", ""};
        const auto w = write(report, {row({{"K.V.", "12"}, {"Ship to", c.text}, {"Customer", c.text}})});
        EXPECT_EQ(w.csv, "K.V., Ship to, Customer, \r\n12, " + c.csv_cell + ", " + c.csv_cell + ", \r\n")
            << "a record per line: " << c.text;
    }
    // Header texts come from the report's entries, so a break in one would split the header line
    // in the same way. With no rows, the header is all that is written.
    KV::ScheduleReport header{"r", "r", {"Ship\nto"}, "", ""};
    EXPECT_EQ(write(header, {}).csv, "Ship to, \r\n");
}

TEST(ScheduleReport, LongReportsRepeatTheHeaderAndLateRowsAreRed)
{
    KV::ScheduleReport report{"r", "r", {"K.V."}, "", ""};
    // The limit lies between these two: nine rows don't repeat the header, ten do.
    for (const int count : {9, 10})
    {
        Rows rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(row({{"K.V.", std::to_string(i + 1)}}));
        const auto table = table_of(write(report, rows).html);
        // The header is everything up to and including the first closing row tag; 8 is the length
        // of that tag with its tab and line break.
        const auto header = table.substr(0, table.find("\t</tr>\r\n") + 8);
        EXPECT_NE(header.find(">K.V.</th>"), std::string::npos) << header;
        // The size test comes first for two reasons: it keeps the subtraction from wrapping
        // around, and it stops a table that is nothing but its header from matching itself.
        const bool repeated = table.size() > header.size() && table.substr(table.size() - header.size()) == header;
        EXPECT_EQ(repeated, count == 10) << count << " rows";
    }

    // Seven days late is red and six is not, which fixes the limit from both sides.
    const auto w = write(report, {row({{"K.V.", "1"}, {"Days Late", "7"}}), row({{"K.V.", "2"}, {"Days Late", "6"}})});
    EXPECT_NE(w.html.find("\t\t<td style=\"color:red;\">1</td>"), std::string::npos);
    EXPECT_NE(w.html.find("\t\t<td>2</td>"), std::string::npos);
}

TEST(ScheduleReport, FileNamesStayInTheExportFolder)
{
    // Blanks and a single dot are allowed. Slashes, backslashes and two dots in a row are refused,
    // even in the middle of a name as in "x..y", because the basename becomes part of a path.
    struct Case
    {
        std::string basename;
        bool safe;
    } cases[] = {{"spray", true},   {"spray room 2", true}, {"a.b", true},     {"../spray", false},
                 {"sub/spray", false}, {"c:\\spray", false}, {"..", false},     {"x..y", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::is_safe_report_basename(c.basename), c.safe) << c.basename;
    // Only the comma itself is replaced; the blank after it stays, or stays absent.
    EXPECT_EQ(KV::commas_to_semicolons("a, b,c"), "a; b;c");
}

// The page as the printer gets it, with the shop's sheet: a 10,000-character name without a blank, a
// 10,000-character comment with blanks, a right-to-left text and markup are each printed whole and escaped
// inside their cells, a cut text as cut, and nothing stands outside the printable area; the short
// columns keep their texts on one line.
TEST(ScheduleReport, LongTextsWrapInsideTheirCellsOnThePrintedPage)
{
    // Each text strains the layout differently: one has no place to break, one has a blank in
    // every ten characters, and one runs from right to left. The repeats are joined without a
    // separator, so "Okafor" runs into the next "Ada".
    std::string name, comment, right_to_left;
    for (int i = 0; i < 10000; ++i)
        name += "Ж";
    for (int i = 0; i < 1000; ++i)
        comment += "Ada Okafor";
    for (int i = 0; i < 500; ++i)
        right_to_left += "ש";
    KV::ScheduleReport report{"Shipping", "shipping", {"K.V.", "Customer", "P.O.:14", "Ship to", "Qty", "Do", "Dw",
                                                      "Comments", "Status comment", "Ship date"}, "", ""};
    // The first row holds the extreme texts and the second ordinary ones, so the test also shows
    // that the long cells don't squeeze the short columns.
    const auto rows = Rows{row({{"K.V.", "51051"}, {"Customer", name}, {"P.O.", std::string(50, 'Z')},
                                {"Ship to", "<script>alert(1)</script>"}, {"Qty", "4"}, {"Do", "2"},
                                {"Comments", comment}, {"Status comment", right_to_left}, {"Ship date", "Mar 03"}}),
                           row({{"K.V.", "51052"}, {"Customer", "Birch Kitchens"}, {"P.O.", "PO 2231"},
                                {"Ship to", "Site 4, Birch Lane"}, {"Qty", "12"}, {"Do", "10"}, {"Dw", "2"},
                                {"Comments", "Deliver before noon"}, {"Status comment", "ok"},
                                {"Ship date", "Mar 05"}})};
    auto s = stamp();
    // Here all the snippets around the table are filled, since a browser has to lay out the page.
    // The charset matters: without it the UTF-8 bytes of the Cyrillic and Hebrew letters could be
    // read as other characters.
    s.snippets = {{"start of html", "<!DOCTYPE html>\n<html lang=\"en\">"},
                  {"start of head", "<head>\n<meta charset=\"utf-8\">"},
                  {"production schedule style",
                   "<style>\n  @page { size: letter landscape; margin: 8mm; }\n  body { font-family: \"DejaVu Sans\", "
                   "Arial, sans-serif; font-size: 8pt; }\n  table { border-collapse: collapse; width: 100%; }\n  th, "
                   "td { border: 1px solid #999; padding: 1px 3px; text-align: left; }\n  th { background: #e4e4e4; "
                   "}\n</style>"},
                  {"end of head", "</head>"}, {"start of body", "<body>"}, {"end of body", "</body>"},
                  {"end of html", "</html>"}};
    std::ostringstream html, csv;
    // Called directly because the `write` helper always uses the plain stamp. The callback returns
    // no misc lines, so the counts stay as given.
    KV::write_schedule_report(report, rows, s, [](std::uint64_t) { return std::vector<KV::ScheduleMiscLine>(); },
                              html, csv);
    const auto folder = KVTest::make_own_temp_folder("schedule-page");
    const auto file = folder.getChildFile("shipping.html");
    const auto text = html.str();
    // Writes the bytes as they are, so the printed file is exactly what the report produced.
    ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));

    const auto page = KVTest::print_page(file, 8);
    EXPECT_TRUE(page.words_off_the_area.empty()) << ::testing::PrintToString(page.words_off_the_area);
    // Counted by letter, not by word, because the name has to break across many lines.
    EXPECT_EQ(KVTest::count_of(page.text, "Ж"), 10000);
    // The row goes on over several pages, each cell's part on each: a word stays whole, but the words
    // of a cell are not all read one after the other.
    EXPECT_EQ(KVTest::count_of(page.text, "Okafor"), 1000);
    // Finding the tag as printed text shows that it was escaped; as real markup it would not
    // appear on the page.
    EXPECT_EQ(KVTest::count_of(page.text, "<script>alert(1)</script>"), 1);
    // Width 14 minus 3 leaves 11 of the 50 letters, followed by the cut mark.
    EXPECT_EQ(KVTest::count_of(page.text, "ZZZZZZZZZZZ...+"), 1);
    // Only the presence of the letter is checked for the right-to-left text, not how often it
    // occurs.
    EXPECT_NE(page.text.find("ש"), std::string::npos);
    // The headers and short texts each on one line: a word broken inside would read as two.
    for (const char* whole : {"K.V.", "Customer", "P.O.:14", "Ship", "to", "Qty", "Do", "Dw", "Comments", "Status",
                              "comment", "date", "51051", "51052", "Birch", "Kitchens", "PO", "2231", "Mar", "03", "05",
                              "12", "10"})
        EXPECT_NE(std::find(page.words.begin(), page.words.end(), whole), page.words.end()) << whole;
    folder.deleteRecursively();
}
