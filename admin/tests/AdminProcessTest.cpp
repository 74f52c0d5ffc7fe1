// kv-admin as a whole process on the virtual display: its start and stop rows, its window over the
// sample data (photographed; the picture stays in the build folder) and its start without a server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include <juce_graphics/juce_graphics.h>
#include <pqxx/pqxx>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "PrivateCluster.h"

namespace
{
    using namespace std::chrono_literals;

    const std::string window_prefix = "Ostravik Kelvane v7.0.1-2382 - ";

    // Points the home, config and temp variables at a fresh directory for each test, so the
    // settings a test writes and the log it reads are its own.
    class AdminProcessTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Variables that are unset get no entry in `saved`; `TearDown` relies on that to unset
            // them again instead of leaving them empty.
            for (const char* name : {"HOME", "XDG_CONFIG_HOME", "TMPDIR"})
                if (const char* value = std::getenv(name))
                    saved[name] = value;
            // This yields only an unused name; the directory itself is made on the next line.
            home = juce::File::createTempFile("kvadmin");
            ASSERT_TRUE(home.createDirectory());
            setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
            setenv("TMPDIR", home.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
            ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
        }
        void TearDown() override
        {
            home.deleteRecursively();
            for (const char* name : {"HOME", "XDG_CONFIG_HOME", "TMPDIR"})
            {
                if (saved.count(name) != 0)
                    setenv(name, saved[name].c_str(), 1);
                else
                    unsetenv(name);
            }
        }

        juce::File settings_file() const { return home.getChildFile("config/Kelvane/Ostravik.xml"); }

        std::string log_text() const
        {
            // The folder carries the effective user id, so for user 1000 it is
            // tmp/kelvane-1000/kv.log. The file is read afresh on each call, and a missing file
            // gives an empty string, not an error.
            return home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log")
                .loadFileAsString()
                .toStdString();
        }

        /// Whether a window of exactly this title is on the display.
        static bool window_shown(const std::string& title)
        {
            // xdotool reads the name as a regular expression and exits with 0 once a window
            // matches; the anchors keep a longer title from counting.
            return KVTest::run_program("xdotool", {"search", "--name", "^" + title + "$"}) == 0;
        }

        /// Ends kv-admin the way the system asks a program to quit, and returns its exit code.
        static int interrupt(KV::ChildProcess& admin)
        {
            ::kill(admin.process_id(), SIGINT);
            return admin.wait();
        }

        juce::File home;
        std::map<std::string, std::string> saved;
    };
}

TEST_F(AdminProcessTest, StartsRecordsItsRunAndShowsItsWindow)
{
    // Declared before the child process, so that on an early return from a failed assertion the
    // child object is destroyed first and the cluster after it.
    KVTest::PrivateCluster cluster;
    KVTest::write_kv_settings(settings_file(), cluster.get("HOST"), cluster.get("PORT"), cluster.get("USER"),
                              cluster.get("PASSWORD"), cluster.get("SSLROOTCERT"));
    // A child gets its environment when it starts, so this must be set before `start()`.
    setenv("KV_BOX_ANSWERS", "-=-", 1);

    KV::ChildProcess admin;
    ASSERT_EQ(admin.start(KV_ADMIN_BINARY), 0);
    // The title ends in the host from the settings file, so finding it also shows that the program
    // read those settings.
    ASSERT_TRUE(KVTest::wait_for([&] { return window_shown(window_prefix + cluster.get("HOST")); }, 90s))
        << log_text();
    // Let the window paint itself before the picture is taken.
    std::this_thread::sleep_for(1500ms);
    const auto shot = juce::File(SCREENSHOT_DIR).getChildFile("kv-admin.png");
    // A picture left by an earlier run must not be mistaken for this one when it is loaded below.
    shot.deleteFile();
    // Capturing the root window makes pixel positions in the picture equal to screen positions,
    // which the geometry checks below depend on.
    ASSERT_EQ(KVTest::run_program("import", {"-window", "root", shot.getFullPathName().toStdString()}), 0);
    // The program has to be gone before the rows are read, as the stopping row is expected among
    // them.
    EXPECT_EQ(interrupt(admin), 0);

    pqxx::connection c(cluster.get("CONNINFO"));
    pqxx::nontransaction t(c);
    std::vector<std::string> rows;
    for (const auto& row : t.exec("SELECT description FROM kelvane.order_history WHERE event='running' ORDER BY id"))
        rows.push_back(row[0].c_str());
    EXPECT_EQ(rows, (std::vector<std::string>{"starting KV-Admin v7.0.1-2382", "stopping KV-Admin v7.0.1-2382"}));
    // An empty log would pass the next check, so this one first makes sure that something was
    // logged.
    EXPECT_NE(log_text().find("KV-Admin"), std::string::npos);
    EXPECT_EQ(log_text().find("box \""), std::string::npos) << "no box was expected";

    // Without a window manager the window has no frame: 95 % by 70 % of the screen, centred.
    const auto image = juce::ImageFileFormat::loadFrom(shot);
    ASSERT_TRUE(image.isValid()) << shot.getFullPathName();
    // On a 1024x768 screen this gives a width of 972 and a height of 537, hence left 26 and top
    // 115, the fractions being cut off.
    const int width = static_cast<int>(image.getWidth() * 0.95);
    const int height = static_cast<int>(image.getHeight() * 0.70);
    const int left = (image.getWidth() - width) / 2;
    const int top = (image.getHeight() - height) / 2;
    const auto black = juce::Colours::black.getARGB();
    // Three pixels outside the edge leave room for rounding; a window wider or lower than expected
    // would cover these points.
    EXPECT_EQ(image.getPixelAt(left - 3, top + height / 2).getARGB(), black) << "left of the window";
    EXPECT_EQ(image.getPixelAt(left + width / 2, top + height + 3).getARGB(), black) << "below the window";
    // The empty table of the first tab is one colour across its width, and not the bare screen's.
    const auto table = image.getPixelAt(left + width / 2, top + height / 2).getARGB();
    // Without this, a bare black screen would pass the one-colour scan that follows.
    EXPECT_NE(table, black);
    for (int x = left + 10; x < left + width - 10; x += 10)
        ASSERT_EQ(image.getPixelAt(x, top + height / 2).getARGB(), table) << "at x=" << x - left;
    // The tab bar along the top holds captions: more than two colours there.
    std::set<juce::uint32> colours;
    // Scans the left half of a strip twelve pixels high; a strip without captions would give
    // hardly more than its background colour.
    for (int x = left; x < left + width / 2; ++x)
        for (int y = top + 8; y < top + 20; ++y)
            colours.insert(image.getPixelAt(x, y).getARGB());
    EXPECT_GT(colours.size(), 2u);
}

