// An order editor over a sample database of the test's own: a save stores the door and drawer
// square-footage summary in the order row, and the door and drawer tabs write their printed blocks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "DShapeStore.h"
#include "GuiTestSupport.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"
#include "MainComponent.h"
#include "OrderComponent.h"

using namespace KV;

namespace
{
    class DoorOrderSave : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
            order = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
        }

        void TearDown() override
        {
            while (area.getNumDocuments() > 0)
                area.closeDocument(area.getDocument(0), false);
            CachesDatabaseTest::TearDown();
        }

        template <typename Rec>
        void store(const std::string& shape, const std::map<std::uint64_t, std::string>& names, double height,
                   int quantity, double width)
        {
            DShapeSave<Rec> save;
            save.order_id = order;
            for (const auto& [id, name] : names)
                if (name == shape)
                    save.shape_id = id;
            save.shape_name = shape;
            save.has_groups = true;
            Rec rec;
            rec.quantity = quantity;
            rec.width_mm = width;
            DRowModel<Rec> row(rec);
            row.quantity_text = std::to_string(quantity);
            row.width_text = std::to_string(width);
            save.groups.push_back({height, {row}});
            DBT t(*db, "test lines");
            save_shape_lines(t, save, nullptr);
            t.commit();
        }

        test::FocusWindow window;
        MainComponent area;
        std::uint64_t order = 0;
    };
}

TEST_F(DoorOrderSave, ASaveStoresTheSquareFootageSummaryOfDoorsAndDrawers)
{
    store<DoorRec>("Arch", door_shape_names, 500.0, 3, 300.0);
    store<DrawerRec>("Raised Panel", drawer_shape_names, 180.0, 4, 450.0);
    auto editor = std::make_unique<OrderComponent>(order);
    auto& shown = *editor;
    ASSERT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));

    std::ostringstream html;
    shown.door_tab.write_html(html);
    shown.drawer_tab.write_html(html);
    EXPECT_NE(html.str().find("Arch Doors"), std::string::npos) << html.str();
    EXPECT_NE(html.str().find("Raised Panel Drawers"), std::string::npos) << html.str();
    EXPECT_NE(html.str().find("<tr><td>3 - "), std::string::npos) << html.str();

    std::map<std::string, double> summary;
    shown.door_tab.summarize_square_footage(summary);
    shown.drawer_tab.summarize_square_footage(summary);
    ASSERT_DOUBLE_EQ(summary["number_of_pieces"], 7.0);

    ASSERT_TRUE(shown.save());
    const std::string ids = std::to_string(order);
    EXPECT_DOUBLE_EQ(std::stod(value("SELECT sf_summary_number_of_pieces FROM kelvane.orders WHERE id=" + ids)), 7.0);
    double stored = 0.0;
    for (const auto& [key, sf] : summary)
        if (key != "number_of_pieces" && key != "mullion_frame" && sf > 0.0)
        {
            stored += std::stod(value("SELECT sf_summary_" + key + " FROM kelvane.orders WHERE id=" + ids));
            EXPECT_NEAR(std::stod(value("SELECT sf_summary_" + key + " FROM kelvane.orders WHERE id=" + ids)), sf,
                        1e-6) << key;
        }
    EXPECT_GT(stored, 0.0);
}
