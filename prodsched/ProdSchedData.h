#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "ProdSchedReport.h"
#include "ProdSchedRows.h"

// The production schedule on the database: the temporary table of the window's rows and the export of
// the schedule reports. Both run on one connection, the one that holds the temporary table; message
// thread only for the program-wide connection. Failing statements are reported by the database layer
// and thrown.
namespace KV
{
    class DatabaseAccess;

    /// The export folder: the per-user folder Kelvane, "production_schedule" and a trailing separator.
    /// Made when missing (a failure is ignored); logged at info once.
    std::string get_production_schedule_path();

    /// Drops and makes tmp_production_schedule on `db`, fills it with one row per order of
    /// kelvane.production_schedule as seen at `now`, and returns the table sorted by status, hand-sand
    /// start, ship-to and order id (the 45 columns, `id` first).
    pqxx::result refresh_production_schedule(DatabaseAccess& db, std::int64_t now,
                                             const ScheduleProfileLookup& profiles);

    /// The shown values of each row of a refreshed table (44 a row, index = column id - 1).
    std::vector<std::vector<std::string>> schedule_values(const pqxx::result& table);

    /// Writes every report of kelvane.production_schedules over `rows` into `folder` (which ends in a
    /// separator) as <basename>.html and <basename>.csv, after an order-history row "generate scheduling
    /// reports". A report whose file name would leave the folder is left out with a warning. Returns the
    /// files written, in the order written.
    std::vector<std::string> export_production_schedules(DatabaseAccess& db,
                                                         const std::vector<std::vector<std::string>>& rows,
                                                         const std::string& folder,
                                                         const ScheduleReportStamp& stamp);

    /// The stamp of an export starting now, with the snippets of KV::html_text.
    ScheduleReportStamp make_schedule_report_stamp(const std::string& about_text);
}
