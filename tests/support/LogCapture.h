#pragma once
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

namespace KVTest
{
    /// Without any sink the logging library prints every record to the console; one sink that
    /// writes nowhere keeps the test output readable. Installed once per test program.
    inline bool install_silent_log_sink()
    {
        using Sink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;
        boost::log::core::get()->add_sink(boost::make_shared<Sink>());
        return true;
    }
    inline const bool silent_log_sink_installed = install_silent_log_sink();

    /// Collects the log records ("severity|message") written while it lives.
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
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::string text() const { return stream.str(); }

        std::vector<std::string> lines() const
        {
            std::vector<std::string> result;
            std::istringstream in(stream.str());
            for (std::string line; std::getline(in, line);)
                result.push_back(line);
            return result;
        }

        /// The records that begin with "severity|prefix".
        std::vector<std::string> starting_with(const std::string& prefix) const
        {
            std::vector<std::string> found;
            for (const auto& line : lines())
                if (line.rfind(prefix, 0) == 0)
                    found.push_back(line);
            return found;
        }

        /// How many records equal "severity|message".
        int count(const std::string& record) const
        {
            int n = 0;
            for (const auto& line : lines())
                n += line == record ? 1 : 0;
            return n;
        }

        void clear() { stream.str({}); }

    private:
        using Sink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;
        std::ostringstream stream;
        boost::shared_ptr<Sink> sink;
    };
}
