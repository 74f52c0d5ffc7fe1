#pragma once
#include <cstdint>
#include <string>

// The page types of a printed order and where their files go. Each page type is written as one file
// per order into the per-user export folder and overwritten by the next export of the same order.
namespace KV
{
    /// Page types are numbered 1 to 14: thirteen HTML pages, the fourteenth a CSV file.
    constexpr int first_page = 1;
    constexpr int last_page = 14;
    constexpr int chopsaw_page = 14;

    /// The page's name, as its toggle, title, last line and history rows show it: 1 "work order",
    /// 2 "confirmation copy", 3 "frame cut list", 4 "panel cut list", 5 "assembly list", 6 "solid cut
    /// list", 7 "plywood cut list", 8 "dovetail drawer box cut list", 9 "butcher block cut list",
    /// 10 "miscellaneous items", 11 "packing slip", 12 "invoice copy", 13 "invoice report", 14 "chopsaw
    /// fcl"; "?" for any other number.
    std::string get_page_name(int page);

    /// The export folder: "html" in the per-user folder Kelvane (beside the settings file), ending in a
    /// separator. Computed, created (a failure is ignored) and logged at info ("html export path: ")
    /// once per run, on the first call; later calls return the same text, wherever the settings folder
    /// has moved since. Safe on any thread.
    std::string get_html_export_path();

    /// The file name of an order's page, without folder: the order id, "-", the page number in two or
    /// more digits, "_" and the page name, with every character other than letters, digits, ".", "-"
    /// and "_" replaced by "_", then ".html" (".csv" for page 14): order 7 page 1 gives
    /// "7-01_work_order.html".
    std::string get_page_file_name(std::uint64_t order_id, int page);

    /// The full path of an order's page file: get_html_export_path() followed by get_page_file_name().
    std::string get_page_filename(std::uint64_t order_id, int page);
}
