/*
 * Translates typed codes into a SolidDetailRec, turns the record back into summary lines, and
 * compares records for ordering and for matching stored lines. Codes are looked up in two constant
 * tables, one for sprays and one for profiled edges, and the spray texts found there are the same
 * texts that the summary prints and the price calculation reads. Apart from the detail passed in,
 * the functions change no record.
 */
#include "SolidRules.h"

#include <algorithm>
#include <cctype>

#include "VtlMeasurement.h"

const KV::ProductValues& KV::solid_values()
{
    static const ProductValues values{"solid",
                                      150,
                                      20,
                                      "Add new width. \tCTRL+H",
                                      "Add new length. \tCTRL+W",
                                      ": creating a new SolidGroup for height=", ""};
    return values;
}

namespace
{
    std::string upper(const std::string& text)
    {
        std::string out = text;
        // toupper is undefined for negative values other than EOF, so each char goes through
        // unsigned char first.
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return out;
    }

    struct SprayCode
    {
        const char* code;
        const char* spray;
    };

    // Whole words are compared, so the order of entries does not matter; "s12" typed becomes "S12"
    // and stores S1S + wrap 2".
    const SprayCode spray_codes[] = {
        {"SN", "none"},
        {"S1", "S1S"},
        {"S1S", "S1S"},
        {"S2", "S2S"},
        {"S2S", "S2S"},
        {"S11", "S1S + wrap 1\""},
        {"S1S1", "S1S + wrap 1\""},
        {"S12", "S1S + wrap 2\""},
        {"S1S2", "S1S + wrap 2\""},
        {"S13", "S1S + wrap 3\""},
        {"S1S3", "S1S + wrap 3\""},
        {"S14", "S1S + wrap 4\""},
        {"S1S4", "S1S + wrap 4\""},
    };

    struct ProfileCode
    {
        const char* code;
        int long_edges;
        int width_edges;
    };

    const ProfileCode profile_codes[] = {
        {"PN", 0, 0},   {"PA", 2, 2},   {"1L", 1, 0},   {"2L", 2, 0},   {"1W", 0, 1},   {"2W", 0, 2},
        {"1L1W", 1, 1}, {"1L2W", 1, 2}, {"2L1W", 2, 1}, {"2L2W", 2, 2},
    };
}

bool KV::apply_solid_shortcut(SolidDetailRec& detail, const std::string& code)
{
    const std::string typed = upper(code);
    for (const auto& c : spray_codes)
        if (typed == c.code)
        {
            // Only the spray is set here, so a profile code typed earlier stays in force.
            detail.spray_type = c.spray;
            return true;
        }
    for (const auto& c : profile_codes)
        if (typed == c.code)
        {
            // Both counts are written together: "2L" followed by "1W" leaves 0 long and 1 wide, so
            // both sides need one code such as "2L1W".
            detail.profile_long = c.long_edges;
            detail.profile_wide = c.width_edges;
            return true;
        }
    return false;
}

std::vector<std::string> KV::apply_solid_shortcuts(SolidDetailRec& detail, const std::vector<std::string>& codes)
{
    std::vector<std::string> unknown;
    for (const auto& code : codes)
        if (!apply_solid_shortcut(detail, code))
            unknown.push_back(code);
    return unknown;
}

std::vector<std::string> KV::solid_summary_lines(const SolidRec& line)
{
    std::vector<std::string> lines;
    if (!line.has_detail)
        return lines;
    const SolidDetailRec& d = line.detail;
    // rfind from position 0 tests only the first character: "S1S" prints as it is, "none" as
    // "spray: none".
    if (d.spray_type != "S2S")
        lines.push_back(d.spray_type.rfind('S', 0) == 0 ? d.spray_type : "spray: " + d.spray_type);
    if (d.profile_long != 0 || d.profile_wide != 0)
    {
        std::string profile = "profile";
        // A side with 0 edges is left out, so 2 long and 0 wide gives "profile 2L".
        if (d.profile_long != 0)
            profile += " " + std::to_string(d.profile_long) + "L";
        if (d.profile_wide != 0)
            profile += " " + std::to_string(d.profile_wide) + "W";
        lines.push_back(profile);
    }
    if (d.round_corners != 0)
        lines.push_back(std::to_string(d.round_corners) + " round corner" + (d.round_corners == 1 ? "" : "s"));
    if (d.angle_cuts)
        lines.push_back("custom angle cuts");
    if (!d.detail_comment.empty())
        for (auto& piece : comment_lines(d.detail_comment))
            lines.push_back(std::move(piece));
    return lines;
}

bool KV::solid_row_before(const SolidRec& a, const SolidRec& b)
{
    // Strict comparison: of two rows of equal length neither comes before the other, which the
    // standard sort functions require.
    return a.length_mm > b.length_mm;
}

bool KV::solid_lines_match(const SolidRec& row, const SolidRec& line)
{
    if (row.solid_type != line.solid_type || row.width_mm != line.width_mm || row.length_mm != line.length_mm
        || row.has_detail != line.has_detail)
        return false;
    if (!row.has_detail)
        return true;
    const SolidDetailRec& a = row.detail;
    const SolidDetailRec& b = line.detail;
    // Hours without corners or cuts are ignored, as SolidTotals::add does not charge them either.
    return a.spray_type == b.spray_type && a.profile_long == b.profile_long && a.profile_wide == b.profile_wide
           && a.round_corners == b.round_corners && a.angle_cuts == b.angle_cuts
           && a.detail_comment == b.detail_comment
           && (a.round_corners == 0 || a.round_corners_hours == b.round_corners_hours)
           && (!a.angle_cuts || a.angle_cuts_hours == b.angle_cuts_hours);
}
