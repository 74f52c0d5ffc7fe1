// The solid-parts tab on a stand-in order editor: the detail editor's profile toggles (brought to the
// record by queued clicks, then clicked), its hours, comment and spray buttons; the rows' limits and
// order; the order of groups by type and width; a new group from the add-group button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ProductTestSupport.h"
#include "KVLookupCaches.h"
#include "SolidDetailComponent.h"
#include "SolidGroup.h"
#include "SolidRow.h"
#include "SolidTab.h"

using namespace KV;
using product_test::run_messages;

namespace
{
    /// Closes the modal boxes that open over the next messages, as a user who clicks beside each.
    void close_modals(int messages = 20)
    {
        juce::MessageManager::callAsync([messages] {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(0);
            if (messages > 1)
                close_modals(messages - 1);
        });
    }

    /// The six toggles as "x" (on) and "." (off) in the order none, all, 1L, 2L, 1W, 2W.
    std::string toggles(SolidDetailComponent& editor)
    {
        std::string text;
        for (EdgeToggle t : all_edge_toggles)
            text += editor.profile_toggles.button(t).getToggleState() ? 'x' : '.';
        return text;
    }

    /// A user's click on a toggle, with whatever it queues delivered.
    void click(juce::Button& button)
    {
        button.triggerClick();
        run_messages();
    }

    class SolidWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            test::ensure_look_and_feel();
            solid_types = {"5/8\"", "3/4\"", "1\"", "5/4\""};
            spray_types = {"none", "S1S", "S2S", "S1S + wrap 1\"", "S1S + wrap 2\""};
            editor.notebook.addTab("solid", juce::Colours::white, &tab, false);
            tab.setSize(900, 600);
        }

        SolidRow& add_row(SolidGroup& group, int quantity, double length_mm)
        {
            auto& row = static_cast<SolidRow&>(group.append_row(std::make_unique<SolidRow>(editor, group, SolidRec())));
            row.set_saved_values(quantity, length_mm);
            return row;
        }

        test::FakeOrderEditor editor;
        SolidTab tab{editor};
    };
}

TEST_F(SolidWindow, DetailEditorShowsTheRecordsProfileByQueuedClicks)
{
    struct
    {
        int long_edges, width_edges;
        const char* shown;
    } cases[] = {
        {2, 2, ".x.x.x"}, {0, 0, "x....."}, {1, 0, "..x..."}, {0, 2, ".....x"}, {1, 2, "..x..x"}, {2, 1, "...xx."},
    };
    for (const auto& c : cases)
    {
        SolidDetailRec record;
        record.profile_long = c.long_edges;
        record.profile_wide = c.width_edges;
        SolidDetailComponent details(&record);
        EXPECT_EQ(toggles(details), "......") << "nothing shown until the clicks arrive";
        run_messages();
        const std::string what = std::to_string(c.long_edges) + "L " + std::to_string(c.width_edges) + "W";
        EXPECT_EQ(toggles(details), c.shown) << what;
        EXPECT_EQ(record.profile_long, c.long_edges) << what;
        EXPECT_EQ(record.profile_wide, c.width_edges) << what;
    }
}

TEST_F(SolidWindow, ProfileTogglesStayConsistentAndTheCountsFollowThem)
{
    SolidDetailRec record;
    SolidDetailComponent details(&record);
    EXPECT_EQ(details.getWidth(), 400);
    EXPECT_EQ(details.getHeight(), 520);
    run_messages();
    auto& none = details.profile_toggles.button(EdgeToggle::none);
    auto& all = details.profile_toggles.button(EdgeToggle::all);
    auto& l1 = details.profile_toggles.button(EdgeToggle::long1);
    auto& l2 = details.profile_toggles.button(EdgeToggle::long2);
    auto& w2 = details.profile_toggles.button(EdgeToggle::wide2);
    struct
    {
        const char* what;
        juce::Button& button;
        const char* shown;
        int long_edges, width_edges;
    } steps[] = {
        {"all on", all, ".x.x.x", 2, 2},
        {"all off: none, after its queued click", all, "x.....", 0, 0},
        {"none off: all, after its queued click", none, ".x.x.x", 2, 2},
        {"1L with 2L on takes its place", l1, "..x..x", 1, 2},
        {"2W off", w2, "..x...", 1, 0},
        {"the last side off: none", l1, "x.....", 0, 0},
        {"2L on: none off", l2, "...x..", 2, 0},
        {"none on clears every side", none, "x.....", 0, 0},
    };
    for (const auto& s : steps)
    {
        click(s.button);
        EXPECT_EQ(toggles(details), s.shown) << s.what;
        EXPECT_EQ(record.profile_long, s.long_edges) << s.what;
        EXPECT_EQ(record.profile_wide, s.width_edges) << s.what;
    }
}

