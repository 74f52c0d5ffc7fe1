#pragma once
// Connections and small queries shared by the schema tests.  Every test opens
// its own connections in SetUp and writes inside transactions it rolls back,
// or removes what it committed.

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include "TestDb.h"

namespace KVDbTest
{
    /// A connection as the owner role, the way the programs connect.
    inline std::unique_ptr<pqxx::connection> connect()
    {
        return std::make_unique<pqxx::connection>(KVTest::db_conninfo());
    }

    /// A superuser connection over the cluster's Unix socket.
    inline std::unique_ptr<pqxx::connection> connect_admin()
    {
        return std::make_unique<pqxx::connection>(KVTest::db_admin_conninfo());
    }

    /// The one value of a one-row, one-column query; "NULL" for NULL.
    inline std::string value(pqxx::transaction_base& t, const std::string& sql)
    {
        const pqxx::row row = t.exec1(sql);
        return row[0].is_null() ? std::string("NULL") : row[0].as<std::string>();
    }

    /// The id returned by an INSERT ... RETURNING id.
    inline long insert_id(pqxx::transaction_base& t, const std::string& sql)
    {
        return t.exec1(sql)["id"].as<long>();
    }

    /// A text unique to this run, usable as an SQL identifier.
    inline std::string unique_identifier(const std::string& prefix)
    {
        std::string name = KVTest::unique_name(prefix);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    }

    /// Base fixture: an owner connection opened per test.
    class SchemaTest : public ::testing::Test
    {
    protected:
        void SetUp() override { db = connect(); }

        std::unique_ptr<pqxx::connection> db;
    };
}
