#include "ScratchDatabase.h"

#include <atomic>
#include <stdexcept>
#include <unistd.h>

#include <pqxx/pqxx>

#include "PrivateCluster.h"
#include "TestDb.h"

namespace
{
    std::string with_database(std::string conninfo, const std::string& name)
    {
        const auto at = conninfo.find("dbname=");
        const auto end = conninfo.find(' ', at);
        return conninfo.replace(at, end == std::string::npos ? std::string::npos : end - at, "dbname=" + name);
    }

    /// Runs db/install.sh against `database` with the connection in libpq's environment variables.
    void install_schema(const std::string& database)
    {
        const int rc = KVTest::run_program(KV_SOURCE_DIR "/db/install.sh", {},
                                           {"PGHOST=" + KVTest::db_host(), "PGPORT=" + KVTest::db_port(),
                                            "PGDATABASE=" + database, "PGUSER=" + KVTest::db_user(),
                                            "PGPASSWORD=" + KVTest::db_password(), "PGSSLMODE=require"});
        if (rc != 0)
            throw std::runtime_error("db/install.sh failed for " + database);
    }
}

KVTest::ScratchDatabase::ScratchDatabase(bool install)
{
    static std::atomic<int> counter{0};
    database = "kvscratch_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    {
        pqxx::connection admin(db_admin_conninfo());
        pqxx::nontransaction(admin).exec("CREATE DATABASE " + database + " OWNER " + admin.quote_name(db_user())
                                         + " TEMPLATE template0");
        pqxx::connection own(admin_conninfo());
        pqxx::nontransaction t(own);
        t.exec("ALTER DATABASE " + database + " SET search_path = kelvane, public");
        if (!install)
            t.exec("CREATE SCHEMA kelvane AUTHORIZATION " + own.quote_name(db_user()));
    }
    if (install)
        install_schema(database);
}

KVTest::ScratchDatabase::~ScratchDatabase()
{
    try
    {
        pqxx::connection admin(db_admin_conninfo());
        pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    }
    catch (...)
    {
    }
}

std::string KVTest::ScratchDatabase::conninfo() const
{
    return with_database(db_conninfo(), database);
}

std::string KVTest::ScratchDatabase::admin_conninfo() const
{
    return with_database(db_admin_conninfo(), database);
}
