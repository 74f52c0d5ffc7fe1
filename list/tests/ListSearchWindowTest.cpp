// The order list's search and quick picks as a user reaches them: keys typed into the search field
// with the focus left there, clicks on the toggles and buttons, CTRL + digit, over sample databases of
// each test's own, in a window that always holds the keyboard focus.
#include <gtest/gtest.h>

#include <algorithm>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLookupCaches.h"
#include "ListComponent.h"
#include "ListWnd.h"
#include "ListTestSupport.h"
#include "LogCapture.h"
#include "OrderBubble.h"
#include "QuickPickRules.h"

namespace
{
    using KVTest::LogCapture;
    using KVTest::wait_for;

    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);

    void dispatch(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    class ListSearchWindowTest : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            previous_recorder = KV::set_bubble_recorder([](juce::Component&, const juce::String&) {});
        }
        void TearDown() override
        {
            // The list's connections go before the test's database does.
            list.reset();
            window.reset();
            KV::set_bubble_recorder(std::move(previous_recorder));
            CachesDatabaseTest::TearDown();
        }

        /// The list in a window, with the focus in its search field's editor as kv leaves it.
        KV::ListComponent& show_list()
        {
            window = std::make_unique<KV::test::FocusWindow>();
            window->setSize(1000, 600);
            list = std::make_unique<KV::ListComponent>(documents, KV::run_continuous_search, database);
            window->addAndMakeVisible(*list);
            list->setBounds(window->getLocalBounds());
            list->focus_search_field();
            return *list;
        }

        /// A key delivered as the window system delivers it; whether some component used it.
        bool press(const juce::KeyPress& key)
        {
            const bool used = window->getPeer()->handleKeyPress(key);
            dispatch(5);
            return used;
        }
        void type(const std::string& text)
        {
            for (const char c : text)
                press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        }
        /// A left click in the middle of `component`, through the window as the mouse gives it.
        void click(juce::Component& component)
        {
            const auto at = window->getLocalPoint(&component, component.getLocalBounds().getCentre()).toFloat();
            const auto now = juce::Time::currentTimeMillis();
            for (const auto& [mods, time] : {std::pair{juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), now},
                                             std::pair{juce::ModifierKeys(), now + 20}})
                window->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                    juce::MouseInputSource::defaultPressure,
                                                    juce::MouseInputSource::defaultOrientation, time);
            dispatch(20);
        }

        std::string ids() const
        {
            std::string out;
            for (const auto& row : list->get_displayed_rows())
                out += (out.empty() ? "" : " ") + row.cells[1];
            return out;
        }
        std::string status() const { return list->get_search_status().getText().toStdString(); }
        juce::TextEditor* editor() const { return list->get_search_field().getCurrentTextEditor(); }

        /// The first `count` customers of the sample data, by id, with the lookup caches filled.
        std::vector<std::pair<std::string, std::string>> customers(int count)
        {
            db->load_all_lookup_tables();
            std::vector<std::pair<std::string, std::string>> found;
            for (const auto& row : direct_rows("SELECT id, name FROM kelvane.customers ORDER BY id LIMIT "
                                               + std::to_string(count)))
                found.emplace_back(row[0].c_str(), row[1].c_str());
            return found;
        }
        pqxx::result direct_rows(const std::string& sql)
        {
            pqxx::nontransaction n(direct());
            return n.exec(sql);
        }
        /// An order of the customer (or of none, for an empty id) with `events` history rows of `event`
        /// written by `user`, `days` days ago; its id.
        std::string order_with_history(const std::string& customer, int events, const std::string& user,
                                       const std::string& event = "saved", int days = 0)
        {
            const auto id = value("INSERT INTO kelvane.orders (customers_id) VALUES ("
                                  + (customer.empty() ? std::string("NULL") : customer) + ") RETURNING id");
            pqxx::work w(direct());
            w.exec("INSERT INTO kelvane.order_history (orders_id, username, event, event_timestamp) SELECT " + id
                   + ", " + w.quote(user) + ", " + w.quote(event) + ", now() - interval '" + std::to_string(days)
                   + " days' FROM generate_series(1, " + std::to_string(events) + ")");
            w.commit();
            return id;
        }

        KVTest::FakeDocuments documents;
        KV::BubbleRecorder previous_recorder;
        std::unique_ptr<KV::test::FocusWindow> window;
        std::unique_ptr<KV::ListComponent> list;
    };
}

