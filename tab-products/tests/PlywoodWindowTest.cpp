// The plywood tab on a stand-in order editor: the width-and-type editor's loop, the group order with
// a type the list lacks, codes typed after a length, the detail editor's choice buttons and the
// Tape and Spray defaults that the summaries follow.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProductTestSupport.h"
#include "GuiTestSupport.h"
#include "KVLookupCaches.h"
#include "OrderBubble.h"
#include "PlywoodDetailComponent.h"
#include "PlywoodGroup.h"
#include "PlywoodRow.h"
#include "PlywoodTab.h"
#include "WidthTypeEditor.h"
#include "Inches.h"

using namespace KV;
using KVTest::find_child;
using KVTest::on_each_call_out;

namespace
{
    using product_test::inch;

    using product_test::run_messages;

    class PlywoodWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            test::ensure_look_and_feel();
            editor.notebook.addTab("plywood", juce::Colours::white, &tab, false);
            tab.setSize(900, 600);
            previous_bubbles = set_bubble_recorder(
                [this](juce::Component&, const juce::String& text) { bubbles.push_back(text.toStdString()); });
        }

        void TearDown() override { set_bubble_recorder(previous_bubbles); }

        /// A complete row of `quantity` parts `length_in` inches long in `group`.
        PlywoodRow& add_row(PlywoodGroup& group, int quantity, double length_in, const PlywoodRec& rec = {})
        {
            auto& row = static_cast<PlywoodRow&>(group.append_row(std::make_unique<PlywoodRow>(editor, group, rec)));
            row.set_saved_values(quantity, length_in * inch);
            row.update_summary();
            return row;
        }

        /// The enums' values, which the tab's drop-downs take when it is made.
        static bool set_types()
        {
            plywood_types = {"1/4\"", "1/2\"", "5/8\"", "3/4\""};
            tape_types = {"see detail", "none", "1L", "2L", "1W", "2W", "1L 1W", "1L 2W", "2L 1W", "all"};
            spray_types = {"see detail", "none", "S1S", "S2S", "S1S + wrap 1\"", "S1S + wrap 2\""};
            return true;
        }

        bool types = set_types();
        test::FakeOrderEditor editor;
        PlywoodTab tab{editor};
        std::vector<std::string> bubbles;
        BubbleRecorder previous_bubbles;
    };
}

TEST_F(PlywoodWindow, WidthEditorRunsUntilTheWidthIsALengthAndTakesItInNormalFormWithTheType)
{
    PlywoodGroup* group = tab.add_group(0.0, "5/8\"");
    add_row(*group, 2, 30);
    EXPECT_EQ(group->getText(), "0\" @ 5/8\"");
    tab.set_modified(false);

    std::vector<std::string> shown;
    on_each_call_out([&shown](juce::CallOutBox& box, int n) {
        auto* editor = find_child<WidthTypeEditor>(box);
        if (editor == nullptr)
            return false;
        shown.push_back(editor->width.getText().toStdString());
        // Typed into the field's editor, which the box opens: what the field does when the focus
        // leaves it (a display that hands the focus elsewhere meanwhile) does not change what was typed.
        const auto type_into_width = [editor](const juce::String& text) {
            editor->width.showEditor();
            if (auto* field = editor->width.getCurrentTextEditor())
                field->setText(text, true);
        };
        if (n == 0)
        {
            type_into_width("abc");  // no length: shown again as it is
            EXPECT_EQ(editor->type.getNumItems(), 4);
            EXPECT_EQ(editor->getWidth(), editor->type.getRight() + 2);
        }
        else if (n == 1)
        {
            type_into_width("24");  // a length, not in its normal form
            editor->type.setText("3/4\"", juce::sendNotificationSync);
        }
        box.exitModalState(0);
        return n < 1;
    });
    group->edit_dimension();
    run_messages(20);
    ASSERT_EQ(shown.size(), 2u) << "a length is taken with the Return that closed the box";
    EXPECT_EQ(shown[1], "abc");
    EXPECT_DOUBLE_EQ(group->get_dimension(), 24 * inch);
    EXPECT_EQ(group->get_type(), "3/4\"");
    EXPECT_EQ(group->getText(), "24\" @ 3/4\"");
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_EQ(static_cast<PlywoodRow&>(*group->get_rows()[0]).record.quantity, 2) << "the rows keep their values";
}

