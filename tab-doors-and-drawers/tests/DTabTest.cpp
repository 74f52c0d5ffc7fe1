// The door and drawer tabs inside an order editor over a sample database of each test's own: loading
// stored lines into groups and rows, the page shown, the assembly list, saving the lines back, remove
// all, and the rail and stile settings spread over the shape pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DoorOrderFixture.h"
#include "VtlException.h"

using namespace KV;

namespace
{
    // Gives the index of the page in sub-tab order, which is also the number current_page()
    // reports. An unknown shape records a test failure and gives -1, so callers that use the
    // result as an index must name a shape the tab has.
    template <typename Tab>
    int page_of(const Tab& tab, const std::string& shape)
    {
        const auto& subs = tab.get_sub_tabs();
        for (std::size_t i = 0; i < subs.size(); ++i)
            if (subs[i]->get_shape_name() == shape)
                return static_cast<int>(i);
        ADD_FAILURE() << "no page " << shape;
        return -1;
    }

    // A row carries only quantity and width here; the height belongs to the group the row is put
    // in.
    template <typename Rec>
    DRowModel<Rec> line(int quantity, double width)
    {
        Rec rec;
        rec.quantity = quantity;
        rec.width_mm = width;
        return DRowModel<Rec>(rec);
    }

    // Adds sample lines and a row count to the shared order fixture. Tests call store_lines()
    // before open(), since the editor loads what is in the database at that time.
    class DoorTabs : public KVTest::DoorOrderTest
    {
    protected:
        /// Three Arch door lines at two heights (one of three pieces with details) and four Raised Panel
        /// drawers.
        void store_lines()
        {
            // The lower group is stored first and the narrower row comes first within it, so the
            // orders checked after loading, tallest group and widest row first, cannot come from
            // the stored order alone.
            std::vector<DLineGroup<DoorRec>> arch(2);
            arch[0].height_mm = 500.0;
            arch[0].rows.push_back(line<DoorRec>(2, 300.0));
            arch[0].rows.push_back(line<DoorRec>(1, 350.0));
            arch[1].height_mm = 762.0;
            auto detailed = line<DoorRec>(3, 400.0);
            // The details belong to a line of three pieces, and each piece gets its own detail row
            // in the database.
            detailed.record.has_detail = true;
            detailed.record.detail.sample = true;
            arch[1].rows.push_back(detailed);
            store<DoorRec>("Arch", door_shape_names, arch);

            std::vector<DLineGroup<DrawerRec>> raised(1);
            raised[0].height_mm = 180.0;
            raised[0].rows.push_back(line<DrawerRec>(4, 450.0));
            store<DrawerRec>("Raised Panel", drawer_shape_names, raised);
        }

        // Sums up the stored rows in one string, so a test can compare the state before and after
        // a save. Details and drawers are counted over their whole tables, not just for this
        // order, which also shows rows left behind by a delete; this works because the database
        // belongs to the one test.
        std::string census()
        {
            const std::string o = std::to_string(order);
            return value("SELECT count(*) FROM kelvane.door_orders WHERE orders_id=" + o) + " door orders, "
                   + value("SELECT count(*) FROM kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id "
                           "WHERE o.orders_id=" + o) + " doors, "
                   + value("SELECT count(*) FROM kelvane.door_details") + " details, "
                   + value("SELECT count(*) FROM kelvane.drawer_orders WHERE orders_id=" + o) + " drawer orders, "
                   + value("SELECT count(*) FROM kelvane.drawers") + " drawers";
        }
    };
}

