// The door and drawer windows where their behaviour lives in the components: the detail editor, a
// group's copy and paste, and a row's typed codes, attribute menu actions and recalculation.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DDetailComponent.h"
#include "DGroupClipboard.h"
#include "DoorAndDrawerBaseTab.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "MeasurementCallOut.h"
#include "MessageLoop.h"
#include "OrderBubble.h"
#include "TabbedComponent2.h"
#include "VtlMeasurement.h"

using namespace KV;

namespace
{
    class Editor : public OrderEditor
    {
    public:
        TabbedComponent2 notebook{juce::TabbedButtonBar::TabsAtTop};
        std::uint64_t get_order_id() const override { return 7; }
        bool is_read_only() const override { return false; }
        std::string format_length(double mm) const override { return Vtl::mmToText(mm, 4); }
        TabbedComponent2& get_notebook() override { return notebook; }
        TabbedComponent2* get_door_notebook() override { return nullptr; }
        TabbedComponent2* get_drawer_notebook() override { return nullptr; }
    };

    /// Records every bubble instead of showing it.
    struct Bubbles
    {
        std::vector<std::string> texts;
        BubbleRecorder previous;
        Bubbles()
        {
            previous = set_bubble_recorder([this](juce::Component&, const juce::String& t)
                                           { texts.push_back(t.toStdString()); });
        }
        ~Bubbles() { set_bubble_recorder(std::move(previous)); }
    };

    /// A door sub-tab with one group, the shop's thresholds in the named-value cache.
    class DoorWindows : public ::testing::Test
    {
    protected:
        using SubTab = DoorAndDrawerBaseTab<DoorRec, DoorDetailRec>;
        using Group = DGroup<DoorRec, DoorDetailRec>;
        using Row = DRow<DoorRec, DoorDetailRec>;

        void SetUp() override
        {
            named_values = {{"door width add panel (mm)", 600.0},
                            {"door height add panel (mm)", 1000.0},
                            {"flat panel minimum exposed panel size (mm)", 50.0},
                            {"raised panel minimum exposed door panel size (mm)", 80.0},
                            {"raised panel minimum exposed drawer panel size (mm)", 60.0},
                            {"mini profile minimum exposed panel size (mm)", 40.0},
                            {"minimum rail and stile width (mm)", 38.1}};
            sub_tab = std::make_unique<SubTab>(editor, "arch", 1);
            sub_tab->setSize(800, 600);
        }
        void TearDown() override
        {
            sub_tab.reset();
            named_values.clear();
        }

        Row& add_row(Group& group)
        {
            DoorRec rec;
            return group.append_row(std::make_unique<Row>(editor, group, rec, sub_tab->get_rails_and_stiles()));
        }

        Editor editor;
        std::unique_ptr<SubTab> sub_tab;
    };
}

TEST(DDetailComponent, GlassGrainAndMullionChoices)
{
    DoorDetailRec rec;
    rec.glass_panels = GlassPanels::top;
    DDetailComponent<DoorDetailRec> editor(&rec);
    EXPECT_EQ(editor.getText(), "door details");
    EXPECT_EQ(rec.glass_panels, GlassPanels::all) << "a partial glass choice becomes all glass";
    EXPECT_TRUE(editor.glass_all.getToggleState());
    EXPECT_FALSE(editor.grain.isEnabled());
    EXPECT_TRUE(editor.mullions.isEnabled());

    editor.glass_none.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(rec.glass_panels, GlassPanels::none);
    EXPECT_TRUE(editor.grain.isEnabled());
    EXPECT_FALSE(editor.mullions.isEnabled());
    EXPECT_FALSE(editor.glass_left.isEnabled());

    editor.horizontal_grain.triggerClick();
    editor.sample.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(rec.grain_direction, GrainDirection::horizontal);
    EXPECT_TRUE(rec.sample);

    editor.comment.setText("  two panes  ", juce::sendNotificationSync);
    EXPECT_EQ(rec.detail_comment, "two panes");

    DrawerDetailRec drawer;
    DDetailComponent<DrawerDetailRec> drawer_editor(&drawer);
    EXPECT_EQ(drawer_editor.getText(), "door details");
    EXPECT_TRUE(drawer_editor.horizontal_grain.getToggleState());
}

