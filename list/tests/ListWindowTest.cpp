// The order list over sample databases of each test's own: loading in batches, the load limit, failed
// rows, closing while loading, opening and sorting, painting, the header state and the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVEntryPoints.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "KVXWindows.h"
#include "ListColours.h"
#include "ListComponent.h"
#include "ListLoadProgress.h"
#include "ListTestSupport.h"
#include "ListWnd.h"
#include "LogCapture.h"
#include "OrderBubble.h"
#include "MessageLoop.h"
#include "PrivateDisplay.h"
#include "ShownOnScreen.h"
#include "TableHeaderMenu.h"
#include "TestDb.h"

namespace
{
    using KVTest::FakeDocuments;
    using KVTest::LogCapture;
    using KVTest::wait_for;

    /// A search that only shows every loaded row once, in load order with column 40 "0", and then waits
    /// for the window to close: the loader's tests look at the rows and texts the loader leaves.
    void show_loaded_rows(KV::ListSearchHost& host)
    {
        auto rows = host.get_loaded_rows();
        for (auto& row : rows)
            row.cells[40] = "0";
        host.post_result(std::move(rows), false);
        while (!host.is_shutting_down())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::vector<std::string> statements(const LogCapture& log)
    {
        std::vector<std::string> found;
        for (const auto& line : log.starting_with("info|SQL: non-transaction: SELECT * FROM kelvane.list_all_orders"))
            found.push_back(line.substr(line.find("WHERE")));
        return found;
    }

    std::vector<std::string> statuses(const LogCapture& log)
    {
        std::vector<std::string> found;
        for (const auto& line : log.starting_with("debug|list window status: "))
            found.push_back(line.substr(std::string("debug|list window status: ").size()));
        return found;
    }

    juce::KeyPress key(int code, juce::ModifierKeys modifiers = {}, juce::juce_wchar character = 0)
    {
        return juce::KeyPress(code, modifiers, character);
    }

    /// Hands a key to `focused` and then its parents until one uses it, as a window does with the
    /// component that holds the keyboard focus.
    bool press(juce::Component& focused, const juce::KeyPress& k)
    {
        focused.grabKeyboardFocus();
        for (auto* target = &focused; target != nullptr; target = target->getParentComponent())
            if (target->keyPressed(k))
                return true;
        return false;
    }

    class ListWindowTest : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            previous_recorder = KV::set_bubble_recorder(
                [this](juce::Component&, const juce::String& text) { bubbles.push_back(text.toStdString()); });
        }
        void TearDown() override
        {
            KV::set_bubble_recorder(std::move(previous_recorder));
            CachesDatabaseTest::TearDown();
        }

        /// `count` orders with ids 1 to count.
        void add_orders(int count, const std::string& columns = "", const std::string& values = "")
        {
            run("INSERT INTO kelvane.orders (purchase_order" + columns + ") SELECT 'PO-' || g" + values
                + " FROM generate_series(1, " + std::to_string(count) + ") g");
        }

        /// Replaces kelvane.list_all_orders by a view of the shop's view whose column `column` is
        /// `expression` (over the shop's view's columns) instead.
        void replace_view_column(const std::string& column, const std::string& expression)
        {
            const auto others = value(
                "SELECT string_agg(column_name, ', ' ORDER BY ordinal_position) FROM information_schema.columns "
                "WHERE table_schema = 'kelvane' AND table_name = 'list_all_orders' AND column_name <> '"
                + column + "'");
            run("ALTER VIEW kelvane.list_all_orders RENAME TO list_all_orders_shop; "
                "CREATE VIEW kelvane.list_all_orders AS SELECT " + others + ", " + expression + " AS " + column
                + " FROM kelvane.list_all_orders_shop");
        }

        std::unique_ptr<KV::ListComponent> make_list(KV::ListSearch search = show_loaded_rows)
        {
            auto list = std::make_unique<KV::ListComponent>(documents, std::move(search), database);
            list->setSize(1000, 600);
            return list;
        }

        static bool loaded(KV::ListComponent& list, std::size_t rows)
        {
            return !list.is_loading() && list.get_displayed_rows().size() == rows && list.get_table().getModel() != nullptr;
        }

        FakeDocuments documents;
        std::vector<std::string> bubbles;
        KV::BubbleRecorder previous_recorder;
    };
}

