#pragma once
#include <cstdint>
#include <string>

#include "VtlMoney.h"

// Named costs and values that pricing reads by name, and the minimum square footage charged per
// piece of each product. All read the lookup caches only (main thread, after the load window).
namespace KV
{
    /// The cost stored under `name` (exact, case-sensitive). A missing name is reported through the
    /// failure sink ("Failed to find a cost named \"<name>\".") and thrown as a Vtl::Exception whose
    /// needs_reporting is cleared.
    Vtl::Money get_named_cost(const std::string& name);
    /// The value stored under `name`; a missing name is reported and thrown like get_named_cost's.
    double get_named_value(const std::string& name);

    // Minimum square footage of one piece for a customer: the customer's own row, else the shop's
    // default row (customer 0), else 1.0 with an error line in the log. Never fail.
    double get_door_minimum_square_footage(std::uint64_t customer_id);
    double get_drawer_minimum_square_footage(std::uint64_t customer_id);
    double get_plywood_minimum_square_footage(std::uint64_t customer_id);
    double get_solid_minimum_square_footage(std::uint64_t customer_id);
    double get_butcher_block_minimum_square_footage(std::uint64_t customer_id);
}
