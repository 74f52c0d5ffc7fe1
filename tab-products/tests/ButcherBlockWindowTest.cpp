// The butcher-block tab on a stand-in order editor: its defaults row, the group and row order, the
// details menu and the summaries, and the detail editor whose toggles, fields and queued clicks keep
// the record as the user leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButcherBlockDetailComponent.h"
#include "ButcherBlockGroup.h"
#include "ButcherBlockRow.h"
#include "ButcherBlockTab.h"
#include "DetailFields.h"
#include "GuiTestSupport.h"
#include "ProductTestSupport.h"
#include "KVLookupCaches.h"
#include "MeasurementCallOut.h"
#include "MessageLoop.h"

using namespace KV;
using namespace product_test;

namespace
{
    /// "x" for a toggle that is on, "." for one that is off, in the order none, all, 1L, 2L, 1W, 2W.
    std::string shown(EdgeSetToggles& set)
    {
        std::string text;
        for (EdgeToggle t : all_edge_toggles)
            text += set.button(t).getToggleState() ? 'x' : '.';
        return text;
    }

    class ButcherBlockWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            test::ensure_look_and_feel();
            editor.notebook.addTab("b. blocks", juce::Colours::white, &tab, false);
            tab.setSize(900, 600);
        }

        ButcherBlockRow& add_row(ProductGroup& group, int quantity, double length)
        {
            ButcherBlockRec rec;
            rec.width_mm = group.get_dimension();
            auto& row = static_cast<ButcherBlockRow&>(group.append_row(
                std::make_unique<ButcherBlockRow>(editor, static_cast<ButcherBlockGroup&>(group), rec)));
            row.set_saved_values(quantity, length);
            return row;
        }

        static bool set_types()
        {
            butcher_block_types = {"edge grain", "end grain", "face grain"};
            return true;
        }

        bool types = set_types();
        test::FakeOrderEditor editor;
        ButcherBlockTab tab{editor};
    };
}

TEST_F(ButcherBlockWindow, DefaultsRowAndWhatMarksTheTabModified)
{
    EXPECT_EQ(tab.get_tab_name(), "b. blocks");
    EXPECT_EQ(tab.grain.getNumItems(), 3);
    EXPECT_EQ(tab.get_grain(), "edge grain");
    EXPECT_DOUBLE_EQ(tab.get_thickness_mm(), 31.75);
    EXPECT_EQ(tab.thickness_caption.getText(), "Thickness:");
    EXPECT_EQ(tab.grain_caption.getText(), "Grain:");
    EXPECT_FALSE(tab.has_groups());
    EXPECT_FALSE(tab.has_modifications());

    // Another grain and back: the flag stays.
    tab.grain.setText("end grain", juce::sendNotificationSync);
    tab.grain.setText("edge grain", juce::sendNotificationSync);
    EXPECT_TRUE(tab.has_modifications());
    tab.set_modified(false);
    tab.thickness.set_text("1 1/2", juce::sendNotificationSync);
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_DOUBLE_EQ(tab.get_thickness_mm(), 38.1);
    tab.refresh_order();
    EXPECT_EQ(tab.thickness.get_default_text(), tab.thickness.getText()) << "refresh commits the thickness";
}

// A thickness that is no length stops the save and the pricing, naming the text: it is never written
// as 0 mm, and the blocks are never priced at it.
TEST_F(ButcherBlockWindow, AThicknessThatIsNoLengthStopsTheSaveAndThePricing)
{
    auto* group = tab.add_group(508.0);
    add_row(*group, 1, 609.6);
    for (const char* typed : {"1,5", "-1", "1 1/2 1/4", "15 1/2 + 1/4", "abc"})
    {
        SCOPED_TRACE(typed);
        tab.thickness.set_text(typed, juce::sendNotificationSync);
        EXPECT_EQ(tab.thickness.getComponentEffect(), &glow_invalid);
        const auto problem = tab.check_lines();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->text, std::string("b. blocks: The thickness \"") + typed
                                     + "\" is not a length (type it as 1 1/2, 1.5\" or 38 mm).");
        EXPECT_THROW(tab.complete_lines(), LineRefused) << "no pricing either";
    }
    tab.thickness.set_text("1 1/2", juce::sendNotificationSync);
    EXPECT_FALSE(tab.check_lines().has_value());
    EXPECT_EQ(tab.complete_lines().size(), 1u);
}

