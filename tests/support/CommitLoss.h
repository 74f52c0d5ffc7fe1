#pragma once
#include <string>
#include <utility>

#include <pqxx/pqxx>

#include "KVDatabaseAccess.h"
#include "TestDb.h"

// A connection to the database lost during a commit, on the test's own database: the commit arrived
// and its answer is lost, and a server that cannot be reached again to ask.
namespace KVTest
{
    /// While it lives, the answer to the next commit of the program's connection is lost on its way
    /// back: the server has committed, the connection is closed, and the commit fails as the database
    /// library fails it then.
    class CommitAnswerLost
    {
    public:
        CommitAnswerLost()
        {
            KV::DBT::after_commit_for_tests = [this](KV::DatabaseAccess& db) {
                if (!armed)
                    return;
                armed = false;
                db.disconnect();
                throw pqxx::in_doubt_error("WARNING: Connection lost while committing transaction. There is no way "
                                           "to tell whether the transaction succeeded or was aborted except to "
                                           "check manually.");
            };
        }
        ~CommitAnswerLost() { KV::DBT::after_commit_for_tests = nullptr; }
        bool armed = true;
    };

    /// While it lives, no new connection to the database `name` is let in: a connection lost meanwhile
    /// cannot be opened again, as when the server is still down.
    class NoNewConnections
    {
    public:
        explicit NoNewConnections(std::string name) : name(std::move(name)) { set(false); }
        ~NoNewConnections() { set(true); }
        void set(bool allowed)
        {
            pqxx::connection admin(KVTest::db_admin_conninfo());
            pqxx::nontransaction t(admin);
            t.exec("ALTER DATABASE " + t.quote_name(name) + " WITH ALLOW_CONNECTIONS " + (allowed ? "true" : "false"));
        }

    private:
        std::string name;
    };
}