TEST_F(ListWindowTest, LoadsInGrowingBatchesNewestFirst)
{
    add_orders(12, ", status, customers_id", ", 'quote', 1");
    documents.open = {3};
    LogCapture log;
    auto list = make_list();
    // Without its title timer, which takes the title over once loading has ended (after however long
    // a loaded machine lets pass), the title stays as the loader left it.
    list->stopTimer();
    EXPECT_EQ(list->get_table().getModel(), nullptr) << "no rows are shown while loading by default";
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 12); })) << log.text();

    EXPECT_EQ(statements(log), (std::vector<std::string>{"WHERE id < 13 ORDER BY id DESC LIMIT 5",
                                                         "WHERE id < 8 ORDER BY id DESC LIMIT 10",
                                                         "WHERE id < 1 ORDER BY id DESC LIMIT 20"}));
    EXPECT_EQ(statuses(log), (std::vector<std::string>{"Loading 12 orders from database... (0%)",
                                                       "Loading 12 orders from database... (38%)",
                                                       "Loading 12 orders from database... (92%)"}));
    EXPECT_EQ(log.starting_with("info|finished reading/loading 12 of 12 orders from the database").size(), 1u);

    const auto& rows = list->get_displayed_rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].cells[1], std::to_string(12 - i));
        EXPECT_EQ(rows[i].is_open, rows[i].cells[1] == "3") << rows[i].cells[1];
        EXPECT_EQ(rows[i].cells[40], "0");
    }
    EXPECT_EQ(rows[0].cells[4], "PO-12");
    EXPECT_EQ(rows[0].cells[6], "quote");
    EXPECT_EQ(rows[0].cells[38], "") << "no invoice: $0.00";
    EXPECT_EQ(rows[0].cells[39], "0.00");
    EXPECT_TRUE(rows[0].is_recent);
    EXPECT_EQ(list->get_search_status().getText(), "Finished loading 12 orders from database...");
    EXPECT_EQ(list->get_title(), juce::String(KV::list_window_title()));
    EXPECT_EQ(list->get_skipped(), 0u);
    EXPECT_TRUE(bubbles.empty());
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(list->getNumRows(), 12);
}

TEST_F(ListWindowTest, TheLoadLimitStopsAfterTheBatchThatPassesItsTarget)
{
    add_orders(1000);
    const struct
    {
        int limit;
        std::size_t rows;
        std::size_t statements;
    } cases[] = {{10, 125, 5}, {0, 5, 1}};
    for (const auto& c : cases)
    {
        KV::config->set_int(KV::key::ListLimitLoad, c.limit);
        bubbles.clear();
        LogCapture log;
        auto list = make_list();
        ASSERT_TRUE(wait_for([&] { return loaded(*list, c.rows); })) << c.limit << ": " << log.text();
        EXPECT_EQ(statements(log).size(), c.statements) << c.limit;
        EXPECT_EQ(list->get_skipped(), 1000u - c.rows) << c.limit;
        EXPECT_EQ(list->get_search_status().getTooltip(),
                  juce::String(KV::list_limit_tooltip(c.rows, 1000)))
            << c.limit;
        EXPECT_EQ(bubbles, std::vector<std::string>{KV::list_limit_bubble_text(c.limit)}) << c.limit;
        EXPECT_EQ(list->get_displayed_rows().front().cells[1], "1000");
    }
    EXPECT_EQ(KV::list_limit_tooltip(125, 1000).find("125 orders (12%)") != std::string::npos, true);
}

TEST_F(ListWindowTest, RowsThatFailAreLeftOutAndReportedOnce)
{
    add_orders(8);
    // The view as the shop's, except that order 3's creation epoch is no number.
    replace_view_column("created_epoch", "CASE WHEN id = 3 THEN 'soon' ELSE created_epoch::text END");
    LogCapture log;
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 7); })) << log.text();
    const auto failures = log.starting_with("error|[A] failed to load/display order id #3: ");
    EXPECT_EQ(failures.size(), 1u) << log.text();
    for (const auto& row : list->get_displayed_rows())
        EXPECT_NE(row.cells[1], "3");
    ASSERT_TRUE(wait_for([&] { return !boxes->requests().empty(); }));
    const auto shown = boxes->requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Errors detected.");
    EXPECT_EQ(shown[0].text, juce::String(KV::list_failed_rows_text(1, KV::get_log_filename())));
}

