/*
 * Turns a database row into the texts of a list row in two steps. ListOrderColumns looks up the
 * column numbers once per result, and its read() copies a row into plain ListOrderFields;
 * build_list_row() then fills the cells from those fields, the lookup caches and the context's
 * reference times and open ids. A missing column is noted at construction but thrown only when a
 * row is read. Lateness goes from the status to a date, from there to whole days, and then to
 * words.
 */
#include "ListRowBuilder.h"

#include "KVDates.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "VtlException.h"
#include "VtlMoney.h"
#include "VtlText.h"

namespace
{
    // The view's columns in the order ListOrderColumns keeps their numbers.
    enum Column
    {
        c_id,
        c_ship_to,
        c_purchase_order,
        c_status,
        c_status_comment,
        c_comments,
        c_related_orders,
        c_barcode_names,
        c_special_instructions,
        c_created_username,
        c_lock_username,
        c_total_cost,
        c_created,
        c_last_updated,
        c_scan_time,
        c_actual_ship_date,
        c_estimated_ship_date,
        // A group reserves a run of numbers, so the enumerator after it must be set past the run:
        // the dates take 17 to 25, which puts c_barcode_scans at 26.
        c_station_dates,  // nine
        c_barcode_scans = c_station_dates + 9,
        c_piece_counts,  // seven
        c_customers_id = c_piece_counts + 7,
        c_wood_types_id,
        c_finish_types_id,
        c_finish_details_id,
        c_frame_profiles_id,
        c_panel_profiles_id,
        c_outside_profiles_id,
        c_onlay_moulding_id,
        c_normal_moulding_id,
        c_created_epoch,
        c_last_updated_epoch,
        c_actual_ship_date_epoch,
        c_estimated_ship_date_epoch,
        c_scan_time_epoch,
        c_use_mdf_panels,
        c_count
    };

    // The name at a position belongs to the enumerator of that value, so both lists must be
    // changed together and in the same order.
    const char* const column_names[] = {
        "id", "ship_to", "purchase_order", "status", "status_comment", "comments", "related_orders", "barcode_names",
        "special_instructions", "created_username", "lock_username", "total_cost", "created", "last_updated",
        "scan_time", "actual_ship_date", "estimated_ship_date", "breakout_start_date", "machine_start_date",
        "assembly_start_date", "widebelt_start_date", "handsand_start_date", "custom_start_date", "spray_start_date",
        "in_shipping_area_start_date", "ready_to_ship_start_date", "number_of_barcode_scans", "number_of_doors",
        "number_of_drawers", "number_of_solids", "number_of_plywood", "number_of_dtdb", "number_of_bblocks",
        "number_of_misc_items", "customers_id", "wood_types_id", "finish_types_id", "finish_details_id",
        "frame_profiles_id", "panel_profiles_id", "outside_profiles_id", "onlay_moulding_id", "normal_moulding_id",
        "created_epoch", "last_updated_epoch", "actual_ship_date_epoch", "estimated_ship_date_epoch",
        "scan_time_epoch", "use_mdf_panels"};
    // This catches a name too many or too few, but not two names that changed places.
    static_assert(sizeof column_names / sizeof column_names[0] == c_count);

    /// The stations whose start date tells whether an order in a status is late, in the order of
    /// ListOrderFields::station_dates; "ready to ship" reads the estimated ship date instead.
    const char* const late_statuses[] = {"released", "breakout and glue", "machine panels", "assembly", "wide belt sand",
                                         "hand sand", "custom", "spray", "in shipping area"};

    // Both an id of 0, which read() stores for NULL, and an id the cache does not hold give an
    // empty text, so an unknown reference leaves a blank in the row instead of failing it.
    template <typename Map>
    std::string name_in(const Map& cache, std::uint64_t id)
    {
        if (id == 0)
            return {};
        const auto it = cache.find(static_cast<typename Map::key_type>(id));
        return it == cache.end() ? std::string() : it->second.name;
    }

    // Compares the text itself, so a count that was NULL, and is empty already, passes through
    // unchanged.
    std::string empty_when_zero(const std::string& count)
    {
        return count == "0" ? std::string() : count;
    }
}

KV::ListOrderColumns::ListOrderColumns(const pqxx::result& result)
{
    // -1 stands for "not in the result"; the readers test for it before they index a row.
    numbers.fill(-1);
    for (int c = 0; c < c_count; ++c)
    {
        // A result without a column names it in every row that fails for it.
        try
        {
            numbers[c] = static_cast<int>(result.column_number(column_names[c]));
        }
        catch (const std::exception&)
        {
        }
    }
}

// Needs the id column alone, so it still works on a row for which read() throws over another
// column. A NULL id is not turned into 0 here: as() throws on it.
std::uint64_t KV::ListOrderColumns::read_id(const pqxx::row& row) const
{
    if (numbers[c_id] < 0)
        throw Vtl::Exception(VTL_HERE, "the list's rows have no column \"id\"");
    return row[numbers[c_id]].as<std::uint64_t>();
}

