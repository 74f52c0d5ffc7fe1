// The list worker's body: the loader, then the search.
#include <ctime>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVUnaskedBoxes.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "ListComponent.h"
#include "ListLoadProgress.h"
#include "ListRowBuilder.h"
#include "OrderBubble.h"
#include "VtlException.h"

namespace
{
    constexpr const char* function_name = "KV::ListComponent::read_from_database";

    /// Logs the failure being handled as the loader's failures are logged: its full description.
    void log_failure(const char* prefix = "")
    {
        // Rethrows the exception being handled to sort it by type, so this may be called only from
        // within a catch block; elsewhere the bare throw would end the program. The first matching
        // handler wins, so the pqxx one stands ahead of std::exception, from which pqxx failures
        // derive too.
        try
        {
            throw;
        }
        catch (const pqxx::pqxx_exception& e)
        {
            KV_LOG_ERROR << prefix << Vtl::Exception(function_name, __FILE__, __LINE__, e).describe();
        }
        catch (const Vtl::Exception& e)
        {
            KV_LOG_ERROR << prefix << e.describe();
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << prefix << Vtl::Exception(function_name, __FILE__, __LINE__, e).describe();
        }
        catch (...)
        {
            KV_LOG_ERROR << prefix
                         << Vtl::Exception(function_name, __FILE__, __LINE__, "unknown exception").describe();
        }
    }

    /// Logs a row that could not be built, naming its id.
    void log_row_failure(std::uint64_t id)
    {
        // Follows a letter that names the handler: A for pqxx, B for Vtl, C for other standard
        // exceptions, D for the rest. Like log_failure, this works only inside a catch block.
        const std::string tail = "] failed to load/display order id #" + std::to_string(id);
        try
        {
            throw;
        }
        catch (const pqxx::pqxx_exception& e)
        {
            KV_LOG_ERROR << "[A" << tail << ": " << Vtl::Exception(function_name, __FILE__, __LINE__, e).describe();
        }
        catch (const Vtl::Exception& e)
        {
            KV_LOG_ERROR << "[B" << tail << ": " << e.describe();
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "[C" << tail << ": " << Vtl::Exception(function_name, __FILE__, __LINE__, e).describe();
        }
        catch (...)
        {
            KV_LOG_ERROR << "[D" << tail;
        }
    }
}

// Runs as the thread's function, from which an exception would end the program, so loading and
// searching each have a catch-all. Loading comes first; the search then works on the rows that
// were read, even after a failed load.
void KV::ListComponent::read_from_database()
{
    // The message thread keeps using the program-wide connection meanwhile.
    const ScopedOwnConnectionThread own_connection;
    // Closing the window cancels the statement under way: that failure is no fault to show.
    const ScopedLogOnlyFailures closing([this] { return shutting_down.load(); });
    std::vector<std::uint64_t> failed_ids;
    bool failed = false;
    try
    {
        load_rows(failed_ids);
    }
    catch (...)
    {
        // Tested first because a cancelled statement arrives here as an exception like any other.
        if (shutting_down)
        {
            // Closing the window cancelled the statement under way.
            KV_LOG_INFO << "quitting early from the list window load thread";
        }
        else
        {
            // The database layer has reported a failing statement already; the rows read so far stay.
            log_failure();
            failed = true;
        }
    }

    // The orders a failure left unread were not skipped by the load limit.
    skipped = failed ? 0 : list_skipped_count(total.load(), loaded_rows.size());
    // Leaves before anything more is posted and before the search starts; `loading` stays set, and
    // the destructor is waiting for this return.
    if (shutting_down)
    {
        KV_LOG_INFO << "database load thread is ending";
        return;
    }
    // Rows that failed one by one do not make the load a failure: they are told of in one box, and
    // the status below still reports a finished load.
    if (!failed_ids.empty())
    {
        const auto text = list_failed_rows_text(failed_ids.size(), get_log_filename());
        // The load ends whenever it ends, maybe while the user types elsewhere: a box of the program's own.
        post([text](ListComponent&) { show_unasked_box(BoxIcon::warning, "Errors detected.", text); });
    }

    const std::uint64_t loaded = loaded_rows.size();
    std::string status;
    if (failed)
    {
        status = list_failed_status(loaded, total);
        KV_LOG_WARNING << "loading failed after " << loaded << " of " << total.load() << " orders";
        load_failed = true;
    }
    else
    {
        status = list_finished_status(loaded);
        KV_LOG_INFO << "finished reading/loading " << loaded << " of " << total.load() << " orders from the database";
    }
    // Cleared after `skipped` and load_failed are set, so whoever reads false here can rely on
    // both. It also lets the user open and sort rows.
    loading = false;
    // Posted after the batches and the progress texts, so the final title and status replace the
    // last "loading" ones.
    post([status](ListComponent& list) {
        list.set_title(list_window_title());
        list.search_status.setText(status, juce::dontSendNotification);
    });

    try
    {
        // Returns when the search ends, normally because the window is closing.
        search(*this);
    }
    catch (...)
    {
        // A failed search is only logged: the loaded list stays on show.
        log_failure();
    }
    KV_LOG_DEBUG << "list window worker is ending";
}

