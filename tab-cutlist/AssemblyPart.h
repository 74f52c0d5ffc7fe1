#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AssemblyTypes.h"

namespace KV
{
    /// One kind of cut part of a door or drawer piece. A builder adds one record per part it cuts, with
    /// quantity 1; quantities grow only when like parts are merged.
    struct AssemblyPart
    {
        /// A KV::PartType flag.
        std::uint32_t type = PartNone;
        std::uint64_t quantity = 1;
        /// The dimension the cut lists group by: the width across the grain of a frame part, the height
        /// of a panel (mm).
        double h_mm = 0.0;
        /// The cut length of a frame part, the width of a panel (mm).
        double w_mm = 0.0;
        /// A third dimension (mm); no builder sets it.
        double t_mm = 0.0;
        /// Free texts, sorted, without duplicates.
        std::set<std::string> attributes;

        /// True when the type shares a bit with the mask, or equals it (type 0 matches mask 0).
        bool matches_type(std::uint32_t mask) const;
        /// Alike: equal attribute sets, types equal or sharing a bit, and h, w and t each within 1/48
        /// inch. Quantities are not compared.
        bool matches(const AssemblyPart& other) const;
        /// Takes in a like part: a type of 0 takes the other's, each dimension of 0 or less takes the
        /// other's, the other's attributes are added and its quantity is added.
        void merge(const AssemblyPart& other);
    };

    /// True when every part of `a` matches at least one part of `b` (`b` may hold more); an empty `a`
    /// is always matched.
    bool parts_are_matched(const std::vector<AssemblyPart>& a, const std::vector<AssemblyPart>& b);

    /// Each part of `from`, in order, is merged into the first part of `into` that matches it, or
    /// appended to `into` when none does.
    void merge_parts(std::vector<AssemblyPart>& into, const std::vector<AssemblyPart>& from);
}
