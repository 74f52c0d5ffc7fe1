#include "KVLazyPicture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "KVLogging.h"

namespace
{
    std::uint32_t big_endian(const std::uint8_t* p)
    {
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
    }

    /// zlib's CRC-32, the one PNG chunks carry; far quicker than a byte-by-byte table over whole pictures.
    std::uint32_t chunk_crc(const std::uint8_t* data, std::size_t size)
    {
        uLong c = ::crc32(0L, Z_NULL, 0);
        while (size > 0)
        {
            const auto part = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
            c = ::crc32(c, data, part);
            data += part;
            size -= part;
        }
        return static_cast<std::uint32_t>(c);
    }

    struct PngLayout
    {
        int width = 0;
        int height = 0;
        int bits_per_pixel = 0;
        bool interlaced = false;
        juce::Image::PixelFormat format = juce::Image::UnknownFormat;
        /// Where each data chunk's body starts and how long it is.
        std::vector<std::pair<std::size_t, std::size_t>> data;
    };

    bool is_valid_depth(int colour_type, int depth)
    {
        switch (colour_type)
        {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
        }
    }

    /// The size and the pixel format the framework's PNG decoder gives these bytes, when they are a
    /// PNG whose every chunk is intact up to its end chunk; false for anything else.
    bool read_png_layout(const juce::MemoryBlock& bytes, PngLayout& layout)
    {
        static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
        const std::size_t size = bytes.getSize();
        if (size < 8 + 25 + 12 || std::memcmp(data, signature, 8) != 0)
            return false;

        std::size_t at = 8;
        int colour_type = -1;
        bool has_transparency = false, has_palette = false, has_data = false, first = true;
        while (at + 12 <= size)
        {
            const std::uint32_t length = big_endian(data + at);
            if (length > size - at - 12)
                return false;
            const std::uint8_t* type = data + at + 4;
            const std::uint8_t* body = type + 4;
            if (chunk_crc(type, length + 4) != big_endian(body + length))
                return false;
            const std::string name(reinterpret_cast<const char*>(type), 4);
            if (first)
            {
                if (name != "IHDR" || length != 13)
                    return false;
                const std::uint32_t width = big_endian(body), height = big_endian(body + 4);
                const int depth = body[8];
                colour_type = body[9];
                // Larger pictures are rare enough to decode at once.
                if (width == 0 || height == 0 || width > 16384 || height > 16384 || !is_valid_depth(colour_type, depth)
                    || body[10] != 0 || body[11] != 0 || body[12] > 1)
                    return false;
                layout.width = static_cast<int>(width);
                layout.height = static_cast<int>(height);
                const int channels[] = {1, 0, 3, 1, 2, 0, 4};
                layout.bits_per_pixel = channels[colour_type] * depth;
                layout.interlaced = body[12] == 1;
                first = false;
            }
            else if (name == "IHDR")
                return false;
            else if (name == "PLTE")
                has_palette = true;
            else if (name == "tRNS")
                has_transparency = length > 0;
            else if (name == "IDAT")
            {
                // The data chunks follow one another.
                if (has_data && !layout.data.empty() && layout.data.back().first + layout.data.back().second + 12 != at + 8)
                    return false;
                has_data = true;
                layout.data.emplace_back(at + 8, length);
            }
            else if (name == "IEND")
            {
                if (!has_data || (colour_type == 3 && !has_palette))
                    return false;
                layout.format = (colour_type & 4) != 0 || has_transparency ? juce::Image::ARGB : juce::Image::RGB;
                return true;
            }
            at += 12 + length;
        }
        return false;
    }

