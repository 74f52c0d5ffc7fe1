#pragma once
#include <cstdint>

namespace KV
{
    /// Opens the editor of the existing order `id` as a document of the main window's document area, in
    /// the order's colour, or brings its document to the front when that order is open already. An order that
    /// cannot be read is reported through the failure sink (once) and not opened. Message thread only.
    void open_order(std::uint64_t id);
}
