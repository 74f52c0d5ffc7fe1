#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>
#include <pqxx/pqxx>

#include "VtlPQDB.h"

// The program's door to its database: the connection with its settings, the start row and the
// revision check, named transactions (KV::DBT) and one-shot statements (KV::DBNT). Every statement is
// logged with its row count; every failure reaches the caller as a Vtl::Exception that the failure
// sink has already shown once.
namespace KV
{
    /// What became of a transaction whose connection was lost during its commit.
    enum class CommitOutcome
    {
        committed,
        rolled_back,
        /// The server cannot be reached, or has not finished with the transaction yet.
        unknown
    };

    class DatabaseAccess : public Vtl::PQDB
    {
    public:
        /// The program-wide connection: connects at once, writes the "starting" row and, when
        /// `check_revision` is set, checks the database revision. When the server cannot be reached it
        /// sets ShowConfig and asks "Cannot Connect To The Database": "Try Again" returns an object
        /// whose connection does not work (the start-up opens the settings window and makes a new one),
        /// "Cancel" ends the program with exit code 1. A host name that cannot be resolved is a connection
        /// that fails: its lookup failure is reported, then the same question is asked.
        DatabaseAccess(const std::string& database_name, bool check_revision);
        /// A connection for one worker thread: no start row, no revision check; every failure, a failed
        /// host-name lookup included, is thrown (already reported).
        DatabaseAccess(const std::string& database_name, const std::string& thread_name);
        /// The same for a thread name written as a literal, which would otherwise pick the
        /// program-wide constructor (a literal turns into bool before it turns into std::string).
        DatabaseAccess(const std::string& database_name, const char* thread_name);
        ~DatabaseAccess() override;

        using Vtl::PQDB::exec;
        using Vtl::PQDB::exec1;

        /// Compares the newest row of kelvane.history with the revision this program expects; asks
        /// "Version Number Mismatch" and ends the program with exit code 1 unless the user continues.
        virtual void validate_database_revision();
        /// Fills every lookup cache (the load window's worker runs this).
        virtual void load_all_lookup_tables();
        /// The first field of the single row of `sql` + id_or_null(id), as text.
        virtual std::string query_text(const std::string& sql, std::uint64_t id);
        /// One statement outside any transaction, in a non-transaction named by `description`.
        virtual pqxx::result exec(const std::string& sql, const std::string& description);
        /// The same, requiring exactly one row.
        virtual pqxx::result exec1(const std::string& sql, const std::string& description);

        /// The server's IPv4 address as resolved when the object was made.
        juce::IPAddress server_address;

        /// Writes a reported failure's history row (see write_running_row). While a transaction or
        /// non-transaction of this connection is open (the failing statement's own, as a rule) the
        /// connection cannot take another, so the row waits and is written once the last one has ended.
        void write_failure_row(const std::string& description);

        /// Makes sure the connection works before an action of the user that writes: one round trip
        /// ("SELECT 1"). A connection that turns out lost (its server process ended, the network gone
        /// and back) is closed and opened again, its LISTENs with it, and asked once more; the loss
        /// is logged, never reported through the failure sink. True when the connection works now,
        /// false when it cannot be opened again. Nothing is asked while a transaction of this
        /// connection is open (true). Message thread only.
        bool renew_if_lost();
        /// What became of the transaction with the server's id `server_id` (DBT::server_id) whose
        /// commit a connection was lost during, asked on a short connection of its own with this one's
        /// settings. Unknown when the server cannot be reached or is still ending that transaction.
        /// Reports nothing; logs what it found. Any thread.
        CommitOutcome commit_outcome(const std::string& server_id);
        /// Whether the connection stands closed because a statement found it lost, or renew_if_lost
        /// could not open it again: the user has been told of that loss once already. False again
        /// once it has been opened again.
        bool is_closed_after_told_loss() const { return closed_after_told_loss && !is_open() && backendpid() == 0; }
        /// How often renew_if_lost has opened the connection again, so that whoever reads the
        /// database's notifications knows that those of the meantime were lost.
        int get_renewal_count() const { return renewals; }

