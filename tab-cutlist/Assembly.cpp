#include "Assembly.h"

#include "VtlMeasurement.h"

namespace KV
{
    bool Assembly::matches(const Assembly& other) const
    {
        // Both ways: a one-way test would take a door without a mid rail for an equal door with one,
        // and the merged piece would then list the wrong parts per piece.
        return type == other.type && name == other.name && attributes == other.attributes
               && parts_are_matched(parts, other.parts) && parts_are_matched(other.parts, parts)
               && Vtl::mmApproximatelyEqual(height_mm, other.height_mm)
               && Vtl::mmApproximatelyEqual(width_mm, other.width_mm);
    }

    void Assembly::merge(const Assembly& other)
    {
        if (type == AssemblyInvalid)
            type = other.type;
        if (name.empty())
            name = other.name;
        if (height_mm <= 0.0)
            height_mm = other.height_mm;
        if (width_mm <= 0.0)
            width_mm = other.width_mm;
        attributes.insert(other.attributes.begin(), other.attributes.end());
        quantity += other.quantity;
        merge_parts(parts, other.parts);
    }
}
