// The frame and panel builders on records, without a database: the worked examples and the edge cases
// of the shop's rules, the cut-list maps they count into and the parts they give the assembly list.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "CutlistBuilders.h"
#include "VtlMeasurement.h"

namespace
{
    constexpr double in = 25.4;

    // Gives all six frame members one width; a test then zeroes or changes single ones to get its
    // special frame.
    KV::RailsStilesRec widths(double all_mm)
    {
        KV::RailsStilesRec rs;
        rs.top_rail_mm = rs.bottom_rail_mm = rs.mid_rail_mm = all_mm;
        rs.left_stile_mm = rs.right_stile_mm = rs.mid_stile_mm = all_mm;
        return rs;
    }

    KV::FramedPiece piece(std::uint32_t kind, double h, double w)
    {
        KV::FramedPiece p;
        p.id = 7;
        p.kind = kind;
        p.height_mm = h;
        p.width_mm = w;
        // Only the detail's defaults are replaced, has_detail is not set. The panel test relies on
        // this for its drawer without detail, which comes out with horizontal grain.
        if (kind == KV::AssemblyDrawer)
            p.detail = KV::DrawerDetailRec();
        return p;
    }

    // Vertical panels stand one above another and are split by mid rails; horizontal panels lie
    // side by side and are split by mid stiles. has_detail must be set for a piece that carries
    // its own panel counts.
    KV::FramedPiece with_panels(KV::FramedPiece p, int vertical, int horizontal)
    {
        p.has_detail = true;
        p.detail.vertical_panels = vertical;
        p.detail.horizontal_panels = horizontal;
        return p;
    }

    std::string parts_text(const std::vector<KV::AssemblyPart>& parts)
    {
        std::ostringstream out;
        for (const auto& p : parts)
        {
            out << KV::part_type_code(p.type) << "(" << p.h_mm << " x " << p.w_mm;
            for (const auto& a : p.attributes)
                out << " [" << a << "]";
            out << ") ";
        }
        return out.str();
    }

    // The expected side of a comparison, reduced to what the frame rules decide: type, strip width
    // and length.
    struct Part
    {
        std::uint32_t type;
        double h, w;
    };

    // Position counts as well as size, so the expected lists must follow the builder's order:
    // stiles, top rail, bottom rail, mid stiles, mid rails. Each part must have quantity 1, as
    // pooling is the assembly list's work and not the builder's.
    bool same_parts(const std::vector<KV::AssemblyPart>& got, const std::vector<Part>& expected)
    {
        if (got.size() != expected.size())
            return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i].type != expected[i].type || std::abs(got[i].h_mm - expected[i].h) > 1e-6
                || std::abs(got[i].w_mm - expected[i].w) > 1e-6 || got[i].quantity != 1)
                return false;
        return true;
    }

    /// The count under the two keys, found within a millionth of a millimetre.
    std::uint64_t count_at(const KV::CutlistMap& map, double first, double second)
    {
        // The map keys are computed doubles, and a direct lookup could miss one that differs in
        // its last bits. All keys within the limit are therefore scanned and their counts added.
        std::uint64_t count = 0;
        for (const auto& [a, lines] : map)
            for (const auto& [b, n] : lines)
                if (std::abs(a - first) < 1e-6 && std::abs(b - second) < 1e-6)
                    count += n;
        return count;
    }

    // Used next to count_at to show that nothing was counted under an unexpected key.
    std::uint64_t total(const KV::CutlistMap& map)
    {
        std::uint64_t count = 0;
        for (const auto& [a, lines] : map)
            for (const auto& [b, n] : lines)
                count += n;
        return count;
    }

    // These belong to a door of 762 x 457.2 mm with members of 57.15 mm. Strip and stile each gain
    // 3.175 mm: 57.15 becomes 60.325 and 762 becomes 765.175. The rail is the opening between the
    // stiles plus 26.9875 mm: 457.2 - 114.3 + 26.9875 = 369.8875.
    const double strip = 60.325;         // 2 1/4" + 1/8" rounded: 2 3/8"
    const double stile_length = 765.175; // 30 1/8"
    const double rail_length = 369.8875; // 14 9/16"
}

