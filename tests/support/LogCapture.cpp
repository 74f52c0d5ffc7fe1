/*
 * Attaches sinks to Boost.Log so that tests can read what the program logs. A record passes from
 * the logging core through the formatter to CaptureBackend and on to LogCapture::add, which stores
 * it as a line and then runs the hook. The query methods work on a copy of that text, so logging
 * may go on in other threads meanwhile.
 */
#include "LogCapture.h"

#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/trivial.hpp>
#include <boost/make_shared.hpp>

namespace KVTest
{
    using TextSink = boost::log::sinks::synchronous_sink<boost::log::sinks::text_ostream_backend>;

    bool install_silent_log_sink()
    {
        // A static local is initialised once, even when several threads call, so repeated calls
        // add no second sink.
        static const bool installed = [] {
            // No stream is attached to this sink, so its records go nowhere.
            boost::log::core::get()->add_sink(boost::make_shared<TextSink>());
            return true;
        }();
        return installed;
    }

    /// Hands each formatted record to its capture.
    class CaptureBackend : public boost::log::sinks::basic_formatted_sink_backend<char>
    {
    public:
        explicit CaptureBackend(std::function<void(const std::string&)> add) : add(std::move(add)) {}
        void consume(const boost::log::record_view&, const std::string& record) { add(record); }

    private:
        std::function<void(const std::string&)> add;
    };

    struct LogCapture::Sink
    {
        // Shared with the logging core while registered; the destructor needs it to name the sink
        // to remove.
        boost::shared_ptr<boost::log::sinks::synchronous_sink<CaptureBackend>> sink;
    };

    LogCapture::LogCapture() : sink(std::make_unique<Sink>())
    {
        namespace expr = boost::log::expressions;
        // The backend keeps a bare `this`, so the sink must be unregistered before the object
        // goes.
        auto backend = boost::make_shared<CaptureBackend>([this](const std::string& record) { add(record); });
        sink->sink = boost::make_shared<boost::log::sinks::synchronous_sink<CaptureBackend>>(backend);
        // A warning "disk full" becomes "warning|disk full".
        sink->sink->set_formatter(expr::stream << boost::log::trivial::severity << "|" << expr::smessage);
        // Registered last: other threads may log through it at once, and the formatter must be set
        // by then.
        boost::log::core::get()->add_sink(sink->sink);
    }

    LogCapture::~LogCapture() { boost::log::core::get()->remove_sink(sink->sink); }

    void LogCapture::add(const std::string& record)
    {
        std::function<void(const std::string&)> run;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stream << record << '\n';
            // Copied under the lock but run after it is released, so the hook may call text() or
            // clear() without a deadlock. It finds its own record already stored.
            run = hook;
        }
        if (run)
            run(record);
    }

    std::string LogCapture::text() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return stream.str();
    }

    void LogCapture::clear()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stream.str({});
    }

    void LogCapture::on_record(std::function<void(const std::string&)> h)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A call of the old hook already under way on another thread may still finish after this.
        hook = std::move(h);
    }

    std::vector<std::string> LogCapture::lines() const
    {
        std::vector<std::string> result;
        // A message with a line break comes out as several lines, the later ones without a
        // severity.
        std::istringstream in(text());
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

    std::string LogCapture::lines_with(const std::string& text) const
    {
        std::string found;
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos)
                found += line + "\n";
        return found;
    }

    int LogCapture::count(const std::string& record) const
    {
        int n = 0;
        // Whole lines are compared: "info|done" does not count "info|done twice".
        for (const auto& line : lines())
            n += line == record ? 1 : 0;
        return n;
    }
}
