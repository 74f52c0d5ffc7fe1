/*
 * Drives the calculator's view as a user would: text and the Return key go into the editor, and
 * the checks read the texts, colours and bounds that result. The fixture reaches the editor and
 * the labels by the component IDs "A", "B" and "C", which the view's constructor sets. The
 * component answers through posted messages, so each helper that acts on the editor ends by
 * running the message loop. The clipboard and window tests first assert that there is a display.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "CalcComponent.h"
#include "CalcWnd.h"
#include "KVIdentity.h"

namespace
{
    // These repeat the values in CalcComponent.cpp, where they are local to the file, so a changed
    // colour has to be changed in both places.
    const juce::Colour invalid_colour(240, 128, 128);
    const juce::Colour close_colour(144, 238, 144);
    const juce::Colour drifted_colour(255, 255, 0);

    // Lets the editor's change and return messages reach the component.
    void settle()
    {
        // Runs the message loop for 30 milliseconds. A check made before this would still see the
        // result of the previous text.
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
            // The height is the window's own, 3 * 25 + 10 = 85. The settle() below lets the sample
            // sum be calculated before a test body starts.
            parent.setBounds(0, 0, 640, 85);
            parent.addAndMakeVisible(calc);
            calc.setBounds(parent.getLocalBounds());
            settle();
        }

        // The three lookups dereference what they find, so the IDs here must match those in the
        // constructor.
        juce::TextEditor& editor() { return *dynamic_cast<juce::TextEditor*>(calc.findChildWithID("A")); }
        juce::Label& imperial() { return *dynamic_cast<juce::Label*>(calc.findChildWithID("B")); }
        juce::Label& metric() { return *dynamic_cast<juce::Label*>(calc.findChildWithID("C")); }

        void type(const juce::String& text)
        {
            // With everything selected the insertion replaces the old text, and an empty string
            // simply clears the editor.
            editor().selectAll();
            editor().insertTextAtCaret(text);
            settle();
        }

        void press_return()
        {
            // Hands the key straight to the editor, so the test does not depend on which window
            // has the keyboard focus.
            editor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            settle();
        }

        // Declared before the calculator so that it is destroyed after it: the child can still
        // detach itself from a living parent.
        juce::Component parent;
        KVCalc::CalcComponent calc;
    };
}

TEST_F(CalcComponentTest, StartsWithTheSampleSumSelectedAndCalculated)
{
    EXPECT_EQ(editor().getText(), "1/2\" + 0.5 mm");
    EXPECT_EQ(editor().getHighlightedRegion(), juce::Range<int>(0, editor().getTotalNumChars()));
    EXPECT_EQ(metric().getText(), "12.70 mm + 0.50 mm = 13.20 mm");
    // 0.5 mm is more than half of a 1/32 inch step (0.79375 mm), so it rounds up to one whole
    // step.
    EXPECT_EQ(imperial().getText(), "1/2\" + 1/32\" = 17/32\"");
    EXPECT_EQ(metric().findColour(juce::Label::backgroundColourId), close_colour);
    EXPECT_EQ(imperial().findColour(juce::Label::backgroundColourId), close_colour);
    EXPECT_FALSE(editor().isColourSpecified(juce::TextEditor::backgroundColourId));

    // The rows are 25 + 5 = 30 high, and the second starts at 10 + 30 + 5 = 45. The left line ends
    // at (640 - 20) / 2 = 310; the right one starts 5 further on and ends at 630, level with the
    // editor.
    EXPECT_EQ(editor().getBounds(), juce::Rectangle<int>(10, 10, 620, 30));
    EXPECT_EQ(imperial().getBounds(), juce::Rectangle<int>(10, 45, 300, 30));
    EXPECT_EQ(metric().getBounds(), juce::Rectangle<int>(315, 45, 315, 30));
}

TEST_F(CalcComponentTest, EachEditRecalculatesAndColoursTheResult)
{
    // The rows share one component and alternate between valid and invalid, so each also checks
    // that the colours of the row before are gone. In an invalid row the metric column holds the
    // hint, the imperial column the problem, and the colours are not used.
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
        {"1 +2", false, "put a blank after each + and -", "\"1 +2\" is not a length", {}, {}},
        {"150", true, "150.00 mm", "5 29/32\"", close_colour, close_colour},
        {"   ", false, "type lengths such as 1/2\" + 0.5 mm", "Nothing to add up", {}, {}},
        {"0.2 mm + 0.2 mm + 0.2 mm", true, "0.20 mm + 0.20 mm + 0.20 mm = 0.60 mm", "0\" + 0\" + 0\" = 0\"",
         close_colour, drifted_colour},
        {"", false, "type lengths such as 1/2\" + 0.5 mm", "Nothing to add up", {}, {}},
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
            // Asks whether the editor has a colour of its own; none means that the red was removed
            // and the look-and-feel's background applies again.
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

// The editor keeps every key typed, so that it shows what was typed: a text that is no sum shows red,
// and the result lines say why; a length kv takes (centimetres too) is taken. Return copies nothing
// while the text is red.
TEST_F(CalcComponentTest, EveryKeyStaysAndARedTextSaysWhy)
{
    // The table keeps pointers into this string, so it has to outlive the rows. It also marks the
    // red rows in the loop below.
    const std::string lengths = "type 12, 1 1/2\", 305 mm or 30.5 cm";
    const struct
    {
        const char* typed;
        const char* metric;   // the hint when red
        const char* imperial; // what is wrong when red
    } cases[] = {
        {"12abc", lengths.c_str(), "\"12abc\" is not a length"},
        {"15,5", lengths.c_str(), "\"15,5\" is not a length"},
        {"1e2", lengths.c_str(), "\"1e2\" is not a length"},
        {"15'", lengths.c_str(), "\"15'\" is not a length"},
        {"15½", lengths.c_str(), "\"15½\" is not a length"},
        {"１２", lengths.c_str(), "\"１２\" is not a length"},
        {"1a*b + 2", lengths.c_str(), "\"1a*b\" is not a length"},
        {"39.4cm", "394.00 mm", "15 1/2\""},
        {"38.1 cm", "381.00 mm", "15\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed: '") + c.typed + "'");
        editor().selectAll();
        editor().insertTextAtCaret({});
        // Inserts one character at a time, so a key that the editor refused would be missing from
        // the text compared below. The text is decoded as UTF-8 first, so that "½" goes in as one
        // character and not as two bytes.
        for (const auto character : juce::String::fromUTF8(c.typed))
            editor().insertTextAtCaret(juce::String::charToString(character));
        settle();
        EXPECT_EQ(editor().getText(), juce::String::fromUTF8(c.typed));
        EXPECT_EQ(metric().getText(), juce::String::fromUTF8(c.metric));
        EXPECT_EQ(imperial().getText(), juce::String::fromUTF8(c.imperial));
        const bool red = juce::String::fromUTF8(c.metric) == juce::String::fromUTF8(lengths.c_str());
        if (red)
        {
            EXPECT_EQ(editor().findColour(juce::TextEditor::backgroundColourId), invalid_colour);
            EXPECT_FALSE(metric().isColourSpecified(juce::Label::backgroundColourId));
            // Return leaves early while the sum is invalid, so the typed text must still be there.
            press_return();
            EXPECT_EQ(editor().getText(), juce::String::fromUTF8(c.typed)) << "Return takes no red text";
        }
        else
            EXPECT_FALSE(editor().isColourSpecified(juce::TextEditor::backgroundColourId));
    }
}

TEST_F(CalcComponentTest, ReturnPutsTheExactTotalIntoTheEditorAndOnTheClipboard)
{
    ASSERT_TRUE(has_display()) << "the clipboard needs a display: run under xvfb-run";

    // The sample's exact total is 12.7 + 0.5 = 13.2 mm, not the 13.49375 mm of the imperial line.
    // Put back into the editor it is a single length, so the result lines lose their " = ".
    press_return();
    EXPECT_EQ(editor().getText(), "13.2 mm");
    EXPECT_EQ(editor().getHighlightedRegion(), juce::Range<int>(0, editor().getTotalNumChars()));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "13.2 mm");
    EXPECT_EQ(metric().getText(), "13.20 mm");
    EXPECT_EQ(imperial().getText(), "17/32\"");

    // Bare numbers this small are inches, so the total is 38.1 mm, which is written back as 1 1/2
    // inches.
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
    // A failed assertion ends the test here, before a window is constructed.
    ASSERT_TRUE(has_display()) << "the window needs a display: run under xvfb-run";

    KVCalc::Wnd wnd;
    EXPECT_EQ(wnd.getName(), "Ostravik Calculator v" + juce::String(KV::get_version()));
    EXPECT_TRUE(wnd.isOnDesktop());
    EXPECT_TRUE(wnd.isVisible());
    // The usable area leaves out task bars and the like; the constructor takes half of its width
    // with the same integer division.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(wnd.getWidth(), area.getWidth() / 2);
    EXPECT_EQ(wnd.getHeight(), 85);
    EXPECT_EQ(wnd.getBounds().getCentre().x, area.getCentre().x);
    // Asserted, not just expected, because the next line dereferences the pointer.
    ASSERT_NE(wnd.getContentComponent(), nullptr);
    EXPECT_NE(wnd.getContentComponent()->findChildWithID("A"), nullptr);
}
