/*
 * Gives each test a sample database of its own and the program state that goes with it. SetUp
 * empties the caches, creates the database, then opens the program's connection to it; TearDown
 * undoes this with the connections closed first. The helpers share a second connection, so they
 * see only what the program has committed.
 */
#include "CacheDatabaseFixture.h"

#include <unistd.h>

#include <cstdlib>

#include "KVConfig.h"
#include "KVExit.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "TestDb.h"

namespace
{
    /// The Kelvane folder of this process, removed when the process ends.
    class ProcessFolder
    {
    public:
        ProcessFolder()
            : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("kvcaches-" + juce::String(static_cast<int>(::getpid()))))
        {
            folder.deleteRecursively();
            folder.createDirectory();
            ::setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~ProcessFolder() { folder.deleteRecursively(); }

        juce::File kelvane() const { return folder.getChildFile("Kelvane"); }

    private:
        juce::File folder;
    };

    ProcessFolder& process_folder()
    {
        // Built on the first call, which SetUp makes through cache_folder() before it creates the
        // settings, so XDG_CONFIG_HOME is already redirected by then.
        static ProcessFolder folder;
        return folder;
    }
}

juce::File KVTest::CachesDatabaseTest::cache_folder()
{
    return process_folder().kelvane().getChildFile("cache");
}

void KVTest::CachesDatabaseTest::SetUp()
{
    // The profile reader keeps the cache folder for the whole process, so the folder stays and only
    // its files go.
    for (const auto& file : cache_folder().findChildFiles(juce::File::findFiles, false, "*"))
        file.deleteFile();
    KV::clear_lookup_caches();

    boxes = std::make_unique<KV::ScopedBoxResponder>([](const KV::BoxRequest& box) {
        // A negative index means the box has no such button.
        const int go_on = box.button_index("Continue");
        return go_on >= 0 ? go_on : box.buttons.size() - 1;
    });

    cluster = {db_admin_conninfo(), db_host(), db_port(), db_user(), db_password(), db_ca_file()};
    // The process id keeps parallel runs apart and the counter keeps the tests of one run apart;
    // the drop below clears a leftover of the same name.
    static int made = 0;
    database = "kvcaches_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    drop_database(cluster, database);
    create_sample_database(cluster, database, KV_DB_FOLDER);

    settings = std::make_unique<TestSettings>();

    db = std::make_unique<KV::DatabaseAccess>(database, false);
    KV::database_access = db.get();
}

void KVTest::CachesDatabaseTest::TearDown()
{
    // The global pointer is cleared before its object is freed, and both connections go before the
    // drop, as PostgreSQL by default refuses to drop a database in use.
    KV::database_access = nullptr;
    db.reset();
    connection.reset();
    KV::clear_lookup_caches();
    drop_database(cluster, database);
    settings.reset();
    boxes.reset();
}

pqxx::connection& KVTest::CachesDatabaseTest::direct()
{
    if (!connection)
        connection = std::make_unique<pqxx::connection>(conninfo_for(cluster, database));
    return *connection;
}

std::string KVTest::CachesDatabaseTest::value(const std::string& sql)
{
    // exec1 throws unless the query returns exactly one row.
    pqxx::nontransaction t(direct());
    return t.exec1(sql)[0].c_str();
}

void KVTest::CachesDatabaseTest::run(const std::string& sql)
{
    pqxx::work w(direct());
    w.exec(sql);
    // Without the commit, the destructor of the work object would roll the statements back.
    w.commit();
}
