/*
 * Turns the short codes typed after a width into detail fields, builds the text lines listed below
 * a door or drawer row, and decides which quantity and width texts are acceptable. Nothing here
 * keeps state: DRowModel passes in parts of its record and stores the lines it gets back. The
 * codes write the same detail fields that summary_lines reads, so a summary shows a code only when
 * it is rebuilt after the code was applied. The two text checks feed DRowModel::is_complete.
 */
#include "DRowModel.h"

#include <cmath>

#include "FieldRules.h"
#include "KVLogging.h"
#include "KVNamedValues.h"
#include "VtlMeasurement.h"
#include "VtlNumbers.h"

namespace
{
    /// Appends a comment line unless the comment holds its text already.
    void add_comment_line(std::string& comment, const std::string& line)
    {
        // The match is a case-sensitive substring search over the whole comment, so typing "1l"
        // twice leaves one "Profile 1L", and a longer line that contains that text also counts as
        // having it.
        if (comment.find(line) != std::string::npos)
            return;
        comment = comment.empty() ? line : comment + "\r\n" + line;
    }

    /// The upper-case form of a code whose two accepted forms differ only in case ("h2"/"H2").
    bool is_code(const std::string& code, const char* lower, const char* upper)
    {
        return code == lower || code == upper;
    }
}

// Codes only set values and never clear a flag, so the last one wins where two write the same
// field: "h2" then "h3" leaves vertical_panels at 3. The h codes count panels stacked in height,
// the w codes panels side by side. Unknown codes are returned with their duplicates.
std::vector<std::string> KV::apply_typed_codes(FramedDetailFields& d, const std::vector<std::string>& codes)
{
    std::vector<std::string> unknown;
    for (const auto& code : codes)
    {
        KV_LOG_DEBUG << "detected shortcut: \"" << code << "\"";
        if (is_code(code, "f", "F"))
            d.no_charge = true;
        else if (is_code(code, "g", "G"))
            d.glass_panels = GlassPanels::all;
        else if (is_code(code, "h1", "H1"))
            d.vertical_panels = 1;
        else if (is_code(code, "h2", "H2"))
            d.vertical_panels = 2;
        else if (is_code(code, "h3", "H3"))
            d.vertical_panels = 3;
        else if (is_code(code, "h4", "H4"))
            d.vertical_panels = 4;
        else if (is_code(code, "hg", "HG"))
            d.grain_direction = GrainDirection::horizontal;
        else if (is_code(code, "r", "R"))
            d.remake = true;
        else if (is_code(code, "rf", "RF"))
            d.reframe = true;
        else if (is_code(code, "s", "S"))
            d.sample = true;
        else if (is_code(code, "vg", "VG"))
            d.grain_direction = GrainDirection::vertical;
        else if (is_code(code, "w1", "W1"))
            d.horizontal_panels = 1;
        else if (is_code(code, "w2", "W2"))
            d.horizontal_panels = 2;
        else if (is_code(code, "w3", "W3"))
            d.horizontal_panels = 3;
        else if (is_code(code, "w4", "W4"))
            d.horizontal_panels = 4;
        else if (is_code(code, "1l", "1L"))
            add_comment_line(d.detail_comment, "Profile 1L");
        else if (is_code(code, "2l", "2L"))
            add_comment_line(d.detail_comment, "Profile 2L");
        else if (is_code(code, "1w", "1W"))
            add_comment_line(d.detail_comment, "Profile 1W");
        else if (is_code(code, "2w", "2W"))
            add_comment_line(d.detail_comment, "Profile 2W");
        else if (is_code(code, "n", "N"))
            add_comment_line(d.detail_comment, "No profile 1 long");
        else if (is_code(code, "po", "PO"))
            add_comment_line(d.detail_comment, "Plant-On");
        else
            unknown.push_back(code);
    }
    return unknown;
}

bool KV::is_typed_code(const std::string& code)
{
    // Running the real chain on a throwaway detail spares a second list of codes: a branch added
    // to apply_typed_codes is recognised here at once. The door type serves drawers too, since the
    // chain sees only the shared FramedDetailFields.
    DoorDetailRec scratch;
    return apply_typed_codes(scratch, {code}).empty();
}

