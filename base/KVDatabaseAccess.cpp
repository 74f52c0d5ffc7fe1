/*
 * Opens the program's database connections and runs SQL on them, either in a transaction (DBT) or
 * statement by statement (DBNT). Statements of both go through run_logged, which logs the text,
 * and through answered, which has SilenceWatch shut the socket when the server stays silent too
 * long; failures leave through guarded, which reports them. OpenTransaction counts what is open on
 * a connection: while the count is above zero, failure rows wait and the connection is not
 * renewed, and the last one to end closes a lost connection and writes the waiting rows.
 * DBT::commit asks for the transaction's id beforehand, so that a commit whose connection broke
 * can be looked up over a second connection.
 */
#include "KVDatabaseAccess.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "KVConfig.h"
#include "KVDialogs.h"
#include "KVExit.h"
#include "KVIdentity.h"
#include "KVConnectionLoss.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "VtlException.h"

// While this is null, program_database throws, but write_failure_history_row quietly writes
// nothing.
KV::DatabaseAccess* KV::database_access = nullptr;

// `purpose` completes the sentence of the failure: "to print the order" gives "There is no
// database connection to print the order."
KV::DatabaseAccess& KV::program_database(const std::string& purpose)
{
    if (database_access == nullptr)
        throw Vtl::Exception(VTL_HERE, "There is no database connection" + (purpose.empty() ? "" : " " + purpose) + ".");
    return *database_access;
}

namespace
{
    /// Reports what a statement operation made itself once and hands it back, marked as reported.
    Vtl::Exception reported(Vtl::Exception e, const char* file, int line)
    {
        KV::log_and_show_exception(&e, file, line);
        e.needs_reporting = false;
        return e;
    }

    using KV::rethrow_reported;

    // Runs `body` and hands its result through. The catch branch has no value to return, so
    // rethrow_reported must leave by throwing; it is given no exception, so it has to be called
    // from inside the handler, where the current one can be picked up.
    template <typename Body>
    auto guarded(const char* function, const char* file, int line, Body&& body) -> decltype(body())
    {
        try
        {
            return body();
        }
        catch (...)
        {
            rethrow_reported(function, file, line);
        }
    }

    using Prepared = KV::DatabaseAccess::Prepared;

    /// The first IPv4 address of `host` in dotted form; a failed lookup is thrown, not reported.
    std::string lookup_address(const std::string& host)
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* list = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
        if (rc != 0)
            throw Vtl::Exception("get_ip_address_from_hostname", __FILE__, __LINE__,
                                 "Failed DNS lookup (rc=" + std::to_string(rc) + ") for host name \"" + host + "\".");

        // Stops at the first entry that can be written as text. The list is freed before the check
        // for an empty address, so the throw below does not leak it.
        std::string address;
        for (auto* entry = list; entry != nullptr && address.empty(); entry = entry->ai_next)
        {
            if (entry->ai_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr)
                address = text;
        }
        ::freeaddrinfo(list);

