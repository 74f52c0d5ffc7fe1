#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ListRow.h"

// Where the search over the loaded rows plugs into the list worker: once the loader has finished, the
// worker hands itself to a ListSearch, which runs until the window closes.
namespace KV
{
    /// What the message thread last published of the search field and the two toggles.
    struct ListSearchInput
    {
        /// The search field's text, including what is being typed in its open editor.
        std::string text;
        /// "every search term must match".
        bool all_terms = true;
        /// "only display recent orders".
        bool only_recent = true;
    };

    /// The list as the search on the worker thread sees it. Every member may be called on the worker
    /// only; what reaches the window is posted to the message thread and dropped there when the
    /// window has gone.
    class ListSearchHost
    {
    public:
        virtual ~ListSearchHost() = default;

        /// Set once the window is closing: the search returns at its next test of it.
        virtual bool is_shutting_down() const = 0;
        /// Every loaded row, newest order id first. The worker's own; never changed by the window.
        virtual const std::vector<ListRow>& get_loaded_rows() const = 0;
        /// What the status line says before the counts: the skipped prefix of the orders the load
        /// limit left out (list_skipped_prefix), or, when loading failed, its failure
        /// (list_failed_status) and a blank.
        virtual std::string get_status_prefix() const = 0;
        /// The search input as last published. `rerun` is set when a toggle was clicked since the last
        /// call (the search should run again even for an unchanged text), and cleared by this call.
        virtual ListSearchInput read_search_input(bool& rerun) = 0;

        /// Sets the status line's text.
        virtual void post_status(const std::string& text) = 0;
        /// Enables or disables the table.
        virtual void post_table_enabled(bool enabled) = 0;
        /// Replaces the displayed rows by `rows` (and sets the table's model when it has none); with
        /// `sort_by_matches` sorts them by column 40, most first, and shows column 40 as the sorted
        /// one; then enables the table and refreshes it.
        virtual void post_result(std::vector<ListRow> rows, bool sort_by_matches) = 0;

    protected:
        ListSearchHost() = default;
        ListSearchHost(const ListSearchHost&) = default;
        ListSearchHost& operator=(const ListSearchHost&) = default;
    };

    /// The body of the search: runs on the worker until the host is shutting down. Whatever it throws
    /// is logged by the worker and ends it.
    using ListSearch = std::function<void(ListSearchHost& host)>;

    /// The continuous search: twice a second it reads the search input; when the cleaned search text
    /// differs from the one it last filtered for, or a toggle was clicked, it filters the loaded rows
    /// (ListFilter) and hands the result to the window, sorted by matches when there are terms and some
    /// rows were left out; one cycle later it shows the counts in the status line. Returns once the
    /// host is shutting down; a pass under way then ends within one row and its result is dropped.
    void run_continuous_search(ListSearchHost& host);

    /// The status line while a pass runs: "Loading all orders..." without terms, else for example
    /// "Searching for recent orders that contain any of the search terms.".
    std::string list_search_status(bool has_terms, bool all_terms, bool only_recent);
    /// What the status line says first about the orders the load limit left out: nothing for none,
    /// else "Skipped " + the count + ". ", the count in full below 75, in whole hundreds below 1000
    /// ("200" for 150) and in whole thousands from there ("3K" for 2500), rounded half away from zero.
    std::string list_skipped_prefix(std::uint64_t skipped);
    /// The status line after a pass: the host's status prefix, then "Showing all N orders." or
    /// "Showing n of N orders (p%)." with p written with 2 decimals below 5, 1 below 10, else none.
    std::string list_showing_status(const std::string& skipped_prefix, std::uint64_t shown, std::uint64_t loaded);
}