// The thickness and a group's width take what the shop makes of a block, as its lines' lengths do:
// 1" to 600". Outside it the save and the pricing stop naming the field or the line, and how a bare
// number is read; a stored size nobody changed still goes back as it was.
TEST_F(ButcherBlockWindow, TheThicknessAndTheGroupWidthTakeWhatTheShopMakesOfABlock)
{
    const std::string range = "1\" to 600\" (a bare number up to 120 is inches, above it millimetres)";
    auto* group = tab.add_group(508.0);
    add_row(*group, 1, 609.6);
    const struct
    {
        const char* typed;
        bool taken;
    } thicknesses[] = {{"0", false}, {"99999", false}, {"601\"", false}, {"1/2\"", false},
                       {"1\"", true},  {"600\"", true},  {"1 1/2", true}};
    for (const auto& c : thicknesses)
    {
        SCOPED_TRACE(std::string("thickness ") + c.typed);
        tab.thickness.set_text(c.typed, juce::sendNotificationSync);
        const auto problem = tab.check_lines();
        EXPECT_EQ(problem.has_value(), !c.taken);
        if (problem)
        {
            EXPECT_EQ(problem->text, "b. blocks: The thickness \"" + std::string(c.typed) + "\" is not a length from "
                                         + range + ".");
        }
    }

    // A group just added has no width yet; one given a width outside the range is refused the same.
    auto* added = tab.add_group(0.0);
    auto& typed = static_cast<ButcherBlockRow&>(added->append_row(
        std::make_unique<ButcherBlockRow>(editor, static_cast<ButcherBlockGroup&>(*added), ButcherBlockRec())));
    typed.quantity.set_text("2", juce::sendNotificationSync);
    typed.length.set_text("24\"", juce::sendNotificationSync);
    const struct
    {
        const char* width; // nullptr: as added
        bool taken;
    } widths[] = {{nullptr, false}, {"99999", false}, {"601\"", false}, {"24", true}, {"600\"", true}};
    for (const auto& c : widths)
    {
        SCOPED_TRACE(std::string("width ") + (c.width != nullptr ? c.width : "as added"));
        if (c.width != nullptr)
            added->set_dimension_text(c.width);
        const auto problem = tab.check_lines();
        EXPECT_EQ(problem.has_value(), !c.taken);
        if (problem)
        {
            EXPECT_NE(problem->text.find("line 1 (2 × 24\") is incomplete: a group width from " + range + "."),
                      std::string::npos)
                << problem->text;
        }
        if (!c.taken)
        {
            EXPECT_THROW(tab.complete_lines(), LineRefused) << "no pricing either";
        }
    }

    // A block stored 99999 mm wide goes back as it was while nobody changes it.
    tab.add_group(99999.0);
    add_row(*tab.get_groups().back(), 1, 609.6);
    EXPECT_FALSE(tab.check_lines().has_value());
}

// The refusal of a line for its group's width names the width, which is mended in the group's width
// editor, not in a field of the line: that editor opens (the focus went to the line's quantity before).
TEST_F(ButcherBlockWindow, ARefusalNamingTheGroupWidthOpensTheGroupsWidthEditor)
{
    auto* added = tab.add_group(0.0);
    auto& typed = static_cast<ButcherBlockRow&>(added->append_row(
        std::make_unique<ButcherBlockRow>(editor, static_cast<ButcherBlockGroup&>(*added), ButcherBlockRec())));
    typed.quantity.set_text("2", juce::sendNotificationSync);
    typed.length.set_text("24\"", juce::sendNotificationSync);
    const auto problem = tab.check_lines();
    ASSERT_TRUE(problem.has_value());
    ASSERT_NE(problem->text.find("a group width"), std::string::npos) << problem->text;
    EXPECT_TRUE(KVTest::opens_call_out(problem->focus, MeasurementCallOutField::escaped))
        << "the group's width editor did not open";
}

