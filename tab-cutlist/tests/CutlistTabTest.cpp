// The frame and panel cut-list tabs inside an order editor over orders of a sample database of the test's
// own, their rows inserted as the door and drawer tabs save them: the groups they count, the boxes and
// messages they show, the assembly list they fill on every load, the recalculation only after a save and
// a failed one that changes nothing. Writes a picture of both tabs.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GroupboxLabel.h"
#include "GuiTestSupport.h"
#include "KVConfig.h"
#include "KVLookupCaches.h"
#include "OrderComponent.h"

namespace
{
    // Fixture that writes an order straight into the database with the insert helpers, opens it in
    // a real editor and reads the result back from the tabs' maps, canvas children and HTML. The
    // helpers pass ids on as text because they are spliced into the next statement.
    class CutlistTabs : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            // The base class goes first because db is used right after it. The lookup tables and
            // both settings must be in place before a test opens an editor, since the expected
            // titles and separate S and R boxes depend on them.
            CachesDatabaseTest::SetUp();
            KV::test::ensure_look_and_feel();
            db->load_all_lookup_tables();
            KV::config->set_string(KV::key::CutlistRounding, "1");
            KV::config->set_string(KV::key::CutlistCombined, "none");
        }
        void TearDown() override
        {
            // Without this the editor would live until the fixture's destructor, which runs after
            // the base class has finished its TearDown.
            editor.reset();
            CachesDatabaseTest::TearDown();
        }

        std::string id_text(const std::string& sql) { return value(sql); }

        /// A stored order in Red Oak with a Shaker frame and a raised panel.
        std::string add_order()
        {
            // Customer, wood and profiles are looked up in the sample data instead of using fixed
            // ids; a name that is not found there would yield NULL for its column.
            return value("INSERT INTO kelvane.orders (customers_id, wood_types_id, frame_profiles_id, panel_profiles_id) "
                         "VALUES ((SELECT min(id) FROM kelvane.customers), (SELECT id FROM kelvane.wood_types WHERE "
                         "name='Red Oak'), (SELECT id FROM kelvane.profiles WHERE type='frame' AND name='Shaker'), "
                         "(SELECT id FROM kelvane.profiles WHERE type='panel' AND name='Raised Panel')) RETURNING id");
        }

        std::string rails_and_stiles(double mm)
        {
            // All six widths get the same value, so a test can work out part sizes from a single
            // number.
            const auto w = std::to_string(mm);
            return value("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, left_stile_mm, "
                         "right_stile_mm, mid_stile_mm) VALUES (" + w + ", " + w + ", " + w + ", " + w + ", " + w + ", "
                         + w + ") RETURNING id");
        }

        /// A group of `kind` ("door" or "drawer") pieces of one shape.
        std::string add_group(const std::string& order, const std::string& kind, const std::string& shape,
                              const std::string& rails_and_stiles_id)
        {
            // The kind becomes part of the table names, for example door_orders and door_shapes,
            // so it has to be spelled exactly "door" or "drawer".
            return value("INSERT INTO kelvane." + kind + "_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                         + order + ", (SELECT id FROM kelvane." + kind + "_shapes WHERE name='" + shape + "'), "
                         + rails_and_stiles_id + ") RETURNING id");
        }

        /// One piece; `detail` holds "column=value, ..." pairs of its detail row, none when empty.
        std::string add_piece(const std::string& kind, const std::string& group, double h, double w,
                              const std::string& detail_columns = "", const std::string& detail_values = "")
        {
            // Table and column names are built from the kind as well: "door" gives the table doors
            // with the column door_orders_id.
            const auto id = value("INSERT INTO kelvane." + kind + "s (" + kind + "_orders_id, height_mm, width_mm) VALUES ("
                                  + group + ", " + std::to_string(h) + ", " + std::to_string(w) + ") RETURNING id");
            // Columns and values arrive as two comma-separated lists in the same order, and text
            // values bring their own quotes. Without columns no detail row is written, which is
            // how the plain pieces are stored.
            if (!detail_columns.empty())
                run("INSERT INTO kelvane." + kind + "_details (" + kind + "s_id, " + detail_columns + ") VALUES (" + id
                    + ", " + detail_values + ")");
            return id;
        }

        /// The order of the screenshot: plain, mid-rail and glass doors, an arched door, drawers with and
        /// without the mini profile.
        std::string add_full_order()
        {
            // The order of insertion matters: tests address the assemblies by index, with three
            // square doors at 0 to 2, the arched door at 3 and the drawers at 4 and 5.
            const auto order = add_order();
            const auto rs = rails_and_stiles(57.15);
            const auto square = add_group(order, "door", "Square", rs);
            add_piece("door", square, 762, 457.2);
            add_piece("door", square, 762, 457.2, "vertical_panels", "2");
            add_piece("door", square, 609.6, 406.4, "glass_panels, mullions_count, mullions_width_mm", "'all', 4, 19.05");
            const auto arch = add_group(order, "door", "Arch", rs);
            add_piece("door", arch, 762, 457.2);
            const auto drawers = add_group(order, "drawer", "Raised Panel", rs);
            add_piece("drawer", drawers, 190.5, 457.2);
            add_piece("drawer", drawers, 127, 457.2, "use_mini_profile", "true");
            return order;
        }

        KV::OrderComponent& open(const std::string& order_id)
        {
            // Replaces the editor of an earlier call, so a reference returned before is invalid
            // from here on. The text "0" opens a new, unsaved order.
            editor = std::make_unique<KV::OrderComponent>(std::stoull(order_id));
            window.setSize(1000, 600);
            window.addAndMakeVisible(*editor);
            editor->setBounds(0, 0, 1000, 600);
            return *editor;
        }

        static std::vector<std::string> box_titles(KV::BaseTab& tab)
        {
            // Titles come in the order of the canvas children, which lets tests check the sequence
            // of the boxes too.
            std::vector<std::string> titles;
            for (auto* child : tab.get_canvas().getChildren())
                if (auto* box = dynamic_cast<KV::GroupboxLabel*>(child))
                    titles.push_back(box->getText().toStdString());
            return titles;
        }

        static std::string message(KV::BaseTab& tab)
        {
            // Looks at direct children of the canvas, so the labels inside the group boxes are not
            // mistaken for a message. An empty result means that no message is shown.
            for (auto* child : tab.get_canvas().getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    return label->getText().toStdString();
            return "";
        }

        static std::size_t part_count(const KV::AssemblyList& list)
        {
            // Counts entries, not the quantity stored in each, so parts added a second time by a
            // reload would show up here.
            std::size_t count = 0;
            for (const auto& a : list.get_assemblies())
                count += a.parts.size();
            return count;
        }

        static std::uint64_t total(const KV::CutlistMap& map)
        {
            // Adds up the pieces over all sizes of both map levels, which keeps the checks
            // independent of the exact measurements.
            std::uint64_t count = 0;
            for (const auto& [first, lines] : map)
                for (const auto& [second, n] : lines)
                    count += n;
            return count;
        }

        // Declared before the editor and so destroyed after it, as the editor is a child component
        // of this window.
        KV::test::FocusWindow window;
        std::unique_ptr<KV::OrderComponent> editor;
    };
}

