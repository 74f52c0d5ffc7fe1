// The schedule tab inside an order editor over orders of a sample database of each test's own: the
// stored plan shown over weekends before the cached range, the 30 columns and the history rows of a
// save, typed counts, the recommendations box and its three answers, the focus rule, a new order's
// blank plan, and a NULL manual-edit mark. Writes a picture of the tab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVDates.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "OrderBubble.h"
#include "OrderComponent.h"

namespace
{
    const char* const prefixes[] = {"breakout", "machine",  "assembly",         "widebelt",     "handsand",
                                    "custom",   "spray",    "in_shipping_area", "ready_to_ship"};

    class ScheduleTabTest : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            KV::test::ensure_look_and_feel();
            db->load_all_lookup_tables();
            previous = KV::set_bubble_recorder([](juce::Component&, const juce::String&) {});
        }
        void TearDown() override
        {
            editor.reset();
            KV::set_bubble_recorder(previous);
            CachesDatabaseTest::TearDown();
        }

        std::string shift_id(const std::string& description)
        {
            return value("SELECT id FROM kelvane.shifts WHERE description='" + description + "'");
        }

        /// A stored order of the shop's first customer with these schedule columns and values.
        std::uint64_t add_order(const std::string& columns, const std::string& values)
        {
            return std::stoull(value("INSERT INTO kelvane.orders (customers_id" + columns
                                     + ") VALUES ((SELECT min(id) FROM kelvane.customers)" + values
                                     + ") RETURNING id"));
        }

        /// Every station's count and mark, the finish type by name.
        std::uint64_t add_planned_order(const std::string& start, const std::vector<std::string>& counts, bool edited,
                                        const std::string& finish = "Unfinished GC")
        {
            std::string columns = ", start_date, start_shift, finish_types_id";
            std::string values = ", " + (start.empty() ? std::string("NULL") : "'" + start + "'") + ", "
                                 + shift_id("Morning") + ", (SELECT id FROM kelvane.finish_types WHERE name='"
                                 + finish + "')";
            for (std::size_t i = 0; i < 9; ++i)
            {
                columns += std::string(", ") + prefixes[i] + "_work_units, " + prefixes[i] + "_manually_edited";
                values += ", " + (i < counts.size() ? counts[i] : std::string("0")) + ", "
                          + (edited ? "true" : "false");
            }
            return add_order(columns, values);
        }

        KV::OrderComponent& open(std::uint64_t order_id)
        {
            editor.reset();
            editor = std::make_unique<KV::OrderComponent>(order_id);
            window.setSize(1000, 760);
            window.addAndMakeVisible(*editor);
            editor->setBounds(0, 0, 1000, 760);
            return *editor;
        }

        /// A station row as "start shift..end shift", "-" for a blank row.
        static std::string row_text(const KV::ScheduleGroupComponent& row)
        {
            const auto start = row.start_date_label.getText().toStdString();
            if (start.empty())
                return "-";
            auto out = start + " " + row.start_shift_label.getText().toStdString();
            if (row.end_date_label.getText().isNotEmpty())
                out += ".." + row.end_date_label.getText().toStdString() + " "
                       + row.end_shift_label.getText().toStdString();
            return out;
        }

        KV::test::FocusWindow window;
        std::unique_ptr<KV::OrderComponent> editor;
        KV::BubbleRecorder previous;
    };

    std::string text(const juce::Label& label) { return label.getText().toStdString(); }
}