std::vector<std::string> KV::summary_lines(bool is_door, std::int32_t quantity, double width_mm,
                                           const RailsStilesRec* custom_rs, const FramedDetailFields* detail,
                                           const std::set<std::string>& messages, const DSummaryInputs& in)
{
    std::vector<std::string> lines;
    // Both callbacks may be empty; calling an empty std::function would throw, hence the fallbacks
    // here and in named_value.
    const auto length = [&](double mm) { return in.format_length ? in.format_length(mm) : Vtl::mmToText(mm, 4); };
    const auto named_value = [&](const std::string& name)
    { return in.named_value ? in.named_value(name) : get_named_value(name); };

    // A line without custom details counts as one panel each way with its kind's grain, vertical
    // for doors and horizontal for drawers.
    const int v = detail != nullptr ? detail->vertical_panels : 1;
    const int w = detail != nullptr ? detail->horizontal_panels : 1;
    const GrainDirection grain = detail != nullptr ? detail->grain_direction
                                                   : (is_door ? GrainDirection::vertical : GrainDirection::horizontal);
    const bool horizontal = grain == GrainDirection::horizontal;
    // The two thresholds follow the grain rather than height and width. A piece 600 mm wide in a
    // 2000 mm group has along = 2000 and across = 600 with vertical grain, and the reverse with
    // horizontal grain.
    const double along = horizontal ? width_mm : in.group_height_mm;
    const double across = horizontal ? in.group_height_mm : width_mm;

    // The order of the conditions matters: the named value, which throws when missing, is looked
    // up only for a quantity of at least 1 and a single panel. Such a panel longer than the
    // threshold is listed as "1 panel high".
    if (quantity >= 1 && (v > 1 || along > named_value("door height add panel (mm)")))
        lines.push_back(std::to_string(v) + " panel" + (v > 1 ? "s" : "") + " high");
    if (quantity >= 1 && (w > 1 || across > named_value("door width add panel (mm)")))
        lines.push_back(std::to_string(w) + " panel" + (w > 1 ? "s" : "") + " wide");

    if (custom_rs != nullptr)
    {
        const RailsStilesRec& c = *custom_rs;
        const RailsStilesRec& s = in.setting;
        // Only widths that differ from the sub-tab's setting are listed, and the comparison is
        // exact.
        const bool top = c.top_rail_mm != s.top_rail_mm;
        const bool bottom = c.bottom_rail_mm != s.bottom_rail_mm;
        const bool left = c.left_stile_mm != s.left_stile_mm;
        const bool right = c.right_stile_mm != s.right_stile_mm;
        bool all_written = false;
        if (top && bottom && c.top_rail_mm == c.bottom_rail_mm)
        {
            // Top and bottom are already known to be equal, so this chain proves all four widths
            // the same. With a setting of 57 throughout, four custom widths of 38 give one "rails
            // and stiles" line; 38 for the rails alone gives "rails".
            if (left && right && c.left_stile_mm == c.right_stile_mm && c.right_stile_mm == c.top_rail_mm)
            {
                lines.push_back(length(c.top_rail_mm) + " rails and stiles");
                all_written = true;
            }
            else
                lines.push_back(length(c.top_rail_mm) + " rails");
        }
        else
        {
            if (top)
                lines.push_back(length(c.top_rail_mm) + " top rail");
            if (bottom)
                lines.push_back(length(c.bottom_rail_mm) + " bottom rail");
        }
        if (!all_written)
        {
            if (left && right && c.left_stile_mm == c.right_stile_mm)
                lines.push_back(length(c.left_stile_mm) + " stiles");
            else
            {
                if (left)
                    lines.push_back(length(c.left_stile_mm) + " left stile");
                if (right)
                    lines.push_back(length(c.right_stile_mm) + " right stile");
            }
        }
        // A mid rail lies between stacked panels, so its width matters only with more than one
        // panel in height; the mid stile follows the panels in width likewise.
        if (c.mid_rail_mm != s.mid_rail_mm && v > 1)
            lines.push_back(length(c.mid_rail_mm) + " mid rail");
        if (c.mid_stile_mm != s.mid_stile_mm && w > 1)
            lines.push_back(length(c.mid_stile_mm) + " mid stile");
    }

    if (detail != nullptr)
    {
        const FramedDetailFields& d = *detail;
        // Grain is listed only when it differs from the kind's default, and not at all when every
        // panel is glass.
        if (d.glass_panels != GlassPanels::all)
        {
            if (is_door && d.grain_direction == GrainDirection::horizontal)
                lines.push_back("horizontal grain");
            if (!is_door && d.grain_direction == GrainDirection::vertical)
                lines.push_back("vertical grain");
        }
        std::string glass;
        // Left and right name a column, which holds v panels; top and bottom name a row, which
        // holds w. A count of 0 therefore leaves the text empty.
        switch (d.glass_panels)
        {
        case GlassPanels::all: glass = v * w > 0 ? "glass" : ""; break;
        case GlassPanels::left: glass = v > 0 ? "l. glass" : ""; break;
        case GlassPanels::right: glass = v > 0 ? "r. glass" : ""; break;
        case GlassPanels::top: glass = w > 0 ? "top glass" : ""; break;
        case GlassPanels::bottom: glass = w > 0 ? "bot. glass" : ""; break;
        default: break;
        }
        if (!glass.empty())
        {
            lines.push_back(glass);
            // Mullions are listed only under a glass line, so a stored count without glass stays
            // out of the summary although has_mullions reports it.
            if (d.mullions_count != 0)
            {
                lines.push_back("mullions: " + std::to_string(d.mullions_count) + " panes");
                lines.push_back("mullions: " + length(d.mullions_width_mm));
            }
        }
        if (d.sample)
            lines.push_back("sample");
        if (d.reframe)
            lines.push_back("reframe");
        if (d.remake)
            lines.push_back("remake");
        if (d.no_charge)
            lines.push_back("no charge");
        if (d.use_mini_profile)
            lines.push_back(in.mini_profile_name.empty() ? "mini profile" : in.mini_profile_name);
        std::string piece;
        // The added newline flushes the last piece. "a\r\nb" yields "a" and "b": the empty piece
        // between the two break characters is dropped, as are blank lines.
        for (char c : d.detail_comment + "\n")
        {
            if (c == '\r' || c == '\n')
            {
                if (!piece.empty())
                    lines.push_back(piece);
                piece.clear();
            }
            else
                piece += c;
        }
    }

    for (const auto& message : messages)
        lines.push_back(message);
    return lines;
}

bool KV::quantity_text_valid(const std::string& text)
{
    // These limits must match min_quantity and max_quantity, which piece_quantities uses to unroll
    // a quantity into single pieces. If only this one rose to 10000, a newly typed 10000 would be
    // written as one piece of 10000.
    return Vtl::readWholeNumber("quantity", text, 1, 9999).taken;
}

bool KV::width_text_valid(const std::string& text)
{
    double mm = 0.0;
    if (!Vtl::measurementToMm(text, mm))
        return false;
    // The same limits stand in DRowModel as min_width_mm and max_width_mm, so change both
    // together.
    return mm >= 25.4 && mm <= 3657.6;
}
