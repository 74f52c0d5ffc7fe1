#pragma once
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/core/null_deleter.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "TestDb.h"

namespace KVShellTest
{
    /// Keeps the logging library from printing every record to the console; one sink that writes
    /// nowhere is enough. Installed once per test program.
    inline bool install_silent_log_sink()
    {
        using Sink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;
        boost::log::core::get()->add_sink(boost::make_shared<Sink>());
        return true;
    }
    inline const bool silent_log_sink_installed = install_silent_log_sink();

    /// The log records ("severity|message") written while it lives.
    class LogCapture
    {
    public:
        LogCapture()
        {
            namespace expr = boost::log::expressions;
            auto backend = boost::make_shared<boost::log::sinks::text_ostream_backend>();
            backend->add_stream(boost::shared_ptr<std::ostream>(&stream, boost::null_deleter()));
            backend->auto_flush(true);
            sink = boost::make_shared<Sink>(backend);
            sink->set_formatter(expr::stream << boost::log::trivial::severity << "|" << expr::smessage);
            boost::log::core::get()->add_sink(sink);
        }
        ~LogCapture() { boost::log::core::get()->remove_sink(sink); }

        std::string text() const { return stream.str(); }
        /// The records that begin with "severity|prefix".
        std::vector<std::string> starting_with(const std::string& prefix) const
        {
            std::vector<std::string> found;
            std::istringstream in(stream.str());
            for (std::string line; std::getline(in, line);)
                if (line.rfind(prefix, 0) == 0)
                    found.push_back(line);
            return found;
        }

    private:
        using Sink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;
        std::ostringstream stream;
        boost::shared_ptr<Sink> sink;
    };

    /// KV::config over a file of the test's own, pointed at the throwaway cluster.
    class ScopedSettings
    {
    public:
        ScopedSettings()
        {
            KV::config = std::make_unique<KV::Config>(file.getFile());
            KV::config->set_string(KV::key::DatabaseIpAddress, KVTest::db_host());
            KV::config->set_string(KV::key::DatabaseTcpPort, KVTest::db_port());
            KV::config->set_string(KV::key::DatabaseUsername, KVTest::db_user());
            KV::config->set_string(KV::key::DatabasePassword, KVTest::db_password());
            KV::config->set_string(KV::key::DatabaseTimeout, "5");
            KV::config->set_bool(KV::key::ShowConfig, false);
        }
        ~ScopedSettings() { KV::config.reset(); }

    private:
        juce::TemporaryFile file{".xml"};
    };

    /// A stand-in for the desktop's opener first on the PATH: every path it is given is appended to a
    /// file, one per line, and it succeeds.
    class FakeOpener
    {
    public:
        FakeOpener()
        {
            folder = juce::File::createTempFile("opener");
            folder.createDirectory();
            auto script = folder.getChildFile("xdg-open");
            script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record().getFullPathName() + "'\n", false,
                                   false, "\n");
            script.setExecutePermission(true);
            const char* path = std::getenv("PATH");
            previous_path = path != nullptr ? path : "";
            setenv("PATH", (folder.getFullPathName().toStdString() + ":" + previous_path).c_str(), 1);
        }
        ~FakeOpener()
        {
            setenv("PATH", previous_path.c_str(), 1);
            folder.deleteRecursively();
        }

        /// Everything opened so far, oldest first.
        juce::StringArray opened() const
        {
            juce::StringArray lines;
            lines.addLines(record().loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

    private:
        juce::File record() const { return folder.getChildFile("opened.txt"); }

        juce::File folder;
        std::string previous_path;
    };

    /// A connection of its own to `database` on the throwaway cluster (the settings must point there).
    inline std::unique_ptr<KV::DatabaseAccess> connect(const std::string& database)
    {
        return std::make_unique<KV::DatabaseAccess>(database, std::string("shell test"));
    }
}