TEST_F(ScheduleTabTest, LoadShowsTheStoredPlanAndASaveWritesItsColumnsAndHistory)
{
    // Friday morning, long before the weekends generated at start-up: the load adds them.
    const auto id = add_planned_order("2026-01-02", {"1", "2"}, true);
    auto& e = open(id);
    auto& tab = e.schedule_tab;

    EXPECT_EQ(text(tab.release_date), "Friday, January 02, 2026");
    EXPECT_EQ(tab.release_shift.getText(), "Morning");
    EXPECT_EQ(row_text(*tab.stations[0]), "Friday, January 02, 2026 Morning..Friday, January 02, 2026 Morning");
    EXPECT_EQ(row_text(*tab.stations[1]), "Friday, January 02, 2026 Afternoon..Monday, January 05, 2026 Morning");
    for (std::size_t i = 2; i < 9; ++i)
        EXPECT_EQ(row_text(*tab.stations[i]), "Monday, January 05, 2026 Afternoon") << prefixes[i];
    EXPECT_EQ(KV::format_date(tab.estimated_ship_date), "2026-01-05");
    EXPECT_EQ(text(tab.ship_caption), "Estimate:");
    EXPECT_EQ(text(tab.ship_date).rfind("Monday, January 05, 2026:  ", 0), 0u) << text(tab.ship_date);
    EXPECT_EQ(text(e.shipdate), "Mon Jan 05");
    EXPECT_EQ(e.shipdate.get_default_text(), "Mon Jan 05");
    EXPECT_EQ(tab.release_shift_id, std::stoull(shift_id("Morning")));
    for (auto& row : tab.stations)
        EXPECT_TRUE(row->ms.get_state() && row->ms.get_saved_state()) << row->get_caption();
    EXPECT_FALSE(tab.is_modified());
    EXPECT_FALSE(tab.is_needing_attention());

    // The whole order saved: the 30 columns as shown (every station marked, so no box).
    KV::ScopedBoxResponder boxes(0);
    ASSERT_TRUE(e.save());
    for (const auto& box : boxes.requests())
        EXPECT_NE(box.title.toStdString().rfind("Recommended", 0), 0u) << box.title;
    std::string expected = "2026-01-02|" + shift_id("Morning") + "|2026-01-05";
    std::string sql = "SELECT concat_ws('|', start_date, start_shift, estimated_ship_date";
    for (std::size_t i = 0; i < 9; ++i)
    {
        sql += std::string(", ") + prefixes[i] + "_start_date, " + prefixes[i] + "_work_units, " + prefixes[i]
               + "_manually_edited";
        expected += std::string(i < 2 ? "|2026-01-02|" : "|2026-01-05|") + (i == 0 ? "1" : i == 1 ? "2" : "0") + "|t";
    }
    EXPECT_EQ(value(sql + ") FROM kelvane.orders WHERE id=" + std::to_string(id)), expected);
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_history WHERE orders_id=" + std::to_string(id)
                    + " AND description LIKE '% date set to %'"),
              "0")
        << "nothing changed";

    // A later release date moves the ship date: two history rows in the save.
    auto& reopened = *editor;
    reopened.schedule_tab.release_date.set_date("2026-01-06");
    EXPECT_TRUE(reopened.schedule_tab.is_modified());
    EXPECT_EQ(text(reopened.shipdate), "Wed Jan 07");
    ASSERT_TRUE(reopened.save());
    EXPECT_EQ(value("SELECT string_agg(event || ': ' || description, '; ' ORDER BY id) FROM kelvane.order_history "
                    "WHERE orders_id=" + std::to_string(id) + " AND description LIKE '% date set to %'"),
              "status: start date set to 'Tue Jan 06'; status: ship date set to 'Wed Jan 07'");
    EXPECT_EQ(value("SELECT concat_ws('|', start_date, estimated_ship_date, breakout_start_date) FROM kelvane.orders "
                    "WHERE id=" + std::to_string(id)),
              "2026-01-06|2026-01-07|2026-01-06");

    // A picture of the tab, for a look by eye.
    e.notebook.setCurrentTabIndex(e.notebook.getTabNames().indexOf("schedule"));
    const auto shot = e.createComponentSnapshot(e.getLocalBounds());
    ASSERT_TRUE(shot.isValid());
    juce::File file(juce::String(SCHEDULE_TAB_SHOT_DIR) + "/schedule_tab.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
}

TEST_F(ScheduleTabTest, ANewOrderShowsTheDefaultsBlankAndSavesNoDates)
{
    KV::ScopedBoxResponder boxes(1);
    auto& e = open(0);
    auto& tab = e.schedule_tab;
    const char* const defaults[] = {"1", "1", "2", "1", "1", "0", "0", "1", "1"};
    for (std::size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(text(tab.stations[i]->count), defaults[i]) << prefixes[i];
        EXPECT_FALSE(tab.stations[i]->ms.get_state()) << prefixes[i];
        EXPECT_EQ(row_text(*tab.stations[i]), "-") << prefixes[i];
    }
    EXPECT_TRUE(tab.is_needing_attention());
    EXPECT_FALSE(tab.is_modified());
    EXPECT_EQ(tab.estimated_ship_date, 0);
    EXPECT_EQ(text(e.shipdate), "");

    KV::ColumnMap columns;
    tab.try_save_order(columns);
    EXPECT_EQ(columns.size(), 30u);
    for (const char* column : {"start_date", "start_shift", "estimated_ship_date"})
        EXPECT_EQ(columns.at(column), std::nullopt) << column;
    for (std::size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(columns.at(std::string(prefixes[i]) + "_start_date"), std::nullopt) << prefixes[i];
        EXPECT_EQ(columns.at(std::string(prefixes[i]) + "_work_units"), defaults[i]) << prefixes[i];
        EXPECT_EQ(columns.at(std::string(prefixes[i]) + "_manually_edited"), "0") << prefixes[i];
    }
}

