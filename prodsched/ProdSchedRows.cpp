/*
 * Turns an order's database row into the 44 text values of its production schedule line, and
 * builds the SQL for the temporary table that holds such lines. read_schedule_view_row copies the
 * row into a plain struct, build_schedule_values derives the cells from it, and
 * schedule_insert_sql writes them out in the same order. A 1-based column id ties the parts
 * together, so the enum, the SQL names and the header texts must change in step. The station list
 * drives both the reading of the station dates and the walk that shows them. The SQL functions
 * return text and run nothing themselves.
 */
#include "ProdSchedRows.h"

#include <algorithm>

#include "KVCostLookups.h"
#include "KVDates.h"
#include "KVLookupCaches.h"
#include "KVRowFields.h"
#include "KVUtilities.h"
#include "VtlText.h"

namespace
{
    namespace rf = KV::row_fields;

    // Column ids of the values the builder fills by name.
    enum Column
    {
        // Counts up from 1, so an id is one more than the position in table_columns, in the
        // headers and in a row's values: order_id is 5 and sits at index 4. Inserting a name here
        // shifts every later id.
        customer = 1, purchase_order, ship_via, ship_to, order_id, qty, count_dtdb, count_bb, count_do,
        count_dw, count_so, count_pl, count_mi, quantity, wood_type, wood_abrev, mitre, frame, panel,
        outside, fin, finish, status, status_comment, last_scanned, scanned, confirmed, released,
        breakout, machine, assembly, widebelt, handsand, handsand_epoch, custom, spray, in_shipping_area,
        ready_to_ship, ship_date, ship_date_epoch, ship_together, comments, late, days_late
    };

    // The table's column names after `id`, in the order of the column ids.
    const char* const table_columns[KV::schedule_column_count] = {
        "customer", "purchase_order", "ship_via", "ship_to", "order_id", "qty", "count_dtdb", "count_bb",
        "count_do", "count_dw", "count_so", "count_pl", "count_mi", "quantity", "wood_type", "wood_abrev",
        "mitre", "frame", "panel", "outside", "fin", "finish", "status", "status_comment", "last_scanned",
        "scanned", "confirmed", "released", "breakout", "machine", "assembly", "widebelt", "handsand",
        "handsand_epoch", "custom", "spray", "in_shipping_area", "ready_to_ship", "ship_date",
        "ship_date_epoch", "ship_together", "comments", "late", "days_late"};

    std::string column_type(int id)
    {
        // The numeric types matter for sorting: as TEXT, an epoch of 1000 would come before 999.
        // Whatever is not listed becomes TEXT.
        switch (id)
        {
            case order_id: case handsand_epoch: case ship_date_epoch: return "BIGINT";
            case qty: case days_late: return "INTEGER";
            case status: return "kelvane.status_type";
            default: return "TEXT";
        }
    }

    std::string count_text(long long count)
    {
        // A zero count becomes an empty cell, which is what a report's column_primary and
        // column_is_empty test: a report with "Do" as primary column leaves out orders without
        // doors.
        return count == 0 ? std::string() : std::to_string(count);
    }

    std::int64_t epoch_or_zero(const pqxx::row& row, const char* column)
    {
        // The default of 0 carries meaning later: schedule_lateness takes a reference of 0 as not
        // scheduled.
        return rf::or_default<std::int64_t>(row, column, 0);
    }
}

const std::array<const char*, KV::schedule_column_count>& KV::schedule_column_headers()
{
    // These texts are also keys: report entries and the station list name their columns by them. A
    // changed text makes reports that use the old one print the unknown-field marker.
    static const std::array<const char*, schedule_column_count> headers = {
        "Customer", "P.O.", "Ship via", "Ship to", "K.V.", "Qty", "DT", "BB", "Do", "Dw", "So", "Pl", "Mi",
        "Quantity", "Wood type", "Wood", "Mitre", "Frame", "Panel", "Outside", "Finish", "Finish details",
        "Status", "Status comment", "Last scanned", "Scanned", "Confirmed", "Released", "Breakout and glue",
        "Machine panels", "Assembly", "Wide belt sand", "Hand sand", "Hand sand epoch", "Custom", "Spray",
        "In shipping area", "Ready to ship", "Ship date", "Ship date epoch", "Ship together", "Comments",
        "Late", "Days Late"};
    return headers;
}

int KV::schedule_column_id(const std::string& header)
{
    // The match is exact, so a width such as in "Qty:5" has to be split off first. The result is
    // 1-based to leave 0 free for an unknown header; subtracting 1 without testing for 0 would
    // index outside the row.
    const auto& headers = schedule_column_headers();
    for (int i = 0; i < schedule_column_count; ++i)
        if (header == headers[static_cast<std::size_t>(i)])
            return i + 1;
    return 0;
}

