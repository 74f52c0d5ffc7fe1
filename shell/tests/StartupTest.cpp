#include <gtest/gtest.h>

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
