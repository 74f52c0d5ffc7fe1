// The production schedule over a sample database of the test's own: the temporary table built from
// the view, the export of the sample reports, and the window with its keys, double click and export
// button on the (virtual) display.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"
#include "OwnTempFolder.h"
#include "PrivateDisplay.h"
#include "ProdSchedComponent.h"
#include "ProdSchedData.h"

namespace
{
    // Holds the ids the tests splice into SQL and the steps they share. A test inserts its orders
    // with add_order, calls refresh to rebuild the temporary table from the view, then reads the
    // returned rows by header text through cell.
    class ScheduleDatabase : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to come first, because the lines below already work through
            // `db`.
            CachesDatabaseTest::SetUp();
            // The schedule takes profile names from the cache KV::profiles, not from the result
            // row, so the cache must be filled before the first refresh.
            db->load_all_lookup_tables();
            customer = value("SELECT min(id) FROM kelvane.customers");
            frame = value("SELECT id FROM kelvane.profiles WHERE type='frame' ORDER BY id LIMIT 1");
        }

        /// A new order in `status` with `columns` set (SQL text after the status), returning its id.
        std::string add_order(const std::string& status, const std::string& columns = "", const std::string& values = "")
        {
            // `columns` and `values` each begin with a comma and must list the same number of
            // items in the same order. The values go in as raw SQL, which lets a caller pass
            // `CURRENT_DATE - 3` but also means that text must arrive already quoted.
            return value("INSERT INTO kelvane.orders (status, customers_id" + columns + ") VALUES ('" + status +
                         "', " + customer + values + ") RETURNING id");
        }

        /// Three doors in one door line of the order.
        void add_doors(const std::string& order)
        {
            // One statement does both inserts: the door line returns its new id through `q`, and
            // the doors row takes that id as its door_orders_id. The quantity of 3 is what later
            // appears under "Do" and goes into "Qty".
            run("WITH q AS (INSERT INTO kelvane.door_orders (orders_id, shapes_id) SELECT " + order +
                ", min(id) FROM kelvane.door_shapes RETURNING id) "
                "INSERT INTO kelvane.doors (door_orders_id, quantity, width_mm, height_mm) SELECT id, 3, 300, 600 FROM q");
        }

        std::vector<std::vector<std::string>> refresh()
        {
            // The real clock is passed because the orders are dated relative to CURRENT_DATE; a
            // fixed moment would make the expected days late drift.
            return KV::schedule_values(
                KV::refresh_production_schedule(*db, std::time(nullptr), KV::cached_schedule_profiles()));
        }

        static std::string cell(const std::vector<std::string>& row, const char* header)
        {
            // Column ids start at 1 and the row's values at index 0. The header must be one of the
            // 44 texts: any other gives id 0, which would index outside the row.
            return row[static_cast<std::size_t>(KV::schedule_column_id(header) - 1)];
        }

        std::string customer, frame;
    };
}

TEST_F(ScheduleDatabase, TheTemporaryTableHoldsTheViewsOrdersSorted)
{
    EXPECT_TRUE(refresh().empty());
    // The count itself is 0 here. The point is that the query runs at all, since selecting from a
    // table that does not exist would throw.
    EXPECT_EQ(db->exec("SELECT count(*) FROM tmp_production_schedule", "")[0][0].as<int>(), 0)
        << "the table exists even for an empty view";

    add_order("quote");
    add_order("shipped");
    // Covers the texts that could break the generated INSERT: doubled quotes give PO '7', and the
    // E string holds a real line break, which the schedule shows as a blank. The start date three
    // days back gives the "3 days late" expected below.
    const auto spray = add_order("spray", ", purchase_order, comments, frame_profiles_id, spray_start_date, spray_work_units",
                                 ", 'PO ''7''', E'It''s\\nfine', " + frame + ", CURRENT_DATE - 3, 2");
    add_doors(spray);
    // One day past its start is not late yet, as lateness begins with the second whole day. That
    // is why "Late" is empty for this order while the spray order shows 3 days.
    const auto released = add_order("released", ", start_date, ship_to", ", CURRENT_DATE - 1, 'Dock; ''B'''");

    const auto rows = refresh();
    // An assertion rather than an expectation, because the lines below index rows 0 and 1.
    ASSERT_EQ(rows.size(), 2u) << "quotes and shipped orders are not in production";
    EXPECT_EQ(cell(rows[0], "K.V."), released) << "released sorts before spray";
    EXPECT_EQ(cell(rows[0], "Ship to"), "Dock; 'B'");
    EXPECT_EQ(cell(rows[0], "Confirmed"), "");
    EXPECT_FALSE(cell(rows[0], "Released").empty());
    EXPECT_EQ(cell(rows[0], "Late"), "");

    EXPECT_EQ(cell(rows[1], "K.V."), spray);
    EXPECT_EQ(cell(rows[1], "P.O."), "PO '7'");
    EXPECT_EQ(cell(rows[1], "Comments"), "It's fine");
    EXPECT_EQ(cell(rows[1], "Do"), "3");
    EXPECT_EQ(cell(rows[1], "Qty"), "3");
    EXPECT_EQ(cell(rows[1], "Frame"), KV::profiles.at(std::stoull(frame)).name);
    EXPECT_EQ(cell(rows[1], "Late"), "3 days late");
    EXPECT_EQ(cell(rows[1], "Days Late"), "3");
    EXPECT_EQ(cell(rows[1], "Released"), "") << "stations before the current one stay empty";
}

