#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include <pqxx/pqxx>

#include "ListRow.h"

// One row of kelvane.list_all_orders turned into a row of the order list: the columns read, the
// cell texts, the lateness and the recent flag. Reads the lookup caches without changing them, so it
// may run on the list's worker thread.
namespace KV
{
    /// The columns of kelvane.list_all_orders that the list shows, as read: NULL texts are empty
    /// (a NULL status is "unknown"), NULL ids and epochs 0, a NULL boolean false.
    struct ListOrderFields
    {
        std::uint64_t id = 0;
        std::string ship_to, purchase_order, status, status_comment, comments, related_orders, barcode_names,
            special_instructions, created_username, lock_username, total_cost, created, last_updated;
        /// Empty when NULL; the has_ flags tell a NULL apart from an empty text.
        std::string scan_time, actual_ship_date, estimated_ship_date;
        bool has_scan_time = false, has_actual_ship_date = false, has_estimated_ship_date = false;
        /// breakout, machine, assembly, widebelt, handsand, custom, spray, in shipping area, ready to
        /// ship: the start dates of the nine stations.
        std::array<std::string, 9> station_dates;
        /// number_of_barcode_scans, then doors, drawers, solids, plywood, dtdb, bblocks, misc items.
        std::string barcode_scans;
        std::array<std::string, 7> piece_counts;
        std::uint64_t customers_id = 0, wood_types_id = 0, finish_types_id = 0, finish_details_id = 0,
                      frame_profiles_id = 0, panel_profiles_id = 0, outside_profiles_id = 0, onlay_moulding_id = 0,
                      normal_moulding_id = 0;
        std::int64_t created_epoch = 0, last_updated_epoch = 0, actual_ship_date_epoch = 0,
                     estimated_ship_date_epoch = 0, scan_time_epoch = 0;
        bool use_mdf_panels = false;
    };

    /// The column numbers of one result of "SELECT * FROM kelvane.list_all_orders", looked up once
    /// per result; a column the result lacks is -1 and fails every row that reads it.
    class ListOrderColumns
    {
    public:
        explicit ListOrderColumns(const pqxx::result& result);

        /// The row's fields; throws (a Vtl::Exception for a missing column, the database library's
        /// exception for a value that does not convert).
        ListOrderFields read(const pqxx::row& row) const;
        /// The row's id alone, as read(); for naming a row that failed.
        std::uint64_t read_id(const pqxx::row& row) const;

    private:
        std::array<int, 50> numbers{};
    };

    /// What a row needs beyond its own fields.
    struct ListRowContext
    {
        /// The orders open as documents when loading began.
        const std::set<std::uint64_t>* open_ids = nullptr;
        /// The coming midnight in UTC (list_lateness_reference).
        std::int64_t lateness_reference = 0;
        /// Time stamps at or after this make the order recent.
        std::int64_t recent_cutoff = 0;
    };

    /// The list row of an order: its forty cells (column 40 empty), its lateness and its flags.
    ListRow build_list_row(const ListOrderFields& order, const ListRowContext& context);

    /// The date whose lateness the status tells ("released": the breakout start date, …, "ready to
    /// ship": the estimated ship date); null for any other status.
    const std::string* lateness_date(const ListOrderFields& order);
    /// Column 5 of an order: empty when its status has no date, the date is NULL or lies after the
    /// reference; else the whole days from the date's local midnight to the reference, written
    /// "1 day", "13 days", and from 14 days on in whole weeks ("2 weeks"); 0 days is empty.
    std::string list_lateness(const ListOrderFields& order, std::int64_t reference);
    /// The text of a number of whole days late, as above.
    std::string lateness_text(std::int64_t days);
    /// Whether one of the five time stamps lies at or after the cutoff.
    bool is_recent_order(const ListOrderFields& order, std::int64_t cutoff);
}
