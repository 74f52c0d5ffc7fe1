#pragma once
#include <cstdint>
#include <map>

namespace KV
{
    /// One group of a cut list: first dimension (mm) → second dimension (mm) → count. The frame cut list
    /// keys a part's width, then its length; the panel cut list a blank's height, then its width. Keys are
    /// compared exactly: the builders round the sizes by the cut-list rounding mode before they use them.
    using CutlistMap = std::map<double, std::map<double, std::uint64_t>>;

    /// Adds every count of `source` to `target` under the same two keys; `source` stays as it is.
    void merge_cutlist_maps(const CutlistMap& source, CutlistMap& target);

    /// Adds `count` to map[first][second].
    void count_into(CutlistMap& map, double first, double second, std::uint64_t count = 1);
}
