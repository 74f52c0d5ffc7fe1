#pragma once
#include <string>

// Connection settings of the throwaway cluster that scripts/testdb.sh starts.
// Each getter fails the running test (never skips it) when the setting is missing,
// so a database that did not start turns the run red.
namespace KVTest
{
    std::string env_or_fail(const char* name);

    inline std::string db_conninfo()  { return env_or_fail("PGTMP_CONNINFO"); }
    inline std::string db_host()      { return env_or_fail("PGTMP_HOST"); }
    inline std::string db_port()      { return env_or_fail("PGTMP_PORT"); }
    inline std::string db_name()      { return env_or_fail("PGTMP_DBNAME"); }
    inline std::string db_user()      { return env_or_fail("PGTMP_USER"); }
    inline std::string db_password()  { return env_or_fail("PGTMP_PASSWORD"); }
    /// The file of the certificate authority that signed the cluster's certificate.
    inline std::string db_ca_file()   { return env_or_fail("PGTMP_SSLROOTCERT"); }
    /// Superuser over the cluster's Unix socket, for tests that must change server settings.
    inline std::string db_admin_conninfo() { return env_or_fail("PGTMP_ADMIN_CONNINFO"); }

    /// A name unique to this process and call, for rows a test writes and removes again.
    std::string unique_name(const std::string& prefix);
}
