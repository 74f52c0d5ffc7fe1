#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <pqxx/pqxx>

#include <juce_core/juce_core.h>

#include "BaseTestSupport.h"
#include "KVCrashHandlers.h"
#include "KVDatabaseAccess.h"
#include "TestDb.h"
#include "KVLogging.h"
#include "Kelvane.h"

TEST(Startup, LibraryVersionIsComparedAsText)
{
    struct
    {
        const char* version;
        bool accepted;
    } cases[] = {{"0.0.1-1644", true}, {"0.0.1-999", true}, {"0.0.1-1000", false}, {"0.0.1-2310", true},
                 {"0.0.1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::is_vantreel_version_acceptable(c.version), c.accepted) << c.version;
}

TEST(Startup, StopRowsAndSignalNames)
{
    KV::short_name = "KV";
    EXPECT_EQ(KV::stop_row_description(0), "stopping KV v7.0.1-2382");
    EXPECT_EQ(KV::stop_row_description(2), "abnormal stopping of KV v7.0.1-2382 (rc=2)");

    EXPECT_EQ(KV::get_signal_name(6), "abort compat");
    EXPECT_EQ(KV::get_signal_name(3), "other signal");
    EXPECT_EQ(KV::signal_text(11), "\"segfault\" [signal #11]");
}

namespace
{
    volatile bool stop_recursing = false;

    /// Recurses until the stack runs out.
    [[gnu::noinline]] int overflow_the_stack(int depth)
    {
        volatile char frame[1024];
        frame[0] = static_cast<char>(depth);
        if (stop_recursing)
            return 0;
        return overflow_the_stack(depth + 1) + frame[0];
    }
}

namespace
{
    /// The log of the crashes below in a folder of its own; TMPDIR as it was afterwards.
    class CrashLogFolder
    {
    public:
        CrashLogFolder() : folder(juce::File::createTempFile("crashlog"))
        {
            folder.createDirectory();
            if (const char* previous = std::getenv("TMPDIR"))
                previous_tmpdir = previous;
            setenv("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        }
        ~CrashLogFolder()
        {
            if (previous_tmpdir.empty())
                unsetenv("TMPDIR");
            else
                setenv("TMPDIR", previous_tmpdir.c_str(), 1);
            folder.deleteRecursively();
        }

        juce::String log_text() const { return juce::File(KV::get_log_filename()).loadFileAsString(); }

    private:
        juce::File folder;
        std::string previous_tmpdir;
    };
}

TEST(CrashHandlers, AStackOverflowIsReportedBeforeTheProcessEndsWithItsSignal)
{
    CrashLogFolder folder;
    EXPECT_EXIT(
        {
            KV::initialize_logging("KV");
            KV::install_crash_handlers();
            overflow_the_stack(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const auto text = folder.log_text();
    EXPECT_TRUE(text.contains("signal handler called for \"segfault\" [signal #11]")) << text;
}

namespace
{
    [[gnu::noinline]] void crash_inside_the_save(KV::DBT& transaction)
    {
        transaction.exec("SELECT 1", "the save's first statement");
        // The fault as the kernel would deliver it: a store through a null pointer would be caught
        // by the undefined-behaviour sanitizer before it faults.
        std::raise(SIGSEGV);
        // Keeps the raise from becoming a jump, which would leave this function off the stack.
        asm volatile("" ::: "memory");
    }

    std::string newest_history_id(pqxx::connection& connection)
    {
        pqxx::work read(connection);
        return read.exec1("SELECT coalesce(max(id), 0) FROM kelvane.order_history")[0].c_str();
    }
}

// A save that crashes holds the program's connection inside its transaction: the crash's history row
// goes through a connection of its own, and the log names the function that crashed, although it is
// known only to the program file's own symbol table.
TEST(CrashHandlers, ACrashInsideATransactionIsRecordedWithItsFunctions)
{
    CrashLogFolder folder;
    pqxx::connection connection(KVTest::db_conninfo());
    const std::string before = newest_history_id(connection);
    EXPECT_EXIT(
        {
            KVTest::TestSettings settings;
            KV::short_name = "KV";
            KV::initialize_logging("KV");
            KV::install_crash_handlers();
            KV::database_access = new KV::DatabaseAccess(KVTest::db_name(), false);
            KV::DBT transaction(*KV::database_access, "save order");
            crash_inside_the_save(transaction);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    const auto text = folder.log_text();
    EXPECT_TRUE(text.contains("crash_inside_the_save(KV::DBT&)")) << text;
    EXPECT_FALSE(text.contains("cannot write the history row")) << text;
    pqxx::work read(connection);
    const auto rows = read.exec("SELECT description FROM kelvane.order_history WHERE id > " + before
                                + " AND event = 'running' AND description LIKE 'caught signal%'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].as<std::string>(), "caught signal \"segfault\" [signal #11] in KV v7.0.1-2382");
}
