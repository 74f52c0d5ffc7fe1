/*
 * Checks the records of the assembly list: how door and drawer pieces and their parts are named,
 * stored, compared, merged and logged. The tests build parts by hand, pass them through the match
 * and merge functions, and read back the fields, with a fake owner standing behind each list. Two
 * ideas run through the cases: sizes count as alike within 1/48" (about 0.529 mm), and a merge
 * fills in only what the target lacks while adding up quantities. Comparisons are tried in both
 * directions, because a one-way test would miss additional parts on the other side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssemblyList.h"
#include "FakeOwner.h"
#include "LogCapture.h"

namespace
{
    // Leaves t_mm at its default of 0, so a test that needs a thickness sets it afterwards.
    KV::AssemblyPart attributed_part(std::uint32_t type, double h, double w, std::set<std::string> attributes = {},
                          std::uint64_t quantity = 1)
    {
        KV::AssemblyPart p;
        p.type = type;
        p.h_mm = h;
        p.w_mm = w;
        p.attributes = std::move(attributes);
        p.quantity = quantity;
        return p;
    }

    // Spells out each compared field, so a failed expectation shows which size, count or attribute
    // was off.
    std::string part_text(const KV::AssemblyPart& p)
    {
        return KV::part_type_code(p.type) + " q=" + std::to_string(p.quantity) + " h=" + std::to_string(p.h_mm)
               + " w=" + std::to_string(p.w_mm) + " t=" + std::to_string(p.t_mm) + " {"
               + KV::attributes_to_text(p.attributes) + "}";
    }

    /// A door 762 x 406.4 mm named Shaker with two rails and two stiles, as the frame builders add it.
    KV::Assembly shaker_door()
    {
        KV::Assembly a;
        a.key = 1;
        a.type = KV::AssemblyDoor;
        a.name = "Shaker";
        a.height_mm = 762;
        a.width_mm = 406.4;
        // The order matters to the tests below: index 0 is a rail and index 3 a stile, and the
        // matching test swaps these two and lengthens the last one. For a stile, w_mm holds the
        // length.
        a.parts = {attributed_part(KV::PartRail, 57.15, 330.2), attributed_part(KV::PartRail, 57.15, 330.2),
                   attributed_part(KV::PartStile, 57.15, 762), attributed_part(KV::PartStile, 57.15, 762)};
        return a;
    }
}

TEST(AssemblyTexts, CodesNamesAndAttributeLists)
{
    // 31 is the sum of the five frame flags (1 + 2 + 4 + 8 + 16) and has a name of its own. Other
    // combinations have none: 3, a rail with a mid-rail, gives the same "?" as the unknown flag
    // 64.
    const struct
    {
        std::uint32_t flag;
        const char* code;
        const char* name;
    } parts[] = {
        {0, "INV", "invalid"},   {1, "RAIL", "rail"},        {2, "MR", "mid-rail"},
        {4, "ARCH", "arch-rail"}, {8, "STILE", "stile"},      {16, "MS", "mid-stile"},
        {31, "RS", "rails-and-stiles"}, {32, "PANEL", "panel"}, {3, "?", "?"}, {64, "?", "?"},
    };
    for (const auto& c : parts)
    {
        EXPECT_EQ(KV::part_type_code(c.flag), c.code) << c.flag;
        EXPECT_EQ(KV::part_type_name(c.flag), c.name) << c.flag;
    }
    EXPECT_EQ(KV::assembly_type_name(0), "invalid");
    EXPECT_EQ(KV::assembly_type_name(1), "door");
    EXPECT_EQ(KV::assembly_type_name(2), "drawer");
    // 3 is door and drawer together, which works as a search mask but has no name.
    EXPECT_EQ(KV::assembly_type_name(3), "?");

    // The attributes are a std::set, so the text comes out sorted whatever the order they were
    // given in. An empty attribute still gets its separator, which is why the last case starts
    // with a comma.
    EXPECT_EQ(KV::attributes_to_text({"b", "a"}), "a, b");
    EXPECT_EQ(KV::attributes_to_text({}), "");
    EXPECT_EQ(KV::attributes_to_text({"", "x"}), ", x");
}

TEST(AssemblyList, AddAssemblyFindsByKeyAndSharedTypeBitAndFillsInOnlyGivenValues)
{
    KVTest::FakeOwner owner;
    KV::AssemblyList list(owner);
    EXPECT_FALSE(list.has_assemblies());

    // A new key stores its sizes as given, 0 included.
    list.add_assembly(10, KV::AssemblyDoor, "Shaker", 0, 406.4, {"no charge"});
    // The same key and type with no name and no sizes adds only attributes.
    auto& same = list.add_assembly(10, KV::AssemblyDoor, "", 0, 0, {"horizontal grain", "no charge"});
    // Comparing addresses proves that the call returned the stored record and not a copy. It is
    // done before the next add, since growing the list may move its records.
    EXPECT_EQ(&same, &list.get_assemblies()[0]);
    // A drawer row may carry a door row's id: the types share no bit, so it is another piece.
    list.add_assembly(10, KV::AssemblyDrawer, "Slab", 150, 400, {});
    ASSERT_EQ(list.get_assemblies().size(), 2u);
    {
        const auto& door = list.get_assemblies()[0];
        EXPECT_EQ(door.name, "Shaker");
        // The height is still 0 after two calls, because a 0 in the second call means "not given"
        // and changes nothing.
        EXPECT_EQ(door.height_mm, 0.0);
        EXPECT_EQ(door.width_mm, 406.4);
        EXPECT_EQ(door.quantity, 1u);
        EXPECT_EQ(door.attributes, (std::set<std::string>{"horizontal grain", "no charge"}));
        EXPECT_EQ(list.get_assemblies()[1].type, KV::AssemblyDrawer);
    }

    // A later call with a positive height and a new name fills them in; a mask finds the door too.
    list.add_assembly(10, KV::AssemblyDoor | KV::AssemblyDrawer, "Shaker Raised", 762, -1, {});
    // The mask shares a bit with the drawer at index 1 as well, yet the door, stored first, takes
    // the new values. The width of -1 is not positive, so 406.4 stays, and no third piece is made.
    const auto& door = list.get_assemblies()[0];
    EXPECT_EQ(door.name, "Shaker Raised");
    EXPECT_EQ(door.height_mm, 762.0);
    EXPECT_EQ(door.width_mm, 406.4);
    EXPECT_EQ(list.get_assemblies().size(), 2u);

    list.clear();
    EXPECT_FALSE(list.has_assemblies());
}

TEST(AssemblyList, AddPartMakesTheAssemblyWhenMissingAndAppendsInOrder)
{
    KVTest::FakeOwner owner;
    KV::AssemblyList list(owner);
    // No piece with key 5 exists yet, so the parts bring one into being with quantity 1, no name
    // and zero sizes. Frame parts can therefore arrive before anyone has described their piece.
    list.add_part(5, KV::AssemblyDrawer, {attributed_part(KV::PartRail, 57.15, 300), attributed_part(KV::PartStile, 57.15, 150)});
    ASSERT_EQ(list.get_assemblies().size(), 1u);
    {
        const auto& made = list.get_assemblies()[0];
        EXPECT_EQ(made.key, 5u);
        EXPECT_EQ(made.type, KV::AssemblyDrawer);
        EXPECT_EQ(made.quantity, 1u);
        EXPECT_EQ(made.name, "");
        EXPECT_EQ(made.height_mm, 0.0);
        EXPECT_EQ(made.width_mm, 0.0);
    }

    // The panel builders complete the piece and add its panel after the frame parts.
    list.add_assembly(5, KV::AssemblyDrawer, "Slab", 150, 400, {"vertical grain"});
    // Key and type find the piece made above, so the panel lands behind the two frame parts and
    // the piece count stays at one.
    list.add_part(5, KV::AssemblyDrawer, {attributed_part(KV::PartPanel, 100, 350)});
    ASSERT_EQ(list.get_assemblies().size(), 1u);
    const auto& drawer = list.get_assemblies()[0];
    EXPECT_EQ(drawer.name, "Slab");
    EXPECT_EQ(drawer.height_mm, 150.0);
    EXPECT_EQ(drawer.width_mm, 400.0);
    ASSERT_EQ(drawer.parts.size(), 3u);
    EXPECT_EQ(drawer.parts[0].type, KV::PartRail);
    EXPECT_EQ(drawer.parts[1].type, KV::PartStile);
    EXPECT_EQ(drawer.parts[2].type, KV::PartPanel);
}

TEST(AssemblyPart, MatchesTypeAndLikeParts)
{
    const struct
    {
        // A type fits a mask when both are equal or share a bit. Equality is what lets 0 fit 0,
        // where no bit can be shared, while 0 against 31 fails on both counts.
        std::uint32_t type, mask;
        bool expected;
    } types[] = {{0, 0, true}, {1, 31, true}, {16, 31, true}, {32, 31, false}, {32, 32, true}, {0, 31, false}, {8, 1, false}};
    for (const auto& c : types)
        EXPECT_EQ(attributed_part(c.type, 1, 1).matches_type(c.mask), c.expected) << c.type << " against mask " << c.mask;

    const auto rail = attributed_part(KV::PartRail, 57.15, 330.2, {"reframe"});
    // All other fields equal the rail's, so only the thickness of 0.6 mm against 0 can make this
    // pair differ.
    auto with_t = rail;
    with_t.t_mm = 0.6;
    // The tolerance is 25.4 / 48 = 0.529 mm for each size: 330.7 against 330.2 differs by 0.5 and
    // passes, 330.8 differs by 0.6 and fails. Types need only share a bit here, so the frame mask
    // 31 is like a rail, but the attribute sets must be equal.
    const struct
    {
        const char* what;
        KV::AssemblyPart other;
        bool expected;
    } cases[] = {
        {"only the quantity differs", attributed_part(KV::PartRail, 57.15, 330.2, {"reframe"}, 7), true},
        {"a frame mask of equal size", attributed_part(KV::PartRailsAndStiles, 57.15, 330.2, {"reframe"}), true},
        {"a stile", attributed_part(KV::PartStile, 57.15, 330.2, {"reframe"}), false},
        {"length 0.5 mm longer", attributed_part(KV::PartRail, 57.15, 330.7, {"reframe"}), true},
        {"length 0.6 mm longer", attributed_part(KV::PartRail, 57.15, 330.8, {"reframe"}), false},
        {"width 0.6 mm less", attributed_part(KV::PartRail, 56.55, 330.2, {"reframe"}), false},
        {"thickness 0.6 mm", with_t, false},
        {"no attributes", attributed_part(KV::PartRail, 57.15, 330.2), false},
        {"more attributes", attributed_part(KV::PartRail, 57.15, 330.2, {"reframe", "sample"}), false},
    };
    for (const auto& c : cases)
    {
        // Both directions are checked, since a caller may hold either part as the left one.
        EXPECT_EQ(rail.matches(c.other), c.expected) << c.what << ": " << part_text(c.other);
        EXPECT_EQ(c.other.matches(rail), c.expected) << c.what << " (the other way): " << part_text(c.other);
    }
}

TEST(AssemblyPart, MergeFillsMissingValuesAndAddsQuantities)
{
    // The target lacks a type, a height and a thickness but has a width. Zero and -1 both count as
    // missing, so 57.15 and 19.05 are taken over, while the width of 330.2 holds against 999.
    // Quantities add up to 2 + 3 = 5.
    auto into = attributed_part(KV::PartNone, 0, 330.2, {"a"}, 2);
    into.t_mm = -1;
    auto from = attributed_part(KV::PartStile, 57.15, 999, {"b"}, 3);
    from.t_mm = 19.05;
    into.merge(from);
    EXPECT_EQ(into.type, KV::PartStile);
    EXPECT_EQ(into.h_mm, 57.15);
    EXPECT_EQ(into.w_mm, 330.2);
    EXPECT_EQ(into.t_mm, 19.05);
    EXPECT_EQ(into.quantity, 5u);
    EXPECT_EQ(into.attributes, (std::set<std::string>{"a", "b"}));

    // A rail and a stile are not alike, and merge still accepts them without changing what is set.
    // Deciding whether two parts belong together is left to the matching functions, which must be
    // asked first.
    auto rail = attributed_part(KV::PartRail, 57.15, 300);
    rail.merge(attributed_part(KV::PartStile, 60, 400));
    EXPECT_EQ(rail.type, KV::PartRail) << "a set type stays";
    EXPECT_EQ(rail.w_mm, 300.0);
}

TEST(AssemblyPart, ListsAreMatchedAndMergedPartByPart)
{
    // The comparison runs one way: each part of the first list needs a like part in the second. An
    // empty first list therefore matches anything, and the longer list fails against the shorter
    // because its mid rail finds no partner.
    const std::vector<KV::AssemblyPart> frame = {attributed_part(KV::PartRail, 57.15, 330.2), attributed_part(KV::PartStile, 57.15, 762)};
    const std::vector<KV::AssemblyPart> frame_and_mid = {attributed_part(KV::PartRail, 57.15, 330.2), attributed_part(KV::PartStile, 57.15, 762),
                                                         attributed_part(KV::PartMidRail, 76.2, 330.2)};
    EXPECT_TRUE(KV::parts_are_matched({}, frame));
    EXPECT_TRUE(KV::parts_are_matched(frame, frame_and_mid));
    EXPECT_FALSE(KV::parts_are_matched(frame_and_mid, frame));
    EXPECT_FALSE(KV::parts_are_matched(frame, {}));

    // Each part goes into the first like part; a part with no like one is appended.
    std::vector<KV::AssemblyPart> into = {attributed_part(KV::PartStile, 57.15, 762), attributed_part(KV::PartStile, 57.15, 762)};
    // The stile of 762.3 mm is 0.3 mm off and goes into into[0], making 2. The mid rail finds
    // nothing alike and is appended, then the last stile goes into into[0] again, making 3. The
    // two stiles already in the target are not pooled with each other, so into[1] stays at 1.
    KV::merge_parts(into, {attributed_part(KV::PartStile, 57.15, 762.3), attributed_part(KV::PartMidRail, 76.2, 330.2),
                           attributed_part(KV::PartStile, 57.15, 762)});
    ASSERT_EQ(into.size(), 3u);
    EXPECT_EQ(into[0].quantity, 3u);
    EXPECT_EQ(into[1].quantity, 1u);
    EXPECT_EQ(into[2].type, KV::PartMidRail);
}

TEST(Assembly, MatchesOnlyLikePiecesWithTheSamePartsBothWays)
{
    const auto door = shaker_door();
    auto with_mid_rail = shaker_door();
    with_mid_rail.parts.push_back(attributed_part(KV::PartMidRail, 76.2, 330.2));
    auto reordered = shaker_door();
    // Turns rail, rail, stile, stile into stile, rail, stile, rail. Key and quantity are changed
    // too, as none of these may decide whether two pieces are alike.
    std::swap(reordered.parts[0], reordered.parts[3]);
    reordered.key = 99;
    reordered.quantity = 4;
    auto taller = shaker_door();
    taller.height_mm += 0.6;
    auto slightly_taller = shaker_door();
    slightly_taller.height_mm += 0.5;
    auto narrower = shaker_door();
    narrower.width_mm -= 0.6;
    auto drawer = shaker_door();
    drawer.type = KV::AssemblyDrawer;
    auto masked = shaker_door();
    // Parts are alike when their types share a bit, but pieces need equal types, so this mask must
    // not match a plain door.
    masked.type = KV::AssemblyDoor | KV::AssemblyDrawer;
    auto other_shape = shaker_door();
    other_shape.name = "Cathedral";
    auto reframed = shaker_door();
    reframed.attributes = {"reframe"};
    auto longer_stile = shaker_door();
    // Seen from the unchanged door, each part still finds a partner, because both of its stiles
    // match the other one at index 2. Only the way back fails, where the stile of 763 mm has no
    // like part.
    longer_stile.parts[3].w_mm += 1;

    const struct
    {
        const char* what;
        KV::Assembly other;
        bool expected;
    } cases[] = {
        {"an equal door with other key, quantity and part order", reordered, true},
        {"a door 0.5 mm taller", slightly_taller, true},
        {"a door 0.6 mm taller", taller, false},
        {"a door 0.6 mm narrower", narrower, false},
        {"a drawer", drawer, false},
        {"a type that only shares a bit", masked, false},
        {"another shape", other_shape, false},
        {"other attributes", reframed, false},
        {"one stile 1 mm longer", longer_stile, false},
        // Whichever of the two comes first, a door with a mid rail is never taken for one without.
        {"an equal door with a mid rail", with_mid_rail, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(door.matches(c.other), c.expected) << c.what;
        EXPECT_EQ(c.other.matches(door), c.expected) << c.what << " (the other way)";
    }
}

TEST(Assembly, MergeAddsQuantitiesAttributesAndParts)
{
    // A fresh assembly has no type, name or sizes but a quantity of 1, so everything can be filled
    // in and the sum below is 1 + 3 = 4.
    KV::Assembly into;
    into.parts = {attributed_part(KV::PartStile, 57.15, 762)};
    auto from = shaker_door();
    from.quantity = 3;
    from.attributes = {"sample"};
    into.merge(from);
    EXPECT_EQ(into.type, KV::AssemblyDoor);
    EXPECT_EQ(into.name, "Shaker");
    EXPECT_EQ(into.height_mm, 762.0);
    EXPECT_EQ(into.width_mm, 406.4);
    EXPECT_EQ(into.quantity, 4u);
    EXPECT_EQ(into.attributes, (std::set<std::string>{"sample"}));
    ASSERT_EQ(into.parts.size(), 2u);
    // One stile of its own and two from the door make 3. The door's quantity of 3 does not
    // multiply its part counts. The first rail is appended and the second then goes into that new
    // record.
    EXPECT_EQ(into.parts[0].quantity, 3u) << part_text(into.parts[0]);
    EXPECT_EQ(into.parts[1].type, KV::PartRail);
    EXPECT_EQ(into.parts[1].quantity, 2u) << part_text(into.parts[1]);

    // What is set stays.
    auto named = shaker_door();
    auto other = shaker_door();
    other.name = "Cathedral";
    other.height_mm = 100;
    other.type = KV::AssemblyDrawer;
    named.merge(other);
    EXPECT_EQ(named.name, "Shaker");
    EXPECT_EQ(named.height_mm, 762.0);
    EXPECT_EQ(named.type, KV::AssemblyDoor);
}

TEST(AssemblyList, LogsEveryAssemblyAndPart)
{
    KVTest::FakeOwner owner;
    KV::AssemblyList list(owner);
    list.add_assembly(17, KV::AssemblyDoor, "Shaker", 762, 406.4, {"no charge", "horizontal grain"});
    auto stile = attributed_part(KV::PartStile, 57.15, 762, {"reframe"});
    list.add_part(17, KV::AssemblyDoor, {stile, attributed_part(KV::PartRailsAndStiles, 600.5, 12345.6, {}, 120)});
    list.add_assembly(4, KV::AssemblyDrawer, "", 0, 0, {});

    // Starts capturing after the list has been filled, so that the expected lines are those of
    // log() alone.
    KVTest::LogCapture log;
    list.log();
    // The number of parts counts records, not pieces of wood: the door shows 2 although one record
    // stands for 120. Whole and fractional inches print as such, while 600.5 and 12345.6 stay in
    // millimetres. A piece without a name leaves two spaces before its key.
    const std::vector<std::string> expected = {
        "debug|number of door/drawer assemblies: 2",
        "debug|1/2: Shaker #17: type=door, quantity=1, final height=30\", final width=16\", number of parts: 2, "
        "attributes: horizontal grain, no charge",
        // Fields padded to 9 and 2 characters; longer texts are written whole.
        "debug|  -> stile      q=1   h=2 1/4\"     w=30\"        t=0\"         attribs=reframe",
        "debug|  -> rails-and-stiles  q=120  h=600.5 mm   w=12345.6 mm  t=0\"         attribs=",
        "debug|2/2:  #4: type=drawer, quantity=1, final height=0\", final width=0\", number of parts: 0, attributes: ",
    };
    EXPECT_EQ(log.lines(), expected);
}