const std::vector<KV::ScheduleWalkStation>& KV::schedule_stations()
{
    // Listed from the last station back to the first, the direction build_schedule_values walks.
    // That function also takes the hand-sand start from index 4, so adding or moving an entry
    // above "Hand sand" must change that index too. Each column text must equal a schedule header,
    // and each status text is compared with the order's status.
    static const std::vector<ScheduleWalkStation> stations = {
        {"Ready to ship", "ready_to_ship_start_date_epoch", nullptr, "ready to ship"},
        {"In shipping area", "in_shipping_area_start_date_epoch", "in_shipping_area_work_units", "in shipping area"},
        {"Spray", "spray_start_date_epoch", "spray_work_units", "spray"},
        {"Custom", "custom_start_date_epoch", "custom_work_units", "custom"},
        {"Hand sand", "handsand_start_date_epoch", "handsand_work_units", "hand sand"},
        {"Wide belt sand", "widebelt_start_date_epoch", "widebelt_work_units", "wide belt sand"},
        {"Assembly", "assembly_start_date_epoch", "assembly_work_units", "assembly"},
        {"Machine panels", "machine_start_date_epoch", "machine_work_units", "machine panels"},
        {"Breakout and glue", "breakout_start_date_epoch", "breakout_work_units", "breakout and glue"},
        {"Released", "start_date_epoch", nullptr, "released"},
    };
    return stations;
}

KV::ScheduleViewRow KV::read_schedule_view_row(const pqxx::row& row)
{
    ScheduleViewRow r;
    r.id = rf::id_or_zero(row, "id");
    r.customer_name = rf::text(row, "customer_name");
    r.purchase_order = rf::text(row, "purchase_order");
    r.ship_via = rf::text(row, "ship_via");
    r.ship_to = rf::text(row, "ship_to");
    r.status = rf::text(row, "status");
    r.status_comment = rf::text(row, "status_comment");
    r.comments = rf::text(row, "comments");
    r.related_orders = rf::text(row, "related_orders");
    r.wood_name = rf::text(row, "wood_name");
    r.frame_profiles_id = rf::id_or_zero(row, "frame_profiles_id");
    r.panel_profiles_id = rf::id_or_zero(row, "panel_profiles_id");
    r.outside_profiles_id = rf::id_or_zero(row, "outside_profiles_id");
    r.number_of_doors = rf::or_default<long long>(row, "number_of_doors", 0);
    r.number_of_drawers = rf::or_default<long long>(row, "number_of_drawers", 0);
    r.number_of_solids = rf::or_default<long long>(row, "number_of_solids", 0);
    r.number_of_plywood = rf::or_default<long long>(row, "number_of_plywood", 0);
    r.number_of_dtdb = rf::or_default<long long>(row, "number_of_dtdb", 0);
    r.number_of_bblocks = rf::or_default<long long>(row, "number_of_bblocks", 0);
    r.number_of_misc_items = rf::or_default<long long>(row, "number_of_misc_items", 0);
    r.finish_type_name = rf::text(row, "finish_type_name");
    r.finish_type_colour = rf::text(row, "finish_type_colour");
    // Kept apart from the text so that a null detail differs from an empty one:
    // schedule_finish_details appends its separator whenever the value is not null.
    r.has_finish_detail = !rf::at(row, "finish_detail_name").is_null();
    r.finish_detail_name = rf::text(row, "finish_detail_name");
    // The flag tells an order without a scan from one whose time is 0.
    r.has_scan_time = !rf::at(row, "scan_time_epoch").is_null();
    r.scan_time_epoch = epoch_or_zero(row, "scan_time_epoch");
    r.barcode_employee_name = rf::text(row, "barcode_employee_name");
    r.estimated_ship_date_epoch = epoch_or_zero(row, "estimated_ship_date_epoch");
    // Both vectors grow by one per station, in list order, so that index i means the same station
    // here and in the walk.
    for (const auto& station : schedule_stations())
    {
        r.station_start.push_back(epoch_or_zero(row, station.start_epoch));
        // A station without a work-unit column gets 1, so the walk's test for zero work never
        // hides its date.
        r.station_work_units.push_back(station.work_units == nullptr
                                           ? 1
                                           : rf::or_default<double>(row, station.work_units, 0.0));
    }
    return r;
}

