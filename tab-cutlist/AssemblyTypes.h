#pragma once
#include <cstdint>
#include <set>
#include <string>

// The kinds of pieces and parts of the cut lists, their codes and names.
namespace KV
{
    /// Part type flags. Each kind is one bit, so a flag can also serve as a mask of several kinds.
    enum PartType : std::uint32_t
    {
        PartNone = 0,
        PartRail = 1,       // top or bottom rail
        PartMidRail = 2,
        PartArchRail = 4,   // the arched top rail of an arch shape
        PartStile = 8,
        PartMidStile = 16,
        PartRailsAndStiles = 31, // every frame part
        PartPanel = 32,
    };

    /// Assembly type flags: what kind of piece an assembly is.
    enum AssemblyType : std::uint32_t
    {
        AssemblyInvalid = 0,
        AssemblyDoor = 1,
        AssemblyDrawer = 2,
    };

    /// The short code of a part type: "INV", "RAIL", "MR", "ARCH", "STILE", "MS", "RS", "PANEL"; "?"
    /// for any other value. The chop-saw file writes it.
    std::string part_type_code(std::uint32_t flag);
    /// The name of a part type: "invalid", "rail", "mid-rail", "arch-rail", "stile", "mid-stile",
    /// "rails-and-stiles", "panel"; "?" for any other value.
    std::string part_type_name(std::uint32_t flag);
    /// "invalid", "door", "drawer"; "?" for any other value.
    std::string assembly_type_name(std::uint32_t flag);

    /// The texts in set order joined by ", "; the empty set gives the empty text.
    std::string attributes_to_text(const std::set<std::string>& attributes);
}
