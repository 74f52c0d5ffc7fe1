#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "VtlMoney.h"

// Notes and prices go to the CRM on threads of their own, so that the user never waits for the
// service. The threads copy what they need of the settings when they start and only log; the program
// waits for the ones still running before it takes down the log and the settings.
namespace KV::Highrise
{
    /// The status tab's entry point, on the main thread, when the order's status has changed: when the
    /// CRM settings publish status changes, adds a note with `text` (naming the old and the new status)
    /// to the order's deal on a publishing thread. Nothing happens for deal 0. Never throws.
    void publish_status_change(std::uint64_t deal_id, const std::string& text);

    /// Invoice generation's entry point, on the main thread: when the CRM settings publish invoice
    /// generation, adds the note "Generated a new invoice for <total>." to the order's deal and sets its
    /// price to the total's whole dollars, on a publishing thread. Nothing happens for deal 0. Never
    /// throws.
    void publish_new_invoice(std::uint64_t order_id, std::uint64_t deal_id, const Vtl::Money& total);

    /// Runs `work` on a publishing thread of its own; what it throws is logged. False (after an error
    /// line) when no thread could be started, and then `work` does not run.
    bool start_publishing_thread(std::function<void()> work);

    /// How long the shutdown waits at most: one request's time limit and some spare.
    inline constexpr std::chrono::seconds publishing_wait_limit{75};

    /// Waits until no publishing thread runs, at most `limit`. While it waits, a thread that has a
    /// request left after the one under way (the price after an invoice note) skips it, so the wait is
    /// bounded by one request's time limit. True when none runs any more; otherwise a warning is logged.
    /// For the program's shutdown, on the main thread.
    bool wait_for_publishing(std::chrono::milliseconds limit = publishing_wait_limit);

    /// Whether wait_for_publishing is waiting: publishing threads send nothing further.
    bool is_publishing_stopping();

    /// How many publishing threads run now.
    int running_publishing_threads();
}
