#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "AssemblyList.h"
#include "CutlistMap.h"
#include "KVLookupRecords.h"
#include "KVOrderRecords.h"
#include "KVProfileRec.h"

// The frame and panel cut-list builders as plain code on records: what one saved door or drawer adds
// to the cut-list maps and to the order's assembly list. The tabs read the records from the database
// and hand them in here.
namespace KV
{
    /// The nine groups of the frame cut list: part width → length → count.
    struct FrameCutlistMaps
    {
        CutlistMap stiles, rails, mid_stiles, mid_rails;
        CutlistMap glass_stiles, glass_rails, glass_mid_stiles, glass_mid_rails;
        CutlistMap mullions;

        /// True when any of the nine maps holds an entry.
        bool has_parts() const;
    };

    /// The four groups of the panel cut list: blank height → width → count.
    struct PanelCutlistMaps
    {
        CutlistMap door_panels, drawer_panels, glass, mini_panels;

        bool has_parts() const;
    };

    /// One saved door or drawer row as the builders read it. Every row is one piece: its quantity
    /// column is not read.
    struct FramedPiece
    {
        std::uint64_t id = 0;
        /// AssemblyDoor or AssemblyDrawer.
        std::uint32_t kind = AssemblyDoor;
        double height_mm = 0.0;
        double width_mm = 0.0;
        bool has_rails_and_stiles = false;
        RailsStilesRec rails_and_stiles;
        bool has_detail = false;
        FramedDetailFields detail = DoorDetailRec();

        static FramedPiece door(std::uint64_t id, const DoorRec& record);
        static FramedPiece drawer(std::uint64_t id, const DrawerRec& record);

        /// "door" or "drawer".
        std::string kind_text() const;
    };

    /// What a builder gives the assembly list for one piece, kept so that the same parts can be given
    /// again to a list that has been cleared since.
    struct CutlistAddition
    {
        std::uint64_t key = 0;
        std::uint32_t type = AssemblyInvalid;
        /// Set for a panel: the assembly is first given its shape name and size (add_assembly).
        bool names_assembly = false;
        std::string name;
        double height_mm = 0.0;
        double width_mm = 0.0;
        std::vector<AssemblyPart> parts;

        void apply(AssemblyList& list) const;
    };

    /// The frame parts of one piece, counted into `maps` (the glass groups for a piece with any glass)
    /// and given back for the assembly list: stiles, top and bottom rail (an arch rail where the door
    /// shape widens it), mid stiles and mid rails, each one part record of quantity 1. Mullions are
    /// only counted. `group` holds the rail and stile widths of the piece's group, used when the
    /// piece has none of its own; `shape` is the door shape (null for drawers). False, with nothing
    /// counted, for a piece whose six widths are all 0: it has no frame.
    bool build_frame_parts(const FramedPiece& piece, const RailsStilesRec& group, bool mitre_frame,
                           const DoorShapeRec* shape, int rounding_mode, FrameCutlistMaps& maps,
                           std::vector<AssemblyPart>& parts);

    /// The panel blank of one piece: the allowances and expansion gaps of its panels, the panel
    /// profile's flat and "3 mm" rules, a frameless piece taken whole and a 3-piece front without
    /// rails; gaps swapped for horizontal grain. Counted into `maps.glass` (detail glass "all"), else
    /// `maps.mini_panels` (mini profile), else `target`. The addition names the assembly with
    /// `shape_name` and the piece's rounded size and carries the PANEL part.
    CutlistAddition build_panel_part(const FramedPiece& piece, const RailsStilesRec& group, const ProfileRec& panel_profile,
                                     const std::string& shape_name, int rounding_mode, CutlistMap& target,
                                     PanelCutlistMaps& maps);
}
