/*
 * Turns cut-list maps, millimetre sizes and order ids into text: the lines of a group box, the
 * tabs' messages and HTML for printing. A group box line joins a count to the text of
 * groupbox_size_text. FrameTotals works in two steps: add_group gathers lengths, and write_html
 * prints what has been gathered so far, so the groups have to be added first. The maps are walked
 * backwards because std::map sorts upwards and the lists start with the largest size.
 */
#include "CutlistTexts.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "KVIdentity.h"
#include "VtlMeasurement.h"

namespace KV
{
    namespace
    {
        std::string format(const char* pattern, long long a)
        {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, pattern, a);
            return buffer;
        }
    }

    std::string escape_cutlist_html(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        // A single pass over the input, so the ampersand of an entity just written is not escaped
        // again. Text that is already escaped would be escaped a second time, so call this once
        // per text.
        for (const char c : text)
            switch (c)
            {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                default: out += c;
            }
        return out;
    }

    std::string groupbox_size_text(double mm, int rounding_mode)
    {
        if (rounding_mode == 1)
        {
            int whole = 0, numerator = 0, denominator = 1;
            Vtl::inchesToFraction(mm / 25.4, whole, numerator, denominator);
            std::string text;
            // A whole of 0 is dropped only when a fraction follows. With whole 0 and numerator 0
            // the zero is still written, so the text is not a bare inch mark.
            const bool write_whole = whole > 0 || numerator == 0;
            if (write_whole)
                text += format("%2d", whole);
            if (numerator > 0)
            {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%2d/%d", numerator, denominator);
                if (write_whole)
                    text += " ";
                text += buffer;
            }
            return text + "\"";
        }
        // The limit is tested in inches although the size arrives in millimetres: 228.6 mm is 9
        // inches and gets the blank, 279.4 mm is 11 inches and does not.
        if (rounding_mode == 2)
            return (mm / 25.4 < 10.0 ? " " : "") + Vtl::mmToRoundedText(mm, 2);
        // The blanks stand in for missing digits, so 5, 50 and 500 mm get two, one and none and
        // line up in a fixed-width font.
        std::string pad = mm < 10.0 ? "  " : mm < 100.0 ? " " : "";
        return pad + Vtl::mmToRoundedText(mm, rounding_mode);
    }

    std::string groupbox_text(const std::map<double, std::uint64_t>& lines, int rounding_mode)
    {
        std::string text;
        bool first = true;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        {
            if (!first)
                text += "\n";
            first = false;
            char count[32];
            // The cast makes the argument match %lu whatever type std::uint64_t is on the
            // platform. The 3 is a minimum width: 4 becomes two blanks and "4", while 1000 widens
            // the line.
            std::snprintf(count, sizeof count, "%3lu ", static_cast<unsigned long>(it->second));
            text += count + get_times_text() + " " + groupbox_size_text(it->first, rounding_mode);
        }
        return text + "\n";
    }

    std::string cutlist_not_found_message(std::uint64_t order_id)
    {
        // A new order has no number before its first save.
        if (order_id == 0)
            return "The new work order is not in the database yet.\nSave the work order to generate the cut list.";
        return "Work order #" + std::to_string(order_id)
               + " not found in the database.\nSave the work order to generate the cut list.";
    }

    std::string cutlist_empty_message(std::uint64_t order_id, const std::string& what)
    {
        return "Work order #" + std::to_string(order_id) + " does not contain any door or drawer " + what
               + ".\nSave the work order to generate the cut list.";
    }

    void FrameTotals::add_group(const CutlistMap& group, int rounding_mode)
    {
        // The outer key is the strip width, the inner key the length, the value the count. Widths
        // that round to the same value share one total, while lengths are added unrounded: 2
        // pieces of 700 mm and 3 of 500 mm add 2900 mm. Use one mode for all groups, or equal
        // widths may land under different keys.
        for (auto width = group.rbegin(); width != group.rend(); ++width)
            for (auto length = width->second.rbegin(); length != width->second.rend(); ++length)
                totals[Vtl::roundMm(width->first, rounding_mode)] += static_cast<double>(length->second) * length->first;
    }

    void FrameTotals::write_html(std::ostream& stream) const
    {
        if (totals.empty())
            return;
        stream << "<div class=\"frame_cutlist_totals\">\nTotals (lin. feet):\n<div class=\"monopre\">\n";
        for (auto it = totals.rbegin(); it != totals.rend(); ++it)
        {
            // Rounding up happens twice, because the 20% is taken from feet that are already
            // whole. A total of 2900 mm is 9.51 feet, written as 10, and the padded figure is 12.
            const auto feet = static_cast<std::uint64_t>(std::ceil(it->second * 0.03937007874015748 / 12.0));
            const auto padded = static_cast<std::uint64_t>(std::ceil(static_cast<double>(feet) * 1.2));
            // std::right stays set on a stream, so the line is formatted in its own stream and the
            // caller's flags are left alone.
            std::ostringstream line;
            line << "\t<span style=\"font-weight: bold;\">" << std::setw(10) << std::right
                 << Vtl::mmToText(it->first, 4) << "</span> : " << std::setw(3) << feet
                 << "' + 20% = " << padded << "'\n";
            stream << line.str();
        }
        stream << "</div>\n</div>\n";
    }

    void write_panel_group_html(std::ostream& stream, const std::string& group_name, const CutlistMap& group,
                                const AssemblyListOwner& owner, int rounding_mode)
    {
        if (group.empty())
            return;
        stream << "\n<hr>\n<div>&nbsp;" << escape_cutlist_html(group_name) << "</div>\n\n";
        // Heights head the tables and widths fill their rows. Sizes are rounded here only for
        // printing, so two heights with different keys keep separate tables even if their texts
        // are equal.
        for (auto height = group.rbegin(); height != group.rend(); ++height)
        {
            stream << "\n<table class=\"dgroup mono\">\n<tr><th>" << owner.format_length_rounded(height->first, rounding_mode)
                   << "</th></tr>\n";
            for (auto width = height->second.rbegin(); width != height->second.rend(); ++width)
                stream << "<tr><td>" << width->second << " - " << owner.format_length_rounded(width->first, rounding_mode)
                       << "</td></tr>\n";
            stream << "</table>\n";
        }
    }
}