void KV::ListComponent::load_rows(std::vector<std::uint64_t>& failed_ids)
{
    // Rows are gathered on two sides: loaded_rows for the worker's search, and a batch at a time
    // for the message thread's displayed_rows. A failing statement throws out of here and leaves
    // both with what was read so far.
    loaded_rows.clear();
    {
        DatabaseAccess db(database, "list window loading");
        // Connected by now: from here until it goes, closing the window may cancel its statements.
        class CancelDoor
        {
        public:
            CancelDoor(ListComponent& list, pqxx::connection_base& connection) : list(list)
            {
                // The destructor of the list holds this mutex while it cancels, so the pointer
                // changes only before or after a cancel.
                const std::lock_guard<std::mutex> lock(list.loading_connection_mutex);
                list.loading_connection = &connection;
            }
            ~CancelDoor()
            {
                const std::lock_guard<std::mutex> lock(list.loading_connection_mutex);
                list.loading_connection = nullptr;
            }
            CancelDoor(const CancelDoor&) = delete;
            CancelDoor& operator=(const CancelDoor&) = delete;

        private:
            ListComponent& list;
        };
        // Declared after db and so destroyed before it: the pointer is null again by the time the
        // connection goes, on a return or an exception as well.
        const CancelDoor cancel_door(*this, db);

        // No orders at all is an empty list, not a failure to report.
        const auto highest = db.exec("SELECT id FROM kelvane.orders ORDER BY id DESC LIMIT 1", "");
        if (highest.empty())
        {
            KV_LOG_INFO << "there are no orders to load";
            return;
        }
        // An exclusive upper bound: with 1500 as the highest id it starts at 1501, so that "id <
        // 1501" takes in order 1500.
        std::uint64_t next_id = highest[0]["id"].as<std::uint64_t>() + 1;
        // Counted separately because gaps in the ids can make the highest id larger than the
        // number of orders.
        total = db.exec1("SELECT COUNT(*) AS count FROM kelvane.orders", "")[0]["count"].as<std::uint64_t>();
        const int percentage = config->get_int(key::ListLimitLoad, 100);
        const bool limited = is_list_load_limited(percentage);
        if (limited)
        {
            const auto text = list_limit_bubble_text(percentage);
            post([text](ListComponent& list) {
                show_order_bubble(list.search_status, juce::String(text), 10000);
            });
        }

        const std::uint64_t target = list_load_target(total, percentage);
        KV_LOG_INFO << "loading the order list: last id=" << next_id - 1 << ", count=" << total.load()
                    << ", limit=" << percentage << "%, target=" << target;
        // Taken once, so that lateness and recency are judged against the same moment in every
        // row, however long the load takes.
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        ListRowContext context;
        // The context only points to the set, which as a member outlives the load.
        context.open_ids = &open_ids;
        context.lateness_reference = list_lateness_reference(now);
        context.recent_cutoff = list_recent_cutoff(now, config->get_int(key::ListAgeOfRecentOrders, 7));
        KV_LOG_DEBUG << "current time is " << now << ", cutoff time is " << context.recent_cutoff;

        int batch_size = first_list_batch_size;
        while (!shutting_down)
        {
            // Posted before the statement runs, so the window shows the progress so far while the
            // database works.
            const auto progress = list_load_progress(loaded_rows.size(), target);
            const auto title_text = list_loading_title(progress);
            const auto status_text = list_loading_status(total, percentage, progress);
            KV_LOG_DEBUG << "list window status: " << status_text;
            post([title_text, status_text](ListComponent& list) {
                list.set_title(title_text);
                list.search_status.setText(status_text, juce::dontSendNotification);
            });

            // Continues below the last id instead of counting an offset, so orders added or
            // removed during the load neither shift nor repeat rows. If a batch of 100 brings ids
            // 1500 to 1401, next_id becomes 1401 and the next batch starts at 1400.
            const auto result = db.exec("SELECT * FROM kelvane.list_all_orders WHERE id < " + id_or_null(next_id)
                                            + " ORDER BY id DESC LIMIT " + std::to_string(batch_size),
                                        "");
            if (result.empty())
            {
                KV_LOG_DEBUG << "no more rows to read from db; last id == " << next_id;
                break;
            }
            batch_size = next_list_batch_size(batch_size);

            const ListOrderColumns columns(result);
            // Shared because the posted closure must be copyable, while its rows are to be moved
            // out.
            auto batch = std::make_shared<std::vector<ListRow>>();
            batch->reserve(result.size());
            for (const auto& record : result)
            {
                if (shutting_down)
                {
                    KV_LOG_INFO << "quitting early from the list window load thread";
                    // Leaves only the row loop; the rows built so far are still posted, and the
                    // outer loop then ends at its own test.
                    break;
                }
                // Stays 0 when reading the id itself fails, and is then logged and counted as 0.
                std::uint64_t id = 0;
                try
                {
                    id = columns.read_id(record);
                    // Lowered before the row is built, so an order that cannot be built is passed
                    // over and not fetched again with the next batch.
                    if (id < next_id)
                        next_id = id;
                    batch->push_back(build_list_row(columns.read(record), context));
                }
                catch (...)
                {
                    // One bad row costs only itself: push_back did not happen, so neither list
                    // holds a part of it.
                    log_row_failure(id);
                    failed_ids.push_back(id);
                    continue;
                }
                // A copy, made before the batch is posted, because the message thread moves the
                // texts out of the batch.
                loaded_rows.push_back(batch->back());
            }
            if (!batch->empty())
                post([batch](ListComponent& list) {
                    // Only extends the rows; timerCallback refreshes the table when it is to show
                    // them during the load.
                    list.displayed_rows.insert(list.displayed_rows.end(), std::make_move_iterator(batch->begin()),
                                               std::make_move_iterator(batch->end()));
                });

            // Tested once a batch and strictly above, so the load overshoots: with a target of 250
            // and batches of 100 it stops at 300, and with a target of 200 it reads on after
            // exactly 200.
            if (loaded_rows.size() > target)
            {
                const std::uint64_t loaded = loaded_rows.size();
                KV_LOG_INFO << percentage << "% loading limit surpassed: loaded " << loaded << " of " << total.load()
                            << " orders";
                const auto tooltip = list_limit_tooltip(loaded, total);
                // Posted only when the limit ended the load; running out of rows leaves the
                // tooltip as it was.
                post([tooltip](ListComponent& list) { list.search_status.setTooltip(tooltip); });
                break;
            }
        }
    }
}