// A count typed into a panel bar is read whole: a text that is no count from 1 to 10 leaves the
// count as it was and says why, naming the bar and the text; a count is taken.
TEST(DDetailComponent, PanelCountsTypedAreReadWhole)
{
    Bubbles bubbles;
    DoorDetailRec rec;
    rec.vertical_panels = 3;
    DDetailComponent<DoorDetailRec> editor(&rec);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    const auto type = [](juce::Slider& slider, const char* text) {
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*>(child))
                box->setText(text, juce::sendNotificationSync);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    };
    for (const char* text : {"2x", "1,5", "15", "0", "", "1234567", "2.5"})
    {
        type(editor.vertical_panels, text);
        EXPECT_EQ(rec.vertical_panels, 3) << text;
        EXPECT_EQ(editor.vertical_panels.getValue(), 3.0) << text;
    }
    ASSERT_EQ(bubbles.texts.size(), 7u);
    EXPECT_EQ(bubbles.texts.front(), "The vertical panels \"2x\" is not a whole number from 1 to 10.");
    type(editor.horizontal_panels, " 4 ");
    EXPECT_EQ(rec.horizontal_panels, 4);
    EXPECT_EQ(bubbles.texts.size(), 7u);
}

TEST(DDetailComponent, PanelPicturePositions)
{
    struct Case { int rows, columns; std::size_t count; int x0, y0; } cases[] = {
        {3, 2, 6, 210, 60},
        {10, 1, 5, 230, 20},
        {1, 10, 10, 50, 100},
        {5, 9, 45, 70, 20},
    };
    for (const auto& c : cases)
    {
        DoorDetailRec rec;
        rec.vertical_panels = c.rows;
        rec.horizontal_panels = c.columns;
        DDetailComponent<DoorDetailRec> editor(&rec);
        const auto positions = editor.panel_positions();
        ASSERT_EQ(positions.size(), c.count) << c.rows << " x " << c.columns;
        EXPECT_EQ(positions.front(), juce::Point<int>(c.x0, c.y0)) << c.rows << " x " << c.columns;
        juce::Image image(juce::Image::ARGB, 500, 665, true);
        juce::Graphics g(image);
        editor.paint(g);
    }
}

TEST_F(DoorWindows, PasteTakesTheHeightOnlyIntoAGroupWithout)
{
    auto* group = sub_tab->add_group(0.0);
    EXPECT_EQ(group->paste_text(group_clipboard_text(762.0, {{3, 400.0}, {1, 300.0}})), 2);
    EXPECT_DOUBLE_EQ(group->get_height(), 762.0);
    ASSERT_EQ(group->get_rows().size(), 2u);
    EXPECT_EQ(group->get_rows()[0]->model.record.quantity, 3);
    EXPECT_DOUBLE_EQ(group->get_rows()[0]->model.record.width_mm, 400.0);
    EXPECT_TRUE(group->get_rows()[0]->is_complete());
    EXPECT_TRUE(sub_tab->has_modifications());

    auto* other = sub_tab->add_group(500.0);
    EXPECT_EQ(other->paste_text(group_clipboard_text(762.0, {{2, 250.0}})), 1);
    EXPECT_DOUBLE_EQ(other->get_height(), 500.0);

    EXPECT_EQ(other->paste_text("{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[]}"), 0);
    EXPECT_EQ(other->paste_text("{\"app\":\"other\",\"type\":\"dgroup\",\"group\":[{\"quantity\":1}]}"), 0);
    EXPECT_EQ(other->get_rows().size(), 1u);
}

TEST_F(DoorWindows, CopyWritesTheCompleteRowsAndPasteReadsThem)
{
    Bubbles bubbles;
    auto* group = sub_tab->add_group(600.0);
    Row& complete = add_row(*group);
    complete.quantity.set_value(2);
    complete.width.set_value(400.0);
    add_row(*group);
    group->copy_rows();
    EXPECT_EQ(bubbles.texts.back(), "Copied 1 row.");
    const DPastedGroup copied = parse_group_clipboard(juce::SystemClipboard::getTextFromClipboard().toStdString());
    if (copied.accepted) // a display without a clipboard owner gives nothing back
    {
        ASSERT_EQ(copied.rows.size(), 1u);
        EXPECT_EQ(copied.rows[0].quantity, 2);
        auto* target = sub_tab->add_group(0.0);
        target->paste_rows();
        EXPECT_EQ(bubbles.texts.back(), "Pasted 1 row.");
        EXPECT_DOUBLE_EQ(target->get_height(), 600.0);
    }
}

