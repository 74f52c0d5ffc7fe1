// The two-column form of the row editors: where its captions and fields land, in pixels.
#include <gtest/gtest.h>

#include "AdminTabsCalendar.h"
#include "AdminTabsNamed.h"
#include "KVLookAndFeel.h"

namespace
{
    // A component's id with its expected place, relative to the editor's upper left corner.
    struct Expected
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };

    // Checks the editor's size and only the components listed. The ASSERT inside leaves just this
    // helper, so after a missing component the caller still goes on to the next editor.
    void expect_layout(KVAdmin::AdminEditBase& editor, const char* name, int width, int height,
                       std::initializer_list<Expected> expected)
    {
        EXPECT_EQ(editor.getWidth(), width) << name;
        EXPECT_EQ(editor.getHeight(), height) << name;
        for (const auto& e : expected)
        {
            // An id that find() does not know is looked up as a JUCE component id among the direct
            // children.
            auto* c = editor.find(e.id);
            if (c == nullptr)
                c = editor.findChildWithID(e.id);
            ASSERT_NE(c, nullptr) << name << ": " << e.id;
            EXPECT_EQ(c->getBounds(), e.bounds) << name << ": " << e.id << " at " << c->getBounds().toString();
        }
    }
}

TEST(AdminForm, PlacesCaptionsFieldsAndButtonsOfEveryEditor)
{
    KVAdmin::AdminEditCreditTerms credit(-1, 0);
    // At a width of 300 the field starts at 5 + 75 + 5 = 85 and is 300 - 85 - 5 = 210 wide. The
    // buttons sit 5 above the lower edge, at 100 - 20 - 5 = 75, with "cancel" at 300 - 50 - 5 =
    // 245.
    expect_layout(credit, "credit terms", 300, 100,
                  {{"id_txt", {5, 5, 75, 20}},
                   {"id_ef", {85, 5, 210, 20}},
                   {"name_txt", {5, 30, 75, 20}},
                   {"name_ef", {85, 30, 210, 20}},
                   {"save", {5, 75, 50, 20}},
                   {"cancel", {245, 75, 50, 20}}});

    KVAdmin::AdminEditShipVia ship(-1, 0);
    expect_layout(ship, "ship via", 300, 200,
                  {{"id_txt", {5, 5, 125, 20}},
                   {"id_ef", {135, 5, 160, 20}},
                   {"fee_percent_txt", {5, 55, 125, 20}},
                   {"fee_minimum_txt", {5, 105, 125, 20}},
                   {"fee_minimum_ef", {135, 105, 160, 20}}});

    KVAdmin::AdminEditNamedCosts costs(-1, 0);
    expect_layout(costs, "named costs", 350, 100,
                  {{"A", {5, 5, 250, 20}}, {"B", {260, 5, 85, 20}}, {"C", {5, 30, 250, 20}}, {"D", {260, 30, 85, 20}}});

    KVAdmin::AdminEditNamedValues values(-1, 0);
    expect_layout(values, "named values", 450, 100, {{"A", {5, 5, 350, 20}}, {"D", {360, 30, 85, 20}}});

    KVAdmin::AdminEditDays days(-1, 0);
    // In this form no gap separates the columns: the fields start at 5 + 150 = 155 and are 300 -
    // 155 - 5 = 140 wide.
    expect_layout(days, "days", 300, 120,
                  {{"A", {5, 5, 150, 20}},
                   {"B", {155, 5, 140, 20}},
                   {"C", {5, 30, 150, 20}},
                   {"D", {155, 30, 140, 20}},
                   {"E", {5, 55, 150, 20}},
                   {"F", {155, 55, 140, 20}}});

    KVAdmin::AdminEditShifts shifts(-1, 0);
    expect_layout(shifts, "shifts", 300, 200, {{"A", {5, 5, 75, 20}}, {"I", {5, 105, 75, 20}}, {"J", {80, 105, 215, 20}}});

    // The content field reaches down to 5 pixels above "Save" and grows with the dialog.
    KVAdmin::AdminEditHtmlText html(-1, 0);
    // "Save" lies at 200 - 20 - 5 = 175, so the field ends at 170 and is 170 - 55 = 115 high.
    // After the resize below the same sum gives 375 - 5 - 55 = 315.
    expect_layout(html, "html text", 400, 200, {{"content_txt", {5, 55, 75, 20}}, {"content_ef", {85, 55, 310, 115}}});
    html.setSize(600, 400);
    EXPECT_EQ(html.find("content_ef")->getBounds(), juce::Rectangle<int>(85, 55, 510, 315));
    auto* content = dynamic_cast<juce::TextEditor*>(html.find("content_ef"));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isMultiLine());
    EXPECT_TRUE(content->getReturnKeyStartsNewLine());
}

TEST(AdminForm, ShowsTheIdInAnOutlinedLabelAndValuesInOutlinedFields)
{
    KVAdmin::AdminEditDays days(-1, 0);
    // The id is a label and not a text field, so the user can see it but the cast below for "D"
    // and "F" would fail on it.
    auto* id = dynamic_cast<juce::Label*>(days.find("B"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->findColour(juce::Label::outlineColourId), juce::Colours::black);
    for (const char* field : {"D", "F"})
    {
        auto* editor = dynamic_cast<juce::TextEditor*>(days.find(field));
        ASSERT_NE(editor, nullptr) << field;
        EXPECT_EQ(editor->findColour(juce::TextEditor::outlineColourId), juce::Colours::black) << field;
    }
    EXPECT_EQ(days.text("C"), "day (YYYY-MM-DD)");
    days.set_text("D", "2026-12-24");
    EXPECT_EQ(days.text("D"), "2026-12-24");
    // An unknown id gives empty text and no failure, so a mistyped id in a test looks just like an
    // empty field.
    EXPECT_EQ(days.text("no such id"), "");
    EXPECT_EQ(days.getName(), "edit canvas");
}