TEST_F(ListSearchWindowTest, TypedTermsFilterTheRowsAndSortThemByMatches)
{
    run("INSERT INTO kelvane.orders (purchase_order, comments) VALUES ('oak 1', 'smith'), ('maple 2', 'Smith'), "
        "('oak 3', NULL), ('oak 4', 'oak smith'), ('walnut 5', NULL)");
    LogCapture log;
    auto& shown = show_list();
    ASSERT_TRUE(wait_for([&] { return status() == "Showing all 5 orders."; })) << status() << "\n" << log.text();
    EXPECT_EQ(ids(), "5 4 3 2 1");

    // Every term must match: the rows with most matching cells first.
    type("oak Smith");
    ASSERT_TRUE(wait_for([&] { return ids() == "4 1"; })) << ids();
    EXPECT_EQ(shown.get_displayed_rows()[0].cells[40], "3");
    EXPECT_EQ(shown.get_displayed_rows()[1].cells[40], "2");
    EXPECT_EQ(shown.get_table().getHeader().getSortColumnId(), 40);
    EXPECT_FALSE(shown.get_table().getHeader().isSortedForwards());
    ASSERT_TRUE(wait_for([&] { return status() == "Showing 2 of 5 orders (40%)."; })) << status();
    ASSERT_NE(editor(), nullptr) << "the focus stays in the search field";
    EXPECT_TRUE(editor()->hasKeyboardFocus(false));
    EXPECT_TRUE(shown.get_table().isEnabled());

    // A trailing blank changes nothing: no new pass.
    const std::string pass_line = "info|list window continuous search thread is starting a new search for ";
    const auto passes = log.starting_with(pass_line).size();
    EXPECT_EQ(log.starting_with(pass_line + "\"oak Smith\" (every=1, recent=1)").size(), 1u) << log.text();
    type(" ");
    dispatch(1200);
    EXPECT_EQ(log.starting_with(pass_line).size(), passes);

    // Any term: a click on the toggle filters again with the same text.
    click(shown.get_all_words_toggle());
    EXPECT_FALSE(shown.get_all_words_toggle().getToggleState());
    ASSERT_TRUE(wait_for([&] { return ids() == "4 1 3 2"; })) << ids();
    EXPECT_EQ(log.starting_with(pass_line + "\"oak Smith\" (every=0, recent=1)").size(), 1u) << log.text();

    // A negated term drops the rows that hold it. The field selects its text when it opens again.
    shown.focus_search_field();
    press(juce::KeyPress(juce::KeyPress::endKey));
    type(" !maple");
    ASSERT_TRUE(wait_for([&] { return ids() == "4 1 3 5"; })) << ids();

    // Without terms every row is back in load order, whatever column the header shows as sorted.
    for (int i = 0; i < 30; ++i)
        press(juce::KeyPress(juce::KeyPress::backspaceKey));
    ASSERT_TRUE(wait_for([&] { return ids() == "5 4 3 2 1"; })) << ids();
    for (const auto& row : shown.get_displayed_rows())
        EXPECT_EQ(row.cells[40], "0");
    ASSERT_TRUE(wait_for([&] { return status() == "Showing all 5 orders."; })) << status();
}

