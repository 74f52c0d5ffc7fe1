// db/install.sh as a shop runs it: connection from the libpq environment only,
// into a fresh database, and never over an existing schema.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "DbTestSupport.h"

using KVDbTest::value;

namespace
{
    // The exit code stays -1 when the command could not be started or did not exit normally, so no
    // check here takes such a run for a success or for exit code 2.
    struct InstallRun
    {
        int exit_code;
        std::string output;
    };

    // Runs the installer with the cluster's connection in the environment; the
    // password never appears on the command line.
    InstallRun install(const std::string& database, const std::string& options)
    {
        ::setenv("PGHOST", KVTest::db_host().c_str(), 1);
        ::setenv("PGPORT", KVTest::db_port().c_str(), 1);
        ::setenv("PGUSER", KVTest::db_user().c_str(), 1);
        ::setenv("PGPASSWORD", KVTest::db_password().c_str(), 1);
        ::setenv("PGSSLMODE", "require", 1);
        ::setenv("PGDATABASE", database.c_str(), 1);
        // The shell splits the options into words, and an empty text adds no argument. The
        // redirect is needed because popen reads standard output only, while the tests also search
        // what goes to standard error.
        const std::string command = std::string(KV_DB_INSTALLER) + " " + options + " 2>&1";
        InstallRun run{-1, ""};
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
            run.output += buffer.data();
        const int status = ::pclose(pipe);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The child has ended by now. Variables left set would become libpq defaults for later
        // connections of this test process.
        for (const char* name : {"PGHOST", "PGPORT", "PGUSER", "PGPASSWORD", "PGSSLMODE", "PGDATABASE"})
            ::unsetenv(name);
        return run;
    }

    class InstallerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { admin = KVDbTest::connect_admin(); }

        void TearDown() override
        {
            if (!scratch.empty())
            {
                // DROP DATABASE cannot run inside a transaction block. FORCE ends sessions still
                // connected to the scratch database, and IF EXISTS covers a creation that failed.
                pqxx::nontransaction n(*admin);
                n.exec("DROP DATABASE IF EXISTS " + scratch + " WITH (FORCE)");
            }
        }

        std::unique_ptr<pqxx::connection> admin;
        // Stays empty in tests that create no database, which tells TearDown to drop nothing.
        std::string scratch;
    };
}

TEST_F(InstallerTest, RefusesToInstallOverAnExistingSchema)
{
    const std::string database = KVTest::db_name();
    std::string before;
    {
        // The block closes this connection and its snapshot before the installer starts. The count
        // after the run is read through a new connection.
        auto db = KVDbTest::connect();
        pqxx::read_transaction t(*db);
        before = value(t, "SELECT count(*) FROM kelvane.history");
    }

    const InstallRun run = install(database, "");
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("refusing to install"), std::string::npos) << run.output;

    auto db = KVDbTest::connect();
    pqxx::read_transaction t(*db);
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.history"), before) << "the refused run changed nothing";
}

TEST_F(InstallerTest, SchemaOnlyInstallsIntoAFreshDatabaseWithoutLookupData)
{
    // Set before the database is created, so TearDown removes it even when a later assertion ends
    // the test.
    scratch = KVDbTest::unique_identifier("kv_install");
    {
        pqxx::nontransaction n(*admin);
        n.exec("CREATE DATABASE " + scratch + " OWNER " + n.quote_name(KVTest::db_user()));
    }

    const InstallRun run = install(scratch, "--schema-only");
    ASSERT_EQ(run.exit_code, 0) << run.output;

    std::string conninfo = KVTest::db_conninfo();
    // The 7 is the length of "dbname=": with a database named "abc", 10 characters are replaced.
    // The search must succeed, since replace throws when given npos.
    conninfo.replace(conninfo.find("dbname=" + KVTest::db_name()), 7 + KVTest::db_name().size(), "dbname=" + scratch);
    pqxx::connection fresh(conninfo);
    pqxx::read_transaction t(fresh);
    EXPECT_EQ(value(t, "SELECT db_version FROM kelvane.history ORDER BY id DESC LIMIT 1"), "99");
    EXPECT_EQ(value(t, "SHOW lc_monetary"), "C") << "the new database pins its own money format";
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.customers"), "0");
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.named_costs"), "0");
    EXPECT_EQ(value(t, "SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = 'kelvane'"), KVTest::db_user());
}

TEST_F(InstallerTest, RejectsUnknownOptions)
{
    const InstallRun run = install(KVTest::db_name(), "--sample-only");
    // Code 2 and the message together tell this rejection from the refusal to install over a
    // schema, which this database would also provoke.
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("unknown option"), std::string::npos) << run.output;
}
