/*
 * Opens, uses and breaks connections to a live test cluster, and checks the texts built for
 * connecting and for failures. Connection settings come from the global KV::config, so a test
 * changes them before it constructs a DatabaseAccess. The second constructor argument decides what
 * a failed connection does: with `true` the user is asked, and Cancel ends the program, which
 * arrives here as ExitCalled; with a text, as for worker threads, it throws. Message boxes go to
 * the ScopedBoxResponder in scope, which answers and records them. Reported failures are expected
 * to show one box and to carry needs_reporting as false from then on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <future>
#include <thread>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include "KVChildProcess.h"
#include "KVConnectionLoss.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVExit.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "LogCapture.h"
#include "BaseTestSupport.h"
#include "ScratchDatabase.h"
#include "TestDb.h"
#include "VtlException.h"

namespace
{
    using KVTest::ExitCalled;

    /// Settings pointed at the throwaway cluster; every program exit turned into ExitCalled.
    class DatabaseAccessTest : public ::testing::Test
    {
    protected:
        /// A database of this test's own with a minimal kelvane schema: an order history and a
        /// revision log holding `revisions`, oldest first (or no tables at all).
        const std::string& make_database(bool with_history_tables, const std::vector<std::string>& revisions)
        {
            // Owned by the fixture, because the database has to outlive this call. The unique_ptr
            // keeps each object at one address while the vector grows, so references to it stay
            // good when a test makes a second database.
            databases.push_back(std::make_unique<KVTest::ScratchDatabase>(false));
            const auto& database = *databases.back();
            if (with_history_tables)
            {
                pqxx::connection c(database.conninfo());
                pqxx::work w(c);
                // The schema itself is not created here, so it must already exist in the scratch
                // database.
                w.exec("CREATE TABLE kelvane.order_history (id SERIAL PRIMARY KEY, username TEXT, event TEXT, "
                       "version TEXT, description TEXT)");
                w.exec("CREATE TABLE kelvane.history (id SERIAL PRIMARY KEY, username TEXT, kv_version TEXT, "
                       "db_version INTEGER, note TEXT)");
                // The ids rise in the order of insertion, so the last revision in the list becomes
                // the newest row. Each string is pasted in as a bare SQL number.
                for (const auto& r : revisions)
                    w.exec("INSERT INTO kelvane.history (username, kv_version, db_version, note) VALUES "
                           "('dba', '7.0.0', " + r + ", 'test')");
                // A pqxx::work that is destroyed without a commit rolls back, and the tables would
                // be gone again.
                w.commit();
            }
            return database.name();
        }

        // Declared before the databases and so destroyed after them: they are torn down while the
        // settings are still in place.
        KVTest::TestSettings settings;
        std::vector<std::unique_ptr<KVTest::ScratchDatabase>> databases;
    };

    // For queries that give one row with a number in its first column; exec1 fails on any other
    // count of rows.
    int count(KV::DatabaseAccess& db, const std::string& sql)
    {
        return db.exec1(sql, "")[0][0].as<int>();
    }
}

TEST(IdOrNull, WritesIdsAsSqlText)
{
    // Id 0 means that there is no reference. The largest id checks that the value is written as
    // unsigned; through a signed type it would come out as -1.
    EXPECT_EQ(KV::id_or_null(0), "NULL");
    EXPECT_EQ(KV::id_or_null(42), "42");
    EXPECT_EQ(KV::id_or_null(ULLONG_MAX), "18446744073709551615");
}

TEST(ConnectionString, QuotesEveryValue)
{
    // Within a quoted value a quote and a backslash each need a backslash before them. Without
    // that, the password would end at its own quote and the rest would be read as a keyword that
    // turns encryption off.
    EXPECT_EQ(KV::make_connection_string({{"host", "127.0.0.1"}, {"password", "it's a \\ sslmode=disable"}}),
              "host='127.0.0.1' password='it\\'s a \\\\ sslmode=disable'");
}

TEST(ConnectionString, VerifiesTheServerAgainstItsCaFileWhenOneIsSet)
{
    // Filled by hand, so the parameters can be checked without a server or a name lookup.
    KV::DatabaseAccess::Prepared p;
    p.host = "db.shop.example";
    p.address = "10.0.0.7";
    p.port = "5432";
    p.user = "kelvane_app";
    p.password = "pw";
    p.timeout = "25";
    const auto text = [](const KV::DatabaseAccess::Prepared& prepared) {
        return KV::make_connection_string(KV::connection_parameters(prepared, "ostravik"));
    };
    // Without the setting: encrypted, nothing verified, as before.
    EXPECT_EQ(text(p), "host='10.0.0.7' port='5432' user='kelvane_app' password='pw' connect_timeout='25' "
                       "sslmode='require' application_name='kv' dbname='ostravik'");
    // With it: the certificate must name the host the user gave, the connection goes to its address.
    p.ca_file = "/etc/kelvane/db ca.crt";
    // libpq compares the certificate with `host` but connects to `hostaddr`, without looking the
    // name up again. The blank in the path checks that this value is quoted too.
    EXPECT_EQ(text(p), "host='db.shop.example' hostaddr='10.0.0.7' port='5432' user='kelvane_app' password='pw' "
                       "connect_timeout='25' sslmode='verify-full' sslrootcert='/etc/kelvane/db ca.crt' "
                       "application_name='kv' dbname='ostravik'");
    // A name that did not resolve: no address to go to, so libpq fails on the name.
    p.address.clear();
    // rfind with position 0 is a test for the beginning of the text. The port following the host
    // directly shows that hostaddr is left out, not written empty.
    EXPECT_EQ(text(p).rfind("host='db.shop.example' port='5432' ", 0), 0u) << text(p);
}

TEST_F(DatabaseAccessTest, StartsWithTheStartRowAndMatchingRevision)
{
    // Other tests write history rows on the same database meanwhile: only the starting rows written
    // since this test began are looked at.
    std::string before;
    {
        pqxx::connection direct(KVTest::db_conninfo());
        pqxx::nontransaction t(direct);
        // An empty table gives 0 instead of NULL. The id is kept as text because it is pasted into
        // the query below.
        before = t.exec1("SELECT coalesce(max(id), 0) FROM kelvane.order_history")[0].as<std::string>();
    }
    KV::ScopedBoxResponder boxes(0);
    KV::DatabaseAccess db(KVTest::db_name(), true);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_EQ(db.server_address.toString(), "127.0.0.1");

    // Connections opened by other tests may match as well, so the lowest id is taken. If no row
    // matched, exec1 would throw and fail the test.
    const auto row = db.exec1("SELECT username, event, version, description FROM kelvane.order_history "
                              "WHERE id > " + before + " AND description LIKE 'starting %' ORDER BY id LIMIT 1",
                              "")[0];
    EXPECT_EQ(row["username"].as<std::string>(), KV::get_user_and_host());
    EXPECT_EQ(row["event"].as<std::string>(), "running");
    EXPECT_EQ(row["version"].as<std::string>(), "7.0.1-2382");
    EXPECT_EQ(row["description"].as<std::string>(), "starting KV v7.0.1-2382");
    // The connection really is encrypted.
    EXPECT_TRUE(db.exec1("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", "")[0][0].as<bool>());
}

TEST_F(DatabaseAccessTest, PasswordWithQuotesAndKeywordsConnectsAsTyped)
{
    // Roles belong to the whole cluster, not to one database, so the process id keeps test
    // processes running side by side from creating the same one.
    const auto role = "kvtest_role_" + std::to_string(::getpid());
    // Pasted unquoted into a connection string, this would end early and change both sslmode and
    // host.
    const std::string password = "a b' c\\ sslmode=disable host=nowhere";
    {
        pqxx::connection admin(KVTest::db_admin_conninfo());
        pqxx::nontransaction t(admin);
        // Quoting for SQL, which has other rules than quoting for a connection string. The
        // nontransaction takes effect at once, so the role exists when the connection below logs
        // in.
        t.exec("CREATE ROLE " + role + " LOGIN PASSWORD " + t.quote(password));
    }
    KV::config->set_string(KV::key::DatabaseUsername, role);
    KV::config->set_string(KV::key::DatabasePassword, password);
    {
        // The block closes the role's own connection before the role is dropped. The encrypted
        // session and the role's name show that the keywords stayed part of the password.
        KV::ScopedBoxResponder boxes(0);
        KV::DatabaseAccess db(KVTest::db_name(), "password test");
        EXPECT_TRUE(db.exec1("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", "")[0][0].as<bool>());
        EXPECT_EQ(db.exec1("SELECT current_user", "")[0][0].as<std::string>(), role);
    }
    pqxx::connection admin(KVTest::db_admin_conninfo());
    pqxx::nontransaction(admin).exec("DROP ROLE " + role);
}

TEST_F(DatabaseAccessTest, RevisionMismatchAsksAndQuitEndsWithCodeOne)
{
    struct Case
    {
        // Compared with the 99 the client expects: 98 means the server is behind, 100 that the
        // client is.
        std::string revision;
        const char* sentence;
    } cases[] = {
        {"98", "The database on the server should be upgraded to match the client."},
        {"100", "The client should be upgraded to match the server database."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("revision " + c.revision);
        // The older row holds the matching 99, so the question appears only if the newest row is
        // the one compared.
        const auto name = make_database(true, {"99", c.revision});

        // Answers by the button's label, whatever its position; the responders built with 0 press
        // the first button, here "Continue".
        KV::ScopedBoxResponder quit([](const KV::BoxRequest& box) { return box.button_index("Quit"); });
        try
        {
            KV::DatabaseAccess db(name, true);
            FAIL() << "Quit did not end the program";
        }
        catch (const ExitCalled& e)
        {
            EXPECT_EQ(e.code, 1);
        }
        ASSERT_EQ(quit.requests().size(), 1u);
        const auto box = quit.requests()[0];
        EXPECT_EQ(box.title, "Version Number Mismatch");
        EXPECT_TRUE(box.text.startsWith("The database on the server is revision " + c.revision + " while the "
                                        + KV::get_title_and_version()
                                        + " client is expecting database revision 99.\r\n"));
        EXPECT_TRUE(box.text.contains(c.sentence)) << box.text;
        EXPECT_EQ(box.buttons, juce::StringArray({"Continue", "Quit"}));

        // Boxes now go to this inner responder, although `quit` is still in scope. With "Continue"
        // the constructor returns normally after the one question.
        KV::ScopedBoxResponder carry_on(0);
        KV::DatabaseAccess db(name, true);
        EXPECT_EQ(carry_on.requests().size(), 1u);
    }
}

TEST_F(DatabaseAccessTest, EmptyRevisionLogEndsAfterTwoBoxes)
{
    // The log table exists but has no rows, so reading the single newest revision fails. That
    // failure is shown first, then the mismatch box repeats its text, and the program ends
    // although the first button was pressed.
    const auto name = make_database(true, {});
    KV::ScopedBoxResponder boxes(0);
    EXPECT_THROW(KV::DatabaseAccess(name, true), ExitCalled);
    const auto shown = boxes.requests();
    // ASSERT and not EXPECT, since the entries are indexed below and a shorter list must end the
    // test here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Kelvane problem detected!");
    EXPECT_EQ(shown[1].title, "Version Number Mismatch");
    EXPECT_TRUE(shown[1].text.contains("Expected a single SQL row result, but got back 0.")) << shown[1].text;
}

TEST_F(DatabaseAccessTest, DatabaseWithoutHistoryConnectsWithoutStartRow)
{
    // With no tables at all, the revision check and the starting row are both left out silently. A
    // log table that is present but empty ends the program instead.
    const auto name = make_database(false, {});
    KV::ScopedBoxResponder boxes(0);
    KV::DatabaseAccess db(name, true);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_EQ(count(db, "SELECT 1"), 1);
}

TEST_F(DatabaseAccessTest, UnreachableServerAsksAndCancelEndsWithCodeOne)
{
    // A port nobody listens on: the connection is refused at once.
    KV::config->set_string(KV::key::DatabaseTcpPort, "1");
    {
        // Button 0 is "Try Again". The constructor then returns an object without having
        // connected, and ShowConfig is set.
        KV::ScopedBoxResponder try_again(0);
        KV::DatabaseAccess db(KVTest::db_name(), true);
        // One box: the question, naming the cause.
        const auto shown = try_again.requests();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Cannot Connect To The Database");
        EXPECT_TRUE(shown[0].text.startsWith("The database at address " + KVTest::db_host()
                                             + ":1 cannot be reached: nothing answers at that address and port"))
            << shown[0].text;
        EXPECT_EQ(shown[0].buttons, juce::StringArray({"Try Again", "Cancel"}));
        // Both answers leave this flag set, "Try Again" here and "Cancel" below.
        EXPECT_TRUE(KV::config->get_bool(KV::key::ShowConfig, false));
    }
    KV::ScopedBoxResponder cancel([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
    try
    {
        KV::DatabaseAccess db(KVTest::db_name(), true);
        FAIL() << "Cancel did not end the program";
    }
    catch (const ExitCalled& e)
    {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_TRUE(KV::config->get_bool(KV::key::ShowConfig, false));

    // A worker thread's connection throws instead of asking.
    cancel.clear();
    try
    {
        // The text in place of `true` makes this a worker's connection, so the box counted below
        // is the failure report and not the question.
        KV::DatabaseAccess db(KVTest::db_name(), "list window loading");
        FAIL() << "no exception";
    }
    catch (const Vtl::Exception& e)
    {
        EXPECT_FALSE(e.needs_reporting);
        // The failure comes out through a statement run while the object is constructed, so no
        // DatabaseAccess exists afterwards.
        EXPECT_EQ(e.function, "KV::DBNT::exec");
    }
    EXPECT_EQ(cancel.requests().size(), 1u);
}

// A connection that cannot be made at start-up is told in one box, the question, which says what
// the failure means and what to do about it, followed by the database library's own message.
TEST_F(DatabaseAccessTest, AFailedStartUpConnectionIsToldInOneBoxThatNamesTheCause)
{
    // A server that offers no SSL: it answers the request for it with "N" and closes.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so the system picks a free one on bind, and getsockname reads back which
    // one it was. `size` goes in as the room available and comes out as the length used.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string plain_port = std::to_string(ntohs(address.sin_port));
    // Serves a single client and ends. A failing accept also ends it, which is how the thread
    // stops when no client ever came.
    std::thread plain_server([listener] {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        // PostgreSQL's request for SSL is eight bytes long, and MSG_WAITALL waits for all of them
        // even if they arrive in pieces.
        char request[8];
        if (::recv(client, request, sizeof request, MSG_WAITALL) == static_cast<ssize_t>(sizeof request))
            (void)::send(client, "N", 1, 0);
        ::close(client);
    });
    // Ends the server thread on every way out of the test, including a failed ASSERT. The order
    // matters: shutdown wakes a thread still waiting in accept, and only then can join return. It
    // is declared after the thread and so runs before the thread's destructor, which would
    // terminate the program if the thread were still joinable.
    struct Joined
    {
        std::thread& thread;
        int listener;
        ~Joined()
        {
            ::shutdown(listener, SHUT_RDWR);
            ::close(listener);
            thread.join();
        }
    } joined{plain_server, listener};

    struct Case
    {
        // The setting to spoil and its new value, then our explanation and a piece of the
        // library's own message, both expected in the box.
        std::string key, value, meaning, details;
    };
    // One setting is wrong in each case. Names under .invalid are reserved and never resolve, so
    // the lookup fails on any network.
    const std::vector<Case> cases = {
        {KV::key::DatabaseTcpPort, "1", "nothing answers at that address and port", "Connection refused"},
        {KV::key::DatabasePassword, "not the password", "the server refused the username or the password",
         "password authentication failed"},
        {KV::key::DatabaseIpAddress, "no-such-host.invalid", "the server's name cannot be found on the network",
         "Failed DNS lookup"},
        {KV::key::DatabaseTcpPort, plain_port, "the server offers no encrypted (SSL) connection",
         "server does not support SSL"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.meaning);
        // Put back at the end of the round, so that each case starts from working settings.
        const auto kept = KV::config->get_string(c.key.c_str(), "");
        KV::config->set_string(c.key.c_str(), c.value);
        // The round before left this set to true, and the check below would pass without the
        // constructor doing anything.
        KV::config->set_bool(KV::key::ShowConfig, false);
        {
            KV::ScopedBoxResponder try_again(0);
            KV::DatabaseAccess db(KVTest::db_name(), true);
            const auto shown = try_again.requests();
            ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
            EXPECT_EQ(shown[0].title, "Cannot Connect To The Database");
            // Built from the settings as changed, because the box shows the address as it was
            // entered: the name that fails to resolve, not a number.
            const auto where = KV::config->get_string(KV::key::DatabaseIpAddress, "") + ":"
                               + KV::config->get_string(KV::key::DatabaseTcpPort, "");
            EXPECT_TRUE(shown[0].text.startsWith("The database at address " + where + " cannot be reached: "
                                                 + juce::String(c.meaning)))
                << shown[0].text;
            EXPECT_TRUE(shown[0].text.contains("\n\nDetails: ")) << shown[0].text;
            EXPECT_TRUE(shown[0].text.contains(juce::String(c.details))) << shown[0].text;
            EXPECT_FALSE(shown[0].text.contains("not the password")) << "no password in a window";
            EXPECT_TRUE(KV::config->get_bool(KV::key::ShowConfig, false));
        }
        KV::config->set_string(c.key.c_str(), kept);
    }
}

// The failures libpq reports in words of its own, and one it does not know.
TEST(UnreachableText, SaysWhatTheLibrarysMessageMeansAndWhatToDo)
{
    // Needs no server: the messages are given as text. The last one matches none of the known
    // failures and gets the general explanation and advice.
    const struct
    {
        const char* message;
        const char* meaning;
        const char* advice;
    } cases[] = {
        {"connection to server at \"127.0.0.1\", port 5432 failed: server certificate for \"db.example\" does not "
         "match host name \"127.0.0.1\"",
         "the server's certificate was made for another name than the address in the settings, so the password was "
         "not sent",
         "Check the address in the settings: it must be the name the server's certificate was made for."},
        {"connection to server at \"127.0.0.1\", port 5432 failed: SSL error: certificate verify failed",
         "the server's certificate is not signed by the authority of the certificate file in the settings, so the "
         "password was not sent",
         "Check the certificate file in the settings, or ask whoever looks after the database server."},
        {"connection to server at \"10.0.0.9\", port 5432 failed: timeout expired", "the server did not answer in time",
         "Check that this computer is on the network and the server's address in the settings."},
        {"connection to server at \"10.0.0.9\", port 5432 failed: FATAL:  no pg_hba.conf entry for host "
         "\"10.0.0.2\", user \"kv\", database \"ostravik\", SSL encryption",
         "the server does not let this user in from this computer",
         "Ask whoever looks after the database server to let this user in from this computer."},
        {"something else\nentirely", "the connection failed",
         "Please verify network connectivity, or the IP address, username, and password to use when connecting."},
    };
    // The full text is compared, including the two blanks before the line break. The message goes
    // through to_single_line, so the one that contains a line break stays on the details line.
    for (const auto& c : cases)
        EXPECT_EQ(KV::unreachable_text("db:5432", c.message),
                  std::string("The database at address db:5432 cannot be reached: ") + c.meaning + ".  \n" + c.advice
                      + "\n\nDetails: " + KV::to_single_line(c.message));
}

// The test settings name the cluster's certificate authority: the connection is verified, by the
// address and by the name the certificate was made for. A server whose certificate that authority did
// not sign (a stand-in's own, self-signed) gets no connection and so never the password, and a CA
// file that is missing fails the same way; without the setting the connection is made unverified.
TEST_F(DatabaseAccessTest, TheServerMustShowACertificateOfTheCaFileWhenOneIsSet)
{
    KV::ScopedBoxResponder boxes(0);
    const auto encrypted = [](KV::DatabaseAccess& db) {
        return db.exec1("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", "")[0][0].as<bool>();
    };
    for (const char* host : {"127.0.0.1", "localhost"})
    {
        KV::config->set_string(KV::key::DatabaseIpAddress, host);
        // The settings are read when a connection is constructed, so each host needs an object of
        // its own.
        KV::DatabaseAccess db(KVTest::db_name(), "verified");
        EXPECT_TRUE(encrypted(db)) << host;
    }

    // createTempFile only picks an unused name; the folder has to be created separately.
    const auto folder = juce::File::createTempFile("kvca");
    ASSERT_TRUE(folder.createDirectory());
    const auto stranger = folder.getChildFile("stranger.crt").getFullPathName().toStdString();
    KV::ChildProcess openssl;
    // Makes a self-signed certificate that names the server's own address, so only the signature
    // tells it from one the server could show. "-nodes" leaves the key without a pass phrase,
    // which openssl would otherwise ask for.
    ASSERT_EQ(openssl.start_searching_path("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                                       "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                                                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                                                       "-keyout", folder.getChildFile("stranger.key").getFullPathName().toStdString(),
                                                       "-out", stranger},
                                           KV::ChildProcess::Streams{std::string(), true, std::nullopt, {}, false}),
              0);
    // The file is complete only once openssl has ended, and a non-zero exit code means there may
    // be no certificate to test with.
    ASSERT_EQ(openssl.wait(), 0);
    KV::config->set_string(KV::key::DatabaseIpAddress, "127.0.0.1");
    // The first file is readable but belongs to the wrong authority, the second does not exist. A
    // missing file must fail too, not fall back to an unverified connection.
    for (const std::string& ca_file : {stranger, folder.getChildFile("missing.crt").getFullPathName().toStdString()})
    {
        SCOPED_TRACE(ca_file);
        KV::config->set_string(KV::key::DatabaseCaFile, ca_file);
        // A capture for each round, so a message from the first file cannot satisfy the check for
        // the second.
        KVTest::LogCapture log;
        EXPECT_THROW(KV::DatabaseAccess(KVTest::db_name(), "refused"), Vtl::Exception);
        EXPECT_NE(log.text().find(ca_file == stranger ? "certificate verify failed" : "root certificate file"),
                  std::string::npos)
            << log.text();
    }
    folder.deleteRecursively();

    // Unverified connections warn once per run, however many are opened.
    KV::config->set_string(KV::key::DatabaseCaFile, "");
    // The warning comes once per run, so this count holds only if no earlier test in the same
    // process has opened an unverified connection.
    KVTest::LogCapture log;
    KV::DatabaseAccess unverified(KVTest::db_name(), "unverified");
    EXPECT_TRUE(encrypted(unverified));
    KV::DatabaseAccess another(KVTest::db_name(), "unverified too");
    EXPECT_EQ(log.starting_with("warning|the database server's certificate is not verified: without the setting "
                                "DatabaseCaFile").size(),
              1u)
        << log.text();
}

TEST_F(DatabaseAccessTest, AHostNameThatDoesNotResolveIsAFailedConnection)
{
    KV::config->set_string(KV::key::DatabaseIpAddress, "no-such-host.invalid");
    // Cleared before each start-up attempt below, so that a true value afterwards was set by that
    // attempt.
    KV::config->set_bool(KV::key::ShowConfig, false);
    KVTest::LogCapture log;
    // The failure box of a worker's connection; the lookup's own text goes to the log with it.
    auto check_lookup_box = [&log](const KV::BoxRequest& box) {
        EXPECT_EQ(box.title, "Kelvane problem detected!");
        const auto text = log.text();
        // Matched in two pieces around the return code, because its number is not fixed by the
        // test.
        EXPECT_NE(text.find("Failed DNS lookup (rc="), std::string::npos) << text;
        EXPECT_NE(text.find(") for host name \"no-such-host.invalid\"."), std::string::npos) << text;
    };
    {
        // The same question as for a server that cannot be reached, naming the lookup as the cause;
        // "Try Again" hands back an object, and the start-up opens the settings window.
        KV::ScopedBoxResponder try_again(0);
        KV::DatabaseAccess db(KVTest::db_name(), true);
        const auto shown = try_again.requests();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Cannot Connect To The Database");
        EXPECT_TRUE(shown[0].text.startsWith("The database at address no-such-host.invalid:" + KVTest::db_port()
                                             + " cannot be reached: the server's name cannot be found on the network"))
            << shown[0].text;
        EXPECT_TRUE(shown[0].text.contains(") for host name \"no-such-host.invalid\".")) << shown[0].text;
        EXPECT_TRUE(KV::config->get_bool(KV::key::ShowConfig, false));
    }
    // The "Try Again" block has just set it.
    KV::config->set_bool(KV::key::ShowConfig, false);
    {
        KV::ScopedBoxResponder cancel([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
        try
        {
            KV::DatabaseAccess db(KVTest::db_name(), true);
            FAIL() << "Cancel did not end the program";
        }
        catch (const ExitCalled& e)
        {
            EXPECT_EQ(e.code, 1);
        }
        EXPECT_EQ(cancel.requests().size(), 1u);
        EXPECT_TRUE(KV::config->get_bool(KV::key::ShowConfig, false));
    }

    // A worker thread's connection throws the reported lookup failure instead of asking.
    KV::ScopedBoxResponder boxes(0);
    try
    {
        KV::DatabaseAccess db(KVTest::db_name(), "list window loading");
        FAIL() << "no exception";
    }
    catch (const Vtl::Exception& e)
    {
        EXPECT_FALSE(e.needs_reporting);
        // Thrown by the lookup itself, before anything was sent to a server; a refused connection
        // names KV::DBNT::exec instead.
        EXPECT_EQ(e.function, "get_ip_address_from_hostname");
    }
    ASSERT_EQ(boxes.requests().size(), 1u);
    check_lookup_box(boxes.requests()[0]);
    // An address written in numbers comes back unchanged, and localhost gives its IPv4 address.
    EXPECT_EQ(KV::get_ip_address_from_hostname("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(KV::get_ip_address_from_hostname("localhost"), "127.0.0.1");
}

TEST_F(DatabaseAccessTest, TheConnectionNoticesADeadServer)
{
    KV::ScopedBoxResponder boxes(0);
    for (const bool program_wide : {true, false})
    {
        SCOPED_TRACE(program_wide ? "program-wide" : "per-thread");
        auto db = program_wide ? std::make_unique<KV::DatabaseAccess>(KVTest::db_name(), true)
                               : std::make_unique<KV::DatabaseAccess>(KVTest::db_name(), "keepalive test");
        // Run first, so that the connection is known to be up before its socket is asked for.
        db->exec("SELECT 1", "");
        const int socket = db->sock();
        ASSERT_GE(socket, 0);
        auto option = [socket](int level, int name) {
            // Starts at a value that none of the checks expect, so a failed getsockopt cannot pass
            // for a right answer.
            int value = -1;
            socklen_t size = sizeof value;
            EXPECT_EQ(::getsockopt(socket, level, name, &value, &size), 0) << name;
            return value;
        };
        EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
        // After 30 seconds of silence a probe goes out every 10 seconds, and three unanswered ones
        // end the connection: 30 + 3 * 10 = 60 seconds. TCP_USER_TIMEOUT sets the same 60 seconds,
        // in milliseconds, for data that was sent but not acknowledged.
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), 30);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), 10);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPCNT), 3);
        EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
    }
    EXPECT_TRUE(boxes.requests().empty());
}

// A server that stops answering (its process stopped here): a statement under an answer limit fails
// once the server has sent nothing for the limit, as on a lost connection, instead of waiting for it
// without end; the connection opens again for the next statement.
TEST_F(DatabaseAccessTest, AServerThatStopsAnsweringFailsTheStatementUnderAnAnswerLimit)
{
    using namespace std::chrono_literals;
    KV::ScopedBoxResponder boxes(0);
    KV::DatabaseAccess db(KVTest::db_name(), "answer limit");
    {
        // The limit holds for this block only. The first query shows that a statement answered in
        // time is not disturbed by it.
        const KV::DatabaseAccess::AnswerLimit limit(db, 2s);
        EXPECT_EQ(count(db, "SELECT 7"), 7);
        const int backend = db.backendpid();
        ASSERT_GT(backend, 0);
        // Needs the server on this machine and the right to signal it. A stopped process keeps its
        // socket open and the kernel still acknowledges what arrives, so the keepalive probes
        // would find nothing wrong.
        ASSERT_EQ(::kill(backend, SIGSTOP), 0);
        // Lets the server go on once the statement has ended, or when it waits for good: the statement
        // then ends, unfailed.
        std::promise<void> statement_ended;
        auto ended = statement_ended.get_future();
        // Sends the signal from another thread, since this one is blocked in the statement. The
        // 120 seconds are far beyond the 2-second limit and are used up only if the limit does not
        // work.
        std::thread resume([&ended, backend] {
            ended.wait_for(120s);
            ::kill(backend, SIGCONT);
        });
        try
        {
            db.exec("SELECT 8", "to a silent server");
            // ADD_FAILURE carries on where FAIL would return, and returning with the thread still
            // joinable would terminate the program.
            ADD_FAILURE() << "the statement ended without failing";
        }
        catch (const Vtl::Exception& e)
        {
            EXPECT_EQ(e.error_type, "pqxx::broken_connection");
            EXPECT_NE(e.text.find("The database server did not answer for 2 seconds, so the connection to it was "
                                  "closed."),
                      std::string::npos)
                << e.text;
            EXPECT_FALSE(e.needs_reporting);
        }
        // Wakes the helper at once, and the join makes sure that the server process runs again
        // before the test goes on.
        statement_ended.set_value();
        resume.join();
        EXPECT_EQ(boxes.requests().size(), 1u);
    }
    // The limit ended with its block, and zero means that there is none.
    EXPECT_EQ(db.get_answer_limit(), std::chrono::milliseconds::zero());
    // True says the connection had been lost and was opened again. The next query then runs on a
    // new server process.
    EXPECT_TRUE(db.renew_if_lost());
    EXPECT_EQ(count(db, "SELECT 9"), 9);
}

TEST_F(DatabaseAccessTest, TransactionsRollBackUnlessCommitted)
{
    KV::ScopedBoxResponder boxes(0);
    KV::DatabaseAccess db(KVTest::db_name(), "transactions");
    // A temporary table belongs to its session, so all the steps must use this one connection, and
    // nothing is left to clean up.
    db.exec("CREATE TEMPORARY TABLE tx_test (id SERIAL PRIMARY KEY, note TEXT)", "");
    {
        KV::DBT t(db, "forgotten");
        // esc only escapes the text; the surrounding quotes are written here. The transaction ends
        // with the block without a commit, so the row is dropped.
        t.exec("INSERT INTO tx_test (note) VALUES ('" + t.esc("it's lost") + "')");
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM tx_test"), 0);
    {
        KV::DBT t(db, "aborted");
        t.exec("INSERT INTO tx_test (note) VALUES ('x')");
        t.abort();
    }
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM tx_test"), 0);
    {
        KV::DBT t(db, "kept");
        // Rolled-back inserts still use up their sequence values, so this id is 3 and not 1; the
        // test asks only that it is not 0.
        const auto id = t.exec1("INSERT INTO tx_test (note) VALUES ('" + t.esc("O'Brien") + "') RETURNING id")[0][0]
                            .as<unsigned long long>();
        EXPECT_GT(id, 0u);
        t.commit();
    }
    // exec1 accepts exactly one row, so this also proves that the two earlier inserts left nothing
    // behind.
    EXPECT_EQ(db.exec1("SELECT note FROM tx_test", "")[0][0].as<std::string>(), "O'Brien");
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(DatabaseAccessTest, FailuresAreReportedOnceAndCarryTheStatement)
{
    KV::ScopedBoxResponder boxes(0);
    KV::DatabaseAccess db(KVTest::db_name(), "failures");

    // The two sides of "exactly one row": none and two.
    struct Case
    {
        std::string sql;
        std::string text;
    } cases[] = {
        {"SELECT 1 WHERE false", "Expected a single SQL row result, but got back 0."},
        {"SELECT generate_series(1, 2)", "Expected a single SQL row result, but got back 2."},
    };
    for (const auto& c : cases)
    {
        // Each case must show one box of its own, so those of the case before are forgotten.
        boxes.clear();
        try
        {
            KV::DBT t(db, "rows");
            // The throw leaves the DBT through its destructor, which ends the transaction and
            // frees the connection for the next case.
            t.exec1(c.sql, "counting");
            FAIL() << c.sql;
        }
        catch (const Vtl::Exception& e)
        {
            EXPECT_EQ(e.text, c.text);
            EXPECT_EQ(e.sql, c.sql);
            EXPECT_EQ(e.function, "KV::DBT::exec1");
            EXPECT_FALSE(e.needs_reporting);
        }
        EXPECT_EQ(boxes.requests().size(), 1u) << c.sql;
    }

    boxes.clear();
    try
    {
        db.exec("SELECT *\n\tFROM  no_such_table", "broken");
        FAIL();
    }
    catch (const Vtl::Exception& e)
    {
        // The type of the library's exception is kept as text, so callers can tell failures apart
        // without catching pqxx types.
        EXPECT_EQ(e.error_type, "pqxx::undefined_table");
        EXPECT_EQ(e.sql, "SELECT *\n FROM no_such_table"); // line breaks kept, tabs and blank runs gone
        EXPECT_FALSE(e.needs_reporting);
    }
    EXPECT_EQ(boxes.requests().size(), 1u);
    // The connection stays usable after a failed statement.
    EXPECT_EQ(count(db, "SELECT 7"), 7);
}

TEST_F(DatabaseAccessTest, FailureSinkWritesItsHistoryRowOnce)
{
    KV::ScopedBoxResponder boxes(0);
    KV::DatabaseAccess db(KVTest::db_name(), true);
    // The failure report writes its history row through this global pointer. It points at a local
    // object, so it is set back to null at the end of the test.
    KV::database_access = &db;

    // Other tests write to the same history table, so a unique text is needed to find this test's
    // row.
    const auto marker = KVTest::unique_name("sink");
    Vtl::Exception e("test", "/src/somewhere/Thing.cpp", 12, marker);
    KV::log_and_show_exception(&e, "/src/somewhere/Catcher.cpp", 34);
    const auto rows = db.exec("SELECT username, event, version, description FROM kelvane.order_history WHERE "
                              "description LIKE " + db.quote("%" + marker),
                              "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["description"].as<std::string>(),
              "KV v7.0.1-2382: Exception: file=Catcher.cpp line=34 text=" + marker);
    EXPECT_EQ(rows[0]["event"].as<std::string>(), "running");
    EXPECT_EQ(boxes.requests().size(), 1u);

    // While a transaction is open on the connection the row waits for its end: one box at once, one
    // row once the transaction is over.
    const auto history_rows = [&db](const std::string& text) {
        // Looks for the text anywhere in the description, since a server's message goes on after
        // the name it mentions.
        return db.exec("SELECT id FROM kelvane.order_history WHERE description LIKE " + db.quote("%" + text + "%"), "")
            .size();
    };
    boxes.clear();
    const auto busy = KVTest::unique_name("while busy");
    {
        // A pqxx connection allows one transaction at a time, so the report cannot write its row
        // while this one is open. The box does not wait, which is why it is counted inside the
        // block.
        KV::DBT open(db, "busy");
        Vtl::Exception again("test", __FILE__, __LINE__, busy);
        KV::log_and_show_exception(&again, __FILE__, __LINE__);
        EXPECT_EQ(boxes.requests().size(), 1u);
    }
    // The transaction ended without a commit and the row is there all the same, so it was written
    // after the transaction and not as part of it.
    EXPECT_EQ(history_rows(busy), 1u);

    // A failed one-shot statement is reported while its own non-transaction is still open.
    boxes.clear();
    auto missing = KVTest::unique_name("no_such_table");
    std::replace(missing.begin(), missing.end(), '-', '_'); // the server's message names the table
    EXPECT_THROW(db.exec("SELECT * FROM " + missing, "broken"), Vtl::Exception);
    EXPECT_EQ(boxes.requests().size(), 1u);
    // Exactly one row: the report was held back until the failed statement's non-transaction had
    // ended, and was neither lost nor written twice.
    EXPECT_EQ(history_rows(missing), 1u);
    KV::database_access = nullptr;
}
