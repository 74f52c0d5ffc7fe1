// The dovetail-box tab on a stand-in order editor: the defaults row and the summaries that follow
// it, the detail editor's notch drop-down, the group sort, the erase and remove-all actions, the
// quarter-inch rule of a typed height and the keys of a read-only order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxDetailComponent.h"
#include "BoxGroup.h"
#include "BoxRow.h"
#include "BoxTab.h"
#include "GuiTestSupport.h"
#include "MeasurementCallOut.h"
#include "OrderBubble.h"
#include "ProductTestSupport.h"
#include "KVLookupCaches.h"

using namespace KV;
using namespace product_test;

namespace
{
    class BoxWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            test::ensure_look_and_feel();
            editor.notebook.addTab("dtdb", juce::Colours::white, &tab, false);
            tab.setSize(900, 600);
        }

        /// A complete row of `quantity` boxes `depth` deep and `width` wide in `group`.
        BoxRow& add_row(ProductGroup& group, int quantity, double depth, double width)
        {
            auto& row = static_cast<BoxRow&>(
                group.append_row(std::make_unique<BoxRow>(editor, static_cast<BoxGroup&>(group), BoxRec())));
            row.set_saved_values(quantity, depth, width);
            return row;
        }

        /// The notch enum's values, which the tab's drop-down takes when it is made.
        static bool set_notch_types()
        {
            notch_types = {"none", "back", "front and back"};
            return true;
        }

        bool notches = set_notch_types();
        test::FakeOrderEditor editor;
        BoxTab tab{editor};
    };
}

TEST_F(BoxWindow, DefaultsRowShowsTheNotchLengthsAndTheSummariesFollowIt)
{
    EXPECT_EQ(tab.notch.getNumItems(), 3);
    EXPECT_EQ(tab.get_default_notch(), "none");
    EXPECT_EQ(tab.get_default_back_notch_mm(), 31.75);
    struct
    {
        const char* notch;
        bool back, front;
    } cases[] = {{"back", true, false}, {"front and back", true, true}, {"none", false, false}};
    for (const auto& c : cases)
    {
        tab.notch.setText(c.notch, juce::sendNotificationSync);
        EXPECT_EQ(tab.back_caption.isVisible(), c.back) << c.notch;
        EXPECT_EQ(tab.back_length.isVisible(), c.back) << c.notch;
        EXPECT_EQ(tab.front_caption.isVisible(), c.front) << c.notch;
        EXPECT_EQ(tab.front_length.isVisible(), c.front) << c.notch;
    }
    EXPECT_TRUE(tab.has_modifications()) << "the notch left its saved text on the way";

    auto* group = tab.add_group(107.95);
    BoxRow& detailed = add_row(*group, 2, 457.2, 361.95);
    BoxRow& plain = add_row(*group, 1, 400.0, 300.0);

    // Custom details asked for and the editor closed untouched: the line has details equal to the
    // defaults, so no summary line, and the tab is modified.
    tab.set_modified(false);
    close_next_modal();
    detailed.details_menu_chosen(1);
    EXPECT_TRUE(detailed.record.has_detail);
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_TRUE(detailed.summary_lines.empty());
    const int one_line_height = detailed.getHeight();

    // The order's defaults change: the line with details now differs, the plain line never shows any.
    tab.scoop.triggerClick();
    run_messages();
    EXPECT_EQ(detailed.summary_lines, std::vector<std::string>{"do not scoop"});
    EXPECT_GT(detailed.getHeight(), one_line_height) << "the row grows by its summary line";
    tab.notch.setText("back", juce::sendNotificationSync);
    EXPECT_EQ(detailed.summary_lines, (std::vector<std::string>{"do not scoop", "notch none"}));
    tab.back_length.set_text("1 1/2", juce::sendNotificationSync);
    EXPECT_EQ(detailed.summary_lines, (std::vector<std::string>{"do not scoop", "notch none"}));
    EXPECT_TRUE(plain.summary_lines.empty());

    // Clearing the details hides them again.
    detailed.details_menu_chosen(2);
    EXPECT_FALSE(detailed.record.has_detail);
    EXPECT_TRUE(detailed.summary_lines.empty());
    EXPECT_DOUBLE_EQ(tab.get_defaults().back_notch_mm, 38.1);
    EXPECT_TRUE(tab.get_default_scoop());
}