TEST_F(ButcherBlockWindow, GroupsWidestFirstRowsLongestFirst)
{
    auto* unset = tab.add_group(0.0);
    auto* narrow = tab.add_group(300.0);
    auto* wide = tab.add_group(600.0);
    auto* middle = tab.add_group(450.0);
    EXPECT_TRUE(tab.has_groups());
    auto& first900 = add_row(*wide, 1, 900);
    auto& longest = add_row(*wide, 2, 1200);
    auto& second900 = add_row(*wide, 3, 900);
    tab.sort_groups();
    const std::vector<ProductGroup*> expected = {wide, middle, narrow, unset};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tab.get_groups()[i].get(), expected[i]) << i;
    const auto& rows = wide->get_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].get(), &longest);
    EXPECT_EQ(rows[1].get(), &first900);
    EXPECT_EQ(rows[2].get(), &second900);
    EXPECT_EQ(wide->getWidth(), 190);

    // A new row: quantity shown as 0, incomplete until a quantity and a length within limits.
    ButcherBlockRow fresh(editor, static_cast<ButcherBlockGroup&>(*narrow), ButcherBlockRec());
    EXPECT_EQ(fresh.quantity.getText(), "0");
    EXPECT_FALSE(fresh.is_complete());
    fresh.quantity.set_text("2", juce::sendNotificationSync);
    fresh.length.set_text("601\"", juce::sendNotificationSync);
    EXPECT_FALSE(fresh.is_complete()) << "longer than 600 inches";
    fresh.length.set_text("600\"", juce::sendNotificationSync);
    EXPECT_TRUE(fresh.is_complete());
    EXPECT_EQ(fresh.record.quantity, 2);
    EXPECT_DOUBLE_EQ(fresh.record.length_mm, 15240.0);
    fresh.quantity.set_text("10000", juce::sendNotificationSync);
    EXPECT_FALSE(fresh.is_complete());
}

TEST_F(ButcherBlockWindow, DetailsMenuChoicesAndSummaries)
{
    auto* group = tab.add_group(600.0);
    auto& row = add_row(*group, 2, 900);
    const int plain_height = row.getHeight();

    // Opened and closed at once: details equal to the defaults, no summary line.
    close_next_modal();
    row.details_menu_chosen(1);
    EXPECT_TRUE(row.record.has_detail);
    EXPECT_TRUE(row.summary_lines.empty());
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_FALSE(tab.has_build_downs());

    row.record.detail.profile_long = 1;
    row.record.detail.round_corners = 4;
    row.record.detail.build_down_long = 1;
    row.record.detail.build_down_wide = 2;
    row.record.detail.build_down_add_mm = 19.05;
    row.record.detail.detail_comment = "food safe";
    row.update_summary();
    EXPECT_EQ(row.summary_lines, (std::vector<std::string>{"profile 1L 2W", "4 round corners",
                                                           "additional 3/4\" build down on 1L 2W", "food safe"}));
    EXPECT_GT(row.getHeight(), plain_height);
    EXPECT_TRUE(tab.has_build_downs());

    row.details_menu_chosen(2);
    EXPECT_FALSE(row.record.has_detail);
    EXPECT_TRUE(row.summary_lines.empty());
    EXPECT_FALSE(tab.has_build_downs());
    EXPECT_EQ(row.getHeight(), plain_height);
}