        /// Whether a transaction or non-transaction of this connection is open. The connection takes
        /// one at a time, so code run by timers and notifications (inside a modal box of a save, say)
        /// waits for its next turn while this holds.
        bool has_open_transaction() const { return open_transactions > 0; }

        /// While it lives, a statement of the connection fails once the server has sent nothing for
        /// `limit` while the statement waited for its answer: the connection is closed under the
        /// statement, which fails as on a lost connection, saying that the server stopped answering.
        /// For statements nobody can call off (the start-up's). Made and ended on the thread that runs
        /// the statements.
        class AnswerLimit
        {
        public:
            AnswerLimit(DatabaseAccess& db, std::chrono::milliseconds limit);
            ~AnswerLimit();
            AnswerLimit(const AnswerLimit&) = delete;
            AnswerLimit& operator=(const AnswerLimit&) = delete;

        private:
            DatabaseAccess& db;
            std::chrono::milliseconds previous;
        };
        /// The limit of the AnswerLimit in force, zero when none is.
        std::chrono::milliseconds get_answer_limit() const { return answer_limit; }

        /// The connection settings as read and resolved before the connection object is made.
        struct Prepared
        {
            std::string host, port, user, password, timeout;
            /// The setting DatabaseCaFile: the certificate file of the authority that signed the
            /// server's certificate; empty when not set.
            std::string ca_file;
            std::string address;
            std::string connection_string;
            /// The reported failure of the host-name lookup, or null when `address` holds the address.
            std::exception_ptr lookup_failure;
        };

    private:
        friend class OpenTransaction;
        int open_transactions = 0;
        int renewals = 0;
        std::chrono::milliseconds answer_limit{0};
        bool closed_after_told_loss = false;
        /// Closes a connection found lost, so that the next use opens a new one.
        void close_lost();
        std::vector<std::string> waiting_failure_rows;

        DatabaseAccess(const Prepared& prepared, const std::string& database_name, bool check_revision);
        DatabaseAccess(const Prepared& prepared, const std::string& database_name, const std::string& thread_name);
    };

    /// How long a statement of the start-up waits without a byte of the server's answer before it
    /// fails: a server that stopped answering is then said as a lost connection is.
    constexpr std::chrono::seconds start_up_answer_limit{30};

    /// The program-wide connection; null until the first program-wide constructor has returned, and
    /// cleared by the start-up before an instance is deleted.
    extern DatabaseAccess* database_access;
    /// The program's connection; throws "There is no database connection[ <purpose>]." when it has none.
    DatabaseAccess& program_database(const std::string& purpose = {});

    /// The transaction objects (KV::DBT, KV::DBNT) open on the calling thread, on any connection. No
    /// box may wait for the user while one is: it would hold the rows it locked meanwhile.
    int open_transactions_on_this_thread();

    /// Counts an open transaction object of a connection. Declared before the transaction it counts, it
    /// ends after it: once the connection's last one has ended, a connection that a statement found
    /// lost is closed, so that the next statement opens a new one at once instead of failing too, and
    /// the failure rows that waited are written.
    class OpenTransaction
    {
    public:
        explicit OpenTransaction(DatabaseAccess& db);
        ~OpenTransaction();
        OpenTransaction(const OpenTransaction&) = delete;
        OpenTransaction& operator=(const OpenTransaction&) = delete;

        DatabaseAccess& connection() const { return db; }

    private:
        DatabaseAccess& db;
    };

    /// A named read-committed transaction on one connection that rolls back unless committed.
    class DBT
    {
    public:
        /// Begins the transaction; logs "SQL: <name>: starting a new transaction".
        DBT(DatabaseAccess& db, const std::string& name);
        /// Rolls back when neither committed nor aborted; logs "finished with transaction".
        virtual ~DBT();