TEST_F(DoorTabs, LoadGroupsTheLinesShowsTheirPageAndSavesThemBack)
{
    // The quantities 2 + 1 + 3 give six door rows, the three-piece line gives three detail rows,
    // and the single drawer line of 4 gives four drawer rows.
    store_lines();
    const std::string stored = census();
    EXPECT_EQ(stored, "1 door orders, 6 doors, 3 details, 1 drawer orders, 4 drawers");

    auto& editor = open();
    auto& doors = editor.door_tab;
    // Each shape in the list has a page, whether or not the order has lines for it.
    ASSERT_EQ(doors.get_sub_tabs().size(), door_shape_list.size());
    EXPECT_EQ(doors.current_page(), page_of(doors, "Arch")) << "the first page with lines is shown";
    EXPECT_EQ(editor.drawer_tab.current_page(), page_of(editor.drawer_tab, "Raised Panel"));

    const auto& arch = *doors.get_sub_tabs()[static_cast<std::size_t>(page_of(doors, "Arch"))];
    EXPECT_FALSE(arch.is_needing_attention());
    EXPECT_TRUE(doors.get_sub_tabs()[0]->is_needing_attention()) << "a page without lines";
    ASSERT_EQ(arch.get_groups().size(), 2u);
    EXPECT_EQ(arch.get_groups()[0]->get_height(), 762.0) << "the greatest height first";
    // Three stored door rows with the same size and details come back as one row of quantity 3,
    // which keeps the ids of all three pieces in line_ids.
    const auto& row = *arch.get_groups()[0]->get_rows().at(0);
    EXPECT_EQ(row.quantity.getText(), "3");
    EXPECT_EQ(row.model.line_ids.size(), 3u);
    EXPECT_TRUE(row.model.record.has_detail);
    EXPECT_EQ(row.model.summary, std::vector<std::string>{"sample"});
    EXPECT_TRUE(doors.has_groups());
    EXPECT_FALSE(doors.has_modifications());
    EXPECT_FALSE(doors.has_mullions());

    // One assembly per piece: doors in shape order first, then the drawers.
    const auto& assemblies = editor.assembly_list.get_assemblies();
    // Six doors and four drawers, with quantities spread out, make ten entries; the last index is
    // therefore the last drawer.
    ASSERT_EQ(assemblies.size(), 10u);
    EXPECT_EQ(assemblies[0].type, 1u);
    EXPECT_EQ(assemblies[0].name, "Arch");
    // Within a shape the assemblies follow the groups, so the 762 mm line with the "sample" detail
    // leads although it was stored last.
    EXPECT_EQ(assemblies[0].height_mm, 762.0);
    EXPECT_EQ(assemblies[0].attributes, std::set<std::string>{"sample"});
    EXPECT_EQ(assemblies[9].type, 2u);
    EXPECT_EQ(assemblies[9].name, "Raised Panel");
    // The panel cut list names the same assembly again with its size rounded to the cut-list step.
    EXPECT_NEAR(assemblies[9].width_mm, 450.0, 25.4 / 64);

    // A picture of both tabs, for a look by eye.
    for (auto* tab : {static_cast<BaseTab*>(&editor.door_tab), static_cast<BaseTab*>(&editor.drawer_tab)})
    {
        // The tab has to be the current one before the snapshot, as a notebook shows only the
        // selected page.
        editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf(tab->get_tab_name()));
        const auto shot = editor.createComponentSnapshot(editor.getLocalBounds());
        ASSERT_TRUE(shot.isValid());
        juce::File file(juce::String(DOORS_DRAWERS_SHOT_DIR) + "/" + tab->get_tab_name() + "_tab.png");
        // A JUCE file stream appends to a file that exists, so a picture from an earlier run must
        // go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }

    // Saving must replace the stored lines: if it only added them, the first save would already
    // give 12 doors instead of 6. The second save runs on what the first one reloaded, so it also
    // covers the ids given out by that save.
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), stored) << "saved again, each line once";
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), stored);
    EXPECT_EQ(editor.assembly_list.get_assemblies().size(), 10u) << "the reload fills the list afresh";
}

TEST_F(DoorTabs, RemoveAllLeavesTheShapeRowsButNoLines)
{
    store_lines();
    auto& editor = open();
    // Removal happens in memory only. The tab counts as modified at once, while the database keeps
    // its lines until save().
    editor.door_tab.remove_all();
    EXPECT_TRUE(editor.door_tab.has_modifications());
    EXPECT_TRUE(editor.door_tab.has_groups()) << "the empty groups stay until the next load";
    ASSERT_TRUE(editor.save());
    // The row for the shape in door_orders stays, with its doors and their details gone; the
    // drawer tab was not cleared and keeps its four pieces.
    EXPECT_EQ(census(), "1 door orders, 0 doors, 0 details, 1 drawer orders, 4 drawers");
    EXPECT_FALSE(editor.door_tab.has_groups());
}