// A stored default count that is no whole number of shifts (kept from before kv-admin read counts
// whole) is never cut: part of a shift still takes the shift.
TEST_F(ScheduleTabTest, AStoredDefaultCountThatIsNoWholeNumberIsNeverCut)
{
    KV::ScopedBoxResponder boxes(1);
    KV::named_values["shifts assembly"] = 2.5;
    KV::named_values["shifts hand sand"] = -1;
    KV::named_values["shifts machine panels"] = 0.2;
    auto& tab = open(0).schedule_tab;
    const char* const defaults[] = {"1", "1", "3", "1", "0", "0", "0", "1", "1"};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(text(tab.stations[i]->count), defaults[i]) << prefixes[i];
}

TEST_F(ScheduleTabTest, TypedCountsMarkTheStationAndAThirdShiftSavesAsTheAfternoon)
{
    const auto id = add_planned_order("2026-01-05", {"1", "1", "2", "1", "1", "0", "0", "1", "1"}, false);
    auto& e = open(id);
    auto& tab = e.schedule_tab;
    auto& hand_sand = *tab.stations[4];
    EXPECT_FALSE(hand_sand.ms.get_state());
    EXPECT_FALSE(tab.is_modified());

    hand_sand.count.set_text("3");
    EXPECT_TRUE(hand_sand.ms.get_state());
    EXPECT_EQ(hand_sand.ms.getTooltip(), "\"Hand sand\" has been manually edited.");
    EXPECT_TRUE(tab.is_modified());
    hand_sand.count.set_text("1");
    EXPECT_TRUE(hand_sand.ms.get_state()) << "retyping the saved count leaves the mark";
    hand_sand.ms.set_state(false);
    EXPECT_EQ(hand_sand.ms.getTooltip(),
              "\"Hand sand\" may change automatically based on the content of the work order.");

    // "Saturday overtime" (half a shift) is in the drop-down but neither the morning nor the afternoon
    // shift: breakout starts with its text, the next slot is the next open morning, and it saves as the
    // afternoon shift.
    tab.release_shift.setText("Saturday overtime", juce::sendNotificationSync);
    EXPECT_EQ(tab.release_shift_id, std::stoull(shift_id("Afternoon")));
    EXPECT_EQ(row_text(*tab.stations[0]),
              "Monday, January 05, 2026 Saturday overtime..Monday, January 05, 2026 Saturday overtime");
    EXPECT_EQ(row_text(*tab.stations[1]), "Tuesday, January 06, 2026 Morning..Tuesday, January 06, 2026 Morning");
    KV::ScopedBoxResponder boxes(1);
    KV::ColumnMap columns;
    tab.try_save_order(columns);
    EXPECT_EQ(columns.at("start_shift"), shift_id("Afternoon"));
    EXPECT_EQ(columns.at("handsand_manually_edited"), "0");
}

// A count of shifts that is no whole number from 0 up glows red and stops the save before anything is
// written, in a box that names the station and the text; it is never stored as its digits or as 0.
// A count the column holds is stored whole, and a stored count nobody typed goes back as it was.
TEST_F(ScheduleTabTest, ACountThatIsNoWholeNumberStopsTheSaveNamingTheStation)
{
    const auto id = add_planned_order("2026-01-05", {"1", "1", "2", "1.5", "1", "0", "0", "1", "1"}, false);
    const auto ids = std::to_string(id);
    for (const char* typed : {"abc", "1.5", "-1", "2x", "99999999999999999999"})
    {
        SCOPED_TRACE(typed);
        auto& e = open(id);
        auto& hand_sand = *e.schedule_tab.stations[4];
        hand_sand.count.set_text(typed);
        EXPECT_EQ(hand_sand.count.getComponentEffect(), &KV::glow_invalid);
        KV::ScopedBoxResponder boxes(0);
        e.save();
        std::vector<std::string> titles;
        for (const auto& box : boxes.requests())
            titles.push_back(box.title.toStdString());
        ASSERT_EQ(titles, std::vector<std::string>{"Order not saved"});
        EXPECT_EQ(boxes.requests()[0].text.toStdString(),
                  std::string("schedule: The hand sand shifts \"") + typed
                      + "\" is not a whole number from 0 to 2147483647.");
        EXPECT_EQ(value("SELECT handsand_work_units || ' ' || widebelt_work_units FROM kelvane.orders WHERE id=" + ids),
                  "1 1.5")
            << "nothing written";
    }

    auto& e = open(id);
    e.schedule_tab.stations[2]->count.set_text("1234567");
    KV::ColumnMap columns;
    KV::ScopedBoxResponder boxes(1);
    EXPECT_FALSE(e.schedule_tab.check_lines());
    e.schedule_tab.try_save_order(columns);
    EXPECT_EQ(columns.at("assembly_work_units"), "1234567");
    EXPECT_EQ(columns.at("widebelt_work_units"), "1.5") << "the stored count nobody typed";
}

