/*
 * Works out the cut sizes of the frame parts and panels of a door or drawer. Both record types are
 * first turned into a FramedPiece, so the same arithmetic serves both. Each builder counts sizes
 * into maps and also makes AssemblyPart records; for panels these come wrapped in a
 * CutlistAddition, which apply passes on to an AssemblyList. A piece's own rails and stiles take
 * precedence over the group's. Intermediate sizes are rounded by the given mode, so reordering the
 * sums can change a result.
 */
#include "CutlistBuilders.h"

#include <utility>

#include "KVLogging.h"
#include "VtlMeasurement.h"

namespace KV
{
    namespace
    {
        // 1/8 inch, added to the finished length and width of the frame parts.
        constexpr double eighth_mm = 3.175;
        // 15/16 inch, added to the rail length except on mitre frames.
        constexpr double tenon_mm = 23.8125;
        // 1 3/16 inch. It gives back the two eighths lost by subtracting the cut widths of two
        // neighbours and adds the 15/16 of a rail, so a mid part exceeds its opening by 1 1/16
        // inch, just as a rail does.
        constexpr double mid_part_mm = 30.162499999999998;
        constexpr double mullion_mm = 12.7;

        std::string mm_text(double mm)
        {
            return Vtl::mmToText(mm, 4);
        }

        AssemblyPart make_part(std::uint32_t type, double h_mm, double w_mm, std::set<std::string> attributes = {})
        {
            AssemblyPart part;
            part.type = type;
            part.quantity = 1;
            part.h_mm = h_mm;
            part.w_mm = w_mm;
            part.attributes = std::move(attributes);
            return part;
        }

        template <typename Record>
        FramedPiece piece_of(std::uint64_t id, std::uint32_t kind, const Record& record)
        {
            FramedPiece piece;
            piece.id = id;
            piece.kind = kind;
            piece.height_mm = record.height_mm;
            piece.width_mm = record.width_mm;
            piece.has_rails_and_stiles = record.has_rails_and_stiles;
            piece.rails_and_stiles = record.rails_and_stiles;
            piece.has_detail = record.has_detail;
            piece.detail = record.detail;
            return piece;
        }
    }

    bool FrameCutlistMaps::has_parts() const
    {
        for (const auto* map : {&stiles, &rails, &mid_stiles, &mid_rails, &glass_stiles, &glass_rails, &glass_mid_stiles,
                                &glass_mid_rails, &mullions})
            if (!map->empty())
                return true;
        return false;
    }

    bool PanelCutlistMaps::has_parts() const
    {
        return !door_panels.empty() || !drawer_panels.empty() || !glass.empty() || !mini_panels.empty();
    }

    FramedPiece FramedPiece::door(std::uint64_t id, const DoorRec& record)
    {
        return piece_of(id, AssemblyDoor, record);
    }

    FramedPiece FramedPiece::drawer(std::uint64_t id, const DrawerRec& record)
    {
        return piece_of(id, AssemblyDrawer, record);
    }

    std::string FramedPiece::kind_text() const
    {
        // Whatever isn't a drawer counts as a door, the same rule as is_door in build_frame_parts.
        return kind == AssemblyDrawer ? "drawer" : "door";
    }

    void CutlistAddition::apply(AssemblyList& list) const
    {
        // The assembly is named before its parts are added under the same key and type; without
        // names_assembly only the parts go in.
        if (names_assembly)
            list.add_assembly(key, type, name, height_mm, width_mm, {});
        list.add_part(key, type, parts);
    }