TEST_F(DoorTabs, RailAndStileSettingsSpreadOverThePages)
{
    store_lines();
    auto& editor = open();
    // The rows of a page with lines recalculate, and their groups reorder them, as the label changes.
    editor.door_tab.restrict_rails_and_stiles({57.15});
    // With 57.15 as the only width allowed, pages that have a frame must move to it.
    editor.drawer_tab.restrict_rails_and_stiles({57.15});
    for (const auto& sub : editor.door_tab.get_sub_tabs())
        EXPECT_EQ(sub->get_rails_and_stiles().mid_stile_mm, 57.15) << sub->get_shape_name();
    const auto& drawers = editor.drawer_tab.get_sub_tabs();
    // Solid has no frame at all, so its label is disabled and 0 is the one width it allows. Three
    // Piece has stiles but no top rail, so only its stiles follow the restriction.
    const auto& solid = *drawers[static_cast<std::size_t>(page_of(editor.drawer_tab, "Solid"))];
    const auto& three = *drawers[static_cast<std::size_t>(page_of(editor.drawer_tab, "Three Piece"))];
    EXPECT_FALSE(solid.rails_and_stiles.isEnabled());
    EXPECT_EQ(solid.get_allowed_widths(), std::vector<double>{0.0});
    EXPECT_EQ(solid.get_rails_and_stiles().left_stile_mm, 0.0);
    EXPECT_EQ(three.get_rails_and_stiles().top_rail_mm, 0.0);
    EXPECT_EQ(three.get_rails_and_stiles().left_stile_mm, 57.15);

    // A new width typed on an empty page becomes the default of the other empty pages of both tabs.
    auto& square = *editor.door_tab.get_sub_tabs()[0];
    auto& arch = *editor.door_tab.get_sub_tabs()[static_cast<std::size_t>(page_of(editor.door_tab, "Arch"))];
    // The record is changed directly and the label callback called by hand, which takes the place
    // of typing into the label. The callback is what passes the width on to the other pages.
    square.rails_and_stiles.record.left_stile_mm = 69.85;
    square.rails_and_stiles.labelTextChanged(nullptr);
    EXPECT_EQ(editor.door_tab.get_sub_tabs()[2]->get_rails_and_stiles().left_stile_mm, 69.85);
    // The first drawer page belongs to the other tab, so the new default has to travel through the
    // editor and not just within the door tab.
    EXPECT_EQ(drawers[0]->get_rails_and_stiles().left_stile_mm, 69.85);
    EXPECT_EQ(three.get_rails_and_stiles().left_stile_mm, 69.85);
    EXPECT_EQ(three.get_rails_and_stiles().top_rail_mm, 0.0) << "a width at 0 stays 0";
    EXPECT_EQ(arch.get_rails_and_stiles().left_stile_mm, 57.15) << "a page with lines keeps its sizes";
    EXPECT_TRUE(arch.has_modifications());
    // Groups run from tallest to lowest, so the last one is the 500 mm group with two rows. They
    // were stored as 300 and then 350 mm wide.
    ASSERT_EQ(arch.get_groups().back()->get_rows().size(), 2u);
    EXPECT_EQ(arch.get_groups().back()->get_rows()[0]->model.record.width_mm, 350.0) << "widest first";
    EXPECT_EQ(solid.get_rails_and_stiles().left_stile_mm, 0.0) << "a shape without a frame keeps none";
    EXPECT_FALSE(square.has_modifications()) << "an empty page is not modified by its label";
}

// Building a tab looks up a database id for each shape name. A name without one must end the
// construction with an exception, after the user has been told once.
TEST_F(DoorTabs, AShapeWithoutAnIdStopsTheTab)
{
    // The editor is opened before the bad name is added, so its own tabs are built from the good
    // list and only the tab made below meets the name.
    auto& editor = open();
    door_shape_list.push_back("Nowhere");
    // Drops the message boxes recorded so far, so the count at the end covers only this tab.
    boxes->clear();
    try
    {
        DoorTab tab(editor);
        ADD_FAILURE() << "the tab was built";
    }
    catch (const Vtl::Exception& e)
    {
        // A find result of 0 means the message starts with this text; whatever follows it is left
        // open.
        EXPECT_EQ(std::string(e.what()).find("Failed to find the database id (key) that matches the shape style "
                                             "name \"Nowhere\"."),
                  0u)
            << e.what();
        // The message box has already been shown when the exception arrives, so it is marked as
        // not to be reported again by whoever catches it.
        EXPECT_FALSE(e.needs_reporting);
    }
    // The shape list is shared with the other tests, so the added name has to come off again or
    // their tabs would fail to build.
    door_shape_list.pop_back();
    EXPECT_EQ(boxes->requests().size(), 1u) << "reported once";
}
