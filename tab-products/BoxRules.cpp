/*
 * Holds the box rules that need no window: row order, height text, summary lines, notch widgets
 * and the comparison of two lines. The functions keep no state between calls and work on the
 * records, defaults or texts passed in. A detail starts as a copy of the defaults, and its summary
 * later lists only where it departs from them, besides remake and the comment.
 */
#include "BoxRules.h"

#include "VtlMeasurement.h"
#include "VtlText.h"

const KV::ProductValues& KV::box_values()
{
    static const ProductValues values{"dtdb",
                                      285,
                                      45,
                                      "Add new height. \tCTRL+H",
                                      "Add new width. \tCTRL+W",
                                      ": creating a new BoxGroup for height=", ""};
    return values;
}

bool KV::box_row_before(const BoxRec& a, const BoxRec& b)
{
    // Depths that are nearly equal count as the same, so tiny conversion differences do not
    // override the order by width.
    if (Vtl::mmApproximatelyEqual(a.depth_mm, b.depth_mm))
        return a.width_mm > b.width_mm;
    return a.depth_mm > b.depth_mm;
}

bool KV::box_height_allows_rows(double height_mm)
{
    // 6.35 mm is 1/4", and exactly that is refused. box_height_text turns a typed 1/2" into 1/4",
    // so such a group can arise.
    return height_mm > 6.35;
}

std::string KV::box_height_text(const std::string& text)
{
    const std::string normalised = Vtl::normalizeMeasurement(text);
    double mm = 0.0;
    // A text that is no measurement goes back normalised but otherwise as typed, for the caller to
    // deal with.
    if (!Vtl::measurementToMm(normalised, mm))
        return normalised;
    if (Vtl::endsWith(normalised, " 1/4\"", true))
        return normalised;
    int whole = 0, numerator = 0, denominator = 1;
    Vtl::inchesToFraction(mm / 25.4, whole, numerator, denominator);
    // The typed fraction is dropped, not rounded: 4 3/4" has 4 whole inches and becomes 4 1/4".
    return Vtl::inchesToText(whole + 0.25);
}

std::vector<std::string> KV::box_summary_lines(const BoxRec& line, const BoxDefaults& defaults,
                                               const std::function<std::string(double)>& format_length)
{
    std::vector<std::string> lines;
    if (!line.has_detail)
        return lines;
    const BoxDetailRec& d = line.detail;
    if (d.remake)
        lines.push_back("remake");
    if (d.scoop != defaults.scoop)
        lines.push_back(d.scoop ? "has scoop" : "do not scoop");
    if (d.notch != defaults.notch)
        lines.push_back("notch " + d.notch);
    // Exact comparison suits lengths copied from the defaults. One difference in type or length
    // brings out the lengths in full: with "back" as default, a line set to "front and back" lists
    // its notch, then the back and the front length.
    const bool as_defaults = d.back_notch_mm == defaults.back_notch_mm && d.front_notch_mm == defaults.front_notch_mm
                             && d.notch == defaults.notch;
    if (d.notch != "none" && !as_defaults)
    {
        lines.push_back(format_length(d.back_notch_mm) + " back notches");
        if (d.notch != "back")
            lines.push_back(format_length(d.front_notch_mm) + " front notches");
    }
    if (!d.detail_comment.empty())
        for (auto& piece : comment_lines(d.detail_comment))
            lines.push_back(std::move(piece));
    return lines;
}

KV::BoxDetailRec KV::box_detail_from_defaults(const BoxDefaults& defaults)
{
    BoxDetailRec detail;
    detail.scoop = defaults.scoop;
    detail.notch = defaults.notch;
    detail.back_notch_mm = defaults.back_notch_mm;
    detail.front_notch_mm = defaults.front_notch_mm;
    return detail;
}

// Unlike detail_notch_widgets_enabled, a text that is none of the known types gives no widgets
// here, whereas there it enables both.
KV::NotchWidgets KV::default_notch_widgets_shown(const std::string& notch)
{
    return {notch == "back" || notch == "front and back", notch == "front and back"};
}

KV::NotchWidgets KV::detail_notch_widgets_enabled(const std::string& notch)
{
    if (notch == "none")
        return {false, false};
    if (notch == "back")
        return {true, false};
    return {true, true};
}

bool KV::box_lines_match(const BoxRec& row, const BoxRec& line)
{
    // Sizes must be equal to the last bit. Quantity is not compared, so lines of 2 and 5 otherwise
    // equal boxes match.
    if (row.height_mm != line.height_mm || row.depth_mm != line.depth_mm || row.width_mm != line.width_mm
        || row.has_detail != line.has_detail)
        return false;
    // Without custom details the detail fields may hold leftovers from a cleared edit, so they
    // must not count.
    if (!row.has_detail)
        return true;
    const BoxDetailRec& a = row.detail;
    const BoxDetailRec& b = line.detail;
    return a.scoop == b.scoop && a.remake == b.remake && a.notch == b.notch && a.detail_comment == b.detail_comment
           && a.back_notch_mm == b.back_notch_mm && a.front_notch_mm == b.front_notch_mm;
}
