#pragma once
#include <string>
#include <utility>
#include <vector>

#include "KVOrderRecords.h"
#include "ProductPattern.h"

// The rules of the solid-parts tab as plain code: its values in the product pattern, the codes typed
// after a length, the summary under a row, the order of rows, the match of stored lines
// on load, and the view of the tab that pricing, the page and the summary read. No window, no database.
namespace KV
{
    /// "solid": groups 150 wide from y 20 (no defaults row), keyed by width and type.
    const ProductValues& solid_values();

    /// The type a new group and a new line take.
    inline const char* const default_solid_type = "3/4\"";

    /// Applies one code typed after a length ("S1S", "2L1W", any letter case) to `detail`. Returns
    /// false, changing nothing, for a word that is no code.
    bool apply_solid_shortcut(SolidDetailRec& detail, const std::string& code);

    /// Applies `codes` in the order typed, later codes overriding earlier ones of the same kind.
    /// Returns the words that are no code, in order; the others still apply.
    std::vector<std::string> apply_solid_shortcuts(SolidDetailRec& detail, const std::vector<std::string>& codes);

    /// The lines under a line's labels: nothing without custom details; else the spray unless it is
    /// "S2S" ("spray: " before a text that does not begin with S), the profiled edges ("profile 2L 1W"),
    /// the round corners ("1 round corner", "3 round corners"), "custom angle cuts" and the comment's
    /// lines.
    std::vector<std::string> solid_summary_lines(const SolidRec& line);

    /// Row a before row b: the longer first.
    bool solid_row_before(const SolidRec& a, const SolidRec& b);

    /// Whether a stored line belongs to the row `row` on load: same type, width and length exactly equal
    /// (the row writes its own for every line it stands for), custom details in both or neither, and for details the same spray, profiles, corners,
    /// angle cuts and comment, the corner hours when there are corners and the angle hours when there
    /// are angle cuts. Quantities are not compared.
    bool solid_lines_match(const SolidRec& row, const SolidRec& line);

    /// One row as pricing, the page and the summary read it: the type and width are the group's.
    struct SolidViewRow
    {
        SolidRec record;
        std::vector<std::string> summary;
        bool complete = false;
    };

    /// One group: its width, its rows in their order and its type.
    struct SolidViewGroup
    {
        // Made as the other products' page groups are (width and rows), the type set afterwards.
        SolidViewGroup(double width = 0.0, std::vector<SolidViewRow> rows_ = {}, std::string type_ = {})
            : width_mm(width), rows(std::move(rows_)), type(std::move(type_))
        {
        }

        double width_mm = 0.0;
        std::vector<SolidViewRow> rows;
        std::string type;
    };
}