TEST_F(DoorWindows, TypedCodesAndMenuActions)
{
    Bubbles bubbles;
    auto* group = sub_tab->add_group(500.0);
    Row& row = add_row(*group);
    row.quantity.set_value(1);
    row.width.shortcuts = {"h2", "vg", "s"};
    row.width.set_value(15.5 * 25.4);
    EXPECT_TRUE(row.model.record.has_detail);
    EXPECT_EQ(row.model.record.detail.vertical_panels, 2);
    EXPECT_TRUE(row.model.record.detail.sample);
    row.update_summary();
    EXPECT_EQ(row.model.summary, (std::vector<std::string>{"2 panels high", "sample"}));

    Row& unknown = add_row(*group);
    unknown.width.shortcuts = {"Hg"};
    unknown.width.set_value(300.0);
    EXPECT_EQ(bubbles.texts.back(), "Unknown text \"Hg\".");
    EXPECT_TRUE(unknown.model.record.has_detail);

    row.details_menu_chosen(4);
    EXPECT_FALSE(row.model.record.has_detail);
    row.model.record.has_rails_and_stiles = true;
    row.model.record.rails_and_stiles.prevent_auto_reduction = true;
    row.details_menu_chosen(3);
    EXPECT_FALSE(row.model.record.has_rails_and_stiles);
    EXPECT_FALSE(row.model.record.rails_and_stiles.prevent_auto_reduction);
    row.details_menu_chosen(5);
    EXPECT_TRUE(row.model.record.rails_and_stiles.prevent_auto_reduction);
}

TEST_F(DoorWindows, RecalculationMessagesAndTheNarrowBubble)
{
    Bubbles bubbles;
    auto* group = sub_tab->add_group(400.0);
    Row& row = add_row(*group);
    row.quantity.set_value(1);
    row.width.set_value(150.0);
    row.recalculate();
    EXPECT_EQ(row.model.messages, (std::set<std::string>{"arch without a frame", "door is too narrow"}));
    ASSERT_FALSE(bubbles.texts.empty());
    EXPECT_EQ(bubbles.texts.back(), "Width would need to be " + Vtl::mmToText(191.125, 4) + ".");
    EXPECT_EQ(row.model.summary.back(), "door is too narrow");
    const int lines = static_cast<int>(row.model.summary.size());
    EXPECT_EQ(row.getHeight(), (font_height + 2) * lines + row_height);

    std::ostringstream html;
    sub_tab->write_html(html);
    EXPECT_NE(html.str().find("<span class=\"red\">door is too narrow</span>"), std::string::npos) << html.str();
}

