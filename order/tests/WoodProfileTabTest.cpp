// The wood and profile tabs inside an order editor over orders of a sample database of the test's
// own: loading, the summary fields, the look-ups, the MDF switch, the frame bubble, the columns and
// warnings of a save, and a NULL flag that loads as its default. Writes a picture of both tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVLookupCaches.h"
#include "OrderBubble.h"
#include "OrderComponent.h"

namespace
{
    // Each test works with one editor at a time: open builds it inside the focus window, and the
    // bubbles the editor raises are collected as text. The database, the recorder and the editor
    // depend on each other, so set-up and tear-down run in opposite orders.
    class WoodProfileTabs : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to come first, because the look-up tables are loaded through db,
            // which belongs to the base fixture.
            CachesDatabaseTest::SetUp();
            KV::test::ensure_look_and_feel();
            db->load_all_lookup_tables();
            // The recorder captures this fixture, so it must not stay installed after the test.
            // The one it displaces is kept and put back in TearDown. An entry is the target's
            // component ID, a colon and the text, such as "frameprofile: Rails and stiles ...".
            previous = KV::set_bubble_recorder([this](juce::Component& target, const juce::String& text) {
                bubbles.push_back(target.getComponentID().toStdString() + ": " + text.toStdString());
            });
        }
        void TearDown() override
        {
            // The editor is destroyed while the recorder and the database are still in place. Left
            // to the member's own destructor, it would go only after the base TearDown has run.
            editor.reset();
            KV::set_bubble_recorder(previous);
            CachesDatabaseTest::TearDown();
        }

        std::uint64_t id_of(const std::string& table, const std::string& name)
        {
            return std::stoull(value("SELECT id FROM kelvane." + table + " WHERE name='" + name + "'"));
        }

        /// A stored order with these names (an empty name stores NULL).
        std::uint64_t add_order(const std::string& wood, const std::string& finish, const std::string& detail,
                                const std::string& outside, const std::string& frame, const std::string& panel,
                                const std::string& more_columns = "", const std::string& more_values = "")
        {
            // Yields an SQL expression, not an id: the word NULL or a subquery in brackets. A name
            // the table lacks also ends up as NULL, since a subquery without rows has that value,
            // so a misspelt name shows only in later expectations.
            const auto ref = [](const std::string& table, const std::string& name) {
                return name.empty() ? std::string("NULL")
                                    : "(SELECT id FROM kelvane." + table + " WHERE name='" + name + "')";
            };
            // The extra columns and values are pasted in as they are, so each text has to begin
            // with a comma and both have to list the same number of items in the same order.
            return std::stoull(value(
                "INSERT INTO kelvane.orders (customers_id, wood_types_id, finish_types_id, finish_details_id, "
                "outside_profiles_id, frame_profiles_id, panel_profiles_id"
                + more_columns + ") VALUES ((SELECT min(id) FROM kelvane.customers), " + ref("wood_types", wood)
                + ", " + ref("finish_types", finish) + ", " + ref("finish_details", detail) + ", "
                + ref("profiles", outside) + ", " + ref("profiles", frame) + ", " + ref("profiles", panel)
                + more_values + ") RETURNING id"));
        }

        KV::OrderComponent& open(std::uint64_t order_id)
        {
            // A second call replaces the editor, which ends the life of the component an earlier
            // call returned by reference.
            editor = std::make_unique<KV::OrderComponent>(order_id);
            window.setSize(1000, 600);
            window.addAndMakeVisible(*editor);
            editor->setBounds(0, 0, 1000, 600);
            return *editor;
        }

        // Declared before the editor, so that it is destroyed after the child component it shows.
        KV::test::FocusWindow window;
        std::unique_ptr<KV::OrderComponent> editor;
        std::vector<std::string> bubbles;
        KV::BubbleRecorder previous;
    };

    std::string text(const juce::Label& label) { return label.getText().toStdString(); }
}

