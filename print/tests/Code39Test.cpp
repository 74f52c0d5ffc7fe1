/*
 * Checks the barcode images by decoding them again, independently of the code that draws them.
 * Base64 text becomes PNG bytes, which are examined chunk by chunk or decoded to one pixel row;
 * the row becomes runs of equal pixels, and the run widths become a pattern looked up in a
 * separately built symbol table. The tests cover the file format, exact widths, treatment of input
 * text, repeatability and the images joined side by side. Helpers that return values report
 * problems with non-fatal checks, so they go on or return early after a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>
#include <zlib.h>

#include "Code39.h"
#include "LogCapture.h"

namespace
{
    // Side of an image in pixels. A symbol fills it exactly: three wide elements of 24, six narrow
    // ones of 9 and a closing gap of 9 make 72 + 54 + 9 = 135.
    constexpr int size = 135;

    /// The standard's table in its usual form: ten bar patterns (W wide, n narrow), shared by four
    /// groups of characters that differ in which of the four spaces is wide.
    std::map<std::string, std::string> reference_symbols()
    {
        const char* bars[] = {"WnnnW", "nWnnW", "WWnnn", "nnWnW", "WnWnn", "nWWnn", "nnnWW", "WnnWn", "nWnWn", "nnWWn"};
        const struct
        {
            const char* characters;
            const char* spaces;
        } groups[] = {{"1234567890", "nwnn"}, {"ABCDEFGHIJ", "nnwn"}, {"KLMNOPQRST", "nnnw"}, {"UVWXYZ-. *", "wnnn"}};
        std::map<std::string, std::string> symbols;   // elements ("WwnnW..." bar, space, bar...) to character
        for (const auto& group : groups)
            for (int i = 0; i < 10; ++i)
            {
                std::string elements;
                // Even positions are bars and odd ones spaces, each taken from its own pattern at
                // e / 2. For "A", bars "WnnnW" and spaces "nnwn" interleave to "WnnnnwnnW".
                for (int e = 0; e < 9; ++e)
                    elements += e % 2 == 0 ? bars[i][e / 2] : group.spaces[e / 2];
                symbols[elements] = std::string(1, group.characters[i]);
            }
        return symbols;
    }

    std::string from_base64(const std::string& text)
    {
        juce::MemoryOutputStream out;
        // An EXPECT is used because the fatal ASSERT macros need a function returning void. On
        // failure the text is reported and whatever was decoded is still returned.
        EXPECT_TRUE(juce::Base64::convertFromBase64(out, text)) << text;
        // The size is passed along because PNG data contains zero bytes, which would otherwise end
        // the string early.
        return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
    }

    std::uint32_t read_u32(const std::string& bytes, std::size_t at)
    {
        // PNG stores numbers with the highest byte first. Going through unsigned char keeps bytes
        // from 0x80 up from being sign-extended: 00 00 00 87 reads as 135. The caller must make
        // sure that four bytes are there.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24
               | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16
               | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8
               | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    }

    struct Chunk
    {
        std::string type, data;
    };

    /// The chunks of a PNG file, checking the signature, the lengths and every CRC on the way.
    std::vector<Chunk> read_chunks(const std::string& png)
    {
        std::vector<Chunk> chunks;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        std::size_t at = 8;
        // Twelve bytes are the smallest chunk: four each for length, type and CRC, with no data.
        while (at + 12 <= png.size())
        {
            const auto length = read_u32(png, at);
            EXPECT_LE(at + 12 + length, png.size());
            // The check above doesn't stop the function, so this break keeps the CRC from being
            // read beyond the end.
            if (at + 12 + length > png.size())
                break;
            // The CRC covers type and data but not the length field, so the body starts four bytes
            // in and is 4 + length long.
            const auto body = png.substr(at + 4, 4 + length);
            const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                                   static_cast<uInt>(body.size()));
            EXPECT_EQ(read_u32(png, at + 8 + length), crc) << body.substr(0, 4);
            chunks.push_back({body.substr(0, 4), body.substr(4)});
            at += 12 + length;
        }
        // Leftover bytes too few for another chunk, or a chunk cut short, leave `at` different
        // from the file size.
        EXPECT_EQ(at, png.size());
        return chunks;
    }

    /// One pixel row of a decoded image, as B (opaque black), s (transparent) or ? (anything else);
    /// fails unless all 135 rows are the same.
    std::string decoded_row(const std::string& png)
    {
        const auto image = juce::PNGImageFormat::loadFrom(png.data(), png.size());
        EXPECT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), size);
        EXPECT_EQ(image.getHeight(), size);
        if (!image.isValid())
            return {};
        std::string first;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            std::string row;
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt(x, y);
                // Alpha is tested first because the colour of a fully transparent pixel doesn't
                // matter. A half-transparent black pixel becomes "?" and so can't pass for a bar.
                if (pixel.getAlpha() == 0)
                    row += 's';
                else if (pixel.getAlpha() == 255 && pixel.getRed() == 0 && pixel.getGreen() == 0 && pixel.getBlue() == 0)
                    row += 'B';
                else
                    row += '?';
            }
            // Row 0 is the model for the rest. One differing row is enough to fail, so the loop
            // stops there instead of reporting up to 134 of them.
            if (y == 0)
                first = row;
            else if (row != first)
            {
                ADD_FAILURE() << "row " << y << " differs from row 0";
                break;
            }
        }
        return first;
    }

    /// Runs of equal pixels: ('B' or 's', width).
    std::vector<std::pair<char, int>> runs_of(const std::string& row)
    {
        // Neighbouring runs differ in kind, which is what lets callers tell bars from spaces by
        // position. "BBs" gives (B, 2), (s, 1); an empty row gives no runs.
        std::vector<std::pair<char, int>> runs;
        for (const char c : row)
            if (!runs.empty() && runs.back().first == c)
                ++runs.back().second;
            else
                runs.push_back({c, 1});
        return runs;
    }

    /// Reads one image back: "quiet" for an empty one, the symbol's character ("*" for start/stop), or
    /// a text starting with "bad" saying why the image is no symbol.
    std::string read_back(const std::string& base64)
    {
        const auto row = decoded_row(from_base64(base64));
        const auto runs = runs_of(row);
        if (runs.size() == 1 && runs[0].first == 's' && runs[0].second == size)
            return "quiet";
        // Nine elements and the gap make ten runs. Checking this first also makes the fixed
        // indexes below valid, even for the empty row of an image that could not be decoded.
        if (runs.size() != 10)
            return "bad: " + std::to_string(runs.size()) + " runs in " + row;
        std::string elements;
        for (int i = 0; i < 9; ++i)
        {
            const auto [kind, width] = runs[static_cast<std::size_t>(i)];
            // Bars must stand at even positions and spaces at odd ones, and 9 and 24 are the two
            // accepted widths. A width off by one pixel is reported, not rounded to the nearer
            // one.
            if (kind != (i % 2 == 0 ? 'B' : 's') || (width != 9 && width != 24))
                return "bad element " + std::to_string(i) + " in " + row;
            // Wide bars are "W" and wide spaces "w", while narrow elements of both kinds are "n",
            // matching the keys of reference_symbols().
            elements += width == 24 ? (i % 2 == 0 ? 'W' : 'w') : 'n';
        }
        if (runs[9] != std::make_pair('s', 9))
            return "bad gap in " + row;
        static const auto symbols = reference_symbols();
        const auto it = symbols.find(elements);
        return it == symbols.end() ? "bad pattern " + elements : it->second;
    }

    std::string read_all(const std::vector<std::string>& images)
    {
        std::string text;
        // read_back() never returns an empty text, so an empty `text` means the first image, which
        // gets no separator.
        for (const auto& image : images)
            text += (text.empty() ? "" : "|") + read_back(image);
        return text;
    }
}

TEST(Code39, EveryImageIsASmallOneBitPaletteFileOfEqualUnfilteredRows)
{
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. ";
    const auto images = KV::get_code39_images(characters);
    // Four images are added to the 39 characters: a quiet zone and the start symbol before them,
    // the stop symbol and a quiet zone after them, 43 in all.
    ASSERT_EQ(images.size(), characters.size() + 4);

    for (std::size_t i = 0; i < images.size(); ++i)
    {
        SCOPED_TRACE("image " + std::to_string(i));
        const bool quiet = i == 0 || i + 1 == images.size();
        const auto png = from_base64(images[i]);
        EXPECT_GE(png.size(), 110u);
        EXPECT_LE(png.size(), 136u);

        const auto chunks = read_chunks(png);
        ASSERT_EQ(chunks.size(), 5u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "PLTE");
        EXPECT_EQ(chunks[2].type, "tRNS");
        EXPECT_EQ(chunks[3].type, "IDAT");
        EXPECT_EQ(chunks[4].type, "IEND");
        // 135 × 135, bit depth 1, palette, deflate, filter method 0, no interlace
        EXPECT_EQ(chunks[0].data, std::string("\0\0\0\x87\0\0\0\x87\x01\x03\0\0\0", 13));
        // A quiet zone gets by with one transparent palette entry. A symbol needs two, index 0 for
        // spaces and index 1 for bars.
        if (quiet)
        {
            EXPECT_EQ(chunks[1].data, std::string(3, '\0'));
            EXPECT_EQ(chunks[2].data, std::string(1, '\0'));
        }
        else
        {
            ASSERT_EQ(chunks[1].data.size(), 6u);
            EXPECT_EQ(chunks[1].data.substr(3), std::string(3, '\0')) << "entry 1 is black";
            EXPECT_EQ(chunks[2].data.substr(0, 1), std::string(1, '\0')) << "entry 0 is transparent";
            // PNG lets tRNS be shorter than the palette and treats the entries it leaves out as
            // opaque, so one byte is as good as two here.
            EXPECT_TRUE(chunks[2].data.size() == 1 || chunks[2].data.substr(1) == "\xff") << "entry 1 is opaque";
        }

        // One zlib stream of 135 rows, each with filter type 0 and the same 17 bytes.
        std::string raw(size * 18 + 1, '\0');
        // Goes in as the room available and comes out as the bytes written. A row is one filter
        // byte plus 135 bits rounded up to 17 bytes, so 135 × 18 = 2430 is expected; the spare
        // byte lets a stream that is one byte too long show up as a wrong size.
        uLongf raw_size = static_cast<uLongf>(raw.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&raw[0]), &raw_size,
                             reinterpret_cast<const Bytef*>(chunks[3].data.data()),
                             static_cast<uLong>(chunks[3].data.size())),
                  Z_OK);
        ASSERT_EQ(raw_size, static_cast<uLongf>(size * 18));
        for (int y = 0; y < size; ++y)
        {
            EXPECT_EQ(raw[static_cast<std::size_t>(y * 18)], '\0') << "filter of row " << y;
            EXPECT_EQ(raw.substr(static_cast<std::size_t>(y * 18), 18), raw.substr(0, 18)) << "row " << y;
        }
        if (quiet)
        {
            // All bits are zero, so each pixel uses the transparent entry 0. The 136th bit is
            // padding and must be zero too.
            EXPECT_EQ(raw.substr(1, 17), std::string(17, '\0'));
        }
    }

    EXPECT_EQ(read_all(images),
              "quiet|*|0|1|2|3|4|5|6|7|8|9|A|B|C|D|E|F|G|H|I|J|K|L|M|N|O|P|Q|R|S|T|U|V|W|X|Y|Z|-|.| |*|quiet");
}

TEST(Code39, StartStopAndLetterAHaveTheStandardPixelWidths)
{
    const auto images = KV::get_code39_images("A");
    // The images are quiet zone, start, "A", stop and quiet zone, which gives the indexes used
    // below. The assertion is fatal because those indexes would otherwise run past the end.
    ASSERT_EQ(images.size(), 5u);
    struct
    {
        std::size_t index;
        std::vector<std::pair<char, int>> runs;
    } cases[] = {
        {1, {{'B', 9}, {'s', 24}, {'B', 9}, {'s', 9}, {'B', 24}, {'s', 9}, {'B', 24}, {'s', 9}, {'B', 9}, {'s', 9}}},
        {2, {{'B', 24}, {'s', 9}, {'B', 9}, {'s', 9}, {'B', 9}, {'s', 24}, {'B', 9}, {'s', 9}, {'B', 24}, {'s', 9}}},
        {0, {{'s', 135}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runs_of(decoded_row(from_base64(images[c.index]))), c.runs) << "image " << c.index;
    EXPECT_EQ(images[3], images[1]) << "start and stop are one symbol";
    EXPECT_EQ(images[4], images[0]);
}

TEST(Code39, TextsBecomeQuietStartSymbolsStopQuietAndUnencodableBytesAreLoggedAndLeftOut)
{
    // Lower-case letters are expected to read back as capitals. "*" in a text is refused because
    // it is the start and stop symbol. Messages are counted per byte, not per character: the
    // two-byte UTF-8 letter gives two, and a refused character that occurs twice is logged twice.
    // The last text has an explicit length so that its zero byte stays in.
    struct
    {
        std::string text;
        std::string read;
        std::vector<std::string> errors;
    } cases[] = {
        {"", "quiet|*|*|quiet", {}},
        {"12345-1", "quiet|*|1|2|3|4|5|-|1|*|quiet", {}},
        {"abc", "quiet|*|A|B|C|*|quiet", {}},
        {"x.y z", "quiet|*|X|.|Y| |Z|*|quiet", {}},
        {"12#3", "quiet|*|1|2|3|*|quiet", {"error|no code39 image available for \"#\" in string \"12#3\""}},
        {"*A*",
         "quiet|*|A|*|quiet",
         {"error|no code39 image available for \"*\" in string \"*A*\"",
          "error|no code39 image available for \"*\" in string \"*A*\""}},
        {"$/+%", "quiet|*|*|quiet",
         {"error|no code39 image available for \"$\" in string \"$/+%\"",
          "error|no code39 image available for \"/\" in string \"$/+%\"",
          "error|no code39 image available for \"+\" in string \"$/+%\"",
          "error|no code39 image available for \"%\" in string \"$/+%\""}},
        {"\xc3\xa9", "quiet|*|*|quiet",
         {"error|no code39 image available for \"\xc3\" in string \"\xc3\xa9\"",
          "error|no code39 image available for \"\xa9\" in string \"\xc3\xa9\""}},
        {"asterix", "quiet|*|A|S|T|E|R|I|X|*|quiet", {}},
        {"quiet", "quiet|*|Q|U|I|E|T|*|quiet", {}},
        {std::string("7\0" "8", 3), "quiet|*|7|8|*|quiet",
         {"error|no code39 image available for \"" + std::string(1, '\0') + "\" in string \"7" + std::string(1, '\0')
              + "8\""}},
    };
    for (const auto& c : cases)
    {
        // Set up before the call whose messages it is to hold, and made anew for each case so that
        // the cases are compared separately.
        KVTest::LogCapture log;
        const auto images = KV::get_code39_images(c.text);
        EXPECT_EQ(read_all(images), c.read) << '"' << c.text << '"';
        EXPECT_EQ(log.starting_with("error|"), c.errors) << '"' << c.text << '"';
    }
}

TEST(Code39, SameTextGivesTheSameImagesAndTheCallerKeepsItsText)
{
    const std::string text = "abc";
    const auto first = KV::get_code39_images(text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(KV::get_code39_images(text), first);
    // Capitals and small letters must give identical image texts, not merely images that scan
    // alike.
    EXPECT_EQ(KV::get_code39_images("ABC"), first);
    for (const auto& image : first)
        EXPECT_EQ(image.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos)
            << image;
}

TEST(Code39, ImagesSetSideBySideScanAsOneBarcode)
{
    // Concatenated rows, read the way a scanner does: a wide quiet zone, then symbols of nine elements
    // each followed by a narrow gap, then a wide quiet zone.
    std::string row;
    for (const auto& image : KV::get_code39_images("12345-13"))
        row += decoded_row(from_base64(image));
    const auto runs = runs_of(row);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.front(), std::make_pair('s', 135));
    // The stop symbol's closing gap of 9 runs into the quiet zone of 135, so the last run is 144
    // wide.
    EXPECT_EQ(runs.back(), std::make_pair('s', 9 + 135));

    static const auto symbols = reference_symbols();
    std::string text;
    // Starts after the leading quiet zone and steps over nine elements and a gap. Ten symbols,
    // start and stop included, give 1 + 10 × 10 = 101 runs, the last gap being merged with the
    // quiet zone; the last symbol begins at run 91.
    for (std::size_t at = 1; at + 9 < runs.size(); at += 10)
    {
        std::string elements;
        // Any width other than 24 is taken as narrow here; the exact narrow width is checked by
        // read_back() in the other tests.
        for (std::size_t e = 0; e < 9; ++e)
            elements += runs[at + e].second == 24 ? (e % 2 == 0 ? 'W' : 'w') : 'n';
        const auto it = symbols.find(elements);
        text += it == symbols.end() ? "?" : it->second;
    }
    EXPECT_EQ(text, "*12345-13*");
}
