/*
 * Runs statements through Vtl::PQDB against a PostgreSQL database and checks how failures come
 * out. The fixture gives each of its tests a fresh database object, and its helper runs a failing
 * action with standard output captured, so that a test can judge both the exception and the
 * printed report. The needs_reporting flag links the two: it is false once exec has printed an
 * error, and an exception that arrives with it false passes through without a second report. One
 * test stands outside the fixture because it needs a server that cannot be reached.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <pqxx/transaction>

#include "TestDb.h"
#include "VtlException.h"
#include "VtlPQDB.h"

namespace
{
    // Opens the failure handling of exec to statements that throw what libpqxx never throws.
    class ProbePQDB : public Vtl::PQDB
    {
    public:
        using Vtl::PQDB::PQDB;
        using Vtl::PQDB::run_reported;
    };

    // googletest builds a new fixture object for each test, so no connection, temporary table or
    // failed state carries over from one test to the next.
    class VtlPQDBTest : public ::testing::Test
    {
    protected:
        // This only stores the connection settings; the connection itself is made by the first
        // statement.
        void SetUp() override { db = std::make_unique<ProbePQDB>(KVTest::db_conninfo()); }

        // Runs body with standard output captured; returns what was printed and the Vtl::Exception
        // that came out (a default one, with a test failure, when none did).
        std::string failing(const std::function<void()>& body, Vtl::Exception& caught)
        {
            testing::internal::CaptureStdout();
            bool thrown = false;
            try
            {
                body();
            }
            catch (const Vtl::Exception& e)
            {
                // Copied into the caller's object because e ends with this handler.
                caught = e;
                thrown = true;
            }
            const std::string out = testing::internal::GetCapturedStdout();
            // Checked only after the capture has ended: googletest writes its failures to standard
            // output, and inside the capture the message would land in out.
            EXPECT_TRUE(thrown) << "no Vtl::Exception came out";
            return out;
        }

        std::unique_ptr<ProbePQDB> db;
    };

    // Counts matches that do not overlap, since the search resumes behind the last one: a row of
    // 60 hyphens holds 30 hyphens twice. The part must not be empty, or the position would never
    // advance.
    int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }
}

TEST_F(VtlPQDBTest, RunsStatementsOnOneLazyConnection)
{
    EXPECT_FALSE(db->is_open()) << "nothing is connected before the first statement";
    const pqxx::result rows = db->exec("SELECT generate_series(1, 3) AS n");
    EXPECT_TRUE(db->is_open());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]["n"].as<int>(), 3);

    // Each statement takes effect at once: the temporary table lives on across calls.
    db->exec("CREATE TEMP TABLE vtl_probe (id int, name text)");
    EXPECT_EQ(db->exec("INSERT INTO vtl_probe VALUES (1, 'one'), (2, 'two')").affected_rows(), 2u);
    // A temporary table belongs to one database session, so finding both rows here proves that the
    // calls share a connection and that the insert was kept.
    EXPECT_EQ(db->exec1("SELECT count(*) AS c FROM vtl_probe")[0]["c"].as<int>(), 2);
    EXPECT_EQ(db->exec1("SELECT name FROM vtl_probe WHERE id = 2")[0]["name"].as<std::string>(), "two");
}

TEST_F(VtlPQDBTest, Exec1RequiresExactlyOneRow)
{
    // generate_series(1, 0) yields no rows and generate_series(1, 2) yields two, one on each side
    // of the single row required. The tab in the second text checks that the stored query is
    // tidied.
    const struct
    {
        const char* sql;
        const char* text;
    } cases[] = {
        {"SELECT generate_series(1, 0)", "Expected a single SQL row result, but got back 0."},
        {"SELECT generate_series(1,\t2)", "Expected a single SQL row result, but got back 2."},
    };
    for (const auto& c : cases)
    {
        Vtl::Exception e;
        const std::string out = failing([&] { db->exec1(c.sql); }, e);
        EXPECT_STREQ(e.what(), c.text) << c.sql;
        // The expected text comes from an exception built with the same raw query, so both pass
        // through the same whitespace handling. It is built after the capture has ended and so
        // adds nothing to out.
        EXPECT_EQ(e.sql, Vtl::Exception("", "", 0, "", c.sql).sql) << c.sql;
        EXPECT_EQ(e.function, "Vtl::PQDB::exec1");
        EXPECT_EQ(e.file, "src-db/VtlPQDB");
        EXPECT_EQ(e.error_type, "Vtl::Exception");
        EXPECT_TRUE(e.needs_reporting) << "exec1's own failure is for its caller to report";
        const std::string description = e.to_string();
        // rfind with position 0 can match only at the start, so this tests that the description
        // begins with that line.
        EXPECT_EQ(description.rfind("A SQL error occurred.\n", 0), 0u) << description;
        EXPECT_NE(description.find("The SQL query that generated the error is:\n" + e.sql + "\n"), std::string::npos)
            << description;
        EXPECT_EQ(count(out, "P=2, M="), 1) << "made once, written once: " << out;
    }
    EXPECT_EQ(db->exec1("SELECT 1")[0][0].as<int>(), 1);
}

TEST_F(VtlPQDBTest, SqlErrorsComeOutPrintedWithTheirQuery)
{
    Vtl::Exception e;
    const std::string out = failing([&] { db->exec("SELEC\t1,  2\n  FROM\tnowhere"); }, e);
    EXPECT_EQ(e.error_type, "pqxx::syntax_error");
    // Runs of tabs and spaces shrink to one space while the line break stays, so the two-space
    // indent of the second line becomes one space.
    EXPECT_EQ(e.sql, "SELEC 1, 2\n FROM nowhere");
    EXPECT_EQ(e.function, "Vtl::PQDB::exec");
    EXPECT_EQ(e.file, "src-db/VtlPQDB");
    EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
    EXPECT_FALSE(e.needs_reporting) << "exec has reported it already";
    const std::string hyphens(30, '-');
    EXPECT_NE(out.find(hyphens + "\n\nA SQL error occurred.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("The SQL query that generated the error is:\nSELEC 1, 2\n FROM nowhere\n"), std::string::npos)
        << out;

    // The failed statement leaves the connection usable.
    EXPECT_EQ(db->exec1("SELECT 2")[0][0].as<int>(), 2);
}

TEST_F(VtlPQDBTest, AnOpenTransactionMakesExecFail)
{
    // libpqxx allows one transaction at a time on a connection. While open_work lives, the
    // transaction exec needs is refused with a usage_error, which is reported like an SQL failure.
    pqxx::work open_work(*db);
    Vtl::Exception e;
    failing([&] { db->exec("SELECT 1"); }, e);
    EXPECT_EQ(e.error_type, "pqxx::usage_error");
    EXPECT_FALSE(e.needs_reporting);
}

TEST(VtlPQDB, ConnectsLazilyAndFailsAtTheFirstStatement)
{
    // Nothing listens on port 1 of the loopback address.
    std::unique_ptr<Vtl::PQDB> db;
    // Building the object must succeed even with an unreachable server, so callers meet connection
    // errors at the first statement and not here.
    ASSERT_NO_THROW(db = std::make_unique<Vtl::PQDB>(
                        "host=127.0.0.1 port=1 dbname=ostravik user=nobody sslmode=disable connect_timeout=5"));
    EXPECT_FALSE(db->is_open());
    testing::internal::CaptureStdout();
    try
    {
        db->exec("SELECT 1");
        ADD_FAILURE() << "the first statement should fail";
    }
    catch (const Vtl::Exception& e)
    {
        EXPECT_EQ(e.error_type, "pqxx::broken_connection");
        EXPECT_EQ(e.function, "Vtl::PQDB::exec");
        EXPECT_FALSE(e.needs_reporting);
        // The query stays empty although exec was given one, because it never reached a server.
        EXPECT_EQ(e.sql, "");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("pqxx::broken_connection [Vtl::Exception]"), std::string::npos) << out;
}

TEST_F(VtlPQDBTest, ReportedExceptionsPassWithoutPrintingAgain)
{
    std::unique_ptr<Vtl::Exception> reported;
    // The capture swallows what making the exception prints, which is no part of the reports
    // checked below.
    testing::internal::CaptureStdout();
    reported = std::make_unique<Vtl::Exception>(VTL_HERE, "reported below");
    testing::internal::GetCapturedStdout();
    reported->needs_reporting = false;

    Vtl::Exception e;
    // The lambda throws a copy, so whatever happens to the flag on the way out leaves the original
    // as it was set here.
    const std::string out = failing([&] { db->run_reported([&]() -> pqxx::result { throw *reported; }); }, e);
    EXPECT_EQ(out, "") << "already reported, so not printed again";
    EXPECT_STREQ(e.what(), "reported below");
    // An unchanged function and backtrace show that the same exception came through and was not
    // replaced by one made inside exec.
    EXPECT_EQ(e.function, reported->function);
    EXPECT_EQ(e.backtrace, reported->backtrace);
    EXPECT_FALSE(e.needs_reporting);

    // One that still needs reporting is printed once and comes out reported.
    reported->needs_reporting = true;
    const std::string printed =
        failing([&] { db->run_reported([&]() -> pqxx::result { throw *reported; }); }, e);
    // One report has two rows of 30 hyphens, so a count of 2 means it was printed once.
    EXPECT_EQ(count(printed, std::string(30, '-')), 2) << printed;
    EXPECT_EQ(count(printed, "P=2, M="), 0) << "no new exception was made: " << printed;
    EXPECT_FALSE(e.needs_reporting);
}

TEST_F(VtlPQDBTest, OtherStandardExceptionsAreWrapped)
{
    // A standard exception that is not from libpqxx keeps its message but takes the type name
    // Vtl::Exception and exec as its function, whereas a libpqxx error keeps its own type name.
    Vtl::Exception e;
    const std::string out =
        failing([&] { db->run_reported([]() -> pqxx::result { throw std::length_error("too long"); }); }, e);
    EXPECT_STREQ(e.what(), "too long");
    EXPECT_EQ(e.error_type, "Vtl::Exception");
    EXPECT_EQ(e.function, "Vtl::PQDB::exec");
    EXPECT_FALSE(e.needs_reporting);
    EXPECT_EQ(count(out, std::string(30, '-')), 2) << out;
}