        if (address.empty())
            throw Vtl::Exception("get_ip_address_from_hostname", __FILE__, __LINE__,
                                 "Failed to get an internet address for \"" + host + "\".");
        // A host already given in dotted form comes back unchanged and is not worth a line in the
        // log.
        if (address != host)
            KV_LOG_DEBUG << "host name \"" << host << "\" was mapped to " << address;
        return address;
    }

    /// Reads the connection settings and resolves the host. A failed lookup (already reported) is
    /// kept in `lookup_failure`, so that the constructors treat it like any other failed connection.
    Prepared read_connection_settings(const std::string& database_name)
    {
        // A setting that is missing reads as an empty text, which the code below treats like one
        // left blank.
        auto get = [](const char* key) { return KV::config->get_string(key, "").toStdString(); };
        Prepared p;
        p.host = get(KV::key::DatabaseIpAddress);
        // Numbers read whole: a text that is none is said once, and the built-in number used.
        p.port = std::to_string(KV::config->get_int(KV::key::DatabaseTcpPort, 5432));
        p.user = get(KV::key::DatabaseUsername);
        p.password = get(KV::key::DatabasePassword);
        p.timeout = std::to_string(KV::config->get_int(KV::key::DatabaseTimeout, 25));
        p.ca_file = get(KV::key::DatabaseCaFile);
        try
        {
            p.address = lookup_address(p.host);
        }
        catch (...)
        {
            // Reported by whoever uses the connection: the program-wide one names it in its question.
            p.lookup_failure = std::current_exception();
        }
        if (p.ca_file.empty())
        {
            // Said once per run: every worker thread's connection reads the settings again.
            static std::atomic<bool> warned{false};
            // exchange sets the flag and returns its old value in one step, so of several threads
            // arriving together exactly one logs the warning.
            if (!warned.exchange(true))
                KV_LOG_WARNING << "the database server's certificate is not verified: without the setting "
                               << KV::key::DatabaseCaFile << " (the file of the authority that signed it) any "
                               << "server that speaks TLS at " << p.host << " is given the password";
        }
        // The finished string holds the password in readable form and must stay out of logs and
        // messages. make_connection_string puts no space at either end, so the keepalive part
        // needs one in front.
        p.connection_string = KV::make_connection_string(KV::connection_parameters(p, database_name));
        p.connection_string += " " + KV::make_connection_string(KV::keepalive_parameters());
        return p;
    }

    // Uses the host as the user set it, not the address resolved from it, so that messages match
    // what stands in the settings.
    std::string where(const Prepared& s)
    {
        return s.host + ":" + s.port;
    }

    using Clock = std::chrono::steady_clock;

    /// Closes the connection of a statement whose server has sent nothing for the statement's limit,
    /// from a thread of its own: the statement's thread waits inside the library, which knows no
    /// limit. The socket is shut down, not closed, so that its number stays the connection's until
    /// the library closes it: the library's wait then ends as on a lost connection.
    class SilenceWatch
    {
    public:
        /// The one watch; it and its thread live until the program ends.
        static SilenceWatch& get()
        {
            // Never deleted, because the detached thread goes on using the mutex and the map;
            // destroying them at exit would take them from under it.
            static auto* watch = new SilenceWatch();
            return *watch;
        }

        /// Watches `socket` from now on; the number to end the watch with, 0 when it cannot be watched.
        std::uint64_t watch(int socket, std::chrono::milliseconds limit)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!thread_started)
            {
                // The thread is started by the first watch and waits at the mutex until this call
                // lets go of it. When the system gives no thread, the statement runs without a
                // limit, and the next call tries again because thread_started stays false.
                try
                {
                    std::thread(&SilenceWatch::run, this).detach();
                    thread_started = true;
                }
                catch (const std::system_error&)
                {
                    return 0;
                }
            }
            const auto now = Clock::now();
            // Ids begin at 1, which leaves 0 free to mean "not watched".
            const auto id = next_id++;
            watched[id] = {socket, limit, now, now + limit, false};
            // Wakes the thread even when it already waits for another deadline: the new one may be
            // earlier, and the thread works out its next deadline only when it wakes.
            changed.notify_all();
            return id;
        }

        /// Ends the watch `id`; whether it closed the connection.
        bool end(std::uint64_t id)
        {
            // The entry is removed under the same lock under which run shuts sockets down. Once
            // this returns, the thread can no longer touch the socket, whose number the system may
            // soon give to another connection.
            const std::lock_guard<std::mutex> lock(mutex);
            const auto found = watched.find(id);
            if (found == watched.end())
                return false;
            const bool closed = found->second.closed;
            watched.erase(found);
            return closed;
        }

    private:
        // One statement waiting for its server.
        struct Watched
        {
            // Borrowed from the connection, which stays the one to close it.
            int socket;
            std::chrono::milliseconds limit;
            // When the statement began; silence from before that is not held against the server.
            Clock::time_point since;
            // When to look again, not necessarily when to close: run moves it on if data has
            // arrived in the meantime.
            Clock::time_point deadline;
            // Set when the socket has been shut down. The entry then stays in the map until end()
            // collects the answer.
            bool closed;
        };

        SilenceWatch() = default;

        /// How long the server of `w` has sent nothing while the statement waited.
        static std::chrono::milliseconds silence(const Watched& w, Clock::time_point now)
        {
            // The smaller of two times counts. A statement begun 5 s ago on a connection idle for
            // 100 s has waited 5 s, not 105 s; one begun 40 s ago whose server sent data 3 s ago
            // has waited 3 s. When the socket cannot be asked, the time since the beginning stands
            // alone.
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - w.since);
            tcp_info info{};
            socklen_t size = sizeof info;
            if (::getsockopt(w.socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
                waited = std::min(waited, std::chrono::milliseconds(info.tcpi_last_data_recv));
            return waited;
        }

        // The thread's endless loop: sleep until the earliest deadline, then check each entry that
        // is due. The lock is held except during the waits, so the map does not change while it is
        // walked.
        void run()
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;)
            {
                // Stays at max when nothing is left to watch; the thread then sleeps until watch()
                // wakes it.
                auto next = Clock::time_point::max();
                for (const auto& [id, w] : watched)
                    if (!w.closed)
                        next = std::min(next, w.deadline);
                if (next == Clock::time_point::max())
                    changed.wait(lock);
                else
                    changed.wait_until(lock, next);
                // Waking early does no harm, whether by a new watch or for no reason at all:
                // entries whose deadline is still ahead are passed over.
                const auto now = Clock::now();
                for (auto& [id, w] : watched)
                {
                    if (w.closed || w.deadline > now)
                        continue;
                    const auto quiet = silence(w, now);
                    // Data came after the watch began, so the limit runs from that data. With a
                    // limit of 30 s and 10 s of quiet, the next look is in 20 s.
                    if (quiet < w.limit)
                    {
                        w.deadline = now + (w.limit - quiet);
                        continue;
                    }
                    // Marked and shut down while the lock is held, so end() cannot remove the
                    // entry between the two and always gives the right answer. The mark also keeps
                    // later rounds from shutting the socket again.
                    w.closed = true;
                    ::shutdown(w.socket, SHUT_RDWR);
                }
            }
        }

        // Guards the members below; `changed` is waited on with it.
        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::uint64_t, Watched> watched;
        std::uint64_t next_id = 1;
        bool thread_started = false;
    };

    /// What a statement failed with once its server had stopped answering.
    std::string silent_server_text(std::chrono::milliseconds limit)
    {
        // Whole seconds, rounded down: a limit of 2500 ms is told as 2 seconds.
        return "The database server did not answer for "
               + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count())
               + " seconds, so the connection to it was closed.";
    }

    /// Runs `statement`, one round trip to the server of `db`, within the connection's answer limit
    /// (see DatabaseAccess::AnswerLimit).
    template <typename Statement>
    auto answered(KV::DatabaseAccess& db, Statement&& statement) -> decltype(statement())
    {
        const auto limit = db.get_answer_limit();
        // A limit of zero or less turns the watch off. A connection that has no socket yet,
        // because it is opened only by its first use, gives a negative number and is not watched
        // either.
        const int socket = limit.count() > 0 ? db.sock() : -1;
        const auto id = socket >= 0 ? SilenceWatch::get().watch(socket, limit) : 0;
        // Ends the watch on every way out, a normal return included. Left in the map, an entry
        // would later shut down a socket that is idle or belongs to someone else.
        struct End
        {
            std::uint64_t id;
            bool closed = false;
            bool ended = false;
            bool end()
            {
                // The watch is ended once only, and the answer is kept: a second call, such as the
                // one from the destructor, would find no entry and say "not closed".
                if (!ended && id != 0)
                    closed = SilenceWatch::get().end(id);
                ended = true;
                return closed;
            }
            ~End() { end(); }
        } watch{id};
        try
        {
            return statement();
        }
        catch (...)
        {
            if (watch.end())
            {
                KV_LOG_ERROR << "SQL: the server sent nothing for " << limit.count() << " ms; the connection was closed";
                throw pqxx::broken_connection(silent_server_text(limit));
            }
            throw;
        }
    }

    // Name "a" with the description "count" gives "a: count: "; without a description it gives "a:
    // ".
    std::string sql_prefix(const std::string& name, const std::string& description)
    {
        return name + ": " + (description.empty() ? std::string() : description + ": ");
    }

    // The text is logged before it is sent, so that it stands in the log even when the statement
    // fails or never comes back. Values written into `sql` are logged along with it.
    pqxx::result run_logged(KV::DatabaseAccess& db, pqxx::transaction_base& t, const std::string& log_name,
                            const std::string& sql, const std::string& description)
    {
        KV_LOG_INFO << "SQL: " << sql_prefix(log_name, description) << KV::to_single_line(sql);
        auto result = answered(db, [&] { return t.exec(sql, description); });
        KV_LOG_TRACE << "SQL: " << log_name << ": total number of rows in the result: " << result.size();
        return result;
    }

    // No row at all fails just like two rows. The statement has already run by then: this checks
    // its result and undoes nothing.
    pqxx::result require_one_row(pqxx::result result, const std::string& log_name, const std::string& sql,
                                 const std::string& description, const char* function, const char* file,
                                 int line)
    {
        if (result.size() == 1)
            return result;
        KV_LOG_ERROR << "SQL: " << sql_prefix(log_name, description) << "expected 1 row but got back "
                     << result.size() << ": " << KV::to_single_line(sql);
        throw Vtl::Exception(function, file, line,
                             "Expected a single SQL row result, but got back " + std::to_string(result.size())
                                 + ".",
                             sql);
    }

    // The function that constructing the program-wide connection installs as
    // failure_history_writer. It writes through database_access, whichever connection the failure
    // came from.
    void write_failure_history_row(const std::string& description)
    {
        if (KV::database_access != nullptr)
            KV::database_access->write_failure_row(description);
    }
}

