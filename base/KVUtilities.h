#pragma once
#include <cstdint>
#include <string>

#include <juce_graphics/juce_graphics.h>

// Free helpers shared by pricing, printing, logging and the windows: areas, text cleaning for logs
// and HTML, Base64 for embedded pictures and the colours derived from order ids and user names.
namespace KV
{
    /// An id as SQL text: 0 gives "NULL", anything else its decimal digits (never negative).
    std::string id_or_null(std::uint64_t id);

    /// Square feet of first × second millimetres, at least `minimum_sf`. Logs the sum at trace.
    double mm_to_square_feet(double first_mm, double second_mm, double minimum_sf);
    /// mm_to_square_feet rounded to two decimals.
    double round_square_footage(double first_mm, double second_mm, double minimum_sf);
    /// Square millimetres of a square-foot figure.
    double square_feet_to_mm2(double square_feet);

    /// Text made safe for the printed pages: "<" and ">" escaped, line breaks as "<br/>", " x " as
    /// " &times; ". Ampersands and quotes pass unchanged.
    std::string html_escape(const char* text);
    std::string html_escape(const std::string& text);
    std::string html_escape(const juce::String& text);

    /// Tabs become blanks, the ends are trimmed, runs of blank lines and of blanks shrink to one.
    void collapse_whitespace(std::string& text);
    std::string collapse_whitespace(const std::string& text);
    /// Every "\r\n", "\r" and "\n" becomes one blank.
    void newlines_to_blanks(std::string& text);
    /// One line with single blanks: how statements and history texts are logged.
    void to_single_line(std::string& text);
    std::string to_single_line(const std::string& text);

    /// The UTF-8 text with every accented Latin letter (Latin-1 Supplement and Latin Extended-A) as
    /// its base letter or letters ("Érable ôté" gives "Erable ote", "Œ" "OE", "ß" "ss"); ASCII stays
    /// as it is, every other character (combining marks, other scripts, bytes that are not UTF-8) is
    /// left out.
    std::string to_base_letters(const std::string& text);

    /// Standard Base64 (RFC 4648 section 4) with "=" padding and no line breaks.
    std::string base64_encode(const unsigned char* bytes, std::uint32_t count);

    /// The light colour of an order (every channel 128..255), derived from the MD5 of its id text.
    /// Cached per id; main thread only.
    juce::Colour get_order_colour(std::uint64_t order_id);
    /// The dark colour of a user name (every channel 0..192), derived from the MD5 of the name.
    /// Cached per name; main thread only.
    juce::Colour get_name_colour(const std::string& name);

    /// Square feet per square millimetre: one unit in the last place below the double nearest to
    /// 1/92903.04, so that exactly one square foot of millimetres gives exactly 1.0.
    constexpr double square_feet_per_mm2 = 1.0763910416709722e-5;
    constexpr double mm2_per_square_foot = 92903.04;
}
