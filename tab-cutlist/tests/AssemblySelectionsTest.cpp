// The simplification of the assembly list, the part selections, the height groups and the sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "AssemblyList.h"
#include "FakeOwner.h"
#include "CutlistTestParts.h"

namespace
{
    using cutlist_test::assembly;
    using cutlist_test::part;

    // Joins the parts into one line for failure messages, with the thickness left out because
    // these tests never set it.
    std::string describe(const std::vector<KV::AssemblyPart>& parts)
    {
        std::string text;
        for (const auto& p : parts)
            text += KV::part_type_code(p.type) + " q" + std::to_string(p.quantity) + " " + std::to_string(p.h_mm) + "x"
                    + std::to_string(p.w_mm) + " {" + KV::attributes_to_text(p.attributes) + "} ";
        return text;
    }
}

TEST(AssemblySimplification, LikePiecesBecomeOneWithACountAndLikePartsArePooled)
{
    std::vector<KV::Assembly> doors;
    // The comparison with 3 yields 0 or 1, so only the third door gets a second stile 0.3 mm
    // wider. That is within 0.529 mm, and all four doors still count as alike.
    for (std::uint64_t key = 1; key <= 4; ++key)
        doors.push_back(assembly(key, KV::AssemblyDoor, "Shaker",
                                 {part(KV::PartStile, 60.325, 765.175), part(KV::PartStile, 60.325 + 0.3 * (key == 3), 765.175)}));
    const auto simplified = KV::AssemblyList::simplify_assemblies(doors);
    ASSERT_EQ(simplified.size(), 1u);
    EXPECT_EQ(simplified[0].quantity, 4u);
    ASSERT_EQ(simplified[0].parts.size(), 1u) << describe(simplified[0].parts);
    // Four doors with two stiles each give 8. After simplification a part's count covers all the
    // pieces its record stands for, not one door.
    EXPECT_EQ(simplified[0].parts[0].quantity, 8u);

    // A different attribute set keeps a piece apart; so does a piece with a part the other lacks.
    auto reframed = doors[1];
    reframed.attributes = {"reframe"};
    auto with_mid_rail = doors[2];
    with_mid_rail.parts.push_back(part(KV::PartMidRail, 60.325, 369.8875));
    // The pieces differ from each other only in an attribute or an additional part, and each of
    // these alone is enough to keep them apart.
    const auto three = KV::AssemblyList::simplify_assemblies({doors[0], reframed, with_mid_rail});
    EXPECT_EQ(three.size(), 3u);
}

TEST(AssemblySimplification, PartsCombineOnlyWhenTypesAreEqualAndSizesWithinAFortyEighth)
{
    // Pooling is stricter than the like-part test: a rail and an arch rail of equal size keep
    // separate records. The wider rail is 57.8 - 57.15 = 0.65 mm off, beyond the 0.529 mm allowed.
    const struct
    {
        const char* name;
        KV::AssemblyPart second;
        std::size_t records;
    } cases[] = {
        {"equal rails", part(KV::PartRail, 57.15, 330.2), 1},
        {"0.5 mm longer", part(KV::PartRail, 57.15, 330.7), 1},
        {"0.6 mm longer", part(KV::PartRail, 57.15, 330.8), 2},
        {"an arch rail of equal size", part(KV::PartArchRail, 57.15, 330.2), 2},
        {"a rail with an attribute", part(KV::PartRail, 57.15, 330.2, 1, {"Cathedral"}), 2},
        {"a wider rail", part(KV::PartRail, 57.8, 330.2), 2},
    };
    for (const auto& c : cases)
    {
        const auto simplified = KV::AssemblyList::simplify_assemblies(
            {assembly(1, KV::AssemblyDoor, "Shaker", {part(KV::PartRail, 57.15, 330.2), c.second})});
        ASSERT_EQ(simplified.size(), 1u) << c.name;
        EXPECT_EQ(simplified[0].parts.size(), c.records) << c.name << ": " << describe(simplified[0].parts);
    }
    // A count that a part already carries must survive even when there is nothing to combine it
    // with.
    const auto single = KV::AssemblyList::simplify_assemblies({assembly(1, KV::AssemblyDoor, "S", {part(KV::PartRail, 1, 2, 3)})});
    EXPECT_EQ(single[0].parts[0].quantity, 3u);
}

