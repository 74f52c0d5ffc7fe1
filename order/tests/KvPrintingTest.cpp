// kv as a whole process printing through stand-in programs, on an X server of the test's own against a
// cluster of its own: a print command that will not end keeps neither kv nor itself alive once kv is
// closed, and what the desktop opened stays open.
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

    /// Sends keys to the display's focused window, as a clerk types them.
    void keys(const std::vector<std::string>& names)
    {
        std::vector<std::string> arguments{"key", "--clearmodifiers", "--delay", "40"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        EXPECT_EQ(KVTest::run_program("xdotool", arguments), 0);
    }
}

namespace
{
    /// kv on a display and a cluster of its own, with an order and the stand-ins a test gives, printing
    /// by `method`. Whatever the test leaves, kv and the processes noted in the stand-ins' "pids" and
    /// "viewer" files are ended when it goes, and kv's folder is removed.
    struct KvSession
    {
        explicit KvSession(const std::string& method) : display(false)
        {
            KVTest::set_up_kv_home("kvprint", cluster, home);
            add_settings(home.getChildFile("config/Kelvane/Ostravik.xml"),
                         {{"PrintMethod", method},
                          {"Printer", "Shop floor"},
                          {"PrintRenderCommand", "[\"kv-render\", \"{html}\", \"{pdf}\"]"},
                          {"PrintSpoolCommand", "[\"kv-spool\", \"{printer}\", \"--\", \"{pdf}\"]"}});
            pqxx::connection c(cluster.get("CONNINFO"));
            pqxx::work t(c);
            order = t.exec1("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id")[0].as<long long>();
            t.commit();
        }

        ~KvSession()
        {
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
            for (const char* file : {"pids", "viewer"})
                for (const int pid : stand_ins.process_ids(file))
                    if (!KVTest::has_ended(pid))
                        ::kill(pid, SIGKILL);
            home.deleteRecursively();
        }

        std::string log() const
        {
            return home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log").loadFileAsString().toStdString();
        }

        bool logged(const std::string& text, std::size_t from = 0) const
        {
            return KVTest::wait_for([&] { return log().find(text, from) != std::string::npos; }, 60s);
        }

        std::string file(const char* name) const
        {
            return stand_ins.folder.getChildFile(name).getFullPathName().toStdString();
        }

        /// Starts kv, opens the order through the find field and presses "Print all" in its print
        /// dialog, as a clerk does.
        void print_all()
        {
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
        }

        KVTest::PrivateCluster cluster;
        const KVTest::OwnDisplay display;
        juce::File home;
        KVTest::PrintStandIns stand_ins;
        long long order = 0;
        KV::ChildProcess kv;
    };
}

TEST(KvPrinting, ClosingKvWhileARendererIgnoresTheStopEndsKvAndEveryStandIn)
{
    KvSession session("print");
    // The first page rendered waits in a renderer that ignores SIGTERM, on a program of its own that
    // ignores it too; both note their process ids.
    const auto pids = session.file("pids");
    session.stand_ins.add_script("kv-render", "trap '' TERM; echo $$ >> '" + pids + "'; sleep 600 & echo $! >> '" + pids
                                                  + "'; wait");
    session.stand_ins.add("kv-spool", 0);
    session.print_all();
    EXPECT_TRUE(KVTest::wait_for([&] { return session.stand_ins.process_ids("pids").size() == 2; }, 60s))
        << session.log();

    // Closed mid-run: kv ends within seconds, and so does every stand-in.
    ::kill(session.kv.process_id(), SIGTERM);
    EXPECT_TRUE(KVTest::wait_for([&] { return KVTest::has_ended(session.kv.process_id()); }, 10s)) << session.log();
    for (const int pid : session.stand_ins.process_ids("pids"))
        EXPECT_TRUE(KVTest::wait_for([pid] { return KVTest::has_ended(pid); }, 5s)) << "stand-in " << pid;
}

TEST(KvPrinting, ThePagesTheDesktopOpensStayOpenWhenKvCloses)
{
    KvSession session("open");
    // The desktop's opener runs its viewer and waits for it, as xdg-open does on a desktop it does
    // not know; the viewer notes its process id.
    session.stand_ins.add_script("xdg-open", "sleep 600 & echo $! >> '" + session.file("viewer") + "'; wait");
    session.print_all();
    EXPECT_TRUE(KVTest::wait_for([&] { return !session.stand_ins.process_ids("viewer").empty(); }, 60s))
        << session.log();

    ::kill(session.kv.process_id(), SIGTERM);
    EXPECT_TRUE(KVTest::wait_for([&] { return KVTest::has_ended(session.kv.process_id()); }, 10s)) << session.log();
    const auto viewers = session.stand_ins.process_ids("viewer");
    ASSERT_FALSE(viewers.empty());
    for (const int pid : viewers)
        EXPECT_FALSE(KVTest::has_ended(pid)) << "the viewer went with kv: " << pid;
}
