/*
 * Checks where the log goes, what its records look like, when they reach the disk and which
 * folders are refused, along with the texts that name the program and its user. The fixture gives
 * each of its tests a fresh temporary folder through TMPDIR and works out the log's paths without
 * creating them. A typical test then puts something at the log folder's place, starts the log in a
 * child that inherits the environment, and judges it by exit code, error output and the files left
 * behind. TMPDIR must therefore be set before the child starts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "VtlException.h"

// initialize_logging sets up the process-wide logging core once, so every start-up below runs in a
// child process (a death test that exits on purpose) and the parent looks at what it left behind.
namespace
{
    std::string make_temp_dir()
    {
        std::string pattern = "/tmp/kvlogtest.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }

    // A file that is missing or cannot be opened gives an empty string and no error. The child
    // that polls its own log further down relies on this.
    std::string read_all(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool exists(const std::string& path)
    {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0;
    }

    mode_t mode_of(const std::string& path)
    {
        struct stat info {};
        lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    class LoggingStart : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            tmp = make_temp_dir();
            setenv("TMPDIR", tmp.c_str(), 1);
            // Only the name is formed here and nothing is created: several tests need a link, a
            // file or no folder at all in this place.
            folder = tmp + "/kelvane-" + std::to_string(geteuid());
            log_path = folder + "/kv.log";
        }
        void TearDown() override
        {
            // The chmod comes first because a folder without write permission for its owner would
            // keep rm from emptying it.
            std::system(("chmod -R u+rwx '" + tmp + "' 2>/dev/null; rm -rf '" + tmp + "'").c_str());
            unsetenv("TMPDIR");
        }

        void write_file(const std::string& path, std::size_t size, char fill)
        {
            std::ofstream out(path, std::ios::binary);
            out << std::string(size, fill);
        }

        std::string tmp, folder, log_path;
    };

    // Runs the start-up of a program in a child and exits 0 when it reported success.
    void start_logging_and_exit(const std::string& name)
    {
        const bool ok = KV::initialize_logging(name);
        KV_LOG_WARNING << "disk " << 93 << "% full";
        KV::flush_log();
        // Code 3 tells the parent that the start-up reported failure. The warning above is logged
        // in either case, so the program must be able to go on without its log file.
        std::exit(ok ? 0 : 3);
    }

    std::vector<std::string> lines_of(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
}

TEST(Identity, TextsAndUser)
{
    EXPECT_EQ(KV::get_title_and_version(), "Ostravik Kelvane v7.0.1-2382");
    EXPECT_EQ(KV::get_database_revision(), 99);
    // The day may be padded with a space instead of a zero, the form __DATE__ uses for days below
    // 10.
    EXPECT_TRUE(std::regex_match(KV::get_build_timestamp(), std::regex(R"([A-Z][a-z]{2} [ 0-9]\d \d{4} \d\d:\d\d:\d\d)")))
        << KV::get_build_timestamp();
    const auto user_and_host = KV::get_user_and_host();
    EXPECT_TRUE(std::regex_match(user_and_host, std::regex(R"([^@\s]+@[^@\s]+)"))) << user_and_host;
}

TEST(Logging, FileNameIsPerUserUnderTmpdir)
{
    const auto uid = std::to_string(geteuid());
    setenv("TMPDIR", "/var/tmp/", 1);
    EXPECT_EQ(KV::get_log_filename(), "/var/tmp/kelvane-" + uid + "/kv.log");
    unsetenv("TMPDIR");
    EXPECT_EQ(KV::get_log_filename(), "/tmp/kelvane-" + uid + "/kv.log");
}

TEST_F(LoggingStart, RecordFormatInUtcWithConsoleCopy)
{
    // A clock five hours ahead of UTC: the records must still carry UTC.
    setenv("TZ", "XYZ-5", 1);
    // The C library takes up a changed TZ with tzset. In the POSIX form the sign counts west of
    // UTC, so XYZ-5 lies east: 13:00 UTC is 18:00 there.
    tzset();
    const std::time_t before = std::time(nullptr);
    EXPECT_EXIT(start_logging_and_exit("KV"), ::testing::ExitedWithCode(0),
                "logging for KV initialized to .*\nusername: .*\ndisk 93% full\n");
    unsetenv("TZ");
    tzset();

    EXPECT_EQ(mode_of(folder), 0700u);
    const auto lines = lines_of(read_all(log_path));
    // This must stop the test on a mismatch: the loop below indexes expected, which has five
    // entries, by the number of lines, and lines[0] is read at the end.
    ASSERT_EQ(lines.size(), 5u) << read_all(log_path);

    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6})";
    // The level is right-aligned to eight characters, so "warning" has one space before it and
    // "info" four. The second pattern is the empty line that follows the dashes.
    const std::regex expected[] = {
        std::regex(stamp + "   trace  - -------------------------------"),
        std::regex(""),
        std::regex(stamp + "    info  - logging for KV initialized to " + log_path + " for Ostravik Kelvane v7\\.0\\.1-2382"),
        std::regex(stamp + "    info  - username: .+@.+"),
        std::regex(stamp + " warning  - disk 93% full"),
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], expected[i])) << "line " << i << ": \"" << lines[i] << '"';

    std::tm utc{};
    gmtime_r(&before, &utc);
    char hour[4];
    std::strftime(hour, sizeof hour, "%H", &utc);
    // The child may log just after the hour changes: begun at 13:59:59, it may write 14. So the
    // hour before and the hour after are both accepted.
    const std::time_t after = std::time(nullptr);
    std::tm utc_after{};
    gmtime_r(&after, &utc_after);
    char hour_after[4];
    std::strftime(hour_after, sizeof hour_after, "%H", &utc_after);
    const std::string logged_hour = lines[0].substr(11, 2);
    EXPECT_TRUE(logged_hour == hour || logged_hour == hour_after) << lines[0] << " vs UTC hour " << hour;
}

TEST_F(LoggingStart, TruncatesOnlyAboveTwoMebibytes)
{
    // 0x200000 is 2097152 bytes, exactly 2 MiB, and is kept. One byte more is truncated, and the
    // rounded size in the notice still reads 2.00 MiB.
    struct
    {
        std::size_t size;
        bool truncated;
    } cases[] = {{0x200000, false}, {0x200001, true}};
    for (const auto& c : cases)
    {
        mkdir(folder.c_str(), 0700);
        write_file(log_path, c.size, 'x');
        EXPECT_EXIT(start_logging_and_exit("KV-Admin"), ::testing::ExitedWithCode(0), "");
        const auto text = read_all(log_path);
        if (c.truncated)
        {
            const std::string head = "truncating previous log file; size was 2.00 MiB\r\n"
                                     "-----------------------------------------------\r\n";
            EXPECT_EQ(text.substr(0, head.size()), head) << "size " << c.size;
            EXPECT_LT(text.size(), 2000u) << "size " << c.size;
        }
        else
        {
            // A kept log is appended to, so its old bytes still stand at the front.
            EXPECT_EQ(text.substr(0, c.size), std::string(c.size, 'x')) << "size " << c.size;
        }
        EXPECT_NE(text.find("logging for KV-Admin initialized"), std::string::npos) << "size " << c.size;
        std::remove(log_path.c_str());
    }
}

TEST_F(LoggingStart, UnusableFolderDisablesFileLogging)
{
    // Each way the per-user folder can be unusable: the temporary folder is a file, the folder is a
    // link planted by someone (here to a folder of our own), or it is not a directory.
    const std::string elsewhere = tmp + "/elsewhere";
    mkdir(elsewhere.c_str(), 0700);
    struct
    {
        const char* what;
        std::function<void()> prepare;
        std::string tmpdir;
    } cases[] = {
        {"temporary folder is a file", [&] { write_file(tmp + "/plain", 1, 'x'); }, tmp + "/plain"},
        {"folder is a symbolic link", [&] { symlink(elsewhere.c_str(), folder.c_str()); }, tmp},
        {"folder is a file", [&] { write_file(folder, 1, 'x'); }, tmp},
    };
    for (const auto& c : cases)
    {
        // Clears what the case before put there. unlink removes a link and not its target, so
        // elsewhere survives; in the first round there is nothing to remove.
        unlink(folder.c_str());
        c.prepare();
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        EXPECT_EXIT(start_logging_and_exit("KV"), ::testing::ExitedWithCode(3),
                    "ERROR!  Failed to open or use \".*/kv.log\" for log output -- file logging will be disabled")
            << c.what;
        EXPECT_FALSE(exists(c.tmpdir + "/kelvane-" + std::to_string(geteuid()) + "/kv.log")) << c.what;
        EXPECT_FALSE(exists(elsewhere + "/kv.log")) << c.what;
    }
}

