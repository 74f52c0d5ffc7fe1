#pragma once
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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
    /// off so that nothing waits for the user.
    inline void write_kv_settings(const juce::File& file, const std::string& host, const std::string& port,
                                  const std::string& user, const std::string& password)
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
        add("ShowGreetingMessage", "0");
        ASSERT_TRUE(root.writeTo(file));
    }
}
