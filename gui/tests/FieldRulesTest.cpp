/*
 * Checks the pure display rules behind the GUI's input fields: which glow a field gets, how
 * shortcut words come off a typed length, which numbers pass, how text is scaled to a field, and
 * how heights and timestamps are formatted. Most tests walk a table of inputs and expected
 * results, and stream the inputs into the failure message so that the failing row can be found. No
 * window or message loop is started. The glow tests compare enumerators through a helper that
 * turns them into words.
 */
#include <gtest/gtest.h>

#include "FieldRules.h"
#include "KVLookAndFeel.h"

namespace
{
    // Callers wrap one side in std::string, so EXPECT_EQ compares characters instead of pointers
    // and a failure prints words such as "metric".
    const char* name(KV::Glow glow)
    {
        switch (glow)
        {
        case KV::Glow::none: return "none";
        case KV::Glow::metric: return "metric";
        case KV::Glow::focus: return "focus";
        case KV::Glow::changed: return "changed";
        case KV::Glow::invalid: return "invalid";
        }
        // Reached by a value outside the cases above; two different such values would both give
        // "?" and compare equal.
        return "?";
    }
}

TEST(GuiFieldRules, LabelGlowShowsChangedAndInvalidTextOnlyWhenItDiffersFromTheSavedText)
{
    // Equality with the saved text decides first; validity matters once the texts differ. An
    // emptied field counts as an ordinary change.
    struct
    {
        const char* shown;
        const char* saved;
        bool valid;
        KV::Glow expected;
    } cases[] = {
        {"abc", "abc", true, KV::Glow::none},
        {"abc", "abc", false, KV::Glow::none},  // saved text that is invalid still shows no glow
        {"abd", "abc", true, KV::Glow::changed},
        {"abd", "abc", false, KV::Glow::invalid},
        {"", "abc", true, KV::Glow::changed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(KV::label_glow(c.shown, c.saved, c.valid)), std::string(name(c.expected)))
            << "shown \"" << c.shown << "\" saved \"" << c.saved << "\" valid " << c.valid;
}

TEST(GuiFieldRules, MeasurementGlowIsCyanForMillimetresGreenForChangedInchesRedForBadText)
{
    // For an enabled field, changed text that is no measurement or is out of limits comes before
    // metric: "3700 mm" gives invalid despite its ending. With the field disabled that check drops
    // out, so "300 mm" stays metric even out of limits.
    struct
    {
        const char* shown;
        const char* saved;
        bool enabled;
        bool is_measurement;
        bool within_limits;
        KV::Glow expected;
    } cases[] = {
        {"300 mm", "300 mm", true, true, true, KV::Glow::metric},   // unchanged but metric
        {"12\"", "12\"", true, true, true, KV::Glow::none},
        {"300 mm", "12\"", true, true, true, KV::Glow::metric},     // changed, valid, metric
        {"20", "12\"", true, true, true, KV::Glow::changed},
        {"1/2", "12\"", true, true, false, KV::Glow::invalid},      // out of limits
        {"3700 mm", "12\"", true, true, false, KV::Glow::invalid},
        {"abc", "12\"", true, false, true, KV::Glow::invalid},
        {"abc", "12\"", false, false, true, KV::Glow::none},        // disabled: never red or green
        {"300 mm", "12\"", false, true, false, KV::Glow::metric},
        {"300 mm ", "12\"", true, true, true, KV::Glow::changed},   // the text itself must end in " mm"
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(KV::measurement_glow(c.shown, c.saved, c.enabled, c.is_measurement, c.within_limits)),
                  std::string(name(c.expected)))
            << "shown \"" << c.shown << "\" saved \"" << c.saved << "\" enabled " << c.enabled << " length "
            << c.is_measurement << " within " << c.within_limits;
}

TEST(GuiFieldRules, ShortcutWordsAreTakenOffTheEndOfALengthInTypedOrder)
{
    // Words leave the end until one belongs to the length: "15 x2 sh" leaves "15" and keeps x2
    // before sh. The unit mm is no shortcut. Runs of spaces shrink to one, even in " 381,5  TN",
    // where the comma keeps TN in the text.
    struct
    {
        const char* typed;
        const char* remaining;
        std::vector<std::string> shortcuts;
    } cases[] = {
        {"12 1/2 TN", "12 1/2", {"TN"}},
        {"15 x2 sh", "15", {"x2", "sh"}},
        {"TN", "", {"TN"}},
        {"300 mm", "300 mm", {}},
        {"", "", {}},
        {"  24   3/4  BX  ", "24 3/4", {"BX"}},
        {"abc def", "", {"abc", "def"}},
        // A decimal comma makes no code of a length: the text stays, and the field keeps it.
        {"381,5", "381,5", {}},
        {" 381,5  TN", "381,5 TN", {}},
        {"15,25\"", "15,25\"", {}},
        {"1,5 mm", "1,5 mm", {}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases)
    {
        const auto split = KV::split_shortcuts(c.typed);
        EXPECT_EQ(split.text, c.remaining) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(split.shortcuts, c.shortcuts) << "typed \"" << c.typed << "\"";
    }
}

TEST(GuiFieldRules, WholeNumberTextsAndOptionalLimits)
{
    // Empty text passes, so a caller that needs a number must test for emptiness itself.
    EXPECT_TRUE(KV::is_digits_only(""));
    EXPECT_TRUE(KV::is_digits_only("0123456789"));
    for (const char* bad : {"-3", "1.5", "12a", "1 2", "+1"})
        EXPECT_FALSE(KV::is_digits_only(bad)) << bad;

    EXPECT_TRUE(KV::is_within_optional_limits(-5, 0, 0));    // max <= min: no limits
    EXPECT_TRUE(KV::is_within_optional_limits(50, 10, 5));
    // Both ends belong to the range.
    EXPECT_TRUE(KV::is_within_optional_limits(1, 1, 10));
    EXPECT_TRUE(KV::is_within_optional_limits(10, 1, 10));
    EXPECT_FALSE(KV::is_within_optional_limits(10.01, 1, 10));
    EXPECT_FALSE(KV::is_within_optional_limits(0.99, 1, 10));
}

TEST(GuiFieldRules, FontFitTakesTheLargestFactorAtWhichTheLinesFit)
{
    // Every character is half the font height wide.
    const auto width_at = [](const std::string& line, float height) { return 0.5f * height * line.size(); };
    // At two characters a line the width never matters here (21 pixels at most against 200), so
    // the height alone decides.
    const std::vector<std::string> three = {"ab", "cd", "ef"};

    auto fit = KV::fit_font(three, 200, 50, 14, width_at);  // 1.5 … 1.1 need 69 … 52.2, 1.0 needs 48
    EXPECT_NEAR(fit.factor, 1.0f, 1e-5);
    EXPECT_NEAR(fit.height, 14.0f, 1e-4);
    EXPECT_EQ(fit.line_count, 3);

    // The expected heights follow lines × (font height + 2): 3 × (21 + 2) = 69, so an exact fit is
    // accepted.
    fit = KV::fit_font(three, 200, 69, 14, width_at);
    EXPECT_NEAR(fit.factor, 1.5f, 1e-5);
    EXPECT_NEAR(fit.height, 21.0f, 1e-4);

    // A line wider than the field counts twice: 12 characters at 14 × 1.5 = 126 pixels > 100.
    fit = KV::fit_font({"abcdefghijkl"}, 100, 46, 14, width_at);
    // Two counted lines need 2 × (21 + 2) = 46, again exactly the height given, so wrapping at 1.5
    // wins over one line at a smaller factor.
    EXPECT_EQ(fit.line_count, 2);
    EXPECT_NEAR(fit.factor, 1.5f, 1e-5);

    // Nothing fits: the last candidate (0.7) is used and the factor logged is the one below it.
    fit = KV::fit_font(three, 200, 10, 14, width_at);
    // Height and factor disagree in this case, so the height can't be recomputed from the factor.
    EXPECT_NEAR(fit.height, 14.0f * 0.7f, 1e-3);
    EXPECT_NEAR(fit.factor, 0.6f, 1e-5);
}

TEST(GuiLookAndFeel, FontAndRowHeights)
{
    // Font heights round up (20.1 gives 21). Rows stay at 20 up to a font height of 20, then
    // become the height plus 4, so the row jumps from 20 to 25.
    struct
    {
        float font;
        int font_height;
        int row_height;
    } cases[] = {{14.0f, 14, 20}, {21.3f, 22, 26}, {20.0f, 20, 20}, {20.1f, 21, 25}, {12.0f, 12, 20}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::font_height_for(c.font), c.font_height) << c.font;
        EXPECT_EQ(KV::row_height_for(KV::font_height_for(c.font)), c.row_height) << c.font;
    }
}

TEST(GuiLookAndFeel, TrimTimestamp)
{
    // The fraction goes before the midnight check, otherwise "00:00:00.5" would keep its time. The
    // cut at the point also applies to text that is no timestamp, such as "12.5".
    struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"2017-09-28 14:03:12.123456", "2017-09-28 14:03:12"},
        {"2017-09-28 00:00:00", "2017-09-28"},
        {"2017-09-28 00:00:00.5", "2017-09-28"},
        {"2017-09-28 14:03:12", "2017-09-28 14:03:12"},
        {"12.5", "12"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::trim_timestamp(c.text), c.expected) << c.text;
}