TEST_F(CutlistTabs, LoadCountsEveryPieceShowsItsGroupsAndFillsTheAssemblyList)
{
    auto& e = open(add_full_order());
    auto& frame = e.frame_tab;
    auto& panel = e.panel_tab;

    // Glass doors are kept in maps of their own, so the glass door's two stiles and two rails are
    // missing from the 10 and appear in the next checks.
    EXPECT_EQ(total(frame.maps.stiles), 10u); // two stiles each of three wooden doors and two drawers
    EXPECT_EQ(total(frame.maps.glass_stiles), 2u);
    EXPECT_EQ(total(frame.maps.rails), 10u);
    EXPECT_EQ(total(frame.maps.glass_rails), 2u);
    EXPECT_EQ(total(frame.maps.mid_rails), 1u);
    EXPECT_EQ(total(frame.maps.mullions), 3u);
    EXPECT_TRUE(frame.has_parts());
    // The four panel maps share out the six pieces without overlap: 3 + 1 + 1 + 1, with the glass
    // door and the mini profile drawer each in a separate map.
    EXPECT_EQ(total(panel.maps.door_panels), 3u);
    EXPECT_EQ(total(panel.maps.drawer_panels), 1u);
    EXPECT_EQ(total(panel.maps.glass), 1u);
    EXPECT_EQ(total(panel.maps.mini_panels), 1u);
    EXPECT_TRUE(panel.has_parts());

    EXPECT_FALSE(frame.is_needing_attention());
    EXPECT_FALSE(panel.is_needing_attention());
    EXPECT_EQ(message(frame), "");
    const auto frame_boxes = box_titles(frame);
    ASSERT_FALSE(frame_boxes.empty());
    // The stored width is 57.15 mm, or 2 1/4 inches; the title shows 60.325 mm, so the cut list
    // comes out 3.175 mm (1/8 inch) wider than the stored value.
    EXPECT_EQ(frame_boxes.front(), "S:  2 3/8\"");
    const auto panel_boxes = box_titles(panel);
    EXPECT_NE(std::find(panel_boxes.begin(), panel_boxes.end(), "Mini Raised Panel:  1 1/8\""), panel_boxes.end())
        << ::testing::PrintToString(panel_boxes);

    // Six pieces, each named by its shape and holding its frame parts and its panel.
    const auto& assemblies = e.assembly_list.get_assemblies();
    // Doors come before drawers, each in the order they were stored. A plain door has five parts:
    // two stiles, two rails and its panel.
    ASSERT_EQ(assemblies.size(), 6u);
    EXPECT_EQ(assemblies[0].name, "Square");
    EXPECT_EQ(assemblies[0].parts.size(), 5u);
    EXPECT_EQ(assemblies[1].parts.size(), 6u) << "the mid rail";
    EXPECT_EQ(assemblies[3].name, "Arch");
    EXPECT_EQ(assemblies[3].parts[2].type, KV::PartArchRail);
    EXPECT_EQ(assemblies[4].name, "Raised Panel");
    EXPECT_EQ(assemblies[4].type, KV::AssemblyDrawer);

    std::ostringstream totals;
    frame.write_html(totals);
    EXPECT_NE(totals.str().find("Totals (lin. feet):"), std::string::npos);
    std::ostringstream panels;
    panel.write_html(panels);
    EXPECT_NE(panels.str().find("<div>&nbsp;Raised Panel door panel</div>"), std::string::npos) << panels.str();
    EXPECT_NE(panels.str().find("<div>&nbsp;Mini Raised Panel panel</div>"), std::string::npos) << panels.str();

    // A picture of both tabs, for a look by eye.
    for (auto* tab : {static_cast<KV::BaseTab*>(&frame), static_cast<KV::BaseTab*>(&panel)})
    {
        // The tab has to be the current one before the snapshot, because the notebook shows one
        // tab at a time.
        e.notebook.setCurrentTabIndex(e.notebook.getTabNames().indexOf(tab->get_tab_name()));
        const auto shot = e.createComponentSnapshot(e.getLocalBounds());
        ASSERT_TRUE(shot.isValid());
        juce::File file(juce::String(CUTLIST_SHOT_DIR) + "/" + tab->get_tab_name().replace(" ", "_") + "_tab.png");
        // A juce::FileOutputStream continues at the end of an existing file, so an old picture
        // must go first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }
}

TEST_F(CutlistTabs, EveryLoadLeavesThePartsInTheAssemblyListButRecalculatesOnlyAfterASave)
{
    const auto order = add_full_order();
    auto& e = open(order);
    // Parts and timestamp of the first load are the reference for everything below; the count
    // shows double filling and the timestamp shows a recalculation.
    const auto parts = part_count(e.assembly_list);
    const auto stamp = e.frame_tab.get_last_update();
    ASSERT_FALSE(stamp.empty());
    // The 25 are four frame parts for each of six pieces plus one mid rail, 6 x 4 + 1. The three
    // mullions in the frame tab's maps are not among them.
    ASSERT_EQ(parts, 25u + 6u) << "frame parts and one panel per piece";

    // Reloading without a save: the timestamp is unchanged, yet the list gets its parts again once.
    e.reload(e.get_order_id());
    EXPECT_EQ(part_count(e.assembly_list), parts);
    // Refreshing and focusing the tab must not add the parts again, since the list was not emptied
    // in between.
    e.refresh();
    e.frame_tab.tab_focus_gained();
    EXPECT_EQ(part_count(e.assembly_list), parts);
    EXPECT_EQ(e.frame_tab.get_last_update(), stamp);

    // A piece added and the order saved meanwhile: the next reload recalculates.
    const auto group = value("SELECT id FROM kelvane.door_orders WHERE orders_id=" + order + " ORDER BY id LIMIT 1");
    add_piece("door", group, 762, 457.2);
    // Moving the order's timestamp stands in for a save; the tabs compare it with the one they
    // loaded to decide whether to recalculate.
    run("UPDATE kelvane.orders SET last_updated = last_updated + interval '1 minute' WHERE id=" + order);
    e.reload(e.get_order_id());
    EXPECT_NE(e.frame_tab.get_last_update(), stamp);
    // One more plain door raises each number by its share: 6 + 1 pieces, 10 + 2 stiles and 3 + 1
    // door panels.
    EXPECT_EQ(e.assembly_list.get_assemblies().size(), 7u);
    EXPECT_EQ(total(e.frame_tab.maps.stiles), 12u);
    EXPECT_EQ(total(e.panel_tab.maps.door_panels), 4u);
}

TEST_F(CutlistTabs, AFailedRecalculationChangesNothingAndIsTriedAgain)
{
    const auto order = add_full_order();
    auto& e = open(order);
    const auto stamp = e.frame_tab.get_last_update();
    // A copy, not a reference, because the tab's own map is what the failed load could have
    // changed.
    const auto stiles = e.frame_tab.maps.stiles;

    // A group without a shape (a row the schema of this test's own database was loosened for) cannot
    // be read: the load fails and is reported. The door tab, which reads its groups by shape, never
    // sees it.
    run("ALTER TABLE kelvane.door_orders ALTER COLUMN shapes_id DROP NOT NULL");
    const auto bad = value("INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                           + order + ", NULL, " + rails_and_stiles(57.15) + ") RETURNING id");
    add_piece("door", bad, 700, 400);
    run("UPDATE kelvane.orders SET last_updated = last_updated + interval '1 minute' WHERE id=" + order);
    EXPECT_ANY_THROW(e.reload(e.get_order_id()));
    // The old timestamp has to stay along with the old maps. If it moved on, the next reload would
    // take the cut list for current and not try again.
    EXPECT_EQ(e.frame_tab.get_last_update(), stamp);
    EXPECT_EQ(e.frame_tab.maps.stiles, stiles);
    EXPECT_TRUE(e.frame_tab.is_needing_attention());

    // Once the group is mended the same timestamp is recalculated.
    run("UPDATE kelvane.door_orders SET shapes_id = (SELECT id FROM kelvane.door_shapes WHERE name='Cathedral Arch') "
        "WHERE id=" + bad);
    // The timestamp in the database is the same as at the failed attempt, so this recalculation
    // shows that the failure was not recorded as done.
    e.reload(e.get_order_id());
    EXPECT_NE(e.frame_tab.get_last_update(), stamp);
    // The mended group holds one door of 700 x 400 mm, which brings two more stiles, 10 + 2 = 12.
    EXPECT_EQ(total(e.frame_tab.maps.stiles), total(stiles) + 2);
}

TEST_F(CutlistTabs, MessagesForNewOrdersAndOrdersWithoutDoorsOrDrawers)
{
    {
        // The block ends the life of this reference before the second open destroys the editor it
        // refers to.
        auto& e = open("0");
        EXPECT_EQ(message(e.frame_tab),
                  "The new work order is not in the database yet.\nSave the work order to generate the cut list.");
        EXPECT_EQ(message(e.panel_tab),
                  "The new work order is not in the database yet.\nSave the work order to generate the cut list.");
        EXPECT_TRUE(e.frame_tab.is_needing_attention());
        EXPECT_FALSE(e.frame_tab.has_parts());
    }
    // A saved order without any pieces: its number appears in the messages, and the tabs want
    // attention although the load itself succeeded.
    const auto order = add_order();
    auto& e = open(order);
    EXPECT_EQ(message(e.frame_tab), "Work order #" + order
                                        + " does not contain any door or drawer frames.\nSave the work order to "
                                          "generate the cut list.");
    EXPECT_EQ(message(e.panel_tab), "Work order #" + order
                                        + " does not contain any door or drawer panels.\nSave the work order to "
                                          "generate the cut list.");
    EXPECT_TRUE(e.frame_tab.is_needing_attention());
    EXPECT_TRUE(e.panel_tab.is_needing_attention());
    EXPECT_TRUE(box_titles(e.frame_tab).empty());
    std::ostringstream html;
    e.frame_tab.write_html(html);
    EXPECT_EQ(html.str(), "");
}

TEST_F(CutlistTabs, CombinedGroupsAddEqualWidthsAndLengthsAndBoxesWrapToTheWidth)
{
    const auto order = add_order();
    // A square door whose rails are as long as its stiles.
    const auto group = add_group(order, "door", "Square", rails_and_stiles(57.15));
    // The width is 852.4875 mm. Taking off two stiles of 57.15 leaves 738.1875; with 23.8125 and
    // 3.175 added the rail is 765.175 mm long, the same as the stile's 762 + 3.175.
    add_piece("door", group, 762, 765.175 - 3.175 + 114.3 - 23.8125);
    auto& e = open(order);
    EXPECT_EQ(box_titles(e.frame_tab), (std::vector<std::string>{"S:  2 3/8\"", "R:  2 3/8\""}));

    KV::config->set_string(KV::key::CutlistCombined, "all");
    // The changed setting takes effect when the boxes are laid out again, so a resize is enough
    // and no reload is needed.
    e.frame_tab.tab_resized();
    ASSERT_EQ(box_titles(e.frame_tab), (std::vector<std::string>{"F:  2 3/8\""}));
    for (auto* child : e.frame_tab.get_canvas().getChildren())
    {
        if (auto* box = dynamic_cast<KV::GroupboxLabel*>(child))
        {
            // Two stiles and two rails of 765.175 mm (30 1/8 inches) have become a single line of
            // 4.
            EXPECT_EQ(box->label.getText().toStdString(), "  4 x 30  1/8\"\n");
        }
    }

    // This setting leaves stiles and rails apart, so a door without mid rails shows the same two
    // boxes as with "none".
    KV::config->set_string(KV::key::CutlistCombined, "mid");
    e.frame_tab.tab_resized();
    EXPECT_EQ(box_titles(e.frame_tab), (std::vector<std::string>{"S:  2 3/8\"", "R:  2 3/8\""}));
}

namespace
{
    /// A cut-list tab of nothing but its layout, over an editor and an owner of the test's own.
    struct LayoutOwner : KV::CutlistOwner
    {
        KV::OrderIds ids;
        KV::AssemblyList list{*this};
        std::uint64_t get_order_id() const override { return 42; }
        std::uint64_t get_wood_types_id() const override { return 0; }
        std::uint64_t get_frame_profiles_id() const override { return 0; }
        std::uint64_t get_panel_profiles_id() const override { return 0; }
        // Ignores the rounding and returns plain millimetres. The box titles below still read in
        // inches, so they do not come from this function.
        std::string format_length_rounded(double mm, int) const override { return std::to_string(mm); }
        int get_cutlist_rounding() const override { return 1; }
        const KV::OrderIds& get_order_ids() const override { return ids; }
        KV::AssemblyList& get_assembly_list() override { return list; }
    };

    // Both overrides do nothing, so the boxes on the canvas come from the test's own calls alone.
    // The using declaration opens add_group_labels to the test.
    class LayoutTab : public KV::CutlistTab
    {
    public:
        LayoutTab(KV::OrderEditor& editor, KV::CutlistOwner& owner) : CutlistTab(editor, owner, "layout") {}
        void recalculate(const KV::OrderIds&) override {}
        void rebuild_tab() override {}
        using CutlistTab::add_group_labels;
    };
}

TEST(CutlistLayout, BoxesFlowLeftToRightLargestFirstAndWrapAtTheParentsWidth)
{
    KV::test::ensure_look_and_feel();
    KV::test::FakeOrderEditor editor;
    LayoutOwner owner;
    juce::Component parent;
    // The wrap width is taken from this parent; the tab itself is not given a size in this test.
    parent.setSize(500, 400);
    LayoutTab tab(editor, owner);
    parent.addAndMakeVisible(tab);

    // In and out values of add_group_labels: where the next box goes and the lower edge reached so
    // far. A caller passes the same three on from group to group.
    int x = 10, y = 10, bottom = 10;
    tab.add_group_labels({}, "S", 1, x, y, bottom, true);
    EXPECT_EQ(std::vector<int>({x, y, bottom}), std::vector<int>({10, 10, 10})) << "an empty group places nothing";
    EXPECT_TRUE(tab.is_needing_attention());

    KV::CutlistMap group;
    // Four widths of 1 to 4 inches, each with one length of 254 mm (10 inches), and the width
    // number as the count. They go in smallest first, so the order on the canvas is the layout's
    // doing.
    for (int i = 1; i <= 4; ++i)
        group[25.4 * i][254.0] = static_cast<std::uint64_t>(i);
    // A second length for the 1 inch width gives that box two lines and makes it taller than the
    // others.
    group[25.4][127.0] = 1;
    tab.add_group_labels(group, "S", 1, x, y, bottom, true);
    EXPECT_FALSE(tab.is_needing_attention());

    std::vector<KV::GroupboxLabel*> boxes;
    for (auto* child : tab.get_canvas().getChildren())
        if (auto* box = dynamic_cast<KV::GroupboxLabel*>(child))
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0]->getText(), "S:  4\"");
    // A box is 30 pixels plus one line height for each length it lists, cut to whole pixels after
    // the sum.
    const auto line = boxes[0]->label.getFont().getHeight() + 2.0f;
    EXPECT_EQ(boxes[0]->getBounds(), juce::Rectangle<int>(10, 10, 160, static_cast<int>(line * 1 + 30)));
    EXPECT_EQ(boxes[3]->getHeight(), static_cast<int>(line * 2 + 30));
    // The first box starts at 10 and is 160 wide; with a gap of 5 the next one starts at 175.
    EXPECT_EQ(boxes[1]->getPosition(), juce::Point<int>(175, 10));
    // A third box would not fit in 500 pixels: the row breaks below the tallest box so far.
    EXPECT_EQ(boxes[2]->getPosition(), juce::Point<int>(10, 10 + boxes[0]->getHeight() + 5));
    EXPECT_EQ(boxes[3]->getText(), "S:  1\"");
    // Lengths run from longest to shortest, although the 5 inch one was added last with the
    // smaller key.
    EXPECT_EQ(boxes[3]->label.getText(), "  1 x 10\"\n  1 x  5\"\n");
    EXPECT_GT(boxes[3]->getHeight(), boxes[2]->getHeight());
    EXPECT_EQ(x, 10) << "the new row after the group";
    EXPECT_EQ(y, bottom);
    // A juce::Component does not delete its children when it is destroyed, so the boxes are freed
    // here. The pointers in the vector must not be used after this.
    tab.get_canvas().deleteAllChildren();
}
