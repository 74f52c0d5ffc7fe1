// The texts of the database statistics window: their arithmetic, and the figures read from a sample
// database of the test's own.
#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "KVDatabaseStatistics.h"
#include "KVDialogs.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"
#include "VtlException.h"
#include "VtlText.h"

namespace
{
    bool contains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
}

// Integer division cuts the fraction off: 2 of 3 is 66.67 percent and reads 66, and 307200 of
// 409600 is exactly 75. A zero total gives its own text whatever the part is, hence both 0 of 0
// and 7 of 0.
TEST(DatabaseStatistics, PercentagesDropTheRemainderAndNeverDivideByZero)
{
    struct
    {
        std::uint64_t part, total;
        const char* expected;
    } cases[] = {{307200, 409600, "[75%]"}, {1, 3, "[33%]"}, {2, 3, "[66%]"}, {0, 5, "[0%]"},
                 {5, 5, "[100%]"},          {0, 0, "[total is zero]"}, {7, 0, "[total is zero]"}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::percentage_text(c.part, c.total), c.expected) << c.part << " of " << c.total;
}

TEST(DatabaseStatistics, DiskSpaceLines)
{
    // The arguments are free units, total units and the unit's size in bytes. Used is not passed
    // in but follows from the others: (100 - 25) * 4096 = 307200 bytes, which is 75% of 409600.
    EXPECT_EQ(KV::disk_space_text(25, 100, 4096),
              "Server disk space\n"
              "    Total ................... " + Vtl::approximateSize(409600) + "\n"
              "    Used .................... " + Vtl::approximateSize(307200) + " [75%]\n"
              "    Available ............... " + Vtl::approximateSize(102400) + " [25%]\n"
              "\n");
    // A server that reports no units (or units of no size) has nothing to divide by.
    for (const auto& [free, total, unit] : {std::tuple{0ull, 0ull, 4096ull}, std::tuple{0ull, 100ull, 0ull}})
    {
        // Either factor being zero makes the total zero bytes, so 100 units of size 0 must read
        // just like no units at all.
        const auto text = KV::disk_space_text(free, total, unit);
        EXPECT_TRUE(contains(text, "    Used .................... 0 bytes [total is zero]\n")) << text;
        EXPECT_TRUE(contains(text, "    Available ............... 0 bytes [total is zero]\n")) << text;
    }
}

TEST(DatabaseStatistics, ConnectionLinesPadTheAddressWithDots)
{
    // The wording of an age depends on the clock, so the expected text comes from the same
    // function instead of being written out.
    const auto age = Vtl::approximateTime(1780000000);
    EXPECT_EQ(KV::connection_line(std::string("10.0.0.1"), 1780000000), "        10.0.0.1 ............ " + age);
    EXPECT_EQ(KV::connection_line(std::nullopt, 1780000000), "        unknown ............. " + age);
    // These 28 characters leave no room for dots; the two spaces that normally enclose them
    // remain.
    EXPECT_EQ(KV::connection_line(std::string("2001:db8:85a3::8a2e:370:7334"), 1780000000),
              "        2001:db8:85a3::8a2e:370:7334  " + age)
        << "a longer address is not cut";
    EXPECT_EQ(KV::connection_line(std::string("10.0.0.1"), std::nullopt), "        10.0.0.1 ............ unknown");
}

namespace
{
    /// A sample database of the test's own, reached through a connection like the program's.
    class StatisticsDatabaseTest : public ::testing::Test
    {
    protected:
        // The settings have to stand before the connection is made, because connecting goes by the
        // configured user name and password.
        void SetUp() override
        {
            scratch = std::make_unique<KVTest::ScratchDatabase>(true);
            settings = std::make_unique<KVShellTest::ScopedSettings>();
            db = KVShellTest::connect(scratch->name());
            // The program's start row, which the program-wide connection writes before anything reads.
            run("INSERT INTO kelvane.order_history (username, event, version, description) "
                "VALUES ('anna@office-2', 'running', '7.0.1-2382', 'starting KV v7.0.1-2382')");
        }
        // The program's connection goes first: PostgreSQL does not ordinarily drop a database that
        // still has sessions.
        void TearDown() override
        {
            db.reset();
            settings.reset();
            scratch.reset();
        }