TEST(PartSelections, MasksKeyPhrasesAndAttachedAttributes)
{
    const std::vector<KV::Assembly> list = {
        assembly(1, KV::AssemblyDoor, "Shaker", {part(KV::PartStile, 57.15, 700), part(KV::PartPanel, 600, 300)},
                 {"2 panels high", "No charge"}),
        assembly(2, KV::AssemblyDrawer, "Slab", {part(KV::PartRail, 57.15, 400), part(KV::PartMidRail, 57.15, 380)}),
    };
    // A piece's attributes are handed on to its selected parts, except those containing one of
    // these phrases. "2 panels high" contains "panels high" and is left off.
    const std::set<std::string> phrases = {"panels high", "no charge"};

    const auto frames = KV::AssemblyList::select_parts(list, "", KV::PartRailsAndStiles, phrases);
    // The stile comes from the door, the rail and mid rail from the drawer, as an empty name
    // selects from every section. All are 57.15 high, so the longest, the stile of 700 mm, is at
    // index 0.
    ASSERT_EQ(frames.size(), 3u) << describe(frames);
    for (const auto& p : frames)
        EXPECT_NE(p.type, KV::PartPanel);
    // The stile keeps "No charge" (the search is case-sensitive) but not "2 panels high".
    EXPECT_EQ(frames[0].attributes, std::set<std::string>{"No charge"}) << describe(frames);

    const auto panels = KV::AssemblyList::select_parts(list, "", KV::PartPanel, phrases);
    ASSERT_EQ(panels.size(), 1u);
    // The name limits the selection to one section, and the only panel belongs to "Shaker".
    EXPECT_EQ(KV::AssemblyList::select_parts(list, "Slab", KV::PartPanel, phrases).size(), 0u);
    EXPECT_EQ(KV::AssemblyList::select_parts(list, "Slab", KV::PartRailsAndStiles, phrases).size(), 2u);
}

TEST(PartSelections, SortingGroupsHeightsThatChainWithinTheTolerance)
{
    // 57.15, 63.5 and 57.15: the taller first, the two 57.15 parts longer first.
    auto sorted = KV::AssemblyList::select_parts(
        {assembly(1, KV::AssemblyDoor, "A",
                  {part(KV::PartStile, 57.15, 500), part(KV::PartStile, 63.5, 400), part(KV::PartStile, 57.15, 700)})},
        "", KV::PartRailsAndStiles, {});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].h_mm, 63.5);
    EXPECT_EQ(sorted[1].w_mm, 700);
    EXPECT_EQ(sorted[2].w_mm, 500);

    // A chain 100.0, 100.4, 100.8, ... in which neighbours are alike but the ends are not: every
    // shuffle sorts to the same order, each height lands in exactly one group, and the groups are at
    // least 1/48" apart.
    std::vector<KV::AssemblyPart> chain;
    // Ten heights from 100.0 to 103.6 and seven lengths from 300 to 342 mix over 40 parts, so most
    // heights occur with several lengths. Since 100.0 is like 100.4 and 100.4 like 100.8, but
    // 100.0 is not like 100.8, comparing heights pair by pair within the tolerance would give no
    // valid sort order.
    for (int i = 0; i < 40; ++i)
        chain.push_back(part(KV::PartStile, 100.0 + 0.4 * (i % 10), 300.0 + 7 * (i % 7)));
    auto reference = chain;
    KV::AssemblyList::sort_parts(reference);
    // A fixed seed keeps the 20 shuffles the same from run to run, so a failing round can be
    // repeated.
    std::mt19937 random(29);
    for (int round = 0; round < 20; ++round)
    {
        auto shuffled = chain;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        KV::AssemblyList::sort_parts(shuffled);
        ASSERT_EQ(shuffled.size(), reference.size());
        for (std::size_t i = 0; i < shuffled.size(); ++i)
        {
            EXPECT_EQ(shuffled[i].h_mm, reference[i].h_mm) << "round " << round << " position " << i;
            EXPECT_EQ(shuffled[i].w_mm, reference[i].w_mm) << "round " << round << " position " << i;
        }
    }
    const auto groups = KV::AssemblyList::group_heights(chain);
    // Joining every neighbour in the chain would leave a single group, so at least two show that
    // the chain is cut.
    ASSERT_GE(groups.size(), 2u);
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_GE(groups[i - 1] - groups[i], 0.5291666666666667);
    std::size_t previous = 0;
    for (const auto& p : reference)
    {
        // The result is an index into groups, which run from tall to short. An index equal to the
        // size would name no group, and the sorted parts must never step back to an earlier one.
        const auto group = KV::AssemblyList::height_group_of(groups, p.h_mm);
        ASSERT_LT(group, groups.size()) << p.h_mm;
        EXPECT_GE(group, previous) << "groups come in order";
        previous = group;
        // A height would also fit another group if it lay at or less than 1/48" below that group's
        // value. None may, or the same part could be counted under two heights.
        for (std::size_t other = 0; other < groups.size(); ++other)
        {
            if (other != group)
            {
                EXPECT_FALSE(p.h_mm <= groups[other] && groups[other] - p.h_mm < 0.5291666666666667) << p.h_mm;
            }
        }
    }

    // collect_heights stays exact; the groups join heights closer than 1/48".
    const std::vector<KV::AssemblyPart> near = {part(KV::PartPanel, 300.0, 1), part(KV::PartPanel, 300.2, 1)};
    EXPECT_EQ(KV::AssemblyList::collect_heights(near), (std::set<double>{300.0, 300.2}));
    // The taller of the two heights stands for the group, so 300.0 is found by looking upwards to
    // 300.2.
    EXPECT_EQ(KV::AssemblyList::group_heights(near), (std::vector<double>{300.2}));
}