namespace
{
    // A template because both a connection and a transaction of the library offer quote(). Each
    // value goes through it, so that an apostrophe in a description does not end the SQL text
    // early.
    template <typename Quoting>
    std::string running_row_statement(Quoting& quoting, const std::string& description)
    {
        return "INSERT INTO kelvane.order_history (username, event, version, description) VALUES ("
               + quoting.quote(KV::get_user_and_host()) + ", " + quoting.quote("running") + ", "
               + quoting.quote(KV::get_version()) + ", " + quoting.quote(description) + ")";
    }
}

void KV::write_running_row(DatabaseAccess& db, const std::string& description)
{
    db.exec(running_row_statement(db, description), "");
}

// Opens a second connection with the options of `db` for this one row and closes it again, so it
// works whatever state `db` is in. It bypasses DBNT: the statement has no answer limit, and a
// failure goes to the caller as the library threw it, without being reported.
void KV::write_running_row_apart(const DatabaseAccess& db, const std::string& description)
{
    pqxx::connection connection(db.options());
    pqxx::nontransaction statement(connection, "running row");
    statement.exec(running_row_statement(statement, description));
}

std::string KV::stop_row_description(int exit_code)
{
    if (exit_code == 0)
        return "stopping " + short_name + " v" + get_version();
    return "abnormal stopping of " + short_name + " v" + get_version() + " (rc=" + std::to_string(exit_code) + ")";
}

