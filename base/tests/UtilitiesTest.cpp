/*
 * Checks the helpers for areas, texts and colours, mostly with tables of an input and the exact
 * result expected. The tests share no state and can run in any order. Area results are compared
 * exactly where later rounding depends on the last digit, and colours are mostly checked by the
 * range of their channels.
 */
#include <gtest/gtest.h>

#include "KVUtilities.h"

TEST(Areas, SquareFootOfMillimetresIsExactlyOne)
{
    // Dividing by 92903.04 would give 1.0000000000000002, which rounding up later turns into 2.
    EXPECT_EQ(KV::mm_to_square_feet(304.8, 304.8, 0.01), 1.0);
    // 100 square millimetres are about 0.0011 square feet; a tiny piece comes out as 0.01, not as
    // 0.
    EXPECT_EQ(KV::mm_to_square_feet(10, 10, 0.01), 0.01);
    // 120000 / 92903.04 is about 1.2917, which gives 1.29 and not 1.30: this one does not round
    // up.
    EXPECT_DOUBLE_EQ(KV::round_square_footage(400, 300, 0.5), 1.29);
    EXPECT_DOUBLE_EQ(KV::square_feet_to_mm2(2), 185806.08);
}

TEST(Texts, HtmlEscapeAndWhitespace)
{
    EXPECT_EQ(KV::html_escape("a < b\r\nc x d"), "a &lt; b<br/>c &times; d");
    EXPECT_EQ(KV::html_escape(std::string("R&D \"x\" >\n")), "R&D \"x\" &gt;<br/>");
    EXPECT_EQ(KV::html_escape(juce::String("1 x 2 x 3")), "1 &times; 2 &times; 3");

    struct
    {
        // `collapsed` keeps one line break of a run, in the style it had, while `single` turns the
        // run into a space. Both drop white space at the ends.
        std::string in, collapsed, single;
    } cases[] = {
        {"\ta  b\n\n\nc ", "a b\nc", "a b c"},
        {"x\r\n\r\n\r\ny", "x\r\ny", "x y"},
        {"   ", "", ""},
        {"one\ttwo", "one two", "one two"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::collapse_whitespace(c.in), c.collapsed) << '"' << c.in << '"';
        EXPECT_EQ(KV::to_single_line(c.in), c.single) << '"' << c.in << '"';
    }
    std::string s = "SELECT *\r\n  FROM\torders\n WHERE id = 1";
    // A string that is not const is changed in place; the table's strings are const and come back
    // as a result.
    KV::to_single_line(s);
    EXPECT_EQ(s, "SELECT * FROM orders WHERE id = 1");
}

TEST(Texts, Base64)
{
    // Lengths of one, two and three bytes cover both paddings and none. The last input is given
    // its length because it holds a zero byte, and its bytes above 127 would show a mistake with
    // signed characters.
    struct
    {
        std::string in, out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
                 {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::base64_encode(reinterpret_cast<const unsigned char*>(c.in.data()),
                                    static_cast<std::uint32_t>(c.in.size())),
                  c.out)
            << c.in;
}

TEST(Texts, BaseLettersOfAccentedLatinText)
{
    // Ligatures become two letters. The signs × and ÷ sit among the accented letters in Unicode
    // but are dropped, which leaves the spaces on both sides of them.
    struct
    {
        std::string in, out;
    } cases[] = {
        {"Érable ôté", "Erable ote"},
        {"ÀÁÂÃÄÅ àáâãäå Ç ç Ñ ñ Ø ø ÿ Ÿ", "AAAAAA aaaaaa C c N n O o y Y"},
        {"Æ æ Œ œ ß Þ þ Ĳ ĳ", "AE ae OE oe ss Th th IJ ij"},
        {"Łódź Żółć Čeština Đakovo ı ſ", "Lodz Zolc Cestina Dakovo i s"},
        {"2 × 3 ÷ 4", "2  3  4"},
        // A combining accent, another script, a lone continuation byte and a cut sequence are left out.
        {"E\xcc\x81 Ahorn 楓 x\x80y \xc3", "E Ahorn  xy "},
        {"plain ASCII: Hard-Maple_2.0", "plain ASCII: Hard-Maple_2.0"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::to_base_letters(c.in), c.out) << '"' << c.in << '"';
}

TEST(Colours, OrderAndNameColoursStayInTheirRanges)
{
    // Id 0 is coloured from MD5("NULL") = 6c3e22...: each channel of 127 or less climbs by 32 until it
    // reaches 224: 0x6c = 108 -> 236, 0x3e = 62 -> 254, 0x22 = 34 -> 226.
    const auto none = KV::get_order_colour(0);
    EXPECT_EQ(none.getRed(), 236);
    EXPECT_EQ(none.getGreen(), 254);
    EXPECT_EQ(none.getBlue(), 226);
    EXPECT_EQ(KV::get_order_colour(0), none);

    for (std::uint64_t id : {1ull, 2ull, 12345ull, 18446744073709551615ull})
    {
        const auto c = KV::get_order_colour(id);
        // A channel of 128 or more is left alone and a lower one ends between 224 and 255, so none
        // stays below 128. The largest 64-bit id is tried too.
        for (int channel : {c.getRed(), c.getGreen(), c.getBlue()})
            EXPECT_GE(channel, 128) << id;
        EXPECT_TRUE(c.isOpaque());
    }
    // Colours for names are bounded from above instead, and an empty name must give an opaque
    // colour as well.
    for (const char* name : {"anna@office-2", "", "Zoë"})
    {
        const auto c = KV::get_name_colour(name);
        for (int channel : {c.getRed(), c.getGreen(), c.getBlue()})
            EXPECT_LE(channel, 192) << name;
        EXPECT_TRUE(c.isOpaque());
    }
}
