#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The schedule reports without a database or window: one report definition of
// kelvane.production_schedules written over the rows the schedule window shows, as an HTML page for
// printing and a CSV file for spreadsheets. Plain code, any thread.
namespace KV
{
    /// One report as the export reads it.
    struct ScheduleReport
    {
        std::string name;
        /// File name without extension.
        std::string basename;
        /// The report's columns: a header text of the schedule, optionally ":" and a width.
        std::vector<std::string> entries;
        /// A header text whose cell must not be empty for a row to be listed, or empty.
        std::string column_primary;
        /// A header text whose cell must be empty for a row to be listed, or empty.
        std::string column_is_empty;
    };

    /// A miscellaneous line of an order: whether its item could be read, and if so whether the item
    /// counts in the schedule, and its name.
    struct ScheduleMiscLine
    {
        bool item_read = true;
        bool count_in_schedule = true;
        std::string name;
    };
    /// The miscellaneous lines of an order, asked only for "Mi" and "Qty" cells that are not 0.
    using ScheduleMiscLookup = std::function<std::vector<ScheduleMiscLine>(std::uint64_t order_id)>;

    /// What every report of one export states in its head.
    struct ScheduleReportStamp
    {
        std::string title_and_version;
        /// The about window's text; its lines become lines of the head's comment.
        std::string about_text;
        /// The export's local time, "%Y-%m-%d %H:%M:%S %Z".
        std::string generated_on;
        std::string user_and_host;
        /// Snippet name to content; a missing snippet is written as an empty line.
        std::map<std::string, std::string> snippets;
    };

    /// A copy of `text` with every "," replaced by ";".
    std::string commas_to_semicolons(std::string text);
    /// `text` as one cell of the schedule's CSV, which quotes nothing: commas become semicolons and
    /// every line break (CR LF, CR or LF) a blank.
    std::string schedule_csv_cell(const std::string& text);

    /// Whether a report's file name stays inside the export folder: no "/", "\" or "..".
    bool is_safe_report_basename(const std::string& basename);

    /// Writes the report over `rows` (each the 44 values of a schedule row, index = column id - 1, in
    /// the window's order). HTML lines end in CR LF, line breaks inside snippets and the about text too;
    /// the CSV's lines end in CR LF. Cell texts, header entries and the report's name are escaped for
    /// HTML after a cell has been cut to its width; the CSV gets the raw texts as schedule_csv_cell
    /// writes them. Misc lines that are not counted in the schedule come off the "Mi" and "Qty" cells; a
    /// line whose item could not be read counts, with a warning in the log. A row's count adds to its
    /// column's total once, however many entries show that column. After the shop's style the page
    /// carries the program's own rules: the table lays out its columns by the page's width, a column
    /// whose header and texts need at most 10 em as wide as they need, the others sharing the rest, so
    /// that a long text wraps inside its cell. Throws only what `misc` throws.
    void write_schedule_report(const ScheduleReport& report, const std::vector<std::vector<std::string>>& rows,
                               const ScheduleReportStamp& stamp, const ScheduleMiscLookup& misc,
                               std::ostream& html, std::ostream& csv);
}
