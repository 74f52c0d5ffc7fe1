// What the database does on its own: notifications when chat and history rows
// arrive, and money text that does not depend on the server's locale.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "DbTestSupport.h"

using KVDbTest::SchemaTest;
using KVDbTest::value;

namespace
{
    // The base class subscribes to the channel on construction and unsubscribes on destruction, so
    // a collector must not outlive its connection. Payloads are added while that connection
    // processes its incoming notifications.
    class Collector : public pqxx::notification_receiver
    {
    public:
        Collector(pqxx::connection_base& c, const std::string& channel) : pqxx::notification_receiver(c, channel) {}
        void operator()(const std::string& payload, int) override { payloads.push_back(payload); }

        std::vector<std::string> payloads;
    };

    bool contains(const std::vector<std::string>& list, const std::string& item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
}

// Other tests may add rows at the same time, so each case waits for the id of
// its own row.
TEST_F(SchemaTest, CommittedChatAndHistoryRowsAreAnnouncedWithTheirId)
{
    const std::string user = KVTest::unique_name("notification");
    struct Case
    {
        const char* channel;
        const char* table;
        std::string insert;
    } const cases[] = {
        {"chat", "chat", "INSERT INTO kelvane.chat (username, message) VALUES ('" + user + "', 'hello') RETURNING id"},
        {"order_history", "order_history",
         "INSERT INTO kelvane.order_history (username, event, version, description) VALUES ('" + user
             + "', 'running', 'test', 'notification test') RETURNING id"},
    };

    // Listening starts before any row is inserted, because the server delivers a notification only
    // to sessions already subscribed. The collectors are declared after the connection and are
    // therefore destroyed before it.
    auto listener = KVDbTest::connect();
    Collector chat(*listener, "chat");
    Collector history(*listener, "order_history");

    for (const Case& c : cases)
    {
        std::string id;
        {
            pqxx::work w(*db);
            id = std::to_string(KVDbTest::insert_id(w, c.insert));
            // PostgreSQL sends notifications at commit, so the row has to be really committed for
            // this test.
            w.commit();
        }
        const Collector& collector = std::string(c.channel) == "chat" ? chat : history;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each wait lasts at most 0 seconds plus 200000 microseconds, so a silent channel is
        // polled about 50 times within the 10 seconds. Payloads for other rows are kept but do not
        // end the loop.
        while (!contains(collector.payloads, id) && std::chrono::steady_clock::now() < deadline)
            listener->await_notification(0, 200000);
        EXPECT_TRUE(contains(collector.payloads, id)) << "no notification on " << c.channel << " for row " << id;

        // The row was committed, so it has to be deleted explicitly.
        pqxx::work cleanup(*db);
        cleanup.exec0(std::string("DELETE FROM kelvane.") + c.table + " WHERE id=" + id);
        cleanup.commit();
    }
}

TEST_F(SchemaTest, MoneyReadsAndWritesDollarTextWhateverTheServerLocale)
{
    // The cluster itself was made with another locale; the database pins its own.
    {
        pqxx::read_transaction t(*db);
        EXPECT_EQ(value(t, "SHOW lc_monetary"), "C");
        // A setrole of 0 means the setting applies to every role. This proves the value is stored
        // with the database and not merely inherited from the server.
        EXPECT_EQ(value(t, "SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase "
                           "WHERE d.datname = current_database() AND s.setrole = 0 "
                           "AND 'lc_monetary=C' = ANY (s.setconfig)"),
                  "1");
    }

    struct Case
    {
        // Written text may lack the sign, separators or cents. Money keeps two decimals, so 12.345
        // is rounded and reads back as $12.35.
        const char* written;
        const char* read;
    } const cases[] = {
        {"$1,234.50", "$1,234.50"}, {"1234.5", "$1,234.50"},         {"-$1,234.50", "-$1,234.50"},
        {"$1000000", "$1,000,000.00"}, {"$0.00", "$0.00"},           {"12.345", "$12.35"},
    };
    pqxx::work w(*db);
    const long id = KVDbTest::insert_id(w, "INSERT INTO kelvane.named_costs (name) VALUES ('"
                                               + KVTest::unique_name("money") + "') RETURNING id");
    for (const Case& c : cases)
    {
        w.exec0("UPDATE kelvane.named_costs SET cost=" + w.quote(c.written) + " WHERE id=" + std::to_string(id));
        EXPECT_EQ(value(w, "SELECT cost FROM kelvane.named_costs WHERE id=" + std::to_string(id)), c.read)
            << "written as " << c.written;
    }
}

TEST_F(SchemaTest, ASessionsOwnLocaleDoesNotOutliveIt)
{
    {
        // Without a surrounding transaction the SET lasts for the whole session. That session is
        // still open when the second one connects, so the two are shown to be independent.
        pqxx::nontransaction n(*db);
        n.exec("SET lc_monetary = 'C.UTF-8'");
        EXPECT_EQ(value(n, "SHOW lc_monetary"), "C.UTF-8");
    }
    auto fresh = KVDbTest::connect();
    pqxx::read_transaction t(*fresh);
    EXPECT_EQ(value(t, "SHOW lc_monetary"), "C");
    EXPECT_EQ(value(t, "SELECT '-1234.5'::money::text"), "-$1,234.50");
}
