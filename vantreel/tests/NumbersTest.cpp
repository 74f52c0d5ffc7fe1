/*
 * Checks the Vtl readers that turn typed text into a number within a range, or into a refusal
 * message. Each test walks a table of texts with their expected outcome, then tries the shared
 * list of texts that are no numbers, then compares one refusal word for word. A result holds a
 * taken flag, a value and a refusal, and the tests tie them together: a text is read as a whole or
 * refused as a whole, and a refused one leaves the value at 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "VtlNumbers.h"

namespace
{
    // Texts that no reader takes as a number: each would have been read as some other number by a
    // reader that takes a prefix, a comma, an exponent or a unit.
    const char* const not_numbers[] = {
        "",     "  ",     "abc",   "1,5",   "52,15",  "1e2",   "2x",     "inf",         "nan",
        "-inf", "(5)",    "−5",    "１２",  "95%",    "2 in",  "1.2.3",  "5 5",         "+5",
        "--5",  "0x10",   "$5",    "1 1/2", "1/2",    ".",     "-",      "12 pcs",      "1 000",
    };
}

TEST(VtlNumbers, ReadsWholeNumbersWholeAndInTheirRange)
{
    // 1234567 against a maximum of 999999 tells a real refusal from a cut: stopping after six
    // digits would give 123456, which fits the range. 99999999999999999999 is too large even for
    // long long, so overflow must end in a refusal and not in a wrapped value. Both ends of a
    // range belong to it, as -10 in -10 to 10 shows.
    const struct
    {
        const char* text;
        long long min, max;
        bool taken;
        long long value;
    } cases[] = {
        {"1234567", 0, Vtl::int_column_max, true, 1234567},
        {"  12 ", 0, 9999, true, 12},
        {"0", 0, 9999, true, 0},
        {"007", 0, 9999, true, 7},
        {"12\n", 0, 9999, true, 12},
        {"2147483647", 0, Vtl::int_column_max, true, 2147483647},
        {"-3", -10, 10, true, -3},
        {"-10", -10, 10, true, -10},
        // Where the column does not hold it, the number is refused, never cut to its first digits.
        {"1234567", 0, 999999, false, 0},
        {"2147483648", 0, Vtl::int_column_max, false, 0},
        {"99999999999999999999", 0, Vtl::int_column_max, false, 0},
        {"10000", 0, 9999, false, 0},
        {"0", 1, 9999, false, 0},
        {"-11", -10, 10, false, 0},
        // A sign only where the kind has negatives.
        {"-1", 0, 9999, false, 0},
        {"-0", 0, 9999, false, 0},
        {"2.5", 0, 9999, false, 0},
        {"1.0", 0, 9999, false, 0},
        {"1234567.891", 0, Vtl::int_column_max, false, 0},
    };
    for (const auto& c : cases)
    {
        const auto read = Vtl::readWholeNumber("quantity", c.text, c.min, c.max);
        EXPECT_EQ(read.taken, c.taken) << "text: \"" << c.text << "\" read as " << read.value;
        EXPECT_EQ(read.value, c.value) << "text: \"" << c.text << "\"";
        // The refusal is empty exactly when the number is taken, so a caller may go by either of
        // the two.
        EXPECT_EQ(read.refusal.empty(), c.taken) << "text: \"" << c.text << "\"";
    }
    // The range is wide on purpose: the prefixes these texts start with, such as 1 in "1,5" or 95
    // in "95%", lie inside it, so only the form of the text can cause the refusal.
    for (const char* text : not_numbers)
        EXPECT_FALSE(Vtl::readWholeNumber("quantity", text, -1000, 1000)) << "text: \"" << text << "\"";
    // The message quotes the text as typed and builds its limits from the min and max arguments.
    EXPECT_EQ(Vtl::readWholeNumber("quantity", "1,5", 0, 9999).refusal,
              "The quantity \"1,5\" is not a whole number from 0 to 9999.");
}

TEST(VtlNumbers, ReadsDecimalNumbersWholeAndInTheirRange)
{
    // A digit may be missing on one side of the point, so ".5" is 0.5 and "5." is 5, but a second
    // point as in "1.5." spoils the text. The limits are inclusive and apply to the unrounded
    // value: 100 is taken and 100.01 is not.
    const struct
    {
        const char* text;
        double min, max;
        bool taken;
        double value;
    } cases[] = {
        {"0.95", 0, 100, true, 0.95},      {"  12 ", 0, 100, true, 12},   {"1234567", 0, 1e9, true, 1234567},
        {".5", 0, 100, true, 0.5},         {"5.", 0, 100, true, 5},       {"-2.5", -10, 10, true, -2.5},
        {"1.005", 0, 100, true, 1.005},    {"100", 0, 100, true, 100},    {"0", 0, 100, true, 0},
        {"100.01", 0, 100, false, 0},      {"-1", 0, 100, false, 0},      {"-0.5", 0, 100, false, 0},
        {"1234567.891", 0, 9999, false, 0}, {"1.5.", 0, 100, false, 0},   {"99999999999999999999", 0, 1e9, false, 0},
    };
    for (const auto& c : cases)
    {
        const auto read = Vtl::readDecimalNumber("hours", c.text, c.min, c.max);
        EXPECT_EQ(read.taken, c.taken) << "text: \"" << c.text << "\" read as " << read.value;
        EXPECT_DOUBLE_EQ(read.value, c.value) << "text: \"" << c.text << "\"";
        EXPECT_EQ(read.refusal.empty(), c.taken) << "text: \"" << c.text << "\"";
    }
    for (const char* text : not_numbers)
        EXPECT_FALSE(Vtl::readDecimalNumber("hours", text, -1000, 1000)) << "text: \"" << text << "\"";
    // With a comma the text is refused instead of being read as 0, which would wipe out the cost
    // it multiplies.
    EXPECT_EQ(Vtl::readDecimalNumber("wood cost multiplier", "0,95", 0, 1000).refusal,
              "The wood cost multiplier \"0,95\" is not a number from 0 to 1000: type it as 12 or 12.5.");
}

TEST(VtlNumbers, ReadsPercentagesWithOrWithoutTheSign)
{
    // One percent sign may follow the number, with spaces around it; a sign in front, a doubled
    // one or one without a number is refused. No range is passed here, so the default of 0 to 100
    // decides that 100.5 and -5 fail.
    const struct
    {
        const char* text;
        bool taken;
        double value;
    } cases[] = {
        {"5", true, 5},       {"5.5%", true, 5.5}, {" 5 % ", true, 5},   {"0.5", true, 0.5},  {"100", true, 100},
        {"0", true, 0},       {"100.5", false, 0}, {"-5", false, 0},     {"5,5", false, 0},   {"%5", false, 0},
        {"5%%", false, 0},    {"%", false, 0},     {"5 percent", false, 0},
    };
    for (const auto& c : cases)
    {
        const auto read = Vtl::readPercent("discount", c.text);
        EXPECT_EQ(read.taken, c.taken) << "text: \"" << c.text << "\" read as " << read.value;
        EXPECT_DOUBLE_EQ(read.value, c.value) << "text: \"" << c.text << "\"";
    }
    for (const char* text : not_numbers)
    {
        // "95%" is the one text of the shared list that is a valid percentage. The std::string
        // makes this a comparison of characters; two plain char pointers would compare addresses.
        if (std::string(text) != "95%")
        {
            EXPECT_FALSE(Vtl::readPercent("discount", text, -1000, 1000)) << "text: \"" << text << "\"";
        }
    }
    EXPECT_EQ(Vtl::readPercent("discount", "5,5").refusal,
              "The discount \"5,5\" is not a percentage from 0 to 100: type it as 5 or 5.5.");
}

TEST(VtlNumbers, ReadsIdsAsPositiveWholeNumbersOfAnIntegerColumn)
{
    // The minimum decides about 0: it is taken where min is 0 and refused where min is 1. The
    // upper limit is fixed at 2147483647, so one more is refused.
    const struct
    {
        const char* text;
        long long min;
        bool taken;
        long long value;
    } cases[] = {
        {"17", 1, true, 17},          {"  12 ", 1, true, 12},      {"2147483647", 1, true, 2147483647},
        {"0", 0, true, 0},            {"0", 1, false, 0},          {"2147483648", 1, false, 0},
        {"1.9", 1, false, 0},         {"-1", 1, false, 0},         {"1234567", 1, true, 1234567},
    };
    for (const auto& c : cases)
    {
        const auto read = Vtl::readId("wood id", c.text, c.min);
        EXPECT_EQ(read.taken, c.taken) << "text: \"" << c.text << "\" read as " << read.value;
        EXPECT_EQ(read.value, c.value) << "text: \"" << c.text << "\"";
    }
    for (const char* text : not_numbers)
        EXPECT_FALSE(Vtl::readId("wood id", text)) << "text: \"" << text << "\"";
    // No minimum is given, and the message shows the default of 1. Cutting "1.9" to 1 would
    // silently pick another record, hence the refusal.
    EXPECT_EQ(Vtl::readId("wood id", "1.9").refusal,
              "The wood id \"1.9\" is not an id: type a whole number from 1 to 2147483647.");
}