// A picture of a door page with groups, rows with summary lines and an open detail editor, for the
// record (written into the build folder).
TEST_F(DoorWindows, ScreenshotOfAPageWithAnOpenDetailEditor)
{
    // The program's look, as kv sets it up before its first window.
    initialize_look_and_feel();
    struct Line { double height, width; int quantity; std::vector<std::string> codes; };
    const Line lines[] = {{762.0, 400.0, 2, {}},         {762.0, 396.875, 1, {"g", "s"}},
                          {762.0, 150.0, 1, {}},         {450.0, 1000.0, 4, {"hg", "1l"}},
                          {450.0, 300.0, 3, {"h2", "rf"}}, {1200.0, 500.0, 1, {}}};
    std::map<double, Group*> groups;
    for (const auto& line : lines)
    {
        if (groups.count(line.height) == 0)
            groups[line.height] = sub_tab->add_group(line.height);
        Group& group = *groups[line.height];
        Row& row = add_row(group);
        row.quantity.set_value(line.quantity);
        row.width.shortcuts = line.codes;
        row.width.set_value(line.width);
        row.recalculate();
    }
    sub_tab->sort_groups();

    juce::Component page;
    page.setSize(1100, 720);
    juce::TabbedComponent notebook(juce::TabbedButtonBar::TabsAtTop);
    notebook.addTab("arch", juce::Colours::white, sub_tab.get(), false);
    notebook.setBounds(0, 0, 590, 720);
    page.addAndMakeVisible(notebook);
    DoorDetailRec detail = groups[762.0]->get_rows()[1]->model.record.detail;
    detail.vertical_panels = 3;
    detail.horizontal_panels = 2;
    DDetailComponent<DoorDetailRec> editor(&detail);
    editor.setTopLeftPosition(595, 30);
    page.addAndMakeVisible(editor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    const juce::Image shot = page.createComponentSnapshot(page.getLocalBounds());
    const juce::File file = juce::File(DOORS_TEST_OUTPUT_DIR).getChildFile("doors-tab.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    notebook.clearTabs();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// A stored line goes back as it was while it and its group's height show what was stored, even in a
// group stored without a height; a line typed there is refused and erased by the erase action, which
// leaves the stored one. A stored line outside the typing limits is refused once its group's height
// changed.
TEST_F(DoorWindows, AStoredLineGoesBackWhileItsGroupKeepsItsStoredHeight)
{
    // What a save finds to refuse; empty when it writes every line.
    const auto refusal = [this] {
        const auto problem = sub_tab->check_lines();
        return problem ? problem->text : std::string();
    };
    auto* without_height = sub_tab->add_group(0.0);
    Row& stored = add_row(*without_height);
    stored.set_saved_values(2, 400.0);
    auto* group = sub_tab->add_group(762.0);
    add_row(*group).set_saved_values(1, 4000.0);
    EXPECT_EQ(refusal(), "");

    Row& typed = add_row(*without_height);
    typed.quantity.set_value(3);
    typed.width.set_value(300.0);
    EXPECT_NE(refusal().find(") is incomplete: a group height."), std::string::npos) << refusal();
    without_height->erase_empty_rows();
    ASSERT_EQ(without_height->get_rows().size(), 1u);
    EXPECT_EQ(without_height->get_rows().front().get(), &stored);
    EXPECT_EQ(refusal(), "");

    group->set_height_text("20");
    EXPECT_NE(refusal().find(" group: line 1 (1 × "), std::string::npos) << refusal();
    EXPECT_NE(refusal().find(") is out of range: width "), std::string::npos) << refusal();
}

// The refusal of a line for its group's height names the height, which is mended in the group's
// height editor, not in a field of the line: that editor opens (the focus went to the line's quantity
// before, where the height typed next replaced the quantity).
TEST_F(DoorWindows, ARefusalNamingTheGroupHeightOpensTheGroupsHeightEditor)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    // On the screen, as the tab is when a save is refused.
    juce::DocumentWindow window("doors", juce::Colours::white, 0);
    window.setContentNonOwned(sub_tab.get(), true);
    window.setVisible(true);
    struct Unhook
    {
        juce::DocumentWindow& window;
        ~Unhook() { window.clearContentComponent(); }
    } unhook{window};
    auto* without_height = sub_tab->add_group(0.0);
    Row& typed = add_row(*without_height);
    typed.quantity.set_value(3);
    typed.width.set_value(300.0);
    const auto problem = sub_tab->check_lines();
    ASSERT_TRUE(problem.has_value());
    ASSERT_NE(problem->text.find("a group height"), std::string::npos) << problem->text;
    // Closed as Escape closes it: the height stays as it was.
    EXPECT_TRUE(KVTest::opens_call_out(problem->focus, KV::MeasurementCallOutField::escaped))
        << "the group's height editor did not open";
}

// A group's height takes what a door's width takes, 1" to 144": a line typed into a group given a
// height outside it is refused, naming the range and how a bare number is read.
TEST_F(DoorWindows, AGroupHeightOutsideWhatADoorTakesRefusesItsLines)
{
    auto* group = sub_tab->add_group(762.0);
    Row& typed = add_row(*group);
    typed.quantity.set_value(3);
    typed.width.set_value(300.0);
    const auto problem = [this] {
        const auto found = sub_tab->check_lines();
        return found ? found->text : std::string();
    };
    EXPECT_EQ(problem(), "");
    for (const char* height : {"99999", "145\"", "1/2\""})
    {
        SCOPED_TRACE(height);
        group->set_height_text(height);
        EXPECT_NE(problem().find(") is incomplete: a group height from 1\" to 144\" (a bare number up to 120 is "
                                 "inches, above it millimetres)."),
                  std::string::npos)
            << problem();
    }
    group->set_height_text("144\"");
    EXPECT_EQ(problem(), "");
}
