/*
 * Decides when two cut parts are alike and folds like parts into one record with the summed
 * quantity. The two list functions apply this part by part, and Assembly uses them to compare and
 * merge whole pieces.
 */
#include "AssemblyPart.h"

#include "VtlMeasurement.h"

namespace KV
{
    bool AssemblyPart::matches_type(std::uint32_t mask) const
    {
        // The equality matters only when both values are 0, as other equal values already share a
        // bit.
        return (type & mask) != 0 || type == mask;
    }

    bool AssemblyPart::matches(const AssemblyPart& other) const
    {
        return attributes == other.attributes && matches_type(other.type)
               && Vtl::mmApproximatelyEqual(h_mm, other.h_mm) && Vtl::mmApproximatelyEqual(w_mm, other.w_mm)
               && Vtl::mmApproximatelyEqual(t_mm, other.t_mm);
    }

    void AssemblyPart::merge(const AssemblyPart& other)
    {
        if (type == PartNone)
            type = other.type;
        if (h_mm <= 0.0)
            h_mm = other.h_mm;
        if (w_mm <= 0.0)
            w_mm = other.w_mm;
        if (t_mm <= 0.0)
            t_mm = other.t_mm;
        attributes.insert(other.attributes.begin(), other.attributes.end());
        quantity += other.quantity;
    }

    bool parts_are_matched(const std::vector<AssemblyPart>& a, const std::vector<AssemblyPart>& b)
    {
        // One direction only: an empty `a` matches any `b`, and several parts of `a` may match the
        // same candidate. Quantities play no role.
        for (const auto& part : a)
        {
            bool found = false;
            for (const auto& candidate : b)
                if (part.matches(candidate))
                {
                    found = true;
                    break;
                }
            if (!found)
                return false;
        }
        return true;
    }

    void merge_parts(std::vector<AssemblyPart>& into, const std::vector<AssemblyPart>& from)
    {
        // An appended part is a target for the parts after it: two like parts of quantity 1 merged
        // into an empty list give one of quantity 2.
        for (const auto& part : from)
        {
            bool merged = false;
            for (auto& target : into)
                if (target.matches(part))
                {
                    target.merge(part);
                    merged = true;
                    break;
                }
            if (!merged)
                into.push_back(part);
        }
    }
}
