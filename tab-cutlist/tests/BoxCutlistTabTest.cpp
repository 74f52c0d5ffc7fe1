// The "dtdb cl" tab inside an order editor over a sample database of the test's own: one row per stored
// box line, read afresh at every refresh, the printed table with its totals, the attention flag of an
// order without boxes, the stored header layout, and a picture of the tab (kept in the build folder).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVConfig.h"
#include "OrderComponent.h"

namespace
{
    class BoxCutlistTabs : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            KV::test::ensure_look_and_feel();
            db->load_all_lookup_tables();
        }
        void TearDown() override
        {
            editor.reset();
            CachesDatabaseTest::TearDown();
        }

        KV::OrderComponent& open(const std::string& order_id)
        {
            editor.reset();
            editor = std::make_unique<KV::OrderComponent>(std::stoull(order_id));
            window.setSize(1000, 600);
            window.addAndMakeVisible(*editor);
            editor->setBounds(0, 0, 1000, 600);
            return *editor;
        }

        void show(KV::OrderComponent& e, const char* caption)
        {
            e.notebook.setCurrentTabIndex(e.notebook.getTabNames().indexOf(caption));
            juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        }

        /// Stores box lines of `quantity` × height × depth × width under the order's box header.
        void add_boxes(const std::string& order, const std::string& values)
        {
            if (value("SELECT count(*) FROM kelvane.box_orders WHERE orders_id=" + order) == "0")
                run("INSERT INTO kelvane.box_orders (orders_id) VALUES (" + order + ")");
            run("INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) SELECT o.id, "
                "v.q, v.h, v.d, v.w FROM kelvane.box_orders o, (VALUES " + values + ") AS v(q, h, d, w) WHERE "
                "o.orders_id=" + order);
        }

        KV::test::FocusWindow window;
        std::unique_ptr<KV::OrderComponent> editor;
    };
}

TEST_F(BoxCutlistTabs, EveryStoredBoxLineIsARowReadAgainAtEveryRefreshAndPrintedWithItsTotals)
{
    const auto order = value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id");
    // Two lines of the same size stay two rows here.
    add_boxes(order, "(2, 107.95, 457.2, 361.95), (1, 107.95, 457.2, 361.95), (3, 158.75, 533.4, 381.0)");
    auto& e = open(order);
    show(e, "dtdb cl");
    auto& tab = e.box_cutlist_tab;
    ASSERT_TRUE(tab.has_rows());
    ASSERT_EQ(tab.get_rows().size(), 3u);
    EXPECT_EQ(tab.getNumRows(), 3);
    EXPECT_FALSE(tab.is_needing_attention());
    const KV::BoxCutlistRow first = {"2",        "4 1/4\"", "18\"",     "14 1/4\"", "17 3/16\"", "13 7/16\"",
                                     "4 1/8\"",  "3.64",    "17 1/2\"", "14 1/4\"", "3.46"};
    EXPECT_EQ(tab.get_rows().at(0), first);
    EXPECT_EQ(tab.get_rows().at(1)[0], "1");
    EXPECT_EQ(tab.get_rows().at(2)[1], "6 1/4\"");

    std::ostringstream html;
    tab.write_html(html);
    const auto text = html.str();
    EXPECT_EQ(text.rfind("<div id=\"boxes\">\n<table>\n<tr>\n\t<th>Quantity</th>\n", 0), 0u) << text;
    EXPECT_NE(text.find("<tr>\n\t<td class=\"mono\">6</td>\n"), std::string::npos) << "the totals row: " << text;
    const std::string end = "</tr>\n</table>\n</div>\n";
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;

    const auto shot = e.createComponentSnapshot(e.getLocalBounds());
    auto file = juce::File(CUTLIST_SHOT_DIR).getChildFile("dtdb-cutlist-tab.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    out.flush();

    // A line stored by another program shows at the next refresh; the tab reads the saved lines only.
    add_boxes(order, "(4, 82.55, 300, 250)");
    e.refresh();
    EXPECT_EQ(tab.get_rows().size(), 4u);
    EXPECT_EQ(tab.get_rows().at(3)[0], "4");
}

TEST_F(BoxCutlistTabs, AnOrderWithoutBoxesNeedsAttentionAndPrintsNothingAndTheHeaderLayoutIsKept)
{
    const auto order = value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id");
    auto& e = open(order);
    show(e, "dtdb cl");
    auto& tab = e.box_cutlist_tab;
    EXPECT_FALSE(tab.has_rows());
    EXPECT_EQ(tab.getNumRows(), 0);
    EXPECT_TRUE(tab.is_needing_attention());
    std::ostringstream html;
    tab.write_html(html);
    EXPECT_EQ(html.str(), "");

    // A layout left by the user (the first column 90 pixels wide) is restored at the next opening.
    auto& header = tab.table.getHeader();
    header.setStretchToFitActive(false);
    header.setColumnWidth(1, 90);
    const auto layout = header.toString();
    editor.reset();
    KV::config->set_string("BoxCutlistTabHeaders", layout);
    auto& again = open(order);
    EXPECT_EQ(again.box_cutlist_tab.table.getHeader().getColumnWidth(1), 90);
}
