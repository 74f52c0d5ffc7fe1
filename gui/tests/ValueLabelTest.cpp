#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "MeasurementCallOut.h"
#include "MeasurementLabel.h"
#include "OrderBubble.h"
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
    field.known_shortcut = [](const std::string& word) { return word == "TN" || word == "x2" || word == "sh"; };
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
        // A word that is no code keeps the whole text as typed, to be refused: the length before it
        // is not taken for what was typed.
        {"abc", "abc", {}},
        {"15 1/2 1/4", "15 1/2 1/4", {}},
        {"15 1/2 + 1/4", "15 1/2 + 1/4", {}},
        {"15 3/128", "15 3/128", {}},
        {"15 3/0", "15 3/0", {}},
        {"30 X9", "30 X9", {}},
        {"12 1/2 TN X9", "12 1/2 TN X9", {}},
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
    } cases[] = {{"", false, 0},          {"0", false, 0},       {"12", true, 12},      {"12a", false, 0},
                 {"-3", false, 0},         {"1.5", false, 0},     {"9999", true, 9999},  {"10000", false, 0},
                 {" 12 ", true, 12},       {"1,5", false, 0},     {"1e2", false, 0},     {"2x", false, 0},
                 {"4294967297", false, 0}, {"1234567", false, 0}, {"１２", false, 0}};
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
        {"1.5", "", "2.50", "2.5"},  {"1.5", "", "10", "10.0"},   {"3", "", "1234567", "1234567"},
        {"3", " %", "10", "10 %"},   {"1.5", " %", "10", "10.0 %"}, {"3", "", "", "0"},
        {"1.5", "", "", "0.0"},      {"3", " %", "10 %", "10 %"},   {"1.5", "", " 12 ", "12.0"},
        // Text that is no number of the field's kind stays as typed: nothing of it is taken.
        {"3", "", "2.6", "2.6"},     {"3", " ea", "abc", "abc"},    {"1.5", "", "1,5", "1,5"},
        {"1.5", "", "1e2", "1e2"},   {"1.5", "", "2x", "2x"},       {"3", "", "-1", "-1"},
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
    decimal.set_limits(5, 5);  // max <= min: the default limits, which have no negatives
    decimal.set_text("-3");
    EXPECT_FALSE(decimal.is_valid());
    decimal.set_text("1234567.891");
    EXPECT_TRUE(decimal.is_valid());
    EXPECT_DOUBLE_EQ(decimal.get_value(), 1234567.891);
    decimal.set_limits(-10, 10);
    decimal.set_text("-3");
    EXPECT_TRUE(decimal.is_valid());
    for (const char* typed : {"x", "1,5", "1e2", "inf", "nan", "(5)", "95%", "2 in", "1.5.", "-11"})
    {
        decimal.set_text(typed);
        EXPECT_FALSE(decimal.is_valid()) << typed;
        EXPECT_DOUBLE_EQ(decimal.get_value(), 0.0) << typed;
        EXPECT_EQ(decimal.refusal("hours"), "The hours \"" + std::string(typed) + "\" is not a number from -10 to 10: type it as 12 or 12.5.");
    }
    // A saved value is written back exactly, not as its text reads.
    decimal.set_limits(0, 0);
    decimal.set_default_value(1.0 / 3.0);
    EXPECT_EQ(decimal.getText(), "0.333333");
    EXPECT_DOUBLE_EQ(decimal.get_value(), 1.0 / 3.0);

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
        double value;
    } cases[] = {{"", "$0.00", 0},
                 {"1234.5", "$1,234.50", 1234.5},
                 {"$1,234.56", "$1,234.56", 1234.56},
                 {"-5", "-$5.00", -5},
                 {"12.34", "$12.34", 12.34},
                 {"12.340", "$12.34", 12.34},
                 // Text that is no amount as a whole, or no whole cents, stays as typed, invalid, and
                 // reads as nothing.
                 {"2.675", nullptr, 0},
                 {"abc", nullptr, 0},
                 {"12abc", nullptr, 0},
                 {"7 dollars", nullptr, 0},
                 {"1.234,56", nullptr, 0},
                 {"1,5", nullptr, 0},
                 {"27,50", nullptr, 0},
                 {"$27junk.5", nullptr, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        KV::PriceLabel price;
        ChangeCounter counter;
        price.addListener(&counter);
        price.set_text(c.typed);
        counter.changes = 0;
        price.focusLost(lost);
        EXPECT_EQ(price.getText(), c.shown != nullptr ? c.shown : c.typed);
        EXPECT_GE(counter.changes, 1);
        EXPECT_EQ(price.is_valid(), c.shown != nullptr);
        EXPECT_EQ(price.holds_amount(), c.shown != nullptr);
        EXPECT_DOUBLE_EQ(price.get_value(), c.value);
        const std::string why = std::string(c.typed) == "2.675"
                                    ? "\" is not whole cents: type at most two decimals, as 1234.56."
                                    : "\" is not an amount: type it as 1234.56 or $1,234.56.";
        EXPECT_EQ(price.refusal("cost"), c.shown != nullptr ? std::string() : std::string("The cost \"") + c.typed + why);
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

// A length shown in the order's display is rounded to its fractions: read back, 400 mm shown as
// 15 3/4" would be 400.05. While the field shows its saved text, however it got there (left with TAB,
// its editor opened and closed, the same text typed again, a commit), its value is the saved length
// exactly and the text stays; only a text that differs is read as a length.
TEST_F(GuiValueLabel, ALengthNobodyChangedKeepsItsSavedMillimetresExactly)
{
    const struct
    {
        int mode;
        double mm;
    } cases[] = {{2, 400.0}, {2, 300.0}, {2, 1000.0}, {4, 381.794}, {2, 152.4}, {2, 609.6}, {2, -12.3}, {2, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mm << " mm, display mode " << c.mode);
        FakeOrderEditor editor;
        editor.length_mode = c.mode;
        FakeTab tab(editor, "solid");
        KV::MeasurementLabel field;
        tab.get_canvas().addAndMakeVisible(field);
        field.shortcuts_enabled = true;
        field.set_limits(25.4, 3657.6);
        // What the field's listeners read when they are told of its text (a line reads its lengths
        // then, and a leave always tells them, changed or not).
        struct ValuesHeard : juce::Label::Listener
        {
            KV::MeasurementLabel& field;
            std::vector<double> values;
            explicit ValuesHeard(KV::MeasurementLabel& f) : field(f) {}
            void labelTextChanged(juce::Label*) override { values.push_back(field.get_value()); }
        } heard(field);
        field.addListener(&heard);
        field.set_default_value(c.mm);
        const auto saved = field.getText();
        EXPECT_EQ(field.get_value(), c.mm);

        const struct
        {
            const char* what;
            std::function<void()> step;
            /// The field was left: its listeners are told of it.
            bool left;
        } steps[] = {
            {"left with TAB", [&] { field.focusLost(lost); }, true},
            {"editor opened and closed", [&] { field.showEditor(); field.hideEditor(false); field.focusLost(lost); }, true},
            {"editor opened and escaped", [&] { field.showEditor(); field.hideEditor(true); field.focusLost(lost); }, true},
            {"the saved text typed again", [&] { field.set_text(saved + " "); field.focusLost(lost); }, true},
            {"committed after a save", [&] { field.commit_text(); }, false},
        };
        for (const auto& [what, step, left] : steps)
        {
            heard.values.clear();
            step();
            if (left)
            {
                EXPECT_FALSE(heard.values.empty()) << what << ": the listeners were not told";
            }
            std::string values;
            for (const double mm : heard.values)
                values += " " + juce::String(mm, 6).toStdString();
            for (const double mm : heard.values)
                EXPECT_EQ(mm, c.mm) << what << ": the listeners read" << values;
            EXPECT_EQ(field.getText(), saved) << what;
            EXPECT_EQ(field.get_value(), c.mm) << what;
            EXPECT_TRUE(field.line_field("length").as_loaded) << what;
        }

        // A length typed is read from its text; the saved text brings the saved length back.
        field.set_text("16");
        field.focusLost(lost);
        EXPECT_EQ(field.get_value(), 406.4);
        EXPECT_FALSE(field.line_field("length").as_loaded);
        field.set_text(saved);
        EXPECT_EQ(field.get_value(), c.mm);
        field.removeListener(&heard);
    }
}

// A group's size box (the call-out of a new group's height or width) reopens on a text that is no
// length; a bubble at the group says why, naming the field and the text. A length, or the size left
// as it was shown, is taken without a word.
TEST_F(GuiValueLabel, ACallOutLengthThatIsNoLengthIsRefusedWithABubbleNamingTheField)
{
    struct Case
    {
        const char* typed;
        bool refused;
    };
    const Case cases[] = {{"24x", true},       {"15,5", true},    {"1 1/2 1/4", true},
                          {"", true},          {"1234567", true}, {"15 1/128", true},
                          {"24 1/2", false},   {"380 mm", false}, {"  30  ", false}};
    std::vector<std::string> bubbles;
    juce::Component* pointed_at = nullptr;
    const auto previous = KV::set_bubble_recorder([&](juce::Component& target, const juce::String& text) {
        pointed_at = &target;
        bubbles.push_back(text.toStdString());
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        bubbles.clear();
        pointed_at = nullptr;
        juce::Component group;
        KV::MeasurementCallOutField field(762.0);
        field.set_text(c.typed);
        EXPECT_EQ(KV::refuse_call_out_length(field, "group height", group), c.refused);
        if (c.refused)
        {
            ASSERT_EQ(bubbles.size(), 1u);
            EXPECT_EQ(bubbles.front(), std::string("The group height \"") + c.typed
                                           + "\" is not a length (type it as 1 1/2, 1.5\" or 38 mm).");
            EXPECT_EQ(pointed_at, &group);
        }
        else
            EXPECT_TRUE(bubbles.empty());
    }
    KV::MeasurementCallOutField untouched(762.0);
    EXPECT_FALSE(KV::refuse_call_out_length(untouched, "group width", untouched));
    KV::set_bubble_recorder(previous);
}

// A length typed with a decimal comma (a keypad's decimal key) is no code: the field keeps the text,
// glows invalid and reads no length, so that its line is refused naming what was typed.
TEST_F(GuiValueLabel, ALengthWithADecimalCommaStaysAsTyped)
{
    for (const char* typed : {"381,5", "381,5 TN", "15,25\""})
    {
        SCOPED_TRACE(std::string("typed \"") + typed + "\"");
        FakeOrderEditor editor;
        FakeTab tab(editor, "doors");
        KV::MeasurementLabel field;
        tab.get_canvas().addAndMakeVisible(field);
        field.shortcuts_enabled = true;
        field.set_limits(25.4, 3657.6);
        field.set_default_value(300.0);
        field.set_text(typed);
        field.focusLost(lost);
        EXPECT_EQ(field.getText(), typed);
        EXPECT_TRUE(field.shortcuts.empty());
        EXPECT_FALSE(field.is_valid());
        const auto line = field.line_field("width");
        EXPECT_EQ(line.shown, typed);
        EXPECT_TRUE(line.unreadable);
        EXPECT_EQ(KV::line_problem_text("doors", 1, {line}, ""), std::string("doors: line 1 (") + typed
                                                                      + ") is incomplete: width 1\" to 144\" (a bare "
                                                                        "number up to 120 is inches, above it "
                                                                        "millimetres).");
    }
}

// A length followed by a word that is no code stays whole and is refused naming that word, not the
// range, which the length itself keeps; a bare number is read as the range text says.
TEST_F(GuiValueLabel, ALineRefusalNamesTheWordThatIsNoCodeAndHowABareNumberIsRead)
{
    const struct
    {
        const char* typed;
        const char* problem; // after "doors: line 1 (<typed>) is "
    } cases[] = {
        {"900mm S1S11 PA", "incomplete: \"S1S11\" after the length is no code."},
        {"900mm S1S11 XX", "incomplete: \"S1S11\", \"XX\" after the length are no codes."},
        {"35 1/2 PA S2", "incomplete: \"S2\" after the length is no code."},
        {"S1S11 PA", "incomplete: length 1\" to 144\" (a bare number up to 120 is inches, above it millimetres)."},
        {"144", ""},
        {"145\"", "out of range: length 1\" to 144\" (a bare number up to 120 is inches, above it millimetres)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        FakeOrderEditor editor;
        FakeTab tab(editor, "doors");
        KV::MeasurementLabel field;
        tab.get_canvas().addAndMakeVisible(field);
        field.shortcuts_enabled = true;
        field.known_shortcut = [](const std::string& word) { return word == "PA" || word == "S1S"; };
        field.set_limits(25.4, 3657.6);
        field.set_text(c.typed);
        field.focusLost(lost);
        const auto line = field.line_field("length");
        if (*c.problem == '\0')
        {
            EXPECT_TRUE(line.valid);
            EXPECT_DOUBLE_EQ(field.get_value(), 144.0) << "a bare 144 is millimetres";
            continue;
        }
        EXPECT_EQ(KV::line_problem_text("doors", 1, {line}, ""),
                  std::string("doors: line 1 (") + c.typed + ") is " + c.problem);
    }
}

// The window lost the keyboard to another program, or another window of this one took it (a box, the
// keyboard-shortcuts window), while a length was half typed: the field keeps its editor and what was
// typed, and the keys typed once the window has the keyboard back go on into it. TAB then takes the
// whole length.
TEST_F(GuiValueLabel, ALengthHalfTypedStaysOpenWhileTheWindowIsAway)
{
    KV::test::FocusWindow other_window;
    juce::Component other_field;
    other_field.setBounds(10, 10, 50, 20);
    other_field.setWantsKeyboardFocus(true);
    other_window.addAndMakeVisible(other_field);
    struct Way
    {
        const char* what;
        std::function<void(KV::test::FocusWindow&)> away;
        std::function<void(KV::test::FocusWindow&, KV::MeasurementLabel&)> back;
    };
    const Way ways[] = {
        {"another program", [](KV::test::FocusWindow& window) { window.getPeer()->handleFocusLoss(); },
         [](KV::test::FocusWindow& window, KV::MeasurementLabel&) { window.getPeer()->handleFocusGain(); }},
        {"another window of this program", [&](KV::test::FocusWindow&) { other_field.grabKeyboardFocus(); },
         [](KV::test::FocusWindow&, KV::MeasurementLabel& field) {
             // As the window that had the keyboard gives it back when it closes.
             if (auto* editor = field.getCurrentTextEditor())
                 editor->grabKeyboardFocus();
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.what);
        KV::test::FocusWindow window;
        KV::MeasurementLabel field(152.4);
        KV::MeasurementLabel next;
        field.setBounds(10, 10, 100, 20);
        next.setBounds(10, 40, 100, 20);
        window.addAndMakeVisible(field);
        window.addAndMakeVisible(next);
        KV::edit_with_keyboard(field);
        auto type = [&](char c) {
            window.press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
            KV::test::run_messages(20);
        };
        type('3');
        ASSERT_EQ(field.get_shown_text(), "3");

        way.away(window);
        KV::test::run_messages();
        EXPECT_FALSE(field.hasKeyboardFocus(true));
        ASSERT_NE(field.getCurrentTextEditor(), nullptr) << "the editor stayed open";
        EXPECT_EQ(field.get_shown_text(), "3");

        way.back(window, field);
        KV::test::run_messages();
        ASSERT_NE(field.getCurrentTextEditor(), nullptr);
        EXPECT_TRUE(field.getCurrentTextEditor()->hasKeyboardFocus(false)) << "the typing goes on in the field";
        type('2');
        window.press(juce::KeyPress(juce::KeyPress::tabKey));
        KV::test::run_messages();
        EXPECT_EQ(field.getCurrentTextEditor(), nullptr);
        EXPECT_EQ(field.getText(), "32\"");
        EXPECT_DOUBLE_EQ(field.get_value(), 812.8);
    }
}
