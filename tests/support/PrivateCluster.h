#pragma once
#include <map>
#include <string>
#include <vector>

namespace KVTest
{
    /// A throwaway cluster of one test's own (scripts/testdb.sh, schema and sample data loaded), for
    /// tests that run a whole program against the database "ostravik" and change what every other
    /// test reads (the revision log, say). Stopped and removed when the object goes.
    class PrivateCluster
    {
    public:
        PrivateCluster();
        ~PrivateCluster();
        PrivateCluster(const PrivateCluster&) = delete;
        PrivateCluster& operator=(const PrivateCluster&) = delete;

        /// A setting of the cluster by its environment name without the prefix: "HOST", "PORT",
        /// "USER", "PASSWORD", "SSLROOTCERT" (its certificate authority's file), "CONNINFO", "ADMIN_CONNINFO".
        std::string get(const std::string& name) const;

    private:
        std::string env_file;
        std::map<std::string, std::string> settings;
    };

    /// Runs a program with arguments (no shell) and extra "NAME=value" environment entries; returns
    /// its exit code (128 + signal when killed).
    int run_program(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& extra_environment = {});
}
