/*
 * Checks an amount type that holds money as a double rounded to whole cents, from reading text
 * through arithmetic and comparison to writing text. Two ways of reading are kept apart: the
 * constructors and is_valid() take a leading amount and ignore what follows, while read_typed()
 * takes the whole text or refuses it. The lenient rules are also tested on random texts against
 * regular expressions and strtod(). The last test covers the message shown when a typed amount is
 * refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <regex>
#include <string>

#include "VtlMoney.h"

// The direction matters for negative halves: -2.675 goes up to -2.67, not away from zero to -2.68.
// Since 2.675 is stored slightly below its written value, rounding needs a small push to reach
// 2.68 at all.
TEST(VtlMoney, RoundsToCentsWithHalvesTowardsPositiveInfinity)
{
    const struct
    {
        double value;
        double expected;
    } cases[] = {{2.675, 2.68}, {-2.675, -2.67}, {0.125, 0.13}, {-0.125, -0.12}, {0.004, 0}, {0.005, 0.01}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Vtl::Money(c.value).amount, c.expected) << "value: " << c.value;
    EXPECT_DOUBLE_EQ(Vtl::Money(7).amount, 7.0);
    EXPECT_DOUBLE_EQ(Vtl::Money().amount, 0.0);
}

// Reading stops after the number, so "5 dollars" is 5, and further decimals are rounded. A refused
// text gives an amount of 0, the same as "0", so only is_valid() tells the two apart. Blanks may
// follow the dollar sign or a leading minus, but not stand between the minus and the dollar sign.
// Hexadecimal forms are refused because strtod() would read "0x10" as 16.
TEST(VtlMoney, ReadsText)
{
    const struct
    {
        const char* text;
        bool valid;
        double amount;
    } cases[] = {
        {"$1,234.56", true, 1234.56}, {"-$5.00", true, -5},    {"$-5", true, -5},         {"12", true, 12},
        {"5 dollars", true, 5},       {"-$0.09", true, -0.09}, {"1e3", true, 1000},       {".5", true, 0.5},
        {" $ 1,000,000 ", true, 1000000},                      {"2.675", true, 2.68},
        {"abc5", false, 0},           {"$", false, 0},         {"", false, 0},            {"n/a", false, 0},
        {"$-", false, 0},
        // Blanks after the sign are skipped: the text reads as the amount it shows.
        {"-$ 5", true, -5},           {"- 5", true, -5},       {" - $ 1,234.50", false, 0}, {"-\t$5", false, 0},
        {"-$\t12.25", true, -12.25}, {"$ -7", true, -7},      {"-5", true, -5},          {"-.5", true, -0.5},
        // What cannot be read as the amount shown is not money.
        {"-$-5", false, 0},           {"--5", false, 0},       {"0x10", false, 0},        {"$0X1F", false, 0},
        {"-0x10", false, 0},          {"$.e5", false, 0},      {"0", true, 0},
        {"0.x", true, 0},             {"10x", true, 10},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Vtl::Money::is_valid(c.text), c.valid) << "text: \"" << c.text << "\"";
        EXPECT_DOUBLE_EQ(Vtl::Money(c.text).amount, c.amount) << "from char*: \"" << c.text << "\"";
        EXPECT_DOUBLE_EQ(Vtl::Money(std::string(c.text)).amount, c.amount) << "from string: \"" << c.text << "\"";
    }
}

TEST(VtlMoney, WritesPostgresMoneyText)
{
    // In -0.05 the whole dollars are 0 and cannot carry the sign, so it has to come from the
    // amount itself. 100000 and 100000000 fill their groups of three exactly and must not start
    // with a comma. 1e20 is beyond a 64-bit integer too.
    const struct
    {
        double amount;
        const char* expected;
    } cases[] = {
        {0, "$0.00"},
        {0.5, "$0.50"},
        {-0.05, "-$0.05"},
        {-0.09, "-$0.09"},
        {0.1, "$0.10"},
        {12, "$12.00"},
        {123, "$123.00"},
        {1234, "$1,234.00"},
        {-1234.56, "-$1,234.56"},
        {123456, "$123,456.00"},
        {1234567.8, "$1,234,567.80"},
        {100000, "$100,000.00"},
        {100000000, "$100,000,000.00"},
        {2147483647.99, "$2,147,483,647.99"},
        {-2147483648.0, "-$2,147,483,648.00"},
        // Beyond 32-bit dollars: every dollar is written, nothing wraps.
        {12345678901.25, "$12,345,678,901.25"},
        {-1e15, "-$1,000,000,000,000,000.00"},
        {1e20, "$100,000,000,000,000,000,000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::Money(c.amount).to_string(), c.expected) << "amount: " << c.amount;
    EXPECT_EQ(Vtl::Money("$1,234.56").to_string(), "$1,234.56");
    EXPECT_EQ(Vtl::Money("-$0.09").to_string(), "-$0.09");
}

// Dividing by zero is allowed and follows floating-point rules: 10 / 0 is infinity and 0 / 0 is
// not a number. "1e999" is too large for a double and reads as infinity.
TEST(VtlMoney, NonFiniteAmountsHaveFixedTexts)
{
    const Vtl::Money ten(10.0);
    EXPECT_EQ((ten / 0.0).to_string(), "$Infinity");
    EXPECT_EQ((-ten / 0.0).to_string(), "-$Infinity");
    EXPECT_EQ((Vtl::Money() / 0.0).to_string(), "$NaN");
    EXPECT_EQ(Vtl::Money("1e999").to_string(), "$Infinity");
    // Converting a double that does not fit into an int is undefined in C++, so dollars() has to
    // stop at the limits of int and turn NaN into 0.
    EXPECT_EQ((ten / 0.0).dollars(), std::numeric_limits<int>::max());
    EXPECT_EQ((-ten / 0.0).dollars(), std::numeric_limits<int>::min());
    EXPECT_EQ((Vtl::Money() / 0.0).dollars(), 0);
}

// The cents are cut off towards zero, so -5.50 gives -5 and not -6.
TEST(VtlMoney, Dollars)
{
    EXPECT_EQ(Vtl::Money(1234.99).dollars(), 1234);
    EXPECT_EQ(Vtl::Money(-5.50).dollars(), -5);
    EXPECT_EQ(Vtl::Money(0.99).dollars(), 0);
    EXPECT_EQ(Vtl::Money(1e12).dollars(), std::numeric_limits<int>::max());
}

TEST(VtlMoney, ComparesWithinHalfACent)
{
    // As plain doubles, 0.1 + 0.2 is not equal to 0.3.
    EXPECT_TRUE(Vtl::Money(0.1) + Vtl::Money(0.2) == Vtl::Money(0.3));
    EXPECT_EQ((Vtl::Money(0.1) + Vtl::Money(0.2)).to_string(), "$0.30");
    // The constructor has already rounded: 0.004 is stored as 0 and 0.005 as 0.01.
    EXPECT_TRUE(Vtl::Money(0.004).is_zero());
    EXPECT_FALSE(Vtl::Money(0.005).is_zero());
    EXPECT_TRUE(Vtl::Money(0.005).is_non_zero());
    EXPECT_TRUE(Vtl::Money(1.0) != Vtl::Money(1.01));
    EXPECT_FALSE(Vtl::Money(1.0) != Vtl::Money(1.0));
    EXPECT_TRUE(Vtl::Money(1.0) < Vtl::Money(1.01));
    EXPECT_TRUE(Vtl::Money(-1.0) <= Vtl::Money(-1.0));
    EXPECT_FALSE(Vtl::Money(2.0) > Vtl::Money(2.0));
}

TEST(VtlMoney, ArithmeticRoundsEveryResult)
{
    const Vtl::Money price(19.99);
    EXPECT_DOUBLE_EQ((price * 0.333).amount, 6.66);
    EXPECT_DOUBLE_EQ((0.333 * price).amount, 6.66);
    EXPECT_DOUBLE_EQ((price * std::uint64_t{3}).amount, 59.97);
    EXPECT_DOUBLE_EQ((price * 3).amount, 59.97);
    EXPECT_DOUBLE_EQ((price / 3.0).amount, 6.66);
    // 19.99 / 3 is 6.663 and is stored as 6.66; times 3 that is 19.98, one cent short. Code that
    // splits an amount has to place the remaining cent itself.
    EXPECT_FALSE(price / 3.0 * 3.0 == price) << "every step rounds to cents";
    EXPECT_DOUBLE_EQ((price - Vtl::Money(20.0)).amount, -0.01);
    EXPECT_DOUBLE_EQ((-price).amount, -19.99);

    Vtl::Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Vtl::Money(0.1);
    EXPECT_DOUBLE_EQ(sum.amount, 1.0);
    sum *= 3;
    EXPECT_DOUBLE_EQ(sum.amount, 3.0);
    // 3.00 * 0.3333 is 0.9999, which rounds to a full 1.00.
    sum *= 0.3333;
    EXPECT_DOUBLE_EQ(sum.amount, 1.0);
    sum.clear();
    EXPECT_TRUE(sum.is_zero());
    EXPECT_DOUBLE_EQ(Vtl::Money(2.675).to_double(), 2.68);
}

TEST(VtlMoney, CopiesAndCText)
{
    Vtl::Money a(12.5);
    // c_str() comes first so that the object holds a text when the copies are made. Code that
    // reads the text member of a copy-constructed amount finds it empty, although the amount is
    // right.
    EXPECT_STREQ(a.c_str(), "$12.50");
    EXPECT_EQ(a.text, "$12.50");
    const Vtl::Money copied(a);
    EXPECT_DOUBLE_EQ(copied.amount, 12.5);
    EXPECT_EQ(copied.text, "") << "the copy constructor copies the amount only";
    Vtl::Money assigned;
    assigned = a;
    EXPECT_DOUBLE_EQ(assigned.amount, 12.5);
    EXPECT_EQ(assigned.text, "$12.50") << "assignment copies amount and text";
}

TEST(VtlMoney, ValidityAgreesWithThePattern)
{
    // Nearly everything in this pattern is optional, so a match alone proves little and the digit
    // groups are checked afterwards. The dot does not match a line break, so "5\n" is not valid
    // here, while read_typed() accepts a line break at the end.
    static const std::regex pattern(R"(^\s*-?\$?\s*-?([0-9]{0,19})?(\.[0-9]{0,19})?.*)");
    static const std::regex signs(R"(^\s*(-?)\$?\s*(-?)(.*))");
    // Two ten-digit pieces in a row make twenty digits, one more than the group takes; the rest
    // falls to the open tail of the pattern.
    static const char* const pieces[] = {"",  " ", "\t", "\n", "-", "$", ",", ".", "0", "5",
                                         "12", "x", "e3", "1234567890", "1234567890"};
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(1, 6);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        for (int n = count(random); n > 0; --n)
            text += pieces[piece(random)];
        // Commas are dropped wherever they stand, so "1,5" reads as 15 in this lenient form;
        // read_typed() refuses it.
        std::string without_commas;
        for (char c : text)
            if (c != ',')
                without_commas += c;
        std::smatch m;
        // The decimal group also matches a lone dot, so a digit has to be found separately.
        bool expected = text.find_first_of("0123456789") != std::string::npos
                        && std::regex_match(without_commas, m, pattern) && (m[1].length() > 0 || m[2].length() > 0);
        if (expected)
        {
            // Beyond the pattern the number itself must be readable: one minus sign at most, no
            // hexadecimal form, a digit in it.
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(without_commas, parts, signs));
            const std::string number = parts[3].str();
            char* end = nullptr;
            const double read = std::strtod(number.c_str(), &end);
            const bool hexadecimal = number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
            expected = !(parts[1].length() > 0 && parts[2].length() > 0) && !hexadecimal && end != number.c_str();
            // The signs were split off before strtod() ran, so the minus is put back here.
            const double amount = parts[1].length() + parts[2].length() > 0 ? -read : read;
            // A text such as "5e312" is valid but overflows to infinity, which has no cents to
            // compare.
            if (expected && std::isfinite(amount))
            {
                // The small addend pushes halves upwards: -12.5 cents becomes -12.4999995 and
                // rounds to -12, while 12.5 rounds to 13.
                ASSERT_DOUBLE_EQ(Vtl::Money(text).amount, std::round(100 * amount + 0.0000005) / 100)
                    << "text: \"" << text << "\"";
            }
        }
        ASSERT_EQ(Vtl::Money::is_valid(text), expected) << "text: \"" << text << "\"";
    }
}

// A typed amount is the whole text or nothing: a text that only starts with an amount, or that uses
// the comma as a decimal point, is refused rather than taken in part.
TEST(VtlMoney, ReadsTypedAmountsWhole)
{
    // Commas must split the number into full groups of three or be absent altogether. Blanks are
    // accepted around the amount but not inside it, so "$ 5" fails here although the constructor
    // reads it. At most thirteen whole digits are taken; with two decimals that makes fifteen, as
    // many as a double is sure to keep.
    const struct
    {
        const char* text;
        bool taken;
        double amount;
    } cases[] = {
        {"$1,234.56", true, 1234.56}, {"-5", true, -5},          {"12.34", true, 12.34},
        {"-$1,234.56", true, -1234.56}, {"$-5", true, -5},       {" 27.50 ", true, 27.5},
        {"1,234,567", true, 1234567}, {".5", true, 0.5},          {"5.", true, 5},
        {"$0.00", true, 0},           {"1234", true, 1234},       {"9999999999999.99", true, 9999999999999.99},
        // An amount is whole cents: a fraction of a cent is refused, never rounded; zeros past the
        // cents change nothing.
        {"2.675", false, 0},          {"-2.675", false, 0},       {"1.005", false, 0},
        {"-0.005", false, 0},         {"12.345", false, 0},       {"-0.0049", false, 0},
        {"-$1,234.565", false, 0},    {"99.999", false, 0},       {"12.340", true, 12.34},
        {"-2.6700", true, -2.67},     {"5.000", true, 5},         {"0.001", false, 0},
        // A first group led by 0 is no group of thousands.
        {"0,500", false, 0},          {"000,001", false, 0},      {"0,000", false, 0},
        {"01,234", false, 0},         {"-$0,500.00", false, 0},   {"10,500", true, 10500},
        {"-1.0051", false, 0},        {"0.0049999", false, 0},    {"8.345", false, 0},
        {"abc", false, 0},            {"12abc", false, 0},        {"7 dollars", false, 0},
        {"1.234,56", false, 0},       {"1,5", false, 0},          {"27,50", false, 0},
        {"$27junk.5", false, 0},      {"", false, 0},             {"  ", false, 0},
        {"$", false, 0},              {"-", false, 0},            {".", false, 0},
        {"12,34", false, 0},          {"1234,567", false, 0},     {",123", false, 0},
        {"1,234,", false, 0},         {"1,,234", false, 0},       {"-$-5", false, 0},
        {"--5", false, 0},            {"$$5", false, 0},          {"1e3", false, 0},
        {"0x10", false, 0},           {"NaN", false, 0},          {"Infinity", false, 0},
        {"5 5", false, 0},            {"$ 5", false, 0},          {"+5", false, 0},
        {"1.2.3", false, 0},          {"12\n", true, 12},         {"10000000000000", false, 0},
    };
    for (const auto& c : cases)
    {
        // -999 is no expected amount, so the check below also shows that a refusal leaves the
        // caller's amount untouched.
        Vtl::Money read(-999);
        const bool taken = Vtl::Money::read_typed(c.text, read);
        EXPECT_EQ(taken, c.taken) << "text: \"" << c.text << "\" read as " << read.to_string();
        EXPECT_DOUBLE_EQ(read.amount, c.taken ? c.amount : -999) << "text: \"" << c.text << "\"";
    }
}

// A typed amount that would need a fraction of a cent is refused with a text that says so; any other
// text that is no amount is told how an amount is typed.
TEST(VtlMoney, RefusalSaysWhetherATextIsNoAmountOrNoWholeCents)
{
    // The message about cents needs a text that is a proper amount apart from its extra decimals.
    // "1.2345x" has too many decimals as well, but the x makes it no amount, so it gets the
    // general message.
    const struct
    {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"12.345", "The unit price \"12.345\" is not whole cents: type at most two decimals, as 1234.56."},
        {"-2.675", "The unit price \"-2.675\" is not whole cents: type at most two decimals, as 1234.56."},
        {"$1,099.999", "The unit price \"$1,099.999\" is not whole cents: type at most two decimals, as 1234.56."},
        {"12abc", "The unit price \"12abc\" is not an amount: type it as 1234.56 or $1,234.56."},
        {"1,5", "The unit price \"1,5\" is not an amount: type it as 1234.56 or $1,234.56."},
        {"1.2345x", "The unit price \"1.2345x\" is not an amount: type it as 1234.56 or $1,234.56."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vtl::notAnAmountText("unit price", c.text), c.refusal);
}
