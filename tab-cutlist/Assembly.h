#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AssemblyPart.h"

namespace KV
{
    /// One door or drawer piece of an order with the parts the shop cuts for it.
    struct Assembly
    {
        /// The caller's identifier of the piece: the row id of its door or drawer line.
        std::uint64_t key = 0;
        /// A KV::AssemblyType flag: 1 door, 2 drawer, 0 invalid.
        std::uint32_t type = AssemblyInvalid;
        /// 1 for an added assembly; grows only when like assemblies are merged.
        std::uint64_t quantity = 1;
        /// The section name: the door or drawer shape name.
        std::string name;
        /// The final height of the piece (mm).
        double height_mm = 0.0;
        /// The final width of the piece (mm).
        double width_mm = 0.0;
        /// In the order added.
        std::vector<AssemblyPart> parts;
        /// The line's details as free texts ("horizontal grain", "no charge"), sorted, no duplicates.
        std::set<std::string> attributes;

        /// Alike: exactly equal types, equal names and attribute sets, heights and widths each within
        /// 1/48 inch, and parts that match both ways: every part of each has a like part in the other.
        /// A piece with a part the other lacks (a mid rail) is never taken for the other. Keys and
        /// quantities are not compared.
        bool matches(const Assembly& other) const;
        /// Takes in a like assembly: a type of 0, an empty name and sizes of 0 or less take the
        /// other's, the other's attributes and quantity are added, then its parts are merged
        /// (merge_parts).
        void merge(const Assembly& other);
    };
}