TEST_F(BoxWindow, DetailEditorsNotchDropDownEnablesTheLengthsAndEveryChangeReachesTheRecord)
{
    BoxDetailRec record;
    record.notch = "back";
    record.back_notch_mm = 25.4;
    BoxDetailComponent details(&record);
    EXPECT_EQ(details.getWidth(), 220);
    EXPECT_EQ(details.getHeight(), 255);
    EXPECT_EQ(details.notch.getText(), "back");
    EXPECT_TRUE(details.back_length.isEnabled());
    EXPECT_FALSE(details.front_length.isEnabled()) << "the handler ran once when built";

    struct
    {
        const char* notch;
        bool back, front;
    } cases[] = {{"none", false, false}, {"front and back", true, true}, {"back", true, false}};
    for (const auto& c : cases)
    {
        details.notch.setText(c.notch, juce::sendNotificationSync);
        EXPECT_EQ(record.notch, c.notch);
        EXPECT_EQ(details.back_caption.isEnabled(), c.back) << c.notch;
        EXPECT_EQ(details.back_length.isEnabled(), c.back) << c.notch;
        EXPECT_EQ(details.front_caption.isEnabled(), c.front) << c.notch;
        EXPECT_EQ(details.front_length.isEnabled(), c.front) << c.notch;
    }

    details.remake.triggerClick();
    run_messages();
    EXPECT_TRUE(record.remake);
    EXPECT_FALSE(record.scoop);
    details.front_length.set_text("2", juce::sendNotificationSync);
    details.comment.set_text("  rush  ", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(record.front_notch_mm, 50.8);
    EXPECT_EQ(record.back_notch_mm, 25.4);
    EXPECT_EQ(record.detail_comment, "rush");
}

// A notch length that is no length, in a line's details or in the tab's defaults, stays as typed and
// stops the save naming it: it is never stored as 0 mm.
TEST_F(BoxWindow, NotchLengthsThatAreNoLengthsStopTheSave)
{
    auto* group = tab.add_group(152.4);
    BoxRow& row = add_row(*group, 2, 457.2, 361.95);
    row.record.has_detail = true;
    row.record.detail.notch = "front and back";
    for (const char* typed : {"1,5", "1 1/2 1/4", "-1"})
    {
        SCOPED_TRACE(typed);
        const double before = row.record.detail.front_notch_mm;
        {
            BoxDetailComponent details(&row.record.detail);
            details.front_length.set_text(typed, juce::sendNotificationSync);
            EXPECT_EQ(details.front_length.getComponentEffect(), &glow_invalid);
        }
        EXPECT_DOUBLE_EQ(row.record.detail.front_notch_mm, before) << "the last length taken";
        auto problem = tab.check_lines();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->text, "dtdb, " + group->getText().toStdString() + " group: line 1: The front notch \""
                                     + typed + "\" is not a length (type it as 1 1/2, 1.5\" or 38 mm).");
        BoxDetailComponent again(&row.record.detail);
        EXPECT_EQ(again.front_length.getText(), typed);
        again.front_length.set_text("1 1/2", juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(row.record.detail.front_notch_mm, 38.1);
        EXPECT_FALSE(tab.check_lines().has_value());

        tab.back_length.set_text(typed, juce::sendNotificationSync);
        problem = tab.check_lines();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->text, std::string("dtdb: The back notch \"") + typed
                                     + "\" is not a length (type it as 1 1/2, 1.5\" or 38 mm).");
        tab.back_length.set_text("1 1/4", juce::sendNotificationSync);
        EXPECT_FALSE(tab.check_lines().has_value());
    }
}

