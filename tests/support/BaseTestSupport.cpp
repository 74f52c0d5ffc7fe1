#include "BaseTestSupport.h"

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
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
}

KVTest::TestSettings::~TestSettings()
{
    KV::database_access = nullptr;
    KV::failure_history_writer = nullptr;
    KV::exit_handler = nullptr;
    KV::config.reset();
}