KV::ListOrderFields KV::ListOrderColumns::read(const pqxx::row& row) const
{
    // The helpers below fetch their field through this one, so a missing column is reported by
    // name whatever its type.
    auto field = [&](int c) {
        if (numbers[c] < 0)
            throw Vtl::Exception(VTL_HERE, std::string("the list's rows have no column \"") + column_names[c] + "\"");
        return row[numbers[c]];
    };
    // Callers cannot tell NULL from an empty text afterwards; where that matters a separate has_
    // flag is read.
    auto text = [&](int c) {
        const auto f = field(c);
        return f.is_null() ? std::string() : std::string(f.c_str(), f.size());
    };
    auto id = [&](int c) {
        const auto f = field(c);
        return f.is_null() ? std::uint64_t{0} : f.as<std::uint64_t>();
    };
    // NULL becomes 0, the start of 1970, which is_recent_order() does not count as recent as long
    // as the cutoff is above 0.
    auto epoch = [&](int c) {
        const auto f = field(c);
        return f.is_null() ? std::int64_t{0} : f.as<std::int64_t>();
    };

    ListOrderFields o;
    o.id = read_id(row);
    o.ship_to = text(c_ship_to);
    o.purchase_order = text(c_purchase_order);
    // "unknown" is none of the statuses lateness_date() knows, so an order without a status is not
    // shown as late.
    o.status = field(c_status).is_null() ? std::string("unknown") : text(c_status);
    o.status_comment = text(c_status_comment);
    o.comments = text(c_comments);
    o.related_orders = text(c_related_orders);
    o.barcode_names = text(c_barcode_names);
    o.special_instructions = text(c_special_instructions);
    o.created_username = text(c_created_username);
    o.lock_username = text(c_lock_username);
    o.total_cost = text(c_total_cost);
    o.created = text(c_created);
    o.last_updated = text(c_last_updated);
    o.has_scan_time = !field(c_scan_time).is_null();
    o.scan_time = text(c_scan_time);
    o.has_actual_ship_date = !field(c_actual_ship_date).is_null();
    o.actual_ship_date = text(c_actual_ship_date);
    o.has_estimated_ship_date = !field(c_estimated_ship_date).is_null();
    o.estimated_ship_date = text(c_estimated_ship_date);
    for (int i = 0; i < 9; ++i)
        o.station_dates[i] = text(c_station_dates + i);
    o.barcode_scans = text(c_barcode_scans);
    for (int i = 0; i < 7; ++i)
        o.piece_counts[i] = text(c_piece_counts + i);
    o.customers_id = id(c_customers_id);
    o.wood_types_id = id(c_wood_types_id);
    o.finish_types_id = id(c_finish_types_id);
    o.finish_details_id = id(c_finish_details_id);
    o.frame_profiles_id = id(c_frame_profiles_id);
    o.panel_profiles_id = id(c_panel_profiles_id);
    o.outside_profiles_id = id(c_outside_profiles_id);
    o.onlay_moulding_id = id(c_onlay_moulding_id);
    o.normal_moulding_id = id(c_normal_moulding_id);
    o.created_epoch = epoch(c_created_epoch);
    o.last_updated_epoch = epoch(c_last_updated_epoch);
    o.actual_ship_date_epoch = epoch(c_actual_ship_date_epoch);
    o.estimated_ship_date_epoch = epoch(c_estimated_ship_date_epoch);
    o.scan_time_epoch = epoch(c_scan_time_epoch);
    const auto mdf = field(c_use_mdf_panels);
    o.use_mdf_panels = mdf.is_null() ? false : mdf.as<bool>();
    return o;
}

// The pointer leads into `order` and is good only as long as that object lives. Null means that
// the status has no date to be late against.
const std::string* KV::lateness_date(const ListOrderFields& order)
{
    // The date is that of the step after the current status: "released" at index 0 reads
    // breakout_start_date, and "in shipping area" at index 8 reads ready_to_ship_start_date.
    // Reordering either list breaks this pairing.
    for (int i = 0; i < 9; ++i)
        if (order.status == late_statuses[i])
            return &order.station_dates[i];
    if (order.status == "ready to ship")
        return &order.estimated_ship_date;
    return nullptr;
}

std::string KV::lateness_text(std::int64_t days)
{
    // Whole weeks with the rest dropped: 13 still reads "13 days", while 14 and 20 both read "2
    // weeks".
    if (days > 13)
        return std::to_string(days / 7) + " weeks";
    if (days >= 1)
        return std::to_string(days) + (days > 1 ? " days" : " day");
    return {};
}

