#pragma once
#include <exception>
#include <functional>
#include <sstream>
#include <string>

// The programs' one log file and the one failure sink.
//
// Every module logs through the KV_LOG_* macros, which stream like std::ostream:
//
//     KV_LOG_INFO << "order " << order_id << ": saved the door tab";
//
// A record is written when the statement ends. Any thread may log. Until initialize_logging has run,
// records go to the standard error stream only.
//
// Every catch block of the main thread (and of the load window's worker) reports what it caught
// exactly once:
//
//     catch (const std::exception& e)
//     {
//         Vtl::Exception ex(VTL_FUNCTION, __FILE__, __LINE__, e);   // or a copy of a Vtl::Exception
//         KV::log_and_show_exception(&ex, __FILE__, __LINE__);
//         ex.needs_reporting = false;
//         throw ex;
//     }
namespace Vtl
{
    class Exception;
}

namespace KV
{
    /// The trivial severity levels of the logging library, lowest first.
    enum class Severity
    {
        trace,
        debug,
        info,
        warning,
        error,
        fatal
    };

    /// Writes one record. Never throws.
    void log_message(Severity severity, const std::string& message);

    /// Collects one record through operator<< and writes it when destroyed; made by the KV_LOG_* macros.
    class LogLine
    {
    public:
        explicit LogLine(Severity severity) : severity(severity) {}
        LogLine(const LogLine&) = delete;
        LogLine& operator=(const LogLine&) = delete;
        ~LogLine() { log_message(severity, stream.str()); }

        template <typename T>
        LogLine& operator<<(const T& value)
        {
            stream << value;
            return *this;
        }

    private:
        Severity severity;
        std::ostringstream stream;
    };

    /// The program's short name ("KV", "KV-Admin"); "?" until initialize_logging names it. Part of the
    /// log's start-up lines and of every order-history row a program writes about itself.
    extern std::string short_name;

    /// Full path of the log file: "kv.log" in the user's own folder of the temporary directory
    /// ($TMPDIR, else /tmp, then "kelvane-<uid>"), e.g. "/tmp/kelvane-1000/kv.log". The same for every
    /// program of the system and every run. Creates nothing.
    std::string get_log_filename();

    /// The user's own folder of the temporary directory, the log file's folder, checked for use: made
    /// owner-only (0700) when missing, and closed to others when its rights are looser. The temporary
    /// directory is shared by all users, so a folder of that name that is a symbolic link, not a
    /// directory, or another user's is refused: throws std::runtime_error saying why. Files that no one
    /// else may read or put a link in place of (the log, web replies, copies handed to the desktop) are
    /// made only in the folder this returns.
    std::string get_private_folder();

    /// The check get_private_folder makes, for any folder `dir` whose parent exists: made 0700 when
    /// missing, closed to others when its rights are looser; a link, a non-directory or another user's
    /// folder throws std::runtime_error saying why.
    void make_private_folder(const std::string& dir);

    /// The log file's path, for offering or opening the log to the user: only when its folder passes
    /// the check of get_private_folder. Otherwise an empty text, and `why` (when given) says why; a
    /// folder that is a link, not a directory or another user's in the shared temporary directory
    /// could hand the user someone else's file. The file itself need not exist yet.
    std::string get_checked_log_filename(std::string* why = nullptr);

    /// Sets up logging once, at the start of a program's entry point: names the program, cuts a log
    /// over 2 MiB back to two lines, adds the console sink (std::clog, message only) and the file sink
    /// (appending) and writes the start-up lines. The file is flushed at once after a record at
    /// warning or above, by flush_log, at the program's end and otherwise within a tenth of a second,
    /// by a thread of its own (after every record when that thread cannot be had, and in a child made
    /// by fork). The log folder is created
    /// owner-only (0700); a folder that is not a directory owned by the user is not used. Returns false
    /// (after an error record on the console) when the file cannot be used; the program then runs
    /// without a log file.
    bool initialize_logging(const std::string& name);

    /// Flushes every sink when the file log is set up; otherwise does nothing. Called before anything
    /// that may end the program or wait for the user (a crash, the exit, a box), so that the log's
    /// lines are on disk then.
    void flush_log();

    /// Writes the history row of a reported failure; given the row's description (the short name,
    /// " v", the version, ": " and "Exception: file=<base name> line=<n> text=<message>"). Set by the
    /// database layer while the program-wide database access exists and cleared before it goes; empty
    /// in programs without a database. Anything it throws is logged and otherwise ignored. It runs on
    /// the thread that reports the failure (the main thread or the load window's worker), or on the
    /// message thread for a worker marked by ScopedOwnConnectionThread.
    extern std::function<void(const std::string& description)> failure_history_writer;

    /// Writes a failure's history row through failure_history_writer (nothing when it is empty). A
    /// failure of that write is logged only: it is not reported again and writes no further row.
    /// On a thread marked by ScopedOwnConnectionThread the row is written later by the message thread.
    /// Never throws.
    void write_failure_history(const std::string& description);

    /// Marks the calling thread, while the object lives, as a worker that must never use the
    /// program-wide connection (it has a connection of its own and runs while the message thread uses
    /// the program-wide one): the history rows of the failures it reports are handed to the message
    /// thread, which writes them.
    class ScopedOwnConnectionThread
    {
    public:
        ScopedOwnConnectionThread();
        ~ScopedOwnConnectionThread();
        ScopedOwnConnectionThread(const ScopedOwnConnectionThread&) = delete;
        ScopedOwnConnectionThread& operator=(const ScopedOwnConnectionThread&) = delete;

    private:
        bool previous;
    };

    /// Marks the calling thread, while the object lives, as one whose reported failures are logged
    /// only (no history row, no box) at the moments `applies` holds: for a worker whose window
    /// cancels its statement as it closes, where that failure is the closing and no fault.
    class ScopedLogOnlyFailures
    {
    public:
        explicit ScopedLogOnlyFailures(std::function<bool()> applies);
        ~ScopedLogOnlyFailures();
        ScopedLogOnlyFailures(const ScopedLogOnlyFailures&) = delete;
        ScopedLogOnlyFailures& operator=(const ScopedLogOnlyFailures&) = delete;

    private:
        std::function<bool()> applies;
        const std::function<bool()>* previous;
    };

    /// The single failure sink. `e` may be null; `file` and `line` name the catch site. When the
    /// exception still needs reporting (a Vtl::Exception whose needs_reporting is set, or any other
    /// exception, which always does): logs its full description at error, writes its history row
    /// through failure_history_writer and shows the warning box "Kelvane problem detected!" through
    /// the dialog layer without waiting for it. A failure raised while the history row is being written
    /// is logged only: it shows no second box and writes no second row, and so is one reported within a
    /// ScopedLogOnlyFailures that applies. `e` itself is left unchanged;
    /// clearing its needs_reporting is the caller's task. Never throws; safe on any thread.
    void log_and_show_exception(const std::exception* e, const std::string& file, int line);
}

#define KV_LOG(level) ::KV::LogLine(::KV::Severity::level)
#define KV_LOG_TRACE KV_LOG(trace)
#define KV_LOG_DEBUG KV_LOG(debug)
#define KV_LOG_INFO KV_LOG(info)
#define KV_LOG_WARNING KV_LOG(warning)
#define KV_LOG_ERROR KV_LOG(error)
#define KV_LOG_FATAL KV_LOG(fatal)
