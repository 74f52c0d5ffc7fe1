// kv as a whole process under the virtual display: start and stop, an unreachable server, a database
// of another revision. Boxes are answered through the dialog layer (KV_BOX_ANSWERS).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <juce_core/juce_core.h>
#include <pqxx/pqxx>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "PrivateCluster.h"

namespace
{
    using namespace std::chrono_literals;

    class KvProcessTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            home = juce::File::createTempFile("kvhome");
            ASSERT_TRUE(home.createDirectory());
            setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
            setenv("TMPDIR", home.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
            ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
            KVTest::keep_kv_off_the_network();
        }

        void TearDown() override
        {
            home.deleteRecursively();
        }

        void write_settings(const std::string& host, const std::string& port, const std::string& user,
                            const std::string& password, const std::string& ca_file = "")
        {
            KVTest::write_kv_settings(settings_file(), host, port, user, password, ca_file);
        }

        void write_settings(const KVTest::PrivateCluster& cluster)
        {
            write_settings(cluster.get("HOST"), cluster.get("PORT"), cluster.get("USER"), cluster.get("PASSWORD"),
                           cluster.get("SSLROOTCERT"));
        }

        juce::File settings_file() const { return home.getChildFile("config/Kelvane/Ostravik.xml"); }

        void set_setting(const std::string& name, const std::string& value)
        {
            auto settings = juce::XmlDocument::parse(settings_file());
            ASSERT_NE(settings, nullptr);
            for (auto* v : settings->getChildIterator())
                if (v->getStringAttribute("name") == juce::String(name))
                    v->setAttribute("val", juce::String(value));
            ASSERT_TRUE(settings->writeTo(settings_file()));
        }

        /// Waits for kv to end and returns its exit code; one that hangs is killed after two minutes.
        static int wait_for_end(KV::ChildProcess& kv)
        {
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            return kv.wait([deadline] { return std::chrono::steady_clock::now() > deadline; });
        }

        /// Like wait_for_end, for a kv that may no longer heed a termination request: it is killed.
        static int wait_for_end_or_kill(KV::ChildProcess& kv)
        {
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            const int pid = kv.process_id();
            return kv.wait([deadline, pid] {
                if (std::chrono::steady_clock::now() <= deadline)
                    return false;
                ::kill(pid, SIGKILL);
                return true;
            });
        }

        /// A window of `kv`'s own process titled exactly `title`.
        static bool has_window(const KV::ChildProcess& kv, const std::string& title)
        {
            // Both conditions: xdotool matches either of them by default.
            return KVTest::run_program("xdotool", {"search", "--all", "--pid", std::to_string(kv.process_id()), "--name",
                                                   "^" + title + "$"})
                   == 0;
        }

