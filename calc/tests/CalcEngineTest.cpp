#include <gtest/gtest.h>

#include "CalcEngine.h"
#include "VtlMeasurement.h"

namespace
{
    class CalcEngineTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Vtl::setMetricLimit(120.0); }
    };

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
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("input: '") + c.input + "'");
        const auto result = KVCalc::calculate(c.input);
        ASSERT_TRUE(result.valid);
        EXPECT_EQ(result.metric_line, c.metric);
        EXPECT_EQ(result.imperial_line, c.imperial);
        EXPECT_NEAR(result.exact_mm, c.exact_mm, 1e-9);
        EXPECT_NEAR(result.metric_mm, c.metric_mm, 1e-9);
        EXPECT_NEAR(result.imperial_mm, c.imperial_mm, 1e-9);
        EXPECT_EQ(result.metric_close, c.metric_close);
        EXPECT_EQ(result.imperial_close, c.imperial_close);
    }
}

TEST_F(CalcEngineTest, InputThatIsNoSumIsInvalid)
{
    for (const char* input : {"", "   ", "1 +2", "5 -2", "1 +", "abc", "1/3", "1 + x"})
    {
        const auto result = KVCalc::calculate(input);
        EXPECT_FALSE(result.valid) << "input: '" << input << "'";
        EXPECT_EQ(result.metric_line, "") << "input: '" << input << "'";
        EXPECT_EQ(result.imperial_line, "") << "input: '" << input << "'";
    }
}
