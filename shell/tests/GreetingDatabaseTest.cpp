#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "Greeting.h"
#include "KVDialogs.h"
#include "ProblemOrders.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"
#include "VtlText.h"

namespace
{
    /// A database of the test's own with the schema and sample data, a program connection to it and a
    /// plain one for setting rows up.
    class ScratchDatabaseTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = std::make_unique<KVShellTest::ScopedSettings>();
            scratch = std::make_unique<KVTest::ScratchDatabase>(true);
            plain = std::make_unique<pqxx::connection>(scratch->conninfo());
            db = KVShellTest::connect(scratch->name());
        }

        void TearDown() override
        {
            db.reset();
            plain.reset();
            scratch.reset();
            settings.reset();
        }

        void sql(const std::string& statement)
        {
            pqxx::work w(*plain);
            w.exec(statement);
            w.commit();
        }

        /// An order with the given column values (SQL texts), returning its id.
        std::uint64_t order(const std::string& columns, const std::string& values)
        {
            pqxx::work w(*plain);
            const auto id = w.exec1("INSERT INTO kelvane.orders (" + columns + ") VALUES (" + values + ") RETURNING id")[0]
                                .as<std::uint64_t>();
            w.commit();
            return id;
        }

        /// How long ago a time column of an order lies, as the messages write it.
        std::string ago(const std::string& column, std::uint64_t id)
        {
            pqxx::work w(*plain);
            return Vtl::approximateTime(w.exec1("SELECT EXTRACT(EPOCH FROM " + column + ")::INTEGER FROM kelvane.orders "
                                                "WHERE id = " + std::to_string(id))[0]
                                            .as<std::int64_t>());
        }

        void history(const std::string& user, const std::string& description, const std::string& when)
        {
            sql("INSERT INTO kelvane.order_history (username, event, description, event_timestamp) VALUES ('" + user
                + "', 'running', '" + description + "', " + when + ")");
        }

        std::unique_ptr<KVShellTest::ScopedSettings> settings;
        std::unique_ptr<KVTest::ScratchDatabase> scratch;
        std::unique_ptr<pqxx::connection> plain;
        std::unique_ptr<KV::DatabaseAccess> db;
        KV::ScopedBoxResponder boxes;
    };

    using GreetingDatabase = ScratchDatabaseTest;
    using ProblemOrdersDatabase = ScratchDatabaseTest;
    using UserStatistics = ScratchDatabaseTest;
}

