/*
 * Runs each CRM note or price update on a thread of its own and keeps those threads in one
 * registry until they are joined. The two publish functions check their setting and the deal, copy
 * the account on the calling thread and hand a closure to start_publishing_thread, which adds a
 * list entry and starts the thread. A thread marks its entry done as its last step, under the
 * registry's mutex; a later start or the shutdown's wait joins and removes it. The mutex guards
 * the list and the done marks, while the stopping flag is atomic.
 */
#include "HighriseThreads.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

#include "HighrisePublishing.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"

namespace
{
    struct PublishingThread
    {
        std::thread thread;
        bool done = false;
    };

    struct Registry
    {
        std::mutex mutex;
        std::condition_variable changed;
        // A list, because each running thread holds a reference to its entry, which must stay
        // valid while others are added or erased.
        std::list<PublishingThread> threads;
        std::atomic<bool> stopping{false};

        /// Joins the threads that have ended; with `mutex` held.
        void join_finished()
        {
            for (auto it = threads.begin(); it != threads.end();)
            {
                if (!it->done)
                {
                    ++it;
                    continue;
                }
                // The mark was set under the mutex held here, so that thread has already released
                // it and the join cannot deadlock.
                if (it->thread.joinable())
                    it->thread.join();
                it = threads.erase(it);
            }
        }
    };

    /// Never destroyed: a thread that outlives the shutdown's wait still finds it.
    Registry& registry()
    {
        static auto* instance = new Registry;
        return *instance;
    }
}

namespace KV::Highrise
{
    bool start_publishing_thread(std::function<void()> work)
    {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.join_finished();
        auto& entry = r.threads.emplace_back();
        try
        {
            // The entry is filled in before the thread can mark it done: that needs the lock held here.
            entry.thread = std::thread([&r, &entry, work = std::move(work)] {
                // An exception that left the thread's function would end the program through
                // std::terminate.
                try
                {
                    work();
                }
                catch (const std::exception& e)
                {
                    KV_LOG_ERROR << "CRM publishing failed: " << e.what();
                }
                catch (...)
                {
                    KV_LOG_ERROR << "CRM publishing failed: unknown exception";
                }
                std::lock_guard<std::mutex> done_lock(r.mutex);
                entry.done = true;
                r.changed.notify_all();
            });
        }
        catch (const std::system_error& e)
        {
            // The lock is still held, so the last entry is this one; left in, it would never be
            // done and every wait would run to its limit.
            r.threads.pop_back();
            KV_LOG_ERROR << "CRM publishing: no thread could be started: " << e.what();
            return false;
        }
        return true;
    }

    bool wait_for_publishing(std::chrono::milliseconds limit)
    {
        auto& r = registry();
        std::unique_lock<std::mutex> lock(r.mutex);
        const auto all_done = [&r] {
            for (const auto& t : r.threads)
                if (!t.done)
                    return false;
            return true;
        };
        if (all_done())
        {
            r.join_finished();
            return true;
        }
        KV_LOG_INFO << "waiting for " << r.threads.size() << " CRM publishing thread(s) to end";
        r.stopping = true;
        // wait_for releases the mutex while it sleeps, so the threads can mark themselves done.
        const bool ended = r.changed.wait_for(lock, limit, all_done);
        r.join_finished();
        if (!ended)
        {
            KV_LOG_WARNING << r.threads.size() << " CRM publishing thread(s) still running; no longer waiting";
            return false;
        }
        // Cleared only when all have ended; after a time-out it stays set, so threads still
        // running send nothing further.
        r.stopping = false;
        return true;
    }

    bool is_publishing_stopping()
    {
        return registry().stopping;
    }

    int running_publishing_threads()
    {
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        int running = 0;
        for (const auto& t : r.threads)
            running += t.done ? 0 : 1;
        return running;
    }

    void publish_status_change(std::uint64_t deal_id, const std::string& text)
    {
        if (!KV::highrise_settings.publish_state_changes || deal_id == 0)
            return;
        try
        {
            // Taken here rather than on the thread, which must not depend on settings that change
            // after this call.
            const auto account = Account::current();
            start_publishing_thread([account, deal_id, text] { add_highrise_note(account, deal_id, text); });
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "CRM: the status change was not published: " << e.what();
        }
    }

    void publish_new_invoice(std::uint64_t order_id, std::uint64_t deal_id, const Vtl::Money& total)
    {
        if (!KV::highrise_settings.publish_invoice_generation || deal_id == 0)
            return;
        try
        {
            const auto account = Account::current();
            start_publishing_thread(
                [account, order_id, deal_id, total] { add_note_and_update_deal_price(account, order_id, deal_id, total); });
        }
        catch (const std::exception& e)
        {
            KV_LOG_ERROR << "CRM: the new invoice was not published: " << e.what();
        }
    }
}
