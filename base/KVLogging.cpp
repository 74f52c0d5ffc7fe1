#include "KVLogging.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <pthread.h>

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

        /// Records written to the file since its last flush.
        std::atomic<bool> file_log_dirty{false};

        /// Whether the delayed flusher runs; until then, and after it, every record is flushed.
        std::atomic<bool> delayed_flushing{false};

        // The file sink writes into its stream's buffer, which a write to the file costs; a start-up
        // writes hundreds of records. The buffer reaches the file when a warning or worse is logged,
        // at flush_log (a box, a crash, the exit) and otherwise within this delay.
        constexpr auto largest_flush_delay = std::chrono::milliseconds(100);

        /// Flushes the log within largest_flush_delay of a record, from a thread of its own; ends with
        /// the program (a static destroyed before the logging core it uses, which was made first).
        class DelayedFlusher
        {
        public:
            DelayedFlusher() : thread([this] { run(); })
            {
                // A child made by fork has no flusher: it flushes every record, as before the start.
                ::pthread_atfork(nullptr, nullptr, [] { delayed_flushing = false; });
            }
            ~DelayedFlusher()
            {
                delayed_flushing = false;
                if (::getpid() != owner)
                {
                    // A forked child's copy: the thread and the state of its lock belong to the parent.
                    thread.detach();
                    return;
                }
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    stopping = true;
                }
                wake.notify_all();
                thread.join();
                KV::flush_log();
            }
            DelayedFlusher(const DelayedFlusher&) = delete;
            DelayedFlusher& operator=(const DelayedFlusher&) = delete;

        private:
            void run()
            {
                std::unique_lock<std::mutex> lock(mutex);
                while (!stopping)
                {
                    wake.wait_for(lock, largest_flush_delay);
                    if (file_log_dirty.load())
                    {
                        lock.unlock();
                        KV::flush_log();
                        lock.lock();
                    }
                }
            }

            const pid_t owner = ::getpid();
            std::mutex mutex;
            std::condition_variable wake;
            bool stopping = false;
            std::thread thread;
        };

        void start_delayed_flushing()
        {
            try
            {
                static DelayedFlusher flusher;
                delayed_flushing = true;
            }
            catch (const std::system_error&)
            {
                // Without a thread of its own the log is flushed after every record instead.
            }
        }

        /// The console copy of the log: the standard error stream through a buffer of its own (on a
        /// duplicate of its descriptor), flushed with the file rather than written line by line.
        class ConsoleStream : public std::ostream
        {
        public:
            explicit ConsoleStream(int descriptor) : std::ostream(nullptr), buffer(descriptor, std::ios::out, 8192)
            {
                rdbuf(&buffer);
            }

        private:
            __gnu_cxx::stdio_filebuf<char> buffer;
        };

        /// The console sink's stream: the buffered copy when the descriptor can be duplicated, else
        /// std::clog written through at every record.
        boost::shared_ptr<std::ostream> console_stream(bool& buffered)
        {
            const int descriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
            buffered = descriptor >= 0;
            if (!buffered)
                return boost::shared_ptr<std::ostream>(&std::clog, boost::null_deleter());
            return boost::make_shared<ConsoleStream>(descriptor);
        }

        /// Writes a record of the log file: its time stamp (UTC, "%Y-%m-%d %H:%M:%S" and six digits of
        /// the second), its severity right-aligned in eight columns, a space, the named scope as "%n (%f:%l)"
        /// when there is one, " - " and the message. The same text the library's expression formatters
        /// give, at a fraction of their cost: a start-up writes hundreds of records.
        /// `value` in `width` digits with leading zeros, as "%0<width>d" writes it; false (and nothing
        /// written) when it needs more digits or is negative.
        bool put_digits(char*& at, long value, int width)
        {
            if (value < 0)
                return false;
            for (int i = width - 1; i >= 0; --i, value /= 10)
                at[i] = static_cast<char>('0' + value % 10);
            if (value != 0)
                return false;
            at += width;
            return true;
        }

        void format_file_record(const logging::record_view& record, logging::formatting_ostream& out)
        {
            // Looked up once: a name made from its text costs a search of the library's names each time.
            static const logging::attribute_name time_stamp_name("TimeStamp"), severity_name("Severity"),
                scope_name("Scope"), message_name("Message");
            char head[64] = "";
            std::size_t length = 0;
            if (const auto stamp = logging::extract<boost::posix_time::ptime>(time_stamp_name, record);
                stamp && !stamp->is_special())
            {
                const auto date = stamp->date();
                const auto time = stamp->time_of_day();
                const long parts[] = {static_cast<long>(date.year()), static_cast<long>(date.month()),
                                      static_cast<long>(date.day()), static_cast<long>(time.hours()),
                                      static_cast<long>(time.minutes()), static_cast<long>(time.seconds()),
                                      static_cast<long>(time.fractional_seconds())};
                static const int widths[] = {4, 2, 2, 2, 2, 2, 6};
                static const char after[] = {'-', '-', ' ', ':', ':', '.', '\0'};
                // Written digit by digit, the usual case; snprintf for a value outside its columns.
                char* at = head;
                bool fits = true;
                for (int i = 0; i < 7 && fits; ++i)
                {
                    fits = put_digits(at, parts[i], widths[i]);
                    if (fits && after[i] != '\0')
                        *at++ = after[i];
                }
                if (fits)
                    length = static_cast<std::size_t>(at - head);
                else
                {
                    const int written = std::snprintf(head, sizeof head, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld.%06ld",
                                                      parts[0], parts[1], parts[2], parts[3], parts[4], parts[5],
                                                      parts[6]);
                    length = written > 0 ? std::min<std::size_t>(static_cast<std::size_t>(written), sizeof head - 1) : 0;
                }
            }
            out.write(head, static_cast<std::streamsize>(length));
            const auto severity = logging::extract<trivial::severity_level>(severity_name, record);
            const char* name = severity ? trivial::to_string(*severity) : nullptr;
            if (name == nullptr)
                name = "";
            // "%8s ": the name right-aligned in eight columns, then a space.
            const std::size_t name_length = std::strlen(name);
            if (name_length < 8)
                out.write("        ", static_cast<std::streamsize>(8 - name_length));
            out.write(name, static_cast<std::streamsize>(name_length));
            out.write(" ", 1);
            if (const auto scopes = logging::extract<attrs::named_scope::value_type>(scope_name, record);
                scopes && !scopes->empty())
            {
                static const logging::formatter scope_formatter =
                    expr::stream << expr::format_named_scope("Scope", keywords::format = "%n (%f:%l)",
                                                             keywords::incomplete_marker = "");
                scope_formatter(record, out);
            }
            out.write(" - ", 3);
            if (const auto message = logging::extract<std::string>(message_name, record))
                out << *message;
        }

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
            if (file_log_ready.load())
            {
                file_log_dirty = true;
                if (severity >= Severity::warning || !delayed_flushing.load())
                    flush_log();
            }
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
        bool console_buffered = false;
        console->locked_backend()->add_stream(console_stream(console_buffered));
        // A buffered console is flushed with the file.
        console->locked_backend()->auto_flush(!console_buffered);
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
            // Flushed by log_message and flush_log, not after every record.
            file->locked_backend()->auto_flush(false);
            // Every record ends its own line, even one whose text ends in a line break.
            file->locked_backend()->set_auto_newline_mode(sinks::auto_newline_mode::always_insert);
            file->set_formatter(&format_file_record);
            core->add_sink(file);
            file->reset_filter();

            write_record(trivial::trace, "-------------------------------\n");
            write_record(trivial::info, "logging for " + short_name + " initialized to " + path + " for "
                                            + get_title_and_version());
            write_record(trivial::info, "username: " + get_user_and_host());
            core->flush();
            if (!stream->good())
                throw std::runtime_error("cannot write the log file");

            file_log_ready = true;
            start_delayed_flushing();
            return true;
        }
        catch (...)
        {
            file_log_ready = false;
            if (file)
                core->remove_sink(file);
            // Without the file nothing flushes the console: it is written through again.
            console->flush();
            console->locked_backend()->auto_flush(true);
            log_message(Severity::error,
                "ERROR!  Failed to open or use \"" + path + "\" for log output -- file logging will be disabled");
            return false;
        }
    }

    void flush_log()
    {
        if (!file_log_ready)
            return;
        // Cleared first: a record written during the flush is flushed again later.
        file_log_dirty = false;
        logging::core::get()->flush();
    }
}
