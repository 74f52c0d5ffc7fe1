#pragma once
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "OwnTempFolder.h"
#include "PrivateCluster.h"

// What tests that run kv as a whole process share.
namespace KVTest
{
    /// Polls `condition` until it holds or `limit` has passed; the condition's last answer.
    inline bool wait_for(const std::function<bool()>& condition, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return condition();
    }

    /// Whether the process `pid` has ended: it is gone, or waits only to be waited for. Read from
    /// /proc/<pid>/stat ("pid (name) state ...").
    inline bool has_ended(int pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto name_end = line.rfind(')');
        return name_end == std::string::npos || line.compare(name_end, 3, ") Z") == 0;
    }

    /// Keeps the kv processes a test starts off the network: kv asks the maker's web site for news
    /// once its window is open, and whatever the machine's network does with that (an answer, a slow
    /// name lookup, a proxy's page) must not change the test. curl is sent to a proxy on a port where
    /// nothing listens, so each fetch fails at once.
    inline void keep_kv_off_the_network()
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            setenv(name, "http://127.0.0.1:1", 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
    }

    /// A settings file for kv pointed at a database server, with the settings window and the greeting
    /// off so that nothing waits for the user; with a `ca_file` kv verifies the server with it.
    inline void write_kv_settings(const juce::File& file, const std::string& host, const std::string& port,
                                  const std::string& user, const std::string& password,
                                  const std::string& ca_file = "",
                                  const std::vector<std::pair<std::string, std::string>>& more = {})
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        juce::XmlElement root("PROPERTIES");
        auto add = [&](const char* name, const std::string& value) {
            auto* v = root.createNewChildElement("VALUE");
            v->setAttribute("name", name);
            v->setAttribute("val", juce::String(value));
        };
        add("ShowConfig", "0");
        add("DatabaseIpAddress", host);
        add("DatabaseTcpPort", port);
        add("DatabaseUsername", user);
        add("DatabasePassword", password);
        add("DatabaseTimeout", "10");
        if (!ca_file.empty())
            add("DatabaseCaFile", ca_file);
        add("ShowGreetingMessage", "0");
        for (const auto& [name, value] : more)
            add(name.c_str(), value);
        ASSERT_TRUE(root.writeTo(file));
    }
    /// Makes `home` a new temporary folder for a kv process against `cluster`: HOME, XDG_CONFIG_HOME and
    /// TMPDIR point into it, kv's settings there name the cluster, boxes are answered and logged instead
    /// of shown, and kv is kept off the network. The caller removes the folder.
    inline void set_up_kv_home(const char* prefix, const PrivateCluster& cluster, juce::File& home)
    {
        // Beside the system's temporary files: TMPDIR may still name the home of a kv set up before.
        home = make_own_temp_folder(prefix, juce::File("/tmp"));
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
        setenv("TMPDIR", home.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
        write_kv_settings(home.getChildFile("config/Kelvane/Ostravik.xml"), cluster.get("HOST"), cluster.get("PORT"),
                          cluster.get("USER"), cluster.get("PASSWORD"), cluster.get("SSLROOTCERT"));
        setenv("KV_BOX_ANSWERS", "-=-", 1);
        keep_kv_off_the_network();
    }

    /// Photographs the whole screen into `shot`, replacing what was there.
    inline void take_screenshot(const juce::File& shot)
    {
        shot.deleteFile();
        ASSERT_EQ(run_program("import", {"-window", "root", shot.getFullPathName().toStdString()}), 0);
    }
}

