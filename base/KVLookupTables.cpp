/*
 * Fills the program's lookup caches from the database, one section after another, so that later
 * code can look up names, costs and settings in memory. A section runs its query, turns rows into
 * records or plain strings, shows them in the load window if there is one, and stores them by key
 * or appends them to a list. Nothing is cleared first: a second run would overwrite map entries
 * but append the list entries again. The enum sections share one helper, which reads a PostgreSQL
 * enum type instead of a table.
 */
#include <ctime>

#include "KVDatabaseAccess.h"
#include "KVLoadWnd.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVRowFields.h"

using namespace KV::row_fields;

namespace
{
    /// Progress of the load, reported to the load window when there is one.
    void section(const std::string& label)
    {
        // The load also runs without a window; progress is then dropped and the caches are filled
        // just the same.
        if (KV::load_wnd != nullptr)
            KV::load_wnd->begin_section(label);
    }

    void step(const std::string& label, const std::string& value)
    {
        if (KV::load_wnd != nullptr)
            KV::load_wnd->update_progress(label + " \"" + value + "\"", -1);
    }

    /// The name of an id in a cache of named records, without adding an entry for a missing id.
    template <typename Map>
    std::string name_of(const Map& map, std::uint64_t id)
    {
        // A cost row whose type is not in the cache is therefore shown with an empty name and is
        // still loaded.
        const auto it = map.find(id);
        return it == map.end() ? std::string() : it->second.name;
    }

    // Appends the values of one PostgreSQL enum type to `list`, in the order in which the type
    // declares them. `enum_name` and `column` go into the SQL unquoted, so they have to be plain
    // identifiers written in the program. `column` is only the alias of the result, used again to
    // read the value back.
    void load_enum(KV::DatabaseAccess& db, const char* label, const char* enum_name, const char* column,
                   const char* row_label, std::vector<std::string>& list)
    {
        section(label);
        // The NULL carries nothing but the type. With "tape_type" and "name" the statement becomes
        // SELECT UNNEST(ENUM_RANGE(NULL::kelvane.tape_type)) AS name, which gives one row per
        // value.
        const auto rows = db.exec(std::string("SELECT UNNEST(ENUM_RANGE(NULL::kelvane.") + enum_name + ")) AS " + column, "");
        for (const auto& row : rows)
        {
            list.push_back(text(row, column));
            step(row_label, list.back());
        }
    }

    // A NULL column adds no entry, which lets the getters in KVNamedValues fall back to customer
    // 0. Storing 0.0 instead would count as a minimum of its own and hide the default.
    void load_msf(const pqxx::row& row, const char* column, std::map<std::uint64_t, double>& map, std::uint64_t customer)
    {
        const auto value = at(row, column);
        if (!value.is_null())
            map[customer] = value.as<double>();
    }
}

