/*
 * Answers pricing lookups from the caches that the table load fills. The two kinds differ in how
 * they treat a gap: a missing named cost or value is reported and thrown, while a missing minimum
 * falls back step by step to a fixed number.
 */
#include "KVNamedValues.h"

#include <map>

#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "VtlException.h"

namespace
{
    /// Reports a failed lookup once, at the place it happened, and throws it marked as reported.
    [[noreturn]] void report_missing(const char* function, int line, const std::string& text)
    {
        Vtl::Exception e(function, __FILE__, line, text);
        // The report comes before the flag is cleared, and the exception thrown afterwards carries
        // the cleared flag.
        KV::log_and_show_exception(&e, __FILE__, line);
        e.needs_reporting = false;
        throw e;
    }

    double minimum_square_footage(const std::map<std::uint64_t, double>& map, std::uint64_t customer_id,
                                  const char* product)
    {
        // An entry of the customer's own wins whatever its value, even 0.0.
        if (const auto it = map.find(customer_id); it != map.end())
            return it->second;
        // Customer 0 holds the default; asking for customer 0 itself simply repeats the first
        // search.
        if (const auto it = map.find(0); it != map.end())
            return it->second;
        KV_LOG_ERROR << "failed to find the minimum square footage for " << product << " (customer id=" << customer_id
                     << ")";
        return 1.0;
    }
}

Vtl::Money KV::get_named_cost(const std::string& name)
{
    const auto it = named_costs.find(name);
    // report_missing never returns, so the iterator below is valid whenever it is dereferenced.
    if (it == named_costs.end())
        report_missing("KV::get_named_cost", __LINE__, "Failed to find a cost named \"" + name + "\".");
    return it->second;
}

double KV::get_named_value(const std::string& name)
{
    const auto it = named_values.find(name);
    if (it == named_values.end())
        report_missing("KV::get_named_value", __LINE__, "Failed to find a value named \"" + name + "\".");
    return it->second;
}

double KV::get_door_minimum_square_footage(std::uint64_t customer_id)
{
    return minimum_square_footage(door_msf, customer_id, "doors");
}

double KV::get_drawer_minimum_square_footage(std::uint64_t customer_id)
{
    return minimum_square_footage(drawer_msf, customer_id, "drawers");
}

double KV::get_plywood_minimum_square_footage(std::uint64_t customer_id)
{
    return minimum_square_footage(plywood_msf, customer_id, "plywood");
}

double KV::get_solid_minimum_square_footage(std::uint64_t customer_id)
{
    return minimum_square_footage(solid_msf, customer_id, "solids");
}

double KV::get_butcher_block_minimum_square_footage(std::uint64_t customer_id)
{
    return minimum_square_footage(bblock_msf, customer_id, "butcher blocks");
}
