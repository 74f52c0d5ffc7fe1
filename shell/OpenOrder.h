#pragma once
#include <cstdint>

namespace KV
{
    /// Opens the editor of the existing order `id` as a document of the main window's document area, in
    /// the order's colour, unless that order is open already (then it is left as it is). Where kv has
    /// no order editor yet, the user is told so instead. Message thread only.
    void open_order(std::uint64_t id);
}