// One statement per section, in a fixed order: the costs read the names of the types loaded before
// them, and a failure leaves the sections after it empty. Every map entry is written by assignment, so
// a later row with the same key replaces an earlier one.
void KV::DatabaseAccess::load_all_lookup_tables()
{
    auto& db = *this;

    section("Profile images ...");
    // The columns are listed one by one here, unlike the SELECT * of many other sections, so a new
    // column that ProfileRec is to read must be added to this list too.
    const auto profile_rows = db.exec("SELECT id, type, name, upcharge_per_sq_ft, restrict_rails_and_stiles, is_flat_panel, "
                                      "is_solid_panel, is_raised_panel, is_mitre_frame, is_deep, is_mini, related_mini_id, "
                                      "allow_multiple_panels, requires_mitre_frame, is_grooved, md5_image, md5_thumb_36 FROM "
                                      "kelvane.profiles ORDER BY name",
                                      "load profile images");
    // Built from the whole result before the first ProfileRec, and named so that it lives until
    // the function returns. An unnamed temporary would be gone before the loop starts.
    const ProfilePicturesReadAhead pictures(profile_rows);
    for (const auto& row : profile_rows)
    {
        ProfileRec profile(row);
        // Has to come before the move below, which may leave the name empty.
        step("Profile", profile.name);
        // std::move is only a cast, so the id used as the key is still intact: the record is moved
        // from when the assignment runs, after both sides have been evaluated.
        profiles[profile.id] = std::move(profile);
    }

    section("Wood types ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.wood_types ORDER BY name", "load wood types"))
    {
        IdNameRec wood(row);
        step("Wood", wood.name);
        wood_types[wood.id] = wood;
    }

    section("Finish types ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.finish_types ORDER BY name", "get all finish types"))
    {
        FinishTypeRec finish(row);
        step("Finish", finish.name);
        finish_types[finish.id] = finish;
    }

    section("Finish details ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.finish_details ORDER BY name", "get all finish details"))
    {
        IdNameRec detail(row);
        step("Finish detail", detail.name);
        finish_details[detail.id] = detail;
    }

    section("Default values ...");
    // A single record, not a map. KV::OrderIds copies its default_ids for order id 0, so such an
    // object gets these defaults only when it is built after this point.
    default_values = DefaultValuesRec(db.exec1("SELECT * FROM kelvane.default_values WHERE name=''", "")[0]);

    load_enum(db, "History event types ...", "history_event_type", "history_event_type", "History", history_event_types);
    load_enum(db, "Status types ...", "status_type", "status_type", "Status", status_types);
    load_enum(db, "Solid types ...", "solid_type", "name", "Solid", solid_types);
    load_enum(db, "Plywood types ...", "plywood_type", "name", "Plywood", plywood_types);
    load_enum(db, "Tape types ...", "tape_type", "name", "Tape", tape_types);
    load_enum(db, "Spray types ...", "spray_type", "name", "Spray", spray_types);
    load_enum(db, "Notch types ...", "notch_type", "name", "Notch", notch_types);

    section("HTML ...");
    for (const auto& row : db.exec("SELECT name, content FROM kelvane.html_text", ""))
    {
        const auto name = text(row, "name");
        html_text[name] = text(row, "content");
        step("HTML", name);
    }

    section("Customers ...");
    {
        // The outer joins keep customers that have no shipping type or credit terms; an inner join
        // would drop them. The joined names get aliases so that they do not clash with the
        // customer's own name column.
        const auto rows = db.exec(
            "SELECT customers.*, shipping_types.name AS shipping_type_name, credit_terms.name   AS credit_terms_name "
            "FROM kelvane.customers LEFT OUTER JOIN kelvane.shipping_types ON "
            "kelvane.customers.shipping_id=kelvane.shipping_types.id LEFT OUTER JOIN kelvane.credit_terms   ON "
            "kelvane.customers.credit_terms_id=kelvane.credit_terms.id ORDER BY customers.name",
            "load customers");
        std::size_t number = 0;
        for (const auto& row : rows)
        {
            // A NULL id is logged as 0 here instead of throwing from the log line.
            KV_LOG_TRACE << "Loading customer: " << ++number << "/" << rows.size()
                         << ": id=" << at(row, "id").as<std::uint64_t>(0);
            CustomerRec customer(row);
            step("Customer", customer.name);
            // The id is cut to 32 bits for the key, so it must not exceed 4294967295 to be found
            // again under its own value.
            customers[static_cast<std::uint32_t>(customer.id)] = customer;
        }
    }

    section("Credit terms ...");
    // Only the names are kept, sorted by the query. Customers do not depend on this list, since
    // their own query joins the name in.
    for (const auto& row : db.exec("SELECT name FROM kelvane.credit_terms ORDER BY name", ""))
    {
        credit_terms.push_back(text(row, "name"));
        step("Credit term", credit_terms.back());
    }

    section("Shipping types ...");
    for (const auto& row : db.exec("SELECT name FROM kelvane.shipping_types ORDER BY name", ""))
    {
        shipping_types.push_back(text(row, "name"));
        step("Shipping type", shipping_types.back());
    }

    load_enum(db, "Butcher block types ...", "butcher_block_type", "name", "Butcher block", butcher_block_types);

    section("Misc. categories ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.misc_categories ORDER BY NAME", ""))
    {
        const auto name = text(row, "name");
        misc_categories[required<std::uint64_t>(row, "id")] = name;
        // The names are also collected apart from the map, so they can be used without going
        // through the ids.
        misc_category_names.insert(name);
        step("Misc. category", name);
    }

    section("Misc. items ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.misc_items ORDER BY name", ""))
    {
        MiscItemRec item(row);
        misc_item_names.insert(item.name);
        step("Misc. item", item.name);
        misc_items[item.id] = item;
    }

    section("Shifts ...");
    // The asterisk brings the times as stored, and the two extra columns give them as seconds: a
    // time of day of 07:30 comes out as 27000.
    for (const auto& row : db.exec("SELECT *, EXTRACT(EPOCH FROM start_time) AS start_time_epoch, EXTRACT(EPOCH FROM "
                                   "end_time) AS end_time_epoch FROM kelvane.shifts ORDER BY start_time",
                                   ""))
    {
        ShiftRec shift(row);
        step("Shift", shift.description);
        shifts[shift.id] = shift;
    }

    section("Schedule days ...");
    // The cast drops a time of day, if the column has one, and keeps the column name. The
    // resulting text is the key of days_off, so two rows for one day share a single entry.
    for (const auto& row : db.exec("SELECT id, day_off::DATE, description FROM kelvane.schedule_days ORDER BY day_off", ""))
    {
        ScheduleDayRec day(row);
        step("Schedule", day.day_off + ": " + day.description);
        days_off[day.day_off] = day;
    }

    section("Find weekends ...");
    // The start handed over is the current time less 518400 seconds, which is 6 times 86400, or
    // six days. The rows of the table are already in days_off at this point.
    add_weekends_to_days_off(static_cast<std::int64_t>(std::time(nullptr)) - 518400);
    // Walks the whole map, so the days read from the table are shown a second time along with
    // those just added.
    for (const auto& [day, record] : days_off)
        step("Schedule", day + ": " + record.description);

    section("Door shapes ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.door_shapes ORDER BY idx, name", ""))
    {
        DoorShapeRec shape(row);
        step("Door shape", shape.name);
        door_shape_names[shape.id] = shape.name;
        // The list keeps the order of the query, idx first and then name, which the containers
        // keyed by id do not record.
        door_shape_list.push_back(shape.name);
        door_shapes[shape.id] = shape;
    }

    section("Drawer shapes ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.drawer_shapes ORDER BY idx, name", ""))
    {
        DrawerShapeRec shape(row);
        step("Drawer shape", shape.name);
        // Names, list and records are filled from the same row, as for the doors; a change to one
        // has to be made to the other two.
        drawer_shape_names[shape.id] = shape.name;
        drawer_shape_list.push_back(shape.name);
        drawer_shapes[shape.id] = shape;
    }

    section("Moulding ...");
    // Only id and name are kept here. The section "Mouldings" further down queries the same table
    // again for the full records.
    for (const auto& row : db.exec("SELECT * FROM kelvane.moulding", ""))
    {
        const auto name = text(row, "name");
        moulding_names[required<std::uint64_t>(row, "id")] = name;
        step("Moulding", name);
    }

    section("Wood costs ...");
    // PostgreSQL sorts NULLs last by default; NULLS FIRST puts the costs without a customer ahead
    // of the customers' own within each wood type.
    for (const auto& row : db.exec("SELECT * FROM kelvane.wood_costs ORDER BY wood_types_id, customers_id NULLS FIRST", ""))
    {
        WoodCostRec cost(row);
        step("Wood cost", std::to_string(cost.customers_id) + ": " + name_of(wood_types, cost.wood_types_id));
        // The key is the id of the cost row, not of the wood type, so one wood type can have a
        // cost for several customers.
        wood_costs[cost.id] = cost;
    }

    section("Minimum square footage ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.minimum_square_footage", ""))
    {
        // Customer 0 is the default entry for customers without a value of their own. For example,
        // a row for customer 12 with door_msf 1.5 and the rest NULL adds only door_msf[12];
        // drawers for that customer then use drawer_msf[0].
        const auto customer = id_or_zero(row, "customers_id");
        load_msf(row, "door_msf", door_msf, customer);
        load_msf(row, "drawer_msf", drawer_msf, customer);
        load_msf(row, "solid_msf", solid_msf, customer);
        load_msf(row, "plywood_msf", plywood_msf, customer);
        load_msf(row, "bblock_msf", bblock_msf, customer);
        step("Minimum square footage", std::to_string(required<std::uint64_t>(row, "id")));
    }

    section("Highrise ...");
    {
        const auto rows = db.exec("SELECT * FROM kelvane.highrisehq", "");
        // An empty table is allowed: highrise_settings keeps the value it had and the load goes
        // on. Of several rows only the first is used.
        if (rows.empty())
            KV_LOG_WARNING << "kelvane.highrisehq holds no row; the CRM publishing stays off";
        else
            highrise_settings = HighriseSettings(rows[0]);
    }

    section("Other costs ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.named_costs", ""))
    {
        const auto name = text(row, "name");
        // KV::get_named_cost looks the cost up by this exact text, so renaming a row in the table
        // makes that lookup throw.
        named_costs[name] = money(row, "cost");
        step("Other cost", name);
    }

    section("Other values ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.numbers", ""))
    {
        const auto name = text(row, "name");
        // Read back by KV::get_named_value, under the same rule of an exact name.
        named_values[name] = required<double>(row, "value");
        step("Other value", name);
    }

    section("Mouldings ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.moulding", ""))
    {
        MouldingRec moulding(row);
        step("Moulding", moulding.name);
        mouldings[moulding.id] = moulding;
    }

    section("Finish type costs ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.finish_types_costs", ""))
    {
        FinishCostRec cost(row);
        step("Finish type cost", name_of(finish_types, cost.finish_types_id));
        // Keyed by the cost row's own id, so several costs for one finish type stand side by side.
        finish_type_costs[cost.id] = cost;
    }

    section("Finish detail costs ...");
    for (const auto& row : db.exec("SELECT * FROM kelvane.finish_details_costs", ""))
    {
        FinishDetailCostRec cost(row);
        step("Finish detail cost", name_of(finish_details, cost.finish_details_id));
        finish_detail_costs[cost.id] = cost;
    }

    section("Employees ...");
    // No order is asked for, so the names may pass through the load window in any sequence; the
    // entries are found by id.
    for (const auto& row : db.exec("SELECT * FROM kelvane.employees", ""))
    {
        EmployeeRec employee(row);
        step("Employee", employee.first_name + " " + employee.last_name);
        employees[employee.id] = employee;
    }
}
