#include "KVLogging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <stdexcept>

#include <boost/core/null_deleter.hpp>
#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/expressions/formatters/named_scope.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_ostream_backend.hpp>
#include <boost/log/support/date_time.hpp>
#include <boost/log/trivial.hpp>
#include <boost/make_shared.hpp>

#include "KVIdentity.h"
#include "VtlText.h"

namespace logging = boost::log;
namespace expr = boost::log::expressions;
namespace sinks = boost::log::sinks;
namespace attrs = boost::log::attributes;
namespace keywords = boost::log::keywords;
namespace trivial = boost::log::trivial;

namespace KV
{
    std::string short_name = "?";

    namespace
    {
        using TextSink = sinks::synchronous_sink<sinks::text_ostream_backend>;

        std::atomic<bool> file_log_ready{false};

        // A log of this size is kept as it is; one byte more and it is emptied at the next start.
        constexpr std::uintmax_t largest_kept_log = 0x200000;

        trivial::severity_level to_trivial(Severity severity)
        {
            switch (severity)
            {
                case Severity::trace: return trivial::trace;
                case Severity::debug: return trivial::debug;
                case Severity::info: return trivial::info;
                case Severity::warning: return trivial::warning;
                case Severity::error: return trivial::error;
                case Severity::fatal: return trivial::fatal;
            }
            return trivial::info;
        }

        void write_record(trivial::severity_level level, const std::string& message)
        {
            BOOST_LOG_SEV(trivial::logger::get(), level) << message;
        }

        std::string log_folder()
        {
            std::string dir;
            if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] != '\0')
                dir = tmp;
            else
                dir = "/tmp";
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            if (dir != "/")
                dir += '/';
            return dir + "kelvane-" + std::to_string(static_cast<unsigned long>(geteuid()));
        }

        void truncate_when_too_big(const std::string& path)
        {
            struct stat info {};
            if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                return;
            const auto size = static_cast<std::uintmax_t>(info.st_size);
            if (size <= largest_kept_log)
                return;
            std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
            if (!out.is_open())
                return;
            out << "truncating previous log file; size was " << Vtl::approximateSize(size) << "\r\n"
                << "-----------------------------------------------\r\n";
        }
    }

    void log_message(Severity severity, const std::string& message)
    {
        try
        {
            write_record(to_trivial(severity), message);
        }
        catch (...)
        {
            // A sink that fails must not take the caller down with it.
        }
    }

    std::string get_log_filename() { return log_folder() + "/kv.log"; }

    void make_private_folder(const std::string& dir)
    {
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create " + dir + ": " + std::strerror(errno));
        struct stat info {};
        if (lstat(dir.c_str(), &info) != 0)
            throw std::runtime_error("cannot examine " + dir + ": " + std::strerror(errno));
        if (!S_ISDIR(info.st_mode))
            throw std::runtime_error(dir + " is not a directory");
        if (info.st_uid != geteuid())
            throw std::runtime_error(dir + " belongs to another user");
        if ((info.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
            throw std::runtime_error("cannot restrict " + dir + ": " + std::strerror(errno));
    }

    std::string get_private_folder()
    {
        const auto dir = log_folder();
        make_private_folder(dir);
        return dir;
    }

    std::string get_checked_log_filename(std::string* why)
    {
        try
        {
            get_private_folder();
            return get_log_filename();
        }
        catch (const std::exception& e)
        {
            if (why != nullptr)
                *why = e.what();
            return {};
        }
    }

    bool initialize_logging(const std::string& name)
    {
        if (!name.empty())
            short_name = name;

        const std::string path = get_log_filename();
        bool folder_ready = true;
        try
        {
            get_private_folder();
            truncate_when_too_big(path);
        }
        catch (const std::exception&)
        {
            folder_ready = false;
        }

        auto core = logging::core::get();
        core->set_logging_enabled(true);
        core->add_global_attribute("Scope", attrs::named_scope());
        core->add_global_attribute("TimeStamp", attrs::utc_clock());

        auto console = boost::make_shared<TextSink>();
        console->locked_backend()->add_stream(boost::shared_ptr<std::ostream>(&std::clog, boost::null_deleter()));
        console->locked_backend()->auto_flush(true);
        console->locked_backend()->set_auto_newline_mode(sinks::auto_newline_mode::always_insert);
        core->add_sink(console);

        boost::shared_ptr<TextSink> file;
        try
        {
            if (!folder_ready)
                throw std::runtime_error("no usable log folder");
            auto stream = boost::make_shared<std::ofstream>(path, std::ios::out | std::ios::app | std::ios::binary);
            if (!stream->is_open())
                throw std::runtime_error("cannot open the log file");

            file = boost::make_shared<TextSink>();
            file->locked_backend()->add_stream(stream);
            file->locked_backend()->auto_flush(true);
            // Every record ends its own line, even one whose text ends in a line break.
            file->locked_backend()->set_auto_newline_mode(sinks::auto_newline_mode::always_insert);
            file->set_formatter(
                expr::stream << expr::format_date_time<boost::posix_time::ptime>("TimeStamp", "%Y-%m-%d %H:%M:%S.%f")
                             << std::setw(8) << std::right << trivial::severity << " "
                             << expr::format_named_scope("Scope", keywords::format = "%n (%f:%l)",
                                                         keywords::incomplete_marker = "")
                             << " - " << expr::smessage);
            core->add_sink(file);
            file->reset_filter();

            write_record(trivial::trace, "-------------------------------\n");
            write_record(trivial::info, "logging for " + short_name + " initialized to " + path + " for "
                                            + get_title_and_version());
            write_record(trivial::info, "username: " + get_user_and_host());
            if (!stream->good())
                throw std::runtime_error("cannot write the log file");

            file_log_ready = true;
            return true;
        }
        catch (...)
        {
            file_log_ready = false;
            if (file)
                core->remove_sink(file);
            log_message(Severity::error,
                "ERROR!  Failed to open or use \"" + path + "\" for log output -- file logging will be disabled");
            return false;
        }
    }

    void flush_log()
    {
        if (file_log_ready)
            logging::core::get()->flush();
    }
}
