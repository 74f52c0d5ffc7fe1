#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "KVOrderRecords.h"

// What the plywood tab gives the printed pages, the order's square-footage summary and the schedule,
// as plain code over the tab's groups. No window, no database.
namespace KV
{
    /// One row as the page, the summary and the schedule read it.
    struct PlywoodPageRow
    {
        PlywoodRec record;
        std::vector<std::string> summary;
        bool complete = false;
    };

    /// One group: its width and type and its rows in their order.
    struct PlywoodPageGroup
    {
        double width_mm = 0.0;
        std::string type;
        std::vector<PlywoodPageRow> rows;
    };

    /// The tab's Tape and Spray texts as they are shown.
    struct PlywoodDefaults
    {
        std::string tape;
        std::string spray;
    };

    /// The plywood block of the printed pages: a heading with the tape and spray ("spray: " before a
    /// spray that does not begin with "S") before the first group of each type (a rule between
    /// types), then one table per group with a row per line and its summary lines. Nothing for no groups. Every text is escaped. `format_without_units` writes a
    /// length as the pages do.
    void write_plywood_html(std::ostream& html, const PlywoodDefaults& defaults,
                            const std::vector<PlywoodPageGroup>& groups,
                            const std::function<std::string(double)>& format_without_units);

    /// Adds the square feet of the complete rows (width and length rounded up to the half inch, each
    /// part at least `minimum_square_feet`) to "plywood" and their quantities to "number_of_pieces".
    void summarize_plywood(std::map<std::string, double>& summary, const std::vector<PlywoodPageGroup>& groups,
                           double minimum_square_feet);

    /// Whether a complete row's tape (its details', else the tab's) is anything but "none".
    bool plywood_has_edge_tape(const PlywoodDefaults& defaults, const std::vector<PlywoodPageGroup>& groups);
}