KV::ScheduleProfileLookup KV::cached_schedule_profiles()
{
    // Captures nothing and searches the cache at each call, so a lookup made earlier sees profiles
    // loaded later. An unknown id comes back with found not set, and the builder then leaves the
    // cell blank.
    return [](std::uint64_t id) {
        ScheduleProfile profile;
        const auto it = profiles.find(id);
        if (it != profiles.end())
        {
            profile.found = true;
            profile.name = it->second.name;
            profile.is_mitre_frame = it->second.is_mitre_frame;
        }
        return profile;
    };
}

std::string KV::schedule_quantity_in_words(const ScheduleViewRow& row)
{
    const std::pair<long long, const char*> parts[] = {
        {row.number_of_dtdb, " dtdb"}, {row.number_of_bblocks, " bb"}, {row.number_of_doors, " do"},
        {row.number_of_drawers, " dw"}, {row.number_of_solids, " so"}, {row.number_of_plywood, " pl"},
        {row.number_of_misc_items, " mi"}};
    // With 3 doors and 2 drawers this becomes "3 do, 2 dw"; with all counts 0 it stays empty.
    std::string words;
    for (const auto& [count, suffix] : parts)
    {
        if (count == 0)
            continue;
        if (!words.empty())
            words += ", ";
        words += std::to_string(count) + suffix;
    }
    return words;
}

std::string KV::schedule_finish_class(const ScheduleViewRow& row)
{
    // Matches anywhere in the name, with exact case and the trailing blank. Such a type with the
    // colour White gives "UN/White", others "FIN/White".
    const bool unfinished = row.finish_type_name.find("Unfinished ") != std::string::npos;
    return std::string(unfinished ? "UN" : "FIN") + "/" + row.finish_type_colour;
}

std::string KV::schedule_finish_details(const ScheduleViewRow& row)
{
    std::string text = row.finish_type_colour + " - " + row.finish_type_name;
    if (row.has_finish_detail)
        text += " - " + row.finish_detail_name;
    return text;
}

KV::ScheduleLateness KV::schedule_lateness(std::int64_t reference, std::int64_t now)
{
    // An order without a date is given 365 days, which schedule_row_argb paints fully red and
    // reports print in red.
    if (reference == 0)
        return {"not scheduled?", 365};
    if (reference < now)
    {
        // Whole days, rounded down, and one day is still tolerated: 172799 seconds give 1 and no
        // remark, 172800 give "2 days late". The cap keeps the number within int, while the text
        // shows the real count.
        const std::int64_t days = (now - reference) / 86400;
        if (days > 1)
            return {std::to_string(days) + " days late", static_cast<int>(std::min<std::int64_t>(days, 1000000))};
    }
    return {};
}

