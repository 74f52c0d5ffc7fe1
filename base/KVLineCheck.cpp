/*
 * Judges the lines of an order and words their refusals. line_verdict ties the parts together:
 * line_state classifies the line, then an unpriceable size, a refused state and the caller's own
 * refusal are tried in that order, and the first that applies gives the text. check_priceable
 * makes the same price test but throws. Order totals are handled apart: quantity_overflow finds
 * the entry that breaks the range, and quantity_total_text words it. Nothing is kept between
 * calls.
 */
#include "KVLineCheck.h"

#include <charconv>
#include <cmath>

#include "VtlException.h"
#include "VtlMeasurement.h"

std::string KV::length_range_text(const std::string& min_text, const std::string& max_text)
{
    // to_chars ignores the locale and writes no terminating zero, so the text ends at the returned
    // pointer; on an error it is empty.
    char limit[64];
    const auto written = std::to_chars(limit, limit + sizeof limit, Vtl::metric_limit);
    const std::string bare(limit, written.ec == std::errc() ? written.ptr : limit);
    return min_text + " to " + max_text + " (a bare number up to " + bare + " is inches, above it millimetres)";
}

KV::LineState KV::line_state(const std::vector<LineField>& fields, bool ready, bool group_as_loaded)
{
    bool blank = true, valid = true, as_loaded = true;
    for (const auto& field : fields)
    {
        blank = blank && field.blank;
        valid = valid && field.valid;
        as_loaded = as_loaded && field.as_loaded;
    }
    // Blank is tested before ready, so an untouched line is not refused because its group lacks
    // something. An empty field list counts as blank too.
    if (blank)
        return LineState::blank;
    if (valid && ready)
        return LineState::complete;
    // A line nobody touched, in a group whose size nobody changed, goes back as it came, whatever the
    // typing limits or the group's size say.
    return as_loaded && group_as_loaded ? LineState::stored : LineState::refused;
}

bool KV::is_same_size(double shown_mm, double stored_mm)
{
    // NaN never equals itself, so two NaN sizes need their own test to count as unchanged. The
    // comparison is exact, without tolerance.
    return shown_mm == stored_mm || (std::isnan(shown_mm) && std::isnan(stored_mm));
}

std::string KV::line_problem_text(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                                  const std::string& missing)
{
    std::string shown, faults;
    bool incomplete = !missing.empty();
    for (const auto& field : fields)
    {
        // Comparing addresses finds the first field, which takes no separator; this works only
        // while the loop goes by reference.
        shown += (&field == &fields.front() ? "" : " × ") + field.shown;
        if (field.valid)
            continue;
        // One blank or unreadable field makes the whole line "incomplete", even if another is
        // merely out of range.
        incomplete = incomplete || field.unreadable || field.blank;
        faults += (faults.empty() ? "" : ", ") + (field.reason.empty() ? field.name + " " + field.limits : field.reason);
    }
    if (!missing.empty())
        faults += (faults.empty() ? "" : ", ") + missing;
    return where + ": line " + std::to_string(line) + " (" + shown + ") is "
           + (incomplete ? "incomplete: " : "out of range: ") + faults + ".";
}

std::optional<KV::QuantityOverflow> KV::quantity_overflow(const std::vector<std::int32_t>& quantities)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    std::int64_t sum = 0;
    for (const std::int32_t quantity : quantities)
        sum += quantity;
    // Only the final total counts: 2147483647, 1, -1 passes although it exceeds the range on the
    // way.
    if (sum >= lowest && sum <= highest)
        return std::nullopt;
    const bool above = sum > highest;
    std::int64_t running = 0;
    // The last running sum equals the total, so the loop always breaks at a valid, zero-based
    // index. For 2147483647, 1, 5 it is 1.
    std::size_t index = 0;
    for (; index < quantities.size(); ++index)
    {
        running += quantities[index];
        if (above ? running > highest : running < lowest)
            break;
    }
    return QuantityOverflow{index, above};
}

std::string KV::quantity_total_text(const std::string& where, std::size_t line, const std::vector<LineField>& fields,
                                    const std::string& product, bool above)
{
    std::string shown;
    for (const auto& field : fields)
        shown += (&field == &fields.front() ? "" : " × ") + field.shown;
    const std::string beyond = above ? "more than " + std::to_string(std::numeric_limits<std::int32_t>::max())
                                     : "less than " + std::to_string(std::numeric_limits<std::int32_t>::min());
    return where + ": line " + std::to_string(line) + " (" + shown + ") brings the order's " + product + " to " + beyond
           + ".";
}

bool KV::is_priceable_length(double mm)
{
    // NaN and both infinities fail here, while zero and negative lengths pass.
    return std::isfinite(mm) && mm <= priceable_length_limit_mm;
}

std::string KV::unpriceable_text(const std::string& where, std::size_t line, const std::vector<double>& sizes_mm,
                                 const std::function<std::string(double)>& format)
{
    bool priceable = true;
    std::string size;
    for (std::size_t i = 0; i < sizes_mm.size(); ++i)
    {
        // The loop goes on after a bad size so that the text shows the whole measurement.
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
                                 const std::string& missing, bool group_as_loaded, const std::vector<double>& sizes_mm,
                                 const std::function<std::string(double)>& format, const std::string& detail_refusal)
{
    const LineState state = line_state(fields, missing.empty(), group_as_loaded);
    if (state == LineState::blank)
        return {true, {}};
    LineVerdict verdict;
    // Pricing comes before the state, so even a stored line that could go back unchanged is
    // refused when its size cannot be priced.
    verdict.problem = unpriceable_text(where, line, sizes_mm, format);
    if (!verdict.problem.empty())
    {
        for (std::size_t i = 0; i < sizes_mm.size(); ++i)
            if (!is_priceable_length(sizes_mm[i]))
            {
                // Size 0 belongs to the group, and a later size i to field i. With three fields, a
                // bad size 2 marks field 2; an index past the fields falls back to 0.
                verdict.field = i > 0 && i < fields.size() ? i : 0;
                verdict.group_size = i == 0;
                break;
            }
    }
    else if (state == LineState::refused)
    {
        verdict.problem = line_problem_text(where, line, fields, missing);
        // What is missing points to the group at first, but an invalid field found below takes
        // over, the first one winning.
        verdict.group_size = !missing.empty();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!fields[i].valid)
            {
                verdict.field = i;
                verdict.group_size = false;
                break;
            }
    }
    else if (!detail_refusal.empty())
    {
        verdict.problem = where + ": line " + std::to_string(line) + ": " + detail_refusal;
        verdict.detail = true;
    }
    return verdict;
}