TEST(FrameBuilders, PartsOfOneDoorFollowTheShopsRules)
{
    KV::DoorShapeRec arch;
    arch.name = "Cathedral";
    arch.add_to_top_rail_mm = 25.4;
    KV::RailsStilesRec no_top = widths(57.15);
    no_top.top_rail_mm = 0;
    const auto door = piece(KV::AssemblyDoor, 30 * in, 18 * in);

    // The other lengths follow the same sums. A mid stile is 762 - 114.3 + 26.9875 = 674.6875.
    // With two mid stiles, three mid rails share 342.9 - 114.3 = 228.6, so each is 76.2 + 26.9875
    // = 103.1875. Mitred rails run the full width, 457.2 + 3.175 = 460.375, while the mid rail
    // between them keeps its usual length.
    const struct
    {
        const char* name;
        KV::FramedPiece piece;
        KV::RailsStilesRec group;
        bool mitre;
        const KV::DoorShapeRec* shape;
        std::vector<Part> expected;
    } cases[] = {
        {"worked example", door, widths(57.15), false, nullptr,
         {{8, strip, stile_length}, {8, strip, stile_length}, {1, strip, rail_length}, {1, strip, rail_length}}},
        {"two vertical panels: one mid rail", with_panels(door, 2, 1), widths(57.15), false, nullptr,
         {{8, strip, stile_length}, {8, strip, stile_length}, {1, strip, rail_length}, {1, strip, rail_length},
          {2, strip, rail_length}}},
        {"two horizontal panels: one mid stile", with_panels(door, 1, 2), widths(57.15), false, nullptr,
         {{8, strip, stile_length}, {8, strip, stile_length}, {1, strip, rail_length}, {1, strip, rail_length},
          {16, strip, 674.6875}}},
        {"3 x 2 panels: mid rails cut between the mid stiles", with_panels(door, 2, 3), widths(57.15), false, nullptr,
         {{8, strip, stile_length}, {8, strip, stile_length}, {1, strip, rail_length}, {1, strip, rail_length},
          {16, strip, 674.6875}, {16, strip, 674.6875}, {2, strip, 103.1875}, {2, strip, 103.1875}, {2, strip, 103.1875}}},
        {"no top rail: the mid stile still subtracts 1/8\"", with_panels(door, 1, 2), no_top, false, nullptr,
         {{8, strip, stile_length}, {8, strip, stile_length}, {1, strip, rail_length}, {16, strip, 731.8375}}},
        {"arched top rail", door, widths(57.15), false, &arch,
         {{8, strip, stile_length}, {8, strip, stile_length}, {4, strip + 25.4, rail_length}, {1, strip, rail_length}}},
        {"mitred frame: rails without tenons, mid rail less both stiles", with_panels(door, 2, 1), widths(57.15), true,
         nullptr,
         {{8, strip, stile_length}, {8, strip, stile_length}, {1, strip, 460.375}, {1, strip, 460.375},
          {2, strip, 369.8875}}},
    };
    for (const auto& c : cases)
    {
        // Maps and parts are new for each case, so counts from one door cannot hide an error in
        // the next.
        KV::FrameCutlistMaps maps;
        std::vector<KV::AssemblyPart> parts;
        EXPECT_TRUE(KV::build_frame_parts(c.piece, c.group, c.mitre, c.shape, 1, maps, parts)) << c.name;
        EXPECT_TRUE(same_parts(parts, c.expected)) << c.name << ": " << parts_text(parts);
    }
}

