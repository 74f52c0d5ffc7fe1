#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "CalcComponent.h"
#include "CalcWnd.h"
#include "KVIdentity.h"

namespace
{
    const juce::Colour invalid_colour(240, 128, 128);
    const juce::Colour close_colour(144, 238, 144);
    const juce::Colour drifted_colour(255, 255, 0);

    // Lets the editor's change and return messages reach the component.
    void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    }

    bool has_display()
    {
        return juce::Desktop::getInstance().getDisplays().displays.size() > 0;
    }

    // The calculator inside a parent of a fixed size, as the window holds it.
    class CalcComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            parent.setBounds(0, 0, 640, 85);
            parent.addAndMakeVisible(calc);
            calc.setBounds(parent.getLocalBounds());
            settle();
        }

        juce::TextEditor& editor() { return *dynamic_cast<juce::TextEditor*>(calc.findChildWithID("A")); }
        juce::Label& imperial() { return *dynamic_cast<juce::Label*>(calc.findChildWithID("B")); }
        juce::Label& metric() { return *dynamic_cast<juce::Label*>(calc.findChildWithID("C")); }

        void type(const juce::String& text)
        {
            editor().selectAll();
            editor().insertTextAtCaret(text);
            settle();
        }

        void press_return()
        {
            editor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            settle();
        }

        juce::Component parent;
        KVCalc::CalcComponent calc;
    };
}

TEST_F(CalcComponentTest, StartsWithTheSampleSumSelectedAndCalculated)
{
    EXPECT_EQ(editor().getText(), "1/2\" + 0.5 mm");
    EXPECT_EQ(editor().getHighlightedRegion(), juce::Range<int>(0, editor().getTotalNumChars()));
    EXPECT_EQ(metric().getText(), "12.70 mm + 0.50 mm = 13.20 mm");
    EXPECT_EQ(imperial().getText(), "1/2\" + 1/32\" = 17/32\"");
    EXPECT_EQ(metric().findColour(juce::Label::backgroundColourId), close_colour);
    EXPECT_EQ(imperial().findColour(juce::Label::backgroundColourId), close_colour);
    EXPECT_FALSE(editor().isColourSpecified(juce::TextEditor::backgroundColourId));

    EXPECT_EQ(editor().getBounds(), juce::Rectangle<int>(10, 10, 620, 30));
    EXPECT_EQ(imperial().getBounds(), juce::Rectangle<int>(10, 45, 300, 30));
    EXPECT_EQ(metric().getBounds(), juce::Rectangle<int>(315, 45, 315, 30));
}

TEST_F(CalcComponentTest, EachEditRecalculatesAndColoursTheResult)
{
    const struct
    {
        const char* input;
        bool valid;
        const char* metric;
        const char* imperial;
        juce::Colour metric_colour;
        juce::Colour imperial_colour;
    } cases[] = {
        {"3 + 4", true, "76.20 mm + 101.60 mm = 177.80 mm", "3\" + 4\" = 7\"", close_colour, close_colour},
        {"1 +2", false, "", "", {}, {}},
        {"150", true, "150.00 mm", "5 29/32\"", close_colour, close_colour},
        {"   ", false, "", "", {}, {}},
        {"0.2 mm + 0.2 mm + 0.2 mm", true, "0.20 mm + 0.20 mm + 0.20 mm = 0.60 mm", "0\" + 0\" + 0\" = 0\"",
         close_colour, drifted_colour},
        {"", false, "", "", {}, {}},
        {"1 + ", true, "25.40 mm + ", "1\" + ", close_colour, close_colour},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("input: '") + c.input + "'");
        type(c.input);
        EXPECT_EQ(editor().getText(), c.input);
        EXPECT_EQ(metric().getText(), c.metric);
        EXPECT_EQ(imperial().getText(), c.imperial);
        if (c.valid)
        {
            EXPECT_FALSE(editor().isColourSpecified(juce::TextEditor::backgroundColourId));
            EXPECT_EQ(metric().findColour(juce::Label::backgroundColourId), c.metric_colour);
            EXPECT_EQ(imperial().findColour(juce::Label::backgroundColourId), c.imperial_colour);
        }
        else
        {
            EXPECT_EQ(editor().findColour(juce::TextEditor::backgroundColourId), invalid_colour);
            EXPECT_FALSE(metric().isColourSpecified(juce::Label::backgroundColourId));
            EXPECT_FALSE(imperial().isColourSpecified(juce::Label::backgroundColourId));
        }
    }
}

