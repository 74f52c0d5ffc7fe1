/*
 * Both functions add to counts under two nested keys; operator[] creates a missing entry at zero
 * before the addition.
 */
#include "CutlistMap.h"

namespace KV
{
    void merge_cutlist_maps(const CutlistMap& source, CutlistMap& target)
    {
        for (const auto& [first, lines] : source)
            for (const auto& [second, count] : lines)
                target[first][second] += count;
    }

    void count_into(CutlistMap& map, double first, double second, std::uint64_t count)
    {
        map[first][second] += count;
    }
}