TEST(FrameBuilders, TheWorkedExampleCountsIntoTheWoodenMaps)
{
    KV::FrameCutlistMaps maps;
    std::vector<KV::AssemblyPart> parts;
    KV::build_frame_parts(piece(KV::AssemblyDoor, 30 * in, 18 * in), widths(57.15), false, nullptr, 1, maps, parts);
    EXPECT_EQ(count_at(maps.stiles, strip, stile_length), 2u);
    EXPECT_EQ(count_at(maps.rails, strip, rail_length), 2u);
    // With two stiles and two rails found above, a total of 4 leaves no room for a stray entry in
    // either map.
    EXPECT_EQ(total(maps.stiles) + total(maps.rails), 4u);
    EXPECT_TRUE(maps.glass_stiles.empty() && maps.glass_rails.empty() && maps.mullions.empty());

    // The arch addition widens the rail's key too.
    KV::DoorShapeRec arch;
    arch.name = "Cathedral";
    arch.add_to_top_rail_mm = 25.4;
    KV::FrameCutlistMaps arched;
    // The parts vector still holds the four parts of the first door. The size of 4 checked below
    // shows that the builder replaces its contents and does not append to them.
    KV::build_frame_parts(piece(KV::AssemblyDoor, 30 * in, 18 * in), widths(57.15), false, &arch, 1, arched, parts);
    EXPECT_EQ(count_at(arched.rails, strip + 25.4, rail_length), 1u);
    EXPECT_EQ(count_at(arched.rails, strip, rail_length), 1u);
    ASSERT_EQ(parts.size(), 4u);
    // The shape's name goes on the arched top rail alone; the bottom rail at index 3 stays plain
    // and can still be pooled with ordinary rails.
    EXPECT_EQ(parts[2].attributes, std::set<std::string>{"Cathedral"});
    EXPECT_TRUE(parts[3].attributes.empty());

    // Counts of the 3 x 2 door: two mid stiles, three mid rails.
    KV::FrameCutlistMaps grid;
    KV::build_frame_parts(with_panels(piece(KV::AssemblyDoor, 30 * in, 18 * in), 2, 3), widths(57.15), false, nullptr, 1,
                          grid, parts);
    // Two mid stiles divide the door into three fields, and the one split in height needs a mid
    // rail in each of them, hence 2 and 3.
    EXPECT_EQ(count_at(grid.mid_stiles, strip, 674.6875), 2u);
    EXPECT_EQ(count_at(grid.mid_rails, strip, 103.1875), 3u);
}

TEST(FrameBuilders, APieceWithoutFrameGetsNothingEvenWhenRoundingWouldRaiseIt)
{
    KV::FrameCutlistMaps maps;
    std::vector<KV::AssemblyPart> parts;
    // 0.5 mm is below 1/48"; rounding up to the next 1/2" (mode 8) would make it 12.7 mm.
    EXPECT_FALSE(KV::build_frame_parts(piece(KV::AssemblyDoor, 762, 457.2), widths(0.5), false, nullptr, 8, maps, parts));
    EXPECT_TRUE(parts.empty());
    // A refused piece must leave no trace, neither in the parts nor in the cut-list maps.
    EXPECT_FALSE(maps.has_parts());

    // The piece's own rails and stiles win over its group's.
    auto own = piece(KV::AssemblyDoor, 762, 457.2);
    // The flag is what makes the piece's own record count. Its widths are all zero, and they still
    // override the group's 57.15, so the piece ends up without a frame.
    own.has_rails_and_stiles = true;
    own.rails_and_stiles = widths(0);
    EXPECT_FALSE(KV::build_frame_parts(own, widths(57.15), false, nullptr, 1, maps, parts));
    // The limit is 25.4 / 48 = 0.529 mm, and these two values lie just below and just above it. A
    // single member above the limit is enough to make a frame, as the mid stile of 1 mm shows.
    EXPECT_TRUE(KV::RailsStilesRec(widths(0.52)).is_zero());
    EXPECT_FALSE(KV::RailsStilesRec(widths(0.53)).is_zero());
    auto one = widths(0);
    one.mid_stile_mm = 1;
    EXPECT_FALSE(one.is_zero());
}