TEST_F(CalcComponentTest, OnlyLengthCharactersGetIntoTheEditor)
{
    type("1a*b + 2xi\"cm");
    EXPECT_EQ(editor().getText(), "1 + 2i\"m");
}

// A dropped key leaves a text that is not what was typed, and often a valid sum of another length
// ("38.1 cm" would show 38.1 m): the editor shows it invalid, with no total, until the user deletes
// or replaces text; Return copies nothing meanwhile.
TEST_F(CalcComponentTest, AKeyTheEditorDropsLeavesTheTextInvalidUntilMended)
{
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"38.1 cm", "38.1 m"}, {"15,5", "155"}, {"1e2", "12"}, {"15'", "15"}, {"15½", "15"}, {"１２", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed: '") + c.typed + "'");
        editor().selectAll();
        editor().insertTextAtCaret({});
        for (const auto character : juce::String::fromUTF8(c.typed))
            editor().insertTextAtCaret(juce::String::charToString(character));
        settle();
        EXPECT_EQ(editor().getText(), juce::String::fromUTF8(c.shown));
        EXPECT_EQ(editor().findColour(juce::TextEditor::backgroundColourId), invalid_colour);
        EXPECT_EQ(metric().getText(), "");
        EXPECT_EQ(imperial().getText(), "");
        press_return();
        EXPECT_EQ(editor().getText(), juce::String::fromUTF8(c.shown));
    }

    // Deleting mends the text: it is read again.
    editor().selectAll();
    editor().insertTextAtCaret({});
    for (const char* key : {"3", "8", ".", "1", " ", "c", "m"})
        editor().insertTextAtCaret(key);
    settle();
    EXPECT_EQ(editor().findColour(juce::TextEditor::backgroundColourId), invalid_colour);
    editor().keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    editor().insertTextAtCaret("mm");
    settle();
    EXPECT_EQ(editor().getText(), "38.1 mm");
    EXPECT_FALSE(editor().isColourSpecified(juce::TextEditor::backgroundColourId));
    EXPECT_EQ(metric().getText(), "38.10 mm");

    // So does replacing the whole text.
    type("1e2");
    EXPECT_EQ(editor().findColour(juce::TextEditor::backgroundColourId), invalid_colour);
    type("1 + 1");
    EXPECT_FALSE(editor().isColourSpecified(juce::TextEditor::backgroundColourId));
    EXPECT_EQ(imperial().getText(), "1\" + 1\" = 2\"");
}

TEST_F(CalcComponentTest, ReturnPutsTheExactTotalIntoTheEditorAndOnTheClipboard)
{
    ASSERT_TRUE(has_display()) << "the clipboard needs a display: run under xvfb-run";

    press_return();
    EXPECT_EQ(editor().getText(), "13.2 mm");
    EXPECT_EQ(editor().getHighlightedRegion(), juce::Range<int>(0, editor().getTotalNumChars()));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "13.2 mm");
    EXPECT_EQ(metric().getText(), "13.20 mm");
    EXPECT_EQ(imperial().getText(), "17/32\"");

    type("1 + 1/2");
    press_return();
    EXPECT_EQ(editor().getText(), "1 1/2\"");
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "1 1/2\"");

    // Invalid input keeps its text; the clipboard keeps the last total.
    type("1 +2");
    press_return();
    EXPECT_EQ(editor().getText(), "1 +2");
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "1 1/2\"");
}

TEST(CalcWndTest, WindowIsTitledAndSizedForTheScreen)
{
    ASSERT_TRUE(has_display()) << "the window needs a display: run under xvfb-run";

    KVCalc::Wnd wnd;
    EXPECT_EQ(wnd.getName(), "Ostravik Calculator v" + juce::String(KV::get_version()));
    EXPECT_TRUE(wnd.isOnDesktop());
    EXPECT_TRUE(wnd.isVisible());
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(wnd.getWidth(), area.getWidth() / 2);
    EXPECT_EQ(wnd.getHeight(), 85);
    EXPECT_EQ(wnd.getBounds().getCentre().x, area.getCentre().x);
    ASSERT_NE(wnd.getContentComponent(), nullptr);
    EXPECT_NE(wnd.getContentComponent()->findChildWithID("A"), nullptr);
}