TEST(PartSelections, CutlistPartsPoolEqualPartsOfAllPieces)
{
    const std::vector<KV::Assembly> list = {
        assembly(1, KV::AssemblyDoor, "A", {part(KV::PartStile, 57.15, 774.7, 2)}),
        assembly(2, KV::AssemblyDrawer, "B", {part(KV::PartStile, 57.15, 774.7, 3), part(KV::PartRail, 57.15, 774.7)}),
    };
    const auto pooled = KV::AssemblyList::get_cutlist_parts(list, "", KV::PartRailsAndStiles, {});
    ASSERT_EQ(pooled.size(), 2u) << describe(pooled);
    EXPECT_EQ(pooled[0].type, KV::PartStile);
    // Pooling crosses the border between pieces: 2 stiles from the door and 3 from the drawer make
    // 5. The rail has the same size but stays a record of its own.
    EXPECT_EQ(pooled[0].quantity, 5u);
}

TEST(AssemblySections, NamesTypesAndSectionsOfTheList)
{
    KVTest::FakeOwner owner;
    KV::AssemblyList list(owner);
    list.add_assembly(1, KV::AssemblyDoor, "A", 1, 1, {});
    list.add_assembly(2, KV::AssemblyDoor, "B", 1, 1, {});
    list.add_assembly(3, KV::AssemblyDoor, "A", 1, 1, {});
    list.add_assembly(1, KV::AssemblyDrawer, "A", 1, 1, {});
    // "A" is used by three pieces and appears once. The type found by name is that of the first
    // such piece, a door, and an unknown name gives 0.
    EXPECT_EQ(list.get_section_names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(list.get_section_type("A"), KV::AssemblyDoor);
    EXPECT_EQ(list.get_section_type("C"), 0u);
    const auto sections = list.get_sections();
    // A section is a name together with a type, so the drawer called "A" adds a third one that the
    // list of names cannot show.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_TRUE((sections[0] == KV::AssemblySection{"A", KV::AssemblyDoor}));
    EXPECT_TRUE((sections[1] == KV::AssemblySection{"B", KV::AssemblyDoor}));
    EXPECT_TRUE((sections[2] == KV::AssemblySection{"A", KV::AssemblyDrawer}));
}