TEST(FrameBuilders, GlassPiecesCountIntoTheGlassMapsAndMullionsOnlyAsCounts)
{
    auto glass_door = with_panels(piece(KV::AssemblyDoor, 30 * in, 18 * in), 1, 2);
    // Glass on one side only already sends the whole frame to the glass maps. The panel builder
    // decides differently and keeps such a piece's panel among the wooden ones.
    glass_door.detail.glass_panels = KV::GlassPanels::left;
    KV::FrameCutlistMaps maps;
    std::vector<KV::AssemblyPart> parts;
    KV::build_frame_parts(glass_door, widths(57.15), false, nullptr, 1, maps, parts);
    EXPECT_EQ(count_at(maps.glass_stiles, strip, stile_length), 2u);
    EXPECT_EQ(count_at(maps.glass_rails, strip, rail_length), 2u);
    EXPECT_EQ(count_at(maps.glass_mid_stiles, strip, 674.6875), 1u);
    EXPECT_TRUE(maps.stiles.empty() && maps.rails.empty() && maps.mid_stiles.empty());
    EXPECT_EQ(parts.size(), 5u) << "the assembly list gets the same parts as for a wooden door";

    // Mullions: a glass drawer counts a zero-width mullion, a glass door does not.
    for (const auto kind : {KV::AssemblyDoor, KV::AssemblyDrawer})
    {
        // The mullion has no width, so only the kind of piece can explain why the drawer counts
        // one and the door none. Mullions appear in the maps alone, never among the parts given to
        // the assembly list.
        auto p = with_panels(piece(kind, 30 * in, 18 * in), 1, 1);
        p.detail.glass_panels = KV::GlassPanels::all;
        p.detail.mullions_count = 1;
        p.detail.mullions_width_mm = 0;
        KV::FrameCutlistMaps m;
        KV::build_frame_parts(p, widths(57.15), false, nullptr, 1, m, parts);
        EXPECT_EQ(total(m.mullions), kind == KV::AssemblyDrawer ? 1u : 0u) << kind;
        for (const auto& part : parts)
            EXPECT_NE(part.type, KV::PartPanel);
    }

    // Four mullions of 1": one across the mid-stile length, two across half the bottom rail.
    auto mullioned = with_panels(piece(KV::AssemblyDoor, 30 * in, 18 * in), 1, 1);
    mullioned.detail.glass_panels = KV::GlassPanels::all;
    mullioned.detail.mullions_count = 4;
    mullioned.detail.mullions_width_mm = 25.4;
    KV::FrameCutlistMaps m;
    KV::build_frame_parts(mullioned, widths(57.15), false, nullptr, 1, m, parts);
    // Both lengths gain 12.7 mm. The long one is 674.6875 + 12.7 = 687.3875. For the short ones
    // the mullion's own 25.4 is taken off the rail first, and half of the remaining 344.4875 plus
    // 12.7 gives 184.94375.
    EXPECT_EQ(count_at(m.mullions, 25.4, 674.6875 + 12.7), 1u);
    EXPECT_EQ(count_at(m.mullions, 25.4, (rail_length - 25.4) * 0.5 + 12.7), 2u);
}

TEST(FrameBuilders, MergingMapsAddsCountsUnderEqualKeys)
{
    // Covers the three possible meetings: both keys known, so 2 + 3 = 5; a known first key with a
    // new second one; and a first key the target lacks, whose lines are taken over whole.
    KV::CutlistMap target = {{60.0, {{700.0, 2}}}};
    const KV::CutlistMap source = {{60.0, {{700.0, 3}, {500.0, 1}}}, {70.0, {{10.0, 4}}}};
    KV::merge_cutlist_maps(source, target);
    EXPECT_EQ(target, (KV::CutlistMap{{60.0, {{700.0, 5}, {500.0, 1}}}, {70.0, {{10.0, 4}}}}));
    const auto before = target;
    // An empty source leaves the target as it was.
    KV::merge_cutlist_maps({}, target);
    EXPECT_EQ(target, before);
}

