/*
 * Turns the tab's groups into three results: HTML for the printed pages, square-foot and piece
 * totals, and a yes or no about build-downs. The HTML takes in every row, while the other two pass
 * over rows not marked complete. The functions share no state; the totals go into the caller's
 * map, which is added to and not reset.
 */
#include "ButcherBlockPages.h"

#include "ButcherBlockRules.h"
#include "KVHtmlText.h"
#include "KVUtilities.h"

void KV::write_butcher_block_html(std::ostream& html, const std::string& thickness_text, const std::string& grain,
                                  const std::vector<ButcherBlockPageGroup>& groups,
                                  const std::function<std::string(double)>& format_without_units)
{
    if (groups.empty())
        return;
    html << "\t\t<div class=\"bblock\">" << std::endl;
    html << "\t\t\t<div class=\"underline\">Butcher Blocks</div> (<span class=\"red\" style=\"font-size: 90%\">"
         << html_escape_text(thickness_text) << " " << html_escape_text(grain) << "</span>)<br/>" << std::endl;
    for (const auto& group : groups)
    {
        html << std::endl << "\t\t\t<table class=\"dgroup mono\">" << std::endl;
        html << "\t\t\t\t<tr><th>" << html_escape_text(format_without_units(group.width_mm)) << "</th></tr>"
             << std::endl;
        for (const auto& row : group.rows)
        {
            html << "\t\t\t\t<tr><td";
            if (!row.summary.empty())
                html << " class=\"with_attributes\"";
            html << ">" << row.record.quantity << " - " << html_escape_text(format_without_units(row.record.length_mm));
            for (const auto& line : row.summary)
                html << "<br/>" << std::endl << "\t\t\t\t\t<span class=\"red\">" << html_escape_text(line) << "</span>";
            html << "</td></tr>" << std::endl;
        }
        html << "\t\t\t</table>" << std::endl;
    }
    html << "\t\t</div>" << std::endl;
}

void KV::summarize_butcher_blocks(std::map<std::string, double>& summary,
                                  const std::vector<ButcherBlockPageGroup>& groups, double minimum_sf)
{
    for (const auto& group : groups)
        for (const auto& row : group.rows)
        {
            // Skipping before the map is touched matters, since operator[] would create the keys
            // with 0 even when no row counts.
            if (!row.complete)
                continue;
            const double q = row.record.quantity;
            // The minimum applies to one piece before the quantity multiplies: with a minimum of
            // 1, four pieces of half a square foot add 4, not 2.
            summary["butcher_block"] += mm_to_square_feet(group.width_mm, row.record.length_mm, minimum_sf) * q;
            summary["number_of_pieces"] += q;
        }
}

bool KV::butcher_blocks_have_build_downs(const std::vector<ButcherBlockPageGroup>& groups)
{
    // The first match settles the answer, so the remaining rows are not looked at.
    for (const auto& group : groups)
        for (const auto& row : group.rows)
            if (row.complete && butcher_block_has_build_down(row.record))
                return true;
    return false;
}
