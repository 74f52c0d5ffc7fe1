/*
 * Turns typed text into ids, tests names for special woods and finishes, and maps the three chosen
 * ids to order columns. The functions read global caches and defaults without changing them, so
 * their answers depend on what is loaded at the time. The name tests are case-sensitive substring
 * searches, so renaming a finish can change the answer for the same id.
 */
#include "WoodChoices.h"

#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "KVUtilities.h"

namespace
{
    // Serves the finish type and the finish details caches alike; a cache needs only find by id
    // and records with a name.
    template <typename Cache>
    bool cached_name_holds(const Cache& cache, std::uint64_t id, const char* part)
    {
        if (id == 0)
            return false;
        const auto found = cache.find(id);
        return found != cache.end() && found->second.name.find(part) != std::string::npos;
    }
}

std::optional<std::uint64_t> KV::wood_lookup(WoodLookup field, const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    switch (field)
    {
    case WoodLookup::wood_type:
        if (const auto id = find_wood_type_id(text); id != 0)
            return id;
        return std::nullopt;
    case WoodLookup::finish_type:
        if (const auto id = find_finish_type_id(text); id != 0)
            return id;
        return std::nullopt;
    case WoodLookup::finish_details:
        // A 0 is passed on here, unlike in the cases above, so an unmatched text yields an id and
        // not an empty result.
        return find_finish_detail_id(text);
    }
    return std::nullopt;
}

bool KV::is_mdf_wood(const std::string& wood_type_name) { return wood_type_name.find("MDF") != std::string::npos; }

bool KV::is_distressed_finish(std::uint64_t finish_details_id)
{
    return cached_name_holds(finish_details, finish_details_id, "Distressing");
}

bool KV::is_unfinished_finish(std::uint64_t finish_types_id)
{
    return cached_name_holds(finish_types, finish_types_id, "Unfinished");
}

// The parameter finish_details hides the cache of the same name inside this function.
bool KV::are_default_wood_ids(std::uint64_t wood_type, std::uint64_t finish_type, std::uint64_t finish_details)
{
    const auto& defaults = default_values.default_ids;
    return wood_type == defaults.wood_types_id && finish_type == defaults.finish_types_id
           && finish_details == defaults.finish_details_id;
}

KV::ColumnMap KV::wood_columns(std::uint64_t wood_type, std::uint64_t finish_type, std::uint64_t finish_details)
{
    ColumnMap columns;
    columns["wood_types_id"] = id_column_value(wood_type);
    columns["finish_types_id"] = id_column_value(finish_type);
    columns["finish_details_id"] = id_column_value(finish_details);
    return columns;
}
