#pragma once
#include <functional>
#include <string>

#include <pqxx/connection>
#include <pqxx/result>

namespace Vtl
{
    /// A lazily connecting PostgreSQL connection with two statement runners that turn every failure
    /// into a Vtl::Exception that has already been written to standard output (needs_reporting
    /// cleared). Nothing is connected at construction; the connection opens at the first statement,
    /// so a wrong address or password shows up as a failure of the first exec.
    ///
    /// One object serves one thread at a time, and exec must not run while another transaction is
    /// open on the same connection (libpqxx's usage error then comes out of exec as above).
    class PQDB : public pqxx::lazyconnection
    {
    public:
        /// From a libpq connection string ("host=... port=... dbname=... user=... sslmode=require").
        explicit PQDB(const std::string& connection_string);
        /// Closes the connection with libpqxx's notices suppressed.
        virtual ~PQDB();

        /// Runs one statement in its own unnamed pqxx::nontransaction and returns all rows.
        /// Throws Vtl::Exception (function "Vtl::PQDB::exec") for every failure: SQL errors keep the
        /// failing query and libpqxx's error type, and the exception is printed before it leaves.
        virtual pqxx::result exec(const std::string& sql);

        /// exec(sql), which must return exactly one row; otherwise throws Vtl::Exception
        /// "Expected a single SQL row result, but got back <n>." with the statement as its SQL.
        virtual pqxx::result exec1(const std::string& sql);

    protected:
        /// Runs `statement` and turns whatever it throws into a Vtl::Exception that has been printed
        /// and no longer needs reporting: libpqxx failures and other standard exceptions are wrapped
        /// (function "Vtl::PQDB::exec"); a Vtl::Exception is printed only while it still needs
        /// reporting, then thrown on. The failure handling of exec, shared with derived classes.
        static pqxx::result run_reported(const std::function<pqxx::result()>& statement);
    };
}
