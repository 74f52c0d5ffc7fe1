#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace KVTest
{
    /// Without any sink the logging library prints every record to the console; one sink that
    /// writes nowhere keeps the test output readable. Installed once per test program.
    bool install_silent_log_sink();
    inline const bool silent_log_sink_installed = install_silent_log_sink();

    /// Collects the log records ("severity|message") written while it lives.
    class LogCapture
    {
    public:
        LogCapture();
        ~LogCapture();
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::string text() const;

        std::vector<std::string> lines() const;

        /// The records that begin with "severity|prefix".
        std::vector<std::string> starting_with(const std::string& prefix) const;

        /// The records that hold `text` anywhere, a line each.
        std::string lines_with(const std::string& text) const;

        /// How many records equal "severity|message".
        int count(const std::string& record) const;

        void clear();

        /// Runs `hook` with each record ("severity|message") as it is written, on the thread that
        /// writes it and before the writer goes on; empty: none. The hook must not log.
        void on_record(std::function<void(const std::string&)> hook);

    private:
        void add(const std::string& record);

        mutable std::mutex mutex;
        std::function<void(const std::string&)> hook;
        // The logging library's sink, kept out of this header: its headers are slow to compile.
        struct Sink;
        std::ostringstream stream;
        std::unique_ptr<Sink> sink;
    };
}