TEST_F(SolidWindow, DetailEditorsHoursCommentAndSpray)
{
    SolidDetailRec record;
    record.round_corners = 4;
    record.round_corners_hours = 0.25;
    SolidDetailComponent details(&record);
    run_messages();
    EXPECT_EQ(details.corner_count.getText(), "4");
    EXPECT_EQ(details.corner_hours.getText(), "0.25");

    details.corner_count.set_text("0", juce::sendNotificationSync);
    EXPECT_EQ(record.round_corners, 0);
    EXPECT_EQ(record.round_corners_hours, 0.0) << "no corners, no corner hours";
    EXPECT_EQ(details.corner_hours.get_value(), 0.0);
    details.corner_hours.set_text("0.5", juce::sendNotificationSync);
    EXPECT_EQ(record.round_corners_hours, 0.5);

    details.angle_hours.set_text("0.5", juce::sendNotificationSync);
    EXPECT_TRUE(record.angle_cuts);
    EXPECT_EQ(record.angle_cuts_hours, 0.5);
    details.angle_hours.set_text("0", juce::sendNotificationSync);
    EXPECT_FALSE(record.angle_cuts);

    details.comment.set_text("  rush \n", juce::sendNotificationSync);
    EXPECT_EQ(record.detail_comment, "rush");

    // The spray of a fresh record is S2S, shown on; another button takes its place.
    ASSERT_EQ(details.spray_buttons.size(), spray_types.size());
    EXPECT_TRUE(details.spray_buttons[2]->getToggleState());
    EXPECT_EQ(details.spray_buttons[1]->getX(), details.spray_buttons[0]->getRight() + 5);
    EXPECT_EQ(details.spray_buttons[2]->getPosition(), juce::Point<int>(10, 45)) << "two columns";
    click(*details.spray_buttons[4]);
    EXPECT_EQ(record.spray_type, "S1S + wrap 2\"");
    EXPECT_FALSE(details.spray_buttons[2]->getToggleState()) << "one radio group";
    EXPECT_EQ(record.profile_long, 0) << "a spray click leaves the profile alone";

    // The record's spray is switched on as the editor opens; the profile stays as it is while the
    // queued clicks that show it are on their way.
    SolidDetailRec profiled;
    profiled.spray_type = "S1S";
    profiled.profile_long = 2;
    profiled.profile_wide = 1;
    SolidDetailComponent shown(&profiled);
    EXPECT_TRUE(shown.spray_buttons[1]->getToggleState());
    EXPECT_EQ(profiled.profile_long, 2);
    EXPECT_EQ(profiled.profile_wide, 1);
    run_messages();
    EXPECT_EQ(profiled.profile_long, 2);
    EXPECT_EQ(profiled.profile_wide, 1);

    // A spray that no button shows: none is on, and the record keeps it until a click.
    SolidDetailRec odd;
    odd.spray_type = "see detail";
    SolidDetailComponent other(&odd);
    for (const auto& button : other.spray_buttons)
        EXPECT_FALSE(button->getToggleState());
    run_messages();
    EXPECT_EQ(odd.spray_type, "see detail");
}

// A corner count or hours that are no number of their kind stay in the field, red, and in the line's
// refused texts: the record keeps its number, the editor opened again shows what was typed, and the
// tab's check refuses the line naming the field and the text, so the save never writes a part of it.
TEST_F(SolidWindow, DetailNumbersThatAreNoneStayTypedAndStopTheSave)
{
    auto* group = tab.add_group(88.9, "3/4\"");
    SolidRow& row = add_row(*group, 2, 609.6);
    row.record.has_detail = true;
    row.record.detail.round_corners = 2;
    row.record.detail.round_corners_hours = 0.5;
    const struct
    {
        const char* field;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"round corners", "2.5", "is not a whole number from 0 to 2147483647."},
        {"round corners", "-1", "is not a whole number from 0 to 2147483647."},
        {"round corners", "abc", "is not a whole number from 0 to 2147483647."},
        {"round corners", "1e2", "is not a whole number from 0 to 2147483647."},
        {"round corner hours", "1,5", "is not a number from 0 to 1000000000: type it as 12 or 12.5."},
        {"round corner hours", "-1", "is not a number from 0 to 1000000000: type it as 12 or 12.5."},
        {"angle cut hours", "inf", "is not a number from 0 to 1000000000: type it as 12 or 12.5."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
        {
            SolidDetailComponent details(&row.record.detail);
            run_messages();
            QuantityLabel& field = std::string(c.field) == "round corners"        ? details.corner_count
                                   : std::string(c.field) == "round corner hours" ? details.corner_hours
                                                                                  : details.angle_hours;
            field.set_text(c.typed, juce::sendNotificationSync);
            EXPECT_EQ(field.getComponentEffect(), &glow_invalid);
        }
        EXPECT_EQ(row.record.detail.round_corners, 2);
        EXPECT_EQ(row.record.detail.round_corners_hours, 0.5);
        EXPECT_EQ(row.record.detail.angle_cuts_hours, 0.0);
        const auto problem = tab.check_lines();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->text, "solid, " + group->getText().toStdString() + " group: line 1: The " + c.field
                                     + " \"" + c.typed + "\" " + c.refusal);

        // Opened again, the editor shows what was typed; mended, the line is taken.
        SolidDetailComponent again(&row.record.detail);
        run_messages();
        QuantityLabel& field = std::string(c.field) == "round corners"        ? again.corner_count
                               : std::string(c.field) == "round corner hours" ? again.corner_hours
                                                                              : again.angle_hours;
        EXPECT_EQ(field.getText(), c.typed);
        field.set_text(std::string(c.field) == "round corners" ? "2" : "0.5", juce::sendNotificationSync);
        if (std::string(c.field) == "angle cut hours")
            field.set_text("0", juce::sendNotificationSync);
        EXPECT_FALSE(tab.check_lines().has_value());
    }
    // Whole numbers the column holds are taken whole, not cut to six digits.
    SolidDetailComponent details(&row.record.detail);
    details.corner_hours.set_text("1234567.891", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(row.record.detail.round_corners_hours, 1234567.891);
    details.corner_count.set_text(" 12 ", juce::sendNotificationSync);
    EXPECT_EQ(row.record.detail.round_corners, 12);
}

