#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "KVOrderRecords.h"

// What the butcher-block tab gives the printed pages, the order's square-footage summary and the
// schedule's shift recommendations, as plain code over the tab's groups. No window, no database.
namespace KV
{
    /// One row as the page, the summary and the schedule read it.
    struct ButcherBlockPageRow
    {
        ButcherBlockRec record;
        std::vector<std::string> summary;
        bool complete = false;
    };

    /// One group: its width and its rows in their laid-out order.
    struct ButcherBlockPageGroup
    {
        double width_mm = 0.0;
        std::vector<ButcherBlockPageRow> rows;
    };

    /// The butcher blocks' block of the printed pages: the heading with the thickness (`thickness_text`,
    /// with units) and the grain, then one table per group with a row per line, complete or not, and
    /// its summary lines. Nothing for no groups. Every user text is escaped. `format_without_units`
    /// writes widths and lengths as the pages show them.
    void write_butcher_block_html(std::ostream& html, const std::string& thickness_text, const std::string& grain,
                                  const std::vector<ButcherBlockPageGroup>& groups,
                                  const std::function<std::string(double)>& format_without_units);

    /// Adds the square feet of the complete rows (group width × line length, at least `minimum_sf`
    /// per piece) to "butcher_block" and their quantities to "number_of_pieces"; nothing at all
    /// without a complete row.
    void summarize_butcher_blocks(std::map<std::string, double>& summary,
                                  const std::vector<ButcherBlockPageGroup>& groups, double minimum_sf);

    /// Whether a complete row has a build-down the schedule plans for (butcher_block_has_build_down).
    bool butcher_blocks_have_build_downs(const std::vector<ButcherBlockPageGroup>& groups);
}
