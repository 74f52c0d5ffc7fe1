/*
 * Builds PNG files byte by byte, hands them to the KV picture functions and checks that a picture
 * decoded late matches one decoded at once. The helpers stack up: put32 and crc serve chunk, chunk
 * and zlib_stored serve make_png, and block wraps the result for the decoder. Each test asks
 * is_waiting_to_be_decoded before it reads pixels, because comparing pixels is what uses up the
 * waiting state. The damage tests edit finished files at fixed offsets, so they depend on the
 * exact layout make_png writes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVLazyPicture.h"

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // Appends v with its highest byte first, the order PNG and the zlib trailer require. The cast
    // keeps only the low eight bits after each shift, so 13 becomes 00 00 00 0D.
    void put32(Bytes& out, std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    }

    // Computes the CRC-32 that PNG chunks carry, bit by bit and lowest bit first, hence the
    // reflected polynomial and the right shifts. Starting from all ones and inverting at the end
    // are part of the definition; without either, every chunk would be rejected.
    std::uint32_t crc(const std::uint8_t* p, std::size_t n)
    {
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i)
        {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    }

    // Writes length, type, body and checksum. The type must have at least four characters, as
    // exactly four are copied and no terminator is looked for.
    void chunk(Bytes& out, const char* type, const Bytes& body)
    {
        put32(out, static_cast<std::uint32_t>(body.size()));
        // Taken after the length is written, because the checksum covers type and body but not the
        // length.
        const auto start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        put32(out, crc(out.data() + start, out.size() - start));
    }

    /// The raw rows in one stored (uncompressed) deflate block, as a zlib stream.
    Bytes zlib_stored(const Bytes& raw)
    {
        Bytes z = {0x78, 0x01, 0x01};
        // A stored block holds its length in 16 bits, so raw must stay at or below 65535 bytes.
        // The length goes low byte first, followed by its complement: 95 bytes give 5F 00 A0 FF.
        const auto n = static_cast<std::uint16_t>(raw.size());
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The complement is computed as an int and has its high bits set, so the masks cut it back
        // to single bytes.
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin(), raw.end());
        // Adler-32 of the uncompressed bytes: a sums the bytes starting from 1, b sums the
        // successive values of a, both modulo 65521. Unlike the block length, it is stored high
        // byte first.
        std::uint32_t a = 1, b = 0;
        for (const auto byte : raw)
        {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        put32(z, (b << 16) | a);
        return z;
    }

    /// A small PNG of any colour type and depth, with a patterned body, a palette for type 3 and
    /// optionally a transparency chunk.
    Bytes make_png(int colour_type, int depth, int width, int height, bool transparency)
    {
        // Samples per pixel, indexed by PNG colour type. Types 1 and 5 do not exist and hold 0, so
        // colour_type must be 0, 2, 3, 4 or 6.
        const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        // Rows are padded to whole bytes: 13 grey pixels of 1 bit need (13 + 7) / 8 = 2 bytes.
        const int row_bytes = (width * channels[colour_type] * depth + 7) / 8;
        Bytes raw;
        for (int y = 0; y < height; ++y)
        {
            // Each row starts with its filter type; 0 means the bytes that follow are stored
            // unfiltered.
            raw.push_back(0);
            for (int x = 0; x < row_bytes; ++x)
                raw.push_back(static_cast<std::uint8_t>(x * 37 + y * 11 + 5));
        }
        Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        Bytes header;
        put32(header, static_cast<std::uint32_t>(width));
        put32(header, static_cast<std::uint32_t>(height));
        header.insert(header.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour_type), 0, 0, 0});
        chunk(png, "IHDR", header);
        if (colour_type == 3)
        {
            // One entry for every index the depth can express, so no pixel value in the pattern
            // can point past the palette.
            Bytes palette;
            for (int i = 0; i < (1 << depth); ++i)
                palette.insert(palette.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                                               static_cast<std::uint8_t>(i * 3)});
            chunk(png, "PLTE", palette);
        }
        // The transparent colours are chosen to hit the pattern at 8 bits: the first row starts 5,
        // 42, 79, so the top left pixel is grey 5 or RGB (5, 42, 79). For a palette, the four
        // bytes are the alphas of entries 0 to 3 and later entries stay opaque. This chunk has to
        // come after the palette and before the image data.
        if (transparency)
            chunk(png, "tRNS", colour_type == 3 ? Bytes{0, 128, 255, 64} : colour_type == 2 ? Bytes{0, 5, 0, 42, 0, 79} : Bytes{0, 5});
        chunk(png, "IDAT", zlib_stored(raw));
        chunk(png, "IEND", {});
        return png;
    }

    juce::MemoryBlock block(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

    /// Empty when both images are alike in every way a caller can see; else what differs.
    std::string difference(const juce::Image& lazy, const juce::Image& eager)
    {
        // Validity is settled first, so two invalid images count as equal and the later checks
        // deal with real pictures only.
        if (lazy.isValid() != eager.isValid())
            return "valid " + std::to_string(lazy.isValid()) + " against " + std::to_string(eager.isValid());
        if (!eager.isValid())
            return {};
        if (lazy.getWidth() != eager.getWidth() || lazy.getHeight() != eager.getHeight())
            return "size " + std::to_string(lazy.getWidth()) + "x" + std::to_string(lazy.getHeight());
        if (lazy.getFormat() != eager.getFormat())
            return "format " + std::to_string(lazy.getFormat()) + " against " + std::to_string(eager.getFormat());
        // The default of -1 keeps a missing property distinct from one that is set to false.
        if (lazy.getProperties()->getWithDefault("originalImageHadAlpha", -1)
            != eager.getProperties()->getWithDefault("originalImageHadAlpha", -1))
            return "the alpha property";
        for (int y = 0; y < eager.getHeight(); ++y)
            for (int x = 0; x < eager.getWidth(); ++x)
                if (lazy.getPixelAt(x, y) != eager.getPixelAt(x, y))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": "
                           + lazy.getPixelAt(x, y).toDisplayString(true).toStdString() + " against "
                           + eager.getPixelAt(x, y).toDisplayString(true).toStdString();
        return {};
    }

    // With alpha, the picture mixes clear background, a translucent ellipse and an opaque line, so
    // a mistake in handling alpha shows up in the pixels. Without alpha the same shapes are drawn
    // opaque on black.
    juce::Image sample_picture(bool alpha)
    {
        juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, 40, 30, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::darkgreen.withAlpha(alpha ? 0.6f : 1.0f));
        g.fillEllipse(3.0f, 2.0f, 30.0f, 20.0f);
        g.setColour(juce::Colours::orange);
        g.drawLine(0.0f, 29.0f, 39.0f, 0.0f, 2.5f);
        return image;
    }

    juce::MemoryBlock encoded(const juce::Image& image, juce::ImageFileFormat& format)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream(image, out);
        return out.getMemoryBlock();
    }
}

// A picture decoded on first use looks to every caller exactly like the one the framework decodes at
// once: size, pixel format, the decoder's alpha mark and every pixel, for every colour type and depth
// a PNG may use and for the framework's own PNG and JPEG files.
TEST(LazyPicture, EqualsTheEagerlyDecodedPicture)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // The flag says whether the picture is expected to come back undecoded. It is false for the
    // JPEG and for bytes that are no picture, which must be settled within the call itself.
    struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool lazy;
    } cases[] = {
        {"framework PNG with alpha", encoded(sample_picture(true), png), true},
        {"framework PNG without alpha", encoded(sample_picture(false), png), true},
        {"grey 1 bit", block(make_png(0, 1, 13, 5, false)), true},
        {"grey 8 bit", block(make_png(0, 8, 7, 6, false)), true},
        {"grey 16 bit", block(make_png(0, 16, 5, 4, false)), true},
        {"grey 8 bit with a transparent grey", block(make_png(0, 8, 7, 6, true)), true},
        {"RGB 8 bit", block(make_png(2, 8, 6, 5, false)), true},
        {"RGB 16 bit", block(make_png(2, 16, 3, 3, false)), true},
        {"RGB 8 bit with a transparent colour", block(make_png(2, 8, 6, 5, true)), true},
        {"palette 2 bit", block(make_png(3, 2, 9, 4, false)), true},
        {"palette 4 bit with transparency", block(make_png(3, 4, 9, 4, true)), true},
        {"palette 8 bit", block(make_png(3, 8, 9, 4, false)), true},
        {"grey and alpha 8 bit", block(make_png(4, 8, 5, 5, false)), true},
        {"RGBA 8 bit", block(make_png(6, 8, 5, 5, false)), true},
        {"RGBA 16 bit", block(make_png(6, 16, 4, 3, false)), true},
        {"JPEG", encoded(sample_picture(false), jpeg), false},
        {"no picture", block({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}), false},
        {"empty", juce::MemoryBlock(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto eager = KV::decode_picture_now(c.bytes);
        const auto lazy = KV::decode_picture_lazily(c.bytes);
        // Must come before the comparison, which triggers the decoding; the check after it
        // confirms that this happened.
        EXPECT_EQ(KV::is_waiting_to_be_decoded(lazy), c.lazy);
        EXPECT_EQ(difference(lazy, eager), "");
        EXPECT_FALSE(KV::is_waiting_to_be_decoded(lazy));
        if (c.lazy)
        {
            // Guards against an empty success: had both decoders failed, difference would have
            // found nothing to report.
            EXPECT_TRUE(eager.isValid());
        }
    }
}

// PNG bytes whose chunks are damaged give an empty picture, as the decoder would if it could report
// its error rather than end the program.
TEST(LazyPicture, DamagedFilesGiveAnEmptyPicture)
{
    const auto good = make_png(2, 8, 6, 5, false);
    auto bad_crc = good;
    // The last 12 bytes are the end chunk and the 4 before them the data checksum, so this flips a
    // bit in the zlib trailer while the chunk checksum stays as it was.
    bad_crc[bad_crc.size() - 20] ^= 0x40; // inside the data chunk
    // An end chunk has no body, so it is 12 bytes: length, type and checksum.
    const Bytes truncated(good.begin(), good.end() - 12);
    auto no_palette = make_png(3, 4, 4, 4, false);
    // The signature (8) and header chunk (25) fill the first 33 bytes. The palette chunk follows,
    // with 12 bytes of framing and 16 entries of 3 bytes.
    no_palette.erase(no_palette.begin() + 33, no_palette.begin() + 33 + 12 + 48);
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {{"a wrong checksum", bad_crc}, {"no end chunk", truncated}, {"a palette picture without palette", no_palette}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto lazy = KV::decode_picture_lazily(block(c.bytes));
        EXPECT_FALSE(KV::is_waiting_to_be_decoded(lazy));
        EXPECT_FALSE(lazy.isValid());
    }
}

// Intact chunks around a body that does not decode (a spoilt stream, too few rows, an unknown row
// filter): the picture keeps its stated size and shows nothing, rather than failing when first drawn.
TEST(LazyPicture, AnUndecodableBodyGivesABlankPictureOfItsSize)
{
    // Overwrites one byte of the data chunk's body and renews the chunk checksum, so the damage
    // shows only when the body is decoded. The file is taken by value, leaving the caller's copy
    // intact for the next case.
    const auto spoil = [](Bytes png, std::size_t offset, std::uint8_t value) {
        const auto idat = std::string(png.begin(), png.end()).find("IDAT");
        png[idat + 4 + offset] = value;
        const auto length = (std::uint32_t(png[idat - 4]) << 24) | (std::uint32_t(png[idat - 3]) << 16)
                            | (std::uint32_t(png[idat - 2]) << 8) | png[idat - 1];
        const auto sum = crc(png.data() + idat, length + 4);
        for (int i = 0; i < 4; ++i)
            png[idat + 4 + length + i] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
        return png;
    };
    const auto good = make_png(6, 8, 4, 3, false);
    auto short_rows = good;
    // A header that promises one row more than the data holds.
    short_rows[8 + 8 + 7] = 4;
    // The height's low byte sits at offset 23, inside the checksummed part, so the sum is renewed
    // over the 4 type and 13 header bytes from offset 12 and written at offset 29.
    const auto header_sum = crc(short_rows.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        short_rows[8 + 8 + 13 + i] = static_cast<std::uint8_t>(header_sum >> (24 - 8 * i));
    // Offset 0 is the first byte of the zlib header. Offset 7 follows 2 bytes of zlib header, 1 of
    // block header and 4 of lengths, so it is the first row's filter type, where PNG defines only
    // 0 to 4.
    const struct
    {
        const char* what;
        Bytes bytes;
        int height;
    } cases[] = {
        {"a spoilt stream header", spoil(good, 0, 0x00), 3},
        {"an unknown row filter", spoil(good, 7, 9), 3},
        {"too few rows", short_rows, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto lazy = KV::decode_picture_lazily(block(c.bytes));
        // Stops this test if decoding already took place, since the checks below are about a body
        // that fails on first use.
        ASSERT_TRUE(KV::is_waiting_to_be_decoded(lazy));
        EXPECT_EQ(lazy.getWidth(), 4);
        EXPECT_EQ(lazy.getHeight(), c.height);
        EXPECT_EQ(lazy.getPixelAt(2, 1), juce::Colour(0x00000000));
        EXPECT_EQ(lazy.getFormat(), juce::Image::ARGB);
    }
}

// Every copy shares one decoding, whichever thread uses it first: the copies compare equal, and what
// one draws into the picture the others see.
TEST(LazyPicture, CopiesShareOneDecodingAcrossThreads)
{
    juce::PNGImageFormat png;
    const auto bytes = encoded(sample_picture(true), png);
    const auto original = KV::decode_picture_lazily(bytes);
    ASSERT_TRUE(KV::is_waiting_to_be_decoded(original));

    std::vector<juce::Image> copies(8, original);
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::string> differences(copies.size());
    const auto eager = KV::decode_picture_now(bytes);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop variable changes while the threads run.
    for (std::size_t i = 0; i < copies.size(); ++i)
        threads.emplace_back([&, i] { differences[i] = difference(copies[i], eager); });
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        EXPECT_EQ(differences[i], "") << "copy " << i;
        // Image equality means sharing the same pixel data, so this fails if any thread had ended
        // up with a decoding of its own.
        EXPECT_TRUE(copies[i] == original) << "copy " << i;
    }

    {
        // The inner scope ends the drawing context before the pixels are read back through another
        // copy.
        juce::Graphics g(copies[3]);
        g.fillAll(juce::Colours::red);
    }
    EXPECT_EQ(original.getPixelAt(0, 0), juce::Colours::red);
    // createCopy duplicates the pixels, so the result has the same red content yet does not
    // compare equal to the original.
    auto duplicate = original.createCopy();
    EXPECT_EQ(duplicate.getPixelAt(5, 5), juce::Colours::red);
    EXPECT_FALSE(duplicate == original);
}