std::string KV::list_lateness(const ListOrderFields& order, std::int64_t reference)
{
    const std::string* date_text = lateness_date(order);
    if (date_text == nullptr || date_text->empty())
        return {};
    const std::int64_t date = parse_timestamp(*date_text);
    KV_LOG_DEBUG << "order #" << order.id << ": checking date: midnight=" << reference << ", date=" << date
                 << " (current status=" << order.status << ")";
    // A date equal to the reference gets past this test but comes to 0 days, which lateness_text()
    // leaves empty too.
    if (reference < date)
        return {};
    const std::int64_t seconds = reference - date;
    // Only full days count: 86399 seconds give 0 and no text, 90000 give "1 day", and 1209600 give
    // 14 days, shown as "2 weeks".
    const std::int64_t days = seconds / 86400;
    KV_LOG_DEBUG << "order #" << order.id << ": this order is late by " << seconds << " seconds, or " << days
                 << " days";
    return lateness_text(days);
}

// One time at or after the cutoff is enough. There is no upper bound, so an estimated ship date in
// the future makes an order recent as well.
bool KV::is_recent_order(const ListOrderFields& order, std::int64_t cutoff)
{
    for (const auto t : {order.created_epoch, order.last_updated_epoch, order.actual_ship_date_epoch,
                         order.estimated_ship_date_epoch, order.scan_time_epoch})
        if (t >= cutoff)
            return true;
    return false;
}

KV::ListRow KV::build_list_row(const ListOrderFields& o, const ListRowContext& context)
{
    // Cells not assigned below read as empty. Column 40 is left alone, because the search writes
    // its total there in its own copies.
    ListRow row;
    auto& c = row.cells;
    c[1] = std::to_string(o.id);
    c[2] = name_in(customers, o.customers_id);
    c[3] = o.ship_to;
    c[4] = o.purchase_order;
    c[6] = o.status;
    c[7] = Vtl::cleanWhitespace(o.status_comment);
    c[8] = Vtl::cleanWhitespace(o.comments);
    c[9] = o.related_orders;
    c[10] = o.barcode_names;
    c[11] = empty_when_zero(o.barcode_scans);
    // Without this test a missing scan would be shown as the time 0 that read() stores for NULL.
    if (o.has_scan_time)
    {
        c[12] = trim_timestamp(o.scan_time);
        c[13] = Vtl::approximateTime(o.scan_time_epoch);
    }
    c[14] = Vtl::cleanWhitespace(o.special_instructions);
    c[15] = name_in(wood_types, o.wood_types_id);
    c[16] = name_in(finish_types, o.finish_types_id);
    c[17] = name_in(finish_details, o.finish_details_id);
    c[18] = name_in(profiles, o.frame_profiles_id);
    c[19] = name_in(profiles, o.panel_profiles_id);
    c[20] = name_in(profiles, o.outside_profiles_id);
    if (o.use_mdf_panels)
        c[21] = "MDF";
    // The seven counts fill columns 22 to 28 in the order of the view's columns, number_of_doors
    // first.
    for (int i = 0; i < 7; ++i)
        c[22 + i] = empty_when_zero(o.piece_counts[i]);
    // With both ids set the names are joined, as in "Rope, Bead moulding"; with one, the other
    // lookup adds nothing and the comma is left out.
    if (o.onlay_moulding_id != 0 || o.normal_moulding_id != 0)
    {
        std::string text = name_in(mouldings, o.onlay_moulding_id);
        if (o.onlay_moulding_id != 0 && o.normal_moulding_id != 0)
            text += ", ";
        text += name_in(mouldings, o.normal_moulding_id);
        c[29] = text + " moulding";
    }
    c[30] = o.created_username;
    c[31] = trim_timestamp(o.created);
    c[32] = Vtl::approximateTime(o.created_epoch);
    c[33] = trim_timestamp(o.last_updated);
    c[34] = Vtl::approximateTime(o.last_updated_epoch);
    // Columns 35 and 36 are shared: the actual ship date wins, and the estimated one appears only
    // while there is no actual one.
    if (o.has_actual_ship_date)
    {
        c[35] = trim_timestamp(o.actual_ship_date);
        c[36] = Vtl::approximateTime(o.actual_ship_date_epoch);
    }
    else if (o.has_estimated_ship_date)
    {
        c[35] = trim_timestamp(o.estimated_ship_date);
        c[36] = Vtl::approximateTime(o.estimated_ship_date_epoch);
    }
    c[37] = o.lock_username;
    c[38] = o.total_cost == "$0.00" ? std::string() : o.total_cost;
    // Reads back the cell written just above, so the two lines must keep their order; a cost of
    // "$0.00" arrives here as an empty text.
    c[39] = Vtl::toString(Vtl::Money(c[38]).to_double(), 2);

    c[5] = list_lateness(o, context.lateness_reference);
    // A null set of open ids means that no order is marked as open.
    row.is_open = context.open_ids != nullptr && context.open_ids->count(o.id) > 0;
    row.is_recent = is_recent_order(o, context.recent_cutoff);
    return row;
}
