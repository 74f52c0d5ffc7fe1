/*
 * Helpers that turn text, areas, ids and bytes into the forms other code shows or stores. The text
 * functions build on two local loops, one replacing and one shrinking repeats, and the order of
 * their steps decides the result. Folding to base letters decodes UTF-8 and looks each code point
 * up in a table. The two colour functions hash their key with MD5, shift the channels to be light
 * or dark, and remember the result for the life of the process.
 */
#include "KVUtilities.h"

#include <map>

#include <juce_cryptography/juce_cryptography.h>

#include "KVLogging.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    void replace_all(std::string& text, const std::string& from, const std::string& to)
    {
        // The search goes on behind the inserted text, so a replacement that contains `from` is
        // not replaced again. `from` must not be empty: it would be found everywhere and the loop
        // would not end.
        for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
    }

    /// Deletes the first half of the first occurrence of `pattern` until none is left.
    void shrink_runs(std::string& text, const std::string& pattern)
    {
        const auto half = pattern.size() / 2;
        // The search resumes at the same place because the half left behind may pair with what
        // follows: four blanks shrink to three, two, then one.
        for (auto pos = text.find(pattern); pos != std::string::npos; pos = text.find(pattern, pos))
            text.erase(pos, half);
    }

    std::string md5_hex(const std::string& bytes)
    {
        return juce::MD5(bytes.data(), bytes.size()).toHexString().toStdString();
    }

    // Reads two hex digits as 0 to 255; "ff" gives 255. `first` counts digits, not bytes, so
    // neighbouring bytes are two apart.
    int hex_pair(const std::string& digest, std::size_t first)
    {
        return std::stoi(digest.substr(first, 2), nullptr, 16);
    }
}

std::string KV::id_or_null(std::uint64_t id)
{
    // get_order_colour hashes this text, so another word for 0 would also change the colour of
    // order 0.
    return id == 0 ? "NULL" : std::to_string(id);
}

double KV::mm_to_square_feet(double first_mm, double second_mm, double minimum_sf)
{
    const double area = first_mm * second_mm;
    // The minimum is in square feet and is applied after the conversion: 2 sf with a minimum of 3
    // gives 3, and so does an area of zero.
    const double square_feet = std::max(area * square_feet_per_mm2, minimum_sf);
    KV_LOG_TRACE << Vtl::mmToText(first_mm, 4) << " x " << Vtl::mmToText(second_mm, 4) << " = " << first_mm
                 << " mm x " << second_mm << " mm = " << area << " mm^2 = converted to imperial is "
                 << square_feet << " sf (msf is " << minimum_sf << " sf)";
    return square_feet;
}

double KV::round_square_footage(double first_mm, double second_mm, double minimum_sf)
{
    // The minimum is already applied here, so it is rounded as well when it wins.
    const double a = mm_to_square_feet(first_mm, second_mm, minimum_sf);
    const double r = Vtl::roundToCents(a);
    KV_LOG_TRACE << "rounding square footage: " << a << " sf -> " << r << " sf";
    return r;
}

double KV::square_feet_to_mm2(double square_feet)
{
    return square_feet * mm2_per_square_foot;
}

std::string KV::html_escape(const std::string& text)
{
    std::string s = text;
    // The angle brackets go first, or the <br/> tags added below would be escaped too. "\r\n" goes
    // before "\n" so that no "\r" is left in front of the tag. The x needs a blank on both sides:
    // "3 x 4" changes, "box" does not.
    replace_all(s, "<", "&lt;");
    replace_all(s, ">", "&gt;");
    replace_all(s, "\r\n", "<br/>");
    replace_all(s, "\n", "<br/>");
    replace_all(s, " x ", " &times; ");
    return s;
}

namespace
{
    /// The base letters of U+00C0 to U+017F, one entry per code point; "" for the two signs among them
    /// (multiplication and division).
    constexpr char32_t first_folded = 0xC0;
    const char* const folded_letters[] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
        "D", "N", "O", "O", "O", "O", "O", "", "O", "U", "U", "U", "U", "Y", "Th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o", "", "o", "u", "u", "u", "u", "y", "th", "y",
        "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D", "d",
        "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g",
        "G", "g", "G", "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i",
        "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",
        "l", "L", "l", "N", "n", "N", "n", "N", "n", "n", "N", "n", "O", "o", "O", "o",
        "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",
        "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u",
        "U", "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",
    };
    // Follows from the table's length: 192 entries give 0xC0 + 191 = 0x17F. An entry left out
    // would shift every letter after it.
    constexpr char32_t last_folded = first_folded + sizeof(folded_letters) / sizeof(folded_letters[0]) - 1;

    /// The code point of the UTF-8 sequence at `at`, moving `at` past it; 0 (and one byte on) for a
    /// byte that starts no well-formed sequence.
    char32_t next_code_point(const std::string& text, std::size_t& at)
    {
        // A plain char may be signed, and bytes from 0x80 up would then compare as negative
        // numbers.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF,
        // so their length stays 0.
        if (lead >= 0xC2 && lead < 0xE0)
            length = 2;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        if (length == 0 || at + length > text.size())
        {
            ++at;
            return 0;
        }
        // The mask keeps the lead's payload, five bits for two bytes, four for three, three for
        // four. For C3 A9 that is 3, and (3 << 6) | 0x29 gives 0xE9.
        char32_t cp = lead & (0x3F >> (length - 1));
        for (std::size_t i = 1; i < length; ++i)
        {
            if ((byte(at + i) & 0xC0) != 0x80)
            {
                // Only the lead is skipped, as the byte that broke the sequence may itself start a
                // character.
                ++at;
                return 0;
            }
            cp = (cp << 6) | (byte(at + i) & 0x3F);
        }
        at += length;
        return cp;
    }
}