TEST_F(ScheduleDatabase, TheRefreshDropsOnlyItsOwnTemporaryTable)
{
    // A permanent table of the same name in another schema. The drop statement names pg_temp, so
    // it can't reach this one; an unqualified name could, whenever the schema is on the search
    // path and no temporary table exists yet.
    run("CREATE TABLE kelvane.tmp_production_schedule (note text); "
        "INSERT INTO kelvane.tmp_production_schedule VALUES ('kept')");
    add_order("released", ", start_date", ", CURRENT_DATE");
    // The two rounds differ: the first finds no temporary table to drop, the second finds the one
    // left by the first on the same connection.
    for (int refresh_count = 1; refresh_count <= 2; ++refresh_count)
    {
        EXPECT_EQ(refresh().size(), 1u) << refresh_count;
        EXPECT_EQ(value("SELECT string_agg(note, ',') FROM kelvane.tmp_production_schedule"), "kept")
            << "refresh " << refresh_count;
    }
}

TEST_F(ScheduleDatabase, EveryEntryOfTheSampleReportsNamesAColumn)
{
    // UNNEST yields one row per array element with the report's name repeated beside it, so a
    // failure can name both the report and the entry.
    const auto entries = db->exec("SELECT name, UNNEST(column_names) AS entry FROM kelvane.production_schedules", "");
    // Without this the loop would pass on an empty result and check nothing.
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries)
    {
        const std::string text = entry["entry"].c_str();
        // An entry may carry a width, as in "Customer:20", and only the part before the colon is
        // the header. Without a colon, find gives npos and substr keeps the whole text.
        EXPECT_NE(KV::schedule_column_id(text.substr(0, text.find(':'))), 0)
            << entry["name"].c_str() << ": " << text;
    }
}

TEST_F(ScheduleDatabase, TheExportWritesEveryReportAndRecordsIt)
{
    const auto order = add_order("spray", ", spray_start_date, spray_work_units", ", CURRENT_DATE, 1");
    add_doors(order);
    // Takes the two items with the lowest ids, so the update below, which picks min(id), is sure
    // to hit exactly one of them.
    run("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id) SELECT " + order +
        ", id FROM kelvane.misc_items ORDER BY id LIMIT 2");
    run("UPDATE kelvane.misc_items SET count_in_schedule=false WHERE id=(SELECT min(id) FROM kelvane.misc_items)");
    // The first report's basename would leave the export folder and must produce no file. The
    // second has markup in its name and shows the columns that an uncounted item changes.
    run("INSERT INTO kelvane.production_schedules (name, basename, column_names) VALUES "
        "('Escape', '../escape', ARRAY['K.V.']), ('Misc <all>', 'misc', ARRAY['K.V.', 'Mi', 'Qty'])");

    const auto folder = KVTest::make_own_temp_folder("kvsched");
    // The export gets the folder with its trailing slash, and the checks below append file names
    // directly to the same text.
    const std::string path = folder.getFullPathName().toStdString() + "/";
    KV::ScheduleReportStamp stamp;
    stamp.generated_on = "now";
    const auto files = KV::export_production_schedules(*db, refresh(), path, stamp);

    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(juce::File(file).getFileName().toStdString());
    // Sorted so that the check doesn't depend on the order in which the reports are written.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"misc.csv", "misc.html", "shipping.csv", "shipping.html",
                                               "shop_floor.csv", "shop_floor.html", "spray.csv", "spray.html"}));
    // The parent directory is where "../escape" would have landed.
    EXPECT_FALSE(folder.getParentDirectory().getChildFile("escape.html").exists());
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_history WHERE event='misc' AND "
                    "description='generate scheduling reports' AND orders_id IS NULL"),
              "1");

    const auto misc = juce::File(path + "misc.csv").loadFileAsString().toStdString();
    // Three doors and two misc items make a "Qty" of 5 and a "Mi" of 2. The uncounted item comes
    // off both, leaving 4 and 1. The last line is the totals, with nothing under "K.V.".
    EXPECT_EQ(misc, "K.V., Mi, Qty, \r\n" + order + ", 1, 4, \r\n, 1, 4, \r\n")
        << "one of two misc lines is not counted in the schedule";
    const auto misc_page = juce::File(path + "misc.html").loadFileAsString().toStdString();
    EXPECT_NE(misc_page.find("<p>Misc &lt;all&gt; - Last Updated now</p>"), std::string::npos);
    const auto spray = juce::File(path + "spray.csv").loadFileAsString().toStdString();
    EXPECT_NE(spray.find(order + ", "), std::string::npos) << spray;
    const auto shipping = juce::File(path + "shipping.csv").loadFileAsString().toStdString();
    EXPECT_EQ(shipping.find(order + ", "), std::string::npos) << "not ready to ship yet: " << shipping;
    folder.deleteRecursively();
}