    // Fills parts with one record per cut piece and counts the same sizes into the maps. It
    // returns false, with parts empty and the maps untouched, when the rails and stiles in force
    // are all zero by is_zero.
    bool build_frame_parts(const FramedPiece& piece, const RailsStilesRec& group, bool mitre_frame,
                           const DoorShapeRec* shape, int rounding_mode, FrameCutlistMaps& maps,
                           std::vector<AssemblyPart>& parts)
    {
        const auto R = [rounding_mode](double mm) { return Vtl::roundMm(mm, rounding_mode); };
        const std::string kind = piece.kind_text();
        const bool is_door = piece.kind != AssemblyDrawer;
        parts.clear();

        // Panels stacked in height are parted by mid rails and panels side by side by mid stiles,
        // one fewer than the panels: three stacked panels need two mid rails.
        const std::int64_t mid_rails = piece.has_detail ? piece.detail.vertical_panels - 1 : 0;
        const std::int64_t mid_stiles = piece.has_detail ? piece.detail.horizontal_panels - 1 : 0;
        KV_LOG_TRACE << "r+s cutlist: " << kind << " row id #" << piece.id << ": h=" << mm_text(piece.height_mm)
                     << " x w=" << mm_text(piece.width_mm);

        const RailsStilesRec& rs = piece.has_rails_and_stiles ? piece.rails_and_stiles : group;
        if (rs.is_zero())
            return false;

        // Any glass setting but none sends the whole frame to the glass maps, whereas
        // build_panel_part asks for GlassPanels::all.
        const bool glass = piece.has_detail && piece.detail.glass_panels != GlassPanels::none;
        CutlistMap& stiles = glass ? maps.glass_stiles : maps.stiles;
        CutlistMap& rails = glass ? maps.glass_rails : maps.rails;
        CutlistMap& mid_stile_map = glass ? maps.glass_mid_stiles : maps.mid_stiles;
        CutlistMap& mid_rail_map = glass ? maps.glass_mid_rails : maps.mid_rails;

        const double H = R(piece.height_mm), W = R(piece.width_mm);
        const double LS = R(rs.left_stile_mm), RS = R(rs.right_stile_mm), MSZ = R(rs.mid_stile_mm);
        const double TR = R(rs.top_rail_mm), BR = R(rs.bottom_rail_mm), MRZ = R(rs.mid_rail_mm);
        double SS = R(LS + RS);
        double T = tenon_mm;
        if (mitre_frame)
        {
            KV_LOG_TRACE << "r+s cutlist: " << kind << " row id #" << piece.id
                         << ": using alternate rail length due to mitre frame";
            // Rails of a mitre frame run over the full width, so neither the stiles are taken off
            // nor the 15/16 inch added.
            T = 0.0;
            SS = 0.0;
        }

        const double SL = R(H + eighth_mm);
        const double LW = R(LS + eighth_mm);
        const double RW = R(RS + eighth_mm);
        // A piece 24" wide with two 2 1/4" stiles gives 24 + 1/8 - 4 1/2 + 15/16 = 20 9/16" before
        // rounding.
        const double RL = R(W + eighth_mm - SS + T);
        const double TW = R(TR + eighth_mm);
        const double BW = R(BR + eighth_mm);
        // A piece 30" high with two 2 1/4" rails gives 30 1/8 - 2 3/8 - 2 3/8 + 1 3/16 = 26 9/16"
        // before rounding, which is the 25 1/2" opening plus 1 1/16".
        const double MSL = R(SL - TW - BW + mid_part_mm);
        const double MSW = R(MSZ + eighth_mm);
        const double MRW = R(MRZ + eighth_mm);
        double MRL = RL;

        double top_length = RL, top_width = TW, bottom_length = RL, bottom_width = BW;
        // A missing rail would otherwise still be 1/8 inch wide from the allowance. The zero
        // length also keeps it out when a shape adds to the width further down.
        if (TR == 0.0)
            top_length = top_width = 0.0;
        if (BR == 0.0)
            bottom_length = bottom_width = 0.0;

        std::uint32_t top_type = PartRail, bottom_type = PartRail;
        std::set<std::string> top_attributes, bottom_attributes;
        // Shapes apply to doors only. An addition turns the rail into an arch rail and puts the
        // shape's name on it, which keeps it from combining with plain rails.
        if (is_door && shape != nullptr)
        {
            if (shape->add_to_top_rail_mm != 0.0)
            {
                top_type = PartArchRail;
                top_width += shape->add_to_top_rail_mm;
                top_attributes = {shape->name};
                KV_LOG_TRACE << "adding " << mm_text(shape->add_to_top_rail_mm) << " to top rail for " << shape->name
                             << " door";
            }
            if (shape->add_to_bottom_rail_mm != 0.0)
            {
                bottom_type = PartArchRail;
                bottom_width += shape->add_to_bottom_rail_mm;
                bottom_attributes = {shape->name};
                KV_LOG_TRACE << "adding " << mm_text(shape->add_to_bottom_rail_mm) << " to bottom rail for "
                             << shape->name << " door";
            }
        }

        if (SL > 0.0 && LW > 0.0)
        {
            // For frame parts the first size is the width across the grain and the second the cut
            // length, in the record and in the map alike.
            parts.push_back(make_part(PartStile, LW, SL));
            count_into(stiles, LW, SL);
        }
        if (SL > 0.0 && RW > 0.0)
        {
            parts.push_back(make_part(PartStile, RW, SL));
            count_into(stiles, RW, SL);
        }
        if (top_width > 0.0 && top_length > 0.0)
        {
            parts.push_back(make_part(top_type, top_width, top_length, top_attributes));
            // Arch rails are counted in the same map as straight ones; only the part record tells
            // them apart.
            count_into(rails, top_width, top_length);
        }
        if (bottom_width > 0.0 && bottom_length > 0.0)
        {
            parts.push_back(make_part(bottom_type, bottom_width, bottom_length, bottom_attributes));
            count_into(rails, bottom_width, bottom_length);
        }

        if (mid_stiles > 0)
        {
            // The map takes the count in one call, while the list gets single records of quantity
            // 1 that are added up when like parts are merged.
            count_into(mid_stile_map, MSW, MSL, static_cast<std::uint64_t>(mid_stiles));
            for (std::int64_t i = 0; i < mid_stiles; ++i)
                parts.push_back(make_part(PartMidStile, MSW, MSL));
        }

        if (mid_rails > 0)
        {
            // The mitre rail length still spans the stiles, so they come off here; the result is
            // again the opening plus 1 1/16 inch.
            if (mitre_frame)
                MRL = MRL - (RW + LW) + mid_part_mm;
            std::int64_t count = mid_rails;
            if (mid_stiles > 0)
            {
                // The mid rails are cut between the mid stiles.
                const double n = static_cast<double>(mid_stiles);
                // The mid stiles split the run into n + 1 pieces. With a rail length of 20 9/16"
                // and one 2 1/4" mid stile (cut 2 3/8") each piece is (20 9/16 - 2 3/8 + 1 3/16) /
                // 2 = 9 11/16".
                MRL = R((MRL - n * MSW + n * mid_part_mm) / (n + 1.0));
                // Two mid rails crossed by one mid stile make 2 * 2 = 4 pieces.
                count = mid_rails * (mid_stiles + 1);
            }
            count_into(mid_rail_map, MRW, MRL, static_cast<std::uint64_t>(count));
            for (std::int64_t i = 0; i < count; ++i)
                parts.push_back(make_part(PartMidRail, MRW, MRL));
        }

        const auto mullions = piece.detail.mullions_count;
        const double mullion_width = piece.detail.mullions_width_mm;
        // Mullions are counted in their map only and get no part record. A door needs a positive
        // mullion width for this, a drawer does not.
        if (piece.has_detail && glass && mullions > 0 && (!is_door || mullion_width > 0.0))
        {
            count_into(maps.mullions, mullion_width, MSL + mullion_mm);
            if (mullions > 2)
                count_into(maps.mullions, mullion_width, (bottom_length - mullion_width) * 0.5 + mullion_mm,
                           static_cast<std::uint64_t>(mullions - 2));
        }
        return true;
    }

