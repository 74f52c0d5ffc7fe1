#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <juce_core/juce_core.h>

#include "KVCrashHandlers.h"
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
