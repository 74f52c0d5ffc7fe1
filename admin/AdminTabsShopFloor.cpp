/*
 * Manages production-schedule reports, barcode stations and employees, and reports which stations
 * have scanned lately. The tabs list rows through reload() and open a form through
 * create_editor(); the form's constructor loads the row and save() writes it back and records the
 * change before it commits. The station report takes its own path: active_stations_sql() builds
 * the query, read_active_stations() turns the result into structs and format_active_stations()
 * makes the text. These three depend on one another, since the reader takes columns by position
 * and the formatter expects rows of one address to be adjacent.
 */
#include "AdminTabsShopFloor.h"

#include <set>
#include <sstream>

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVUtilities.h"

namespace
{
    using namespace KVAdmin;


    /// Puts a blank after every comma, so that a word-wrapping editor can break a list between names.
    std::string blank_after_commas(const std::string& text)
    {
        // "id,name" becomes "id, name"; a comma at the very end gets a blank too. Going byte by
        // byte does not break UTF-8 text, because a comma byte cannot occur inside a multi-byte
        // character.
        std::string out;
        for (const char c : text)
        {
            out += c;
            if (c == ',')
                out += ' ';
        }
        return out;
    }

    // The query and the report's summary line both take this text, so they cannot name different
    // periods. It must be an interval that PostgreSQL can read.
    const char* const active_period = "7 days";
}

std::vector<KVAdmin::ActiveStation> KVAdmin::read_active_stations(const pqxx::result& result)
{
    // Columns are read by number, so their order here must follow the SELECT list in
    // active_stations_sql().
    std::vector<ActiveStation> out;
    for (const auto& row : result)
    {
        ActiveStation s;
        s.address = field_text(row[0]);
        // The null test has to come first, because pqxx throws when a null field is converted to
        // an integer.
        s.station_id = row[1].is_null() ? 0 : row[1].as<std::uint64_t>();
        s.name = field_text(row[2]);
        s.status = field_text(row[3]);
        out.push_back(s);
    }
    return out;
}

std::string KVAdmin::format_active_stations(const std::vector<ActiveStation>& stations, const std::string& period)
{
    // The set counts different addresses, while the first number in the summary counts rows. For
    // station 3 at address A, station 4 at A and station 3 at B, the line says 3 active stations
    // across 2 unique addresses. Rows without an address share the empty text and count as one
    // address.
    std::set<std::string> addresses;
    for (const auto& s : stations)
        addresses.insert(s.address);
    std::ostringstream out;
    out << stations.size() << " active stations across " << addresses.size() << " unique IP addresses over the last "
        << period << ".\n";
    // An empty line is written when the address differs from the row before, so the rows must
    // arrive sorted by address; unsorted input would split one address into several blocks. For
    // addresses A, A, B the empty line comes before the first and the third row.
    std::string previous;
    for (const auto& s : stations)
    {
        if (s.address != previous)
        {
            out << "\n";
            previous = s.address;
        }
        out << s.address << " -> " << s.station_id << " -> " << s.name << " -> " << s.status << "\n";
    }
    return out.str();
}

std::string KVAdmin::active_stations_sql(const std::string& period)
{
    // DISTINCT folds the many scans of one station at one address into a single row, and the LEFT
    // JOIN keeps scans whose station_id matches no station. The period is put between the quotes
    // as it is, without escaping, so callers must pass a plain interval text. The sort by address
    // is what format_active_stations() needs for its blocks.
    return "SELECT DISTINCT ip_address, station_id, stations.name, stations.status FROM kelvane.barcode_scans LEFT "
           "JOIN kelvane.stations ON stations.id=station_id WHERE scan_time > NOW() - INTERVAL '"
           + period + "' ORDER BY ip_address, station_id";
}

// Production schedules

KVAdmin::AdminTabProductionSchedules::AdminTabProductionSchedules() : AdminTabBase("production schedules")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Filename", 50}, {"Primary", 50}, {"Empty", 50}, {"Columns", 50}});
    set_delete({DeleteKind::plain, DeleteRule::id, "production_schedules", "delete production schedule", "",
                "delete production schedule #", "KVAdmin::AdminTabProductionSchedules::delete_id"});
}

