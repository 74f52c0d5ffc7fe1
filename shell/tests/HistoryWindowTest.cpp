/*
 * Drives the history table and its window against a real test database. One connection belongs to
 * the component under test and another plays a second program: rows inserted there reach the table
 * through a notification that the test has to fetch and dispatch itself. The window tests go
 * through the global window pointer and check that closing, by button or Escape, deletes the
 * window and stores its layout. The fixture supplies the settings, the connections and the global
 * list of event types, which has to be filled before a component is built because the toggles come
 * from it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <pqxx/pqxx>

#include "HistoryWnd.h"
#include "PrivateDisplay.h"
#include "KVDialogs.h"
#include "KVLookupCaches.h"
#include "ShellTestSupport.h"
#include "TableHeaderMenu.h"

namespace
{
    // Returns the first match or -1. A reload can move rows, so callers look the index up again
    // each time instead of keeping it.
    int row_of(const KV::HistoryComponent& history, const std::string& description)
    {
        const auto& rows = history.rows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[i]["description"].c_str() == description)
                return i;
        return -1;
    }

    class HistoryWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Comes first because the next line already writes to the configuration; TearDown()
            // accordingly gives it up last.
            settings = std::make_unique<KVShellTest::ScopedSettings>();
            KV::config->set_string(KV::key::OrderHistoryInDays, "7");
            first = KVShellTest::connect(KVTest::db_name());
            second = KVShellTest::connect(KVTest::db_name());
            // The list is global, so leftovers of an earlier test are dropped before it is filled.
            // ENUM_RANGE returns the values in their declared order, and the toggles' indexes
            // follow that order.
            KV::history_event_types.clear();
            for (const auto& row : first->exec("SELECT UNNEST(ENUM_RANGE(NULL::kelvane.history_event_type))", ""))
                KV::history_event_types.push_back(row[0].c_str());
        }

        void TearDown() override
        {
            // Tests point this global at `first`, so it is cleared before that connection is
            // destroyed.
            KV::database_access = nullptr;
            KV::history_event_types.clear();
            first.reset();
            second.reset();
            settings.reset();
        }

        /// A history row written by the other program; `order` 0 writes NULL.
        void add_row(const std::string& event, std::uint64_t order, const std::string& description)
        {
            // The event goes in as a quoted literal that the server converts to the enum, so a
            // name outside the enum makes the insert fail.
            second->exec("INSERT INTO kelvane.order_history (orders_id, username, event, description) VALUES ("
                             + (order == 0 ? std::string("NULL") : std::to_string(order)) + ", 'tester@bench', "
                             + second->quote(event) + ", " + second->quote(description) + ")",
                         "");
        }

        std::unique_ptr<KVShellTest::ScopedSettings> settings;
        std::unique_ptr<KV::DatabaseAccess> first;
        std::unique_ptr<KV::DatabaseAccess> second;
        KV::ScopedBoxResponder boxes;
    };
}

TEST_F(HistoryWindowTest, ReloadsOnNotificationsAndFiltersByEvent)
{
    KV::HistoryComponent history(*first);
    const auto& toggles = history.get_event_toggles();
    ASSERT_EQ(toggles.size(), KV::history_event_types.size());
    // Toggles are 100 wide and 105 apart: index 0 starts at 10, index 2 at 10 + 2 * 105 = 220.
    EXPECT_EQ(toggles[0]->getBounds(), juce::Rectangle<int>(10, 10, 100, 20));
    EXPECT_EQ(toggles[2]->getBounds(), juce::Rectangle<int>(220, 10, 100, 20));

    // The database is shared with other tests, so the descriptions are made unique and row_of()
    // cannot hit a foreign row.
    const auto program_row = KVTest::unique_name("program started");
    const auto saved_row = KVTest::unique_name("order saved");
    const auto lost_order_row = KVTest::unique_name("order gone");
    const auto order = first->exec1("INSERT INTO kelvane.orders (purchase_order) VALUES ('PO-7') RETURNING id", "")[0][0]
                           .as<std::uint64_t>();
    // Other tests count the orders of this database: the order goes again.
    struct Remove
    {
        KV::DatabaseAccess& db;
        std::uint64_t id;
        // Runs on every way out of the test, a failed ASSERT included, and before TearDown()
        // closes the connection it uses.
        ~Remove() { db.exec("DELETE FROM kelvane.orders WHERE id=" + std::to_string(id), ""); }
    } remove{*second, order};
    add_row("running", 0, program_row);
    add_row("saved", order, saved_row);
    // No order has this number, yet the history accepts it. This row is written last because the
    // loop below waits for it and the checks then expect the other two as well.
    add_row("misc", 2000000000, lost_order_row);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (row_of(history, lost_order_row) < 0 && std::chrono::steady_clock::now() < end)
    {
        // Notifications are not delivered by themselves here: they are fetched from the
        // connection, then the message loop gets 20 ms to handle what they caused. The deadline of
        // 15 seconds turns a missing notification into a failure instead of a hang.
        first->get_notifs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    // These have to be ASSERTs: the lines below index rows() with the result, and -1 is no row.
    ASSERT_GE(row_of(history, lost_order_row), 0) << "no \"order_history\" notification arrived";
    ASSERT_GE(row_of(history, saved_row), 0);
    ASSERT_GE(row_of(history, program_row), 0);
    // Newest first.
    EXPECT_LT(row_of(history, lost_order_row), row_of(history, program_row));
    EXPECT_EQ(std::string(history.rows()[row_of(history, saved_row)]["purchase_order"].c_str()), "PO-7");
    // A row whose order no longer exists has no customer or purchase order.
    EXPECT_TRUE(history.rows()[row_of(history, lost_order_row)]["purchase_order"].is_null());

    // Opening: a row without an order does nothing; a row with one opens it.
    {
        // The capture starts before either way of opening is tried, so the double click must leave
        // no opening line and the return key exactly one, with the order's number.
        KVShellTest::LogCapture log;
        boxes.clear();
        history.cellDoubleClicked(row_of(history, program_row), 1,
                                  juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                                   juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &history,
                                                   &history, juce::Time(), {}, juce::Time(), 2, false));
        EXPECT_TRUE(boxes.requests().empty());
        EXPECT_TRUE(log.starting_with("trace|opening KV id").empty());
        history.returnKeyPressed(row_of(history, saved_row));
        EXPECT_EQ(log.starting_with("trace|opening KV id #" + std::to_string(order)).size(), 1u) << log.text();
    }

    history.setSize(800, 400);
    // Rendering to an image paints the rows without a window, among them those with NULL columns.
    EXPECT_TRUE(history.createComponentSnapshot(history.getLocalBounds()).isValid());

    // The header menu's auto-size widens "Description" to its longest text.
    auto& header = history.get_table().getHeader();
    // Column id 7 is made too narrow on purpose; otherwise it might already be wide enough and the
    // menu would have nothing to prove.
    header.setColumnWidth(7, 40);
    ASSERT_TRUE(KVTest::auto_size_from_menu(header, 7));
    EXPECT_GT(header.getColumnWidth(7), juce::Font().getStringWidth(juce::String(lost_order_row)));

    // Unticking a type reloads at once without its rows.
    toggles[0]->setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(row_of(history, program_row), -1);
    EXPECT_GE(row_of(history, saved_row), 0);

    // With nothing ticked no statement runs and the table is empty.
    for (std::size_t i = 1; i + 1 < toggles.size(); ++i)
        toggles[i]->setToggleState(false, juce::sendNotificationSync);
    KVShellTest::LogCapture log;
    toggles.back()->setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(history.getNumRows(), 0);
    EXPECT_TRUE(log.starting_with("info|SQL:").empty()) << log.text();
}

TEST_F(HistoryWindowTest, WindowIsMadeOnDemandAndDeletedByItsCloseButton)
{
    // show_history_window() takes no connection, so the global one has to be set beforehand.
    KV::database_access = first.get();
    KV::show_history_window();
    auto* window = KV::history_wnd;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    KV::show_history_window();
    EXPECT_EQ(KV::history_wnd, window);

    // Deletes the window, so `window` dangles from here on and the test goes by the global pointer
    // alone.
    window->closeButtonPressed();
    EXPECT_EQ(KV::history_wnd, nullptr);
    EXPECT_TRUE(KV::config->get_string("HistoryWnd", "").isNotEmpty());
    EXPECT_TRUE(KV::config->get_string("HistoryTableHeaders", "").isNotEmpty());

    // The next one starts with every type ticked again.
    KV::show_history_window();
    ASSERT_NE(KV::history_wnd, nullptr);
    for (const auto& toggle : KV::history_wnd->get_component().get_event_toggles())
        EXPECT_TRUE(toggle->getToggleState());
    // Closed by hand because the window must not outlive the connection that TearDown() destroys.
    KV::history_wnd->closeButtonPressed();
}

TEST_F(HistoryWindowTest, EscapeDeletesTheWindowLikeItsCloseButton)
{
    KV::database_access = first.get();
    const struct
    {
        const char* focus;
        // Looks the component up in the window it is given, since each round makes a new one. The
        // table case shows that a key pressed in a child still reaches the window.
        std::function<juce::Component&(KV::HistoryWnd&)> focused;
    } cases[] = {
        {"table", [](KV::HistoryWnd& w) -> juce::Component& { return w.get_component().get_table(); }},
        {"window", [](KV::HistoryWnd& w) -> juce::Component& { return w; }},
    };
    for (const auto& c : cases)
    {
        // Emptied in each round, so a value found after Escape was stored by this round's closing
        // and not by the one before.
        KV::config->set_string("HistoryWnd", "");
        KV::config->set_string("HistoryTableHeaders", "");
        KV::show_history_window();
        ASSERT_NE(KV::history_wnd, nullptr) << c.focus;
        // Becomes null when the component is deleted, so it can be asked afterwards whether the
        // window is gone; a raw pointer could not.
        const juce::Component::SafePointer<KV::HistoryWnd> window(KV::history_wnd);

        EXPECT_TRUE(KVShellTest::press_escape(c.focused(*window))) << c.focus;
        EXPECT_EQ(window.getComponent(), nullptr) << c.focus << ": the window is left alive";
        EXPECT_EQ(KV::history_wnd, nullptr) << c.focus;
        EXPECT_TRUE(KV::config->get_string("HistoryWnd", "").isNotEmpty()) << c.focus;
        EXPECT_TRUE(KV::config->get_string("HistoryTableHeaders", "").isNotEmpty()) << c.focus;
        // Reached with a live window just when Escape failed to delete it. Closing it here lets
        // the next round start without one.
        if (window != nullptr)
            window->closeButtonPressed();
    }
}

namespace
{
    /// The window's place, without a window manager and under one.
    class HistoryWindowPlace : public HistoryWindowTest, public ::testing::WithParamInterface<bool>
    {
    };
}

TEST_P(HistoryWindowPlace, TheWindowOpensWhereItWasLeft)
{
    // On false the body ends here without checking anything itself.
    if (!KVTest::runs_in_set_up(GetParam()))
        return;
    KV::database_access = first.get();
    // The windows are built directly and owned by the helper through a unique_ptr, not by way of
    // show_history_window(). Their constructor takes no connection, hence the global set above.
    KVTest::expect_reopens_where_it_was_left([] { return std::make_unique<KV::HistoryWnd>(); });
}

// Applies to the tests of the derived fixture; those declared on HistoryWindowTest itself still
// run once, without a parameter.
INSTANTIATE_TEST_SUITE_P(BothSetUps, HistoryWindowPlace, KVTest::both_set_ups(), KVTest::set_up_test_name);
