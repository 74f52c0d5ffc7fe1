#include "LogCapture.h"

#include <boost/core/null_deleter.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/make_shared.hpp>

namespace KVTest
{
    using TextSink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;

    bool install_silent_log_sink()
    {
        static const bool installed = [] {
            boost::log::core::get()->add_sink(boost::make_shared<TextSink>());
            return true;
        }();
        return installed;
    }

    struct LogCapture::Sink
    {
        boost::shared_ptr<TextSink> sink;
    };

    LogCapture::LogCapture() : sink(std::make_unique<Sink>())
    {
        namespace expr = boost::log::expressions;
        auto backend = boost::make_shared<boost::log::sinks::text_ostream_backend>();
        backend->add_stream(boost::shared_ptr<std::ostream>(&stream, boost::null_deleter()));
        backend->auto_flush(true);
        sink->sink = boost::make_shared<TextSink>(backend);
        sink->sink->set_formatter(expr::stream << boost::log::trivial::severity << "|" << expr::smessage);
        boost::log::core::get()->add_sink(sink->sink);
    }

    LogCapture::~LogCapture() { boost::log::core::get()->remove_sink(sink->sink); }

    std::vector<std::string> LogCapture::lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(stream.str());
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    std::vector<std::string> LogCapture::starting_with(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    int LogCapture::count(const std::string& record) const
    {
        int n = 0;
        for (const auto& line : lines())
            n += line == record ? 1 : 0;
        return n;
    }
}
