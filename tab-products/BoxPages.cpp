/*
 * Turns the tab's groups into the printed HTML block and into totals for the order's summary. Both
 * functions walk the groups and rows in the order given and change neither. The page prints
 * incomplete rows too, while the totals skip them.
 */
#include "BoxPages.h"

#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

void KV::write_box_html(std::ostream& html, const BoxDefaults& defaults, const std::vector<BoxPageGroup>& groups,
                        const std::function<std::string(double)>& format_length,
                        const std::function<std::string(double)>& format_without_units)
{
    if (groups.empty())
        return;
    html << "\t\t<div class=\"dtdb\">" << std::endl;
    html << "\t\t\t<div class=\"underline\">Dovetail Drawer Boxes</div> (<span style=\"font-size: 90%\">"
         << (defaults.scoop ? "<span class=\"red\">scoop</span>" : "no scoop");
    // Red marks what differs from a plain box. The back notch is printed for any notch but "none",
    // the front one only for "front and back", so "back" gives a single length.
    if (defaults.notch == "none")
        html << ", no notch";
    else
    {
        if (defaults.notch == "front and back")
            html << ", <span class=\"red\">" << html_escape(format_length(defaults.front_notch_mm))
                 << " front notch</span>";
        html << ", <span class=\"red\">" << html_escape(format_length(defaults.back_notch_mm)) << " back notch</span>";
    }
    html << "</span>)<br/>" << std::endl;
    for (const auto& group : groups)
    {
        html << std::endl << "\t\t\t<table class=\"dgroup mono\">" << std::endl;
        html << "\t\t\t\t<tr><th>" << html_escape(format_without_units(group.height_mm)) << "</th></tr>" << std::endl;
        for (const auto& row : group.rows)
        {
            // The tag stays open until the summary is known, since only a row with summary lines
            // gets the class.
            html << "\t\t\t\t<tr><td";
            if (!row.summary.empty())
                html << " class=\"with_attributes\"";
            html << ">" << row.record.quantity << " - " << html_escape(format_without_units(row.record.depth_mm))
                 << " &times; " << html_escape(format_without_units(row.record.width_mm));
            for (const auto& line : row.summary)
                html << "<br/>" << std::endl << "\t\t\t\t\t<span class=\"red\">" << html_escape(line) << "</span>";
            html << "</td></tr>" << std::endl;
        }
        html << "\t\t\t</table>" << std::endl;
    }
    html << "\t\t</div>" << std::endl;
}

void KV::summarize_boxes(std::map<std::string, double>& summary, const std::vector<BoxPageGroup>& groups)
{
    for (const auto& group : groups)
        for (const auto& row : group.rows)
        {
            if (!row.complete)
                continue;
            const double q = row.record.quantity;
            // Takes 12.7 mm (1/2") off the depth after rounding and 3.175 mm (1/8") off the
            // height, which comes from the group and not from the row's record.
            const double w = Vtl::ceilToHalfInch(row.record.width_mm) * Vtl::mm_to_inches;
            const double d = (Vtl::ceilToHalfInch(row.record.depth_mm) - 12.7) * Vtl::mm_to_inches;
            const double h = (group.height_mm - 3.175) * Vtl::mm_to_inches;
            // Bottom plus four sides, in square inches over 144. A box 20" wide, 20 1/2" deep and
            // 4 1/8" high counts as 20 by 20 by 4: 400 / 144 + 320 / 144 = 5 square feet.
            const double feet = w * d * q / 144 + (w * h + h * d) * 2 * q / 144;
            summary["dtdb"] += Vtl::roundToCents(feet);
            summary["number_of_pieces"] += q;
        }
}