TEST_F(ListWindowTest, AnEmptyOrderTableIsAnEmptyListWithoutABox)
{
    LogCapture log;
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 0); })) << log.text();
    EXPECT_EQ(list->get_search_status().getText(), "Finished loading 0 orders from database...");
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_TRUE(statements(log).empty());
}

TEST_F(ListWindowTest, ClosingWhileABatchLoadsEndsTheWorkerAfterTheCurrentRow)
{
    add_orders(200);
    // Every row of the view takes 20 ms, so that the window closes while a batch is being read.
    replace_view_column("ship_to", "CASE WHEN pg_sleep(0.02) IS NULL THEN ship_to END");
    KV::config->set_bool(KV::key::ListUpdateWhileLoading, true);

    bool search_ran = false;
    LogCapture log;
    juce::Component::SafePointer<KV::ListWnd> window(
        new KV::ListWnd(documents, [&](KV::ListSearchHost&) { search_ran = true; }, database));
    window->setVisible(true);
    auto& list = window->get_component();
    ASSERT_TRUE(wait_for([&] { return !list.get_displayed_rows().empty(); })) << log.text();
    EXPECT_EQ(list.getNumRows(), static_cast<int>(list.get_displayed_rows().size()))
        << "rows are shown while loading when asked to";
    // Type a search term, leaving the editor open, and untick a toggle.
    auto* editor = list.get_search_field().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr) << "the search field's editor opens with the window";
    for (const char c : std::string("oak"))
        EXPECT_TRUE(press(*editor, key(c, {}, c)));
    list.get_recent_toggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_TRUE(list.is_loading());

    window->closeButtonPressed();
    EXPECT_EQ(window.getComponent(), nullptr);
    EXPECT_FALSE(search_ran);
    EXPECT_EQ(log.starting_with("info|quitting early from the list window load thread").size(), 1u) << log.text();
    EXPECT_EQ(log.starting_with("info|database load thread is ending").size(), 1u) << log.text();
    EXPECT_TRUE(log.starting_with("info|finished reading/loading").empty());
    EXPECT_EQ(log.starting_with("info|list window has closed -- destructor has finished").size(), 1u);
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(KV::config->get_string("ListWndSearchTerms", ""), "oak");
    EXPECT_FALSE(KV::config->get_bool(KV::key::ListOnlyRecentOrders, true));
    EXPECT_TRUE(KV::config->get_bool(KV::key::ListAllSearchTermsMustMatch, false));
    EXPECT_TRUE(KV::config->get_string("ListWndTableHeaders", "").isNotEmpty());
    EXPECT_TRUE(KV::config->get_string("ListWnd", "").isNotEmpty());
    // Messages the worker posted before it ended find no window and do nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

TEST_F(ListWindowTest, OpensTheOrderOfARowOnReturnOrDoubleClickOnceLoaded)
{
    add_orders(3);
    documents.open = {2};
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 3); }));

    // Return on the selected row, with the keyboard focus in the table.
    auto& table = list->get_table();
    table.selectRow(0);
    EXPECT_TRUE(press(table, key(juce::KeyPress::returnKey)));
    ASSERT_EQ(documents.opened.size(), 1u);
    EXPECT_EQ(documents.opened[0].first, 3u);
    EXPECT_EQ(documents.opened[0].second, KV::get_order_colour(3));
    EXPECT_TRUE(list->get_displayed_rows()[0].is_open);

    // An order that is open is not opened again; a row outside the list does nothing.
    list->cellDoubleClicked(1, 4, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                   0.0f, 0.0f, 0.0f, 0.0f, &table, &table, juce::Time(), {},
                                                   juce::Time(), 2, false));
    list->returnKeyPressed(0);
    list->returnKeyPressed(7);
    list->returnKeyPressed(-1);
    EXPECT_EQ(documents.opened.size(), 1u);
    list->returnKeyPressed(2);
    EXPECT_EQ(documents.opened.size(), 2u);
}

TEST_F(ListWindowTest, NothingOpensOrSortsWhileLoading)
{
    add_orders(60);
    replace_view_column("ship_to", "CASE WHEN pg_sleep(0.02) IS NULL THEN ship_to END");
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return list->get_displayed_rows().size() >= 5; }));
    ASSERT_TRUE(list->is_loading());
    list->returnKeyPressed(0);
    list->get_table().getHeader().setSortColumnId(1, true);
    list->sortOrderChanged(1, true);
    EXPECT_TRUE(documents.opened.empty());
    EXPECT_EQ(list->get_displayed_rows()[0].cells[1], "60") << "the rows stay in load order";
}

