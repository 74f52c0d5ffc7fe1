#include <string>
#include <utility>

#include <juce_events/juce_events.h>

#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVConnectionLoss.h"
#include "KVLogging.h"
#include "KVUnaskedBoxes.h"
#include "VtlException.h"

namespace KV
{
    std::function<void(const std::string& description)> failure_history_writer;

    namespace
    {
        // Set while this thread writes a failure's history row: a failure of that statement comes
        // back here from the database layer and must not start another row and another box.
        thread_local bool writing_history = false;
        // Set on worker threads that must leave the program-wide connection to the message thread.
        thread_local bool own_connection_thread = false;
        // While it holds, this thread's failures are logged only.
        thread_local const std::function<bool()>* log_only = nullptr;
        // The innermost ConnectionLossCatch of this thread.
        thread_local ConnectionLossCatch* loss_catch = nullptr;

        class HistoryGuard
        {
        public:
            HistoryGuard() { writing_history = true; }
            ~HistoryGuard() { writing_history = false; }
        };

        Vtl::Exception to_vtl_exception(const std::exception* e)
        {
            if (e == nullptr)
                return Vtl::Exception("KV::log_and_show_exception", __FILE__, __LINE__, "null exception");
            if (auto vtl = dynamic_cast<const Vtl::Exception*>(e))
                return *vtl;
            // Deliberately the standard-exception form, also for database errors: the history row
            // and the box carry the message, the statement stays in the log of the database layer.
            return Vtl::Exception("KV::log_and_show_exception", __FILE__, __LINE__, *e);
        }

        std::string base_name(const std::string& path)
        {
            const auto slash = path.find_last_of("/\\");
            return slash == std::string::npos ? path : path.substr(slash + 1);
        }

        juce::String box_text(bool connection_lost, bool in_doubt)
        {
            // What the user needs to know first: why, and that nothing typed is gone.
            juce::String detected = "An error or exception was detected.";
            if (connection_lost)
                detected << "\r\n\r\n" << (in_doubt ? commit_in_doubt_text : lost_connection_text);
            // Only a log in the user's own folder is named: another user's file is no help and no one
            // should be sent to read it.
            std::string why;
            const auto log = get_checked_log_filename(&why);
            if (log.empty())
                return detected + "\r\n\r\nThere is no log file with details on the cause of the error: "
                       + juce::String(why)
                       + ".\r\n\r\nPlease try again, or contact Kelvane Support at support@kelvane.example.";
            return detected + "\r\n\r\nThe file " + juce::String(log)
                   + " may have some additional details on the cause of the error.\r\n\r\n"
                     "Please try again, consult the log file, or contact Kelvane Support at support@kelvane.example.";
        }
    }

    ScopedOwnConnectionThread::ScopedOwnConnectionThread() : previous(own_connection_thread)
    {
        own_connection_thread = true;
    }

    ScopedOwnConnectionThread::~ScopedOwnConnectionThread()
    {
        own_connection_thread = previous;
    }

    bool is_connection_loss(const Vtl::Exception& failure)
    {
        return failure.error_type == "pqxx::broken_connection" || is_commit_in_doubt(failure);
    }

    bool is_commit_in_doubt(const Vtl::Exception& failure)
    {
        return failure.error_type == "pqxx::in_doubt_error";
    }

    ConnectionLossCatch::ConnectionLossCatch() : previous(loss_catch)
    {
        loss_catch = this;
    }

    ConnectionLossCatch::~ConnectionLossCatch()
    {
        loss_catch = previous;
    }

    ScopedLogOnlyFailures::ScopedLogOnlyFailures(std::function<bool()> applies)
        : applies(std::move(applies)), previous(log_only)
    {
        log_only = &this->applies;
    }

    ScopedLogOnlyFailures::~ScopedLogOnlyFailures()
    {
        log_only = previous;
    }

    void write_failure_history(const std::string& description)
    {
        if (!failure_history_writer)
            return;
        if (own_connection_thread)
        {
            // The program-wide connection takes one thread at a time; the message thread owns it.
            juce::MessageManager::callAsync([description] { write_failure_history(description); });
            return;
        }
        HistoryGuard guard;
        try
        {
            failure_history_writer(description);
        }
        catch (const std::exception& history_failure)
        {
            log_message(Severity::error, std::string("cannot write the failure's history row: ") + history_failure.what());
        }
        catch (...)
        {
            log_message(Severity::error, "cannot write the failure's history row");
        }
    }

    void log_and_show_exception(const std::exception* e, const std::string& file, int line)
    {
        try
        {
            const Vtl::Exception failure = to_vtl_exception(e);
            if (!failure.needs_reporting)
                return;

            log_message(Severity::error, failure.describe());
            if (writing_history)
            {
                log_message(Severity::error, "the failure above happened while a failure's history row was written; "
                                     "it is not reported again");
                return;
            }
            if (loss_catch != nullptr && is_connection_loss(failure))
            {
                loss_catch->note_lost(is_commit_in_doubt(failure));
                log_message(Severity::info, "the failure above is the connection to the database lost; the work it "
                                            "ended tells the user");
                return;
            }
            if (log_only != nullptr && (*log_only)())
            {
                log_message(Severity::info, "the failure above ended work that was being called off; it is not "
                                            "reported");
                return;
            }

            const std::string event = "Exception: file=" + base_name(file) + " line=" + std::to_string(line)
                                      + " text=" + failure.what();
            write_failure_history(short_name + " v" + get_version() + ": " + event);

            try
            {
                // A failure may be found by a timer while the user types: the box waits for the user
                // to turn to it. A connection lost again and again (an idle program through several outages)
                // is told in one box until that box is closed.
                const bool lost = is_connection_loss(failure);
                show_unasked_box(BoxIcon::warning, "Kelvane problem detected!",
                                 box_text(lost, is_commit_in_doubt(failure)),
                                 lost ? "the lost connection" : "");
            }
            catch (...)
            {
            }
        }
        catch (...)
        {
            // The sink is called from catch blocks; it must never throw in their place.
        }
    }
}