// A group's width takes what its lines' lengths take, 1" to 144": the editor refuses a width outside
// it, naming the range and how a bare number is read, and a save refuses the lines of a group whose
// width was never given or was set outside it.
TEST_F(PlywoodWindow, TheGroupWidthTakesWhatTheShopMakes)
{
    const std::string range = "1\" to 144\" (a bare number up to 120 is inches, above it millimetres)";
    PlywoodGroup* group = tab.add_group(20 * inch, "5/8\"");
    const char* typed[] = {"0", "99999", "145\"", "24"};
    on_each_call_out([&typed](juce::CallOutBox& box, int n) {
        auto* editor = find_child<WidthTypeEditor>(box);
        if (editor == nullptr)
            return false;
        if (n < 4)
        {
            editor->width.showEditor();
            if (auto* field = editor->width.getCurrentTextEditor())
                field->setText(typed[n], true);
        }
        box.exitModalState(0);
        return n < 3;
    });
    group->edit_dimension();
    run_messages(20);
    ASSERT_EQ(bubbles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bubbles[i].rfind("The group width \"", 0), 0u) << bubbles[i];
        EXPECT_NE(bubbles[i].find("\" is not a length from " + range + "."), std::string::npos) << bubbles[i];
    }
    EXPECT_DOUBLE_EQ(group->get_dimension(), 24 * inch);

    auto& row = static_cast<PlywoodRow&>(group->append_row(std::make_unique<PlywoodRow>(editor, *group, PlywoodRec())));
    row.quantity_label.set_text("2", juce::sendNotificationSync);
    row.length_label.set_text("30\"", juce::sendNotificationSync);
    EXPECT_FALSE(tab.check_lines().has_value());
    for (const double width : {0.0, 99999.0, 145 * inch})
    {
        SCOPED_TRACE(width);
        group->set_width_and_type(width, "5/8\"");
        const auto problem = tab.check_lines();
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->text.find("line 1 (2 × 30\") is incomplete: a group width from " + range + "."),
                  std::string::npos)
            << problem->text;
    }
}

TEST_F(PlywoodWindow, GroupsSortByTypeListThenWidthKeepingUnknownTypesAndRowsLongestFirst)
{
    auto* fresh = tab.add_group(0.0, "1/4\"");
    auto* narrow = tab.add_group(10 * inch, "5/8\"");
    auto* unknown = tab.add_group(30 * inch, "9 mm");
    auto* wide = tab.add_group(20 * inch, "5/8\"");
    auto* thin = tab.add_group(5 * inch, "1/4\"");
    add_row(*narrow, 1, 24);
    add_row(*narrow, 2, 36);
    add_row(*narrow, 3, 24);
    tab.sort_groups();
    std::vector<ProductGroup*> order;
    for (const auto& g : tab.get_groups())
        order.push_back(g.get());
    EXPECT_EQ(order, (std::vector<ProductGroup*>{thin, wide, narrow, unknown, fresh}));
    std::vector<int> quantities;
    for (const auto& row : narrow->get_rows())
        quantities.push_back(static_cast<PlywoodRow&>(*row).record.quantity);
    EXPECT_EQ(quantities, (std::vector<int>{2, 1, 3})) << "36, then the two 24s in their order";
    EXPECT_TRUE(tab.has_groups());

    // A new group by the add-group action has width 0 and type 5/8" and opens its editor.
    on_each_call_out([](juce::CallOutBox& box, int) {
        box.exitModalState(0);
        return false;
    });
    tab.add_group_button.triggerClick();
    run_messages(20);
    run_messages(20);
    ASSERT_EQ(tab.get_groups().size(), 6u);
    auto& added = static_cast<PlywoodGroup&>(*tab.get_groups().back());
    EXPECT_EQ(added.get_type(), "5/8\"");
    EXPECT_EQ(added.get_rows().size(), 1u);
}