    /// Whether the data chunks inflate to exactly the rows the header promises, each with a known
    /// filter. The framework's PNG decoder cannot survive an error of the PNG library, so a picture is
    /// handed to it only when it will decode.
    bool png_body_is_sound(const juce::MemoryBlock& bytes, const PngLayout& layout)
    {
        // The rows of each pass: Adam7's seven for an interlaced picture, else one.
        std::vector<std::pair<std::size_t, std::size_t>> passes; // (rows, bytes per row with its filter byte)
        const auto add_pass = [&](int columns, int rows) {
            if (columns > 0 && rows > 0)
                passes.emplace_back(static_cast<std::size_t>(rows),
                                    1 + (static_cast<std::size_t>(columns) * static_cast<std::size_t>(layout.bits_per_pixel) + 7) / 8);
        };
        if (!layout.interlaced)
            add_pass(layout.width, layout.height);
        else
        {
            const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
            const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
            for (int p = 0; p < 7; ++p)
                add_pass((layout.width - x0[p] + dx[p] - 1) / dx[p], (layout.height - y0[p] + dy[p] - 1) / dy[p]);
        }
        std::size_t expected = 0;
        for (const auto& [rows, row_bytes] : passes)
            expected += rows * row_bytes;

        std::vector<std::uint8_t> raw(expected + 1);
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            return false;
        z.next_out = raw.data();
        z.avail_out = static_cast<uInt>(raw.size());
        int rc = Z_OK;
        const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
        for (const auto& [start, length] : layout.data)
        {
            z.next_in = const_cast<Bytef*>(data + start);
            z.avail_in = static_cast<uInt>(length);
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END)
                break;
            if (rc == Z_STREAM_END)
                break;
        }
        const std::size_t produced = raw.size() - z.avail_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != expected)
            return false;

        std::size_t at = 0;
        for (const auto& [rows, row_bytes] : passes)
            for (std::size_t r = 0; r < rows; ++r, at += row_bytes)
                if (raw[at] > 4)
                    return false;
        return true;
    }

    /// Pixel data that decodes its PNG bytes on first use and then hands out the decoded pixels.
    class LazyPixelData : public juce::ImagePixelData
    {
    public:
        LazyPixelData(juce::MemoryBlock png, const PngLayout& png_layout)
            : ImagePixelData(png_layout.format, png_layout.width, png_layout.height), bytes(std::move(png)),
              layout(png_layout)
        {
            // As the decoder marks the images it makes.
            userData.set("originalImageHadAlpha", layout.format == juce::Image::ARGB);
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            sendDataChangeMessage();
            return decoded()->createLowLevelContext();
        }

        Ptr clone() override { return decoded()->clone(); }

        std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::NativeImageType>(); }

        void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                                  juce::Image::BitmapData::ReadWriteMode mode) override
        {
            decoded()->initialiseBitmapData(bitmap, x, y, mode);
            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        bool waiting() const
        {
            const std::lock_guard<std::mutex> lock(mutex);
            return pixels == nullptr;
        }

    private:
        juce::ImagePixelData* decoded()
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (pixels == nullptr)
            {
                auto image = png_body_is_sound(bytes, layout) ? KV::decode_picture_now(bytes) : juce::Image();
                if (image.getWidth() != width || image.getHeight() != height)
                {
                    // The chunks were intact but their content was not: blank pixels of the stated size.
                    KV_LOG_WARNING << "a picture of " << width << " x " << height << " could not be decoded";
                    image = juce::Image(pixelFormat, width, height, true, juce::NativeImageType());
                }
                else if (image.getFormat() != pixelFormat)
                    image = image.convertedToFormat(pixelFormat);
                pixels = image.getPixelData();
                bytes.reset();
            }
            return pixels.get();
        }

        mutable std::mutex mutex;
        juce::MemoryBlock bytes;
        const PngLayout layout;
        Ptr pixels;
    };
}

juce::Image KV::decode_picture_now(const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0)
        return {};
    return juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize());
}

namespace
{
    /// The lazy image of `bytes`, or the picture decoded now; `keep` gives the bytes the image holds.
    template <typename Keep>
    juce::Image decode_lazily(const juce::MemoryBlock& bytes, Keep keep)
    {
        PngLayout layout;
        if (!read_png_layout(bytes, layout))
        {
            // Damaged PNG bytes would bring the decoder down; any other format is decoded now.
            if (bytes.getSize() >= 8 && std::memcmp(bytes.getData(), "\x89PNG\r\n\x1a\n", 8) == 0)
            {
                KV_LOG_WARNING << "a damaged PNG picture of " << bytes.getSize() << " bytes is shown empty";
                return {};
            }
            return KV::decode_picture_now(bytes);
        }
        return juce::Image(juce::ImagePixelData::Ptr(new LazyPixelData(keep(), layout)));
    }
}

juce::Image KV::decode_picture_lazily(const juce::MemoryBlock& bytes)
{
    return decode_lazily(bytes, [&] { return bytes; });
}

juce::Image KV::decode_picture_lazily(juce::MemoryBlock&& bytes)
{
    return decode_lazily(bytes, [&] { return std::move(bytes); });
}

bool KV::is_waiting_to_be_decoded(const juce::Image& image)
{
    const auto* lazy = dynamic_cast<const LazyPixelData*>(image.getPixelData());
    return lazy != nullptr && lazy->waiting();
}