        /// Runs one statement; logs it on one line and its row count.
        virtual pqxx::result exec(const std::string& sql, const std::string& description = "");
        /// Runs one statement that must give exactly one row.
        virtual pqxx::result exec1(const std::string& sql, const std::string& description = "");
        /// `text` escaped for use between single quotes (the quotes are not added).
        virtual std::string esc(const std::string& text);
        /// `text` as a quoted SQL string literal.
        std::string quote(const std::string& text);
        /// The server's id of this transaction, asked once; empty while it has written nothing.
        std::string server_id();
        /// Commits. When the connection is lost during the commit itself, a short connection of its own
        /// asks the server whether the transaction arrived (DatabaseAccess::commit_outcome): arrived, the
        /// commit returns (see arrived_in_doubt); not arrived, it fails as a lost connection
        /// (broken_connection); when the server cannot tell, it fails with the library's in_doubt_error
        /// (is_commit_in_doubt). Every failure reported, as a statement's.
        virtual void commit();
        /// Whether the commit arrived although the connection was lost while it was under way.
        bool committed_in_doubt() const { return arrived_in_doubt; }
        /// For tests only: when set, commit() calls it once the server has committed, with the
        /// connection; what it throws leaves commit() as the commit's own failure would (a connection
        /// closed and the library's in_doubt_error: the answer to the commit lost on its way back).
        static std::function<void(DatabaseAccess&)> after_commit_for_tests;
        virtual void abort();

    private:
        OpenTransaction open;
        pqxx::transaction<pqxx::read_committed> transaction;
        std::string name;
        std::string own_server_id;
        bool asked_server_id = false;
        /// Asks server_id without a report: a failure is logged and left to the commit. Whether it is
        /// known now.
        bool ask_server_id_quietly();
        bool arrived_in_doubt = false;
    };

    /// A non-transaction for one statement, named by the statement's description.
    class DBNT
    {
    public:
        DBNT(DatabaseAccess& db, const std::string& description);
        virtual ~DBNT();

        pqxx::result exec(const std::string& sql, const std::string& description = "");
        pqxx::result exec1(const std::string& sql, const std::string& description = "");

    private:
        OpenTransaction open;
        pqxx::nontransaction transaction;
    };

    /// Adds an order-history row about the program itself (event "running", the user and host and the
    /// version): its start, stop, crash or a reported failure. Throws (reported) when it cannot.
    void write_running_row(DatabaseAccess& db, const std::string& description);

    /// The same row on a short connection of its own with `db`'s settings, for the crash and signal
    /// handlers: `db` itself may hold a transaction open (a save that crashed) or belong to another
    /// thread. Logs nothing and throws (unreported) when it cannot; safe on any thread.
    void write_running_row_apart(const DatabaseAccess& db, const std::string& description);

    /// The description of the "running" row a program writes when it stops with `exit_code`:
    /// "stopping KV v7.0.1-2382", or "abnormal stopping of KV v7.0.1-2382 (rc=2)" (the short name of
    /// KVLogging.h).
    std::string stop_row_description(int exit_code);

    /// The first IPv4 address of `host` in dotted form; a failed lookup is reported and thrown.
    std::string get_ip_address_from_hostname(const std::string& host);

    /// The libpq keywords of a connection with `p`'s settings to `database_name`, in this order: host,
    /// port, user, password, connect_timeout, sslmode, application_name, dbname. Without a CA file:
    /// host is the resolved address (the host setting when the lookup failed) and sslmode "require",
    /// which encrypts but checks no certificate. With one: host is the host setting, followed by
    /// hostaddr (the resolved address, when there is one); sslmode is "verify-full" followed by
    /// sslrootcert (the CA file), so the server must show a certificate that authority signed for
    /// that name before the password is sent.
    std::vector<std::pair<std::string, std::string>> connection_parameters(const DatabaseAccess::Prepared& p,
                                                                           const std::string& database_name);

    /// The TCP keepalive and user time-out options every connection carries, so that a server that
    /// stopped answering fails the statement waiting on it instead of blocking it for hours.
    std::vector<std::pair<std::string, std::string>> keepalive_parameters();

    /// A libpq connection string with every value quoted, so that no value can change another
    /// parameter: "host='127.0.0.1' port='5432' …" (in keyword order as given).
    std::string make_connection_string(const std::vector<std::pair<std::string, std::string>>& parameters);
}
