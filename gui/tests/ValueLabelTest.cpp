#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "MeasurementLabel.h"
#include "NumericLabel.h"
#include "PriceLabel.h"
#include "QuantityLabel.h"

using KV::test::FakeOrderEditor;
using KV::test::FakeTab;

namespace
{
    const auto lost = juce::Component::focusChangedDirectly;

    using KV::test::ChangeCounter;

    const char* glow_name(const juce::ImageEffectFilter* effect)
    {
        if (effect == nullptr) return "none";
        if (effect == &KV::glow_metric) return "metric";
        if (effect == &KV::glow_focus) return "focus";
        if (effect == &KV::glow_changed) return "changed";
        if (effect == &KV::glow_invalid) return "invalid";
        return "?";
    }

    class GuiValueLabel : public ::testing::Test
    {
    protected:
        void SetUp() override { KV::test::ensure_look_and_feel(); }
    };
}

TEST_F(GuiValueLabel, MeasurementShortcutsAreTakenOffAndTheLengthRewrittenOnFocusLoss)
{
    FakeOrderEditor editor;
    editor.length_mode = 2;  // always inches
    FakeTab tab(editor, "doors");
    KV::MeasurementLabel field;
    tab.get_canvas().addAndMakeVisible(field);
    field.shortcuts_enabled = true;
    ChangeCounter counter;
    field.addListener(&counter);

    struct
    {
        const char* typed;
        const char* shown;
        std::vector<std::string> shortcuts;
    } cases[] = {
        {"12 1/2 TN", "12 1/2\"", {"TN"}},
        {"15 x2 sh", "15\"", {"x2", "sh"}},
        {"TN", "", {"TN"}},
        {"300 mm", "11 13/16\"", {}},  // clears the shortcuts of the previous loss
        {"12\"", "12\"", {}},          // unchanged text: the listeners still hear of it
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases)
    {
        field.set_text(c.typed);
        counter.changes = 0;
        field.focusLost(lost);
        EXPECT_EQ(field.getText(), c.shown) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(field.shortcuts, c.shortcuts) << "typed \"" << c.typed << "\"";
        EXPECT_GE(counter.changes, 1) << "typed \"" << c.typed << "\"";
    }

    field.shortcuts_enabled = false;
    field.set_text("12 TN");
    field.focusLost(lost);
    EXPECT_EQ(field.getText(), "12 TN");  // not a length: kept as typed
    EXPECT_EQ(field.getComponentEffect(), &KV::glow_invalid);
    field.removeListener(&counter);
}

TEST_F(GuiValueLabel, MeasurementLimitsDecideTheGlow)
{
    KV::MeasurementLabel field(304.8);  // saved as 12"
    EXPECT_EQ(field.getText(), "12\"");
    EXPECT_EQ(field.getComponentEffect(), nullptr);
    field.set_limits(25.4, 3657.6);

    struct
    {
        const char* typed;
        const char* glow;
    } cases[] = {
        {"1/2", "invalid"}, {"20", "changed"}, {"3700 mm", "invalid"}, {"300 mm", "metric"},
        {"12\"", "none"},   {"abc", "invalid"}, {"1 in", "changed"},    {"25.4 mm", "metric"},
    };
    for (const auto& c : cases)
    {
        field.set_text(c.typed);
        EXPECT_STREQ(glow_name(field.getComponentEffect()), c.glow) << c.typed;
    }

    field.set_text("1/2");
    EXPECT_FALSE(field.is_valid());
    EXPECT_TRUE(field.is_valid(false));
    EXPECT_DOUBLE_EQ(field.get_value(), 12.7);
    for (auto limits : {std::pair<double, double>{10, 5}, {-1, 5}})
    {
        field.set_limits(25.4, 3657.6);
        field.set_limits(limits.first, limits.second);
        EXPECT_TRUE(field.is_within_limits()) << limits.first << ", " << limits.second;
        EXPECT_EQ(field.getComponentEffect(), &KV::glow_changed) << limits.first << ", " << limits.second;
    }

    field.set_text("abc");
    EXPECT_DOUBLE_EQ(field.get_value(), 0.0);
    field.set_text(" 300 mm ");
    EXPECT_TRUE(field.is_mm_text());
    EXPECT_FALSE(field.is_inches_text());
    field.set_text("3\"");
    EXPECT_TRUE(field.is_inches_text());

    // A saved length in millimetres glows cyan although unchanged.
    KV::MeasurementLabel metric(10.0);
    EXPECT_EQ(metric.getText(), "10 mm");
    EXPECT_EQ(metric.getComponentEffect(), &KV::glow_metric);
}

TEST_F(GuiValueLabel, DisabledMeasurementShowsOnlyTheMetricGlow)
{
    juce::Component canvas;
    KV::MeasurementLabel field(304.8);
    canvas.addAndMakeVisible(field);
    canvas.setEnabled(false);
    for (const char* typed : {"20", "abc", "1/2"})
    {
        field.set_text(typed);
        EXPECT_EQ(field.getComponentEffect(), nullptr) << typed;
    }
    field.set_text("300 mm");
    EXPECT_EQ(field.getComponentEffect(), &KV::glow_metric);
}

