#include "Code39.h"

#include <cstdint>
#include <map>
#include <stdexcept>

#include <zlib.h>

#include "KVLogging.h"
#include "KVUtilities.h"

namespace
{
    constexpr int image_size = 135;
    constexpr int narrow_width = 9;
    constexpr int wide_width = 24;
    constexpr int row_bytes = (image_size + 7) / 8;

    /// The standard's symbols: nine elements (bar, space, bar, ... bar), "1" for a wide one.
    struct Symbol
    {
        const char* key;
        const char* elements;
    };

    constexpr Symbol symbols[] = {
        {"0", "000110100"}, {"1", "100100001"}, {"2", "001100001"}, {"3", "101100000"}, {"4", "000110001"},
        {"5", "100110000"}, {"6", "001110000"}, {"7", "000100101"}, {"8", "100100100"}, {"9", "001100100"},
        {"A", "100001001"}, {"B", "001001001"}, {"C", "101001000"}, {"D", "000011001"}, {"E", "100011000"},
        {"F", "001011000"}, {"G", "000001101"}, {"H", "100001100"}, {"I", "001001100"}, {"J", "000011100"},
        {"K", "100000011"}, {"L", "001000011"}, {"M", "101000010"}, {"N", "000010011"}, {"O", "100010010"},
        {"P", "001010010"}, {"Q", "000000111"}, {"R", "100000110"}, {"S", "001000110"}, {"T", "000010110"},
        {"U", "110000001"}, {"V", "011000001"}, {"W", "111000000"}, {"X", "010010001"}, {"Y", "110010000"},
        {"Z", "011010000"}, {"-", "010000101"}, {".", "110000100"}, {" ", "011000100"},
        {"asterix", "010010100"},
    };

    void put_u32(std::string& out, std::uint32_t value)
    {
        out += static_cast<char>(value >> 24);
        out += static_cast<char>(value >> 16);
        out += static_cast<char>(value >> 8);
        out += static_cast<char>(value);
    }

    void put_chunk(std::string& png, const char* type, const std::string& data)
    {
        std::string body = type;
        body += data;
        put_u32(png, static_cast<std::uint32_t>(data.size()));
        png += body;
        const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                               static_cast<uInt>(body.size()));
        put_u32(png, static_cast<std::uint32_t>(crc));
    }

    /// A complete PNG file of 135 equal rows of palette indices (0 or 1, one per pixel), with the given
    /// palette (RGB triples) and transparency (one alpha per palette entry).
    std::string make_png(const std::vector<int>& row, const std::string& palette, const std::string& alphas)
    {
        std::string packed(row_bytes, '\0');
        for (int x = 0; x < image_size; ++x)
            if (row[static_cast<std::size_t>(x)] != 0)
                packed[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));

        std::string raw;
        for (int y = 0; y < image_size; ++y)
        {
            raw += '\0';   // filter type: none
            raw += packed;
        }
        uLongf compressed_size = compressBound(static_cast<uLong>(raw.size()));
        std::string compressed(compressed_size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(&compressed[0]), &compressed_size,
                      reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION)
            != Z_OK)
            throw std::runtime_error("code39: compressing an image failed");
        compressed.resize(compressed_size);

        std::string header;
        put_u32(header, image_size);
        put_u32(header, image_size);
        header += '\x01';   // bit depth
        header += '\x03';   // colour type: palette
        header += '\0';     // compression
        header += '\0';     // filter method
        header += '\0';     // no interlace

        std::string png("\x89PNG\r\n\x1a\n", 8);
        put_chunk(png, "IHDR", header);
        put_chunk(png, "PLTE", palette);
        put_chunk(png, "tRNS", alphas);
        put_chunk(png, "IDAT", compressed);
        put_chunk(png, "IEND", {});
        return png;
    }

    /// One symbol followed by its gap: bars are entry 1 (opaque black), spaces entry 0 (transparent).
    std::string make_symbol_png(const char* elements)
    {
        std::vector<int> row;
        for (int i = 0; i < 9; ++i)
            row.insert(row.end(), elements[i] == '1' ? wide_width : narrow_width, i % 2 == 0 ? 1 : 0);
        row.insert(row.end(), narrow_width, 0);
        // Entries without an alpha in tRNS are opaque: one byte keeps every file within 136 bytes.
        return make_png(row, std::string("\xff\xff\xff\x00\x00\x00", 6), std::string(1, '\0'));
    }

    /// The quiet zone: one palette entry, black made wholly transparent.
    std::string make_quiet_png()
    {
        return make_png(std::vector<int>(image_size, 0), std::string(3, '\0'), std::string(1, '\0'));
    }

    using GlyphTable = std::map<std::string, std::string>;

    /// Key to PNG file; filled once, read-only afterwards.
    const GlyphTable& glyph_table()
    {
        static const GlyphTable table = [] {
            GlyphTable t;
            for (const auto& symbol : symbols)
                t.emplace(symbol.key, make_symbol_png(symbol.elements));
            t.emplace("quiet", make_quiet_png());
            return t;
        }();
        return table;
    }

    std::string base64_of(const std::string& png)
    {
        return KV::base64_encode(reinterpret_cast<const unsigned char*>(png.data()),
                                 static_cast<std::uint32_t>(png.size()));
    }
}

std::vector<std::string> KV::get_code39_images(std::string text)
{
    // What toupper does in the C locale, whatever locale the program runs in.
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');

    const auto& table = glyph_table();
    const auto& quiet = table.at("quiet");
    const auto& start_stop = table.at("asterix");

    std::vector<std::string> images;
    images.reserve(text.size() + 4);
    images.push_back(base64_of(quiet));
    images.push_back(base64_of(start_stop));
    for (const char c : text)
    {
        const auto it = table.find(std::string(1, c));
        if (it != table.end())
            images.push_back(base64_of(it->second));
        else
            KV_LOG_ERROR << "no code39 image available for \"" << c << "\" in string \"" << text << "\"";
    }
    images.push_back(base64_of(start_stop));
    images.push_back(base64_of(quiet));
    return images;
}
