/*
 * Checks how typed lengths in inches or millimetres become numbers and how numbers become text
 * again, mostly through tables of input and expected output run in a loop. Parsing is tested with
 * fixed examples first and, at the end, on random texts against two regular expressions that serve
 * as the reference. The tests between cover writing, rounding, splitting into fractions and
 * comparing; one writes lengths in each mode and parses them back, which ties both directions
 * together. The limit that decides whether a bare number is inches is shared by the whole process,
 * so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <string>

#include "VtlMeasurement.h"

namespace
{
    // Restores the process-wide metric limit after a test changes it.
    struct MetricLimitGuard
    {
        // The limit is read when the guard is constructed, so the guard has to exist before the
        // first setMetricLimit() of its test; a later one would save the changed value.
        double saved = Vtl::metric_limit;
        // A failing ASSERT returns from the test at once; the destructor still runs then, so the
        // tests after it see the old limit.
        ~MetricLimitGuard() { Vtl::setMetricLimit(saved); }
    };
}

// A number without a unit is inches up to a limit and millimetres above it. Here the switch falls
// between 120.5, read as 120.5 * 25.4 = 3060.7 mm, and 120.6, kept as 120.6 mm. A fraction makes
// the length inches even without a mark, and a lone m means millimetres, so "1.5 m" is 1.5 mm and
// not a metre and a half.
TEST(VtlMeasurement, ParsesToMillimetres)
{
    const struct
    {
        const char* text;
        double mm;
        int units;
    } cases[] = {
        {"12", 304.8, Vtl::units_imperial},
        {"121", 121, Vtl::units_metric},
        {"120", 3048, Vtl::units_imperial},
        {"120.5", 3060.7, Vtl::units_imperial},
        {"120.6", 120.6, Vtl::units_metric},
        {"610", 610, Vtl::units_metric},
        {"1/2", 12.7, Vtl::units_imperial},
        {"1 1/2", 38.1, Vtl::units_imperial},
        {"1 1/2\"", 38.1, Vtl::units_imperial},
        {"1 1/2 in", 38.1, Vtl::units_imperial},
        {"1  1/2i", 38.1, Vtl::units_imperial},
        {"3/4 in", 19.05, Vtl::units_imperial},
        {"10 1/64", 254.396875, Vtl::units_imperial},
        {"65/64", 25.796875, Vtl::units_imperial},
        {"5/8\"", 15.875, Vtl::units_imperial},
        {"1/4", 6.35, Vtl::units_imperial},
        {"1/8", 3.175, Vtl::units_imperial},
        {"1/16", 1.5875, Vtl::units_imperial},
        {"1/32", 0.79375, Vtl::units_imperial},
        {"1/64", 0.396875, Vtl::units_imperial},
        {"1 63/64", 50.403125, Vtl::units_imperial},
        {"0/2", 0, Vtl::units_imperial},
        {"2.5cm", 25, Vtl::units_metric},
        {"12c", 120, Vtl::units_metric},
        {"1.5 m", 1.5, Vtl::units_metric},
        {"12mm", 12, Vtl::units_metric},
        {"12.125 mm", 12.125, Vtl::units_metric},
        {"12 i", 304.8, Vtl::units_imperial},
        {"12.25in", 311.15, Vtl::units_imperial},
        {"12 \"", 304.8, Vtl::units_imperial},
        {"  7 3/8\"  ", 187.325, Vtl::units_imperial},
        {"\t24\n", 609.6, Vtl::units_imperial},
        {"999999.999999 mm", 999999.999999, Vtl::units_metric},
    };
    for (const auto& c : cases)
    {
        // No case expects -1, so a parser that returns true without writing its output fails the
        // comparison.
        double mm = -1;
        EXPECT_TRUE(Vtl::measurementToMm(c.text, mm)) << "text: \"" << c.text << "\"";
        EXPECT_NEAR(mm, c.mm, 1e-9) << "text: \"" << c.text << "\"";
        EXPECT_TRUE(Vtl::isMeasurement(c.text)) << "text: \"" << c.text << "\"";
        // measurementToMm() does not report which unit it settled on, so the text is parsed once
        // more to get it.
        double value;
        int numerator, denominator, units;
        Vtl::parseMeasurement(c.text, value, numerator, denominator, units);
        EXPECT_EQ(units, c.units) << "text: \"" << c.text << "\"";
    }
}

// Many of these texts sit one step outside a rule: seven whole digits or seven decimals where six
// are the most, a denominator that is not a power of two from 2 to 64, a dot without digits on
// both sides. After a whole number the numerator must be 1 to 99 without a leading zero, so "10
// 0/2" and "1 01/2" fail although "0/2" alone is a length. A fraction cannot be followed by a
// metric unit.
TEST(VtlMeasurement, RejectsWhatIsNotALength)
{
    for (const char* text : {".5", "1,5", "10 0/2", "1 1/2 mm", "1/3", "1000000", "", "   ", "abc", "1/128",
                             "1 100/2", "12 cmm", "5.", "1.1234567", "-5", "1/2 cm", "12 in in", "1 01/2",
                             "1234567/2", "1 1/2 3", "12\"x"})
    {
        // The outputs start at 1 because a refusal must set them to 0; starting at 0 would hide a
        // parser that leaves them untouched.
        double value = 1, mm = 1;
        int numerator = 1, denominator = 1, units = 1;
        EXPECT_FALSE(Vtl::parseMeasurement(text, value, numerator, denominator, units)) << "text: \"" << text << "\"";
        EXPECT_EQ(value, 0) << text;
        EXPECT_EQ(numerator, 0) << text;
        EXPECT_EQ(denominator, 0) << text;
        EXPECT_EQ(units, 0) << text;
        EXPECT_FALSE(Vtl::measurementToMm(text, mm)) << text;
        EXPECT_EQ(mm, 0) << text;
    }
}

// The parser hands back parts, not a finished length. The value holds the number before the
// fraction, with centimetres already turned into millimetres (2.5 * 10 = 25) but inches still in
// inches, so 12.5 stays 12.5. A caller has to add numerator / denominator itself, and a
// denominator of 0 means that there was no fraction to divide.
TEST(VtlMeasurement, ParsedPieces)
{
    const struct
    {
        const char* text;
        double value;
        int numerator;
        int denominator;
    } cases[] = {
        {"12 3/4\"", 12, 3, 4}, {"3/4", 0, 3, 4}, {"2.5cm", 25, 0, 0}, {"12.5", 12.5, 0, 0}, {"0/2", 0, 0, 2},
    };
    for (const auto& c : cases)
    {
        double value;
        int numerator, denominator, units;
        ASSERT_TRUE(Vtl::parseMeasurement(c.text, value, numerator, denominator, units)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(numerator, c.numerator) << c.text;
        EXPECT_EQ(denominator, c.denominator) << c.text;
    }
}

TEST(VtlMeasurement, MetricLimitDecidesBareNumbers)
{
    MetricLimitGuard guard;
    double mm;
    Vtl::setMetricLimit(200);
    EXPECT_EQ(Vtl::metric_limit, 200);
    ASSERT_TRUE(Vtl::measurementToMm("150", mm));
    EXPECT_NEAR(mm, 3810, 1e-9);
    // 201 lies a whole unit above the limit because a number just above it, within the length
    // tolerance, still counts as inches.
    ASSERT_TRUE(Vtl::measurementToMm("201", mm));
    EXPECT_NEAR(mm, 201, 1e-9);
    // The limit applies to bare numbers only: 24 is now above it and stays 24 mm, while the same
    // digits with an inch mark are 24 * 25.4 = 609.6 mm.
    Vtl::setMetricLimit(0);
    ASSERT_TRUE(Vtl::measurementToMm("24", mm));
    EXPECT_NEAR(mm, 24, 1e-9) << "every bare number is millimetres";
    ASSERT_TRUE(Vtl::measurementToMm("24\"", mm));
    EXPECT_NEAR(mm, 609.6, 1e-9) << "an inch mark still means inches";
}

TEST(VtlMeasurement, FormatsInEveryMode)
{
    // In mode 2, 10 mm is 12.6 thirty-seconds and becomes 13/32, and 0.999 inch carries over to a
    // whole inch instead of showing 32/32. The step up comes slightly before the half, between
    // 0.47 and 0.48 of a 32nd. Modes 3 and 4 write inches only when the fraction fits, otherwise
    // millimetres: 1/16 inch is too fine for mode 3, and 10 1/64 too fine for mode 4. A negative
    // length that rounds to nothing loses its minus sign. The larger units exist because the
    // parser takes at most six whole digits.
    const struct
    {
        double mm;
        int mode;
        const char* expected;
    } cases[] = {
        // Mode 2: always the nearest 32nd in inches.
        {25.4, 2, "1\""},
        {12.7, 2, "1/2\""},
        {10, 2, "13/32\""},
        {0, 2, "0\""},
        {609.6 + 3.175, 2, "24 1/8\""},
        {(1 + 0.47 / 32) * 25.4, 2, "1\""},
        {(1 + 0.48 / 32) * 25.4, 2, "1 1/32\""},
        {0.999 * 25.4, 2, "1\""},
        {-38.1, 2, "-1 1/2\""},
        {-0.1, 2, "0\""},
        // Mode 3: exact 32nds up to eighths.
        {3.175, 3, "1/8\""},
        {9.525, 3, "3/8\""},
        {1.5875, 3, "1.5875 mm"},
        {10, 3, "10 mm"},
        {38.1, 3, "1 1/2\""},
        {-38.1, 3, "-1 1/2\""},
        {-10, 3, "-10 mm"},
        // Mode 4: exact 32nds.
        {38.1, 4, "1 1/2\""},
        {10, 4, "10 mm"},
        {1.5875, 4, "1/16\""},
        {0, 4, "0\""},
        {762, 4, "30\""},
        {600.075, 4, "23 5/8\""},
        {254.396875, 4, "254.396875 mm"},
        {-38.1, 4, "-38.1 mm"},
        // Past six whole digits of millimetres: centimetres, then decimal inches, so the text reads.
        {999999, 4, "999999 mm"},
        {1000000, 4, "100000 cm"},
        {1234567.891, 1, "123456.7891 cm"},
        {9999999.99, 4, "999999.999 cm"},
        {10000000, 4, "393700.787402\""},
        {25.4 * 999999 + 1, 4, "999999.03937\""},
        // A million inches and more: no text reads back.
        {25.4 * 1000000, 4, "25400000 mm"},
        // Every other mode: millimetres.
        {12.5, 1, "12.5 mm"},
        {100, 1, "100 mm"},
        {3.175, 1, "3.175 mm"},
        {25.4, 0, "25.4 mm"},
        {25.4, 5, "25.4 mm"},
        {-0.0000001, 1, "0 mm"},
        {1e11, 2, "100000000000 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::mmToText(c.mm, c.mode), c.expected) << "mm: " << c.mm << " mode: " << c.mode;

    // NaN and infinity have no nearest fraction, so even the inch modes must fall back to a text
    // that ends in the millimetre mark.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        for (int mode = 0; mode <= 8; ++mode)
            EXPECT_TRUE(Vtl::isMmText(Vtl::mmToText(odd, mode))) << odd << " mode " << mode;

    // No mode is passed here: 1.5 inches is an exact fraction and stays in inches, while 0.3 inch
    // is 9.6 thirty-seconds and is written as 7.62 mm.
    EXPECT_EQ(Vtl::inchesToText(1.5), "1 1/2\"");
    EXPECT_EQ(Vtl::inchesToText(0.3), "7.62 mm");
}

// The mode numbers mean something else here than in mmToText(): mode 2 writes inches with two
// decimals, 3 to 6 round millimetres to 0.01, 0.1, 0.5 and 1, and 7 and 8 go up to the next
// quarter or half inch. An unknown mode gives an empty text. Rounding happens in millimetres
// before the unit changes, so 1234567.8 in mode 6 becomes 1234568 mm and then 123456.8 cm.
TEST(VtlMeasurement, FormatsRounded)
{
    const struct
    {
        double mm;
        int mode;
        const char* expected;
    } cases[] = {
        {12.7, 2, "0.50\""},   {38.1, 2, "1.50\""},     {12.3456, 3, "12.35 mm"}, {12.3456, 4, "12.3 mm"},
        {12.2, 5, "12.0 mm"},  {12.6, 5, "12.5 mm"},    {12.6, 6, "13 mm"},       {-0.4, 6, "0 mm"},
        {10, 1, "13/32\""},    {25.4, 0, "1\""},        {100, 7, "4\""},          {95, 7, "3 3/4\""},
        {100, 8, "4\""},       {12.6, 9, ""},           {12.6, 100, ""},
        // Past six whole digits of millimetres the rounded texts turn to centimetres, then inches.
        {999999.4, 6, "999999 mm"},            {1234567.8912, 3, "123456.789 cm"},
        {1234567.8912, 4, "123456.79 cm"},     {1234567.8, 6, "123456.8 cm"},
        {12345678.9, 3, "486050.350394\""},     {25.4 * 2000000, 3, "50800000.00 mm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::mmToRoundedText(c.mm, c.mode), c.expected) << "mm: " << c.mm << " mode: " << c.mode;
}

// The rounded number has to follow the same modes as the rounded text. Mode 2 takes 10 mm as
// 0.3937 inch, rounds to 0.39 and returns 9.906 mm. Modes 7 and 8 only go up: 7 mm is 0.276 inch
// and becomes half an inch in both. Halves in mode 6 move away from zero, so -12.5 gives -13.
// Modes outside 1 to 8 return the length unchanged.
TEST(VtlMeasurement, Rounds)
{
    const struct
    {
        double mm;
        int mode;
        double expected;
    } cases[] = {
        {10, 1, 10.31875},  {10, 2, 9.906},    {12.3456, 3, 12.35}, {12.3456, 4, 12.3}, {12.2, 5, 12},
        {12.5, 5, 12.5},    {12.8, 5, 13},     {-12.8, 5, -13},     {-12.2, 5, -12},    {12.5, 6, 13},
        {-12.5, 6, -13},    {7, 7, 12.7},       {6.35, 7, 6.35},     {7, 8, 12.7},       {12.7, 8, 12.7},
        {19.05, 8, 25.4},   {12.34, 0, 12.34}, {12.34, 9, 12.34},   {12.34, -1, 12.34},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Vtl::roundMm(c.mm, c.mode), c.expected, 1e-9) << "mm: " << c.mm << " mode: " << c.mode;

    EXPECT_NEAR(Vtl::roundToThirtySecond(10), 10.31875, 1e-9);
    EXPECT_NEAR(Vtl::ceilToHalfInch(13), 25.4, 1e-9);
    EXPECT_NEAR(Vtl::ceilToHalfInch(12.7), 12.7, 1e-9);
    // Typed quarter and half inches stay where they are.
    for (int quarters = 1; quarters <= 400; ++quarters)
    {
        double mm;
        ASSERT_TRUE(Vtl::measurementToMm(std::to_string(quarters) + "/4", mm)) << quarters;
        // Most multiples of 25.4 are not exact in binary, so a bare ceiling could take an error in
        // the last digit for a real excess and add a whole quarter inch.
        EXPECT_NEAR(Vtl::roundMm(mm, 7), mm, 1e-9) << quarters << "/4 inch";
        // An odd number of quarters is no multiple of a half inch and has to move up, as 3/4 does
        // to 1 inch, so it is left out here.
        if (quarters % 2 == 0)
        {
            EXPECT_NEAR(Vtl::ceilToHalfInch(mm), mm, 1e-9) << quarters << "/4 inch";
        }
    }
    // This one works on plain numbers without a unit. It goes towards positive infinity, so -1.1
    // becomes -1.0 and not -1.25.
    EXPECT_DOUBLE_EQ(Vtl::ceilToQuarter(1.1), 1.25);
    EXPECT_DOUBLE_EQ(Vtl::ceilToQuarter(1.0), 1.0);
    EXPECT_DOUBLE_EQ(Vtl::ceilToQuarter(-1.1), -1.0);
}

// The fraction is the nearest 32nd in lowest terms: 0.62 of an inch is 19.84 thirty-seconds,
// rounds to 20/32 and comes out as 5/8. No fraction is written as 0/1, so the denominator can be
// divided by. The minus sign sits on the whole number, or on the numerator when the whole number
// is 0 and cannot carry it. A whole part too large for an int stops at INT_MAX.
TEST(VtlMeasurement, SplitsInchesIntoFractions)
{
    const struct
    {
        double inches;
        int whole;
        int numerator;
        int denominator;
    } cases[] = {
        {1.5, 1, 1, 2},  {0.5, 0, 1, 2},    {3, 3, 0, 1},      {2.40625, 2, 13, 32}, {0.99, 1, 0, 1},
        {0, 0, 0, 1},    {23.62, 23, 5, 8}, {-1.5, -1, 1, 2},  {-0.5, 0, -1, 2},
        // A million inches and more are still inches, not the millimetres of their text.
        {999999.5, 999999, 1, 2},         {1000000, 1000000, 0, 1},     {1000000.25, 1000000, 1, 4},
        {123456789.75, 123456789, 3, 4},  {-2000000.5, -2000000, 1, 2}, {1e12, INT_MAX, 0, 1},
    };
    for (const auto& c : cases)
    {
        int whole = -99, numerator = -99, denominator = -99;
        Vtl::inchesToFraction(c.inches, whole, numerator, denominator);
        EXPECT_EQ(whole, c.whole) << "inches: " << c.inches;
        EXPECT_EQ(numerator, c.numerator) << "inches: " << c.inches;
        EXPECT_EQ(denominator, c.denominator) << "inches: " << c.inches;
    }
}

// Several lengths lie right at a change of unit. 999999.9999997 mm becomes 1000000 when rounded to
// six decimals, one digit too many for the parser, so the choice of unit has to look at the
// rounded number. 9999999.999996 mm does the same to the centimetres.
TEST(VtlMeasurement, EveryWrittenLengthReadsBack)
{
    // Up to the largest length a text can hold (999,999.999999 inches), in each writing mode, as
    // long as the rounding of the mode stays below it.
    const double lengths[] = {0.1,       12.7,      999.999999, 999998.5,  999999.0000004, 999999.9999997,
                              1000000,   1000000.5, 3175000.25, 9999999.5, 9999999.999996, 10000000,
                              12345678.9, 25.4 * 999999, 25.4 * 999999.25, 25399980};
    for (double mm : lengths)
        for (int mode = 0; mode <= 8; ++mode)
        {
            const std::string text = Vtl::mmToText(mm, mode);
            double back = -1;
            ASSERT_TRUE(Vtl::measurementToMm(text, back)) << "mm: " << mm << " mode: " << mode << " text: " << text;
            // Mode 2 shows the nearest 32nd of an inch; every other mode the length itself.
            EXPECT_NEAR(back, mm, mode == 2 ? 25.4 / 64 : 0.0001) << "mm: " << mm << " mode: " << mode << " text: " << text;
            const std::string rounded = Vtl::mmToRoundedText(mm, mode);
            ASSERT_TRUE(Vtl::measurementToMm(rounded, back)) << "mm: " << mm << " mode: " << mode << " text: " << rounded;
            // The text and the number are rounded by separate calls, and this keeps them in step:
            // what a user reads must be the length that roundMm() returns for the same mode.
            EXPECT_NEAR(back, Vtl::roundMm(mm, mode), 0.0001) << "mm: " << mm << " mode: " << mode << " text: " << rounded;
        }
}

// Normalizing parses the text and writes it again, which settles the unit of a bare number and
// reduces fractions. A text that is no length comes back unchanged, so callers cannot tell from
// the result whether it was one.
TEST(VtlMeasurement, NormalizesAndRecognisesTexts)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"24", "24\""},     {"610", "610 mm"},   {"1 1/2 in", "1 1/2\""}, {"2.5cm", "25 mm"},
        {"16/32", "1/2\""}, {"10 mm", "10 mm"},  {"xyz", "xyz"},          {" 3/4 ", "3/4\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::normalizeMeasurement(c.text), c.expected) << "text: \"" << c.text << "\"";

    EXPECT_TRUE(Vtl::isInchesText("12\""));
    EXPECT_TRUE(Vtl::isInchesText(" 1/2\" "));
    EXPECT_FALSE(Vtl::isInchesText("\""));
    EXPECT_FALSE(Vtl::isInchesText("12"));
    // The mark counts only with a blank and something else before it, the form mmToText() writes.
    // "12mm" is a valid length for the parser but is not recognised here.
    EXPECT_TRUE(Vtl::isMmText("1 mm"));
    EXPECT_TRUE(Vtl::isMmText(" 12 mm "));
    EXPECT_FALSE(Vtl::isMmText(" mm"));
    EXPECT_FALSE(Vtl::isMmText("12mm"));
}

// The tolerance is 25.4 / 48 = 0.529 mm, so a difference of 0.52 is equal and 0.53 is not. The
// strict comparisons hold only beyond the tolerance, while greater-or-equal also accepts a first
// length that is smaller by less than it. In inches the same tolerance is 0.0208.
TEST(VtlMeasurement, ComparesWithinOneFortyEighthInch)
{
    EXPECT_TRUE(Vtl::mmApproximatelyEqual(10, 10.52));
    EXPECT_FALSE(Vtl::mmApproximatelyEqual(10, 10.53));
    EXPECT_FALSE(Vtl::mmGreaterThan(10.52, 10));
    EXPECT_TRUE(Vtl::mmGreaterThan(10.53, 10));
    EXPECT_FALSE(Vtl::mmLessThan(10, 10.52));
    EXPECT_TRUE(Vtl::mmLessThan(10, 10.53));
    EXPECT_TRUE(Vtl::mmGreaterOrEqual(10, 10.52));
    EXPECT_FALSE(Vtl::mmGreaterOrEqual(10, 10.53));
    EXPECT_TRUE(Vtl::mmGreaterOrEqual(11, 10));
    EXPECT_TRUE(Vtl::inchesApproximatelyEqual(1, 1.02));
    EXPECT_FALSE(Vtl::inchesApproximatelyEqual(1, 1.021));
}

namespace
{
    // The two length patterns as regular expressions, the readable definition of what the parser
    // accepts; the parser itself does without them for speed.
    bool parseByPatterns(const std::string& text, double& value, int& numerator, int& denominator, int& units)
    {
        // After the whole number comes either a decimal part with any unit, or blanks and a
        // fraction with an optional inch mark, but not both. That is why "1 1/2 mm" has no match.
        static const std::regex with_whole(
            R"(^\s*([0-9]{1,6})((\.[0-9]{1,6})?\s*(cm?|mm?|in?|\")?|\s+(([1-9][0-9]?)/(2|4|8|16|32|64)\s*(in?|\")?))?\s*$)");
        // The five empty groups keep the numbering in line with the first pattern, so the
        // numerator is group 6 and the denominator group 7 whichever one matched.
        static const std::regex fraction_alone(R"(^()?()?()?()?()?\s*([0-9]{1,6})/(2|4|8|16|32|64)\s*(in?|\")?\s*$)");
        value = 0;
        numerator = denominator = units = 0;
        std::smatch m;
        if (!std::regex_match(text, m, with_whole) && !std::regex_match(text, m, fraction_alone))
            return false;
        // std::stoi throws on an empty string, hence the length check. The patterns limit the
        // digits to six, so it cannot overflow.
        denominator = m[7].length() > 0 ? std::stoi(m[7]) : 0;
        numerator = m[6].length() > 0 ? std::stoi(m[6]) : 0;
        // A zero numerator does not decide the unit: "0/2" goes on to the limit check below with a
        // value of 0.
        if (numerator > 0 && denominator > 0)
            units = Vtl::units_imperial;
        double factor = 1;
        const char unit = m[4].length() > 0 ? m[4].str()[0] : 0;
        if (unit == '"' || unit == 'i')
            units = Vtl::units_imperial;
        else if (unit == 'c')
            units = Vtl::units_metric, factor = 10;
        else if (unit == 'm')
            units = Vtl::units_metric;
        // The whole part and the decimals are joined again before conversion: "2" and ".5" give
        // 2.5, times 10 for centimetres. For a fraction alone the group is empty and "0" stands
        // in.
        value = std::strtod(((m[1].length() > 0 ? m[1].str() : "0") + m[3].str()).c_str(), nullptr) * factor;
        if (units == 0)
            units = (value <= Vtl::metric_limit || std::fabs(value - Vtl::metric_limit) < Vtl::length_tolerance_mm)
                        ? Vtl::units_imperial
                        : Vtl::units_metric;
        return true;
    }
}

TEST(VtlMeasurement, ParserAgreesWithThePatterns)
{
    // Most pieces can be part of a length, so that random joins are often valid; "07", "65", "100"
    // and "1234567" press on the digit and denominator rules.
    static const char* const pieces[] = {"",   " ",  "  ", "\t", "0",  "1",  "2",   "3",  "4",  "6",   "8",
                                         "9",  "12", "16", "32", "64", "65", "100", "07", ".",  "/",   " /",
                                         "c",  "cm", "m",  "mm", "i",  "in", "\"",  "x",  "-",  ",",   "1234567"};
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 7);
    int accepted = 0;
    for (int i = 0; i < 30000; ++i)
    {
        std::string text;
        for (int n = count(random); n > 0; --n)
            text += pieces[piece(random)];
        // None of these has a starting value, so the comparisons below depend on both parsers
        // writing each output, also when they refuse the text.
        double value, expected_value;
        int numerator, denominator, units, expected_numerator, expected_denominator, expected_units;
        const bool ok = Vtl::parseMeasurement(text, value, numerator, denominator, units);
        const bool expected =
            parseByPatterns(text, expected_value, expected_numerator, expected_denominator, expected_units);
        ASSERT_EQ(ok, expected) << "text: \"" << text << "\"";
        // The values must be identical, not just close: the parser has to arrive at the same
        // double as strtod() times the unit factor.
        ASSERT_EQ(value, expected_value) << "text: \"" << text << "\"";
        ASSERT_EQ(numerator, expected_numerator) << "text: \"" << text << "\"";
        ASSERT_EQ(denominator, expected_denominator) << "text: \"" << text << "\"";
        ASSERT_EQ(units, expected_units) << "text: \"" << text << "\"";
        accepted += ok;
    }
    EXPECT_GT(accepted, 1000) << "the sample should hold many lengths";
}
