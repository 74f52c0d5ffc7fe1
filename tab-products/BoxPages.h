#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "BoxRules.h"
#include "KVOrderRecords.h"

// What the dovetail-box tab gives the printed pages and the order's square-footage summary, as plain
// code over the tab's groups. No window, no database.
namespace KV
{
    /// One row as the page and the summary read it.
    struct BoxPageRow
    {
        BoxRec record;
        std::vector<std::string> summary;
        bool complete = false;
    };

    /// One group: its height and its rows in their order.
    struct BoxPageGroup
    {
        double height_mm = 0.0;
        std::vector<BoxPageRow> rows;
    };

    /// The boxes' block of the printed pages: the defaults line (scoop, notches), then one table per
    /// group with a row per line and its summary lines. Nothing for no groups. Every user text is
    /// escaped. `format_length` and `format_without_units` write lengths as the order shows them.
    void write_box_html(std::ostream& html, const BoxDefaults& defaults, const std::vector<BoxPageGroup>& groups,
                        const std::function<std::string(double)>& format_length,
                        const std::function<std::string(double)>& format_without_units);

    /// Adds the square feet of the complete rows to "dtdb" (each row rounded to cents) and their
    /// quantities to "number_of_pieces"; nothing at all without a complete row.
    void summarize_boxes(std::map<std::string, double>& summary, const std::vector<BoxPageGroup>& groups);
}
