#pragma once
#include <functional>
#include <string>
#include <vector>

#include "KVOrderRecords.h"
#include "ProductPattern.h"

// The rules of the dovetail-box tab as plain code: its values in the product pattern, the order of
// its rows, when a row is complete, the quarter-inch rule of a group's height, the summary of a line
// against the tab's defaults and which notch widgets show. No window, no database.
namespace KV
{
    /// "dtdb": groups 285 wide from y 45, keyed by the box height.
    const ProductValues& box_values();

    /// The order-wide box defaults of the tab's defaults row.
    struct BoxDefaults
    {
        bool scoop = false;
        std::string notch = "none";
        double back_notch_mm = 31.75;
        double front_notch_mm = 31.75;
    };

    /// Row a before row b: deeper first (depths that differ by 1/48 inch or more), and among depths
    /// within 1/48 inch of each other the wider first.
    bool box_row_before(const BoxRec& a, const BoxRec& b);

    /// A group height that lets its rows be complete: above 1/4 inch (6.35 mm), compared plainly.
    bool box_height_allows_rows(double height_mm);

    /// The quarter-inch rule: the accepted height text, normalised; a text that does not end in
    /// " 1/4" and the inch mark becomes the whole inches of its length plus 1/4 inch (4" and 4 1/2"
    /// give 4 1/4", 100 mm gives 3 1/4"). A text that is no length comes back unchanged.
    std::string box_height_text(const std::string& text);

    /// The lines under a line's labels: nothing without custom details; else "remake", the scoop and
    /// the notch where they differ from the defaults, the notch lengths (back, and front unless the
    /// notch is "back") when the notch is not "none" and anything of notch and lengths differs, and the
    /// comment's lines. `format_length` writes a length as the order shows it.
    std::vector<std::string> box_summary_lines(const BoxRec& line, const BoxDefaults& defaults,
                                               const std::function<std::string(double)>& format_length);

    /// The custom details a line gets when the user first asks for them: the new values with scoop,
    /// notch and both lengths taken from the defaults.
    BoxDetailRec box_detail_from_defaults(const BoxDefaults& defaults);

    /// Which notch length widgets a notch text brings: the back ones and the front ones.
    struct NotchWidgets
    {
        bool back = false;
        bool front = false;

        bool operator==(const NotchWidgets& o) const { return back == o.back && front == o.front; }
    };
    /// The defaults row shows the back length for "back" and "front and back", the front one only for
    /// "front and back"; every other text hides both.
    NotchWidgets default_notch_widgets_shown(const std::string& notch);
    /// The detail editor enables none for "none", the back ones for "back", all for any other text.
    NotchWidgets detail_notch_widgets_enabled(const std::string& notch);

    /// Whether a stored line belongs to the row `row` on load: the three lengths exactly equal, custom
    /// details in both or neither, and for details scoop, remake, notch and comment equal and both
    /// notch lengths exactly equal. The row writes its own lengths for every line it stands for, so it
    /// stands only for lines that hold exactly those. Quantities are not compared.
    bool box_lines_match(const BoxRec& row, const BoxRec& line);
}
