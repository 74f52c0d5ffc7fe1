#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <csignal>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVDownload.h"
#include "LoopbackWebServer.h"

TEST(Download, CurlIsStartedSafely)
{
    const auto args = KV::curl_arguments("http://example.invalid/a b\"c", "/tmp/x");
    const std::vector<std::string> forbidden = {"--insecure", "-k", "--location-trusted"};
    for (const auto& word : forbidden)
        EXPECT_EQ(std::find(args.begin(), args.end(), word), args.end()) << word;
    EXPECT_NE(std::find(args.begin(), args.end(), "--location"), args.end());
    // The URL stays one argument, whatever it holds.
    EXPECT_EQ(args.back(), "http://example.invalid/a b\"c");
}

TEST(Download, FetchesRepliesButNoErrorPagesAndLeavesNoFile)
{
    const auto folder = juce::File::createTempFile("kvweb");
    ASSERT_TRUE(folder.createDirectory());
    folder.getChildFile("motd.txt").replaceWithText("Sawdust is the shop's confetti.\n", false, false, "\n");
    {
        KVTest::LoopbackWebServer server(folder);
        EXPECT_EQ(KV::download_with_curl(server.url("/motd.txt")), "Sawdust is the shop's confetti.\n");
        // A missing file is no reply, not the server's error page.
        EXPECT_EQ(KV::download_with_curl(server.url("/missing.txt")), "");
    }
    folder.deleteRecursively();
    // Nothing listens any more: an empty reply.
    EXPECT_EQ(KV::download_with_curl("http://127.0.0.1:1/motd.txt"), "");
}

TEST(Download, WithoutCurlGivesAnEmptyReply)
{
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(KV::download_with_curl("http://127.0.0.1:1/"), "");
    setenv("PATH", path.c_str(), 1);
}

TEST(StartupNotices, LocalAddresses)
{
    struct
    {
        const char* address;
        bool local;
    } cases[] = {{"127.0.0.1", true},   {"10.1.2.3", true},     {"192.168.0.7", true},
                 {"172.217.0.1", true}, {"192.169.0.1", false}, {"8.8.8.8", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::is_local_database_address(c.address), c.local) << c.address;
}

TEST(StartupNotices, YearForClosedDaysFollowsTheCalendar)
{
    juce::TemporaryFile file;
    KV::config = std::make_unique<KV::Config>(file.getFile());
    KV::config->set_int("check_year_for_closed_days", 2000);
    KV::check_year_for_closed_days();
    const int year = juce::Time::getCurrentTime().getYear();
    EXPECT_EQ(KV::config->get_int("check_year_for_closed_days", 0), year);
    KV::config.reset();
}