TEST_F(WoodProfileTabs, LoadShowsTheOrdersChoicesInTheTabsAndTheHeader)
{
    const auto id = add_order("Red Oak", "Clear Lacquer", "Distressing", "Ogee Edge", "Shaker", "Raised Panel",
                              ", groove_distance_mm, use_mdf_panels, onlay_moulding_id",
                              ", 50.8, true, (SELECT id FROM kelvane.moulding WHERE name='Rosette Onlay')");
    auto& e = open(id);
    auto& wood = e.wood_tab;
    auto& profile = e.profile_tab;

    EXPECT_EQ(text(wood.wood_type), "Red Oak");
    EXPECT_EQ(text(wood.finish_type), "Clear Lacquer");
    EXPECT_EQ(text(wood.finish_details), "Distressing");
    EXPECT_TRUE(wood.is_distressed());
    EXPECT_FALSE(wood.is_unfinished());
    EXPECT_TRUE(wood.is_finished());
    EXPECT_FALSE(wood.is_needing_attention());
    EXPECT_FALSE(wood.is_modified());

    EXPECT_EQ(text(profile.outside_profile), "Ogee Edge");
    EXPECT_EQ(text(profile.frame_profile), "Shaker");
    EXPECT_EQ(text(profile.panel_profile), "Raised Panel");
    EXPECT_EQ(text(profile.onlay_moulding), "Rosette Onlay");
    // A raised panel in a Shaker frame leaves only the onlay moulding open. The groove distance is
    // disabled here but still holds the stored 50.8, which the save below writes back.
    EXPECT_TRUE(profile.onlay_moulding.isEnabled());
    EXPECT_FALSE(profile.normal_moulding.isEnabled());
    EXPECT_FALSE(profile.groove_distance.isEnabled());
    EXPECT_NEAR(profile.groove_distance.get_value(), 50.8, 1e-6);
    EXPECT_TRUE(profile.mdf_box.get_state());
    EXPECT_TRUE(profile.mdf_marker.isVisible());
    EXPECT_TRUE(profile.has_mouldings());
    EXPECT_FALSE(profile.has_mitre_frames());
    EXPECT_FALSE(profile.has_3mm_edges());
    EXPECT_FALSE(profile.is_needing_attention());
    EXPECT_FALSE(profile.is_modified());

    // The header's summary fields show the choices as saved.
    for (auto [field, expected] : std::vector<std::pair<KV::TextLabel*, std::string>>{
             {&e.woodtype, "Red Oak"},     {&e.finishtype, "Clear Lacquer"}, {&e.finishdetail, "Distressing"},
             {&e.outsideprofile, "Ogee Edge"}, {&e.frameprofile, "Shaker"},  {&e.panelprofile, "Raised Panel"}})
    {
        EXPECT_EQ(text(*field), expected);
        // The default text is the saved choice and the label's text the current one. They agree
        // after a load and part as soon as a choice changes.
        EXPECT_EQ(field->get_default_text().toStdString(), expected);
    }

    // A save's column map, then the warnings: a mitred-only outside profile over a plain frame.
    profile.outside_profile.set_id(id_of("profiles", "Mitred Bevel"));
    EXPECT_EQ(text(e.outsideprofile), "Mitred Bevel");
    EXPECT_EQ(e.outsideprofile.get_default_text().toStdString(), "Ogee Edge") << "shown as changed, not saved";
    KV::ColumnMap columns;
    // Both tabs add to the same map, so one comparison covers the ten columns and also fails on a
    // column too many.
    wood.try_save_order(columns);
    profile.try_save_order(columns);
    // Values are SQL texts: lengths carry six decimals, flags are TRUE or FALSE words, and a
    // choice that is not made is an empty optional, not a missing key.
    const KV::ColumnMap expected = {
        {"wood_types_id", std::to_string(id_of("wood_types", "Red Oak"))},
        {"finish_types_id", std::to_string(id_of("finish_types", "Clear Lacquer"))},
        {"finish_details_id", std::to_string(id_of("finish_details", "Distressing"))},
        {"groove_distance_mm", "50.800000"},
        {"use_mdf_panels", "TRUE"},
        {"outside_profiles_id", std::to_string(id_of("profiles", "Mitred Bevel"))},
        {"frame_profiles_id", std::to_string(id_of("profiles", "Shaker"))},
        {"panel_profiles_id", std::to_string(id_of("profiles", "Raised Panel"))},
        {"onlay_moulding_id", std::to_string(id_of("moulding", "Rosette Onlay"))},
        {"normal_moulding_id", std::nullopt}};
    EXPECT_EQ(columns, expected);
    // The Shaker frame is not mitred, so trying to save leaves this message; it does not keep the
    // columns from being filled.
    EXPECT_EQ(e.order_ids.messages.count("Outside profile Mitred Bevel can only be used with mitred frames."), 1u);
    EXPECT_EQ(e.order_ids.outside_profiles_id, id_of("profiles", "Mitred Bevel"));

    // Only the refresh turns the current choice into the saved one: until here the header's
    // default text was still "Ogee Edge".
    profile.try_refresh_order();
    wood.try_refresh_order();
    EXPECT_EQ(e.outsideprofile.get_default_text().toStdString(), "Mitred Bevel");
    EXPECT_EQ(profile.outside_profile.get_saved_id(), id_of("profiles", "Mitred Bevel"));

    // A picture of both tabs, for a look by eye.
    for (auto* tab : {static_cast<KV::BaseTab*>(&wood), static_cast<KV::BaseTab*>(&profile)})
    {
        // The tab is found by its name, so the picture does not depend on the order of the tabs in
        // the notebook.
        e.notebook.setCurrentTabIndex(e.notebook.getTabNames().indexOf(tab->get_tab_name()));
        const auto shot = e.createComponentSnapshot(e.getLocalBounds());
        ASSERT_TRUE(shot.isValid());
        juce::File file(juce::String(ORDER_TAB_SHOT_DIR) + "/" + tab->get_tab_name() + "_tab.png");
        // A JUCE file stream opens an existing file at its end, so without the deletion a second
        // run would append a new picture behind the old one.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }
}

TEST_F(WoodProfileTabs, DefaultsNeedAttentionAndAnMdfWoodSwitchesThePanels)
{
    // These ids stand for choices nobody has made yet. The order below uses them throughout and
    // names no finish detail.
    const auto& d = KV::default_values.default_ids;
    const auto id = std::stoull(value(
        "INSERT INTO kelvane.orders (customers_id, wood_types_id, finish_types_id, outside_profiles_id, "
        "frame_profiles_id, panel_profiles_id) VALUES (" + std::to_string(d.customers_id) + ", "
        + std::to_string(d.wood_types_id) + ", " + std::to_string(d.finish_types_id) + ", "
        + std::to_string(d.outside_profiles_id) + ", " + std::to_string(d.frame_profiles_id) + ", "
        + std::to_string(d.panel_profiles_id) + ") RETURNING id"));
    auto& e = open(id);
    auto& wood = e.wood_tab;
    auto& profile = e.profile_tab;
    EXPECT_TRUE(wood.is_needing_attention());
    EXPECT_TRUE(profile.is_needing_attention());
    EXPECT_TRUE(wood.is_unfinished());
    EXPECT_FALSE(wood.is_distressed());

    // Typing into the look-up field picks at each keystroke; leaving it empties it.
    wood.wood_lookup_field.setText("Cherr", false);
    // The text was set without a notification, so the listener method is called by hand, as a
    // keystroke would do it. The unfinished "Cherr" is already enough to pick Cherry.
    wood.textEditorTextChanged(wood.wood_lookup_field);
    EXPECT_EQ(text(wood.wood_type), "Cherry");
    EXPECT_TRUE(wood.is_modified());
    // Choosing the wood is enough to end the call for attention, although the finish type is still
    // the default one.
    EXPECT_FALSE(wood.is_needing_attention());
    EXPECT_EQ(text(e.woodtype), "Cherry");
    wood.textEditorFocusLost(wood.wood_lookup_field);
    EXPECT_TRUE(wood.wood_lookup_field.getText().isEmpty());
    EXPECT_EQ(text(wood.wood_type), "Cherry");

    // A finish-details text matching nothing shows <none> and saves NULL.
    wood.finish_details.set_id(id_of("finish_details", "Glaze"));
    wood.finish_details_lookup_field.setText("qqqq", false);
    wood.textEditorTextChanged(wood.finish_details_lookup_field);
    EXPECT_EQ(text(wood.finish_details), "<none>");
    KV::ColumnMap columns;
    // Reading with at throws when the column is absent, so the check tells a NULL that is written
    // from a column that is left out.
    wood.save_order(columns);
    EXPECT_EQ(columns.at("finish_details_id"), std::nullopt);

    // An MDF wood ticks the profile tab's MDF box and makes the panel Solid.
    EXPECT_FALSE(profile.mdf_box.get_state());
    // One change in the wood tab has to reach the profile tab, its marker and the header's panel
    // field, and it has to mark the profile tab as modified too.
    wood.wood_type.set_id(id_of("wood_types", "MDF"));
    EXPECT_TRUE(profile.mdf_box.get_state());
    EXPECT_TRUE(profile.mdf_marker.isVisible());
    EXPECT_EQ(text(profile.panel_profile), "Solid");
    EXPECT_EQ(text(e.panelprofile), "Solid");
    EXPECT_TRUE(profile.is_modified());
}

TEST_F(WoodProfileTabs, FrameChoicesRestrictAnnounceAndFixThePanel)
{
    const auto id = add_order("Red Oak", "Clear Lacquer", "", "Square Edge", "Shaker", "Raised Panel",
                              ", measurements", ", 'display imperial'");
    auto& e = open(id);
    e.measurements = 2;
    auto& profile = e.profile_tab;

    profile.frame_profile.set_id(id_of("profiles", "Slim Shaker"));
    // An assertion, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(bubbles.size(), 1u);
    // The lengths are formatted by the editor itself, so the expectation follows its display
    // units; the restriction checked next stays in millimetres.
    EXPECT_EQ(bubbles[0], "frameprofile: Rails and stiles will be restricted to " + e.format_length(38.1) + " and "
                              + e.format_length(44.45) + ".");
    EXPECT_EQ(profile.get_choices().restriction, (std::vector<double>{38.1, 44.45}));

    // No frame over a raised panel: no onlay, the panel becomes Solid, widths 0.
    profile.frame_profile.set_id(0);
    // Id 0 is the empty choice. The fixed panel shows in the label and in the picture alike.
    EXPECT_EQ(text(profile.panel_profile), "Solid");
    EXPECT_EQ(profile.panel_image.get_current_id(), id_of("profiles", "Solid"));
    EXPECT_FALSE(profile.onlay_moulding.isEnabled());
    // The list holds a single zero and is not empty: a width of 0 is itself the restriction.
    EXPECT_EQ(profile.get_choices().restriction, std::vector<double>{0.0});
    EXPECT_EQ(text(e.frameprofile), "<none>");
    // Still the one bubble from Slim Shaker: taking the frame away announces nothing.
    EXPECT_EQ(bubbles.size(), 1u);

    // A grooved panel enables the groove distance; a flat one the normal moulding.
    profile.frame_profile.set_id(id_of("profiles", "Shaker"));
    // The frame is put back first, since without one the panel was forced to Solid.
    profile.panel_profile.set_id(id_of("profiles", "Beadboard"));
    EXPECT_TRUE(profile.groove_distance.isEnabled());
    EXPECT_FALSE(profile.normal_moulding.isEnabled()) << "Beadboard holds neither custom, deep nor flat";
    profile.panel_profile.set_id(id_of("profiles", "Flat Panel"));
    EXPECT_FALSE(profile.groove_distance.isEnabled());
    EXPECT_FALSE(profile.normal_moulding.isEnabled()) << "\"Flat\" with a capital is not \"flat\"";
    EXPECT_TRUE(profile.is_modified());
    EXPECT_FALSE(profile.is_needing_attention());
}

TEST_F(WoodProfileTabs, ANullGrooveDistanceOrMdfFlagLoadsAsTheDefault)
{
    // Both columns refuse NULL in the schema, so the constraints have to go before such an order
    // can be stored.
    run("ALTER TABLE kelvane.orders ALTER COLUMN groove_distance_mm DROP NOT NULL, "
        "ALTER COLUMN use_mdf_panels DROP NOT NULL");
    const auto id = add_order("Red Oak", "Clear Lacquer", "", "Square Edge", "Shaker", "Beadboard",
                              ", groove_distance_mm, use_mdf_panels", ", NULL, NULL");
    auto& e = open(id);
    // 57.15 mm is 2 1/4 inches, the standard groove spacing.
    EXPECT_NEAR(e.profile_tab.groove_distance.get_value(), 57.15, 1e-6);
    EXPECT_FALSE(e.profile_tab.mdf_box.get_state());
    EXPECT_EQ(text(e.profile_tab.panel_profile), "Beadboard");
    EXPECT_EQ(text(e.wood_tab.wood_type), "Red Oak") << "the rest of the order loads";
}
