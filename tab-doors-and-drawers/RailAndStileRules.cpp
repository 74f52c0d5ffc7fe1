/*
 * Words a set of six rail and stile widths for display and holds the rules of restricted frames:
 * which width is accepted, what replaces a refused one and how the choice is told to the user.
 */
#include "RailAndStileRules.h"

#include "KVLogging.h"
#include "VtlMeasurement.h"

std::string KV::describe_rails_and_stiles(const RailsStilesRec& r, const LengthFormat& format)
{
    const std::string t = format(r.top_rail_mm);
    const std::string b = format(r.bottom_rail_mm);
    const std::string m = format(r.mid_rail_mm);
    const std::string l = format(r.left_stile_mm);
    const std::string rs = format(r.right_stile_mm);
    const std::string s = format(r.mid_stile_mm);

    std::string text;
    // The formatted texts are compared, not the millimetres, so widths that read the same are
    // described as equal.
    if (t == b && b == m)
        text = t + " rails";
    else
    {
        text = t == b ? t + " top+bottom rails" : t + " top rail, " + b + " bottom rail";
        text += ", " + m + " mid rails";
    }
    if (t == b && l == rs && t == l && m == s && m == t)
        return text + " and stiles";

    text += ",";
    // Counted with the comma just added: 39 characters stay on one line, 40 break it.
    text += text.size() > 39 ? "\n" : " ";
    if (l == rs && s == rs)
        text += l + " stiles";
    else
    {
        text += l == rs ? l + " left+right stiles" : l + " left stile, " + rs + " right stile";
        text += ", " + s + " mid stiles";
    }
    return text;
}

double KV::restricted_width(double value_mm, const std::vector<double>& allowed_mm, bool& matched)
{
    matched = true;
    if (allowed_mm.empty())
        return value_mm;
    for (double width : allowed_mm)
    {
        KV_LOG_TRACE << "looking to see if " << Vtl::mmToText(value_mm, 4) << " matches the restricted size of "
                     << Vtl::mmToText(width, 4);
        // A match returns the width as given, not the listed one, so a tiny difference between
        // them survives.
        if (Vtl::mmApproximatelyEqual(width, value_mm))
            return value_mm;
    }
    matched = false;
    // The first entry, not the nearest: with 50 and 60 allowed, 58 becomes 50.
    return allowed_mm.front();
}

std::string KV::restricted_widths_text(const std::vector<double>& allowed_mm, const LengthFormat& format)
{
    std::string text = "Rails and stiles must be";
    for (std::size_t i = 0; i < allowed_mm.size(); ++i)
        text += (i == 0 ? " " : " or ") + format(allowed_mm[i]);
    return text + ".";
}

void KV::set_all_widths(RailsStilesRec& r, double width_mm)
{
    r.top_rail_mm = r.bottom_rail_mm = r.mid_rail_mm = width_mm;
    r.left_stile_mm = r.right_stile_mm = r.mid_stile_mm = width_mm;
}