TEST_F(ListWindowTest, SortsByTheHeaderAndPaintsByTheRowState)
{
    add_orders(4);
    run("UPDATE kelvane.orders SET status = 'hand sand', custom_start_date = current_date - 20 WHERE id IN (2, 4)");
    documents.open = {4};
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 4); }));

    auto& header = list->get_table().getHeader();
    EXPECT_EQ(header.getSortColumnId(), 1);
    EXPECT_FALSE(header.isSortedForwards());
    list->get_table().selectRow(1);
    header.setSortColumnId(1, true);
    // The header tells its table of a new sort order through the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    std::string order;
    for (const auto& row : list->get_displayed_rows())
        order += row.cells[1];
    EXPECT_EQ(order, "1234");
    EXPECT_EQ(list->get_table().getNumSelectedRows(), 0) << "sorting clears the selection";

    // Row backgrounds: open rows in the logo's corner colour, selected rows in the background colour,
    // the rest white; a line along the bottom.
    auto background = [&](int row, bool selected) {
        juce::Image image(juce::Image::RGB, 50, 20, true);
        juce::Graphics g(image);
        list->paintRowBackground(g, row, 50, 20, selected);
        return image.getPixelAt(25, 5);
    };
    EXPECT_EQ(background(3, false), KV::get_logo_corner_colour());   // order 4
    EXPECT_EQ(background(0, false), juce::Colours::white);           // order 1
    EXPECT_EQ(background(3, true), KV::get_background_colour());
    EXPECT_EQ(background(0, true), KV::get_background_colour());

    // Rows and cells take the colours of the list's colour rule: the row's fill, a cell's own fill and
    // the text over them.
    EXPECT_EQ(list->get_displayed_rows()[1].cells[5], "3 weeks");
    EXPECT_EQ(list->get_displayed_rows()[3].cells[5], "3 weeks");
    const struct
    {
        int row;
        const char* what;
    } rows[] = {{0, "order 1"}, {1, "order 2, late"}, {3, "order 4, open and late"}};
    for (const auto& r : rows)
        for (const bool selected : {false, true})
            for (const int column : {1, 5})
            {
                const auto& shown = list->get_displayed_rows()[static_cast<std::size_t>(r.row)];
                const auto colours = KV::list_cell_colours(shown, selected, column, KV::get_logo_corner_colour(),
                                                           KV::get_background_colour());
                juce::Image image(juce::Image::RGB, 120, 20, true);
                {
                    juce::Graphics g(image);
                    list->paintRowBackground(g, r.row, 120, 20, selected);
                    list->paintCell(g, r.row, column, 120, 20, selected);
                }
                const auto where = std::string(r.what) + (selected ? ", selected" : "") + ", column "
                                   + std::to_string(column);
                EXPECT_EQ(image.getPixelAt(112, 4), colours.behind_text()) << where;
                if (shown.cells[static_cast<std::size_t>(column)].empty())
                    continue;
                bool text_seen = false;
                for (int x = 0; x < 118 && !text_seen; ++x)
                    for (int y = 0; y < 20 && !text_seen; ++y)
                    {
                        const auto c = image.getPixelAt(x, y);
                        text_seen = std::abs(c.getRed() - colours.text.getRed()) < 24
                                    && std::abs(c.getGreen() - colours.text.getGreen()) < 24
                                    && std::abs(c.getBlue() - colours.text.getBlue()) < 24;
                    }
                EXPECT_TRUE(text_seen) << where << ": no text in " << colours.text.toDisplayString(false);
            }
}

TEST_F(ListWindowTest, HeaderStateIsStoredOnlyFromALaidOutTableAndStartsSortedByOrderId)
{
    add_orders(2);
    {
        // Never laid out: nothing of its columns is stored.
        auto list = std::make_unique<KV::ListComponent>(documents, show_loaded_rows, database);
        ASSERT_TRUE(wait_for([&] { return !list->is_loading(); }));
    }
    EXPECT_TRUE(KV::config->get_string("ListWndTableHeaders", "").isEmpty());
    {
        auto list = make_list();
        list->setSize(4200, 600);
        EXPECT_TRUE(list->get_table().getHeader().isStretchToFitActive());
        ASSERT_TRUE(wait_for([&] { return loaded(*list, 2); }));
        auto& header = list->get_table().getHeader();
        EXPECT_GT(header.getColumnWidth(2), 110) << "the columns stretch over the table's width";
        header.setColumnVisible(12, true);
        header.setSortColumnId(4, true);
    }
    const auto stored = KV::config->get_string("ListWndTableHeaders", "");
    EXPECT_TRUE(stored.isNotEmpty());
    {
        auto list = make_list();
        auto& header = list->get_table().getHeader();
        EXPECT_FALSE(header.isStretchToFitActive());
        EXPECT_TRUE(header.isColumnVisible(12)) << "restored";
        EXPECT_EQ(header.getSortColumnId(), 1) << "whatever the stored state says";
        EXPECT_FALSE(header.isSortedForwards());
        ASSERT_TRUE(wait_for([&] { return loaded(*list, 2); }));
    }
}

