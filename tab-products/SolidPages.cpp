/*
 * Writes the printed HTML for a list of view groups and adds their area and piece counts to a
 * summary map; both only read the groups, so either can run first.
 */
#include "SolidPages.h"

#include "KVHtmlText.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "WidthTypeRules.h"

void KV::write_solid_html(std::ostream& html, const std::vector<SolidViewGroup>& groups,
                          const std::function<std::string(double)>& format_without_units)
{
    if (groups.empty())
        return;
    // The style sheet styles solids as it styles plywood.
    html << "<div class=\"plywood\">" << std::endl;
    std::string previous_type;
    for (const auto& group : groups)
    {
        // Compares with the group just before only, so types 3/4", 1", 3/4" in that order print
        // three headings.
        if (group.type != previous_type)
        {
            if (!previous_type.empty())
                html << "<hr/>" << std::endl;
            html << "<div class=\"underline\">" << html_escape_text(group.type) << " Solid</div><br/>" << std::endl;
            previous_type = group.type;
        }
        write_width_type_table(html, group, format_without_units);
    }
    html << "</div>" << std::endl;
}

void KV::summarize_solids(std::map<std::string, double>& summary, const std::vector<SolidViewGroup>& groups,
                          double minimum_square_feet)
{
    for (const auto& group : groups)
    {
        const double width = Vtl::ceilToHalfInch(group.width_mm);
        for (const auto& row : group.rows)
        {
            if (!row.complete)
                continue;
            const double q = row.record.quantity;
            // The minimum acts on one piece before the quantity: at a minimum of 1, four pieces of
            // 0.5 sq ft add 4, not 2.
            summary["solid"] +=
                mm_to_square_feet(width, Vtl::ceilToHalfInch(row.record.length_mm), minimum_square_feet) * q;
            summary["number_of_pieces"] += q;
        }
    }
}
