#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    /// exactly 0, whatever its type, in their previous order. Returns indices into `groups`.
    std::vector<std::size_t> width_type_order(const std::vector<WidthTypeKey>& groups,
                                              const std::vector<std::string>& types);

    /// A group's title: the formatted width, " @ " and the type ("24\" @ 5/8\"").
    std::string width_type_title(const std::string& formatted_width, const std::string& type);

    /// What the width editor does with the text the user left in it when its call-out closed.
    struct WidthEditStep
    {
        /// The text is a length and already in its normal form: the editor is done.
        bool done = false;
        /// The text is a length: the field shows `normal` (and the tab is modified).
        bool is_length = false;
        std::string normal;
    };
    /// A text that is no length opens the call-out again as it is; a length shows its normal form and
    /// opens the call-out again unless the text was that form already.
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
