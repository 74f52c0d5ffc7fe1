/*
 * Turns the exception being handled into a Vtl::Exception and returns it, reports and throws it
 * on, or ends it as a false result. The two functions that sort exceptions use a bare `throw`, so
 * they may run only while a catch block is active; elsewhere it ends the program.
 */
#include "KVReport.h"

#include <pqxx/except>

#include "KVLogging.h"
#include "VtlException.h"

namespace
{
    // Works on its own copy: the sink must see the flag as it came, and only then is it cleared
    // for outer handlers.
    [[noreturn]] void report_and_throw(Vtl::Exception e, const char* file, int line)
    {
        KV::log_and_show_exception(&e, file, line);
        e.needs_reporting = false;
        throw e;
    }
}

Vtl::Exception KV::current_failure(const char* function, const char* file, int line)
{
    try
    {
        throw;
    }
    catch (const Vtl::Exception& e)
    {
        return e;
    }
    catch (const pqxx::pqxx_exception& e)
    {
        return Vtl::Exception(function, file, line, e);
    }
    catch (const std::exception& e)
    {
        return Vtl::Exception(function, file, line, e);
    }
    catch (...)
    {
        return Vtl::Exception(function, file, line, "unknown exception");
    }
}

void KV::rethrow_reported(const char* function, const char* file, int line)
{
    try
    {
        throw;
    }
    catch (const Vtl::Exception& e)
    {
        report_and_throw(e, file, line);
    }
    catch (const pqxx::pqxx_exception& e)
    {
        report_and_throw(Vtl::Exception(function, file, line, e), file, line);
    }
    catch (const std::exception& e)
    {
        report_and_throw(Vtl::Exception(function, file, line, e), file, line);
    }
    catch (...)
    {
        report_and_throw(Vtl::Exception(function, file, line, "unknown exception"), file, line);
    }
}

bool KV::run_reported(const char* function, const char* file, int line, const std::function<void()>& step)
{
    try
    {
        // The outer try is needed because a handler never catches what its sibling throws.
        try
        {
            step();
            return true;
        }
        catch (...)
        {
            rethrow_reported(function, file, line);
        }
    }
    catch (const Vtl::Exception&)
    {
        return false;
    }
}