TEST_F(ScheduleDatabase, TheWindowOpensOrdersAndExports)
{
    KV::test::ensure_look_and_feel();
    const auto first = add_order("assembly", ", assembly_start_date", ", CURRENT_DATE");
    const auto second = add_order("assembly", ", assembly_start_date", ", CURRENT_DATE + 1");

    // Both lists are declared before the component because its callbacks hold references to them.
    std::vector<std::uint64_t> opened;
    std::vector<std::string> folders;
    KV::ProdSchedComponent::Doors doors;
    // Only the first order counts as open already, so Return on its line must not call open_order.
    doors.is_order_open = [&](std::uint64_t id) { return std::to_string(id) == first; };
    doors.open_order = [&](std::uint64_t id) { opened.push_back(id); };
    doors.open_folder = [&](const std::string& f) { folders.push_back(f); };

    KV::test::FocusWindow window;
    window.setBounds(0, 0, 900, 500);
    // Declared after the window and so destroyed before it. addAndMakeVisible(*component) leaves
    // ownership with this pointer.
    auto component = std::make_unique<KV::ProdSchedComponent>(*db, doors, "about");
    window.addAndMakeVisible(*component);
    component->setBounds(window.getLocalBounds());
    auto& table = component->get_table();
    ASSERT_EQ(table.getNumRows(), 2);

    // Return on a selected line opens it; an order that is open already is left alone.
    table.selectRow(1);
    // The key press needs the table to have the keyboard focus.
    table.grabKeyboardFocus();
    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    table.selectRow(0);
    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(opened, (std::vector<std::uint64_t>{std::stoull(second)}));

    component->get_export_button().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the export has
    // happened.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(folders, std::vector<std::string>{component->get_export_folder()});
    // Neither order is in spray, yet the report's page is written.
    EXPECT_TRUE(juce::File(component->get_export_folder() + "spray.html").exists());
}

namespace
{
    /// The window's place, without a window manager and under one.
    class ScheduleWindowPlace : public ScheduleDatabase, public ::testing::WithParamInterface<bool>
    {
    };
}

TEST_P(ScheduleWindowPlace, TheWindowOpensWhereItWasLeft)
{
    KV::test::ensure_look_and_feel();
    // When this returns false for the parameter, the test ends here without checking anything.
    if (!KVTest::runs_in_set_up(GetParam()))
        return;
    add_order("assembly", ", assembly_start_date", ", CURRENT_DATE");
    // Passes a factory instead of a window, so that the helper can create the window itself when
    // it needs one.
    KVTest::expect_reopens_where_it_was_left(
        [&] { return std::make_unique<KV::ProdSchedWnd>(*db, KV::ProdSchedComponent::Doors{}, "about"); });
}

INSTANTIATE_TEST_SUITE_P(BothSetUps, ScheduleWindowPlace, KVTest::both_set_ups(), KVTest::set_up_test_name);