TEST_F(PlywoodWindow, CodesTypedAfterALengthSetTheDetailsAndAnUnknownWordKeepsTheTextWhole)
{
    tab.tape_choice.setText("2L", juce::sendNotificationSync);
    auto* group = tab.add_group(24 * inch, "5/8\"");
    auto& row = add_row(*group, 1, 10);
    auto& other = add_row(*group, 1, 12);
    tab.set_modified(false);

    // Typed into the length with the focus then leaving it, as a user does. A word that is no code
    // ("X9") keeps the whole text, to be refused: the length before it is not taken, nor any code.
    const auto type_length = [&row](const char* text) {
        row.length_label.showEditor();
        auto* field = row.length_label.getCurrentTextEditor();
        ASSERT_NE(field, nullptr);
        field->setText(text, true);
        row.length_label.hideEditor(false);
        row.length_label.focusLost(juce::Component::focusChangedDirectly);
        run_messages(20);
    };
    type_length("30 X9");
    EXPECT_EQ(row.length_label.getText(), "30 X9");
    EXPECT_FALSE(row.is_complete());
    EXPECT_FALSE(row.record.has_detail);
    type_length("24 1l1w s12 XY");
    EXPECT_EQ(row.length_label.getText(), "24 1l1w s12 XY");
    EXPECT_FALSE(row.record.has_detail);
    EXPECT_TRUE(bubbles.empty());

    type_length("24 1l1w s12");
    EXPECT_DOUBLE_EQ(row.record.length_mm, 24 * inch);
    EXPECT_TRUE(row.record.has_detail);
    EXPECT_EQ(row.record.detail.tape_type, "1L 1W");
    EXPECT_EQ(row.record.detail.spray_type, "S1S + wrap 2\"");
    EXPECT_TRUE(bubbles.empty());
    EXPECT_EQ(row.summary_lines, (std::vector<std::string>{"Tape: 1L 1W", "S1S + wrap 2\""}));
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_TRUE(row.is_complete());

    // A spray alone on a line without details takes the tab's tape, and the summary shows only what
    // differs; when the tab's Tape changes, the summaries follow.
    other.length_label.shortcuts = {"S1S1"};
    other.length_label.set_value(13 * inch);
    EXPECT_EQ(other.record.detail.tape_type, "2L");
    EXPECT_EQ(other.summary_lines, std::vector<std::string>{"S1S + wrap 1\""});
    tab.set_modified(false);
    tab.tape_choice.setText("none", juce::sendNotificationSync);
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_EQ(other.summary_lines, (std::vector<std::string>{"Tape: 2L", "S1S + wrap 1\""}));

    // 144" is the longest length; a 32nd more leaves the row incomplete.
    other.length_label.set_text("144", juce::sendNotificationSync);
    EXPECT_TRUE(other.is_complete());
    other.length_label.set_text("144 1/32", juce::sendNotificationSync);
    EXPECT_FALSE(other.is_complete());
}

TEST_F(PlywoodWindow, TheGroupMakesRoomForTheSummaryOfItsLastLine)
{
    // Codes typed after the length of a group's last line give it summary lines; the group grows so
    // that they end above its buttons.
    const struct
    {
        const char* typed;
        std::vector<std::string> summary;
    } cases[] = {
        {"10 2l", {"Tape: 2L"}},
        {"10 tn", {"Tape: none"}},
        {"10 2l s2", {"Tape: 2L", "S2S"}},
    };
    tab.tape_choice.setText("all", juce::sendNotificationSync);
    tab.spray_choice.setText("none", juce::sendNotificationSync);
    for (const auto& c : cases)
    {
        auto* group = tab.add_group(24 * inch, "5/8\"");
        add_row(*group, 1, 12);
        auto& last = add_row(*group, 1, 11);
        group->layout_rows();

        last.length_label.showEditor();
        auto* field = last.length_label.getCurrentTextEditor();
        ASSERT_NE(field, nullptr) << c.typed;
        field->setText(c.typed, true);
        last.length_label.hideEditor(false);
        last.length_label.focusLost(juce::Component::focusChangedDirectly);
        run_messages(20);
        ASSERT_EQ(last.summary_lines, c.summary) << c.typed;
        ASSERT_EQ(group->get_rows().back().get(), &last) << c.typed;

        int above = 0;
        for (const auto& row : group->get_rows())
        {
            EXPECT_GE(row->getY(), above) << c.typed << ": the rows overlap";
            above = row->getBottom();
        }
        for (auto* button : {&group->add_row_button, &group->erase_button})
        {
            EXPECT_GE(button->getY(), last.getBottom())
                << c.typed << ": the last line's summary reaches " << last.getBottom() << ", a button starts at "
                << button->getY();
            EXPECT_LE(button->getBottom(), group->getHeight()) << c.typed;
        }
    }
}

