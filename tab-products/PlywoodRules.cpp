/*
 * Holds the plywood arithmetic and text rules as plain functions over records and strings. Typed
 * words become tape and spray texts in a line's details, and a line without details falls back to
 * the tab's texts. For the totals, measure_plywood_part works out one part and add_plywood_part
 * then adds that measure, so both must be given the same part. The tape texts "all" and "2W 2L"
 * stand for the same edges when measured.
 */
#include "PlywoodRules.h"

#include <algorithm>
#include <cctype>

#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

const KV::ProductValues& KV::plywood_values()
{
    static const ProductValues values{"plywood",
                                      150,
                                      45,
                                      "Add new width. \tCTRL+H",
                                      "Add new length. \tCTRL+W",
                                      ": creating a new PlywoodGroup for height=", ""};
    return values;
}

std::optional<KV::PlywoodCode> KV::plywood_code(const std::string& word)
{
    // Compared in this order; the first match wins.
    static const struct
    {
        const char* code;
        PlywoodCode::Field field;
        const char* value;
    } codes[] = {
        {"TN", PlywoodCode::tape, "none"},
        {"TA", PlywoodCode::tape, "all"},
        {"1L", PlywoodCode::tape, "1L"},
        {"2L", PlywoodCode::tape, "2L"},
        {"1W", PlywoodCode::tape, "1W"},
        {"2W", PlywoodCode::tape, "2W"},
        {"1L1W", PlywoodCode::tape, "1L 1W"},
        {"1L2W", PlywoodCode::tape, "1L 2W"},
        {"2L1W", PlywoodCode::tape, "2L 1W"},
        {"2L2W", PlywoodCode::tape, "all"},
        {"SN", PlywoodCode::spray, "none"},
        {"S1", PlywoodCode::spray, "S1S"},
        {"S1S", PlywoodCode::spray, "S1S"},
        {"S2", PlywoodCode::spray, "S2S"},
        {"S2S", PlywoodCode::spray, "S2S"},
        {"S11", PlywoodCode::spray, "S1S + wrap 1\""},
        {"S1S1", PlywoodCode::spray, "S1S + wrap 1\""},
        {"S12", PlywoodCode::spray, "S1S + wrap 2\""},
        {"S1S2", PlywoodCode::spray, "S1S + wrap 2\""},
        {"S13", PlywoodCode::spray, "S1S + wrap 3\""},
        {"S1S3", PlywoodCode::spray, "S1S + wrap 3\""},
        {"S14", PlywoodCode::spray, "S1S + wrap 4\""},
        {"S1S4", PlywoodCode::spray, "S1S + wrap 4\""},
    };
    // Only the whole word is matched, in capitals: "1l2w" gives the tape "1L 2W", while "1L2"
    // gives nothing.
    std::string upper = word;
    // The lambda takes unsigned char because toupper is undefined for most negative values, which
    // a plain char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const auto& code : codes)
        if (upper == code.code)
            return PlywoodCode{code.field, code.value};
    return std::nullopt;
}

KV::PlywoodDetailRec KV::plywood_detail_from_tab(const std::string& tab_tape, const std::string& tab_spray)
{
    PlywoodDetailRec detail;
    detail.tape_type = tab_tape;
    detail.spray_type = tab_spray;
    return detail;
}

std::vector<std::string> KV::apply_plywood_codes(PlywoodRec& line, const std::vector<std::string>& words,
                                                 const std::string& tab_tape, const std::string& tab_spray)
{
    std::vector<std::string> unknown;
    if (words.empty())
        return unknown;
    // Both fields are filled first because a code sets only one: "TA" on a tab with "none" and
    // "S1S" gives "all" and "S1S". A list of unknown words also leaves the line with details.
    if (!line.has_detail)
    {
        line.detail = plywood_detail_from_tab(tab_tape, tab_spray);
        line.has_detail = true;
    }
    // Of two codes for the same field the later one wins.
    for (const auto& word : words)
    {
        const auto code = plywood_code(word);
        if (!code)
            unknown.push_back(word);
        else if (code->field == PlywoodCode::tape)
            line.detail.tape_type = code->value;
        else
            line.detail.spray_type = code->value;
    }
    return unknown;
}

std::string KV::spray_text(const std::string& spray)
{
    return spray.rfind("S", 0) == 0 ? spray : "Spray: " + spray;
}

