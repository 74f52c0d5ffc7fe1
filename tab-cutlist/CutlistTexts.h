#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "AssemblyListOwner.h"
#include "CutlistMap.h"

// The texts of the frame and panel cut lists, without windows: the lines of a group box, the tabs'
// messages, the totals of the printed frame cut list and the panel groups as HTML.
namespace KV
{
    /// Text made safe inside HTML elements and attribute values: "&", "<", ">" and the double quote
    /// become entities; nothing else changes.
    std::string escape_cutlist_html(const std::string& text);

    /// The size part of one group-box line. Mode 1: whole inches ("%2d") and a fraction ("%2d/%d",
    /// after a blank when there is a whole), then the inch mark: "12\"", " 3/4\"", " 0\"",
    /// "28  1/2\"". Mode 2: a blank below 10 inches, then Vtl::mmToRoundedText(mm, 2). Other modes: two
    /// blanks below 10 mm, one below 100 mm, then Vtl::mmToRoundedText(mm, mode).
    std::string groupbox_size_text(double mm, int rounding_mode);
    /// The text of a group box: one line per second dimension, the largest first, each the count as
    /// "%3lu ", "x ", and the size text; lines separated by "\n" and one more "\n" at the end.
    std::string groupbox_text(const std::map<double, std::uint64_t>& lines, int rounding_mode);

    /// "Work order #<id> not found in the database.\nSave the work order to generate the cut list.";
    /// for order id 0 (a new order) "The new work order is not in the database yet." in its first line.
    std::string cutlist_not_found_message(std::uint64_t order_id);
    /// "Work order #<id> does not contain any door or drawer <what>.\nSave the work order to generate the
    /// cut list." (`what`: "frames" or "panels").
    std::string cutlist_empty_message(std::uint64_t order_id, const std::string& what);

    /// The frame parts of the printed frame cut list in linear feet per strip width.
    class FrameTotals
    {
    public:
        /// Adds count × length of every entry to the total of its width rounded by the mode.
        void add_group(const CutlistMap& group, int rounding_mode);
        bool empty() const { return totals.empty(); }
        /// Nothing for no totals; otherwise the "frame_cutlist_totals" division: per width, the largest
        /// first, the feet (rounded up) and the feet with 20% added (rounded up).
        void write_html(std::ostream& stream) const;

    private:
        /// Width (mm) → total length (mm).
        std::map<double, double> totals;
    };

    /// One group of the panel cut list as HTML; nothing for an empty map. Sizes are the owner's
    /// format_length_rounded in `rounding_mode`, the group name is escaped.
    void write_panel_group_html(std::ostream& stream, const std::string& group_name, const CutlistMap& group,
                                const AssemblyListOwner& owner, int rounding_mode);
}