        // Runs one statement on a short-lived connection, apart from the one under test. Without
        // the commit the work would roll back when it is destroyed, and the program's connection
        // would never see the rows.
        void run(const std::string& sql)
        {
            pqxx::connection c(scratch->conninfo());
            pqxx::work w(c);
            w.exec(sql);
            w.commit();
        }

        std::unique_ptr<KVTest::ScratchDatabase> scratch;
        std::unique_ptr<KVShellTest::ScopedSettings> settings;
        std::unique_ptr<KV::DatabaseAccess> db;
    };
}

TEST_F(StatisticsDatabaseTest, ColumnsShowTheServerAndTheContents)
{
    // The extra 5 minutes and 1 hour keep the ages clear of a rounding edge, so they still read "3
    // hours" and "3 days" when the test runs slowly. The third order has no lock: it counts as an
    // order but not as a locked one.
    run("INSERT INTO kelvane.orders (lock_username, lock_timestamp) VALUES "
        "('anna@office-2', NOW() - INTERVAL '3 hours 5 minutes'), ('ben@shop-1', NOW() - INTERVAL '3 days 1 hour'), (NULL, NULL)");
    // Newest first, the order in which the window lists locked orders: ids[0] is ben's, inserted
    // second, and ids[1] is anna's. The temporary transaction ends with this statement, which
    // frees the connection for the read below, since pqxx allows one open transaction per
    // connection.
    const auto ids = pqxx::nontransaction(*db).exec("SELECT id FROM kelvane.orders WHERE lock_username IS NOT NULL "
                                                    "ORDER BY id DESC");
    ASSERT_EQ(ids.size(), 2u);

    const auto stats = KV::read_database_statistics(*db);
    const auto& server = stats.server_text;
    // Sizes and the number of connections differ between machines, so those lines are checked only
    // up to their dots.
    for (const char* line : {"Server disk space\n    Total ................... ", "\n\nBackups\n    Total size .............. ",
                             "    Count of daily backups .. 0 files [days]\n", "    Count of hourly backups . 0 files [hours]\n",
                             "\n\nDatabase\n    Address ................. 127.0.0.1\n", "    Revision ................ 99\n",
                             "    Active connections ...... "})
        EXPECT_TRUE(contains(server, line)) << line << "\nin\n" << server;
    EXPECT_TRUE(contains(server, "\n        127.0.0.1 ........... ")) << "this very connection\n" << server;
    EXPECT_EQ(server.back(), '\n');

    const auto& counts = stats.counts_text;
    // The first three figures are counts and give 0 on an empty table. Doors and drawers are sums,
    // which SQL makes NULL when there are no rows, so nothing follows the dots but the space.
    const std::string expected_start = "Number of ...\n"
                                       "    Orders .................. 3\n"
                                       "    Invoices ................ 0\n"
                                       "    Invoice records ......... 0\n"
                                       "    Doors ................... \n"
                                       "    Drawers ................. \n";
    EXPECT_EQ(counts.substr(0, expected_start.size()), expected_start) << "a sum over no rows shows nothing";
    const std::string expected_end = "    Locked orders ........... 2\n"
                                     "        Order #" + ids[0][0].as<std::string>() + ":\n"
                                     "            Username ........ ben@shop-1\n"
                                     "            Lock acquired ... 3 days ago\n"
                                     "        Order #" + ids[1][0].as<std::string>() + ":\n"
                                     "            Username ........ anna@office-2\n"
                                     "            Lock acquired ... 3 hours ago\n";
    // A text shorter than the expected end would make the unsigned subtraction below wrap round
    // and substr throw.
    ASSERT_GE(counts.size(), expected_end.size());
    EXPECT_EQ(counts.substr(counts.size() - expected_end.size()), expected_end) << counts;
}