TEST(PanelBuilders, BlanksFollowTheShopsRules)
{
    KV::ProfileRec raised;
    raised.name = "Raised Panel";
    KV::ProfileRec flat;
    flat.name = "Flat Panel";
    flat.is_flat_panel = true;
    // The two names differ only by a blank. The cases below show that "3 mm" makes the blank 6.35
    // mm smaller each way, while "3mm" is treated like any other raised profile.
    KV::ProfileRec three_mm;
    three_mm.name = "Shaker 3 mm";
    KV::ProfileRec three_mm_glued;
    three_mm_glued.name = "Shaker 3mm";

    const auto door = piece(KV::AssemblyDoor, 30 * in, 18 * in);
    auto horizontal = with_panels(door, 1, 1);
    horizontal.detail.grain_direction = KV::GrainDirection::horizontal;
    // With stiles but no rails, this frame is not zero, so the front is still built as a framed
    // piece.
    KV::RailsStilesRec three_piece = widths(57.15);
    three_piece.top_rail_mm = three_piece.bottom_rail_mm = 0;

    // The opening is 762 - 114.3 = 647.7 by 457.2 - 114.3 = 342.9. Upright grain adds 23.8125 to
    // the height and 15.875 to the width, and horizontal grain swaps the two. A flat panel adds
    // 22.225 both ways. Several panels share one blank: two in height give 647.7 - 57.15 + 2 ×
    // 23.8125 = 638.175.
    const struct
    {
        const char* name;
        KV::FramedPiece piece;
        KV::RailsStilesRec group;
        const KV::ProfileRec* profile;
        double height, width;
    } cases[] = {
        {"worked example", door, widths(57.15), &raised, 671.5125, 358.775},
        {"horizontal grain swaps the gaps", horizontal, widths(57.15), &raised, 663.575, 366.7125},
        {"two vertical panels", with_panels(door, 2, 1), widths(57.15), &raised, 638.175, 358.775},
        {"no frame: the whole door", door, widths(0), &raised, 762, 457.2},
        {"no frame, 3 mm profile", door, widths(0), &three_mm, 762 - 6.35, 457.2 - 6.35},
        {"flat panel: 1/8\" gaps both ways", door, widths(57.15), &flat, 669.925, 365.125},
        {"flat panel with horizontal grain", horizontal, widths(57.15), &flat, 669.925, 365.125},
        {"3 mm profile", door, widths(57.15), &three_mm, 665.1625, 352.425},
        {"3mm without the blank", door, widths(57.15), &three_mm_glued, 671.5125, 358.775},
        {"drawer without detail: horizontal grain", piece(KV::AssemblyDrawer, 30 * in, 18 * in), widths(57.15), &raised,
         663.575, 366.7125},
        {"3-piece drawer front without rails", piece(KV::AssemblyDrawer, 5 * in, 18 * in), three_piece, &raised,
         5 * in + 3.175, 457.2 - 114.3 + 26.9875},
        {"2 x 2 panels: one blank", with_panels(door, 2, 2), widths(57.15), &raised, 638.175, 317.5},
    };
    for (const auto& c : cases)
    {
        KV::PanelCutlistMaps maps;
        // The door map is passed as the target for ordinary wooden panels, and the whole set
        // beside it for panels that belong in the glass or mini-profile map instead.
        const auto addition = KV::build_panel_part(c.piece, c.group, *c.profile, "Shaker", 1, maps.door_panels, maps);
        ASSERT_EQ(addition.parts.size(), 1u) << c.name;
        const auto& part = addition.parts[0];
        EXPECT_EQ(part.type, KV::PartPanel) << c.name;
        EXPECT_NEAR(part.h_mm, c.height, 1e-6) << c.name;
        EXPECT_NEAR(part.w_mm, c.width, 1e-6) << c.name;
        EXPECT_EQ(count_at(maps.door_panels, c.height, c.width), 1u) << c.name;
        EXPECT_TRUE(addition.names_assembly) << c.name;
        EXPECT_EQ(addition.name, "Shaker") << c.name;
        EXPECT_EQ(addition.type, c.piece.kind) << c.name;
        // The addition carries the finished size of the piece, rounded with the same mode, and not
        // the size of the panel blank checked above.
        EXPECT_NEAR(addition.height_mm, Vtl::roundMm(c.piece.height_mm, 1), 1e-9) << c.name;
    }
}

