/*
 * Runs the search loop of the order list: it polls the published input in half-second cycles and
 * filters the loaded rows when the cleaned text changed or a rerun was asked for. Three locals
 * carry the state from cycle to cycle: the text last filtered for, whether the counts are still to
 * be shown, and how many rows matched. Results leave through the host's post functions, first
 * disabling the table, then the status, then the rows. The text functions that build the status
 * lines keep no state.
 */
#include "ListSearch.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "KVLogging.h"
#include "ListFilter.h"
#include "VtlText.h"

namespace
{
    /// The period of the search's cycle.
    constexpr int cycle_milliseconds = 500;

    /// Waits one cycle, or less when the window closes meanwhile.
    void wait_one_cycle(KV::ListSearchHost& host)
    {
        // Sleeping in short slices lets a closing window be noticed after about 10 ms instead of
        // the full cycle.
        constexpr int slice = 10;
        for (int waited = 0; waited < cycle_milliseconds && !host.is_shutting_down(); waited += slice)
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    }

    /// `count` / `unit` rounded half away from zero (the count is never negative).
    std::uint64_t rounded(std::uint64_t count, std::uint64_t unit)
    {
        // Adding half the unit before the truncating division does the rounding: 149 by 100 gives
        // 199 / 100 = 1, 150 gives 200 / 100 = 2.
        return (count + unit / 2) / unit;
    }
}

std::string KV::list_search_status(bool has_terms, bool all_terms, bool only_recent)
{
    const std::string which = only_recent ? "recent" : "all";
    if (!has_terms)
        return "Loading " + which + " orders...";
    return "Searching for " + which + " orders that contain " + (all_terms ? "all" : "any") + " of the search terms.";
}

std::string KV::list_skipped_prefix(std::uint64_t skipped)
{
    if (skipped == 0)
        return "";
    std::string count;
    // Small counts stay exact because rounding would distort them: 40 would become "000". From 75
    // on, (75 + 50) / 100 = 1 gives "100".
    if (skipped < 75)
        count = std::to_string(skipped);
    else if (skipped < 1000)
        count = std::to_string(rounded(skipped, 100)) + "00";
    else
        count = std::to_string(rounded(skipped, 1000)) + "K";
    return "Skipped " + count + ". ";
}

std::string KV::list_showing_status(const std::string& skipped_prefix, std::uint64_t shown, std::uint64_t loaded)
{
    // An empty list (0 of 0) also returns here, so with shown at most loaded the division below
    // has no zero divisor.
    if (shown == loaded)
        return skipped_prefix + "Showing all " + std::to_string(loaded) + " orders.";
    const double percent = static_cast<double>(shown) / static_cast<double>(loaded) * 100.0;
    // The unrounded percentage picks the decimals: 3 of 200 is written "1.50", 15 of 200 "7.5" and
    // 50 of 200 "25".
    const int decimals = percent < 5.0 ? 2 : percent < 10.0 ? 1 : 0;
    char written[32];
    std::snprintf(written, sizeof written, "%.*f", decimals, percent);
    return skipped_prefix + "Showing " + std::to_string(shown) + " of " + std::to_string(loaded) + " orders ("
           + written + "%).";
}

void KV::run_continuous_search(ListSearchHost& host)
{
    const auto& loaded = host.get_loaded_rows();
    // The loaded rows no longer change once the search runs: fold their texts once for every pass.
    const ListFilter filter(loaded);
    const auto skipped_prefix = host.get_status_prefix();
    // No cleaned search text equals it, so the first cycle always filters.
    const std::string stale = "\n";
    std::string remembered = stale;
    bool status_pending = true;
    std::size_t shown = 0;

    wait_one_cycle(host);
    while (!host.is_shutting_down())
    {
        bool rerun = false;
        const auto input = host.read_search_input(rerun);
        // Forgetting the remembered text makes the comparison below fail, so a clicked toggle
        // takes the same path as a changed text.
        if (rerun)
            remembered = stale;
        const auto text = Vtl::cleanWhitespace(input.text);
        if (text != remembered)
        {
            // The table stays disabled until post_result enables it again.
            host.post_table_enabled(false);
            const auto terms = list_search_terms(text);
            KV_LOG_INFO << "list window continuous search thread is starting a new search for \"" << text
                        << "\" (every=" << (input.all_terms ? 1 : 0) << ", recent=" << (input.only_recent ? 1 : 0)
                        << ")";
            host.post_status(list_search_status(!terms.empty(), input.all_terms, input.only_recent));

            bool stopped = false;
            const auto matches = filter.find(terms, input.all_terms, input.only_recent,
                                             [&host] { return host.is_shutting_down(); }, stopped);
            if (stopped)
                KV_LOG_INFO << "list window search thread is terminating an existing search";
            // Tested apart from `stopped`, so a window that began closing just after a completed
            // pass gets no result either.
            if (host.is_shutting_down())
            {
                KV_LOG_INFO << "list window search thread has ended";
                break;
            }
            shown = matches.size();
            host.post_result(filter.copy_rows(matches), !terms.empty() && shown < loaded.size());
            KV_LOG_INFO << "list window continuous search thread filtering has finished with " << shown << " of "
                        << loaded.size() << " rows displayed";
            // Remembering the text sends the next cycle into the branch that posts the counts,
            // once. If the input changes before then, a new pass starts and the counts of this one
            // are not shown.
            remembered = text;
            status_pending = true;
        }
        else if (status_pending)
        {
            host.post_status(list_showing_status(skipped_prefix, shown, loaded.size()));
            status_pending = false;
        }
        wait_one_cycle(host);
    }
    KV_LOG_INFO << "list window continuous search thread is ending";
}
