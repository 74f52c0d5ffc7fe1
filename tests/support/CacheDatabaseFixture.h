#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <pqxx/pqxx>

#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "BaseTestSupport.h"
#include "SampleDatabase.h"

namespace KVTest
{
    /// A sample database of the test's own as KV::database_access, settings over a file of the test's
    /// own, a per-process Kelvane folder (so its picture cache starts empty) and every box answered:
    /// "Continue" where it is offered, else the last button. The lookup caches are emptied before and
    /// after each test.
    class CachesDatabaseTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        /// A connection of the test's own to its database, for setting rows up and reading them back.
        pqxx::connection& direct();
        /// The first field of a one-row query on the test's database, as text ("" for NULL).
        std::string value(const std::string& sql);
        /// Runs statements on the test's database and commits them.
        void run(const std::string& sql);

        /// The picture cache folder of this process (with no trailing separator).
        static juce::File cache_folder();

        std::string database;
        std::unique_ptr<KV::ScopedBoxResponder> boxes;
        std::unique_ptr<KV::DatabaseAccess> db;

    private:
        Cluster cluster;
        std::unique_ptr<TestSettings> settings;
        std::unique_ptr<pqxx::connection> connection;
    };
}
