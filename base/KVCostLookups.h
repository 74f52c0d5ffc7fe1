#pragma once
#include <cstdint>
#include <string>

#include "KVCostRecords.h"
#include "VtlMoney.h"

// The prices that depend on the wood type, the finish and the customer, read from the lookup caches
// only (never the database). Each lookup prefers the customer's own row, then the shop's default row
// (customer 0); where several rows match, the lowest row id wins. Main thread only, after the caches
// are loaded.
//
// Note the argument order: the solid, plywood and finish-adjustment lookups take the customer first,
// the others last.
namespace KV
{
    /// The finish cost row of a finish type for a customer; without any, that of the finish type best
    /// matching "unfinished". When none applies the failure is shown through the failure sink at once
    /// and thrown, marked as reported.
    FinishCostRec get_finish_cost(std::uint64_t finish_types_id, std::uint64_t customers_id);
    /// cost_per_sq_ft of get_finish_cost; passes its failure on.
    Vtl::Money get_finish_cost_per_sq_ft(std::uint64_t finish_types_id, std::uint64_t customers_id);

    /// The finish detail cost row for a customer, else an empty record. Never fails.
    FinishDetailCostRec get_finish_detail_cost(std::uint64_t finish_details_id, std::uint64_t customers_id);
    /// cost_per_sq_ft of get_finish_detail_cost ($0.00 when nothing applies).
    Vtl::Money get_finish_detail_cost_per_sq_ft(std::uint64_t finish_details_id, std::uint64_t customers_id);

    /// The wood cost row of a wood type for a customer; without any, that of the wood type best
    /// matching "oak". When none applies the failure is shown at once and thrown, marked as reported.
    WoodCostRec get_wood_cost(std::uint64_t wood_types_id, std::uint64_t customers_id);
    /// flat_panel_surcharge of get_wood_cost; passes its failure on.
    Vtl::Money get_flat_panel_surcharge(std::uint64_t wood_types_id, std::uint64_t customers_id);
    /// multiplier of get_wood_cost; passes its failure on.
    double get_wood_multiplier(std::uint64_t wood_types_id, std::uint64_t customers_id);

    /// The named cost "door or drawer: square, solid (per sq ft)" times the wood multiplier, in whole
    /// cents. Passes the named-cost and wood-cost failures on.
    Vtl::Money get_solid_cost_per_sq_ft(std::uint64_t customers_id, std::uint64_t wood_types_id);

    /// The plywood price of a thickness for a customer and wood type. With a customer and no price:
    /// the default row's price, then the customer's 3/4" price, then the price of the wood type best
    /// matching "oak". $0.00 when none is found; never fails.
    Vtl::Money get_plywood_cost(std::uint64_t customers_id, std::uint64_t wood_types_id, double thickness_mm);

    /// The customer's 5/8" plywood adjustment for a stain or a paint finish that can be adjusted;
    /// $0.00 otherwise, and for ids missing from the caches.
    Vtl::Money get_plywood_finish_adjustment(std::uint64_t customers_id, std::uint64_t finish_types_id);

    /// The short wood text of the production schedule: the first three characters of a one-word name,
    /// "CSW" for "Customer Supplied Wood", else the first two characters and each further word's
    /// initial ("Red Oak 1/4 Cut" gives "ReO/4", "White Oak Rift Cut" gives "WhORif").
    std::string get_wood_abbreviation(const std::string& name);
}