TEST(PanelBuilders, GlassWinsOverTheMiniProfileAndOneSidedGlassStaysWood)
{
    KV::ProfileRec raised;
    // Exactly one of the three counts is 1 in each case, so a panel is never entered twice. Only
    // glass in all panels leads to the glass map; with glass at the left or top, the mini-profile
    // flag decides between the other two.
    const struct
    {
        KV::GlassPanels glass;
        bool mini;
        int in_glass, in_mini, in_target;
    } cases[] = {
        {KV::GlassPanels::all, true, 1, 0, 0},
        {KV::GlassPanels::all, false, 1, 0, 0},
        {KV::GlassPanels::none, true, 0, 1, 0},
        {KV::GlassPanels::left, false, 0, 0, 1},
        {KV::GlassPanels::top, true, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        auto p = with_panels(piece(KV::AssemblyDoor, 762, 457.2), 1, 1);
        p.detail.glass_panels = c.glass;
        p.detail.use_mini_profile = c.mini;
        KV::PanelCutlistMaps maps;
        KV::build_panel_part(p, widths(57.15), raised, "Shaker", 1, maps.door_panels, maps);
        // The target total is checked as well, since a panel sent to the glass or mini map must
        // not also stay with the door panels.
        EXPECT_EQ(total(maps.glass), static_cast<std::uint64_t>(c.in_glass)) << static_cast<int>(c.glass) << c.mini;
        EXPECT_EQ(total(maps.mini_panels), static_cast<std::uint64_t>(c.in_mini)) << static_cast<int>(c.glass) << c.mini;
        EXPECT_EQ(total(maps.door_panels), static_cast<std::uint64_t>(c.in_target)) << static_cast<int>(c.glass) << c.mini;
    }
}

TEST(PanelBuilders, AnAdditionNamesItsAssemblyAndAddsItsPanelAgainAfterAClear)
{
    // A minimal owner made in place. The list needs one to be constructed, and this one answers
    // with fixed values so that no order or database is involved.
    struct : KV::AssemblyListOwner
    {
        std::uint64_t get_order_id() const override { return 1; }
        std::uint64_t get_wood_types_id() const override { return 0; }
        std::uint64_t get_frame_profiles_id() const override { return 0; }
        std::uint64_t get_panel_profiles_id() const override { return 0; }
        std::string format_length_rounded(double mm, int) const override { return std::to_string(mm); }
        int get_cutlist_rounding() const override { return 1; }
    } owner;
    KV::AssemblyList list(owner);
    KV::PanelCutlistMaps maps;
    // Building counts the panel into the map but does not touch the list; that happens only when
    // apply is called.
    const auto addition =
        KV::build_panel_part(piece(KV::AssemblyDoor, 762, 457.2), widths(57.15), KV::ProfileRec(), "Shaker", 1,
                             maps.door_panels, maps);
    // The list is empty, so applying must first create the piece with its name and then give it
    // the panel.
    addition.apply(list);
    ASSERT_EQ(list.get_assemblies().size(), 1u);
    EXPECT_EQ(list.get_assemblies()[0].name, "Shaker");
    EXPECT_EQ(list.get_assemblies()[0].parts.size(), 1u);
    // The count is compared with its earlier value, so the test does not depend on where it
    // starts.
    const auto cleared = list.get_clear_count();
    list.clear();
    EXPECT_EQ(list.get_clear_count(), cleared + 1);
    // The addition keeps its own data and can refill a cleared list without the panel being built,
    // and counted, a second time. The clear in between matters: the result is again one piece with
    // one panel record.
    addition.apply(list);
    ASSERT_EQ(list.get_assemblies().size(), 1u);
    EXPECT_EQ(list.get_assemblies()[0].parts.size(), 1u);
}