// Writes libpq's keyword='value' form. Quoting each value lets it be empty or hold spaces; inside
// the quotes an apostrophe or a backslash needs a backslash before it, so the value it's becomes
// 'it\'s'. Keywords are written as they are.
std::string KV::make_connection_string(const std::vector<std::pair<std::string, std::string>>& parameters)
{
    std::string out;
    for (const auto& [keyword, value] : parameters)
    {
        if (!out.empty())
            out += ' ';
        out += keyword + "='";
        for (const char c : value)
        {
            if (c == '\'' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '\'';
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> KV::connection_parameters(const Prepared& p,
                                                                          const std::string& database_name)
{
    // Without an address the connection must not work: libpq gets the name it would fail on too.
    if (p.ca_file.empty())
        return {{"host", p.address.empty() ? p.host : p.address},
                {"port", p.port},
                {"user", p.user},
                {"password", p.password},
                {"connect_timeout", p.timeout},
                {"sslmode", "require"},
                {"application_name", "kv"},
                {"dbname", database_name}};
    // The certificate is checked against the name the user gave (host) while the connection goes to
    // the address resolved from it (hostaddr).
    std::vector<std::pair<std::string, std::string>> parameters = {{"host", p.host}};
    // Left out when the lookup failed; libpq then looks `host` up itself.
    if (!p.address.empty())
        parameters.push_back({"hostaddr", p.address});
    parameters.insert(parameters.end(), {{"port", p.port},
                                         {"user", p.user},
                                         {"password", p.password},
                                         {"connect_timeout", p.timeout},
                                         {"sslmode", "verify-full"},
                                         {"sslrootcert", p.ca_file},
                                         {"application_name", "kv"},
                                         {"dbname", database_name}});
    return parameters;
}

std::vector<std::pair<std::string, std::string>> KV::keepalive_parameters()
{
    // A server that stops answering (switched off, cable pulled) is noticed after about a minute instead
    // of the system's two hours: idle probes after 30 s, three more 10 s apart, and unacknowledged data
    // gives up after 60 s.
    return {{"keepalives", "1"},
            {"keepalives_idle", "30"},
            {"keepalives_interval", "10"},
            {"keepalives_count", "3"},
            {"tcp_user_timeout", "60000"}};
}

// Unlike lookup_address, which it calls, this shows the failure before passing it on, so the
// caller need not.
std::string KV::get_ip_address_from_hostname(const std::string& host)
{
    try
    {
        return lookup_address(host);
    }
    catch (Vtl::Exception& e)
    {
        throw reported(e, __FILE__, __LINE__);
    }
}

namespace
{
    // Compares letter for letter, capitals included. A message in another language matches none of
    // the English words and ends up with the general advice.
    bool says(const std::string& message, const char* words)
    {
        return message.find(words) != std::string::npos;
    }

    /// What a failed connection's message means, and what the user can do about it.
    struct Cause
    {
        // Follows "cannot be reached: " in the middle of a sentence, so it begins in lower case
        // and has no full stop.
        std::string meaning;
        // Stands on a line of its own, as whole sentences.
        std::string advice;
    };

    // The tests run from top to bottom and the first match wins, so a test for more general words
    // belongs below the more exact ones.
    Cause cause_of(const std::string& m)
    {
        const std::string network = "Check that this computer is on the network and the server's address in the "
                                    "settings.";
        // These are the texts lookup_address throws; a change of wording there must be made here
        // too, or the cause is no longer recognised.
        if (says(m, "Failed DNS lookup") || says(m, "Failed to get an internet address"))
            return {"the server's name cannot be found on the network", network};
        if (says(m, "Connection refused"))
            return {"nothing answers at that address and port: the database server is not running there, or the "
                    "address or the port is wrong",
                    "Check the address and the port in the settings, or ask whoever looks after the database server "
                    "whether it is running."};
        if (says(m, "password authentication failed"))
            return {"the server refused the username or the password", "Check the username and the password in the "
                                                                       "settings."};
        if (says(m, "does not support SSL"))
            return {"the server offers no encrypted (SSL) connection, and this program sends its password over no "
                    "other",
                    "Ask whoever looks after the database server to turn SSL on."};
        if (says(m, "does not match host name"))
            return {"the server's certificate was made for another name than the address in the settings, so the "
                    "password was not sent",
                    "Check the address in the settings: it must be the name the server's certificate was made for."};
        if (says(m, "certificate verify failed"))
            return {"the server's certificate is not signed by the authority of the certificate file in the "
                    "settings, so the password was not sent",
                    "Check the certificate file in the settings, or ask whoever looks after the database server."};
        if (says(m, "root certificate file"))
            return {"the certificate file named in the settings cannot be read",
                    "Check the certificate file in the settings."};
        if (says(m, "no pg_hba.conf entry"))
            return {"the server does not let this user in from this computer",
                    "Ask whoever looks after the database server to let this user in from this computer."};
        if (says(m, "the database system is"))
            return {"the database server is starting or stopping", "Try again in a minute."};
        // "did not answer" is the wording of silent_server_text, so a connection closed by
        // SilenceWatch is explained here as well.
        if (says(m, "timeout expired") || says(m, "timed out") || says(m, "did not answer"))
            return {"the server did not answer in time", network};
        if (says(m, "No route to host") || says(m, "Network is unreachable"))
            return {"the network does not reach that address", network};
        // "does not exist" is said of a missing database and of a missing user alike; the second
        // word tells which one it is.
        if (says(m, "does not exist") && says(m, "database \""))
            return {"the server holds no database of this program", "Check the address and the port in the settings."};
        if (says(m, "does not exist") && says(m, "role \""))
            return {"the server knows no user of that name", "Check the username in the settings."};
        return {"the connection failed",
                "Please verify network connectivity, or the IP address, username, and password to use when "
                "connecting."};
    }
}

std::string KV::unreachable_text(const std::string& where, const std::string& message)
{
    const auto cause = cause_of(message);
    return "The database at address " + where + " cannot be reached: " + cause.meaning + ".  \n" + cause.advice
           + "\n\nDetails: " + to_single_line(message);
}

// The base class needs the connection string, so the settings are read and the host resolved before
// anything else is made; a failed lookup is raised inside the constructors' guards.
KV::DatabaseAccess::DatabaseAccess(const std::string& database_name, bool check_revision)
    : DatabaseAccess(read_connection_settings(database_name), database_name, check_revision)
{
}

KV::DatabaseAccess::DatabaseAccess(const std::string& database_name, const std::string& thread_name)
    : DatabaseAccess(read_connection_settings(database_name), database_name, thread_name)
{
}

// Needed for string literals: C++ prefers turning a pointer into a bool over building a
// std::string, so without this overload a literal thread name would choose the constructor with
// check_revision.
KV::DatabaseAccess::DatabaseAccess(const std::string& database_name, const char* thread_name)
    : DatabaseAccess(database_name, std::string(thread_name))
{
}

// Makes the program-wide connection. The base class opens the connection only on first use, so a
// wrong address or password comes out at the first statement inside the try, where it becomes a
// question to the user instead of an exception to the caller.
KV::DatabaseAccess::DatabaseAccess(const Prepared& settings, const std::string& database_name,
                                   bool check_revision)
    : Vtl::PQDB(settings.connection_string), server_address(settings.address)
{
    failure_history_writer = write_failure_history_row;

    try
    {
        // A connection that cannot be made is told in the question below, which names the cause.
        const ConnectionLossCatch not_connected;
        // This limit and the catch above end with the try block, before the handler runs: the
        // question is asked with the connection's previous limit back in place.
        const AnswerLimit start_up(*this, start_up_answer_limit);
        KV_LOG_INFO << short_name << " connecting to the database " << database_name << " at " << where(settings)
                    << " with the username '" << settings.user << "'...";
        if (settings.lookup_failure)
            std::rethrow_exception(settings.lookup_failure);
        // The result does not matter; running the statement is what opens the connection and
        // proves that the server answers.
        exec1("SELECT COUNT(*) FROM pg_catalog.pg_tables", "");
        // to_regclass gives NULL for a table that does not exist, where naming the table in a
        // query would fail. Without the table, neither the start row is written nor the revision
        // checked, and the program goes on.
        const auto test = exec("SELECT to_regclass('kelvane.order_history') AS test", "");
        if (test.empty() || test[0]["test"].is_null())
        {
            KV_LOG_ERROR << "this is suspicious: we've connected to the database, but the order_history table "
                            "doesn't seem to exist";
        }
        else
        {
            write_running_row(*this, "starting " + short_name + " v" + get_version());
            if (check_revision)
                validate_database_revision();
        }
    }
    catch (const std::exception& e)
    {
        const auto* vtl = dynamic_cast<const Vtl::Exception*>(&e);
        const std::string unreachable = "The database at address " + where(settings) + " cannot be reached";
        KV_LOG_ERROR << unreachable << ": " << (vtl != nullptr ? vtl->describe() : std::string(e.what()));
        // Set before the question, so it holds whichever button is pressed.
        config->set_bool(key::ShowConfig, true);
        const int answer = ask(BoxIcon::warning, "Cannot Connect To The Database",
                               unreachable_text(where(settings), e.what()), {"Try Again", "Cancel"});
        // 0 is the first button, "Try Again". The constructor then returns normally and makes no
        // further attempt itself; any other answer ends the program with code 1.
        if (answer != 0)
            exit_program(1);
    }
}

// Makes the connection of a worker thread. No question is asked, no start row is written and no
// revision is checked: a failure is reported and thrown, so the caller gets no object.
KV::DatabaseAccess::DatabaseAccess(const Prepared& settings, const std::string& database_name,
                                   const std::string& thread_name)
    : Vtl::PQDB(settings.connection_string), server_address(settings.address)
{
    guarded("KV::DatabaseAccess::DatabaseAccess", __FILE__, __LINE__, [&] {
        KV_LOG_INFO << short_name << " thread \"" << thread_name << "\" connecting to the database "
                    << database_name << " at " << where(settings) << " with the username '" << settings.user
                    << "'...";
        if (settings.lookup_failure)
            std::rethrow_exception(settings.lookup_failure);
        exec1("SELECT COUNT(*) FROM pg_catalog.pg_tables", "");
    });
    KV_LOG_INFO << "database-on-a-thread for \"" << thread_name << "\" is now initialized";
}

KV::DatabaseAccess::~DatabaseAccess()
{
    KV_LOG_INFO << "destructing database access object";
}

// Compares the newest row of kelvane.history with the revision this program was built for. A
// revision that cannot be read ends the program; one that differs leaves the choice to the user.
void KV::DatabaseAccess::validate_database_revision()
{
    const int expected = get_database_revision();
    KV_LOG_DEBUG << "attempting to validate the database revision number (our own internal db revision is "
                 << expected << ")";
    int found = 0;
    try
    {
        // exec1 throws when the table is empty, so a database without any history row takes the
        // handler below, like one without the table.
        const auto row = exec1("SELECT * FROM kelvane.history ORDER BY id DESC LIMIT 1", "")[0];
        found = row["db_version"].as<int>();
        if (found == expected)
            return;

        auto text = [&](const char* column) { return std::string(row[column].c_str()); };
        KV_LOG_WARNING << "expected database revision " << expected
                       << " but instead found the following: username=" << text("username")
                       << ", kv_version=" << text("kv_version") << ", db_version=" << text("db_version")
                       << ", note=" << text("note");
    }
    catch (const std::exception& e)
    {
        show_message_box(BoxIcon::warning, "Version Number Mismatch",
                         "Database version number mismatch. This KV client requires a KV database version #"
                             + juce::String(expected) + ".\r\n\r\nDatabase error message:\r\n\r\n" + e.what());
        exit_program(1);
    }

    std::string question = "The database on the server is revision " + std::to_string(found) + " while the "
                           + get_title_and_version() + " client is expecting database revision "
                           + std::to_string(expected) + ".\r\n";
    // The two are unequal here, so "not smaller" means newer. Found 12 with 14 expected asks for
    // the server to be upgraded, found 15 for the client.
    question += found < expected ? "\r\nThe database on the server should be upgraded to match the client."
                                 : "\r\nThe client should be upgraded to match the server database.";
    question += " Running with mis-matched databases may result in loss of data.\r\n\r\nAttempt to continue, or quit?";
    if (ask(BoxIcon::warning, "Version Number Mismatch", question, {"Continue", "Quit"}) != 0)
    {
        KV_LOG_WARNING << "exiting due to database version mismatch";
        exit_program(1);
    }
}

// The id is added at the very end, so `sql` must stop exactly where the value belongs. Besides a
// row count other than one, a NULL result fails too, in the conversion to text.
std::string KV::DatabaseAccess::query_text(const std::string& sql, std::uint64_t id)
{
    return exec1(sql + id_or_null(id), "")[0][0].as<std::string>();
}

// The DBNT lives for this one statement, which takes effect at once. If it fails, its failure row
// waits while nt exists and is written when nt goes.
pqxx::result KV::DatabaseAccess::exec(const std::string& sql, const std::string& description)
{
    DBNT nt(*this, description);
    return nt.exec(sql, description);
}

pqxx::result KV::DatabaseAccess::exec1(const std::string& sql, const std::string& description)
{
    DBNT nt(*this, description);
    return nt.exec1(sql, description);
}

bool KV::DatabaseAccess::renew_if_lost()
{
    // The library allows one transaction at a time on a connection, so the check below could not
    // even begin while one is open. True here means "not checked", not "found working".
    if (open_transactions > 0)
        return true;
    // The first round tests the connection as it stands. If that fails it is closed, and the
    // second round's statement opens it afresh. Two failures leave it closed and return false.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            // Uses the library directly instead of DBNT, so that a failure is only logged here and
            // shows the user no box.
            pqxx::nontransaction check(*this, "connection check");
            check.exec("SELECT 1");
            if (attempt > 0)
            {
                // Counted only when the connection really was replaced; a first round that
                // succeeds changes nothing.
                ++renewals;
                KV_LOG_WARNING << "the connection to the database has been opened again";
            }
            return true;
        }
        catch (const std::exception& e)
        {
            KV_LOG_WARNING << "the connection to the database " << (attempt == 0 ? "was lost: " : "cannot be opened again: ")
                           << e.what();
        }
        // Stands after the handler because `check` must be gone before its connection is closed.
        close_lost();
    }
    return false;
}

KV::CommitOutcome KV::DatabaseAccess::commit_outcome(const std::string& server_id)
{
    std::string status;
    try
    {
        // A connection of its own: this one may still hold the transaction object whose commit was lost.
        pqxx::connection side(options());
        pqxx::nontransaction check(side, "commit check");
        // The library's own exec1 returns a row, so one index gives the field, whereas KV's exec1
        // returns a whole result and needs two. NULL means the server no longer keeps the status
        // of so old a transaction.
        const auto field = check.exec1("SELECT pg_catalog.pg_xact_status(" + check.quote(server_id) + "::xid8)")[0];
        status = field.is_null() ? std::string() : field.c_str();
    }
    catch (const std::exception& e)
    {
        KV_LOG_WARNING << "whether transaction " << server_id << " was committed is unknown: " << e.what();
        return CommitOutcome::unknown;
    }
    KV_LOG_WARNING << "the commit of transaction " << server_id << " whose connection was lost: "
                   << (status.empty() ? std::string("no longer known to the server") : status);
    if (status == "committed")
        return CommitOutcome::committed;
    if (status == "aborted")
        return CommitOutcome::rolled_back;
    // Also reached for "in progress": the server has not yet decided, so neither answer would be
    // true.
    return CommitOutcome::unknown;
}

KV::DatabaseAccess::AnswerLimit::AnswerLimit(DatabaseAccess& db, std::chrono::milliseconds limit)
    : db(db), previous(db.answer_limit)
{
    // answered reads the limit when a statement starts, so a change counts from the next statement
    // on. Guards must end in the reverse order of their making: a 5 s guard inside a 30 s one then
    // gives 30 s back.
    db.answer_limit = limit;
}

KV::DatabaseAccess::AnswerLimit::~AnswerLimit()
{
    db.answer_limit = previous;
}

void KV::DatabaseAccess::close_lost()
{
    // Disconnecting lets the next use connect from the start. No transaction object may exist on
    // the connection at this point; both callers see to that first.
    disconnect();
    closed_after_told_loss = true;
}

// Beginning a transaction opens a lazy connection, so it can fail like a statement.
void KV::DatabaseAccess::write_failure_row(const std::string& description)
{
    // A row cannot be written now, since a second transaction cannot begin on the same connection,
    // and inside the failed one it would be lost with the rollback. ~OpenTransaction writes it
    // later.
    if (open_transactions > 0)
    {
        waiting_failure_rows.push_back(description);
        return;
    }
    write_running_row(*this, description);
}

namespace
{
    // Counts over all connections used by one thread, while open_transactions counts for one
    // connection.
    thread_local int transactions_on_this_thread = 0;
}

int KV::open_transactions_on_this_thread()
{
    return transactions_on_this_thread;
}

KV::OpenTransaction::OpenTransaction(DatabaseAccess& db) : db(db)
{
    ++db.open_transactions;
    ++transactions_on_this_thread;
}

KV::OpenTransaction::~OpenTransaction()
{
    --transactions_on_this_thread;
    // Only the last one to end goes on: a count that falls from 2 to 1 leaves the connection and
    // the waiting rows alone.
    if (--db.open_transactions > 0)
        return;
    // A lost connection stays half open in the library, which would fail the next statement as well
    // before it connects again.
    if (!db.is_open())
        db.close_lost();
    if (db.waiting_failure_rows.empty())
        return;
    // Taken out and emptied before anything is written. Writing a row makes a DBNT, whose own
    // OpenTransaction comes through this destructor again; it must find the list empty, or the
    // same rows would be written over and over.
    const auto rows = std::move(db.waiting_failure_rows);
    db.waiting_failure_rows.clear();
    // This runs inside a destructor, where an exception that got out would end the program, so
    // write_failure_history must let none through.
    for (const auto& row : rows)
        write_failure_history(row);
}

// `open` has to be built before `transaction` and destroyed after it: its destructor may close the
// connection, which must not happen under a living transaction. The try around the initialisers
// catches a failure to begin; by then the members already built are gone, so the count has dropped
// and a failure row can be written at once.
KV::DBT::DBT(DatabaseAccess& db, const std::string& name)
try : open(db), transaction(db, name), name(name)
{
    KV_LOG_INFO << "SQL: " << name << ": starting a new transaction";
}
catch (...)
{
    rethrow_reported("KV::DBT::DBT", __FILE__, __LINE__);
}

KV::DBT::~DBT()
{
    KV_LOG_INFO << "SQL: " << name << ": finished with transaction";
}

pqxx::result KV::DBT::exec(const std::string& sql, const std::string& description)
{
    return guarded("KV::DBT::exec", __FILE__, __LINE__,
                   [&] { return run_logged(open.connection(), transaction, name, sql, description); });
}

pqxx::result KV::DBT::exec1(const std::string& sql, const std::string& description)
{
    // exec has its own guard, so its failures are not guarded twice; the second guard covers the
    // row count alone.
    auto result = exec(sql, description);
    return guarded("KV::DBT::exec1", __FILE__, __LINE__, [&] {
        return require_one_row(result, name, sql, description, "KV::DBT::exec1", __FILE__, __LINE__);
    });
}

std::string KV::DBT::esc(const std::string& text)
{
    return transaction.esc(text);
}

std::string KV::DBT::quote(const std::string& text)
{
    return transaction.quote(text);
}

// Shared by all DBT objects and called after a successful commit when set. It runs inside the same
// try as the commit, so a pqxx::in_doubt_error thrown from it takes the path of a lost commit.
std::function<void(KV::DatabaseAccess&)> KV::DBT::after_commit_for_tests;

// The server gives a transaction an id only at its first write; before that the answer is NULL,
// kept here as an empty text. The answer is asked for once and remembered, so call this only after
// the transaction has written.
std::string KV::DBT::server_id()
{
    if (!asked_server_id)
    {
        const auto field = exec1("SELECT pg_catalog.pg_current_xact_id_if_assigned()::text", "its id for the commit")[0][0];
        own_server_id = field.is_null() ? std::string() : field.c_str();
        asked_server_id = true;
    }
    return own_server_id;
}

bool KV::DBT::ask_server_id_quietly()
{
    if (asked_server_id)
        return true;
    try
    {
        // Goes to the library directly, not through DBT::exec1, whose guard would report a failure
        // to the user.
        const auto field = transaction.exec1("SELECT pg_catalog.pg_current_xact_id_if_assigned()::text")[0];
        own_server_id = field.is_null() ? std::string() : field.c_str();
        asked_server_id = true;
    }
    catch (const std::exception& e)
    {
        KV_LOG_WARNING << "SQL: " << name << ": the transaction's id could not be asked: " << e.what();
    }
    return asked_server_id;
}

void KV::DBT::commit()
{
    // Asked first, and left to the commit itself to fail: when the connection is lost during the
    // commit, only the server can tell by this id whether the transaction arrived.
    const bool id_known = ask_server_id_quietly();
    const auto id = own_server_id;
    KV_LOG_INFO << "SQL: " << name << ": commit transaction";
    guarded("KV::DBT::commit", __FILE__, __LINE__, [&] {
        auto& db = open.connection();
        try
        {
            answered(db, [&] { transaction.commit(); });
            if (after_commit_for_tests)
                after_commit_for_tests(db);
        }
        catch (const pqxx::in_doubt_error& doubt)
        {
            KV_LOG_ERROR << "SQL: " << name << ": the connection to the database was lost during the commit: "
                         << doubt.what();
            // A transaction that wrote nothing was given no id: nothing of it can have arrived.
            const auto outcome = !id_known ? CommitOutcome::unknown
                                 : id.empty() ? CommitOutcome::rolled_back
                                              : db.commit_outcome(id);
            switch (outcome)
            {
                case CommitOutcome::committed:
                    // The work did arrive, so commit returns normally, as after an undisturbed
                    // commit; this flag is the only trace of the lost connection.
                    arrived_in_doubt = true;
                    return;
                case CommitOutcome::rolled_back:
                    // Thrown in place of the in-doubt error because the outcome is now known:
                    // nothing arrived, and the work may be done again without doubling it.
                    throw pqxx::broken_connection("The connection to the database was lost during the commit, which "
                                                  "did not arrive.");
                case CommitOutcome::unknown:
                    // Passes the original in-doubt error on to the guard, so that
                    // is_commit_in_doubt still recognises it.
                    throw;
            }
        }
    });
}

// Rolls back at once. A DBT destroyed without a commit is rolled back by the library as well.
void KV::DBT::abort()
{
    KV_LOG_INFO << "SQL: " << name << ": abort transaction";
    guarded("KV::DBT::abort", __FILE__, __LINE__, [&] { transaction.abort(); });
}

// Each statement takes effect by itself, so there is no commit or abort, and a later failure
// leaves earlier statements in place.
KV::DBNT::DBNT(DatabaseAccess& db, const std::string& description)
try : open(db), transaction(db, description)
{
}
catch (...)
{
    rethrow_reported("KV::DBNT::exec", __FILE__, __LINE__);
}

KV::DBNT::~DBNT() = default;

pqxx::result KV::DBNT::exec(const std::string& sql, const std::string& description)
{
    return guarded("KV::DBNT::exec", __FILE__, __LINE__,
                   [&] { return run_logged(open.connection(), transaction, "non-transaction", sql, description); });
}

// When the row count is wrong, the failure is thrown but whatever the statement changed stays
// changed, since there is no transaction to roll back.
pqxx::result KV::DBNT::exec1(const std::string& sql, const std::string& description)
{
    auto result = exec(sql, description);
    return guarded("KV::DBNT::exec1", __FILE__, __LINE__, [&] {
        return require_one_row(result, "non-transaction", sql, description, "KV::DBNT::exec1", __FILE__,
                               __LINE__);
    });
}
