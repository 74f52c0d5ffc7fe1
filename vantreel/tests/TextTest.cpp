/*
 * Pins down the exact results of the Vtl text helpers: ages and sizes in words, conversion between
 * numbers and text, tolerant comparison, whitespace, labels, file reading and splitting. Most
 * tests are tables of inputs placed right at the edges where a result changes. The lenient number
 * parser gets a second test that compares it with a regular expression on thousands of random
 * texts. Helpers that change their argument in place are checked through both the returned text
 * and the argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "VtlException.h"
#include "VtlText.h"

namespace
{
    using Lines = std::vector<std::string>;

    // approximateTime reads the clock itself: a second that ticks during the call would shift the
    // expected text, so such a call is simply made again.
    std::string timeAgo(std::int64_t seconds_from_now)
    {
        for (;;)
        {
            const std::time_t before = std::time(nullptr);
            const std::string text = Vtl::approximateTime(static_cast<std::int64_t>(before) + seconds_from_now);
            if (std::time(nullptr) == before)
                return text;
        }
    }
}

TEST(VtlText, ApproximateTime)
{
    // A unit holds up to and including its limit and changes one second later: 180 seconds stay
    // seconds, 181 become 3 minutes. The count is cut, not rounded. A month is 2629743 seconds, so
    // 24 of them make 63113832; a year is 31556926 seconds, so one second past that limit is still
    // 1 year, and 2 years start at 63113852.
    const struct
    {
        std::int64_t offset;
        const char* expected;
    } cases[] = {
        {0, "0 seconds ago"},         {-1, "1 second ago"},         {1, "in 1 second"},
        {-180, "180 seconds ago"},    {-181, "3 minutes ago"},      {-7200, "120 minutes ago"},
        {-7201, "2 hours ago"},       {-172800, "48 hours ago"},    {-172801, "2 days ago"},
        {-1209600, "14 days ago"},    {-1209601, "2 weeks ago"},    {-5443200, "9 weeks ago"},
        {-5443201, "2 months ago"},   {-63113832, "24 months ago"}, {-63113833, "1 years ago"},
        {-63113852, "2 years ago"},
        {3 * 86400, "in 3 days"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeAgo(c.offset), c.expected) << "seconds from now: " << c.offset;
}

TEST(VtlText, ApproximateSize)
{
    // The next unit takes over at three quarters of its size: 767 is still in bytes, while 768 /
    // 1024 gives 0.75 KiB. The last case is the largest 64-bit value, just under 2^64, which
    // rounds to 16 times 2^60.
    const struct
    {
        std::uint64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {767, "767 bytes"},
        {768, "0.75 KiB"},
        {1024, "1.00 KiB"},
        {2097153, "2.00 MiB"},
        {1ull << 40, "1.00 TiB"},
        {18446744073709551615ull, "16.00 EiB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::approximateSize(c.bytes), c.expected) << "bytes: " << c.bytes;
}

TEST(VtlText, NumbersToText)
{
    EXPECT_EQ(Vtl::toString(42), "42");
    EXPECT_EQ(Vtl::toString(-7), "-7");
    // At most six decimals are kept and trailing zeros go, but one decimal always stays, so 12.0
    // does not turn into "12".
    const struct
    {
        double value;
        const char* expected;
    } cases[] = {
        {12.5, "12.5"}, {12.0, "12.0"}, {-3.25, "-3.25"}, {0.0, "0.0"}, {0.1234567, "0.123457"}, {1e6, "1000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::toString(c.value), c.expected) << "value: " << c.value;
    EXPECT_EQ(Vtl::toString(2.0 / 3.0, 2), "0.67");
    // 2.5 is exact in binary and thus a true tie, which goes to the even digit as in printf.
    // toInt, by contrast, makes 3 of "2.5".
    EXPECT_EQ(Vtl::toString(2.5, 0), "2");
    // These two keep all six decimals, zeros included.
    EXPECT_EQ(double_to_fixed_text(57.15), "57.150000");
    EXPECT_EQ(number_to_string(762), "762.000000");
}

TEST(VtlText, NumberToStringRefusesWhatNoStatementCanHold)
{
    // NaN and the infinities have no plain decimal form, so they throw instead of putting a word
    // into a statement.
    for (const double x : {std::nan(""), double(INFINITY), -double(INFINITY)})
        EXPECT_THROW(number_to_string(x), Vtl::Exception) << "value: " << x;
    // Large values are written out in full, without an exponent.
    EXPECT_EQ(number_to_string(1e11), "100000000000.000000");
}

TEST(VtlText, ParseNumber)
{
    // This parser reads a prefix and ignores the rest, up to six digits on each side of the point,
    // so "1234567" gives 123456. The fraction carries the sign as well: "-3.5" gives -3 and -0.5,
    // which add up to the value, and in "-.5" the fraction is the only place left for the minus.
    const struct
    {
        const char* text;
        bool ok;
        double whole;
        double fraction;
    } cases[] = {
        {"-3.5", true, -3, -0.5}, {"-.5", true, 0, -0.5},  {".5", true, 0, 0.5},     {"5.", true, 5, 0},
        {"  42xyz", true, 42, 0}, {"12 pcs", true, 12, 0}, {"1234567", true, 123456, 0},
        {"1.1234567", true, 1, 0.123456},
        {"abc", false, 0, 0},     {"-", false, 0, 0},      {".", false, 0, 0},       {"", false, 0, 0},
        {"-x", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Starting at 99 shows that a failed parse also writes both outputs, setting them to 0.
        double whole = 99, fraction = 99;
        EXPECT_EQ(Vtl::parseNumber(c.text, whole, fraction), c.ok) << "text: \"" << c.text << "\"";
        EXPECT_DOUBLE_EQ(whole, c.whole) << "text: \"" << c.text << "\"";
        EXPECT_DOUBLE_EQ(fraction, c.fraction) << "text: \"" << c.text << "\"";
        EXPECT_EQ(Vtl::isNumber(c.text), c.ok) << "text: \"" << c.text << "\"";
    }
}

TEST(VtlText, ToDoubleToIntAndNormalize)
{
    // Integers round to the nearest with halves going up, like floor(x + 0.5): 2.5 gives 3, -3.5
    // gives -3, -0.5 gives 0 and -2.6 gives -3.
    const struct
    {
        const char* text;
        bool ok;
        double as_double;
        int as_int;
    } cases[] = {
        {"-3.5", true, -3.5, -3}, {"-0.25", true, -0.25, 0}, {"2.5", true, 2.5, 3}, {"2.4", true, 2.4, 2},
        {"-5", true, -5, -5},     {"-1", true, -1, -1},      {"-2.6", true, -2.6, -3}, {"-0.5", true, -0.5, 0},
        {"-0.6", true, -0.6, -1}, {"-123456", true, -123456, -123456},
        {"x", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        double d = 99;
        int i = 99;
        EXPECT_EQ(Vtl::toDouble(c.text, d), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(d, c.as_double) << c.text;
        EXPECT_EQ(Vtl::toInt(c.text, i), c.ok) << c.text;
        EXPECT_EQ(i, c.as_int) << c.text;
    }
    // Needless zeros at both ends are dropped, and a text that is no number comes back unchanged,
    // so what a user typed is not lost.
    EXPECT_EQ(Vtl::normalizeNumber("007.50"), "7.5");
    EXPECT_EQ(Vtl::normalizeNumber("x"), "x");
    EXPECT_EQ(Vtl::normalizeInteger("7.5"), "8");
    EXPECT_EQ(Vtl::normalizeInteger("n/a"), "n/a");
    // A field that loses focus again and again keeps its negative quantity.
    EXPECT_EQ(Vtl::normalizeInteger(Vtl::normalizeInteger("-5")), "-5");
}

TEST(VtlText, ComparisonsAndCents)
{
    // The tolerance lies between 0.0049 and 0.006. It also widens the less-than test, so 1.004
    // counts as not above 1.0, while 1.01 does not.
    EXPECT_TRUE(Vtl::approximatelyEqual(1.0, 1.0049));
    EXPECT_FALSE(Vtl::approximatelyEqual(1.0, 1.006));
    EXPECT_TRUE(Vtl::lessOrApproximatelyEqual(1.004, 1.0));
    EXPECT_TRUE(Vtl::lessOrApproximatelyEqual(0.5, 1.0));
    EXPECT_FALSE(Vtl::lessOrApproximatelyEqual(1.01, 1.0));
    // Halves go up towards the larger value, not away from zero: 0.125 becomes 0.13 but -0.125
    // becomes -0.12. The double nearest to 2.675 lies slightly below it, yet 2.68 is expected, so
    // the result must follow the decimal value and not its binary error.
    const struct
    {
        double x;
        double expected;
    } cases[] = {{0.125, 0.13}, {-0.125, -0.12}, {2.675, 2.68}, {-2.675, -2.67}, {0.004, 0.0}, {0.005, 0.01},
                 {1234.5678, 1234.57}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Vtl::roundToCents(c.x), c.expected) << "x: " << c.x;
}

TEST(VtlText, WhitespaceAndTrimming)
{
    EXPECT_EQ(Vtl::cleanWhitespace(std::string("\t a\r\n\r\nb   c \n")), "a b c");
    std::string in_place = "  x \t y  ";
    // Given a variable, the function must return that same object and not a copy; comparing
    // addresses proves it.
    EXPECT_EQ(&Vtl::cleanWhitespace(in_place), &in_place);
    EXPECT_EQ(in_place, "x y");
    // Trimming touches only the ends, so inner whitespace stays, unlike with cleanWhitespace.
    EXPECT_EQ(Vtl::trimmed(" \t\v\f\r\n a b \n"), "a b");
    std::string t = "\n x \n";
    EXPECT_EQ(Vtl::trim(t), "x");
    EXPECT_EQ(t, "x");
    EXPECT_EQ(Vtl::trimmed("   "), "");
}

TEST(VtlText, EndsWith)
{
    // The third argument makes whitespace at the end count for nothing. An empty ending does not
    // match, nor does one that is blank once trimmed, nor one longer than the text.
    EXPECT_FALSE(Vtl::endsWith("abc ", "c", false));
    EXPECT_TRUE(Vtl::endsWith("abc ", "c", true));
    EXPECT_TRUE(Vtl::endsWith("12 1/4\"", "1/4\"", false));
    EXPECT_FALSE(Vtl::endsWith("abc", "", false));
    EXPECT_FALSE(Vtl::endsWith("bc", "abc", false));
    EXPECT_FALSE(Vtl::endsWith("abc", "  ", true));
}

TEST(VtlText, MakeLabel)
{
    // Spaces, tabs, line breaks and hyphens vanish and the letter after them becomes a capital.
    // Dots and underscores stay and start no new word, so in "a.b_c d" only the a and the d
    // change.
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"door  style - raised", "DoorStyleRaised"},
        {"hello world", "HelloWorld"},
        {"a.b_c d", "A.b_cD"},
        {"hard maple", "HardMaple"},
        {"\tx\ny", "XY"},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(Vtl::makeLabel(text), c.expected) << "text: \"" << c.text << "\"";
        EXPECT_EQ(text, c.expected) << "changed in place: \"" << c.text << "\"";
    }
    // Nothing is left of these texts once the separators are gone, and an empty label is an error,
    // not a result.
    for (const char* nothing_left : {"   ", "", "- / -"})
    {
        std::string text = nothing_left;
        try
        {
            Vtl::makeLabel(text);
            ADD_FAILURE() << "no exception for \"" << nothing_left << "\"";
        }
        catch (const Vtl::Exception& e)
        {
            EXPECT_STREQ(e.what(), "Cannot create a label with an empty text string.");
            EXPECT_EQ(e.function, "Vtl::makeLabel");
            EXPECT_EQ(e.file, "src-base/VtlString");
        }
    }
}

TEST(VtlText, ReadFile)
{
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array.
    char name[] = "/tmp/vtl-readfile-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // The explicit length is needed because a plain C string would end at the inner zero byte. It
    // also takes in the closing zero of the literal, so the content has one at its end too.
    const std::string content("line one\r\nbinary \0 byte\n", 25);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    // Equality with the raw bytes means that line endings are not translated and zero bytes do not
    // end the text.
    EXPECT_EQ(Vtl::readFile(name), content);
    std::remove(name);
    EXPECT_EQ(Vtl::readFile(name), "") << "a missing file gives an empty text";

    // A folder opens but cannot be read: a hard error.
    EXPECT_THROW(Vtl::readFile("/tmp"), Vtl::Exception);
}

TEST(VtlText, SplitLinesAndWords)
{
    // "\n", "\r" and "\r\n" each end a line; lines are trimmed and empty ones left out, so a final
    // line break adds no entry.
    EXPECT_EQ(Vtl::splitLines("a\r\n\r\nb\rc\n"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(Vtl::splitLines("  one  \n\n two"), (Lines{"one", "two"}));
    EXPECT_EQ(Vtl::splitLines(""), Lines{});
    EXPECT_EQ(Vtl::splitWords(" one\ttwo  three "), (Lines{"one", "two", "three"}));
    EXPECT_EQ(Vtl::splitWords("  "), Lines{});
}

TEST(VtlText, NumberReaderAgreesWithThePattern)
{
    // Each part of the pattern is optional, so it matches at the start of any text, even an empty
    // one. Whether there is a number is therefore decided from the groups below.
    static const std::regex pattern(R"(^\s*(-?[0-9]{0,6})(\.[0-9]{0,6})?)");
    // Joining up to six pieces reaches the digit limit: "1234", "12" and "5" make seven digits.
    // The fixed seed repeats the same texts on every run with the same library.
    static const char* const pieces[] = {"", " ", "\t", "-", ".", "0", "5", "12", "1234", "x", "e", "+"};
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 6);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        for (int n = count(random); n > 0; --n)
            text += pieces[piece(random)];
        std::smatch m;
        std::string whole_text, fraction_text;
        if (std::regex_search(text, m, pattern))
        {
            // The pattern accepts a lone minus or a lone point, but neither holds a digit, so both
            // count as empty.
            whole_text = m[1].str() == "-" ? "" : m[1].str();
            fraction_text = m[2].str() == "." ? "" : m[2].str();
        }
        const bool expected = !text.empty() && !(whole_text.empty() && fraction_text.empty());
        double whole, fraction;
        // ASSERT ends the test at the first mismatch, which keeps a broken parser from printing
        // thousands of failures.
        ASSERT_EQ(Vtl::parseNumber(text, whole, fraction), expected) << "text: \"" << text << "\"";
        if (!expected)
            continue;
        // The sign comes from the raw group, because whole_text is already empty for a text such
        // as "-.5".
        const double sign = m[1].str().rfind('-', 0) == 0 ? -1 : 1;
        EXPECT_EQ(whole, whole_text.empty() ? 0.0 : std::strtod(whole_text.c_str(), nullptr)) << text;
        // The leading 0 turns ".5" into "0.5" and an empty fraction into "0". For "-5" the product
        // is -0.0, which compares equal to 0.
        EXPECT_EQ(fraction, sign * std::strtod(("0" + fraction_text).c_str(), nullptr)) << text;
    }
}
