/*
 * Runs the download helpers against a loopback web server and real folders, then checks the reply
 * they return, the lines they log and the files they leave behind. Tests that need control over
 * where reply or private files go point TMPDIR at a fresh folder and work out the user's own
 * folder in it from the effective user id. PATH, TMPDIR and KV::config belong to the whole
 * process, so a test that changes one puts it back or clears it for the tests that run after it.
 * Two short tests cover the address and calendar checks of the startup notices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVDownload.h"
#include "LogCapture.h"
#include "LoopbackWebServer.h"

TEST(Download, CurlIsStartedSafely)
{
    const auto args = KV::curl_arguments("http://example.invalid/a b\"c", "/tmp/x");
    // The first two turn off curl's certificate check; the last would pass credentials on to
    // whatever host a redirect names. Plain --location follows redirects without that.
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
    // The two false arguments ask for neither UTF-16 nor a byte order mark, and the last keeps
    // plain line feeds, so the bytes served equal the string compared below.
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

TEST(Download, ARepliesSizeIsCapped)
{
    // curl is told the limit, so a server that names a larger size is refused before any byte is kept.
    const auto args = KV::curl_arguments("http://127.0.0.1/", "/tmp/x");
    const auto limit = std::find(args.begin(), args.end(), "--max-filesize");
    ASSERT_NE(limit, args.end());
    // The flag must not be the last argument, because the next line reads the one after it.
    ASSERT_NE(limit + 1, args.end());
    EXPECT_EQ(*(limit + 1), std::to_string(KV::max_download_size));
    EXPECT_GE(KV::max_download_size, 1024u * 1024u);
    EXPECT_LE(KV::max_download_size, 16u * 1024u * 1024u);

    const auto folder = juce::File::createTempFile("kvweb");
    ASSERT_TRUE(folder.createDirectory());
    // One reply of exactly the limit and one a single byte longer pin the boundary: a size equal
    // to the limit is still accepted.
    const std::string fits(KV::max_download_size, 'a');
    const std::string too_large = fits + "b";
    ASSERT_TRUE(folder.getChildFile("fits.txt").replaceWithData(fits.data(), fits.size()));
    ASSERT_TRUE(folder.getChildFile("large.txt").replaceWithData(too_large.data(), too_large.size()));
    {
        KVTest::LoopbackWebServer server(folder);
        EXPECT_EQ(KV::download_with_curl(server.url("/fits.txt")).size(), fits.size());
        KVTest::LogCapture log;
        EXPECT_EQ(KV::download_with_curl(server.url("/large.txt")), "");
        EXPECT_EQ(log.starting_with("error|rc=").size(), 1u) << log.text();
    }

    // A reply file that grew past the limit anyway (a server that names no size) is not read whole.
    const auto reply = folder.getChildFile("reply.output").getFullPathName().toStdString();
    ASSERT_TRUE(folder.getChildFile("reply.output").replaceWithData(too_large.data(), too_large.size()));
    {
        KVTest::LogCapture log;
        EXPECT_EQ(KV::read_download_reply(reply), "");
        EXPECT_EQ(log.starting_with("error|curl: the reply in ").size(), 1u) << log.text();
    }
    // The same path, now holding exactly the limit, is read whole, so the refusal above came from
    // the size alone.
    ASSERT_TRUE(folder.getChildFile("reply.output").replaceWithData(fits.data(), fits.size()));
    EXPECT_EQ(KV::read_download_reply(reply), fits);
    EXPECT_EQ(KV::read_download_reply(reply + ".missing"), "");
    folder.deleteRecursively();
}

TEST(Download, WithoutCurlGivesAnEmptyReply)
{
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(KV::download_with_curl("http://127.0.0.1:1/"), "");
    setenv("PATH", path.c_str(), 1);
}

TEST(Download, TheReplyGoesOnlyIntoAFolderOfTheUsersOwn)
{
    // The reply file is made in the user's folder of the shared temporary directory. A folder of that
    // name that another user could have planted (to swap the file for a link before curl writes) is
    // not used: no download, an empty reply and an error line.
    const auto site = juce::File::createTempFile("kvweb");
    ASSERT_TRUE(site.createDirectory());
    site.getChildFile("motd.txt").replaceWithText("Oak arrives on Monday.\n", false, false, "\n");
    KVTest::LoopbackWebServer server(site);

    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a literal.
    char name[] = "/tmp/kvdownload-test.XXXXXX";
    const std::string tmp = mkdtemp(name);
    // Must match the name the program builds: user id 1000 gives "kelvane-1000" below TMPDIR.
    const std::string folder = tmp + "/kelvane-" + std::to_string(geteuid());
    const std::string elsewhere = tmp + "/elsewhere";
    mkdir(elsewhere.c_str(), 0700);
    const char* previous = std::getenv("TMPDIR");
    // The text is copied before setenv replaces it; the pointer serves later only to tell an unset
    // variable from an empty one.
    const std::string previous_tmpdir = previous != nullptr ? previous : "";
    setenv("TMPDIR", tmp.c_str(), 1);

    struct Case
    {
        std::string what;
        std::function<void()> prepare;
        bool used;
    };
    // Each prepare puts something different at the folder's path. The folder open to others
    // belongs to the user, so it is used, but its mode must end up as 0700. chmod follows mkdir
    // there because the umask can strip bits: with 077, mkdir alone would give 0700 and the case
    // would test nothing.
    std::vector<Case> cases = {
        {"a link to a folder of the user's", [&] { symlink(elsewhere.c_str(), folder.c_str()); }, false},
        {"a file", [&] { std::ofstream(folder) << "x"; }, false},
        {"missing", [] {}, true},
        {"open to others", [&] { mkdir(folder.c_str(), 0755); chmod(folder.c_str(), 0755); }, true},
    };
    // Giving a folder to another user takes root's rights, so this case is added only then.
    if (geteuid() == 0)
        cases.push_back({"another user's folder",
                         [&] {
                             mkdir(folder.c_str(), 0700);
                             if (chown(folder.c_str(), 65534, 65534) != 0)
                                 ADD_FAILURE() << "cannot give the folder away";
                         },
                         false});
    for (const auto& c : cases)
    {
        // Removes a link itself and not what it points to, so `elsewhere` outlives the link case;
        // a path that does not exist is no error.
        std::filesystem::remove_all(folder);
        c.prepare();
        KVTest::LogCapture log;
        const auto reply = KV::download_with_curl(server.url("/motd.txt"));
        if (c.used)
        {
            EXPECT_EQ(reply, "Oak arrives on Monday.\n") << c.what;
            struct stat info {};
            // lstat does not follow links, so a link left at this path would fail the directory
            // check.
            ASSERT_EQ(lstat(folder.c_str(), &info), 0) << c.what;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.what << ": the reply file stayed";
        }
        else
        {
            EXPECT_EQ(reply, "") << c.what;
            EXPECT_EQ(log.starting_with("error|curl: no folder for the reply: ").size(), 1u) << c.what << "\n"
                                                                                            << log.text();
            EXPECT_TRUE(log.starting_with("trace|external command:").empty()) << c.what << ": curl was run";
        }
        // Anything in here would have been written through the link.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.what;
    }

    if (previous != nullptr)
        setenv("TMPDIR", previous_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp);
    site.deleteRecursively();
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
    // An old year is stored first, so the check has to replace it for the test to pass.
    KV::config->set_int("check_year_for_closed_days", 2000);
    KV::check_year_for_closed_days();
    const int year = juce::Time::getCurrentTime().getYear();
    EXPECT_EQ(KV::config->get_int("check_year_for_closed_days", 0), year);
    KV::config.reset();
}

TEST(Download, PrivateTemporaryFilesAreNewOwnerOnlyAndRemoved)
{
    char name[] = "/tmp/kvprivate-test.XXXXXX";
    const std::string tmp = mkdtemp(name);
    const char* previous = std::getenv("TMPDIR");
    const std::string previous_tmpdir = previous != nullptr ? previous : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    const std::string folder = tmp + "/kelvane-" + std::to_string(geteuid());

    std::string first_path;
    {
        // Both files exist at the same time, so the second name has to avoid the first.
        KV::PrivateTempFile first(".xml");
        KV::PrivateTempFile second(".xml");
        first_path = first.path();
        EXPECT_NE(first.path(), second.path());
        for (const auto* file : {&first, &second})
        {
            struct stat info {};
            ASSERT_EQ(lstat(file->path().c_str(), &info), 0) << file->path();
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0600u) << file->path();
            EXPECT_EQ(info.st_size, 0);
            // rfind from position 0 can match only at the start, so a result of 0 means the path
            // begins with this prefix.
            EXPECT_EQ(file->path().rfind(folder + "/temp_", 0), 0u) << file->path();
            EXPECT_TRUE(juce::String(file->path()).endsWith(".xml")) << file->path();
        }
        // Gives one file content, so removal is tried on a written file as well as an empty one.
        // The stream closes at the end of the statement.
        std::ofstream(first.path()) << "<deal/>";
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a temporary file stayed";

    // A private folder that is a link is refused: no file is made.
    std::filesystem::remove_all(folder);
    // The link leads to a real folder of the user's own, so being a link is the only ground for
    // refusal.
    symlink(tmp.c_str(), folder.c_str());
    EXPECT_THROW(KV::PrivateTempFile(".xml"), std::runtime_error);

    if (previous != nullptr)
        setenv("TMPDIR", previous_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp);
}
