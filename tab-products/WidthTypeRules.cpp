/*
 * Holds the plain calculations behind width-and-type groups: their display order, their title, the
 * check of a typed width, and the area sums used for pricing. The functions keep no state between
 * calls; only ThicknessTotals accumulates, one add at a time.
 */
#include "WidthTypeRules.h"

#include <functional>
#include <set>

#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

std::vector<std::size_t> KV::width_type_order(const std::vector<WidthTypeKey>& groups,
                                              const std::vector<std::string>& types)
{
    // Distinct widths, widest first. With types A, B and groups 0 A, 300 B, 600 A, 450 X, the
    // first pass places indices 2 and 1, the second 3 and the last 0, giving 2, 1, 3, 0.
    std::set<double, std::greater<double>> widths;
    for (const auto& group : groups)
        if (group.width_mm != 0.0)
            widths.insert(group.width_mm);
    std::vector<std::size_t> order;
    order.reserve(groups.size());
    // Each group is placed once, even when the list names a type twice.
    std::vector<bool> placed(groups.size(), false);
    const auto place = [&](std::size_t i) {
        if (!placed[i])
        {
            placed[i] = true;
            order.push_back(i);
        }
    };
    for (const auto& type : types)
        for (double width : widths)
            for (std::size_t i = 0; i < groups.size(); ++i)
                if (groups[i].type == type && groups[i].width_mm == width)
                    place(i);
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].width_mm != 0.0)
            place(i);
    for (std::size_t i = 0; i < groups.size(); ++i)
        place(i);
    return order;
}

std::string KV::width_type_title(const std::string& formatted_width, const std::string& type)
{
    return formatted_width + " @ " + type;
}

KV::WidthEditStep KV::width_edit_step(const std::string& text)
{
    WidthEditStep step;
    if (!Vtl::isMeasurement(text))
        return step;
    step.is_length = true;
    step.normal = Vtl::normalizeMeasurement(text);
    return step;
}

double KV::sprayed_faces_mm2(const std::string& spray, double area_mm2, double quantity)
{
    // Two parts of 1000 mm2 give 2000 for S1S, 4000 for S2S and 6000 when both appear.
    double mm2 = 0.0;
    if (spray.find("S1S") != std::string::npos)
        mm2 += area_mm2 * quantity;
    if (spray.find("S2S") != std::string::npos)
        mm2 += 2 * area_mm2 * quantity;
    return mm2;
}

double KV::wrap_width_mm(const std::string& spray)
{
    double mm = 0.0;
    // The inch mark is part of the search, so "wrap 12\"" does not count as a 1 inch wrap. A text
    // with "wrap 1\"" and "wrap 3\"" gives 101.6.
    for (int inches = 1; inches <= 4; ++inches)
        if (spray.find("wrap " + std::to_string(inches) + "\"") != std::string::npos)
            mm += inches * 25.4;
    return mm;
}

double KV::mm2_to_square_feet(double mm2)
{
    return Vtl::roundToCents(mm2 / mm2_per_square_foot);
}

void KV::ThicknessTotals::add(double thickness_mm, double square_feet, std::uint64_t quantity)
{
    // A thickness not seen before starts from zero. Keys compare exactly, so thicknesses differing
    // by a rounding error get separate entries.
    Entry& entry = by_thickness[thickness_mm];
    entry.square_feet += square_feet * static_cast<double>(quantity);
    entry.pieces += quantity;
}
