/*
 * Turns the groups and rows of one shape page into two results that share no state: an HTML block
 * for the printed order, and square-foot totals added to a map the caller owns. For the totals,
 * the shape's name is first mapped to one key for panel pieces and one for glass pieces, then each
 * complete row adds its area under one of them. Because the map is only ever added to, calling the
 * summary once per shape accumulates the whole order, and calling it twice for the same shape
 * counts that shape twice.
 */
#include "DoorPages.h"

#include "KVLogging.h"
#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

void KV::write_shape_html(std::ostream& html, const DPageShape& shape,
                          const std::function<std::string(double)>& format_without_units)
{
    if (shape.groups.empty())
        return;
    const char* kinds = shape.is_door ? "doors" : "drawers";
    const char* title = shape.is_door ? "Doors" : "Drawers";
    html << "\t\t<div class=\"" << kinds << "\">" << std::endl;
    html << "\t\t\t<div class=\"underline\">" << html_escape(shape.shape_name) << " " << title << std::endl
         << "\t\t</div>" << std::endl;
    // The frame line is dropped only when the name contains lowercase "solid" and the widths are
    // all zero; either condition alone still prints it.
    if (!(shape.shape_name.find("solid") != std::string::npos && shape.rails_and_stiles.is_zero()))
    {
        html << "<div class=\"rails_and_stiles";
        // This is an exact text comparison, so any other wording of the label, even for the same
        // widths, is printed in red.
        if (shape.rails_and_stiles_text != "2 3/16\" rails and stiles")
            html << " red";
        html << "\">" << html_escape(shape.rails_and_stiles_text) << "</div>";
    }
    html << "<br/>" << std::endl;
    for (const auto& group : shape.groups)
    {
        html << std::endl << "\t\t\t<table class=\"dgroup mono\">" << std::endl;
        html << "\t\t\t\t<tr><th>" << html_escape(format_without_units(group.height_mm)) << "</th></tr>" << std::endl;
        for (const auto& row : group.rows)
        {
            html << "\t\t\t\t<tr><td";
            if (!row.summary.empty())
                html << " class=\"with_attributes\"";
            html << ">" << row.quantity << " - " << html_escape(format_without_units(row.width_mm));
            for (const auto& line : row.summary)
                html << "<br/>" << std::endl << "\t\t\t\t\t<span class=\"red\">" << html_escape(line) << "</span>";
            html << "</td></tr>" << std::endl;
        }
        html << "\t\t\t</table>" << std::endl;
    }
    html << "\t\t</div>" << std::endl;
}

// The first matching word decides, so the order of the tests is part of the mapping: a name
// holding both "Three" and "Solid" gets "3_piece_solid". Where both panel flags are set, solid
// wins over flat. When nothing matches, panel_key is left untouched although glass_key has already
// been set.
bool KV::square_footage_keys(const std::string& name, bool flat, bool solid, bool frameless, std::string& panel_key,
                             std::string& glass_key)
{
    const auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    glass_key = "glass_frame_square";
    if (has("Arch"))
    {
        panel_key = solid ? "solid_flat_panel_arched" : flat ? "flat_panel_arched" : "raised_panel_arched";
        glass_key = "glass_frame_arched";
    }
    else if (has("Square"))
        panel_key = solid ? "solid_flat_panel_square" : flat ? "flat_panel_square" : "raised_panel_square";
    else if (has("Flat Panel"))
        panel_key = solid ? "solid_flat_panel_drawer" : "flat_panel_drawer";
    else if (has("Raised Panel"))
        panel_key = solid ? "solid_flat_panel_drawer" : "raised_panel_drawer";
    else if (has("Mitred") || has("Mitered"))
        panel_key = "mitred_solid";
    else if (has("Three"))
        panel_key = "3_piece_solid";
    else if (has("Solid"))
        panel_key = "solid";
    else
        return false;
    // Without a frame, "flat_panel_square" becomes "solid", while keys that already contain the
    // word, such as "mitred_solid", keep their own total. The glass key is not affected.
    if (frameless && panel_key.find("solid") == std::string::npos)
        panel_key = "solid";
    return true;
}

void KV::summarize_shape(std::map<std::string, double>& summary, const DPageShape& shape, double minimum_sf,
                         bool flat, bool solid)
{
    std::string panel_key, glass_key;
    // An unknown name leaves the map unchanged, so its pieces are missing from the piece count as
    // well as from the areas.
    if (!square_footage_keys(shape.shape_name, flat, solid, shape.rails_and_stiles.is_zero(), panel_key,
                             glass_key))
    {
        KV_LOG_ERROR << "unrecognized shape name, cannot summarize: " << shape.shape_name;
        return;
    }
    KV_LOG_TRACE << "sf summary: tab \"" << shape.shape_name << "\" mapped to keys \"" << panel_key << "\" and \""
                 << glass_key << "\"";
    const char* kind = shape.is_door ? "door" : "drawer";
    for (const auto& group : shape.groups)
        for (const auto& row : group.rows)
        {
            if (!row.complete)
                continue;
            // A door needs both a mullion count and a mullion width to be counted here; for a
            // drawer the count alone is enough.
            const bool mullions =
                row.glass && row.mullions_count > 0 && (!shape.is_door || row.mullions_width_mm > 0.0);
            const std::string& key = row.glass ? glass_key : panel_key;
            const double h = Vtl::ceilToHalfInch(group.height_mm);
            const double w = Vtl::ceilToHalfInch(row.width_mm);
            // Rounding happens per piece, before the quantity is applied: 10 x 15 inches is
            // 1.041667 sq ft, stored as 1.04, so three pieces give 3.12 and not 3.125 (with a
            // minimum below that size).
            const double per_piece = Vtl::roundToCents(mm_to_square_feet(h, w, minimum_sf));
            const double total = per_piece * row.quantity;
            KV_LOG_TRACE << Vtl::mmToText(group.height_mm, 4) << " x " << Vtl::mmToText(row.width_mm, 4) << " "
                         << kind << " is rounded up to " << Vtl::mmToText(h, 4) << " x " << Vtl::mmToText(w, 4);
            KV_LOG_TRACE << Vtl::mmToText(group.height_mm, 4) << " x " << Vtl::mmToText(row.width_mm, 4) << " "
                         << kind << " \"" << key << "\" is " << per_piece << " sq ft, x " << row.quantity << " = "
                         << total << " sf";
            // Indexing the map creates a missing key at zero, so the first complete row also
            // creates "mullion_frame", even when it has no mullions.
            summary[key] += total;
            summary["number_of_pieces"] += row.quantity;
            summary["mullion_frame"] += mullions ? row.quantity : 0;
        }
    KV_LOG_TRACE << "sf summary: tab \"" << shape.shape_name << "\" mapped to key \"" << panel_key
                 << "\": total: " << summary[panel_key] << " sf";
}