std::vector<std::string> KV::build_schedule_values(const ScheduleViewRow& row, std::int64_t now,
                                                   const ScheduleProfileLookup& profiles)
{
    // Every cell starts empty, so those skipped below still satisfy the table's NOT NULL.
    std::vector<std::string> v(schedule_column_count);
    auto set = [&v](int id, std::string text) { v[static_cast<std::size_t>(id - 1)] = std::move(text); };

    set(customer, row.customer_name);
    set(purchase_order, row.purchase_order);
    set(ship_via, row.ship_via);
    set(ship_to, row.ship_to);
    set(order_id, std::to_string(row.id));
    // Miscellaneous items are all included here; the report export later takes off those that do
    // not count in the schedule. Unlike the single counts, a total of 0 is written as "0", because
    // the insert parses it as a number.
    const long long total = row.number_of_dtdb + row.number_of_bblocks + row.number_of_doors +
                            row.number_of_drawers + row.number_of_solids + row.number_of_plywood +
                            row.number_of_misc_items;
    set(qty, std::to_string(total));
    set(count_dtdb, count_text(row.number_of_dtdb));
    set(count_bb, count_text(row.number_of_bblocks));
    set(count_do, count_text(row.number_of_doors));
    set(count_dw, count_text(row.number_of_drawers));
    set(count_so, count_text(row.number_of_solids));
    set(count_pl, count_text(row.number_of_plywood));
    set(count_mi, count_text(row.number_of_misc_items));
    set(quantity, schedule_quantity_in_words(row));
    set(wood_type, row.wood_name);
    set(wood_abrev, get_wood_abbreviation(row.wood_name));

    // Orders with neither doors nor drawers keep the mitre and profile cells empty, even when the
    // row carries profile ids.
    if (row.number_of_doors != 0 || row.number_of_drawers != 0)
    {
        const auto frame_profile = profiles(row.frame_profiles_id);
        set(mitre, frame_profile.found && frame_profile.is_mitre_frame ? "M" : "");
        set(frame, frame_profile.found ? frame_profile.name : "");
        const auto panel_profile = profiles(row.panel_profiles_id);
        set(panel, panel_profile.found ? panel_profile.name : "");
        const auto outside_profile = profiles(row.outside_profiles_id);
        set(outside, outside_profile.found ? outside_profile.name : "");
    }
    set(fin, schedule_finish_class(row));
    set(finish, schedule_finish_details(row));
    set(status, row.status);
    set(status_comment, to_single_line(row.status_comment));
    if (row.has_scan_time)
    {
        set(last_scanned, Vtl::approximateTime(row.scan_time_epoch));
        set(scanned, row.barcode_employee_name);
    }

    // The walk from the last station backwards, stopping at the order's current one.
    const auto& stations = schedule_stations();
    std::int64_t reference = 0;
    bool stopped = false;
    // An order in status "spray" gets dates for "Ready to ship", "In shipping area" and "Spray";
    // the earlier stations stay empty, and lateness is measured from the spray start.
    for (std::size_t i = 0; i < stations.size(); ++i)
    {
        const std::int64_t start = row.station_start[i];
        // Set before the work-unit test, so a station without work still supplies the reference
        // although its cell stays blank.
        reference = start;
        if (row.station_work_units[i] != 0)
            set(schedule_column_id(stations[i].column), format_month_day(start));
        if (row.status == stations[i].status)
        {
            stopped = true;
            break;
        }
    }
    // No station matched, so the walk ran through to "Released" and filled that cell; its date is
    // shown under "Confirmed" as well, and the reference is the release start.
    if (!stopped)
        set(confirmed, v[released - 1]);

    set(handsand_epoch, std::to_string(row.station_start.at(4)));
    set(ship_date, format_month_day(row.estimated_ship_date_epoch));
    set(ship_date_epoch, std::to_string(row.estimated_ship_date_epoch));
    set(ship_together, row.related_orders);
    set(comments, to_single_line(row.comments));
    const auto lateness = schedule_lateness(reference, now);
    set(late, lateness.text);
    set(days_late, std::to_string(lateness.days));
    return v;
}

std::string KV::drop_schedule_table_sql()
{
    // Qualified: with no temporary table yet, the bare name would find a permanent table of that name.
    return "DROP TABLE IF EXISTS pg_temp.tmp_production_schedule";
}

std::string KV::create_schedule_table_sql()
{
    // The serial id comes first, which puts column id n at index n of a selected row.
    std::string sql = "CREATE TEMPORARY TABLE tmp_production_schedule (id BIGSERIAL UNIQUE PRIMARY KEY";
    for (int id = 1; id <= schedule_column_count; ++id)
        sql += std::string(", ") + table_columns[id - 1] + " " + column_type(id) + " NOT NULL";
    return sql + ")";
}

std::string KV::schedule_insert_sql(const std::vector<std::string>& values,
                                    const std::function<std::string(const std::string&)>& esc)
{
    std::string sql = "INSERT INTO tmp_production_schedule (";
    for (int id = 1; id <= schedule_column_count; ++id)
        sql += std::string(id == 1 ? "" : ", ") + table_columns[id - 1];
    sql += ") VALUES (";
    for (int id = 1; id <= schedule_column_count; ++id)
    {
        const auto& value = values.at(static_cast<std::size_t>(id - 1));
        if (id > 1)
            sql += ", ";
        // The two numbers written bare are parsed first, so an empty or non-numeric text throws
        // here. The other values go in as quoted literals, which PostgreSQL converts to the
        // column's type, including the epochs, the status and the days late.
        if (id == order_id)
            sql += id_or_null(std::stoull(value));
        else if (id == qty)
            sql += std::to_string(std::stoll(value));
        else
            sql += "'" + esc(value) + "'";
    }
    return sql + ")";
}

std::string KV::select_schedule_table_sql()
{
    return "SELECT * FROM tmp_production_schedule ORDER BY status, handsand_epoch, ship_to, order_id";
}

std::uint32_t KV::schedule_row_argb(int days_late)
{
    if (days_late == 0)
        return 0xFFFFFFFFu;
    // Green and blue fall by 12 a day: 2 days give 231 and 0xFFFFE7E7, and from 22 days on both
    // are 0, plain red. A negative number counts as 0 and gives white.
    const long long gb = std::max<long long>(0, 255 - 12LL * std::max(days_late, 0));
    const auto c = static_cast<std::uint32_t>(gb);
    return 0xFFFF0000u | (c << 8) | c;
}
