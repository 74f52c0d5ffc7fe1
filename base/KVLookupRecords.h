#pragma once
#include <cstdint>
#include <string>

#include <pqxx/pqxx>

#include "KVOrderIds.h"
#include "VtlMoney.h"

// The in-memory form of one row of a lookup table. Each record has a default constructor and a
// constructor from one row of the loader's query for its table; columns are read by name. A column
// the comment marks "required" makes the constructor fail with the database library's conversion
// error when it is NULL; a NULL text reads as the empty text, a NULL amount as $0.00.
namespace KV
{
    /// A row of kelvane.wood_types or kelvane.finish_details. `id` required.
    struct IdNameRec
    {
        std::uint64_t id = 0;
        std::string name;

        IdNameRec() = default;
        explicit IdNameRec(const pqxx::row& row);
    };

    /// A row of kelvane.finish_types. `id` and `can_be_adjusted` required.
    struct FinishTypeRec
    {
        std::uint64_t id = 0;
        std::string name;
        std::string colour;
        /// 1 when the column fin_type reads exactly "stain", 2 for exactly "paint", else 0.
        int fin_type = 0;
        bool can_be_adjusted = false;

        FinishTypeRec() = default;
        explicit FinishTypeRec(const pqxx::row& row);
    };

    /// A row of kelvane.door_shapes. Every field but `name` required.
    struct DoorShapeRec
    {
        std::uint64_t id = 0;
        std::string name;
        int idx = 0;
        double add_to_top_rail_mm = 0.0;
        double add_to_bottom_rail_mm = 0.0;

        DoorShapeRec() = default;
        explicit DoorShapeRec(const pqxx::row& row);
    };

    /// A row of kelvane.drawer_shapes. Every field but `name` required.
    struct DrawerShapeRec
    {
        std::uint64_t id = 0;
        std::string name;
        int idx = 0;
        bool has_rails = true;
        bool has_stiles = true;
        bool may_be_mdf = true;

        DrawerShapeRec() = default;
        explicit DrawerShapeRec(const pqxx::row& row);
    };

    /// A row of kelvane.moulding. `id` and `onlay` required.
    struct MouldingRec
    {
        std::uint64_t id = 0;
        std::string name;
        bool onlay = false;
        Vtl::Money cost;

        MouldingRec() = default;
        explicit MouldingRec(const pqxx::row& row);
    };

    /// A row of kelvane.employees. `id` required.
    struct EmployeeRec
    {
        std::uint64_t id = 0;
        std::string first_name;
        std::string last_name;

        EmployeeRec() = default;
        explicit EmployeeRec(const pqxx::row& row);
    };

    /// The row of kelvane.highrisehq: the CRM settings. The booleans are required.
    struct HighriseSettings
    {
        bool enabled = false;
        std::string base_url;
        bool publish_order_creation = false;
        bool publish_invoice_generation = false;
        bool publish_state_changes = false;

        HighriseSettings() = default;
        explicit HighriseSettings(const pqxx::row& row);
    };

    /// The row of kelvane.default_values whose name is empty: the ids a new order starts with, the
    /// three tax rates and the tax numbers. The table holds the rates in percent (5 means 5 %); they
    /// are read as fractions (0.05), which is what the invoice multiplies by. `name`, the rates and
    /// every default id but finish_details_id and outside_profiles_id are required.
    struct DefaultValuesRec
    {
        std::string name;
        /// customers_id, wood_types_id, finish_types_id, finish_details_id, frame_profiles_id,
        /// panel_profiles_id, outside_profiles_id and misc_items_id; everything else 0.
        OrderIds default_ids;
        double gst = 0.0;
        double hst = 0.0;
        double pst = 0.0;
        std::string gst_number;
        std::string hst_number;
        std::string pst_number;

        DefaultValuesRec() = default;
        explicit DefaultValuesRec(const pqxx::row& row);
    };

    /// A customer with the names of its shipping type and credit terms (the loader's customers query
    /// joins them in). `id` required; NULL ids read as 0.
    struct CustomerRec
    {
        std::uint64_t id = 0;
        std::string name;
        std::string customer_comment;
        bool pst_exempt = false;
        std::uint64_t shipping_id = 0;
        std::string shipping_type_name;
        std::uint64_t credit_terms_id = 0;
        std::string credit_terms_name;
        /// The customer's company id in the CRM.
        std::uint64_t highrise_id = 0;
        std::string highrise_sync_timestamp;
        std::string street;
        std::string city;
        std::string province;
        std::string postal_code;
        std::string country;
        /// A fraction of the goods (0.05 is five percent).
        double discount = 0.0;
        Vtl::Money adjustment_5_8_plywood_stain;
        Vtl::Money adjustment_5_8_plywood_paint;

        CustomerRec() = default;
        explicit CustomerRec(const pqxx::row& row);
    };

    /// A closed day of kelvane.schedule_days (selected with day_off cast to a date) or a generated
    /// weekend (id 0, description "weekend"). `id` required.
    struct ScheduleDayRec
    {
        std::uint64_t id = 0;
        /// "%Y-%m-%d".
        std::string day_off;
        std::string description;

        ScheduleDayRec() = default;
        ScheduleDayRec(std::uint64_t id, std::string day_off, std::string description);
        explicit ScheduleDayRec(const pqxx::row& row);
    };

    /// A row of kelvane.shifts, selected with start_time_epoch and end_time_epoch added. `id`,
    /// `units_of_work` and both epochs required.
    struct ShiftRec
    {
        std::uint64_t id = 0;
        double units_of_work = 1.0;
        std::string description = "shift";
        std::string start_time = "0:00";
        std::int64_t start_time_epoch = 0;
        std::string end_time = "0:00";
        std::int64_t end_time_epoch = 0;

        ShiftRec() = default;
        explicit ShiftRec(const pqxx::row& row);
    };

    /// A row of kelvane.misc_items. Every field but the texts and `unit_price` required.
    struct MiscItemRec
    {
        std::uint64_t id = 0;
        std::string name;
        std::uint64_t misc_categories_id = 0;
        Vtl::Money unit_price;
        std::string unit_text;
        bool show_in_comment_box = true;
        bool count_in_schedule = true;
        std::int32_t assembly_shifts = 0;
        std::int32_t custom_shifts = 0;

        MiscItemRec() = default;
        explicit MiscItemRec(const pqxx::row& row);
    };

    /// Adds the Saturdays and Sundays of about 47 to 50 weeks, from the day of `start_time` (seconds
    /// since the epoch, taken in universal time to the start of its day, then read in local time) to
    /// KV::days_off, under their "%Y-%m-%d" text with the description "weekend". A day already in the
    /// cache keeps its record. The loader calls it on the worker thread; later callers only on the
    /// main thread.
    void add_weekends_to_days_off(std::int64_t start_time);
}