// The height a build-down adds takes none up to 12": outside it the field is red, the record keeps the
// last height taken and the line's refusal names the field, the text and the range.
TEST_F(ButcherBlockWindow, ABuildDownHeightTakesNoneUpToAFoot)
{
    const struct
    {
        const char* typed;
        double stored; // below 0: refused
    } cases[] = {{"13", -1.0}, {"305 mm", -1.0}, {"99999", -1.0}, {"0", 0.0}, {"3/4", 19.05}, {"12\"", 304.8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const bool taken = c.stored >= 0.0;
        ButcherBlockDetailRec record;
        record.build_down_wide = 1;
        record.build_down_add_mm = 25.4;
        ButcherBlockDetailComponent details(&record);
        details.build_down_height.set_text(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(details.build_down_height.getComponentEffect() == &glow_invalid, !taken);
        EXPECT_DOUBLE_EQ(record.build_down_add_mm, taken ? c.stored : 25.4);
        EXPECT_EQ(first_refusal(record.refused),
                  taken ? "" : "The build-down height \"" + std::string(c.typed) + "\" is not a length from 0\" to "
                                   "12\" (a bare number up to 120 is inches, above it millimetres).");
    }
}

TEST_F(ButcherBlockWindow, DetailEditorKeepsTheRecordAsItsTogglesAndFieldsShow)
{
    ButcherBlockDetailRec record;
    record.round_corners_hours = 2;  // no corners: dropped on opening
    record.angle_cuts = true;        // no hours: dropped on opening
    ButcherBlockDetailComponent details(&record);
    EXPECT_EQ(details.getWidth(), 300);
    EXPECT_EQ(details.getHeight(), 550);
    EXPECT_EQ(details.comment.getName(), "comment_edit");
    EXPECT_EQ(shown(details.profile_toggles), ".x.x.x");
    EXPECT_EQ(shown(details.build_down_toggles), "x.....");
    EXPECT_EQ(record.round_corners_hours, 0.0);
    EXPECT_FALSE(record.angle_cuts);

    // Unticking profile "all" queues a click of "none": no profile at all.
    details.profile_toggles.button(EdgeToggle::all).triggerClick();
    run_messages();
    EXPECT_EQ(shown(details.profile_toggles), "x.....");
    EXPECT_EQ(record.profile_long, 0);
    EXPECT_EQ(record.profile_wide, 0);
    // Unticking "none" brings "all" back.
    details.profile_toggles.button(EdgeToggle::none).triggerClick();
    run_messages();
    EXPECT_EQ(shown(details.profile_toggles), ".x.x.x");
    EXPECT_EQ(record.profile_long, 2);

    // Build-down 1L, then 2W, a height and hours; the profile set is left alone.
    details.build_down_toggles.button(EdgeToggle::long1).triggerClick();
    details.build_down_toggles.button(EdgeToggle::wide2).triggerClick();
    run_messages();
    EXPECT_EQ(shown(details.build_down_toggles), "..x..x");
    EXPECT_EQ(shown(details.profile_toggles), ".x.x.x");
    details.build_down_height.set_text("3/4", juce::sendNotificationSync);
    details.build_down_hours.set_text("1.5", juce::sendNotificationSync);
    EXPECT_EQ(record.build_down_long, 1);
    EXPECT_EQ(record.build_down_wide, 2);
    EXPECT_DOUBLE_EQ(record.build_down_add_mm, 19.05);
    EXPECT_DOUBLE_EQ(record.build_down_hours, 1.5);

    // Build-down "none" clears the height and so the hours.
    details.build_down_toggles.button(EdgeToggle::none).triggerClick();
    run_messages();
    EXPECT_EQ(shown(details.build_down_toggles), "x.....");
    EXPECT_EQ(record.build_down_long, 0);
    EXPECT_EQ(record.build_down_wide, 0);
    EXPECT_EQ(record.build_down_add_mm, 0.0);
    EXPECT_EQ(record.build_down_hours, 0.0);

    // A height of 0 with edges set switches the build-down to "none".
    details.build_down_toggles.button(EdgeToggle::all).triggerClick();
    run_messages();
    details.build_down_height.set_text("1", juce::sendNotificationSync);
    EXPECT_EQ(record.build_down_long, 2);
    details.build_down_height.set_text("0", juce::sendNotificationSync);
    EXPECT_EQ(shown(details.build_down_toggles), "x.....");
    EXPECT_EQ(record.build_down_long, 0);

    // Corners, their hours, angle cuts and the comment.
    details.corner_count.set_text("2", juce::sendNotificationSync);
    details.corner_hours.set_text("0.75", juce::sendNotificationSync);
    EXPECT_EQ(record.round_corners, 2);
    EXPECT_DOUBLE_EQ(record.round_corners_hours, 0.75);
    details.corner_count.set_text("0", juce::sendNotificationSync);
    EXPECT_EQ(record.round_corners_hours, 0.0);
    details.angle_hours.set_text("0.5", juce::sendNotificationSync);
    EXPECT_TRUE(record.angle_cuts);
    details.angle_hours.set_text("0", juce::sendNotificationSync);
    EXPECT_FALSE(record.angle_cuts);
    details.comment.set_text("  no logo\n", juce::sendNotificationSync);
    EXPECT_EQ(record.detail_comment, "no logo");
}
