// kv as a whole process printing through stand-in programs, on an X server of the test's own against a
// cluster of its own: a print command that will not end keeps neither kv nor itself alive once kv is
// closed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include <juce_core/juce_core.h>
#include <pqxx/pqxx>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "OwnDisplay.h"
#include "PrintStandIns.h"
#include "PrivateCluster.h"

namespace
{
    using namespace std::chrono_literals;

    /// Adds settings to kv's settings file.
    void add_settings(const juce::File& file, const std::vector<std::pair<std::string, std::string>>& values)
    {
        auto settings = juce::XmlDocument::parse(file);
        ASSERT_NE(settings, nullptr);
        for (const auto& [name, value] : values)
        {
            auto* v = settings->createNewChildElement("VALUE");
            v->setAttribute("name", juce::String(name));
            v->setAttribute("val", juce::String::fromUTF8(value.c_str()));
        }
        ASSERT_TRUE(settings->writeTo(file));
    }

    /// Runs its function when it goes.
    struct AtEnd
    {
        std::function<void()> run;
        ~AtEnd() { run(); }
    };

    /// Sends keys to the display's focused window, as a clerk types them.
    void keys(const std::vector<std::string>& names)
    {
        std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "40"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        EXPECT_EQ(KVTest::run_program("xdotool", arguments), 0);
    }
}

TEST(KvPrinting, ClosingKvWhileARendererIgnoresTheStopEndsKvAndEveryStandIn)
{
    KVTest::PrivateCluster cluster;
    const KVTest::OwnDisplay display(false);
    juce::File home;
    KVTest::set_up_kv_home("kvprint", cluster, home);
    // The first page rendered waits in a renderer that ignores SIGTERM, on a program of its own that
    // ignores it too; both note their process ids.
    KVTest::PrintStandIns stand_ins;
    const auto pids = stand_ins.folder.getChildFile("pids").getFullPathName().toStdString();
    stand_ins.add_script("kv-render", "trap '' TERM; echo $$ >> '" + pids + "'; sleep 600 & echo $! >> '" + pids + "'; wait");
    stand_ins.add("kv-spool", 0);
    add_settings(home.getChildFile("config/Kelvane/Ostravik.xml"),
                 {{"PrintMethod", "print"},
                  {"Printer", "Shop floor"},
                  {"PrintRenderCommand", "[\"kv-render\", \"{html}\", \"{pdf}\"]"},
                  {"PrintSpoolCommand", "[\"kv-spool\", \"{printer}\", \"--\", \"{pdf}\"]"}});
    long long order = 0;
    {
        pqxx::connection c(cluster.get("CONNINFO"));
        pqxx::work t(c);
        order = t.exec1("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id")[0].as<long long>();
        t.commit();
    }
    const auto log = [&home] {
        return home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log").loadFileAsString().toStdString();
    };
    const auto logged = [&log](const std::string& text, std::size_t from = 0) {
        return KVTest::wait_for([&] { return log().find(text, from) != std::string::npos; }, 60s);
    };

    KV::ChildProcess kv;
    // However the test ends, kv and the stand-ins it leaves are ended, and kv's folder removed.
    const AtEnd clean_up{[&] {
        if (kv.is_running())
        {
            const int pid = kv.process_id();
            ::kill(pid, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            kv.wait([deadline, pid] {
                if (std::chrono::steady_clock::now() <= deadline)
                    return false;
                ::kill(pid, SIGKILL);
                return true;
            });
        }
        for (const int pid : stand_ins.process_ids("pids"))
            if (!KVTest::has_ended(pid))
                ::kill(pid, SIGKILL);
        home.deleteRecursively();
    }};
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    ASSERT_TRUE(logged("main window shown")) << log();

    // The order through the find field, then CTRL+P: its warnings are answered with "Print Anyway".
    keys({"ctrl+o"});
    ASSERT_TRUE(logged("focus: orderid")) << log();
    EXPECT_EQ(KVTest::run_program("xdotool", {"type", "--delay", "40", std::to_string(order)}), 0);
    keys({"Return"});
    ASSERT_TRUE(logged("focus: canvas for customer")) << log();
    std::size_t mark = log().size();
    keys({"ctrl+p"});
    // The dialog's first button, "Print all", takes the focus, and Return presses it.
    ASSERT_TRUE(logged("focus: A\n", mark)) << log();
    keys({"Return"});
    EXPECT_TRUE(KVTest::wait_for([&] { return stand_ins.process_ids("pids").size() == 2; }, 60s)) << log();

    // Closed mid-run: kv ends within seconds, and so does every stand-in.
    ::kill(kv.process_id(), SIGTERM);
    EXPECT_TRUE(KVTest::wait_for([&kv] { return KVTest::has_ended(kv.process_id()); }, 10s)) << log();
    for (const int pid : stand_ins.process_ids("pids"))
        EXPECT_TRUE(KVTest::wait_for([pid] { return KVTest::has_ended(pid); }, 5s)) << "stand-in " << pid;
}