TEST_F(ListWindowTest, TheTitleTellsTheAgeOfTheListAndSlowsDown)
{
    add_orders(1);
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 1); }));
    // It starts at half a second; on a slow machine the timer may have ticked while the list loaded,
    // so the steps count from where it stands.
    const int start = list->getTimerInterval();
    EXPECT_TRUE(start >= 500 && (start - 500) % 750 == 0) << start;
    list->timerCallback();
    EXPECT_TRUE(list->get_title().startsWith("List Orders - last updated ")) << list->get_title();
    EXPECT_TRUE(list->get_title().endsWith(" ago")) << list->get_title();
    EXPECT_EQ(list->getTimerInterval(), start + 750);
    list->timerCallback();
    EXPECT_EQ(list->getTimerInterval(), start + 1500);
    for (int tick = 0; tick < 80; ++tick)
        list->timerCallback();
    EXPECT_EQ(list->getTimerInterval(), 60500);
    list->timerCallback();
    EXPECT_EQ(list->getTimerInterval(), 60500);
}

TEST_F(ListWindowTest, TheSearchSeesTheInputAndItsResultReplacesTheRows)
{
    add_orders(5);
    struct Seen
    {
        std::mutex mutex;
        std::vector<std::pair<KV::ListSearchInput, bool>> inputs;
        std::size_t loaded = 0;
    } seen;
    auto list = make_list([&](KV::ListSearchHost& host) {
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            seen.loaded = host.get_loaded_rows().size();
        }
        // Rows with most matches first: order 2 has 3, order 4 has 1, order 5 has 3.
        std::vector<KV::ListRow> result;
        for (const auto& row : host.get_loaded_rows())
            if (row.cells[1] != "1" && row.cells[1] != "3")
            {
                result.push_back(row);
                result.back().cells[40] = row.cells[1] == "4" ? "1" : "3";
            }
        host.post_status("Showing 3 of 5 orders (60%).");
        host.post_result(result, true);
        while (!host.is_shutting_down())
        {
            bool rerun = false;
            auto input = host.read_search_input(rerun);
            {
                std::lock_guard<std::mutex> lock(seen.mutex);
                if (seen.inputs.empty() || seen.inputs.back().first.text != input.text || rerun)
                    seen.inputs.emplace_back(input, rerun);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 3); }));
    std::string order;
    for (const auto& row : list->get_displayed_rows())
        order += row.cells[1];
    EXPECT_EQ(order, "524") << "most matches first, ties in load order";
    EXPECT_EQ(list->get_table().getHeader().getSortColumnId(), 40);
    EXPECT_FALSE(list->get_table().getHeader().isSortedForwards());
    EXPECT_EQ(list->get_search_status().getText(), "Showing 3 of 5 orders (60%).");

    // Typing into the search field's open editor reaches the worker without leaving the field.
    auto* editor = list->get_search_field().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    for (const char c : std::string("smith"))
        EXPECT_TRUE(press(*editor, key(c, {}, c)));
    auto last_input = [&] {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.inputs.empty() ? KV::ListSearchInput{} : seen.inputs.back().first;
    };
    ASSERT_TRUE(wait_for([&] { return last_input().text == "smith"; }));
    EXPECT_TRUE(last_input().only_recent);

    // A toggle click asks for a new pass with the same text.
    list->get_all_words_toggle().triggerClick();
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.inputs.back().second;
    }));
    EXPECT_FALSE(last_input().all_terms);
    EXPECT_EQ(seen.loaded, 5u);
}