TEST_F(SolidWindow, RowsNeedAQuantityAndALengthWithinTheirLimitsAndShowLongestFirst)
{
    auto* group = tab.add_group(88.9, "3/4\"");
    SolidRow& row = add_row(*group, 2, 609.6);
    EXPECT_TRUE(row.is_complete());
    struct
    {
        const char* quantity;
        const char* length;
        bool complete;
    } cases[] = {
        {"0", "24\"", false},  {"10000", "24\"", false}, {"9999", "24\"", true}, {"1", "1/2\"", false},
        {"1", "145\"", false}, {"1", "144\"", true},     {"1", "1\"", true},     {"1", "", false},
    };
    for (const auto& c : cases)
    {
        row.quantity_label.set_text(c.quantity, juce::sendNotificationSync);
        row.length_label.set_text(c.length, juce::sendNotificationSync);
        EXPECT_EQ(row.is_complete(), c.complete) << c.quantity << " of " << c.length;
    }

    // Lengths 24, 36 and 24: shown 36, 24, 24, the two of 24 in their order.
    auto* rows = tab.add_group(139.7, "3/4\"");
    SolidRow& first = add_row(*rows, 1, 609.6);
    add_row(*rows, 2, 914.4);
    SolidRow& third = add_row(*rows, 3, 609.6);
    rows->layout_rows();
    ASSERT_EQ(rows->get_rows().size(), 3u);
    EXPECT_EQ(static_cast<SolidRow&>(*rows->get_rows()[0]).record.length_mm, 914.4);
    EXPECT_EQ(rows->get_rows()[1].get(), &first);
    EXPECT_EQ(rows->get_rows()[2].get(), &third);
    EXPECT_EQ(rows->getText(), "5 1/2\" @ 3/4\"");
}

TEST_F(SolidWindow, GroupsShowByTypeListThenWidestFirstNewOnesLast)
{
    auto* fresh = tab.add_group(0.0, "5/8\"");
    auto* narrow = tab.add_group(88.9, "3/4\"");
    auto* thick = tab.add_group(139.7, "5/4\"");
    auto* wide = tab.add_group(139.7, "3/4\"");
    auto* odd = tab.add_group(100.0, "7/4\"");
    tab.sort_groups();
    const auto& groups = tab.get_groups();
    ASSERT_EQ(groups.size(), 5u) << "a group of a type the list lacks is kept";
    EXPECT_EQ(groups[0].get(), wide);
    EXPECT_EQ(groups[1].get(), narrow);
    EXPECT_EQ(groups[2].get(), thick);
    EXPECT_EQ(groups[3].get(), odd);
    EXPECT_EQ(groups[4].get(), fresh);
    EXPECT_EQ(groups[0]->getPosition(), juce::Point<int>(5, 20)) << "no defaults row: groups from y 20";
    EXPECT_EQ(groups[1]->getPosition(), juce::Point<int>(160, 20));
    EXPECT_EQ(tab.view_groups()[3].type, "7/4\"");

    // The add-group button: a group of width 0 and type 3/4" with one empty row, its editor open.
    tab.set_modified(false);
    close_modals();
    tab.add_group_button.triggerClick();
    run_messages();
    ASSERT_EQ(groups.size(), 6u);
    auto& added = static_cast<SolidGroup&>(*groups.back());
    EXPECT_EQ(added.get_dimension(), 0.0);
    EXPECT_EQ(added.get_type(), "3/4\"");
    ASSERT_EQ(added.get_rows().size(), 1u);
    EXPECT_FALSE(added.get_rows()[0]->is_complete());
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_TRUE(tab.has_groups());
}
