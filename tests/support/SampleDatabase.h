#pragma once
#include <string>

// A database of a test's (or benchmark's) own on the throwaway cluster, installed like the shop's:
// schema kelvane, the sample lookup data and the sample profile pictures, owned by the programs' role.
// Tests that change lookup rows or the stored load count use one, so that tests running at the same
// time on the shared database never see each other's rows.
namespace KVTest
{
    struct Cluster
    {
        /// Superuser connection (any database of the cluster).
        std::string admin_conninfo;
        std::string host, port, user, password;
        /// The cluster's certificate authority: the connections verify the server with it (none:
        /// encrypted, unverified).
        std::string ca_file;
    };

    /// Connection string for `database` as the programs' role.
    std::string conninfo_for(const Cluster& cluster, const std::string& database);

    /// Creates `database` owned by the programs' role, with an empty schema kelvane of the role's.
    void create_empty_database(const Cluster& cluster, const std::string& database);

    /// Creates `database` owned by the programs' role and installs the schema and sample data from
    /// `db_folder` (schema.sql, sample_data.sql, sample_profiles.sql) in one transaction. Throws on
    /// any failure.
    void create_sample_database(const Cluster& cluster, const std::string& database, const std::string& db_folder);

    /// Drops the database, closing every connection to it. Never throws.
    void drop_database(const Cluster& cluster, const std::string& database) noexcept;
}
