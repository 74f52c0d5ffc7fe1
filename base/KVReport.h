#pragma once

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
}
