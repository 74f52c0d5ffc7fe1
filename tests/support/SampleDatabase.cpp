/*
 * Creates, fills and drops databases on a given cluster. Creating and dropping go through the
 * administrator's connection, while schema and data are put in over a second connection as the
 * cluster's ordinary user, who owns the new database. Failures throw, except when dropping, which
 * swallows them.
 */
#include "SampleDatabase.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <pqxx/pqxx>

namespace
{
    std::string read_file(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
}

std::string KVTest::conninfo_for(const Cluster& cluster, const std::string& database)
{
    // verify-full also compares the host name with the certificate, so with a CA file cluster.host
    // must be a name the certificate carries.
    return "host=" + cluster.host + " port=" + cluster.port + " dbname=" + database + " user=" + cluster.user
           + " password=" + cluster.password
           + (cluster.ca_file.empty() ? " sslmode=require" : " sslmode=verify-full sslrootcert=" + cluster.ca_file);
}

namespace
{
    void create_database(const KVTest::Cluster& cluster, const std::string& database)
    {
        pqxx::connection admin(cluster.admin_conninfo);
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence nontransaction.
        pqxx::nontransaction t(admin);
        t.exec("CREATE DATABASE " + admin.quote_name(database) + " OWNER " + admin.quote_name(cluster.user)
               + " TEMPLATE template0");
    }
}

void KVTest::create_empty_database(const Cluster& cluster, const std::string& database)
{
    create_database(cluster, database);
    pqxx::connection c(conninfo_for(cluster, database));
    pqxx::nontransaction(c).exec("CREATE SCHEMA kelvane");
}

void KVTest::create_sample_database(const Cluster& cluster, const std::string& database, const std::string& db_folder)
{
    create_database(cluster, database);
    pqxx::connection c(conninfo_for(cluster, database));
    // One transaction holds all three files: if one fails, the database remains but without any of
    // their contents.
    pqxx::work w(c);
    for (const char* file : {"schema.sql", "sample_data.sql", "sample_profiles.sql"})
        w.exec(read_file(db_folder + "/" + file));
    w.commit();
}

void KVTest::drop_database(const Cluster& cluster, const std::string& database) noexcept
{
    try
    {
        pqxx::connection admin(cluster.admin_conninfo);
        // FORCE ends sessions still connected, which would otherwise make the drop fail.
        pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + admin.quote_name(database) + " WITH (FORCE)");
    }
    catch (...)
    {
    }
}