TEST_F(ScheduleTabTest, TheBoxAnswersChangeCountsOrMarks)
{
    // A finished order without spray shifts: the only proposal is spray 0 → 2 ("shifts spray").
    const auto id = add_planned_order("2026-01-05", {"1", "1", "2", "1", "1", "0", "0", "1", "1"}, false,
                                      "Clear Lacquer");
    struct
    {
        int answer;
        int result;
        const char* spray;
        bool spray_marked;
        bool modified;
    } cases[] = {
        {0, 1, "2", false, true},   // Make This Change
        {1, 0, "0", false, false},  // Don't Modify This Schedule
        {2, 1, "0", true, true},    // Don't Ask Again For This Schedule (also Escape)
        {-1, 1, "0", true, true},   // closed without an answer
    };
    for (const auto& c : cases)
    {
        auto& e = open(id);
        auto& tab = e.schedule_tab;
        ASSERT_FALSE(tab.is_modified());
        KV::ScopedBoxResponder boxes(c.answer);
        EXPECT_EQ(tab.recommend_shift_changes(), c.result) << c.answer;
        const auto requests = boxes.requests();
        ASSERT_EQ(requests.size(), 1u) << c.answer;
        const auto& box = requests[0];
        EXPECT_EQ(box.icon, KV::BoxIcon::question);
        EXPECT_EQ(box.title, "Recommended schedule changes for order #" + juce::String(id) + "!");
        EXPECT_EQ(box.text, "\r\nFinished orders should get 2 spray shifts.\r\n"
                            "\r\nThe number of spray shifts needs to be changed from 0 to 2 shifts.");
        EXPECT_EQ(box.buttons, juce::StringArray({"Make This Change", "Don't Modify This Schedule",
                                                  "Don't Ask Again For This Schedule"}));
        EXPECT_EQ(text(tab.spray_row().count), c.spray) << c.answer;
        EXPECT_EQ(tab.spray_row().ms.get_state(), c.spray_marked) << c.answer;
        EXPECT_EQ(tab.is_modified(), c.modified) << c.answer;
        EXPECT_FALSE(tab.assembly_row().ms.get_state() || tab.custom_row().ms.get_state()) << c.answer;

        // The save asks again, before its transaction, unless the change was made or the station marked.
        boxes.clear();
        tab.try_prepare_save();
        KV::ColumnMap columns;
        tab.try_save_order(columns);
        EXPECT_EQ(boxes.requests().size(), c.answer == 1 ? 1u : 0u) << c.answer;
        EXPECT_EQ(columns.at("spray_work_units"), c.spray) << c.answer;
        EXPECT_EQ(columns.at("spray_manually_edited"), c.spray_marked ? "1" : "0") << c.answer;
    }
    // Making the change also moved the plan: spray now takes two shifts before shipping.
    auto& e = open(id);
    KV::ScopedBoxResponder boxes(0);
    e.schedule_tab.recommend_shift_changes();
    EXPECT_EQ(row_text(e.schedule_tab.spray_row()),
              "Thursday, January 08, 2026 Morning..Thursday, January 08, 2026 Afternoon");
}