TEST_F(LoggingStart, TheLogIsOfferedOnlyFromAFolderThatPassesTheCheck)
{
    const std::string elsewhere = tmp + "/elsewhere";
    mkdir(elsewhere.c_str(), 0755);
    write_file(elsewhere + "/kv.log", 10, 'x');
    struct
    {
        const char* what;
        std::function<void()> prepare;
        bool offered;
    } cases[] = {
        {"a link to someone's folder", [&] { symlink(elsewhere.c_str(), folder.c_str()); }, false},
        {"a file", [&] { write_file(folder, 1, 'x'); }, false},
        {"missing", [] {}, true},
        {"open to others", [&] { mkdir(folder.c_str(), 0755); chmod(folder.c_str(), 0755); }, true},
        {"another user's folder",
         [&] {
             // Giving a folder away needs root. For an ordinary user it stays their own, so the
             // expectation below turns to offered.
             mkdir(folder.c_str(), 0700);
             if (geteuid() == 0 && chown(folder.c_str(), 65534, 65534) != 0)
                 ADD_FAILURE() << "cannot give the folder away";
         },
         geteuid() != 0},
    };
    for (const auto& c : cases)
    {
        // With no slash at the end, rm removes the link itself, so the folder it points to keeps
        // its kv.log.
        std::system(("rm -rf '" + folder + "'").c_str());
        c.prepare();
        std::string why = "untouched";
        const auto path = KV::get_checked_log_filename(&why);
        if (c.offered)
        {
            EXPECT_EQ(path, log_path) << c.what;
            // The check also acts: a missing folder has been created and an open one closed to
            // others, both ending at 0700.
            EXPECT_EQ(mode_of(folder), 0700u) << c.what;
        }
        else
        {
            EXPECT_EQ(path, "") << c.what;
            EXPECT_NE(why.find(folder), std::string::npos) << c.what << ": " << why;
        }
    }
}

