// The statements and texts of the later kv-admin tabs (misc items, shapes, shop floor,
// images, barcode sheets), without a window or a database.
#include <gtest/gtest.h>

#include <sstream>

#include <juce_cryptography/juce_cryptography.h>

#include "AdminTabBarcode.h"
#include "AdminTabImages.h"
#include "AdminTabsShopFloor.h"
#include "OwnTempFolder.h"
#include "PrintedPage.h"

namespace
{
    using namespace KVAdmin;

    // Joins the given number of copies of the text. Zero or a negative count gives an empty
    // string.
    std::string repeated(const std::string& text, int times)
    {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    }
}

TEST(AdminActiveStations, SummarisesAndGroupsByAddress)
{
    const struct
    {
        std::vector<ActiveStation> rows;
        std::string expected;
    } cases[] = {
        {{}, "0 active stations across 0 unique IP addresses over the last 7 days.\n"},
        {{{"10.0.0.5", 1, "breakout", "breakout and glue"}, {"10.0.0.5", 3, "assembly", "assembly"}},
         "2 active stations across 1 unique IP addresses over the last 7 days.\n\n"
         "10.0.0.5 -> 1 -> breakout -> breakout and glue\n10.0.0.5 -> 3 -> assembly -> assembly\n"},
        {{{"10.0.0.5", 1, "breakout", "x"}, {"10.0.0.7", 999, "", ""}, {"", 0, "", ""}},
         "3 active stations across 3 unique IP addresses over the last 7 days.\n\n10.0.0.5 -> 1 -> breakout -> x\n"
         "\n10.0.0.7 -> 999 ->  -> \n\n -> 0 ->  -> \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_active_stations(c.rows, "7 days"), c.expected) << c.rows.size() << " rows";
    // DISTINCT folds repeated scans of one station from one address into one row. The LEFT JOIN
    // keeps scans whose station id has no row in stations, with a null name and status. The order
    // by address matters because the summary breaks its groups where the address changes.
    EXPECT_EQ(active_stations_sql("7 days"),
              "SELECT DISTINCT ip_address, station_id, stations.name, stations.status FROM kelvane.barcode_scans LEFT "
              "JOIN kelvane.stations ON stations.id=station_id WHERE scan_time > NOW() - INTERVAL '7 days' ORDER BY "
              "ip_address, station_id");
}

TEST(AdminBarcodeSheets, BoxesEscapeTheirTextsAndHeadAndTailEndLinesWithCrLf)
{
    std::ostringstream box;
    AdminTabBarcode::write_barcode_box(box, "E1", "Tom & <Jerry> \"T\" O'Neil");
    const auto text = box.str();
    // The first 77 characters are the opening div line and the whole description line with its CR
    // LF, so this is an exact comparison up to the end of the second line.
    EXPECT_EQ(text.substr(0, 77), "<div class=\"box\">\r\n\t<p>Tom &amp; &lt;Jerry&gt; &quot;T&quot; O&#39;Neil</p>\r\n");
    EXPECT_NE(text.find("\t\t</div>\r\n\t<p>E1</p>\r\n</div>\r\n\r\n"), std::string::npos);
    // Quiet zone, start, E, 1, stop, quiet zone.
    std::size_t images = 0;
    for (auto at = text.find("\t\t<img alt=\"\" src=\"data:image/png;base64,"); at != std::string::npos;
         at = text.find("\t\t<img alt=\"\" src=\"data:image/png;base64,", at + 1))
        ++images;
    EXPECT_EQ(images, 6u);

    std::ostringstream script;
    // The code under the bars is escaped like the description, so markup in a barcode text reaches
    // the page as plain characters.
    AdminTabBarcode::write_barcode_box(script, "<b>", "x");
    EXPECT_NE(script.str().find("<p>&lt;b&gt;</p>"), std::string::npos);

    std::ostringstream head;
    AdminTabBarcode::write_html_head(head);
    EXPECT_EQ(head.str().substr(0, 33), "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n");
    EXPECT_EQ(head.str().substr(head.str().size() - 21), "</head>\r\n\r\n<body>\r\n\r\n");
    std::ostringstream tail;
    AdminTabBarcode::write_html_tail(tail);
    EXPECT_EQ(tail.str(), "</body>\r\n</html>\r\n\r\n");
}

// A sheet as the printer gets it: a long name with or without blanks, right-to-left or holding markup, and
// a long barcode, each printed whole and escaped inside its box, nothing outside the printable area (the
// renderer's own margins: the sheet sets none).
TEST(AdminBarcodeSheets, LongTextsWrapInsideTheirBoxesOnThePrintedSheet)
{
    // For each box, `shown` is what to look for in the printed text and `times` how often it must
    // occur. "AdaOkafor" is written without the blank because the check works on text with the
    // blanks taken out. "Z" occurs in no other box, so 300 hits mean the long code was printed
    // whole, exactly once.
    const struct
    {
        std::string barcode, description;
        std::string shown;
        int times;
    } boxes[] = {
        {"E1", repeated("Ж", 10000), "Ж", 10000},
        {"E2", repeated("Ada Okafor ", 1000), "AdaOkafor", 1000},
        {"E4", "<script>alert(1)</script>", "<script>alert(1)</script>", 1},
        {"CD" + std::string(300, 'Z'), "database address", "Z", 300},
    };
    const auto folder = KVTest::make_own_temp_folder("barcode-sheet");
    std::ostringstream sheet;
    AdminTabBarcode::write_html_head(sheet);
    for (const auto& box : boxes)
        AdminTabBarcode::write_barcode_box(sheet, box.barcode, box.description);
    AdminTabBarcode::write_html_tail(sheet);
    const auto html = folder.getChildFile("all_barcodes.html");
    const auto text = sheet.str();
    // The sheet is written as raw bytes, which keeps its CR LF line ends and UTF-8 letters just as
    // the writer made them.
    ASSERT_TRUE(html.replaceWithData(text.data(), text.size()));

    // The renderer's page margin: 75 CSS pixels.
    const auto page = KVTest::print_page(html, 75 * 25.4 / 96);
    EXPECT_TRUE(page.words_off_the_area.empty()) << ::testing::PrintToString(page.words_off_the_area);
    for (const auto& box : boxes)
        EXPECT_EQ(KVTest::count_of(page.text, box.shown), box.times) << box.shown;
    folder.deleteRecursively();

    // A right-to-left name stays inside the page too (the text reader does not give its letters back one
    // for one, so only where they stand is checked).
    std::ostringstream right_to_left;
    AdminTabBarcode::write_html_head(right_to_left);
    AdminTabBarcode::write_barcode_box(right_to_left, "E3", repeated("ש", 2000));
    AdminTabBarcode::write_html_tail(right_to_left);
    const auto second = KVTest::make_own_temp_folder("barcode-sheet");
    const auto second_html = second.getChildFile("E3.html");
    const auto second_text = right_to_left.str();
    ASSERT_TRUE(second_html.replaceWithData(second_text.data(), second_text.size()));
    const auto second_page = KVTest::print_page(second_html, 75 * 25.4 / 96);
    EXPECT_TRUE(second_page.words_off_the_area.empty()) << ::testing::PrintToString(second_page.words_off_the_area);
    // At least one letter must be found. Otherwise a page that printed nothing would also pass the
    // check for words off the area.
    EXPECT_NE(second_page.text.find("ש"), std::string::npos);
    second.deleteRecursively();

    // Short boxes still stand side by side in a line, as a sheet of labels does.
    std::ostringstream labels;
    AdminTabBarcode::write_html_head(labels);
    AdminTabBarcode::write_barcode_box(labels, "E5", "Courier");
    AdminTabBarcode::write_barcode_box(labels, "E6", "Freight");
    AdminTabBarcode::write_html_tail(labels);
    const auto third = KVTest::make_own_temp_folder("barcode-sheet");
    const auto third_html = third.getChildFile("labels.html");
    const auto third_text = labels.str();
    ASSERT_TRUE(third_html.replaceWithData(third_text.data(), third_text.size()));
    const auto pdf = third_html.withFileExtension("pdf").getFullPathName().toStdString();
    EXPECT_EQ(KVTest::output_of("weasyprint", {"--quiet", third_html.getFullPathName().toStdString(), pdf}), "");
    const auto words = KVTest::output_of("pdftotext", {"-bbox", pdf, "-"});
    // Finds the closing tag of the word, goes back to the start of its element and reads the upper
    // edge from there. A word that is absent gives "not printed" instead of a coordinate.
    const auto top_of = [&](const std::string& word) {
        const auto at = words.find(">" + word + "</word>");
        return at == std::string::npos ? std::string("not printed")
                                       : KVTest::attribute_of(words.substr(words.rfind("<word ", at), at), "yMin");
    };
    // This check has to stand beside the next one: if both words were missing, both calls would
    // return "not printed" and compare equal.
    EXPECT_NE(top_of("Courier"), "not printed") << words;
    EXPECT_EQ(top_of("Courier"), top_of("Freight")) << words;
    third.deleteRecursively();
}

TEST(AdminProfileImages, SizesThumbnailsAndDigests)
{
    int w = -1;
    int h = -1;
    // Names match exactly: a capital letter or a trailing blank makes a type unknown. "outside" is
    // known and yet gives 0 x 0, so the return value, not the size, tells a type without a fixed
    // size from an unknown one.
    const struct
    {
        const char* type;
        bool known;
        int width;
        int height;
    } types[] = {{"frame", true, 314, 150}, {"panel", true, 400, 150}, {"outside", true, 0, 0},
                 {"Frame", false, 0, 0},    {"frame ", false, 0, 0},   {"", false, 0, 0}};
    for (const auto& c : types)
    {
        // Both are reset for each case, so a size left by the case before cannot be taken for the
        // answer to this one.
        w = h = 0;
        EXPECT_EQ(required_picture_size(c.type, w, h), c.known) << c.type;
        EXPECT_EQ(w, c.width) << c.type;
        EXPECT_EQ(h, c.height) << c.type;
    }

    // Frame and panel thumbnails are 36 high with the width in proportion, rounded down: 314 * 36
    // / 150 = 75.36 gives 75, and 400 * 36 / 150 gives 96. Outside pictures are halved, also
    // rounded down: 201 x 99 gives 100 x 49.
    const struct
    {
        int width;
        int height;
        bool outside;
        int thumb_width;
        int thumb_height;
    } pictures[] = {{314, 150, false, 75, 36}, {400, 150, false, 96, 36}, {201, 99, true, 100, 49}};
    for (const auto& c : pictures)
    {
        juce::Image picture(juce::Image::ARGB, c.width, c.height, true);
        // Just the left half is coloured, the rest stays transparent. The pixel read back at (1,
        // 1) lies in the coloured half.
        picture.clear({0, 0, c.width / 2, c.height}, juce::Colours::darkred);
        const auto encoded = encode_profile_picture(picture, c.outside, 100);
        const auto image = juce::ImageFileFormat::loadFrom(encoded.image.getData(), encoded.image.getSize());
        const auto thumb = juce::ImageFileFormat::loadFrom(encoded.thumb.getData(), encoded.thumb.getSize());
        EXPECT_EQ(image.getBounds(), picture.getBounds()) << c.width;
        EXPECT_EQ(thumb.getWidth(), c.thumb_width) << c.width;
        EXPECT_EQ(thumb.getHeight(), c.thumb_height) << c.width;
        EXPECT_EQ(image.getPixelAt(1, 1).getRed(), juce::Colours::darkred.getRed());
        // The digests cover the encoded bytes, not the pixels, and are written as 32 lower-case
        // hex digits.
        EXPECT_EQ(encoded.md5_image, juce::MD5(encoded.image).toHexString().toStdString());
        EXPECT_EQ(encoded.md5_thumb, juce::MD5(encoded.thumb).toHexString().toStdString());
        EXPECT_EQ(encoded.md5_image.size(), 32u);
        EXPECT_EQ(encoded.md5_image.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}