    // Makes one panel record and one map count per piece, however many panels it has: the size
    // covers all its panels together. The returned addition still has to be applied to a list.
    CutlistAddition build_panel_part(const FramedPiece& piece, const RailsStilesRec& group, const ProfileRec& panel_profile,
                                     const std::string& shape_name, int rounding_mode, CutlistMap& target,
                                     PanelCutlistMaps& maps)
    {
        const auto R = [rounding_mode](double mm) { return Vtl::roundMm(mm, rounding_mode); };
        const std::string kind = piece.kind_text();
        const std::string prefix = "panel cutlist: " + kind + " row id #" + std::to_string(piece.id);

        // A piece without detail has one panel, so no mid stile or mid rail is taken off below.
        const int vp = piece.has_detail ? piece.detail.vertical_panels : 1;
        const int hp = piece.has_detail ? piece.detail.horizontal_panels : 1;
        KV_LOG_TRACE << prefix << ": h=" << mm_text(piece.height_mm) << " x w=" << mm_text(piece.width_mm)
                     << ", horizontal panels=" << hp << ", vertical panels=" << vp;

        if (piece.has_rails_and_stiles)
            KV_LOG_TRACE << prefix << ": detected custom rails and stiles";
        const RailsStilesRec& rs = piece.has_rails_and_stiles ? piece.rails_and_stiles : group;

        const double H = R(piece.height_mm), W = R(piece.width_mm);
        const double LS = R(rs.left_stile_mm), RS = R(rs.right_stile_mm), MSZ = R(rs.mid_stile_mm);
        const double TR = R(rs.top_rail_mm), BR = R(rs.bottom_rail_mm), MRZ = R(rs.mid_rail_mm);
        // The width taken up by all upright frame parts; the next line does the same for the
        // height with the rails.
        const double SA = R((hp - 1) * MSZ + (RS + LS));
        const double RU = R((vp - 1) * MRZ + (BR + TR));

        // The insert allowance is 1 inch per panel each way, the expansion gap 1/16 inch in height
        // and 3/8 inch in width. The cases below replace these values in turn, so their order
        // decides which one holds.
        double AH = 25.4, AW = 25.4, GH = 1.5875, GW = 9.524999999999999;

        const bool glass = piece.has_detail && piece.detail.glass_panels == GlassPanels::all;
        if (glass)
            KV_LOG_TRACE << prefix << ": detected glass panel";
        const bool mini = piece.has_detail && piece.detail.use_mini_profile;
        if (mini)
            KV_LOG_TRACE << prefix << ": detected mini profile";
        if (panel_profile.is_flat_panel && !panel_profile.is_solid_panel)
        {
            GH = GW = 3.175;
            KV_LOG_TRACE << prefix << ": using alternate panel gap spacing of 1/8\" due to flat panel";
        }
        if (rs.is_zero())
        {
            AH = AW = GH = GW = 0.0;
            KV_LOG_TRACE << prefix << ": detected solid piece with no frame, so remove insert allowance and expansion gaps";
        }
        // Stiles without rails: the negative gaps are subtracted later and so enlarge the panel,
        // by 1 1/16 inch in height and 1/8 inch in width for a single panel.
        if (TR == 0.0 && BR == 0.0 && LS > 0.0 && RS > 0.0)
        {
            AH = AW = 0.0;
            GH = -26.9875;
            GW = -3.175;
            KV_LOG_TRACE << prefix << ": detected 3-piece with no rails";
        }
        double T = 0.0;
        // Recognised by the profile's name alone. The 1/4 inch comes off each dimension once, not
        // once per panel.
        if (panel_profile.name.find("3 mm") != std::string::npos)
        {
            T = 6.35;
            KV_LOG_TRACE << prefix << ": detected 3 mm profile";
        }
        const GrainDirection grain = piece.has_detail ? piece.detail.grain_direction
                                     : piece.kind == AssemblyDrawer ? GrainDirection::horizontal
                                                                    : GrainDirection::vertical;
        // Must follow all the cases above so that their gaps are turned as well. The allowances
        // need no swap, since AH and AW are equal in every case.
        if (grain == GrainDirection::horizontal)
        {
            std::swap(GH, GW);
            KV_LOG_TRACE << prefix << ": swapping expansion gap sizes due to horizontal grain";
        }

        // A 30" piece with two 2 1/4" rails, one 2 1/4" mid rail and two stacked panels gives 30 -
        // 6 3/4 + 2 - 1/8 = 25 1/8", which is two panels of 12 9/16".
        const double PH = R(H - T - RU + vp * AH - vp * GH);
        const double PW = R(W - T - SA + hp * AW - hp * GW);
        // Each piece is counted in exactly one map; glass goes before the mini profile when both
        // are set.
        if (glass)
            count_into(maps.glass, PH, PW);
        else if (mini)
            count_into(maps.mini_panels, PH, PW);
        else
            count_into(target, PH, PW);

        KV_LOG_TRACE << prefix << ": " << shape_name << " assembly \"" << kind << "\" with h=" << mm_text(H)
                     << " x w=" << mm_text(W);
        KV_LOG_TRACE << prefix << ": adding panel part h=" << mm_text(PH) << " x w=" << mm_text(PW);

        CutlistAddition addition;
        addition.key = piece.id;
        addition.type = piece.kind;
        addition.names_assembly = true;
        addition.name = shape_name;
        addition.height_mm = H;
        addition.width_mm = W;
        // Glass and mini panels get the same PartPanel record as others; only the maps keep them
        // apart.
        addition.parts = {make_part(PartPanel, PH, PW)};
        return addition;
    }
}
