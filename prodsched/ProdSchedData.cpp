/*
 * Moves the schedule from the server's view into a temporary table, from there into rows of text,
 * and from those rows into HTML and CSV reports. refresh_production_schedule() yields the query
 * result, schedule_values() turns it into rows of fixed length, and export_production_schedules()
 * writes one pair of files for each report defined in the database. The export works on the rows
 * passed in, so it matches what the caller last loaded, while report definitions and miscellaneous
 * items are read afresh. The folder path must end in a separator, as
 * get_production_schedule_path() returns it, because file names are appended as plain text.
 */
#include "ProdSchedData.h"

#include <fstream>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVRowFields.h"
#include "KVUtilities.h"
#include "PageFrame.h"

std::string KV::get_production_schedule_path()
{
    // The static initialiser runs once, on the first call, so the folder is created and the path
    // logged a single time; later calls return the stored text.
    static const std::string path = [] {
        const auto folder = Config::get_default_file().getParentDirectory().getChildFile("production_schedule");
        folder.createDirectory();
        const std::string text = (folder.getFullPathName() + juce::File::getSeparatorString()).toStdString();
        KV_LOG_INFO << "production schedule export path: " << text;
        return text;
    }();
    return path;
}

// The order of statements matters: dropping the old table first lets a second refresh on the same
// connection start empty, and the final select reads back what the loop inserted. The single `now`
// is used for every row, so all of them are measured against the same moment.
pqxx::result KV::refresh_production_schedule(DatabaseAccess& db, std::int64_t now,
                                             const ScheduleProfileLookup& profiles)
{
    db.exec(drop_schedule_table_sql(), "");
    db.exec(create_schedule_table_sql(), "");
    const auto view = db.exec("SELECT * FROM kelvane.production_schedule", "");
    const auto esc = [&db](const std::string& text) { return db.esc(text); };
    for (const auto& row : view)
        db.exec(schedule_insert_sql(build_schedule_values(read_schedule_view_row(row), now, profiles), esc), "");
    return db.exec(select_schedule_table_sql(), "");
}

std::vector<std::vector<std::string>> KV::schedule_values(const pqxx::result& table)
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(table.size());
    for (const auto& row : table)
    {
        std::vector<std::string> values;
        values.reserve(schedule_column_count);
        // Starts at 1 because field 0 of the table is not a shown column; field 1 lands at index
        // 0, which is column id - 1.
        for (int column = 1; column <= schedule_column_count && column < static_cast<int>(row.size()); ++column)
        {
            const auto& field = row[column];
            values.emplace_back(field.c_str(), field.size());
        }
        // Pads a short row with empty texts so that callers can index any column. With 44 columns,
        // a row of 40 fields yields 39 values and gains 5 empty ones.
        values.resize(schedule_column_count);
        rows.push_back(std::move(values));
    }
    return rows;
}

KV::ScheduleReportStamp KV::make_schedule_report_stamp(const std::string& about_text)
{
    const auto page = make_page_stamp(about_text);
    ScheduleReportStamp stamp;
    stamp.title_and_version = page.title_and_version;
    stamp.about_text = page.about_text;
    stamp.generated_on = page.generated_on;
    stamp.user_and_host = page.user_and_host;
    stamp.snippets = html_text;
    return stamp;
}

std::vector<std::string> KV::export_production_schedules(DatabaseAccess& db,
                                                         const std::vector<std::vector<std::string>>& rows,
                                                         const std::string& folder,
                                                         const ScheduleReportStamp& stamp)
{
    // The history entry comes before any report is read, so it is made even when no report ends up
    // written.
    db.exec("INSERT INTO kelvane.order_history (username, version, event, description) VALUES (" +
                db.quote(get_user_and_host()) + ", " + db.quote(get_version()) + ", " + db.quote("misc") + ", " +
                db.quote("generate scheduling reports") + ")",
            "");

    // Runs one query per call, for the order asked about. The LEFT JOIN keeps lines whose
    // miscellaneous item does not exist; their item fields are then null.
    const ScheduleMiscLookup misc = [&db](std::uint64_t order_id) {
        std::vector<ScheduleMiscLine> lines;
        const auto result = db.exec("SELECT orders_id, misc_items_id, misc_items.* FROM kelvane.misc_orders "
                                    "LEFT JOIN kelvane.misc_items ON misc_items_id=misc_items.id WHERE orders_id=" +
                                        id_or_null(order_id),
                                    "");
        for (const auto& row : result)
        {
            ScheduleMiscLine line;
            const auto count = row["count_in_schedule"];
            line.item_read = !count.is_null();
            // A null count, as for a line without an item, leaves item_read false and still counts
            // the line. A stored false gives item_read true and leaves the line out of the count.
            line.count_in_schedule = line.item_read ? count.as<bool>() : true;
            line.name = row_fields::text(row, "name");
            lines.push_back(std::move(line));
        }
        return lines;
    };

    std::vector<std::string> written;
    const auto reports = db.exec("SELECT name, basename FROM kelvane.production_schedules", "");
    for (const auto& definition : reports)
    {
        ScheduleReport report;
        report.name = row_fields::text(definition, "name");
        report.basename = row_fields::text(definition, "basename");
        const std::string quoted_name = db.quote(report.name);
        // UNNEST turns the array of column names into one row per name; an empty array gives no
        // entries. Definitions are looked up by name, so names must be unique: two with the same
        // name would pool their columns here.
        for (const auto& entry : db.exec("SELECT UNNEST(column_names) AS column_name FROM "
                                         "kelvane.production_schedules WHERE name=" + quoted_name, ""))
            report.entries.push_back(row_fields::text(entry, "column_name"));
        const auto filter = db.exec1("SELECT column_primary, column_is_empty FROM kelvane.production_schedules "
                                     "WHERE name=" + quoted_name, "");
        report.column_primary = row_fields::text(filter[0], "column_primary");
        report.column_is_empty = row_fields::text(filter[0], "column_is_empty");

        // The base name comes from the database and becomes part of a path, so it is checked
        // before a file is opened. A refused name skips this report alone; the loop goes on with
        // the next.
        if (!is_safe_report_basename(report.basename))
        {
            KV_LOG_WARNING << "production schedule \"" << report.name << "\": the file name \"" << report.basename
                           << "\" would leave the export folder; the report is not written";
            continue;
        }
        const std::string html_name = folder + report.basename + ".html";
        const std::string csv_name = folder + report.basename + ".csv";
        // An earlier export of the same name is replaced, and binary mode keeps line ends as they
        // are written.
        std::ofstream html(html_name, std::ios::binary | std::ios::trunc);
        std::ofstream csv(csv_name, std::ios::binary | std::ios::trunc);
        if (!html)
            KV_LOG_WARNING << "cannot write " << html_name;
        if (!csv)
            KV_LOG_WARNING << "cannot write " << csv_name;
        // Runs even if one of the files could not be opened: output to a failed stream is dropped,
        // so the other file still gets its content.
        write_schedule_report(report, rows, stamp, misc, html, csv);
        // Tests the stream again after writing, so a file whose opening or writing has failed by
        // now is left out of the returned list. One report can add two names, one or none.
        if (html)
            written.push_back(html_name);
        if (csv)
            written.push_back(csv_name);
    }
    return written;
}
