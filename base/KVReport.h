#pragma once
#include <functional>

namespace Vtl
{
    class Exception;
}

namespace KV
{
    /// Inside a catch block: the exception being handled as a Vtl::Exception naming `function`, `file`
    /// and `line` (a Vtl::Exception is taken as it is, a libpqxx or standard exception is wrapped,
    /// anything else becomes "unknown exception"). Reports nothing.
    Vtl::Exception current_failure(const char* function, const char* file, int line);

    /// The catch protocol in one call, for use inside a catch block: turns the exception being handled
    /// into a Vtl::Exception naming `function`, `file` and `line` (a Vtl::Exception is taken as it is, a
    /// libpqxx or standard exception is wrapped, anything else becomes "unknown exception"), hands it to
    /// the failure sink, which shows it only while it still needs reporting, clears its needs_reporting
    /// and throws it on.
    [[noreturn]] void rethrow_reported(const char* function, const char* file, int line);

    /// Runs `step` for an action of the user; whatever it throws is reported as rethrow_reported does
    /// and ends here, so that a failed action never reaches the framework's message loop. True when
    /// the step ran through.
    bool run_reported(const char* function, const char* file, int line, const std::function<void()>& step);
}
