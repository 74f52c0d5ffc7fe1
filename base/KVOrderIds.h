#pragma once
#include <cstdint>
#include <set>
#include <string>

#include <pqxx/pqxx>

// What the tabs of an order need before they load: its row of kelvane.orders, the ids hanging off
// it, its door and drawer counts and its stored warnings.
namespace KV
{
    struct OrderIds
    {
        std::uint64_t id = 0;
        std::uint64_t highrise_deal_id = 0;
        std::uint64_t customers_id = 0;
        std::uint64_t outside_profiles_id = 0;
        std::uint64_t panel_profiles_id = 0;
        std::uint64_t frame_profiles_id = 0;
        std::uint64_t onlay_moulding_id = 0;
        std::uint64_t normal_moulding_id = 0;
        std::uint64_t wood_types_id = 0;
        std::uint64_t finish_types_id = 0;
        std::uint64_t finish_details_id = 0;
        std::uint64_t solid_orders_id = 0;
        std::uint64_t plywood_orders_id = 0;
        std::uint64_t box_orders_id = 0;
        std::uint64_t butcher_block_orders_id = 0;
        /// Set only in the shop's default ids; 0 for a stored order.
        std::uint64_t misc_items_id = 0;
        std::int64_t number_of_doors = 0;
        std::int64_t number_of_drawers = 0;
        /// The order's stored warning messages, sorted, each once.
        std::set<std::string> messages;
        /// The order's one row (with the *_epoch columns of its times); empty for id 0. Copies share it.
        pqxx::result orders_row;

        /// Every number 0, no messages, no row.
        OrderIds() = default;
        /// The ids of a stored order read through KV::database_access (main thread), or for 0 a copy of
        /// the default ids of KV::default_values without any statement. A missing order row (or any
        /// other failure) is reported through the failure sink and thrown as a Vtl::Exception whose
        /// needs_reporting is cleared.
        explicit OrderIds(std::uint64_t order_id);
    };
}
