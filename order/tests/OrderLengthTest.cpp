// An order's length display: the three display modes, the unit stripping and the rounded form.
#include <gtest/gtest.h>

#include "OrderLength.h"

namespace
{
    const std::string in = "\"";
}

TEST(OrderLength, TheThreeDisplayModesWriteTheShopsExamples)
{
    struct
    {
        double mm;
        std::string metric, imperial, automatic;
    } cases[] = {
        {0, "0 mm", "0" + in, "0" + in},
        {12.7, "12.7 mm", "1/2" + in, "1/2" + in},
        {25.4, "25.4 mm", "1" + in, "1" + in},
        {38.1, "38.1 mm", "1 1/2" + in, "1 1/2" + in},
        {100, "100 mm", "3 15/16" + in, "100 mm"},
        {500, "500 mm", "19 11/16" + in, "500 mm"},
        {508, "508 mm", "20" + in, "20" + in},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::format_order_length(c.mm, 1), c.metric) << c.mm << " mm, display metric";
        EXPECT_EQ(KV::format_order_length(c.mm, 2), c.imperial) << c.mm << " mm, display imperial";
        EXPECT_EQ(KV::format_order_length(c.mm, 0), c.automatic) << c.mm << " mm, auto-detect";
    }
}

// Unknown order modes such as 3 and -1 fall back to formatter mode 4, the one that 0 maps to.
// Choice texts match only in their exact case, so "Display Metric" counts as auto-detect.
TEST(OrderLength, DisplayModesMapToFormatterModesAndChoiceTexts)
{
    struct
    {
        int measurements;
        int formatter;
    } modes[] = {{0, 4}, {1, 1}, {2, 2}, {3, 4}, {-1, 4}};
    for (const auto& m : modes)
        EXPECT_EQ(KV::length_format_mode(m.measurements), m.formatter) << "order mode " << m.measurements;

    struct
    {
        const char* choice;
        int measurements;
    } choices[] = {{"display imperial", 2}, {"display metric", 1}, {"auto-detect", 0}, {"", 0}, {"Display Metric", 0}};
    for (const auto& c : choices)
        EXPECT_EQ(KV::measurements_from_text(c.choice), c.measurements) << "\"" << c.choice << "\"";
}

// Only the unit characters go: "500 mm" keeps its blank, and "m 5" stays whole because it ends in
// a digit.
TEST(OrderLength, StripUnitsDropsOnlyTrailingUnitCharacters)
{
    struct
    {
        std::string text, expected;
    } cases[] = {
        {"1 1/2" + in, "1 1/2"}, {"500 mm", "500 "}, {"12 cm", "12 "}, {"", ""},
        {"mm", ""},              {"3/4", "3/4"},      {"m 5", "m 5"},  {"2" + in + in, "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::strip_units(c.text), c.expected) << "\"" << c.text << "\"";
}

// Rounding comes first and the unit choice follows the rounded value. 100 mm rounds to 126/32
// inch, which is exact and so shows as 3 15/16. 20 mm is about 0.79 inch and goes up to 1.
TEST(OrderLength, RoundedLengthsFollowTheAutoDetectRuleWithoutUnits)
{
    struct
    {
        double mm;
        int rounding;
        std::string expected;
    } cases[] = {
        {100, 1, "3 15/16"},  // nearest 1/32 inch
        {100, 4, "100 "},     // nearest 0.1 mm: not a whole number of 32nds
        {100.04, 6, "100 "},  // whole millimetres
        {20, 8, "1"},         // up to the next half inch
        {12.7, 99, "1/2"},    // an unknown type leaves the length alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::format_rounded_length(c.mm, c.rounding), c.expected) << c.mm << " mm, rounding " << c.rounding;
}