TEST_F(GuiValueLabel, NumericAcceptsOnlyDigitsWithinItsLimits)
{
    KV::NumericLabel count;
    count.set_default_value(12);
    count.set_limits(1, 9999);
    struct
    {
        const char* typed;
        bool valid;
        int value;
    } cases[] = {{"", false, 0},   {"0", false, 0},   {"12", true, 12},   {"12a", false, 12},
                 {"-3", false, -3}, {"1.5", false, 1}, {"9999", true, 9999}, {"10000", false, 10000}};
    for (const auto& c : cases)
    {
        count.set_text(c.typed);
        EXPECT_EQ(count.is_valid(), c.valid) << "\"" << c.typed << "\"";
        EXPECT_EQ(count.get_value(), c.value) << "\"" << c.typed << "\"";
    }

    count.set_text(" 12 ");  // compared trimmed with the saved text
    EXPECT_EQ(count.getComponentEffect(), nullptr);
    count.set_text("13");
    EXPECT_EQ(count.getComponentEffect(), &KV::glow_changed);
    count.set_text("x");
    EXPECT_EQ(count.getComponentEffect(), &KV::glow_invalid);
    count.set_value(7);
    EXPECT_EQ(count.getText(), "7");
}

TEST_F(GuiValueLabel, QuantityRewritesItsNumberOnFocusLoss)
{
    struct
    {
        const char* built_with;
        const char* suffix;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"1.5", "", "2.50", "2.5"},  {"1.5", "", "10", "10.0"},   {"3", "", "2.6", "3"},
        {"3", " %", "10", "10 %"},   {"1.5", " %", "10", "10.0 %"}, {"3", "", "", "0"},
        {"1.5", "", "", "0.0"},      {"3", " %", "10 %", "10 %"},   {"3", " ea", "abc", "abc ea"},
    };
    for (const auto& c : cases)
    {
        KV::QuantityLabel field(c.built_with);
        field.set_suffix(c.suffix);
        ChangeCounter counter;
        field.addListener(&counter);
        field.set_text(c.typed);
        counter.changes = 0;
        field.focusLost(lost);
        EXPECT_EQ(field.getText(), c.shown) << "built with " << c.built_with << ", typed \"" << c.typed << "\"";
        EXPECT_GE(counter.changes, 1) << "built with " << c.built_with << ", typed \"" << c.typed << "\"";
        field.removeListener(&counter);
    }
}

TEST_F(GuiValueLabel, QuantityValuesLimitsAndSavedValues)
{
    KV::QuantityLabel whole("3");
    EXPECT_TRUE(whole.is_integer_only());
    whole.set_suffix(" %");
    whole.set_default_value(5);
    EXPECT_EQ(whole.getText(), "5 %");
    EXPECT_EQ(whole.getComponentEffect(), nullptr);
    whole.set_value(2.7);  // cut toward zero
    EXPECT_EQ(whole.getText(), "2 %");
    EXPECT_EQ(whole.get_int_value(), 2);
    EXPECT_EQ(whole.getComponentEffect(), &KV::glow_changed);

    KV::QuantityLabel decimal;
    EXPECT_TRUE(decimal.allows_decimals());
    decimal.set_default_value(2.25);
    EXPECT_EQ(decimal.getText(), "2.25");
    EXPECT_EQ(decimal.getComponentEffect(), nullptr);
    decimal.set_value(4);
    EXPECT_EQ(decimal.getText(), "4.0");
    EXPECT_DOUBLE_EQ(decimal.get_value(), 4.0);

    decimal.set_limits(1, 10);
    decimal.set_text("0.5");
    EXPECT_FALSE(decimal.is_valid());
    EXPECT_EQ(decimal.getComponentEffect(), &KV::glow_invalid);
    decimal.set_text("10");
    EXPECT_TRUE(decimal.is_valid());
    decimal.set_limits(5, 5);  // max <= min: no limits
    decimal.set_text("-3");
    EXPECT_TRUE(decimal.is_valid());
    decimal.set_text("x");
    EXPECT_FALSE(decimal.is_valid());

    decimal.integers_only();
    EXPECT_TRUE(decimal.is_integer_only());
    decimal.allow_decimals();
    EXPECT_TRUE(decimal.allows_decimals());
}

TEST_F(GuiValueLabel, PriceIsRewrittenAsMoney)
{
    struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"", "$0.00"}, {"1234.5", "$1,234.50"}, {"$1,234.50", "$1,234.50"}, {"abc", "$0.00"}, {"-5", "-$5.00"}};
    for (const auto& c : cases)
    {
        KV::PriceLabel price;
        ChangeCounter counter;
        price.addListener(&counter);
        price.set_text(c.typed);
        counter.changes = 0;
        price.focusLost(lost);
        EXPECT_EQ(price.getText(), c.shown) << "\"" << c.typed << "\"";
        EXPECT_GE(counter.changes, 1) << "\"" << c.typed << "\"";
        price.removeListener(&counter);
    }

    KV::PriceLabel price;
    EXPECT_TRUE(price.is_integer_only());
    price.set_default_value(12.5);
    EXPECT_EQ(price.getText(), "$12.50");
    EXPECT_EQ(price.getComponentEffect(), nullptr);
    // A whole-number amount loads as money and does not count as a change.
    price.set_default_value(0);
    EXPECT_EQ(price.getText(), "$0.00");
    EXPECT_EQ(price.getComponentEffect(), nullptr);
    price.set_default_value(12.5);
    price.set_value(3.333);
    EXPECT_EQ(price.getText(), "$3.33");
    EXPECT_DOUBLE_EQ(price.get_value(), 3.33);
    EXPECT_EQ(price.getComponentEffect(), &KV::glow_changed);
    price.set_text("abc");
    EXPECT_FALSE(price.is_valid());
    EXPECT_DOUBLE_EQ(price.get_value(), 0.0);
    price.set_limits(0, 100);
    price.set_text("$150");
    EXPECT_FALSE(price.is_valid());
    price.set_text("$99.99");
    EXPECT_TRUE(price.is_valid());
}