TEST_F(AdminProcessTest, ATerminationRequestEndsThroughShutdownAndIsLogged)
{
    KVTest::PrivateCluster cluster;
    KVTest::write_kv_settings(settings_file(), cluster.get("HOST"), cluster.get("PORT"), cluster.get("USER"),
                              cluster.get("PASSWORD"));
    setenv("KV_BOX_ANSWERS", "-=-", 1);

    KV::ChildProcess admin;
    ASSERT_EQ(admin.start(KV_ADMIN_BINARY), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return window_shown(window_prefix + cluster.get("HOST")); }, 90s))
        << log_text();
    ::kill(admin.process_id(), SIGTERM);
    // An unhandled SIGTERM would kill the process outright, so exit code 0 shows that it went
    // through its own shutdown.
    EXPECT_EQ(admin.wait(), 0) << log_text();

    const auto log = log_text();
    const auto request = log.find("signal handler called for \"software termination/kill\" [signal #15]; quitting");
    EXPECT_NE(request, std::string::npos) << log;
    // The search starts at the signal's line, so the exit message has to come after it. If that
    // line is missing, the whole log is searched, and this check still tells something of its own.
    EXPECT_NE(log.find("exiting main() with rc=0", request == std::string::npos ? 0 : request), std::string::npos)
        << log;
    pqxx::connection c(cluster.get("CONNINFO"));
    pqxx::nontransaction t(c);
    // Descending order with a limit of one picks the newest running row, and `exec1` throws if
    // there is no row at all.
    EXPECT_EQ(t.exec1("SELECT description FROM kelvane.order_history WHERE event='running' ORDER BY id DESC "
                      "LIMIT 1")[0]
                  .as<std::string>(),
              "stopping KV-Admin v7.0.1-2382");
}

TEST_F(AdminProcessTest, WithoutAServerTryAgainOpensTheWindowAndCancelEnds)
{
    // A port where nothing listens.
    KVTest::write_kv_settings(settings_file(), "127.0.0.1", "1", "nobody", "none");

    // The answer pairs a box's title with the button to press, here ending the program with exit
    // code 1.
    setenv("KV_BOX_ANSWERS", "Cannot Connect To The Database=Cancel", 1);
    {
        // The block ends the first child's lifetime before the second starts; both use the same
        // home and so the same log.
        KV::ChildProcess admin;
        ASSERT_EQ(admin.start(KV_ADMIN_BINARY), 0);
        EXPECT_EQ(admin.wait(), 1);
    }
    setenv("KV_BOX_ANSWERS", "Cannot Connect To The Database=Try Again", 1);
    KV::ChildProcess admin;
    ASSERT_EQ(admin.start(KV_ADMIN_BINARY), 0);
    // The window is expected even though no server answers, its title still naming the configured
    // host.
    EXPECT_TRUE(KVTest::wait_for([&] { return window_shown(window_prefix + "127.0.0.1"); }, 90s)) << log_text();
    EXPECT_EQ(interrupt(admin), 0);
    EXPECT_NE(log_text().find("box \"Cannot Connect To The Database\""), std::string::npos);
}