std::vector<std::string> KV::plywood_summary_lines(const PlywoodRec& line, const std::string& tab_tape,
                                                   const std::string& tab_spray)
{
    std::vector<std::string> lines;
    if (!line.has_detail)
        return lines;
    // Only what differs from the tab is listed, so the result depends on the tab's texts and has
    // to be built again when they change.
    if (line.detail.tape_type != tab_tape)
        lines.push_back("Tape: " + line.detail.tape_type);
    if (line.detail.spray_type != tab_spray)
        lines.push_back(spray_text(line.detail.spray_type));
    if (!line.detail.detail_comment.empty())
        for (const auto& piece : comment_lines(line.detail.detail_comment))
            lines.push_back(piece);
    return lines;
}

bool KV::plywood_lines_match(const PlywoodRec& row, const PlywoodRec& line)
{
    // Quantity is not compared, and the measurements must be exactly equal.
    if (row.plywood_type != line.plywood_type || row.width_mm != line.width_mm || row.length_mm != line.length_mm
        || row.has_detail != line.has_detail)
        return false;
    return !row.has_detail
           || (row.detail.tape_type == line.detail.tape_type && row.detail.spray_type == line.detail.spray_type
               && row.detail.detail_comment == line.detail.detail_comment);
}

std::string KV::line_tape(const PlywoodRec& line, const std::string& tab_tape)
{
    return line.has_detail ? line.detail.tape_type : tab_tape;
}

std::string KV::line_spray(const PlywoodRec& line, const std::string& tab_spray)
{
    return line.has_detail ? line.detail.spray_type : tab_spray;
}

double KV::plywood_edge_mm(const std::string& tape_text, double width_mm, double length_mm)
{
    // Edges are found by searching the text, so "all" is spelled out first and "none" gives 0. For
    // 600 by 1200 mm, "1L 2W" gives 2 × 600 + 1200 = 2400 mm.
    const std::string tape = tape_text == "all" ? "2W 2L" : tape_text;
    const auto has = [&tape](const char* text) { return tape.find(text) != std::string::npos; };
    double edge = 0.0;
    if (has("1W"))
        edge += width_mm;
    if (has("2W"))
        edge += 2 * width_mm;
    if (has("1L"))
        edge += length_mm;
    if (has("2L"))
        edge += 2 * length_mm;
    return edge;
}

KV::PlywoodPartMeasure KV::measure_plywood_part(const PlywoodPart& part, double minimum_square_feet)
{
    PlywoodPartMeasure m;
    m.width_mm = Vtl::ceilToHalfInch(part.width_mm);
    m.length_mm = Vtl::ceilToHalfInch(part.length_mm);
    m.square_feet = mm_to_square_feet(m.width_mm, m.length_mm, minimum_square_feet);
    m.tape = part.tape == "all" ? "2W 2L" : part.tape;
    m.edge_mm = plywood_edge_mm(m.tape, m.width_mm, m.length_mm);
    // The finish area comes from the square feet after minimum and rounding, not from the bare
    // width times length.
    const double area = square_feet_to_mm2(Vtl::roundToCents(m.square_feet));
    // The wrap follows the taped edges only, unlike a solid part's, which wraps its whole perimeter.
    m.finish_mm2 = sprayed_faces_mm2(part.spray, area, part.quantity)
                   + m.edge_mm * part.quantity * wrap_width_mm(part.spray);
    return m;
}

void KV::add_plywood_part(PlywoodTotals& totals, const PlywoodPart& part, const PlywoodPartMeasure& measure)
{
    double thickness = 0.0;
    // A type that cannot be read as a measurement is counted under thickness 0, not dropped.
    if (!Vtl::measurementToMm(part.type, thickness))
        thickness = 0.0;
    // Without the max, a negative quantity would turn into a huge unsigned count.
    totals.thickness.add(thickness, measure.square_feet, static_cast<std::uint64_t>(std::max(part.quantity, 0)));
    // The edge length is per part and still needs the quantity; the finish area already includes
    // it.
    totals.edge_total_mm += measure.edge_mm * part.quantity;
    totals.finish_total_mm2 += measure.finish_mm2;
}

double KV::mm_to_feet(double mm)
{
    // 25.4 mm to the inch and 12 inches to the foot, rounded to two decimals: 1000 mm gives 3.28.
    return Vtl::roundToCents(mm / 25.4 / 12);
}
