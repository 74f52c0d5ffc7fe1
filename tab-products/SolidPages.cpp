#include "SolidPages.h"

#include "KVHtmlText.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"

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
        if (group.type != previous_type)
        {
            if (!previous_type.empty())
                html << "<hr/>" << std::endl;
            html << "<div class=\"underline\">" << html_escape_text(group.type) << " Solid</div><br/>" << std::endl;
            previous_type = group.type;
        }
        html << std::endl << "\t<table class=\"dgroup mono\">" << std::endl;
        html << "\t\t<tr><th>" << html_escape_text(format_without_units(group.width_mm)) << "</th></tr>" << std::endl;
        for (const auto& row : group.rows)
        {
            html << "\t\t<tr><td";
            if (!row.summary.empty())
                html << " class=\"with_attributes\"";
            html << ">" << row.record.quantity << " - " << html_escape_text(format_without_units(row.record.length_mm));
            for (const auto& line : row.summary)
                html << "<br/>" << std::endl << "\t\t\t<span class=\"red\">" << html_escape_text(line) << "</span>";
            html << "</td></tr>" << std::endl;
        }
        html << "\t</table>" << std::endl;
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
            summary["solid"] +=
                mm_to_square_feet(width, Vtl::ceilToHalfInch(row.record.length_mm), minimum_square_feet) * q;
            summary["number_of_pieces"] += q;
        }
    }
}
