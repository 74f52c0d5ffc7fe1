#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CalcEngine.h"
#include "VtlMeasurement.h"

namespace
{
    class CalcEngineTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Vtl::setMetricLimit(120.0); }
    };

    // The tolerance of a length in the table: a billionth, of a millimetre or of the length.
    double near(double mm) { return 1e-9 * std::max(1.0, std::fabs(mm)); }

    std::string joined(const std::vector<std::string>& tokens)
    {
        std::string text;
        for (const auto& token : tokens)
            text += "[" + token + "]";
        return text;
    }
}

TEST_F(CalcEngineTest, TokensSplitAtAnOperatorFollowedByABlank)
{
    const struct
    {
        const char* input;
        const char* tokens;
    } cases[] = {
        {"1/2\" + 0.5 mm", "[1/2\"][+][0.5 mm]"},
        {"5- 2", "[5][-][2]"},
        {"5 -2", "[5 -2]"},
        {"1 +2", "[1 +2]"},
        {"1 + ", "[1][+]"},
        {"1 +", "[1 +]"},
        {" - 1/2", "[-][1/2]"},
        {"1 1/2 - 3 mm + 2", "[1 1/2][-][3 mm][+][2]"},
        {"   ", "[]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(KVCalc::tokenize(c.input)), c.tokens) << "input: '" << c.input << "'";
}

TEST_F(CalcEngineTest, SumsAreWrittenInBothUnitsWithTheirTotals)
{
    const struct
    {
        const char* input;
        const char* metric;
        const char* imperial;
        double exact_mm;
        double metric_mm;
        double imperial_mm;
        bool metric_close;
        bool imperial_close;
    } cases[] = {
        // the sample the window starts with
        {"1/2\" + 0.5 mm", "12.70 mm + 0.50 mm = 13.20 mm", "1/2\" + 1/32\" = 17/32\"", 13.2, 13.2, 13.49375,
         true, true},
        // bare numbers up to the metric limit are inches, above it millimetres
        {"3 + 4", "76.20 mm + 101.60 mm = 177.80 mm", "3\" + 4\" = 7\"", 177.8, 177.8, 177.8, true, true},
        {"150", "150.00 mm", "5 29/32\"", 150.0, 150.0, 150.01875, true, true},
        {"5- 2", "127.00 mm - 50.80 mm = 76.20 mm", "5\" - 2\" = 3\"", 76.2, 76.2, 76.2, true, true},
        // a leading operator gives negative totals
        {"- 1/2", " - 12.70 mm", " - 1/2\"", -12.7, -12.7, -12.7, true, true},
        {"1/2 - 1", "12.70 mm - 25.40 mm = -12.70 mm", "1/2\" - 1\" = -12.7 mm", -12.7, -12.7, -12.7, true, true},
        // an operator still waiting for its operand
        {"1 + ", "25.40 mm + ", "1\" + ", 25.4, 25.4, 25.4, true, true},
        // rounding to 1/32 inch drifts away from the exact total
        {"0.2 mm + 0.2 mm + 0.2 mm", "0.20 mm + 0.20 mm + 0.20 mm = 0.60 mm", "0\" + 0\" + 0\" = 0\"", 0.6, 0.6, 0.0,
         true, false},
        // a slash alone is accepted but changes nothing
        {"/", " / ", " / ", 0.0, 0.0, 0.0, true, true},
        // an exact half of a step rounds away from zero, on the value typed
        {"15 1/32\" + 3/64\"", "381.79 mm + 1.19 mm = 382.98 mm", "15 1/32\" + 1/16\" = 15 3/32\"", 382.984375,
         382.98, 383.38125, true, true},
        {"7/8 + 5/8 + 63/64", "22.23 mm + 15.88 mm + 25.00 mm = 63.11 mm", "7/8\" + 5/8\" + 1\" = 2 1/2\"", 63.103125,
         63.11, 63.5, true, true},
        {"1/64", "0.40 mm", "1/32\"", 0.396875, 0.4, 0.79375, true, true},
        {"1/64 - 1/32", "0.40 mm - 0.79 mm = -0.39 mm", "1/32\" - 1/32\" = 0\"", -0.396875, -0.39, 0.0, true, true},
        {"1.005 mm", "1.01 mm", "1/32\"", 1.005, 1.01, 0.79375, true, true},
        // the metric line stays in millimetres past six whole digits
        {"999999.999999 mm", "1000000.00 mm", "39370 3/32\"", 999999.999999, 1000000.0, 1000000.38125, true, true},
        {"999999\" + 999999\"", "25399974.60 mm + 25399974.60 mm = 50799949.20 mm",
         "999999\" + 999999\" = 50799949.2 mm", 50799949.2, 50799949.2, 50799949.2, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("input: '") + c.input + "'");
        const auto result = KVCalc::calculate(c.input);
        ASSERT_TRUE(result.valid);
        EXPECT_EQ(result.metric_line, c.metric);
        EXPECT_EQ(result.imperial_line, c.imperial);
        EXPECT_NEAR(result.exact_mm, c.exact_mm, near(c.exact_mm));
        EXPECT_NEAR(result.metric_mm, c.metric_mm, near(c.metric_mm));
        EXPECT_NEAR(result.imperial_mm, c.imperial_mm, near(c.imperial_mm));
        EXPECT_EQ(result.metric_close, c.metric_close);
        EXPECT_EQ(result.imperial_close, c.imperial_close);
    }
}

// An input that is no sum says why: the first part that is no length, and what to type instead.
TEST_F(CalcEngineTest, InputThatIsNoSumIsInvalidAndSaysWhy)
{
    const std::string nothing = "Nothing to add up|type lengths such as 1/2\" + 0.5 mm";
    const std::string lengths = "type 12, 1 1/2\", 305 mm or 30.5 cm";
    const struct
    {
        const char* input;
        std::string why;
    } cases[] = {
        {"", nothing},
        {"   ", nothing},
        {"1 +2", "\"1 +2\" is not a length|put a blank after each + and -"},
        {"5 -2", "\"5 -2\" is not a length|put a blank after each + and -"},
        {"1 +", "\"1 +\" is not a length|put a blank after each + and -"},
        {"abc", "\"abc\" is not a length|" + lengths},
        {"1/3", "\"1/3\" is not a length|" + lengths},
        {"1 + x", "\"x\" is not a length|" + lengths},
        {"12abc", "\"12abc\" is not a length|" + lengths},
        {"15,5", "\"15,5\" is not a length|" + lengths},
        {"1e2", "\"1e2\" is not a length|" + lengths},
        {"15'", "\"15'\" is not a length|" + lengths},
        {"1 1/2 m", "\"1 1/2 m\" is not a length|" + lengths},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("input: '") + c.input + "'");
        const auto result = KVCalc::calculate(c.input);
        EXPECT_FALSE(result.valid);
        EXPECT_EQ(result.metric_line, "");
        EXPECT_EQ(result.imperial_line, "");
        EXPECT_EQ(result.problem + "|" + result.hint, c.why);
    }
}

// The calculator reads a length as kv does: centimetres too, with or without a blank before the unit.
TEST_F(CalcEngineTest, CentimetresAreReadAsKvReadsThem)
{
    const struct
    {
        const char* input;
        double exact_mm;
    } cases[] = {{"39.4cm", 394.0}, {"39.4 cm", 394.0}, {"2.5cm + 1/2\"", 37.7}, {"100 cm - 1000 mm", 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("input: '") + c.input + "'");
        double kv_mm = 0.0;
        const auto result = KVCalc::calculate(c.input);
        ASSERT_TRUE(result.valid);
        EXPECT_TRUE(result.problem.empty() && result.hint.empty());
        EXPECT_NEAR(result.exact_mm, c.exact_mm, near(c.exact_mm));
        if (Vtl::measurementToMm(c.input, kv_mm))
            EXPECT_NEAR(result.exact_mm, kv_mm, near(kv_mm)) << "a single length reads as kv reads it";
    }
}
