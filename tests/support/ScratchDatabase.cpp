/*
 * Gives a test its own database: the constructor creates it, the destructor drops it, and both
 * connection strings are built from the one stored name.
 */
#include "ScratchDatabase.h"

#include <atomic>
#include <unistd.h>

#include "TestDb.h"

KVTest::ScratchDatabase::ScratchDatabase(bool install)
    : cluster{db_admin_conninfo(), db_host(), db_port(), db_user(), db_password(), db_ca_file()}
{
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter the objects within one:
    // kvscratch_812_1, then kvscratch_812_2.
    database = "kvscratch_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    if (install)
        create_sample_database(cluster, database, KV_DB_FOLDER);
    else
        create_empty_database(cluster, database);
}

KVTest::ScratchDatabase::~ScratchDatabase()
{
    drop_database(cluster, database);
}

std::string KVTest::ScratchDatabase::conninfo() const
{
    return conninfo_for(cluster, database);
}

std::string KVTest::ScratchDatabase::admin_conninfo() const
{
    // The cluster's admin settings name the shared database; this one replaces it.
    std::string conninfo = cluster.admin_conninfo;
    // The settings must hold dbname=, else replace throws std::out_of_range; when it comes last,
    // everything after it is replaced.
    const auto at = conninfo.find("dbname=");
    const auto end = conninfo.find(' ', at);
    return conninfo.replace(at, end == std::string::npos ? std::string::npos : end - at, "dbname=" + database);
}
