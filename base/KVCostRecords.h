#pragma once
#include <cstdint>

#include <pqxx/pqxx>

#include "VtlMoney.h"

// The per-customer price rows of wood and finishes, as the lookup caches hold them. A customer id of
// 0 marks the shop's default row (customers_id NULL in the database).
namespace KV
{
    /// A row of kelvane.finish_types_costs.
    struct FinishCostRec
    {
        std::uint64_t id = 0;
        std::uint64_t finish_types_id = 0;
        std::uint64_t customers_id = 0;
        Vtl::Money cost_per_sq_ft;

        FinishCostRec() = default;
        /// Fails with the database library's conversion error when id or finish_types_id is NULL.
        explicit FinishCostRec(const pqxx::row& row);
    };

    /// A row of kelvane.finish_details_costs.
    struct FinishDetailCostRec
    {
        std::uint64_t id = 0;
        std::uint64_t finish_details_id = 0;
        std::uint64_t customers_id = 0;
        Vtl::Money cost_per_sq_ft;

        FinishDetailCostRec() = default;
        /// Fails with the database library's conversion error when id or finish_details_id is NULL.
        explicit FinishDetailCostRec(const pqxx::row& row);
    };

    /// A row of kelvane.wood_costs: the multiplier and flat-panel surcharge of a wood type and its
    /// plywood prices per thickness. A NULL price reads as $0.00.
    struct WoodCostRec
    {
        std::uint64_t id = 0;
        std::uint64_t wood_types_id = 0;
        std::uint64_t customers_id = 0;
        double multiplier = 0.0;
        Vtl::Money flat_panel_surcharge;
        Vtl::Money plywood_cost_5_2_mm;
        Vtl::Money plywood_cost_3_16;
        Vtl::Money plywood_cost_1_4;
        Vtl::Money plywood_cost_3_8;
        Vtl::Money plywood_cost_1_2;
        Vtl::Money plywood_cost_5_8;
        Vtl::Money plywood_cost_3_4;
        Vtl::Money plywood_cost_1;
        Vtl::Money plywood_cost_1_1_4;

        WoodCostRec() = default;
        /// Fails with the database library's conversion error when id, wood_types_id or multiplier is
        /// NULL.
        explicit WoodCostRec(const pqxx::row& row);
    };
}