std::string KV::to_base_letters(const std::string& text)
{
    std::string out;
    // Enough for the whole result: each code point in the table takes two bytes in UTF-8 and folds
    // to two letters at most.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
    {
        if (static_cast<unsigned char>(text[at]) < 0x80)
        {
            out += text[at++];
            continue;
        }
        const char32_t cp = next_code_point(text, at);
        // Whatever lies outside the table is dropped, including the 0 of a malformed byte. A
        // combining accent goes this way too, leaving its plain letter.
        if (cp >= first_folded && cp <= last_folded)
            out += folded_letters[cp - first_folded];
    }
    return out;
}

std::string KV::html_escape(const char* text)
{
    return html_escape(std::string(text == nullptr ? "" : text));
}

std::string KV::html_escape(const juce::String& text)
{
    return html_escape(text.toStdString());
}

void KV::collapse_whitespace(std::string& text)
{
    // Tabs become blanks first so that mixed runs shrink as one. Single line breaks stay, and
    // breaks with a blank between them are not merged.
    for (auto& c : text)
        if (c == '\t')
            c = ' ';
    Vtl::trim(text);
    for (const char* pattern : {"\r\n\r\n", "\n\r\n\r", "\r\r", "\n\n", "  "})
        shrink_runs(text, pattern);
}

std::string KV::collapse_whitespace(const std::string& text)
{
    std::string copy = text;
    collapse_whitespace(copy);
    return copy;
}

void KV::newlines_to_blanks(std::string& text)
{
    // The pair goes first, so that a "\r\n" becomes one blank instead of two.
    replace_all(text, "\r\n", " ");
    replace_all(text, "\r", " ");
    replace_all(text, "\n", " ");
}

void KV::to_single_line(std::string& text)
{
    // Breaks must be blanks before the runs are shrunk: "a\r\n\r\n b" becomes three blanks, then
    // "a b".
    newlines_to_blanks(text);
    collapse_whitespace(text);
}

std::string KV::to_single_line(const std::string& text)
{
    std::string copy = text;
    to_single_line(copy);
    return copy;
}

std::string KV::base64_encode(const unsigned char* bytes, std::uint32_t count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Written straight into the sized text: appending a character at a time costs more than the encoding.
    std::string out((static_cast<std::size_t>(count) + 2) / 3 * 4, '\0');
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    // With a count of 0 nothing is read or written.
    char* o = out.empty() ? nullptr : &out[0];
    std::uint32_t i = 0;
    for (; i + 3 <= count; i += 3)
    {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = alphabet[(v >> 6) & 63];
        *o++ = alphabet[v & 63];
    }
    // One or two bytes are left over; the missing ones count as zero bits and '=' fills the group.
    // The single byte 0x41 gives "QQ==".
    if (const auto rest = count - i; rest > 0)
    {
        std::uint32_t v = bytes[i] << 16;
        if (rest == 2)
            v |= bytes[i + 1] << 8;
        *o++ = alphabet[(v >> 18) & 63];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

juce::Colour KV::get_order_colour(std::uint64_t order_id)
{
    static std::map<std::uint64_t, juce::Colour> cache;
    if (const auto it = cache.find(order_id); it != cache.end())
        return it->second;

    const auto digest = md5_hex(id_or_null(order_id));
    auto lighten = [&](std::size_t first) {
        // A channel up to 127 rises in steps of 32 until it reaches 224: 100 becomes 228, and 127
        // becomes 255, the highest possible, so the cast loses nothing. Higher channels stay,
        // which keeps every channel at 128 or more.
        int channel = hex_pair(digest, first);
        if (channel <= 127)
            do
                channel += 32;
            while (channel < 224);
        return static_cast<juce::uint8>(channel);
    };
    const auto colour = juce::Colour(lighten(0), lighten(2), lighten(4));
    cache.emplace(order_id, colour);
    return colour;
}

juce::Colour KV::get_name_colour(const std::string& name)
{
    static std::map<std::string, juce::Colour> cache;
    if (const auto it = cache.find(name); it != cache.end())
        return it->second;

    const auto digest = md5_hex(name);
    auto darken = [&](std::size_t first) {
        // The reverse of the order colours: a channel above 192 falls in steps of 32 to 128 or
        // less, so 200 becomes 104. Channels up to 192 stay as they are.
        int channel = hex_pair(digest, first);
        if (channel > 192)
            do
                channel -= 32;
            while (channel > 128);
        return static_cast<juce::uint8>(channel);
    };
    // Takes the digest's second to fourth bytes, where get_order_colour takes the first three.
    const auto colour = juce::Colour(darken(2), darken(4), darken(6));
    cache.emplace(name, colour);
    return colour;
}