TEST_F(ListWindowTest, OneWindowAtMost)
{
    add_orders(1);
    // show_list_window makes the window over kv's document area, on the database "ostravik" of the
    // settings; here the window is made the same way over the test's database.
    KV::list_wnd = new KV::ListWnd(documents, show_loaded_rows, database);
    auto* first = KV::list_wnd;
    KV::show_list_window();
    EXPECT_EQ(KV::list_wnd, first) << "an open window is only brought forward";
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getWidth(), 800);
    EXPECT_EQ(first->getHeight(), 600);
    ASSERT_TRUE(wait_for([&] { return loaded(first->get_component(), 1); }));
    first->closeButtonPressed();
    EXPECT_EQ(KV::list_wnd, nullptr);
}

TEST_F(ListWindowTest, AFailingBatchEndsLoadingAndLeavesTheProgramConnectionToTheMessageThread)
{
    add_orders(3);
    run("DROP VIEW kelvane.list_all_orders");
    std::mutex mutex;
    std::vector<bool> on_message_thread;
    const auto previous_writer = KV::failure_history_writer;
    KV::failure_history_writer = [&](const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        on_message_thread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    };
    LogCapture log;
    auto list = make_list();
    ASSERT_TRUE(wait_for([&] { return loaded(*list, 0); })) << log.text();
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !on_message_thread.empty();
    }));
    KV::failure_history_writer = previous_writer;
    // The failing statement's history row is written by the message thread, which owns the
    // program-wide connection; the worker never touches it.
    EXPECT_EQ(on_message_thread, std::vector<bool>{true});
    EXPECT_EQ(list->get_search_status().getText(), "Loading failed after 0 of 3 orders; see the log file.");
    const auto shown = boxes->requests();
    ASSERT_EQ(shown.size(), 1u) << "the database layer's report, and no other box";
    EXPECT_EQ(shown[0].title, "Kelvane problem detected!");
}

TEST_F(ListWindowTest, ALoadWhoseConnectionIsKilledKeepsItsRowsAndSaysItFailed)
{
    add_orders(200);
    // Every row of the view takes 20 ms, so that the connection is killed in the middle of loading.
    replace_view_column("ship_to", "CASE WHEN pg_sleep(0.02) IS NULL THEN ship_to END");
    LogCapture log;
    auto list = make_list(KV::run_continuous_search);
    ASSERT_TRUE(wait_for([&] { return list->get_displayed_rows().size() >= 15; })) << log.text();

    pqxx::connection admin(KVTest::db_admin_conninfo());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int killed = 0;
    while (killed == 0 && list->is_loading() && std::chrono::steady_clock::now() < end)
    {
        killed = pqxx::nontransaction(admin)
                     .exec("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = "
                           + admin.quote(database) + " AND query LIKE 'SELECT * FROM kelvane.list_all_orders%'")[0][0]
                     .as<int>();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    ASSERT_EQ(killed, 1) << log.text();
    ASSERT_TRUE(wait_for([&] { return !list->is_loading(); })) << log.text();

    EXPECT_TRUE(list->has_load_failed());
    EXPECT_EQ(list->get_skipped(), 0u) << "no order was left out by the load limit";
    const auto loaded = list->get_displayed_rows().size();
    EXPECT_GE(loaded, 15u);
    EXPECT_LT(loaded, 200u);
    const auto failed = KV::list_failed_status(loaded, 200);
    EXPECT_EQ(failed, "Loading failed after " + std::to_string(loaded) + " of 200 orders; see the log file.");
    ASSERT_TRUE(wait_for([&] { return list->get_search_status().getText().startsWith("Loading failed after"); }));
    EXPECT_EQ(list->get_search_status().getText(), juce::String(failed));
    EXPECT_TRUE(log.starting_with("info|finished reading/loading").empty()) << log.text();

    // The search over the rows read says so too, and counts no orders as skipped.
    ASSERT_TRUE(wait_for([&] { return list->get_search_status().getText().contains("Showing"); })) << log.text();
    EXPECT_EQ(list->get_search_status().getText(),
              juce::String(failed + " Showing all " + std::to_string(loaded) + " orders."));
    EXPECT_EQ(list->get_displayed_rows().size(), loaded) << "what was read stays";

    // The title never claims a finished load, however long the window stays open.
    for (int tick = 0; tick < 3; ++tick)
        list->timerCallback();
    EXPECT_EQ(list->get_title(), juce::String(KV::list_window_title()));
}

TEST_F(ListWindowTest, ClosingWhileTheLoaderWaitsOnALockedTableCancelsItsStatement)
{
    add_orders(3);
    pqxx::work lock(direct());
    lock.exec("LOCK TABLE kelvane.orders IN ACCESS EXCLUSIVE MODE");

    LogCapture log;
    juce::Component::SafePointer<KV::ListWnd> window(new KV::ListWnd(documents, show_loaded_rows, database));
    window->setVisible(true);
    pqxx::connection admin(KVTest::db_admin_conninfo());
    auto waiting = [&] {
        return pqxx::nontransaction(admin)
                   .exec("SELECT count(*) FROM pg_stat_activity WHERE datname = " + admin.quote(database)
                         + " AND wait_event_type = 'Lock' AND query LIKE '%FROM kelvane.orders%'")[0][0]
                   .as<int>()
               == 1;
    };
    ASSERT_TRUE(wait_for(waiting)) << log.text();

    // Should the close wait for the statement after all, the lock goes after 20 seconds and the test
    // ends instead of hanging.
    std::mutex mutex;
    std::condition_variable closed_signal;
    bool closed = false, released_by_timeout = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> guard_lock(mutex);
        if (!closed_signal.wait_for(guard_lock, std::chrono::seconds(20), [&] { return closed; }))
        {
            released_by_timeout = true;
            lock.abort();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    window->closeButtonPressed();
    const auto took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard<std::mutex> guard_lock(mutex);
        closed = true;
    }
    closed_signal.notify_one();
    guard.join();

    EXPECT_FALSE(released_by_timeout) << "the window waited for the statement to end";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 10);
    EXPECT_EQ(window.getComponent(), nullptr);
    EXPECT_EQ(log.starting_with("info|database load thread is ending").size(), 1u) << log.text();
    EXPECT_TRUE(log.starting_with("info|finished reading/loading").empty());
    // The cancelled statement is the closing, not a fault: no box, now or from a posted message.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_TRUE(boxes->requests().empty()) << boxes->requests().front().title;
    if (!released_by_timeout)
        lock.abort();
}

