#pragma once
#include <string>

#include "SampleDatabase.h"

namespace KVTest
{
    /// A database of the test's own on the throwaway cluster, owned by the application role and
    /// dropped again when the object goes. With `install` the project's schema and sample data are
    /// loaded into it, else it holds an empty schema kelvane; either way a test may change lookup rows
    /// or the revision log without disturbing tests that run at the same time.
    class ScratchDatabase
    {
    public:
        explicit ScratchDatabase(bool install);
        ~ScratchDatabase();
        ScratchDatabase(const ScratchDatabase&) = delete;
        ScratchDatabase& operator=(const ScratchDatabase&) = delete;

        const std::string& name() const { return database; }
        /// Connection string for the application role.
        std::string conninfo() const;
        /// Connection string for the superuser over the cluster's socket.
        std::string admin_conninfo() const;

    private:
        Cluster cluster;
        std::string database;
    };
}
