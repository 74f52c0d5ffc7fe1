#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "KVHtmlText.h"

// What the product tabs whose groups are keyed by a width and a type (plywood, solids) share as plain
// code: the order of their groups, the title of a group, the step of the width editor, and the
// measures of their pricing (the sprayed faces and wraps of a part, the square feet and pieces per
// thickness). No window, no database.
namespace KV
{
    /// One group as the sort sees it.
    struct WidthTypeKey
    {
        double width_mm = 0.0;
        std::string type;
    };

    /// The order in which groups are shown: for each type of `types` in list order, its groups from
    /// the widest width to the narrowest (widths compared exactly, equal ones in their previous
    /// order); then the groups of a width other than 0 whose type is not in `types` (so that no group
    /// is lost: only shown groups are saved), in their previous order; then every group of width
    /// exactly 0, whatever its type, in their previous order. Returns indices into `groups`, each
    /// once (a type the list names twice places its groups once).
    std::vector<std::size_t> width_type_order(const std::vector<WidthTypeKey>& groups,
                                              const std::vector<std::string>& types);

    /// A group's title: the formatted width, " @ " and the type ("24\" @ 5/8\"").
    std::string width_type_title(const std::string& formatted_width, const std::string& type);

    /// A group's table on the order's pages: its width as the heading, then per row the quantity,
    /// " - " and the length, with the row's summary lines in red under it. `PageGroup` has width_mm
    /// and rows of a record (quantity, length_mm) and summary lines.
    template <typename PageGroup>
    void write_width_type_table(std::ostream& html, const PageGroup& group,
                                const std::function<std::string(double)>& format_without_units)
    {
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

    /// What the width editor does with the text the user left in it when its call-out closed.
    struct WidthEditStep
    {
        /// The text is a length: the editor is done and the field shows `normal` (and the tab is
        /// modified).
        bool is_length = false;
        std::string normal;
    };
    /// A text that is no length opens the call-out again as it is; a length is taken at once, shown in
    /// its normal form.
    WidthEditStep width_edit_step(const std::string& text);

    /// The square millimetres the faces of `quantity` parts of `area_mm2` each take for a spray text:
    /// one face for "S1S" in the text, two for "S2S" (matched as substrings; both add when both are
    /// present). Without either, 0. Wraps are the caller's: what they wrap differs by product.
    double sprayed_faces_mm2(const std::string& spray, double area_mm2, double quantity);

    /// The sum of the wrap widths a spray text names: 25.4 mm for "wrap 1\"", 50.8 for "wrap 2\"",
    /// 76.2 for "wrap 3\"", 101.6 for "wrap 4\"", each counted once when it appears in the text.
    double wrap_width_mm(const std::string& spray);

    /// Square millimetres as square feet in hundredths.
    double mm2_to_square_feet(double mm2);

    /// The square feet and pieces of a product per thickness in millimetres, thinnest first.
    struct ThicknessTotals
    {
        struct Entry
        {
            double square_feet = 0.0;
            std::uint64_t pieces = 0;
        };
        std::map<double, Entry> by_thickness;

        /// `quantity` parts of `square_feet` each (not rounded) of `thickness_mm`.
        void add(double thickness_mm, double square_feet, std::uint64_t quantity);
    };
}
