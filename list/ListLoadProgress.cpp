/*
 * Works out the numbers and the wording shown while the order list loads, keeping no state between
 * calls. The loading title extends the window title, the loading status asks
 * is_list_load_limited() which wording to use, and the tooltip takes its skipped orders from
 * list_skipped_count().
 */
#include "ListLoadProgress.h"

#include <algorithm>

#include "KVIdentity.h"

int KV::next_list_batch_size(int size)
{
    // Starting from 5 the sizes run 10, 20, 40 and then stay at 50.
    return std::min(size * 2, 50);
}

bool KV::is_list_load_limited(int percentage)
{
    return percentage >= 0 && percentage < 100;
}

std::uint64_t KV::list_load_target(std::uint64_t total, int percentage)
{
    // The division rounds down, so the 1 added keeps the target above zero: 10% of 5 orders gives
    // 0 + 1, and 10% of 1000 gives 101.
    return total * static_cast<std::uint64_t>(static_cast<std::int64_t>(percentage)) / 100 + 1;
}

std::uint64_t KV::list_load_progress(std::uint64_t loaded, std::uint64_t target)
{
    if (target == 0)
        return 100;
    // 5 rows of a target of 13 give 500 / 13 = 38.
    return std::min<std::uint64_t>(loaded * 100 / target, 100);
}

std::string KV::list_window_title()
{
    return "List - " + get_title_and_version();
}

std::string KV::list_loading_title(std::uint64_t progress)
{
    return list_window_title() + " - " + std::to_string(progress) + "%";
}

std::string KV::list_loading_status(std::uint64_t total, int percentage, std::uint64_t progress)
{
    const std::string tail = " orders from database... (" + std::to_string(progress) + "%)";
    if (!is_list_load_limited(percentage))
        return "Loading " + std::to_string(total) + tail;
    return "Loading " + std::to_string(percentage) + "% of " + std::to_string(total) + tail;
}

std::string KV::list_finished_status(std::uint64_t loaded)
{
    return "Finished loading " + std::to_string(loaded) + " orders from database...";
}

std::string KV::list_failed_status(std::uint64_t loaded, std::uint64_t total)
{
    return "Loading failed after " + std::to_string(loaded) + " of " + std::to_string(total)
           + " orders; see the log file.";
}

std::string KV::list_limit_bubble_text(int percentage)
{
    return "Load limit is enabled.  Loading the most recent " + std::to_string(percentage)
           + "% of all customer orders.";
}

std::string KV::list_limit_tooltip(std::uint64_t loaded, std::uint64_t total)
{
    // An empty table has a total of 0, which must not become the divisor.
    const std::uint64_t percent = total == 0 ? 0 : loaded * 100 / total;
    return "Load limit is enabled.\nLoaded the most recent " + std::to_string(loaded) + " orders ("
           + std::to_string(percent) + "%)\nfrom a total of " + std::to_string(total)
           + " customer orders.\nSkipped loading an older set of " + std::to_string(list_skipped_count(total, loaded))
           + " orders.";
}

std::uint64_t KV::list_skipped_count(std::uint64_t total, std::uint64_t loaded)
{
    // Orders written while the list loads can make the rows read outnumber the count taken first.
    return loaded >= total ? 0 : total - loaded;
}

std::string KV::list_failed_rows_text(std::uint64_t failed, const std::string& log_filename)
{
    return "Failed to load or display " + std::to_string(failed) + " work order" + (failed == 1 ? "" : "s")
           + ".\r\n\r\nSee the log file " + log_filename + " for details.";
}

std::int64_t KV::list_lateness_reference(std::int64_t now)
{
    // A time exactly on midnight also moves on a whole day: 86399 gives 86400, but 86400 gives
    // 172800.
    return (now + 86400) / 86400 * 86400;
}

std::int64_t KV::list_recent_cutoff(std::int64_t now, int days)
{
    return now - static_cast<std::int64_t>(days) * 86400;
}
