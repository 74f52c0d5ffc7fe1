#pragma once
#include <cstdint>
#include <string>

// The arithmetic and the texts of loading the order list: batch sizes, the load limit and its target,
// the progress shown in the title and the status line, and the reference times of lateness and
// recency. Plain functions; any thread.
namespace KV
{
    /// The first batch is small so that the first screenful shows at once.
    inline constexpr int first_list_batch_size = 5;
    /// The batch after one of `size` rows: twice as many, at most 50.
    int next_list_batch_size(int size);

    /// Whether the "ListLimitLoad" percentage limits the load: 0 to 99. 100 and more, and negative
    /// values, load everything.
    bool is_list_load_limited(int percentage);
    /// The number of rows after which loading stops: total × percentage / 100 + 1 in unsigned 64-bit
    /// arithmetic, so that a negative percentage gives a target no load reaches.
    std::uint64_t list_load_target(std::uint64_t total, int percentage);
    /// loaded × 100 / target in whole numbers, at most 100.
    std::uint64_t list_load_progress(std::uint64_t loaded, std::uint64_t target);

    /// "List - " + the title and version.
    std::string list_window_title();
    /// The title while loading: list_window_title() + " - " + progress + "%".
    std::string list_loading_title(std::uint64_t progress);
    /// "Loading 12 orders from database... (38%)", or with a limit "Loading 10% of 1000 orders from
    /// database... (4%)".
    std::string list_loading_status(std::uint64_t total, int percentage, std::uint64_t progress);
    /// "Finished loading 12 orders from database...".
    std::string list_finished_status(std::uint64_t loaded);
    /// "Loading failed after 5975 of 150004 orders; see the log file.": the status line when a
    /// failure ended loading.
    std::string list_failed_status(std::uint64_t loaded, std::uint64_t total);
    /// The load-limit bubble over the status line.
    std::string list_limit_bubble_text(int percentage);
    /// The status line's tooltip once the limit has stopped loading.
    std::string list_limit_tooltip(std::uint64_t loaded, std::uint64_t total);
    /// The orders left out by the limit: total − loaded, never below 0.
    std::uint64_t list_skipped_count(std::uint64_t total, std::uint64_t loaded);
    /// The warning after rows that could not be built.
    std::string list_failed_rows_text(std::uint64_t failed, const std::string& log_filename);

    /// The next whole day of the epoch clock after `now`: the coming midnight in UTC.
    std::int64_t list_lateness_reference(std::int64_t now);
    /// now − days × 86400.
    std::int64_t list_recent_cutoff(std::int64_t now, int days);
}