        /// Whether kv has ended (and waits to be waited for).
        static bool has_ended(const KV::ChildProcess& kv)
        {
            std::ifstream stat("/proc/" + std::to_string(kv.process_id()) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto name_end = line.rfind(')');
            return name_end == std::string::npos || line.compare(name_end, 3, ") Z") == 0;
        }

        std::string log_text() const
        {
            return juce::File(home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log"))
                .loadFileAsString()
                .toStdString();
        }

        /// Runs kv to its end (bounded) and returns its exit code.
        int run_kv(const std::string& box_answers)
        {
            setenv("KV_BOX_ANSWERS", box_answers.c_str(), 1);
            KV::ChildProcess kv;
            EXPECT_EQ(kv.start(KV_BINARY), 0);
            return wait_for_end(kv);
        }

        juce::File home;
    };

    /// Holds back every insert into the order history (kv's stop and crash rows) until released, as a
    /// server that stopped answering would: the statement waits.
    class HistoryLock
    {
    public:
        explicit HistoryLock(const KVTest::PrivateCluster& cluster)
            : cluster(cluster), connection(cluster.get("CONNINFO")), work(connection)
        {
            work.exec("LOCK TABLE kelvane.order_history IN SHARE MODE");
        }

        /// Whether a statement of kv waits for the lock.
        bool kv_waits() const
        {
            pqxx::connection c(cluster.get("CONNINFO"));
            return pqxx::nontransaction(c)
                       .exec1("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'kv' AND "
                              "wait_event_type = 'Lock'")[0]
                       .as<int>()
                   > 0;
        }

        void release() { work.commit(); }

    private:
        const KVTest::PrivateCluster& cluster;
        pqxx::connection connection;
        pqxx::work work;
    };

    std::vector<std::string> running_rows(const KVTest::PrivateCluster& cluster)
    {
        pqxx::connection c(cluster.get("CONNINFO"));
        pqxx::nontransaction t(c);
        std::vector<std::string> rows;
        for (const auto& row : t.exec("SELECT description FROM kelvane.order_history WHERE event = 'running' "
                                      "ORDER BY id"))
            rows.push_back(row[0].as<std::string>());
        return rows;
    }

}

TEST_F(KvProcessTest, StartsShowsItsWindowAndStopsCleanlyOnTerminationOrInterrupt)
{
    KVTest::PrivateCluster cluster;
    write_settings(cluster);
    // Any box would take its first button instead of waiting; none is expected.
    setenv("KV_BOX_ANSWERS", "-=-", 1);

    const std::vector<std::pair<int, std::string>> signals = {
        {SIGTERM, "\"software termination/kill\" [signal #15]"},
        {SIGINT, "\"interrupt\" [signal #2]"},
    };
    std::vector<std::string> expected;
    for (const auto& [signal_number, text] : signals)
    {
        SCOPED_TRACE(text);
        home.getChildFile("tmp").deleteRecursively();
        ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
        KV::ChildProcess kv;
        ASSERT_EQ(kv.start(KV_BINARY), 0);
        // Other tests show windows of the same title meanwhile: this one must belong to our process.
        const bool shown = KVTest::wait_for(
            [&] {
                return log_text().find("main window shown") != std::string::npos
                       && has_window(kv, "Ostravik Kelvane v7.0.1-2382 - " + cluster.get("HOST"));
            },
            120s);
        EXPECT_TRUE(shown) << log_text();

        ::kill(kv.process_id(), signal_number);
        EXPECT_EQ(wait_for_end(kv), 0) << log_text();
        const auto log = log_text();
        EXPECT_NE(log.find("signal handler called for " + text + "; quitting"), std::string::npos) << log;
        // The log names who asked: a request nobody meant to send can be traced.
        EXPECT_NE(log.find("the stop request came from process " + std::to_string(::getpid())), std::string::npos)
            << log;
        EXPECT_NE(log.find("exiting main() with rc=0"), std::string::npos) << log;
        EXPECT_EQ(log.find("Kelvane problem detected!"), std::string::npos) << log;
        expected.insert(expected.end(), {"starting KV v7.0.1-2382", "caught signal " + text + " in KV v7.0.1-2382",
                                         "stopping KV v7.0.1-2382"});
    }
    EXPECT_EQ(running_rows(cluster), expected);
}

TEST_F(KvProcessTest, TerminationWhileTheFirstStartAsksForSettingsEndsTheProgram)
{
    KVTest::PrivateCluster cluster;
    write_settings(cluster);
    set_setting("ShowConfig", "1");
    setenv("KV_BOX_ANSWERS", "-=-", 1);

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    // The settings window carries the bare title; the main window's adds the server.
    EXPECT_TRUE(KVTest::wait_for([&] { return has_window(kv, "Ostravik Kelvane v7.0.1-2382"); }, 120s))
        << log_text();
    ::kill(kv.process_id(), SIGTERM);
    EXPECT_EQ(wait_for_end(kv), 0) << log_text();

    // No second connection, no caches, no main window.
    const auto log = log_text();
    EXPECT_EQ(log.find("creating the main window"), std::string::npos) << log;
    EXPECT_EQ(running_rows(cluster),
              (std::vector<std::string>{"starting KV v7.0.1-2382",
                                        "caught signal \"software termination/kill\" [signal #15] in KV v7.0.1-2382",
                                        "stopping KV v7.0.1-2382"}));
}

TEST_F(KvProcessTest, AFailedStartShowsItsFailureBoxBeforeEndingWithCodeTwo)
{
    KVTest::PrivateCluster cluster;
    {
        // The main window's search for problem orders fails.
        pqxx::connection c(cluster.get("CONNINFO"));
        pqxx::work w(c);
        w.exec("ALTER TABLE kelvane.orders RENAME COLUMN status_changed TO status_changed_renamed");
        w.commit();
    }
    write_settings(cluster);
    // Real boxes: the failure box must reach the screen although the start-up is over.
    unsetenv("KV_BOX_ANSWERS");

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    const bool box_shown =
        KVTest::wait_for([&] { return has_window(kv, "Kelvane problem detected!"); }, 120s);
    EXPECT_TRUE(box_shown) << log_text();
    // The box waits for its reader; a termination request closes it.
    ::kill(kv.process_id(), SIGTERM);
    EXPECT_EQ(wait_for_end(kv), 2) << log_text();
    EXPECT_EQ(running_rows(cluster).back(), "abnormal stopping of KV v7.0.1-2382 (rc=2)");
}

TEST_F(KvProcessTest, UnreachableServerAndCancelEndsWithCodeOne)
{
    // Nothing listens on port 1 of the loopback address: the connection is refused at once.
    write_settings("127.0.0.1", "1", "nobody", "nothing");
    EXPECT_EQ(run_kv("Cannot Connect To The Database=Cancel"), 1);

    const auto log = log_text();
    EXPECT_NE(log.find("box \"Cannot Connect To The Database\""), std::string::npos) << log;
    // The next start opens the settings window first.
    const auto settings = juce::XmlDocument::parse(settings_file());
    ASSERT_NE(settings, nullptr);
    bool show_config = false;
    for (auto* v : settings->getChildIterator())
        if (v->getStringAttribute("name") == "ShowConfig")
            show_config = v->getStringAttribute("val") == "1";
    EXPECT_TRUE(show_config);
}

// A settings file kv cannot read is said (the file and why) before the built-in server is tried, and
// Cancel in "Cannot Connect To The Database" leaves it as it was, with a copy beside it.
TEST_F(KvProcessTest, AnUnreadableSettingsFileIsSaidAndCancelLeavesItAsItWas)
{
    const std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"DatabaseIpAddress\" val=\"127.0.0.1\"/>\n"
                              "  <VALUE name=\"DatabaseTcpPort\" val=\"1\"/>\n</PROPERTIES>\n";
    struct
    {
        const char* what;
        std::string content;  // nothing: a folder in the file's place
        const char* why;
    } cases[] = {{"cut short", whole.substr(0, whole.size() / 2), "could not be read: it is no complete XML document"},
                 {"garbage", "\x01\x02 garbage <<<", "could not be read: it holds no XML document"},
                 {"a folder", {}, "could not be read: it is a folder, not a file"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = settings_file();
        file.getParentDirectory().deleteRecursively();
        home.getChildFile("tmp").deleteRecursively();
        ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
        const bool folder = c.content.empty();
        if (folder)
            ASSERT_TRUE(file.createDirectory());
        else
        {
            ASSERT_TRUE(file.getParentDirectory().createDirectory());
            ASSERT_TRUE(file.replaceWithData(c.content.data(), c.content.size()));
        }

        EXPECT_EQ(run_kv("Cannot Connect To The Database=Cancel"), 1);
        const auto log = log_text();
        EXPECT_NE(log.find("box \"The Settings File Could Not Be Read\""), std::string::npos) << log;
        EXPECT_NE(log.find(file.getFullPathName().toStdString() + " " + c.why), std::string::npos) << log;
        EXPECT_LT(log.find("box \"The Settings File Could Not Be Read\""), log.find("box \"Cannot Connect To The Database\""))
            << log;
        if (folder)
        {
            EXPECT_TRUE(file.isDirectory());
            continue;
        }
        juce::MemoryBlock after, copy;
        ASSERT_TRUE(file.loadFileAsData(after));
        EXPECT_EQ(after.toString().toStdString(), juce::String(c.content).toStdString()) << "nothing written over it";
        ASSERT_TRUE(file.getSiblingFile("Ostravik.unreadable.xml").loadFileAsData(copy));
        EXPECT_TRUE(copy == after) << "the copy is the file as it was";
    }
}

namespace
{
    /// A shared-memory segment as /proc/sysvipc/shm lists it.
    struct Segment
    {
        int id = -1;
        /// The permissions and the state bits (SHM_DEST: marked for removal).
        unsigned mode = 0;
    };

    /// The shared-memory segments that process `pid` made and that still exist.
    std::vector<Segment> segments_made_by(int pid)
    {
        std::ifstream table("/proc/sysvipc/shm");
        std::string line;
        std::getline(table, line);
        std::vector<Segment> found;
        while (std::getline(table, line))
        {
            // key shmid perms size cpid ...
            std::istringstream fields(line);
            std::string key, perms;
            unsigned long long size = 0;
            Segment segment;
            int creator = 0;
            if (fields >> key >> segment.id >> perms >> size >> creator && creator == pid)
            {
                segment.mode = static_cast<unsigned>(std::stoul(perms, nullptr, 8));
                found.push_back(segment);
            }
        }
        return found;
    }
}

// kv draws its windows through shared-memory images of the X server: another user can read none of
// them while kv runs, and none is left however kv ends, asked to stop at the "Cannot Connect To The
// Database" box or killed.
TEST_F(KvProcessTest, WindowImagesArePrivateAndGoneWhenKvEnds)
{
    // Nothing listens on port 1 of the loopback address: kv asks at once.
    write_settings("127.0.0.1", "1", "nobody", "nothing");
    unsetenv("KV_BOX_ANSWERS");
    for (const int signal : {SIGTERM, SIGKILL})
    {
        SCOPED_TRACE(signal);
        KV::ChildProcess kv;
        ASSERT_EQ(kv.start(KV_BINARY), 0);
        const int pid = kv.process_id();
        // The box has been drawn once an image of kv's exists.
        ASSERT_TRUE(KVTest::wait_for(
            [&] { return has_window(kv, "Cannot Connect To The Database") && !segments_made_by(pid).empty(); }, 120s))
            << log_text();
        for (const auto& segment : segments_made_by(pid))
        {
            EXPECT_EQ(segment.mode & 0777u, 0600u) << "segment " << segment.id;
            // The system removes it once neither kv nor the X server has it attached.
            EXPECT_NE(segment.mode & static_cast<unsigned>(SHM_DEST), 0u) << "segment " << segment.id;
        }
        ::kill(pid, signal);
        wait_for_end(kv);
        // The X server lets go of kv's images as it closes kv's connection.
        EXPECT_TRUE(KVTest::wait_for([&] { return segments_made_by(pid).empty(); }, 60s))
            << segments_made_by(pid).size() << " segments left";
        for (const auto& segment : segments_made_by(pid))
            ::shmctl(segment.id, IPC_RMID, nullptr);
    }
}

TEST_F(KvProcessTest, ADisplayThatCannotBeOpenedIsNamedAndNothingIsRecorded)
{
    KVTest::PrivateCluster cluster;
    write_settings(cluster);
    setenv("KV_BOX_ANSWERS", "-=-", 1);
    // No X server listens on display 64999; the display the tests run on comes back afterwards.
    const std::string shared_display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":64999", 1);
    KV::ChildProcess kv;
    const int started = kv.start(KV_BINARY);
    if (shared_display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", shared_display.c_str(), 1);
    ASSERT_EQ(started, 0);
    EXPECT_EQ(wait_for_end(kv), 2) << log_text();

    const auto log = log_text();
    EXPECT_NE(log.find("cannot open the display \":64999\" (DISPLAY); the program needs a graphical display"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("exiting main() with rc=2"), std::string::npos) << log;
    // It stops before it connects: no start row without a window.
    EXPECT_EQ(running_rows(cluster), std::vector<std::string>{});
}

TEST_F(KvProcessTest, RevisionMismatchAndQuitEndsWithCodeOne)
{
    KVTest::PrivateCluster cluster;
    {
        pqxx::connection c(cluster.get("CONNINFO"));
        pqxx::work w(c);
        w.exec("INSERT INTO kelvane.history (username, kv_version, db_version, note) "
               "VALUES ('dba', '7.0.0', 98, 'older schema')");
        w.commit();
    }
    write_settings(cluster);
    EXPECT_EQ(run_kv("Version Number Mismatch=Quit"), 1);
    const auto log = log_text();
    EXPECT_NE(log.find("box \"Version Number Mismatch\": The database on the server is revision 98"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("exiting due to database version mismatch"), std::string::npos);
    EXPECT_EQ(running_rows(cluster), std::vector<std::string>{"starting KV v7.0.1-2382"});
}

TEST_F(KvProcessTest, AHostNameThatDoesNotResolveAsksAndOpensTheSettingsWindow)
{
    struct Case
    {
        const char* name;
        bool settings_file;  // else a first start: the default server name does not resolve either
    } cases[] = {{"first start", false}, {"mistyped name saved with ShowConfig off", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        home.getChildFile("tmp").deleteRecursively();
        ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
        settings_file().deleteFile();
        if (c.settings_file)
            write_settings("no-such-host.invalid", "5432", "nobody", "nothing");
        setenv("KV_BOX_ANSWERS", "Cannot Connect To The Database=Try Again", 1);

        KV::ChildProcess kv;
        ASSERT_EQ(kv.start(KV_BINARY), 0);
        const auto settings_window_shown = [&] { return has_window(kv, "Ostravik Kelvane v7.0.1-2382"); };
        // Asked once only: a window of another test that goes away while xdotool walks the display's
        // tree makes that one search fail.
        bool shown = false;
        KVTest::wait_for([&] { return (shown = settings_window_shown()) || has_ended(kv); }, 120s);
        EXPECT_TRUE(shown) << log_text();
        ::kill(kv.process_id(), SIGTERM);
        EXPECT_EQ(wait_for_end(kv), 0) << log_text();
        const auto log = log_text();
        EXPECT_NE(log.find("Failed DNS lookup (rc="), std::string::npos) << log;
        EXPECT_NE(log.find("box \"Cannot Connect To The Database\""), std::string::npos) << log;
    }
}

TEST_F(KvProcessTest, QuittingWhileTheGreetingFadesOutEndsCleanly)
{
    KVTest::PrivateCluster cluster;
    write_settings(cluster);
    set_setting("ShowGreetingMessage", "1");
    setenv("KV_BOX_ANSWERS", "-=-", 1);

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return log_text().find("welcome message: ") != std::string::npos; }, 120s))
        << log_text();
    // The greeting's bubble shows for 60 s from about now, then fades out.
    const auto greeted = std::chrono::steady_clock::now();

    // The stop request's history row waits behind the lock, and the message thread with it, until the
    // bubble's time is over: its fade-out then begins in the same pass of the message loop that quits.
    HistoryLock lock(cluster);
    ::kill(kv.process_id(), SIGTERM);
    ASSERT_TRUE(KVTest::wait_for([&] { return lock.kv_waits(); }, 60s)) << log_text();
    std::this_thread::sleep_until(greeted + 65s);
    lock.release();

    EXPECT_EQ(wait_for_end(kv), 0) << log_text();
    EXPECT_NE(log_text().find("exiting main() with rc=0"), std::string::npos) << log_text();
    EXPECT_EQ(running_rows(cluster),
              (std::vector<std::string>{"starting KV v7.0.1-2382",
                                        "caught signal \"software termination/kill\" [signal #15] in KV v7.0.1-2382",
                                        "stopping KV v7.0.1-2382"}));
}

TEST_F(KvProcessTest, ASecondStopRequestEndsTheProgramWhileTheFirstWaitsForTheServer)
{
    KVTest::PrivateCluster cluster;
    write_settings(cluster);
    setenv("KV_BOX_ANSWERS", "-=-", 1);
    const std::vector<std::pair<int, std::string>> signals = {
        {SIGTERM, "\"software termination/kill\" [signal #15]"},
        {SIGINT, "\"interrupt\" [signal #2]"},
    };
    for (const auto& [signal_number, text] : signals)
    {
        SCOPED_TRACE(text);
        home.getChildFile("tmp").deleteRecursively();
        ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
        KV::ChildProcess kv;
        ASSERT_EQ(kv.start(KV_BINARY), 0);
        ASSERT_TRUE(KVTest::wait_for([&] { return log_text().find("main window shown") != std::string::npos; }, 120s))
            << log_text();

        HistoryLock lock(cluster);
        ::kill(kv.process_id(), signal_number);
        ASSERT_TRUE(KVTest::wait_for([&] { return lock.kv_waits(); }, 60s)) << log_text();
        ::kill(kv.process_id(), signal_number);
        // Ends while the server still keeps it waiting (two minutes at most, else it is killed).
        EXPECT_EQ(wait_for_end_or_kill(kv), 128 + signal_number) << log_text();
        EXPECT_NE(log_text().find("second stop request " + text + ": ending at once"), std::string::npos)
            << log_text();
        lock.release();
    }
}

TEST_F(KvProcessTest, AFaultWhoseReportHangsEndsWithTheFaultsOwnSignal)
{
    KVTest::PrivateCluster cluster;
    write_settings(cluster);
    setenv("KV_BOX_ANSWERS", "-=-", 1);
    // No core file of kv's end in the test's folder.
    const rlimit no_core{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return log_text().find("main window shown") != std::string::npos; }, 120s))
        << log_text();
    HistoryLock lock(cluster);
    // A fault of the main thread (the signal handler's watcher reports it); its history row hangs.
    ASSERT_EQ(::syscall(SYS_tgkill, kv.process_id(), kv.process_id(), SIGSEGV), 0);
    EXPECT_EQ(wait_for_end_or_kill(kv), 128 + SIGSEGV) << log_text();
    EXPECT_NE(log_text().find("signal handler called for \"segfault\" [signal #11]"), std::string::npos)
        << log_text();
    lock.release();
}