TEST_F(ListSearchWindowTest, TheStatusLineNamesTheSkippedAndTheRecentOrders)
{
    // The newest two orders are a month old; the load limit of 0 % loads the first batch of 5.
    run("INSERT INTO kelvane.orders (purchase_order, created, last_updated) SELECT 'PO-' || g, "
        "CASE WHEN g >= 99 THEN now() - interval '30 days' ELSE now() END, "
        "CASE WHEN g >= 99 THEN now() - interval '30 days' ELSE now() END FROM generate_series(1, 100) g");
    KV::config->set_int(KV::key::ListLimitLoad, 0);
    auto& shown = show_list();
    ASSERT_TRUE(wait_for([&] { return status() == "Skipped 100. Showing 3 of 5 orders (60%)."; })) << status();
    EXPECT_EQ(ids(), "98 97 96") << "only recent orders, in load order";
    EXPECT_EQ(shown.get_table().getHeader().getSortColumnId(), 1);

    click(shown.get_recent_toggle());
    ASSERT_TRUE(wait_for([&] { return status() == "Skipped 100. Showing all 5 orders."; })) << status();
    EXPECT_EQ(ids(), "100 99 98 97 96");
}

TEST_F(ListSearchWindowTest, CtrlDigitPutsARecentCustomerIntoTheSearchField)
{
    const auto picked = customers(3);
    ASSERT_EQ(picked.size(), 3u);
    const auto me = KV::get_user_and_host();
    const auto first = order_with_history(picked[0].first, 3, me);
    const auto second = order_with_history(picked[1].first, 2, me);
    order_with_history(picked[2].first, 1, me);
    auto& shown = show_list();
    auto& picks = shown.get_quick_picks();
    ASSERT_TRUE(wait_for([&] { return picks.get_customer_button(2).isVisible(); }));
    EXPECT_FALSE(picks.get_customer_button(3).isVisible());
    EXPECT_EQ(picks.get_mode_button().getButtonText(), "M");
    for (int i = 0; i < 3; ++i)
    {
        auto& button = picks.get_customer_button(i);
        EXPECT_EQ(button.getTooltip().toStdString(), picked[static_cast<std::size_t>(i)].second) << i;
        EXPECT_EQ(button.getButtonText().toStdString(),
                  KV::quick_pick_button_text(picked[static_cast<std::size_t>(i)].second));
        EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(25 + 65 * i, 0, 60, 20)) << i;
    }
    ASSERT_TRUE(wait_for([&] { return status() == "Showing all 3 orders."; })) << status();

    // Typing in the search field, the focus still there: CTRL + 2 puts the second customer's name in
    // place of the typed text (the digit X gives with CTRL + 2 is no character; CTRL + 1 gives "1").
    type("xyz");
    EXPECT_TRUE(press(juce::KeyPress('2', ctrl, 0)));
    EXPECT_EQ(shown.get_search_field().getText(true).toStdString(), picked[1].second);
    ASSERT_TRUE(wait_for([&] { return ids() == second; })) << ids();

    shown.focus_search_field();
    EXPECT_TRUE(press(juce::KeyPress('1', ctrl, '1')));
    EXPECT_EQ(shown.get_search_field().getText(true).toStdString(), picked[0].second) << "no digit typed";
    ASSERT_TRUE(wait_for([&] { return ids() == first; })) << ids();

    // CTRL + 5 with three buttons is used and does nothing; 5 alone is typed.
    shown.focus_search_field();
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(press(juce::KeyPress('5', ctrl, 0)));
    EXPECT_EQ(shown.get_search_field().getText(true).toStdString(), picked[0].second);
    press(juce::KeyPress(juce::KeyPress::endKey));
    EXPECT_TRUE(press(juce::KeyPress('5', {}, '5')));
    EXPECT_EQ(shown.get_search_field().getText(true).toStdString(), picked[0].second + "5");
    EXPECT_FALSE(picks.keyPressed(juce::KeyPress('3', {}, '3'), &shown));
    EXPECT_FALSE(picks.keyPressed(juce::KeyPress('A', ctrl, 0), &shown));

    // With the focus in the table CTRL + 3 reaches the quick picks through the list.
    shown.get_table().grabKeyboardFocus();
    EXPECT_TRUE(press(juce::KeyPress('3', ctrl, 0)));
    EXPECT_EQ(shown.get_search_field().getText(true).toStdString(), picked[2].second);

    // A click on a customer button does the same.
    click(picks.get_customer_button(1));
    EXPECT_EQ(shown.get_search_field().getText(true).toStdString(), picked[1].second);
}