// A notch length, the defaults' or a line's, takes what the shop cuts into a box: none up to 12".
// Outside it the field is red, the save stops naming the field, the text and the range, and the last
// length taken stays; within it the length is taken.
TEST_F(BoxWindow, NotchLengthsTakeWhatTheShopCuts)
{
    const std::string range = "0\" to 12\" (a bare number up to 120 is inches, above it millimetres)";
    auto* group = tab.add_group(152.4);
    BoxRow& row = add_row(*group, 2, 457.2, 361.95);
    row.record.has_detail = true;
    row.record.detail.notch = "front and back";
    const struct
    {
        const char* typed;
        double stored; // below 0: refused
    } cases[] = {{"13", -1.0}, {"12 1/16\"", -1.0}, {"305 mm", -1.0}, {"99999", -1.0},
                 {"0", 0.0},   {"1/4", 6.35},        {"12\"", 304.8},  {"1 1/2", 38.1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const bool taken = c.stored >= 0.0;
        const std::string refused = "The front notch \"" + std::string(c.typed) + "\" is not a length from " + range + ".";
        {
            BoxDetailComponent details(&row.record.detail);
            details.front_length.set_text(c.typed, juce::sendNotificationSync);
            EXPECT_EQ(details.front_length.getComponentEffect() == &glow_invalid, !taken);
            EXPECT_DOUBLE_EQ(row.record.detail.front_notch_mm, taken ? c.stored : 31.75);
            const auto problem = tab.check_lines();
            EXPECT_EQ(problem ? problem->text : "",
                      taken ? "" : "dtdb, " + group->getText().toStdString() + " group: line 1: " + refused);
            details.front_length.set_text("1 1/4", juce::sendNotificationSync);
        }

        tab.front_length.set_text(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(tab.front_length.getComponentEffect() == &glow_invalid, !taken);
        const auto problem = tab.check_lines();
        EXPECT_EQ(problem ? problem->text : "", taken ? "" : "dtdb: " + refused);
        if (taken)
        {
            EXPECT_DOUBLE_EQ(tab.get_default_front_notch_mm(), c.stored);
        }
        tab.front_length.set_text("1 1/4", juce::sendNotificationSync);
    }
    for (auto* field : {&tab.back_length, &tab.front_length})
    {
        field->set_text("13", juce::sendNotificationSync);
        EXPECT_NE(tab.check_lines()->text.find("\"13\" is not a length from 0\" to 12\""), std::string::npos);
        field->set_text("1", juce::sendNotificationSync);
    }
    EXPECT_FALSE(tab.check_lines().has_value());
}

// A typed height is held against the range as it will be stored, after the quarter-inch rule: 144"
// would become 144 1/4" and is refused in the call-out naming what the rule makes of it and the
// range, as 1/2" is for itself; 143 3/4" becomes 143 1/4" and is taken.
TEST_F(BoxWindow, AGroupHeightIsCheckedAsTheQuarterInchRuleStoresIt)
{
    std::vector<std::string> bubbles;
    const auto previous = set_bubble_recorder(
        [&bubbles](juce::Component&, const juce::String& text) { bubbles.push_back(text.toStdString()); });
    auto* group = tab.add_group(107.95);
    const char* typed[] = {"144\"", "1/2\"", "143 3/4\""};
    KVTest::on_each_call_out([&typed](juce::CallOutBox& box, int n) {
        auto* field = KVTest::find_child<MeasurementCallOutField>(box);
        if (field == nullptr)
            return false;
        field->showEditor();
        if (auto* editor = field->getCurrentTextEditor())
            editor->setText(typed[n], true);
        box.exitModalState(0);
        return n < 2;
    });
    group->edit_dimension();
    run_messages(20);
    set_bubble_recorder(previous);
    const std::string range = "1\" to 144\" (a bare number up to 120 is inches, above it millimetres).";
    EXPECT_EQ(bubbles, (std::vector<std::string>{
                           "The group height \"144\"\" becomes 144 1/4\", which is not a length from " + range,
                           "The group height \"1/2\"\" is not a length from " + range}));
    EXPECT_DOUBLE_EQ(group->get_dimension(), 143.25 * 25.4);
    EXPECT_EQ(group->getText(), "143 1/4\"");
}

TEST_F(BoxWindow, GroupsSortLayOutEraseAndRemoveAll)
{
    auto* unset = tab.add_group(0.0);
    auto* low = tab.add_group(107.95);
    auto* high = tab.add_group(158.75);
    auto* low_again = tab.add_group(107.95);
    EXPECT_FALSE(tab.is_needing_attention());
    add_row(*low, 1, 533.4, 300.0);
    add_row(*low, 1, 609.6, 200.0);
    add_row(*low, 1, 533.7, 400.0);
    add_row(*high, 3, 400.0, 300.0);
    tab.sort_groups();
    const auto& groups = tab.get_groups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].get(), high);
    EXPECT_EQ(groups[1].get(), low);
    EXPECT_EQ(groups[2].get(), low_again);
    EXPECT_EQ(groups[3].get(), unset);
    std::vector<double> depths, widths;
    for (const auto& row : low->get_rows())
    {
        depths.push_back(static_cast<BoxRow&>(*row).record.depth_mm);
        widths.push_back(static_cast<BoxRow&>(*row).record.width_mm);
    }
    EXPECT_EQ(depths, (std::vector<double>{609.6, 533.7, 533.4}));
    EXPECT_EQ(widths, (std::vector<double>{200.0, 400.0, 300.0}));
    EXPECT_EQ(low->get_rows()[1]->getY(), low->get_rows()[0]->getBottom() + 2);

    // 900 pixels hold three groups of 285 per line.
    EXPECT_EQ(groups[0]->getPosition(), juce::Point<int>(5, 45));
    EXPECT_EQ(groups[2]->getPosition(), juce::Point<int>(585, 45));
    EXPECT_EQ(groups[3]->getX(), 5);
    EXPECT_EQ(groups[3]->getY(), 45 + std::max(160, low->getHeight()) + 5);
    tab.setSize(584, 600);
    EXPECT_EQ(groups[1]->getPosition(), juce::Point<int>(5, 45 + std::max(160, high->getHeight()) + 5));

    // Erase on a group without rows: "removed" and disabled, kept until the next load.
    unset->erase();
    EXPECT_EQ(unset->getText(), "removed");
    EXPECT_FALSE(unset->isEnabled());

    // A group whose height is 1/4 inch has no complete row.
    EXPECT_TRUE(low->get_rows()[0]->is_complete());
    EXPECT_EQ(low->set_dimension_text("1/4"), "1/4\"");
    EXPECT_FALSE(low->get_rows()[0]->is_complete());
    EXPECT_TRUE(low->is_empty());
    EXPECT_EQ(low->set_dimension_text("6 3/4"), "6 1/4\"");
    EXPECT_NEAR(low->get_dimension(), 158.75, 1e-9);
    EXPECT_EQ(low->getText(), "6 1/4\"");

    tab.set_modified(false);
    tab.remove_all();
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_EQ(tab.get_groups().size(), 4u) << "the emptied groups stay";
    for (const auto& group : tab.get_groups())
        EXPECT_TRUE(group->get_rows().empty());
}

TEST_F(BoxWindow, ReadOnlyOrderIgnoresTheTabKeys)
{
    editor.read_only = true;
    EXPECT_FALSE(tab.keyPressed(juce::KeyPress('H', ctrl, 0), &tab));
    EXPECT_FALSE(tab.keyPressed(juce::KeyPress('F', ctrl, 0), &tab));
    EXPECT_FALSE(tab.has_groups());
    editor.read_only = false;
    EXPECT_TRUE(tab.keyPressed(juce::KeyPress('F', ctrl, 0), &tab)) << "taken, and nothing happens";
    EXPECT_FALSE(tab.has_groups());
}
