/*
 * Short builders that fill model structs from argument lists, so that a test can write a whole
 * door as one nested expression; sizes are in millimetres.
 */
#pragma once
// Parts and assemblies as the cut-list model tests write them.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Assembly.h"

namespace cutlist_test
{
    // Height comes before width. The frame tests pass a stile as h 57.15 and w 762, so the cut
    // length is the width even for an upright piece.
    inline KV::AssemblyPart part(std::uint32_t type, double h, double w, std::uint64_t quantity = 1,
                                 std::set<std::string> attributes = {})
    {
        KV::AssemblyPart p;
        p.type = type;
        p.h_mm = h;
        p.w_mm = w;
        p.quantity = quantity;
        p.attributes = std::move(attributes);
        return p;
    }

    /// An assembly 30" high and 18" wide.
    inline KV::Assembly assembly(std::uint64_t key, std::uint32_t type, const std::string& name,
                                 std::vector<KV::AssemblyPart> parts, std::set<std::string> attributes = {})
    {
        KV::Assembly a;
        a.key = key;
        a.type = type;
        a.name = name;
        a.height_mm = 762;
        a.width_mm = 457.2;
        a.parts = std::move(parts);
        a.attributes = std::move(attributes);
        return a;
    }
}
