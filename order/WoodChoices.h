#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "BaseTab.h"

namespace KV
{
    /// The three look-up fields of the wood tab.
    enum class WoodLookup
    {
        wood_type,
        finish_type,
        finish_details
    };

    /// The id a look-up field's text picks: none for an empty text; the best-matching wood type or
    /// finish type, none when that is 0; the best-matching finish details, 0 (shown as "<none>")
    /// when nothing matches. Reads the lookup caches.
    std::optional<std::uint64_t> wood_lookup(WoodLookup field, const std::string& text);

    /// A wood type name that switches the order to MDF panels: it holds "MDF" (case-sensitive).
    bool is_mdf_wood(const std::string& wood_type_name);
    /// The finish details id names a finish holding "Distressing" in KV::finish_details; false for 0
    /// and for an id the cache lacks.
    bool is_distressed_finish(std::uint64_t finish_details_id);
    /// The finish type id names a finish holding "Unfinished" in KV::finish_types; false for 0 and for
    /// an id the cache lacks.
    bool is_unfinished_finish(std::uint64_t finish_types_id);
    /// The three ids are the shop's default wood, finish type and finish details (KV::default_values).
    bool are_default_wood_ids(std::uint64_t wood_type, std::uint64_t finish_type, std::uint64_t finish_details);

    /// The order-row columns of the wood tab; an id 0 is SQL NULL.
    ColumnMap wood_columns(std::uint64_t wood_type, std::uint64_t finish_type, std::uint64_t finish_details);
}