void KVAdmin::AdminTabProductionSchedules::reload()
{
    reload_from("SELECT id, name, basename, column_primary, column_is_empty, column_names FROM "
                "kelvane.production_schedules ORDER BY name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabProductionSchedules::create_editor(int row,
                                                                                           std::uint64_t db_id)
{
    return std::make_unique<AdminEditProductionSchedules>(row, db_id);
}

KVAdmin::AdminEditProductionSchedules::AdminEditProductionSchedules(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 125, 0}, {{"A", "id", "B", FieldKind::id_label},
                                              {"C", "name", "D", FieldKind::text},
                                              {"E", "filename", "F", FieldKind::text},
                                              {"G", "primary column", "H", FieldKind::text},
                                              {"I", "empty column", "J", FieldKind::text},
                                              {"K", "report columns", "L", FieldKind::multi_line}});
    // Word wrap is switched on by the second argument and needs the blanks that
    // blank_after_commas() adds to the loaded list. The rectangle refers to B and J by their ids:
    // the editor takes its left and right edges from B, starts 5 pixels below J and ends 50 pixels
    // above the bottom of its parent.
    if (auto* columns = dynamic_cast<juce::TextEditor*>(find("L")))
    {
        columns->setMultiLine(true, true);
        juce::RelativeRectangle("B.left, J.bottom + 5, B.right, parent.bottom - 50").applyToComponent(*columns);
    }
    const juce::String primary_tip = "If specified, orders must have content in this field to be included in the "
                                     "production schedule.";
    const juce::String empty_tip = "If specified, orders will be excluded from the production schedule if this field "
                                   "has content.";
    // A label and its field get the same tip, so it shows over either one. A component that cannot
    // hold a tooltip, or an id that is not found, is skipped by the cast.
    for (const auto& [id, tip] : std::vector<std::pair<std::string, juce::String>>{
             {"G", primary_tip}, {"H", primary_tip}, {"I", empty_tip}, {"J", empty_tip}})
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(find(id)))
            client->setTooltip(tip);
    setSize(500, 300);
    // Binding comes before the return for id 0, so a form without a stored row also knows which
    // column a field belongs to.
    for (const auto& [id, column] : std::vector<std::pair<std::string, std::string>>{
             {"D", "name"}, {"F", "basename"}, {"H", "column_primary"}, {"J", "column_is_empty"}, {"L", "column_names"}})
        bind_column(id, column);
    if (db_id == 0)
        return;
    const auto result = admin_database().exec1("SELECT id, name, basename, column_primary, column_is_empty, "
                                               "column_names FROM kelvane.production_schedules WHERE id="
                                                   + KV::id_or_null(db_id),
                                               "");
    const auto row = result[0];
    set_text("B", field_text(row["id"]));
    set_text("D", field_text(row["name"]));
    set_text("F", field_text(row["basename"]));
    set_text("H", field_text(row["column_primary"]));
    set_text("J", field_text(row["column_is_empty"]));
    // This is the one field whose text is changed on its way into the form, to give the wrapping
    // editor places to break the list.
    set_text("L", blank_after_commas(field_text(row["column_names"])));
}

void KVAdmin::AdminEditProductionSchedules::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save production schedules");
    const auto esc = escape_for(t);
    const auto name = picked_name(t, "D", "production_schedules", db_id);
    // The name comes ready from picked_name(), while the other texts are passed through quoted()
    // with this transaction's escaping before they go into the statement.
    store_row(t, "production_schedules",
              {{"name", name, "D"},
               {"basename", quoted(esc, text("F")), "F"},
               {"column_primary", quoted(esc, text("H")), "H"},
               {"column_is_empty", quoted(esc, text("J")), "J"},
               {"column_names", quoted(esc, text("L")), "L"}},
              db_id);
    record_admin_change(t, "save production schedule " + name);
    t.commit();
}

