/*
 * Sets up program-wide state for a test and takes it down again. The constructor points a fresh
 * configuration at the test database and installs handlers that turn a program exit into an
 * exception and a box inside a transaction into a test failure; the destructor clears them.
 * Because this state is global, two of these objects must not overlap.
 */
#include "BaseTestSupport.h"

#include <gtest/gtest.h>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVExit.h"
#include "KVLogging.h"
#include "TestDb.h"

KVTest::TestSettings::TestSettings() : file(std::make_unique<juce::TemporaryFile>())
{
    KV::config = std::make_unique<KV::Config>(file->getFile());
    KV::config->set_string(KV::key::DatabaseIpAddress, db_host());
    KV::config->set_string(KV::key::DatabaseTcpPort, db_port());
    KV::config->set_string(KV::key::DatabaseUsername, db_user());
    KV::config->set_string(KV::key::DatabasePassword, db_password());
    KV::config->set_string(KV::key::DatabaseCaFile, db_ca_file());
    KV::config->set_string(KV::key::DatabaseTimeout, "5");
    KV::config->set_bool(KV::key::ShowConfig, false);
    KV::short_name = "KV";
    KV::exit_handler = [](int code) { throw ExitCalled{code}; };
    // A box that waits for the user inside a transaction holds the rows it locked: a fault wherever
    // it happens.
    KV::set_transaction_box_handler([](const KV::BoxRequest& box) {
        ADD_FAILURE() << "the box \"" << box.title << "\" waits for the user while a transaction is open";
    });
}

KVTest::TestSettings::~TestSettings()
{
    KV::database_access = nullptr;
    KV::failure_history_writer = nullptr;
    KV::exit_handler = nullptr;
    KV::set_transaction_box_handler({});
    // The configuration goes while its temporary file still exists, since the file member is
    // destroyed only after this body.
    KV::config.reset();
}
