/*
 * Runs SQL statements on a lazily opened connection and gives failures one form. exec passes its
 * work as a function to run_reported, which prints a failure once, clears needs_reporting and
 * throws it as an Exception; exec1 builds on exec and adds the row count check.
 */
#include "VtlPQDB.h"

#include <pqxx/errorhandler>
#include <pqxx/except>
#include <pqxx/nontransaction>

#include "VtlException.h"

namespace
{
    const char* const exec_function = "Vtl::PQDB::exec";
    const char* const source_file = "src-db/VtlPQDB";

    // Swallows libpqxx's notices for as long as it lives.
    class SilentNotices : public pqxx::errorhandler
    {
    public:
        explicit SilentNotices(pqxx::connection_base& connection) : pqxx::errorhandler(connection) {}
        // False tells libpqxx not to pass the notice on to older handlers.
        bool operator()(const char*) noexcept override { return false; }
    };
}

Vtl::PQDB::PQDB(const std::string& connection_string) : pqxx::lazyconnection(connection_string) {}

Vtl::PQDB::~PQDB()
{
    try
    {
        // Declared inside the try block, so the handler is unregistered before the base class is
        // destroyed.
        SilentNotices silent(*this);
        disconnect();
    }
    catch (...)
    {
        // Nothing may leave a destructor; the base class closes the connection anyway.
    }
}

pqxx::result Vtl::PQDB::exec(const std::string& sql)
{
    return run_reported([&] {
        pqxx::nontransaction transaction(*this, "");
        pqxx::result rows = transaction.exec(sql);
        transaction.commit();
        return rows;
    });
}

pqxx::result Vtl::PQDB::exec1(const std::string& sql)
{
    pqxx::result rows = exec(sql);
    if (rows.size() != 1)
        throw Exception("Vtl::PQDB::exec1", source_file, __LINE__,
                        "Expected a single SQL row result, but got back " + std::to_string(rows.size()) + ".",
                        sql);
    return rows;
}

pqxx::result Vtl::PQDB::run_reported(const std::function<pqxx::result()>& statement)
{
    try
    {
        return statement();
    }
    catch (const pqxx::pqxx_exception& e)
    {
        // This handler stands before the one for std::exception because libpqxx's errors are
        // standard exceptions too, and would lose their SQL there.
        Exception failure(exec_function, source_file, __LINE__, e);
        failure.print();
        failure.needs_reporting = false;
        throw failure;
    }
    catch (Exception& e)
    {
        // A failure that was already printed, for example by a nested run, is not printed twice.
        if (e.needs_reporting)
        {
            e.print();
            e.needs_reporting = false;
        }
        throw Exception(e);
    }
    catch (const std::exception& e)
    {
        Exception failure(exec_function, source_file, __LINE__, e.what());
        failure.print();
        failure.needs_reporting = false;
        throw failure;
    }
}