// Stations

KVAdmin::AdminTabStation::AdminTabStation() : AdminTabBase("station")
{
    add_columns({{"ID", 10}, {"Name", 50}, {"Status", 50}});
    show_extra_button("List active stations", false);
}

void KVAdmin::AdminTabStation::reload()
{
    reload_from("SELECT id, name, status FROM kelvane.stations ORDER BY id");
    // The button's report runs a query of its own and does not use the rows in the table.
    get_extra_button().setEnabled(true);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabStation::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditStation>(row, db_id);
}

void KVAdmin::AdminTabStation::extra_button_clicked()
{
    const auto result = admin_database().exec(active_stations_sql(active_period), "");
    // The same text goes to the log and to the message box, so a report can still be looked up
    // after the box is closed.
    const auto report = format_active_stations(read_active_stations(result), active_period);
    KV_LOG_INFO << report;
    KV::show_message_box_async(KV::BoxIcon::info, "Active Stations", juce::String::fromUTF8(report.c_str()), this);
}

KVAdmin::AdminEditStation::AdminEditStation(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label},
                                             {"C", "name", "D", FieldKind::text},
                                             {"E", "status", "F", FieldKind::text}});
    setSize(300, 110);
    // The id label is filled from db_id because the SELECT below does not fetch the id. For id 0
    // the label is left as it is.
    if (db_id != 0)
        set_text("B", KV::id_or_null(db_id));
    load_row("SELECT name, status FROM kelvane.stations WHERE id=", db_id, {{"D", "name"}, {"F", "status"}});
}

void KVAdmin::AdminEditStation::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save station");
    const auto esc = escape_for(t);
    const auto name = picked_name(t, "D", "stations", db_id);
    const auto status = quoted(esc, text("F"));
    store_row(t, "stations", {{"name", name, "D"}, {"status", status, "F"}}, db_id, ",");
    record_admin_change(t, "save station " + name);
    t.commit();
}

// Employees

KVAdmin::AdminTabEmployee::AdminTabEmployee() : AdminTabBase("employee")
{
    add_columns({{"ID", 10}, {"First Name", 50}, {"Last Name", 50}});
}

void KVAdmin::AdminTabEmployee::reload()
{
    // Sorted by last name first, although the first name is the column further left.
    reload_from("SELECT id, first_name, last_name FROM kelvane.employees ORDER BY last_name, first_name");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabEmployee::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditEmployee>(row, db_id);
}

KVAdmin::AdminEditEmployee::AdminEditEmployee(int, std::uint64_t db_id)
{
    build_form({FormStyle::chained, 75, 0}, {{"A", "id", "B", FieldKind::id_label},
                                             {"C", "first name", "D", FieldKind::text},
                                             {"E", "last name", "F", FieldKind::text}});
    setSize(300, 110);
    // As in the station form, the label takes the id from the argument, since the query fetches
    // just the two names.
    if (db_id != 0)
        set_text("B", KV::id_or_null(db_id));
    load_row("SELECT first_name, last_name FROM kelvane.employees WHERE id=", db_id,
             {{"D", "first_name"}, {"F", "last_name"}});
}

void KVAdmin::AdminEditEmployee::save(std::uint64_t db_id)
{
    KV::DBT t(admin_database(), "save employees");
    const auto esc = escape_for(t);
    // kv-admin's barcode sheets and the scans show an employee by the first and the last name together.
    checked_name(t, text("D") + " " + text("F"), "name", "employees", "CONCAT_WS(' ', first_name, last_name)", db_id);
    // The joined name serves the check above and its result is not kept; the two parts are stored
    // in their own columns.
    const auto first = quoted(esc, text("D"));
    const auto last = quoted(esc, text("F"));
    store_row(t, "employees", {{"first_name", first, "D"}, {"last_name", last, "F"}}, db_id, ",");
    // The change record names the employee by last name alone, in the quoted form used for the
    // statement.
    record_admin_change(t, "save employee " + last);
    t.commit();
}
