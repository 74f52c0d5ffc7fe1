/*
 * Turns rows of the lookup queries into plain records and adds generated weekends to the closed
 * days. Each row constructor reads its columns by name through the row_fields helpers, and the
 * helper chosen decides what NULL does: fail, or give an empty or zero value. A failing read
 * throws out of the constructor, so no half-filled record remains. Some values are converted on
 * the way in, so that readers get codes, fractions and whole seconds. add_weekends_to_days_off
 * works without a row and writes straight into the shared KV::days_off.
 */
#include "KVLookupRecords.h"

#include <cmath>
#include <ctime>

#include "KVLookupCaches.h"
#include "KVRowFields.h"

using namespace KV::row_fields;

// Serves two tables, so the queries for both must name their columns id and name.
KV::IdNameRec::IdNameRec(const pqxx::row& row) : id(required<std::uint64_t>(row, "id")), name(text(row, "name")) {}

KV::FinishTypeRec::FinishTypeRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      name(text(row, "name")),
      colour(text(row, "colour")),
      can_be_adjusted(required<bool>(row, "can_be_adjusted"))
{
    // The comparison is case-sensitive: "stain" gives 1, but "Stain" gives 0, as does a NULL,
    // which reads as empty text.
    const auto kind = text(row, "fin_type");
    fin_type = kind == "stain" ? 1 : kind == "paint" ? 2 : 0;
}

KV::DoorShapeRec::DoorShapeRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      name(text(row, "name")),
      idx(required<int>(row, "idx")),
      add_to_top_rail_mm(required<double>(row, "add_to_top_rail_mm")),
      add_to_bottom_rail_mm(required<double>(row, "add_to_bottom_rail_mm"))
{
}

// The in-class defaults of true hold only for a default-constructed record; here a NULL flag fails
// instead of passing as true.
KV::DrawerShapeRec::DrawerShapeRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      name(text(row, "name")),
      idx(required<int>(row, "idx")),
      has_rails(required<bool>(row, "has_rails")),
      has_stiles(required<bool>(row, "has_stiles")),
      may_be_mdf(required<bool>(row, "may_be_mdf"))
{
}

KV::MouldingRec::MouldingRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      name(text(row, "name")),
      onlay(required<bool>(row, "onlay")),
      cost(money(row, "cost"))
{
}

KV::EmployeeRec::EmployeeRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")), first_name(text(row, "first_name")), last_name(text(row, "last_name"))
{
}

// Nothing ties enabled to base_url: a row may switch the service on and still give an empty
// address.
KV::HighriseSettings::HighriseSettings(const pqxx::row& row)
    : enabled(required<bool>(row, "enabled")),
      base_url(text(row, "base_url")),
      publish_order_creation(required<bool>(row, "publish_order_creation")),
      publish_invoice_generation(required<bool>(row, "publish_invoice_generation")),
      publish_state_changes(required<bool>(row, "publish_state_changes"))
{
}

// The name is read with required, unlike the names in the other records, so a NULL name fails
// while an empty one is accepted.
KV::DefaultValuesRec::DefaultValuesRec(const pqxx::row& row) : name(required<std::string>(row, "name"))
{
    default_ids.customers_id = required<std::uint64_t>(row, "customers_id");
    default_ids.wood_types_id = required<std::uint64_t>(row, "wood_types_id");
    default_ids.finish_types_id = required<std::uint64_t>(row, "finish_types_id");
    default_ids.finish_details_id = id_or_zero(row, "finish_details_id");
    default_ids.frame_profiles_id = required<std::uint64_t>(row, "frame_profiles_id");
    default_ids.panel_profiles_id = required<std::uint64_t>(row, "panel_profiles_id");
    default_ids.outside_profiles_id = id_or_zero(row, "outside_profiles_id");
    default_ids.misc_items_id = required<std::uint64_t>(row, "misc_items_id");
    // The table holds percentages; the invoice multiplies by fractions.
    gst = required<double>(row, "gst") / 100.0;
    // Each rate is scaled once, here: a stored 13 becomes 0.13. Code that writes a rate back to
    // the table must multiply by 100 first.
    hst = required<double>(row, "hst") / 100.0;
    pst = required<double>(row, "pst") / 100.0;
    gst_number = text(row, "gst_number");
    hst_number = text(row, "hst_number");
    pst_number = text(row, "pst_number");
}

