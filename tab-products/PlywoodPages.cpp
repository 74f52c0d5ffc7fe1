/*
 * Reads ready-made groups of rows and turns them into HTML, into running totals and into a yes or
 * no on edge tape. The totals and the tape question skip rows that are not complete; the page
 * hands whole groups to write_width_type_table. None of the three changes the groups.
 */
#include "PlywoodPages.h"

#include "KVHtmlText.h"
#include "KVUtilities.h"
#include "PlywoodRules.h"
#include "VtlMeasurement.h"
#include "WidthTypeRules.h"

void KV::write_plywood_html(std::ostream& html, const PlywoodDefaults& defaults,
                            const std::vector<PlywoodPageGroup>& groups,
                            const std::function<std::string(double)>& format_without_units)
{
    if (groups.empty())
        return;
    const std::string spray = defaults.spray.rfind("S", 0) == 0 ? defaults.spray : "spray: " + defaults.spray;
    html << "<div class=\"plywood\">" << std::endl;
    const std::string* previous_type = nullptr;
    for (const auto& group : groups)
    {
        // Only the group just before is compared, so groups of one type must stand together; the
        // order A, B, A would print the heading of A twice.
        if (previous_type == nullptr || *previous_type != group.type)
        {
            if (previous_type != nullptr)
                html << "<hr/>" << std::endl;
            html << "<div class=\"underline\">" << html_escape_text(group.type)
                 << " plywood</div> (<span class=\"red\" style=\"font-size: 90%;\">Tape: "
                 << html_escape_text(defaults.tape) << ", " << html_escape_text(spray) << "</span>)<br/>"
                 << std::endl;
        }
        previous_type = &group.type;
        write_width_type_table(html, group, format_without_units);
    }
    html << "</div>" << std::endl;
}

void KV::summarize_plywood(std::map<std::string, double>& summary, const std::vector<PlywoodPageGroup>& groups,
                           double minimum_square_feet)
{
    for (const auto& group : groups)
    {
        const double w = Vtl::ceilToHalfInch(group.width_mm);
        for (const auto& row : group.rows)
        {
            if (!row.complete)
                continue;
            const double l = Vtl::ceilToHalfInch(row.record.length_mm);
            const double q = row.record.quantity;
            // The minimum applies to one part before the quantity multiplies it: with a minimum of
            // 2, three parts of 1 square foot count as 6, not 3. Adding with += keeps what the map
            // already holds.
            summary["plywood"] += mm_to_square_feet(w, l, minimum_square_feet) * q;
            summary["number_of_pieces"] += q;
        }
    }
}

bool KV::plywood_has_edge_tape(const PlywoodDefaults& defaults, const std::vector<PlywoodPageGroup>& groups)
{
    for (const auto& group : groups)
        for (const auto& row : group.rows)
            if (row.complete && line_tape(row.record, defaults.tape) != "none")
                return true;
    return false;
}