TEST_F(StatisticsDatabaseTest, DiskSpaceOfEachKindOfRole)
{
    // The program's role may not run programs on the server: the disk is unknown, not full.
    {
        const auto server = KV::read_database_statistics(*db).server_text;
        EXPECT_TRUE(contains(server, "Server disk space\n"
                                     "    Total ................... 0 bytes\n"
                                     "    Used .................... 0 bytes [total is zero]\n"
                                     "    Available ............... 0 bytes [total is zero]\n"))
            << server;
    }
    // A role that may (a superuser of the test's own): the real disk, with its percentages.
    const std::string role = KVTest::unique_name("stats_admin");
    const std::string password = "Pw-" + role;
    {
        // Roles belong to the whole server, not to the scratch database, so this one needs a
        // unique name and has to be dropped by hand. Outside a transaction each statement takes
        // effect at once, and the search path is set before the login because it applies to
        // sessions that start later.
        pqxx::connection admin(KVTest::db_admin_conninfo());
        pqxx::nontransaction w(admin);
        w.exec("CREATE ROLE " + w.quote_name(role) + " LOGIN SUPERUSER PASSWORD " + w.quote(password));
        w.exec("ALTER ROLE " + w.quote_name(role) + " SET search_path = kelvane, public");
    }
    db.reset();
    KV::config->set_string(KV::key::DatabaseUsername, juce::String(role));
    KV::config->set_string(KV::key::DatabasePassword, juce::String(password));
    std::string server;
    // An exception is noted as a failure that does not end the test, so that the role is still
    // dropped below.
    try
    {
        db = KVShellTest::connect(scratch->name());
        server = KV::read_database_statistics(*db).server_text;
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << e.what();
    }
    db.reset();
    {
        pqxx::connection admin(KVTest::db_admin_conninfo());
        pqxx::nontransaction(admin).exec("DROP ROLE " + admin.quote_name(role));
    }
    // Both of these checks also hold for an empty text, which is what a failed read leaves; the
    // search for the "Used" line is what catches that case.
    EXPECT_FALSE(contains(server, "[total is zero]")) << server;
    EXPECT_FALSE(contains(server, "    Total ................... 0 bytes\n")) << server;
    const auto used = server.find("    Used .................... ");
    ASSERT_NE(used, std::string::npos) << server;
    // The real figures are unknown here, so it is enough that some percentage ends a line from
    // "Used" onwards.
    EXPECT_NE(server.find("%]\n", used), std::string::npos) << server;
}

TEST_F(StatisticsDatabaseTest, SessionsWhoseStartIsHiddenShowAsUnknown)
{
    // A superuser's session over the socket: the application role sees neither its address nor its start.
    pqxx::connection admin(scratch->admin_conninfo());
    // The other session must stay open during this read to be listed, so its connection lives
    // until the test ends although nothing else uses it.
    const auto stats = KV::read_database_statistics(*db);
    EXPECT_TRUE(contains(stats.server_text, "        unknown ............. unknown\n")) << stats.server_text;
}

TEST_F(StatisticsDatabaseTest, NoLockedOrderEndsWithACountOfZero)
{
    const auto counts = KV::read_database_statistics(*db).counts_text;
    // The leading newline ties the match to a whole line, and comparing the very end shows that no
    // order entries follow the count.
    const std::string last_line = "\n    Locked orders ........... 0\n";
    ASSERT_GE(counts.size(), last_line.size());
    EXPECT_EQ(counts.substr(counts.size() - last_line.size()), last_line) << counts;
}

TEST_F(StatisticsDatabaseTest, AnEmptyRevisionLogFails)
{
    // The revision shown in the server column is read from this table, so with no row left the
    // whole read throws instead of showing a blank.
    run("DELETE FROM kelvane.history");
    KV::ScopedBoxResponder boxes;
    EXPECT_THROW(KV::read_database_statistics(*db), Vtl::Exception);
}