TEST_F(GreetingDatabase, LogoutLoginAndOrderCounts)
{
    const std::string user = "sam@bench-7";

    // A first start: no stopping row, so nothing about a last logout.
    auto facts = KV::gather_welcome_facts(*db, {}, user, 9, false);
    EXPECT_FALSE(facts.has_last_logout);
    EXPECT_EQ(facts.on_floor, 0);
    EXPECT_EQ(facts.late_orders, 0);
    EXPECT_EQ(facts.pieces, (std::array<long long, 6>{}));

    // Half-way between whole hours and minutes, so that rounding the times cannot change the words.
    history(user, "stopping KV v7.0.1-2382", "NOW() - INTERVAL '3 hours 30 minutes'");
    // Neither an abnormal stop nor another user's stop counts as the last logout.
    history(user, "abnormal stopping of KV v7.0.1-2382 (rc=2)", "NOW() - INTERVAL '1 hour'");
    history("other@bench-1", "stopping KV v7.0.1-2382", "NOW() - INTERVAL '5 minutes'");
    history(user, "starting KV v7.0.1-2382", "NOW()");

    const std::string old = "NOW() - INTERVAL '3 days'";
    order("created, last_updated, status", old + ", " + old + ", 'shipped'");
    order("created, last_updated, status", old + ", NOW() - INTERVAL '1 hour', 'quote'");
    const auto late = order("status, estimated_ship_date", "'released', CURRENT_DATE - 1");
    order("status", "'assembly'");
    sql("INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + std::to_string(late) + ")");
    sql("INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) SELECT id, "
        "(ENUM_RANGE(NULL::kelvane.solid_type))[1], 3, 100, 500 FROM kelvane.solid_orders");

    facts = KV::gather_welcome_facts(*db, {}, user, 9, false);
    EXPECT_TRUE(facts.has_last_logout);
    EXPECT_EQ(facts.last_logout, "3 hours ago");
    // The start of the running program is no earlier login.
    EXPECT_EQ(facts.last_login, "");
    EXPECT_EQ(facts.new_orders, 2);
    EXPECT_EQ(facts.updated_orders, 3);
    EXPECT_EQ(facts.on_floor, 2);
    EXPECT_EQ(facts.created_48h, 2);
    EXPECT_EQ(facts.updated_48h, 3);
    EXPECT_EQ(facts.pieces, (std::array<long long, 6>{0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(facts.late_orders, 1);
    EXPECT_TRUE(facts.joke_setup.empty());

    // Later (F8 some minutes on) the login is told too; a user name with a quote is only a value.
    sql("UPDATE kelvane.order_history SET event_timestamp = NOW() - INTERVAL '10 minutes 30 seconds' WHERE description LIKE "
        "'starting%'");
    facts = KV::gather_welcome_facts(*db, {}, user, 9, true);
    EXPECT_EQ(facts.last_login, "10 minutes ago");
    EXPECT_FALSE(facts.joke_setup.empty());
    EXPECT_EQ(KV::gather_welcome_facts(*db, {}, "o'neil@bench", 9, false).has_last_logout, false);

    const auto text = KV::compose_welcome_message(facts);
    EXPECT_NE(text.find("Your previous logout was 3 hours ago. Your last login was 10 minutes ago."), std::string::npos)
        << text;
    EXPECT_NE(text.find("There have been 2 new orders since your last logout, and 1 existing order has been updated."),
              std::string::npos)
        << text;
}

TEST_F(ProblemOrdersDatabase, ChecksMessagesAndLimits)
{
    const std::string weeks_ago = "NOW() - INTERVAL '5 weeks'";
    // Stalled, with a date and an invoice number but no invoice: the last matching check wins.
    const auto stalled = order("status, status_changed, start_date, invoice_number",
                               "'assembly', " + weeks_ago + ", CURRENT_DATE, 9001");
    // Released without a date, with an invoice number and an invoice.
    const auto undated = order("status, invoice_number", "'released', 9002");
    sql("INSERT INTO kelvane.invoices (orders_id) VALUES (" + std::to_string(undated) + ")");
    // Shipped long ago and saved again this week.
    const auto shipped = order("status, actual_ship_date", "'shipped', CURRENT_DATE - 100");
    // From last year and changed this week, complete otherwise.
    const auto old = order("status, created, start_date, invoice_number",
                           "'confirmed', NOW() - INTERVAL '1 year', CURRENT_DATE, 9003");
    sql("INSERT INTO kelvane.invoices (orders_id) VALUES (" + std::to_string(old) + ")");
    // Quotes and cancelled orders are never problems.
    order("status, status_changed", "'quote', " + weeks_ago);

    KVShellTest::LogCapture log;
    EXPECT_TRUE(KV::find_problem_orders(*db, {}).empty());
    EXPECT_EQ(log.starting_with("info|SQL:").size(), 0u) << "no check enabled, no statement";

    const auto all = KV::find_problem_orders(*db, {true, true, true, true, true});
    const auto id = [](std::uint64_t n) { return "Order #" + std::to_string(n); };
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.at(stalled), id(stalled)
                                   + " has a state of \"assembly\" but does not have an invoice.  Generate an invoice "
                                     "for this order to clear this message.");
    EXPECT_EQ(all.at(undated), id(undated)
                                   + " has a state of \"released\" but does not yet have a release or completion "
                                     "date.  Set a release or completion date to clear this message.");
    EXPECT_EQ(all.at(shipped), id(shipped) + " shipped " + ago("actual_ship_date", shipped)
                                   + " but was recently modified.");
    EXPECT_EQ(all.at(old), id(old) + " is originally from " + ago("created", old) + " but was recently modified.");

    const auto stalled_only = KV::find_problem_orders(*db, {true, false, false, false, false});
    ASSERT_EQ(stalled_only.size(), 1u);
    EXPECT_EQ(stalled_only.at(stalled), id(stalled)
                                            + " has stalled.  Status is \"assembly\" but the status was last set "
                                            + ago("status_changed", stalled)
                                            + ".  Update this order's status to clear this message.");

    // Each limited check stops at 99 orders; the invoice check without a limit finds them all.
    sql("INSERT INTO kelvane.orders (status, start_date) SELECT 'released', CURRENT_DATE FROM generate_series(1, 120)");
    EXPECT_EQ(KV::find_problem_orders(*db, {false, false, false, false, false}).size(), 0u);
    const auto many = KV::find_problem_orders(*db, {false, false, false, false, true});
    // 99 without an invoice number, then all 120 and the stalled one without an invoice.
    EXPECT_EQ(many.size(), 121u);

    KVShellTest::LogCapture listing;
    KV::log_problems(stalled_only);
    EXPECT_EQ(listing.starting_with("info|Detected orders with potential problems: 1").size(), 1u);
    EXPECT_EQ(listing.starting_with("info|" + std::to_string(stalled) + ": Order #").size(), 1u);
}

TEST_F(UserStatistics, DaysCountsAndPlurals)
{
    for (const char* when : {"NOW() - INTERVAL '1 day'", "NOW() - INTERVAL '20 days'", "NOW() - INTERVAL '3 hours 30 minutes'"})
        history("ann@desk", "x", when);
    history("ben@desk", "x", "NOW() - INTERVAL '40 days'");
    history("old@desk", "x", "NOW() - INTERVAL '100 days'");

    // Two users in 70 days: the longest window.
    auto text = KV::make_user_statistics(*db);
    EXPECT_EQ(text, "User statistics over approximately 70 days:\n\nMost recent users:\n\n"
                    "- ann@desk:  3 hours ago\n- ben@desk:  5 weeks ago\n\nMost active users:\n\n"
                    "- ann@desk: 3 events\n- ben@desk: 1 event\n");

    for (const char* user : {"c@desk", "d@desk", "e@desk", "f@desk"})
        history(user, "x", "NOW() - INTERVAL '1 hour'");
    text = KV::make_user_statistics(*db);
    EXPECT_EQ(text.substr(0, text.find('\n')), "User statistics over approximately 3 days:");
    EXPECT_NE(text.find("- ann@desk: 2 events\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("ben@desk"), std::string::npos) << text;
}
