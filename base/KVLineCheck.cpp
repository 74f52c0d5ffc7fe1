#include "KVLineCheck.h"

#include <cmath>

#include "VtlException.h"

KV::LineState KV::line_state(const std::vector<LineField>& fields, bool ready)
{
    bool blank = true, valid = true, as_loaded = true;
    for (const auto& field : fields)
    {
        blank = blank && field.blank;
        valid = valid && field.valid;
        as_loaded = as_loaded && field.as_loaded;
    }
    if (blank)
        return LineState::blank;
    if (!ready)
        return LineState::refused;
    if (valid)
        return LineState::complete;
    return as_loaded ? LineState::stored : LineState::refused;
}

std::string KV::line_problem_text(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                                  const std::string& missing)
{
    std::string shown, faults;
    bool incomplete = !missing.empty();
    for (const auto& field : fields)
    {
        shown += (&field == &fields.front() ? "" : " × ") + field.shown;
        if (field.valid)
            continue;
        incomplete = incomplete || field.unreadable || field.blank;
        faults += (faults.empty() ? "" : ", ") + field.name + " " + field.limits;
    }
    if (!missing.empty())
        faults += (faults.empty() ? "" : ", ") + missing;
    return where + ": line " + std::to_string(line) + " (" + shown + ") is "
           + (incomplete ? "incomplete: " : "out of range: ") + faults + ".";
}

bool KV::is_priceable_length(double mm)
{
    return std::isfinite(mm) && mm <= priceable_length_limit_mm;
}

std::string KV::unpriceable_text(const std::string& where, std::size_t line, const std::vector<double>& sizes_mm,
                                 const std::function<std::string(double)>& format)
{
    bool priceable = true;
    std::string size;
    for (std::size_t i = 0; i < sizes_mm.size(); ++i)
    {
        priceable = priceable && is_priceable_length(sizes_mm[i]);
        size += (i == 0 ? "" : " × ") + format(sizes_mm[i]);
    }
    if (priceable)
        return {};
    return where + ": line " + std::to_string(line) + ": the size " + size + " cannot be priced.";
}

void KV::check_priceable(const std::string& where, std::size_t line, const std::vector<double>& sizes_mm,
                         const std::function<std::string(double)>& format)
{
    const std::string text = unpriceable_text(where, line, sizes_mm, format);
    if (!text.empty())
        throw LineRefused(VTL_HERE, text);
}

KV::LineVerdict KV::line_verdict(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                                 const std::string& missing, const std::vector<double>& sizes_mm,
                                 const std::function<std::string(double)>& format)
{
    const LineState state = line_state(fields, missing.empty());
    if (state == LineState::blank)
        return {true, {}};
    std::string problem = unpriceable_text(where, line, sizes_mm, format);
    if (problem.empty() && state == LineState::refused)
        problem = line_problem_text(where, line, fields, missing);
    return {false, problem};
}