TEST_F(ListSearchWindowTest, ButtonsFillTheWidthMostEventsFirst)
{
    const auto picked = customers(5);
    ASSERT_EQ(picked.size(), 5u);
    const auto me = KV::get_user_and_host();
    for (int i = 0; i < 5; ++i)
        order_with_history(picked[static_cast<std::size_t>(i)].first, 6 - i, me);
    // The orders of no customer have the fewest events; their row names nobody and gets no button.
    order_with_history("", 1, me);
    auto& shown = show_list();
    auto& picks = shown.get_quick_picks();
    ASSERT_TRUE(wait_for([&] { return picks.get_customer_button(4).isVisible(); }));
    EXPECT_FALSE(picks.get_customer_button(5).isVisible());

    const struct
    {
        int width;
        int buttons;
        bool mode_button;
    } cases[] = {{300, 4, true}, {89, 0, false}, {90, 1, true}, {1000, 5, true}};
    for (const auto& c : cases)
    {
        // The row takes the list's width less 570 pixels of the status line and the toggles.
        shown.setSize(c.width + 570, 600);
        ASSERT_EQ(picks.getWidth(), c.width);
        picks.refresh();
        for (int i = 0; i < KV::quick_pick_button_limit; ++i)
        {
            auto& button = picks.get_customer_button(i);
            const bool expected = i < c.buttons;
            EXPECT_EQ(button.isVisible() && button.getParentComponent() == &picks, expected) << c.width << " " << i;
            if (expected)
            {
                EXPECT_EQ(button.getX(), 25 + 65 * i) << c.width;
                EXPECT_EQ(button.getTooltip().toStdString(), picked[static_cast<std::size_t>(i)].second);
            }
            else
            {
                EXPECT_TRUE(button.getTooltip().isEmpty());
            }
        }
        EXPECT_EQ(picks.get_mode_button().getParentComponent() == &picks, c.mode_button) << c.width;
    }
}

TEST_F(ListSearchWindowTest, ModesWidenTheRangeMoveOnAndCycleOnClicks)
{
    const auto picked = customers(3);
    const auto me = KV::get_user_and_host();
    // Own work ten days ago, others' work today, and a scan of a third customer's order.
    order_with_history(picked[0].first, 2, me, "saved", 10);
    order_with_history(picked[1].first, 1, "someone@else");
    order_with_history(picked[2].first, 1, "someone@else", "barcode");

    LogCapture log;
    auto& shown = show_list();
    auto& picks = shown.get_quick_picks();
    ASSERT_TRUE(wait_for([&] { return picks.get_customer_button(0).isVisible(); })) << log.text();
    EXPECT_EQ(picks.get_mode(), 1);
    EXPECT_EQ(picks.get_range_days(), 14u);
    EXPECT_EQ(picks.get_customer_button(0).getTooltip().toStdString(), picked[0].second);
    EXPECT_EQ(log.starting_with("info|no orders found, increasing the range to 14 days").size(), 1u) << log.text();

    // The mode button cycles M, O, B, M, refreshing each time; the widened range stays.
    const struct
    {
        const char* letter;
        std::size_t customer;
    } cycle[] = {{"O", 1}, {"B", 2}, {"M", 0}};
    for (const auto& step : cycle)
    {
        click(picks.get_mode_button());
        EXPECT_EQ(picks.get_mode_button().getButtonText(), step.letter);
        EXPECT_EQ(picks.get_customer_button(0).getTooltip().toStdString(), picked[step.customer].second) << step.letter;
        EXPECT_FALSE(picks.get_customer_button(1).isVisible()) << step.letter;
        EXPECT_EQ(picks.get_range_days(), 14u);
    }

    // Without own work in 21 days the picks move on to the other users' work, from 7 days again.
    run("DELETE FROM kelvane.order_history WHERE username = " + direct().quote(me));
    picks.refresh();
    EXPECT_EQ(picks.get_mode(), 2);
    EXPECT_EQ(picks.get_mode_button().getButtonText(), "O");
    EXPECT_EQ(picks.get_range_days(), 7u);
    EXPECT_EQ(picks.get_customer_button(0).getTooltip().toStdString(), picked[1].second);
    EXPECT_EQ(log.starting_with("info|no orders found, switching to mode 2").size(), 1u) << log.text();

    // The mode is kept for the next list; a stored 0 is the mode after M.
    list.reset();
    EXPECT_EQ(KV::config->get_int("ListWndQuickPickMode", 1), 2);
    KV::config->set_int("ListWndQuickPickMode", 0);
    EXPECT_EQ(show_list().get_quick_picks().get_mode(), 2);
    EXPECT_EQ(list->get_quick_picks().get_mode_button().getButtonText(), "O");
}