namespace
{
    /// The window's place, without a window manager and under one.
    class ListWindowPlace : public ListWindowTest, public ::testing::WithParamInterface<bool>
    {
    };
}

TEST_P(ListWindowPlace, TheWindowOpensWhereItWasLeft)
{
    if (!KVTest::runs_in_set_up(GetParam()))
        return;
    add_orders(2);
    KVTest::expect_reopens_where_it_was_left(
        [&] { return std::make_unique<KV::ListWnd>(documents, show_loaded_rows, database); });
}

INSTANTIATE_TEST_SUITE_P(BothSetUps, ListWindowPlace, KVTest::both_set_ups(), KVTest::set_up_test_name);

namespace
{
    /// Runs xdotool with `arguments`; whether it ran and succeeded.
    bool xdotool(const std::vector<std::string>& arguments)
    {
        KV::ChildProcess tool;
        return tool.start_searching_path("xdotool", arguments) == 0 && tool.wait() == 0;
    }

    /// Presses the left button at `from` and lets it go at `to` (screen coordinates), through the X
    /// server, as a user drags.
    bool drag(juce::Point<int> from, juce::Point<int> to)
    {
        const auto at = [](juce::Point<int> p) { return std::vector<std::string>{std::to_string(p.x), std::to_string(p.y)}; };
        auto arguments = std::vector<std::string>{"mousemove", "--sync"};
        for (const auto& v : at(from))
            arguments.push_back(v);
        for (const char* step : {"mousedown", "1", "mousemove", "--sync"})
            arguments.push_back(step);
        // Half way first: the framework starts a drag once the pointer moves with the button down.
        for (const auto& v : at({(from.x + to.x) / 2, from.y}))
            arguments.push_back(v);
        arguments.push_back("mousemove");
        arguments.push_back("--sync");
        for (const auto& v : at(to))
            arguments.push_back(v);
        arguments.push_back("mouseup");
        arguments.push_back("1");
        return xdotool(arguments);
    }

