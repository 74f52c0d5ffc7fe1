#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "SolidRules.h"

// What the solid-parts tab gives the printed pages and the order's square-footage summary, as plain
// code over the tab's groups. No window, no database.
namespace KV
{
    /// The solids' block of the printed pages: under a heading per run of groups of one type, one
    /// table per group (its width over a row per line with its summary lines). Nothing for no groups.
    /// Every text is HTML-escaped. `format_without_units` writes a length as the pages show it.
    void write_solid_html(std::ostream& html, const std::vector<SolidViewGroup>& groups,
                          const std::function<std::string(double)>& format_without_units);

    /// Adds the square feet of the complete rows (width and length rounded up to the half inch, each
    /// piece at least `minimum_square_feet`, not rounded) to "solid" and their quantities to
    /// "number_of_pieces"; nothing at all without a complete row.
    void summarize_solids(std::map<std::string, double>& summary, const std::vector<SolidViewGroup>& groups,
                          double minimum_square_feet);
}
