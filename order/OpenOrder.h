#pragma once
#include <cstdint>
#include <functional>

namespace KV
{
    /// Opens the editor of the existing order `id` as a document of the main window's document area, in
    /// the order's colour, or brings its document to the front when that order is open already. An order that
    /// cannot be read is reported through the failure sink (once) and not opened. Message thread only.
    void open_order(std::uint64_t id);

    /// Runs `opening`, which opens order `id` (reads it, takes its lock, builds its editor). When the
    /// connection to the database is found lost meanwhile, one box (open_lost_title) says that the order
    /// was not opened, and the failure is thrown on as already reported; other failures are reported
    /// as always. Message thread only.
    void tell_open_lost(std::uint64_t id, const std::function<void()>& opening);
}
