#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <pqxx/pqxx>

// The rows of the production schedule without a window: what one row of the server's view
// kelvane.production_schedule becomes in the schedule's 44 columns, the statements that carry the rows
// through the connection's temporary table, and the row colours. Plain code, any thread.
namespace KV
{
    /// The number of shown columns; column id n (1 to 44) is index n - 1 of a row's values and column n
    /// of tmp_production_schedule (column 0 is its `id`).
    inline constexpr int schedule_column_count = 44;

    /// The header texts of the 44 columns in order ("Customer", "P.O.", … "Days Late"). The reports
    /// address columns by these texts.
    const std::array<const char*, schedule_column_count>& schedule_column_headers();
    /// The column id (1 to 44) of a header text, or 0 when the text names no column.
    int schedule_column_id(const std::string& header);

    /// A station of the walk from the last one backwards: its column, its start epoch and work units
    /// in the view, and the status at which the walk stops after it.
    struct ScheduleWalkStation
    {
        const char* column;
        const char* start_epoch;
        /// Null for a station without work units.
        const char* work_units;
        const char* status;
    };
    /// "Ready to ship" … "Released", in the order of the walk.
    const std::vector<ScheduleWalkStation>& schedule_stations();

    /// One row of the view as the schedule reads it: NULL counts, ids and epochs as 0, NULL texts empty
    /// (`has_*` tell a NULL apart where that matters).
    struct ScheduleViewRow
    {
        std::uint64_t id = 0;
        std::string customer_name, purchase_order, ship_via, ship_to, status, status_comment, comments;
        std::string related_orders, wood_name;
        std::uint64_t frame_profiles_id = 0, panel_profiles_id = 0, outside_profiles_id = 0;
        long long number_of_doors = 0, number_of_drawers = 0, number_of_solids = 0, number_of_plywood = 0;
        long long number_of_dtdb = 0, number_of_bblocks = 0, number_of_misc_items = 0;
        std::string finish_type_name, finish_type_colour, finish_detail_name;
        bool has_finish_detail = false;
        std::int64_t scan_time_epoch = 0;
        bool has_scan_time = false;
        std::string barcode_employee_name;
        std::int64_t estimated_ship_date_epoch = 0;
        /// Start epoch and work units per station, in the order of schedule_stations().
        std::vector<std::int64_t> station_start;
        std::vector<double> station_work_units;
    };

    /// Reads one result row of "SELECT * FROM kelvane.production_schedule" by column name. Throws when
    /// a column is missing or holds what is no number where a number belongs.
    ScheduleViewRow read_schedule_view_row(const pqxx::row& row);

    /// What the schedule needs of a profile: its name and whether it is a mitre frame; found false for
    /// an id with no profile.
    struct ScheduleProfile
    {
        bool found = false;
        std::string name;
        bool is_mitre_frame = false;
    };
    using ScheduleProfileLookup = std::function<ScheduleProfile(std::uint64_t id)>;
    /// The lookup over the profile cache KV::profiles.
    ScheduleProfileLookup cached_schedule_profiles();

    /// The counts in words: "2 dtdb, 14 do, 3 dw"; empty when every count is 0.
    std::string schedule_quantity_in_words(const ScheduleViewRow& row);
    /// "UN/<colour>" for a finish type whose name holds "Unfinished " (with the blank), else "FIN/<colour>".
    std::string schedule_finish_class(const ScheduleViewRow& row);
    /// "<colour> - <finish type>", and " - <finish detail>" when the order has one.
    std::string schedule_finish_details(const ScheduleViewRow& row);

    /// "Late" and "Days Late" from the reference date `reference` (the start of the order's current
    /// station) and `now`: "not scheduled?" and 365 without a date; "<n> days late" and n from the
    /// second whole day past it; else empty and 0.
    struct ScheduleLateness
    {
        std::string text;
        int days = 0;
    };
    ScheduleLateness schedule_lateness(std::int64_t reference, std::int64_t now);

    /// The 44 values of a row (index = column id - 1) as the window shows them, at the moment `now`.
    std::vector<std::string> build_schedule_values(const ScheduleViewRow& row, std::int64_t now,
                                                   const ScheduleProfileLookup& profiles);

    /// "DROP TABLE IF EXISTS pg_temp.tmp_production_schedule": only ever the connection's own
    /// temporary table.
    std::string drop_schedule_table_sql();
    /// The CREATE TEMPORARY TABLE statement of tmp_production_schedule (45 columns, all NOT NULL).
    std::string create_schedule_table_sql();
    /// The INSERT of one row's 44 values. "K.V." is written as id_or_null of its number and "Qty" as a
    /// bare number; every other value goes between single quotes, escaped by `esc`.
    std::string schedule_insert_sql(const std::vector<std::string>& values,
                                    const std::function<std::string(const std::string&)>& esc);
    /// "SELECT * FROM tmp_production_schedule ORDER BY status, handsand_epoch, ship_to, order_id".
    std::string select_schedule_table_sql();

    /// The background of a row that is not selected, as 0xAARRGGBB: white without days late, else red
    /// 255 with green and blue 255 - 12 × days, floored at 0.
    std::uint32_t schedule_row_argb(int days_late);
}