    /// The list window new on a small screen, with no stored layout: its columns can be read and
    /// widened. They keep their first widths (the table scrolling sideways) where stretching them
    /// would squeeze them; a border dragged through the X server widens its column; the header
    /// menu's "Auto-size this column" sizes a column to its widest text; the widths are stored.
    void columns_on_a_small_screen(KV::ListDocuments& documents, const std::string& database)
    {
        juce::Component::SafePointer<KV::ListWnd> window(new KV::ListWnd(documents, show_loaded_rows, database));
        window->setVisible(true);
        ASSERT_TRUE(KVTest::on_screen("the list window", *window));
        EXPECT_TRUE(KVTest::buttons_reachable("the list window", *window));
        auto& list = window->get_component();
        ASSERT_TRUE(wait_for([&] { return !list.is_loading() && list.get_displayed_rows().size() == 2; }));
        auto& table = list.get_table();
        auto& header = table.getHeader();
        for (int i = 0; i < header.getNumColumns(true); ++i)
            EXPECT_GE(header.getColumnWidth(header.getColumnIdOfIndex(i, true)), 100) << header.getColumnName(i + 1);

        // The points dragged are worked out from where the program has its window: under a window
        // manager that can still be the place before the frame moved it (0,0 for 1,20) until the
        // program has read the move; the drag would then miss the scroll bar and the border.
        auto* peer = window->getPeer();
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(wait_for([&] { return KV::window_position_now(*peer) == peer->getBounds().getPosition(); }))
            << "the program has its window at " << peer->getBounds().toString() << ", the display at "
            << KV::window_position_now(*peer).value_or(juce::Point<int>()).toString();

        // The table scrolls sideways: its scroll bar's thumb dragged to the right.
        auto& bar = table.getHorizontalScrollBar();
        ASSERT_TRUE(bar.isShowing()) << "the columns are wider than the window";
        const auto thumb = bar.getScreenBounds().getCentre().withX(bar.getScreenX() + 10);
        ASSERT_TRUE(drag(thumb, thumb + juce::Point<int>(150, 0)));
        EXPECT_TRUE(wait_for([&] { return table.getViewport()->getViewPositionX() > 0; })) << "the list scrolls sideways";
        table.getViewport()->setViewPosition(0, 0);
        KVTest::pump_posted();

        // Column 3 ("Ship To") dragged 80 pixels wider at its right border.
        const int ship_to = 3;
        const int before = header.getColumnWidth(ship_to);
        const auto border = header.localPointToGlobal(
            header.getColumnPosition(header.getIndexOfColumnId(ship_to, true)).getTopRight().translated(-1, header.getHeight() / 2));
        ASSERT_TRUE(drag(border, border + juce::Point<int>(80, 0)));
        EXPECT_TRUE(wait_for([&] { return header.getColumnWidth(ship_to) >= before + 60; }))
            << "the dragged column is " << header.getColumnWidth(ship_to) << " wide, was " << before;

        // The header menu's "Auto-size this column" on "Purchase Order", whose text is wider than it.
        const int purchase_order = 4;
        ASSERT_TRUE(KVTest::auto_size_from_menu(header, purchase_order)) << "the header menu offers auto-size";
        const int widest = juce::Font().getStringWidth(juce::String::fromUTF8(list.get_displayed_rows()[0].cells[4].c_str()));
        EXPECT_TRUE(wait_for([&] { return header.getColumnWidth(purchase_order) > widest; }))
            << "the column is " << header.getColumnWidth(purchase_order) << " wide, its text " << widest;
        const int dragged = header.getColumnWidth(ship_to);
        const int sized = header.getColumnWidth(purchase_order);

        window->closeButtonPressed();
        // Kept as the list keeps its layout: opened again, the columns are as they were left.
        juce::Component::SafePointer<KV::ListWnd> again(new KV::ListWnd(documents, show_loaded_rows, database));
        auto& reopened = again->get_component().get_table().getHeader();
        EXPECT_EQ(reopened.getColumnWidth(ship_to), dragged);
        EXPECT_EQ(reopened.getColumnWidth(purchase_order), sized);
        again->closeButtonPressed();
    }
}

TEST_F(ListWindowTest, ColumnsCanBeWidenedAndScrolledOn1024x600)
{
    if (!KVTest::runs_on_screen("1024x600", false))
        return;
    add_orders(2);
    run("UPDATE kelvane.orders SET purchase_order = 'PO-' || id || ' for the kitchen cabinets of the lake house'");
    columns_on_a_small_screen(documents, database);
}

TEST_F(ListWindowTest, ColumnsCanBeWidenedAndScrolledOn800x600UnderAWindowManager)
{
    if (!KVTest::runs_on_screen("800x600", true))
        return;
    add_orders(2);
    run("UPDATE kelvane.orders SET purchase_order = 'PO-' || id || ' for the kitchen cabinets of the lake house'");
    columns_on_a_small_screen(documents, database);
}