TEST_F(ScheduleTabTest, ASaveAsksTheRecommendationsBeforeItsTransactionAndStoresTheAnswer)
{
    // The fixture fails any box that waits for the user while a transaction is open.
    const auto id = add_planned_order("2026-01-05", {"1", "1", "2", "1", "1", "0", "0", "1", "1"}, false,
                                      "Clear Lacquer");
    const auto ids = std::to_string(id);
    struct
    {
        int answer;
        const char* spray;
        const char* marked;
    } cases[] = {{0, "2", "false"}, {2, "0", "true"}};
    for (const auto& c : cases)
    {
        run("UPDATE kelvane.orders SET spray_work_units=0, spray_manually_edited=false WHERE id=" + ids);
        auto& e = open(id);
        KV::ScopedBoxResponder boxes([&c](const KV::BoxRequest& box) {
            return box.title.startsWith("Recommended schedule changes") ? c.answer : 0;
        });
        ASSERT_TRUE(e.save());
        int asked = 0;
        for (const auto& box : boxes.requests())
            if (box.title == "Recommended schedule changes for order #" + juce::String(ids) + "!")
                ++asked;
        EXPECT_EQ(asked, 1) << c.answer;
        EXPECT_EQ(value("SELECT spray_work_units FROM kelvane.orders WHERE id=" + ids), c.spray) << c.answer;
        EXPECT_EQ(value("SELECT spray_manually_edited::text FROM kelvane.orders WHERE id=" + ids), c.marked) << c.answer;
    }
}

TEST_F(ScheduleTabTest, FocusRunsTheRecommendationsFirstThenAtMostEveryHalfHour)
{
    const auto id = add_planned_order("2026-01-05", {"1", "1", "2", "1", "1", "0", "0", "1", "1"}, false,
                                      "Clear Lacquer");
    auto& e = open(id);
    auto& tab = e.schedule_tab;
    KV::ScopedBoxResponder boxes(1);
    tab.tab_focus_gained();
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(text(tab.status_label), "Status: quote");
    tab.tab_focus_gained();
    EXPECT_EQ(boxes.requests().size(), 1u) << "ran less than 1800 seconds ago";
}

TEST_F(ScheduleTabTest, StoredMarksLoadAsStoredAndNullAsUnticked)
{
    // A database that allows NULL marks (older schemas did): a NULL loads as not edited.
    run("ALTER TABLE kelvane.orders ALTER COLUMN spray_manually_edited DROP NOT NULL");
    const auto id = add_planned_order("2026-01-05", {"1", "1", "5", "1", "1", "3", "0", "1", "1"}, false);
    run("UPDATE kelvane.orders SET spray_manually_edited=NULL, custom_manually_edited=true WHERE id="
        + std::to_string(id));
    auto& tab = open(id).schedule_tab;
    EXPECT_EQ(text(tab.assembly_row().count), "5");
    EXPECT_FALSE(tab.assembly_row().ms.get_state()) << "counts unlike the defaults keep the stored mark";
    EXPECT_TRUE(tab.custom_row().ms.get_state());
    EXPECT_FALSE(tab.spray_row().ms.get_state());
    EXPECT_FALSE(tab.is_modified());
}

TEST_F(ScheduleTabTest, TheWoodAndProfileTabsAnswerTheQuestions)
{
    // A mitred frame, a 3 mm panel and a distressed, finished order that already has spray shifts.
    const auto id = add_planned_order("2026-01-05", {"1", "1", "2", "1", "1", "0", "2", "1", "1"}, false,
                                      "Clear Lacquer");
    run("UPDATE kelvane.orders SET frame_profiles_id=(SELECT id FROM kelvane.profiles WHERE name='Mitred Frame'), "
        "panel_profiles_id=(SELECT id FROM kelvane.profiles WHERE name='3 mm Wood Edge'), "
        "finish_details_id=(SELECT id FROM kelvane.finish_details WHERE name='Distressing') WHERE id="
        + std::to_string(id));
    auto& tab = open(id).schedule_tab;
    KV::ScopedBoxResponder boxes(0);
    EXPECT_EQ(tab.recommend_shift_changes(), 3);
    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, "\r\nMitre frames require 1 additional assembly shift."
                                "\r\n3mm edges require 1 additional custom shift."
                                "\r\nDistressing requires 1 additional custom shift.\r\n"
                                "\r\nThe number of assembly shifts needs to be changed from 2 to 3 shifts."
                                "\r\nThe number of custom shifts needs to be changed from 0 to 2 shifts.");
    EXPECT_EQ(requests[0].buttons[0], "Make These Changes");
    EXPECT_EQ(text(tab.assembly_row().count), "3");
    EXPECT_EQ(text(tab.custom_row().count), "2");
    EXPECT_FALSE(tab.assembly_row().ms.get_state() || tab.custom_row().ms.get_state());
    EXPECT_TRUE(tab.is_modified());
}