TEST_F(PlywoodWindow, DetailEditorHasAChoiceButtonPerValueAndWritesTheRecord)
{
    PlywoodDetailRec detail;
    detail.tape_type = "1L";
    detail.spray_type = "S2S";
    detail.detail_comment = "old";
    PlywoodDetailComponent details(detail);
    EXPECT_EQ(details.getText(), "plywood details");
    ASSERT_EQ(details.tape_buttons.size(), tape_types.size());
    ASSERT_EQ(details.spray_buttons.size(), spray_types.size());
    // Two buttons to a line at x 15 and 140; ten tape values make five lines.
    EXPECT_EQ(details.tape_buttons[0]->getBounds(), juce::Rectangle<int>(15, 40, 120, 20));
    EXPECT_EQ(details.tape_buttons[1]->getBounds(), juce::Rectangle<int>(140, 40, 120, 20));
    EXPECT_EQ(details.tape_buttons[2]->getBounds(), juce::Rectangle<int>(15, 62, 120, 20));
    EXPECT_EQ(details.tape_box.getBounds(), juce::Rectangle<int>(10, 20, 265, 22 * 5 + 27));
    EXPECT_EQ(details.spray_box.getPosition(), juce::Point<int>(10, 40 + 4 * 22 + 44));
    EXPECT_EQ(details.getWidth(), 285);
    EXPECT_EQ(details.getHeight(), details.comments_box.getY() + 105);
    EXPECT_TRUE(details.tape_buttons[2]->getToggleState()) << "the current tape is on";
    EXPECT_TRUE(details.spray_buttons[3]->getToggleState());

    details.tape_buttons[9]->triggerClick();
    details.spray_buttons[1]->triggerClick();
    run_messages(20);
    EXPECT_EQ(detail.tape_type, "all");
    EXPECT_EQ(detail.spray_type, "none");
    EXPECT_FALSE(details.tape_buttons[2]->getToggleState()) << "one radio group";
    details.comments_label.set_text("  two\r\nwords  ", juce::sendNotificationSync);
    EXPECT_EQ(detail.detail_comment, "two\r\nwords");

    // Through the row's menu: a line without details starts from the tab's texts.
    tab.spray_choice.setText("S1S", juce::sendNotificationSync);
    auto* group = tab.add_group(24 * inch, "5/8\"");
    auto& row = add_row(*group, 1, 10);
    std::string shown_spray;
    on_each_call_out([&shown_spray](juce::CallOutBox& box, int) {
        if (auto* editor = find_child<PlywoodDetailComponent>(box))
            for (const auto& button : editor->spray_buttons)
                if (button->getToggleState())
                    shown_spray = button->getButtonText().toStdString();
        box.exitModalState(0);
        return false;
    });
    row.details_menu_chosen(1);
    EXPECT_EQ(shown_spray, "S1S");
    EXPECT_TRUE(row.record.has_detail);
    EXPECT_EQ(row.record.detail.tape_type, "see detail");
    EXPECT_TRUE(row.summary_lines.empty());
    row.details_menu_chosen(2);
    EXPECT_FALSE(row.record.has_detail);
}

// A line stored outside the typing limits waits for no keys: Tab past the group's last line and the
// add-row action open a new line and put the keyboard there, and the erase action leaves it. A save
// writes it back while its group keeps the width and type it was stored with, and refuses it once
// either changed; "remove all" removes it with the rest, also one stored with quantity 0.
TEST_F(PlywoodWindow, AStoredLineOutsideTheLimitsTakesNoKeysAndStaysWhileItsGroupKeepsItsSize)
{
    auto* group = static_cast<PlywoodGroup*>(tab.add_group(24 * inch, "3/4\""));
    auto& stored = add_row(*group, 1, 4000 / inch);
    auto& within = add_row(*group, 2, 24);
    group->layout_rows();
    const auto rows = [group] {
        std::vector<PlywoodRow*> shown;
        for (const auto& row : group->get_rows())
            shown.push_back(static_cast<PlywoodRow*>(row.get()));
        return shown;
    };

    group->ensure_empty_row();
    run_messages(20);
    ASSERT_EQ(rows().size(), 3u) << "Tab onto the add-row button opens a new line";
    EXPECT_TRUE(rows().back()->quantity_label.isBeingEdited());
    EXPECT_FALSE(stored.quantity_label.isBeingEdited()) << "the stored line takes no keys";

    group->erase();
    EXPECT_EQ(rows(), (std::vector<PlywoodRow*>{&stored, &within})) << "only the new line is erased";
    group->add_row();
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_TRUE(rows().back()->quantity_label.isBeingEdited());
    EXPECT_FALSE(stored.quantity_label.isBeingEdited());
    group->erase();
    EXPECT_EQ(rows(), (std::vector<PlywoodRow*>{&stored, &within}));

    // What a save finds to refuse; empty when it writes every line.
    const auto refusal = [this] {
        const auto problem = tab.check_lines();
        return problem ? problem->text : std::string();
    };
    EXPECT_EQ(refusal(), "") << "the stored line goes back unchanged";
    for (const auto& [width, type] : std::vector<std::pair<double, std::string>>{{20 * inch, "3/4\""}, {24 * inch, "1/2\""}})
    {
        group->set_width_and_type(width, type);
        EXPECT_NE(refusal().find(" group: line 1 (1 × "), std::string::npos) << type << ": " << refusal();
        EXPECT_NE(refusal().find(") is out of range: length "), std::string::npos) << type << ": " << refusal();
    }
    group->set_width_and_type(24 * inch, "3/4\"");
    EXPECT_EQ(refusal(), "");

    // A line stored with quantity 0 still shows its stored values once "remove all" has set it to 0.
    add_row(*group, 0, 4000 / inch);
    tab.remove_all();
    EXPECT_TRUE(group->get_rows().empty());
}