TEST_F(LoggingStart, FolderOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    mkdir(folder.c_str(), 0777);
    // If chown failed, the folder would still be our own and a successful start-up would be right,
    // so the test stops here.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EXIT(start_logging_and_exit("KV"), ::testing::ExitedWithCode(3), "ERROR!  Failed to open or use");
    EXPECT_FALSE(exists(log_path));
}

TEST_F(LoggingStart, OpenFolderIsClosedToOthers)
{
    mkdir(folder.c_str(), 0755);
    // The umask can cut down the mode given to mkdir. chmod makes sure the folder really is open,
    // or the test might pass with nothing to close.
    chmod(folder.c_str(), 0755);
    EXPECT_EXIT(start_logging_and_exit("KV"), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(LoggingStart, FailureSinkWritesTheDescriptionAtError)
{
    auto child = []
    {
        KV::initialize_logging("KV");
        KV::ScopedBoxResponder boxes;
        Vtl::Exception failure("KV::OrderTab::save", "/src/order/OrderTab.cpp", 120, "disk full");
        KV::log_and_show_exception(&failure, "/src/order/OrderTab.cpp", 130);
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    const auto text = read_all(log_path);
    const auto at = text.find("   error  - ");
    // Both searches below begin at this position, so the description and the function name must
    // stand after the error level and not in an earlier record.
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("disk full", at), std::string::npos) << text;
    EXPECT_NE(text.find("KV::OrderTab::save", at), std::string::npos) << text;
}

// The file is no longer written record by record: what must still be on disk, and when. The child checks
// its own file (a crash or a kill would find what it finds) and says by its exit code what was missing.
TEST_F(LoggingStart, RecordsReachTheFileAtAWarningAndSoonWithoutOne)
{
    // Each exit code names the step that failed: 3 the start-up, 4 the ordinary record, 5 the
    // warning or the record before it, 6 the error from the thread.
    auto child = [this]
    {
        if (!KV::initialize_logging("KV"))
            std::_Exit(3);
        // Without a flush call of its own, an ordinary record still reaches the file (within a tenth
        // of a second; the bound here is generous for a loaded machine).
        KV_LOG_INFO << "an ordinary record";
        bool arrived = false;
        // 3000 rounds of 10 ms bound the wait to about 30 seconds; the loop ends as soon as the
        // record shows.
        for (int i = 0; i < 3000 && !arrived; ++i)
        {
            arrived = read_all(log_path).find("an ordinary record") != std::string::npos;
            if (!arrived)
                usleep(10000);
        }
        if (!arrived)
            std::_Exit(4);
        // A warning takes the records before it to the file at once.
        KV_LOG_DEBUG << "a record just before the warning";
        KV_LOG_WARNING << "a warning";
        // Read once, with no waiting: the warning's own call must have written both records before
        // it returned.
        const auto text = read_all(log_path);
        if (text.find("a record just before the warning") == std::string::npos || text.find("a warning") == std::string::npos)
            std::_Exit(5);
        // And an error, from another thread.
        std::thread([] { KV_LOG_ERROR << "an error on a thread"; }).join();
        // The join means that the error call has returned, so here too a single read has to find
        // the record.
        if (read_all(log_path).find("an error on a thread") == std::string::npos)
            std::_Exit(6);
        // Leaves without the exit's flush, as a killed program does.
        std::_Exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// A program's last records are on disk when it exits normally, without a flush call of its own.
TEST_F(LoggingStart, TheExitWritesTheLastRecords)
{
    auto child = []
    {
        KV::initialize_logging("KV");
        KV_LOG_INFO << "the last record";
        // std::exit, unlike the _Exit of the test above, runs the exit handlers and destroys
        // static objects, which gives the log its chance to write what it still holds.
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_NE(read_all(log_path).find("    info  - the last record"), std::string::npos) << read_all(log_path);
}