// Only the id must be present. A NULL pst_exempt reads as false, so the customer counts as not
// exempt, and a NULL discount as 0.0. The discount is taken as stored, already a fraction, and is
// not divided by 100 like the tax rates in DefaultValuesRec.
KV::CustomerRec::CustomerRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      name(text(row, "name")),
      customer_comment(text(row, "customer_comment")),
      pst_exempt(or_default<bool>(row, "pst_exempt", false)),
      shipping_id(id_or_zero(row, "shipping_id")),
      shipping_type_name(text(row, "shipping_type_name")),
      credit_terms_id(id_or_zero(row, "credit_terms_id")),
      credit_terms_name(text(row, "credit_terms_name")),
      highrise_id(id_or_zero(row, "highrise_id")),
      highrise_sync_timestamp(text(row, "highrise_sync_timestamp")),
      street(text(row, "street")),
      city(text(row, "city")),
      province(text(row, "province")),
      postal_code(text(row, "postal_code")),
      country(text(row, "country")),
      discount(or_default<double>(row, "discount", 0.0)),
      adjustment_5_8_plywood_stain(money(row, "adjustment_5_8_plywood_stain")),
      adjustment_5_8_plywood_paint(money(row, "adjustment_5_8_plywood_paint"))
{
}

// The parameters share the members' names: inside the parentheses each name means the parameter,
// which is why the strings can be moved from.
KV::ScheduleDayRec::ScheduleDayRec(std::uint64_t id, std::string day_off, std::string description)
    : id(id), day_off(std::move(day_off)), description(std::move(description))
{
}

KV::ScheduleDayRec::ScheduleDayRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")), day_off(text(row, "day_off")), description(text(row, "description"))
{
}

// The server gives an epoch of a time of day as a number with a fraction ("25200.000000"), which the
// database library refuses to read as an integer; the whole seconds are what the schedule needs.
KV::ShiftRec::ShiftRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      units_of_work(required<double>(row, "units_of_work")),
      description(text(row, "description")),
      start_time(text(row, "start_time")),
      start_time_epoch(static_cast<std::int64_t>(std::floor(required<double>(row, "start_time_epoch")))),
      end_time(text(row, "end_time")),
      end_time_epoch(static_cast<std::int64_t>(std::floor(required<double>(row, "end_time_epoch"))))
{
}

KV::MiscItemRec::MiscItemRec(const pqxx::row& row)
    : id(required<std::uint64_t>(row, "id")),
      name(text(row, "name")),
      misc_categories_id(required<std::uint64_t>(row, "misc_categories_id")),
      unit_price(money(row, "unit_price")),
      unit_text(text(row, "unit_text")),
      show_in_comment_box(required<bool>(row, "show_in_comment_box")),
      count_in_schedule(required<bool>(row, "count_in_schedule")),
      assembly_shifts(required<std::int32_t>(row, "assembly_shifts")),
      custom_shifts(required<std::int32_t>(row, "custom_shifts"))
{
}

// Walks at most one day at a time to the first weekend, then from weekend day to weekend day.
// Overlapping calls are harmless, since dates already stored are left alone.
void KV::add_weekends_to_days_off(std::int64_t start_time)
{
    // The remainder is made non-negative before it is subtracted. For start_time -1 it is -1, then
    // 86399, so t becomes -86400, the start of 31 December 1969; a plain remainder would give 0,
    // the following day.
    constexpr std::int64_t day = 86400;
    // Floor, not truncation, so that a time before 1970 also starts at the beginning of its day.
    std::int64_t t = start_time - ((start_time % day) + day) % day;
    // The hundred steps count days looked at, not weekends. Starting on a Saturday they cover 50
    // weekends; starting on a Monday, five go on weekdays and 95 are left.
    for (int step = 0; step < 100; ++step)
    {
        const std::time_t when = static_cast<std::time_t>(t);
        // localtime_r fills this local struct rather than the static one localtime shares between
        // threads, which matters because the loader calls this on a worker.
        std::tm local{};
        ::localtime_r(&when, &local);
        const bool saturday = local.tm_wday == 6;
        const bool sunday = local.tm_wday == 0;
        if (!saturday && !sunday)
        {
            t += day;
            continue;
        }
        // Ten characters and the terminator fit for a four-digit year. The array hides the
        // row_fields helper text() for the rest of the loop body.
        char text[16] = {};
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        // A closed day already stored for this date keeps its own id and description. emplace
        // would not replace it either; the check saves building a record for nothing.
        if (days_off.find(text) == days_off.end())
            days_off.emplace(text, ScheduleDayRec(0, text, "weekend"));
        // Saturday moves one day on to Sunday, Sunday six days on to the next Saturday, so the
        // weekdays between cost no steps.
        t += saturday ? day : 6 * day;
    }
}