TEST_F(ListSearchWindowTest, NothingFoundInAnyModeLeavesNoButtons)
{
    LogCapture log;
    auto& picks = show_list().get_quick_picks();
    picks.refresh();
    EXPECT_EQ(picks.get_mode(), 3);
    EXPECT_EQ(picks.get_mode_button().getParentComponent(), nullptr);
    EXPECT_FALSE(picks.get_customer_button(0).isVisible());
    EXPECT_EQ(log.starting_with("info|no orders found, switching to mode 3").size(), 1u) << log.text();
    EXPECT_EQ(log.starting_with("info|finding recent barcode customers").size(), 3u) << log.text();
}

TEST_F(ListSearchWindowTest, TheUserNameReachesTheStatementAsAQuotedText)
{
    const auto picked = customers(2);
    const std::string user = "o'neil@shop";
    order_with_history(picked[0].first, 2, user);
    order_with_history(picked[1].first, 1, "anna@office");
    KV::DatabaseAccess connection(database, "quick pick statements");
    const auto quote = [&](const std::string& text) { return connection.quote(text); };

    const auto mine = connection.exec(KV::quick_pick_query(KV::quick_pick_mine, 7, 10, user, quote), "");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(std::string(mine[0][0].c_str()), picked[0].first);
    EXPECT_EQ(mine[0][1].as<int>(), 2);

    const auto others = connection.exec(KV::quick_pick_query(KV::quick_pick_others, 7, 10, user, quote), "");
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(std::string(others[0][0].c_str()), picked[1].first);
}

TEST_F(ListSearchWindowTest, ClosingTheWindowEndsTheSearch)
{
    run("INSERT INTO kelvane.orders (purchase_order) SELECT 'PO-' || g FROM generate_series(1, 20) g");
    LogCapture log;
    juce::Component::SafePointer<KV::ListWnd> shown(new KV::ListWnd(documents, KV::run_continuous_search, database));
    shown->setVisible(true);
    auto& component = shown->get_component();
    ASSERT_TRUE(wait_for([&] { return component.get_search_status().getText() == "Showing all 20 orders."; }))
        << log.text();
    shown->closeButtonPressed();
    EXPECT_EQ(shown.getComponent(), nullptr);
    const auto lines = log.lines();
    const auto at = [&](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; })
               - lines.begin();
    };
    const auto ending = at("info|list window continuous search thread is ending");
    const auto closed = at("info|list window has closed -- destructor has finished");
    EXPECT_LT(ending, closed) << log.text();
    EXPECT_LT(closed, static_cast<long>(lines.size())) << log.text();
    EXPECT_EQ(KV::config->get_string("ListWndSearchTerms", "x"), "");
}

TEST_F(ListSearchWindowTest, NoListWithoutTheQuickPicksConnection)
{
    std::unique_ptr<KV::ListWnd> shown;
    EXPECT_ANY_THROW(shown.reset(new KV::ListWnd(documents, KV::run_continuous_search, database + "_missing")));
    EXPECT_EQ(shown, nullptr);
    EXPECT_FALSE(boxes->requests().empty()) << "the failed connection is reported";
}
