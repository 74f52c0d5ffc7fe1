// What plywood and solids share without a window: the order of groups keyed by width and type, the
// step of the width editor and the sprayed area of a part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVUtilities.h"
#include "VtlMeasurement.h"
#include "WidthTypeRules.h"

using namespace KV;

// Each expected order lists indexes into the case's groups in showing order, not the place each
// group gets: {2, 0, 1} shows groups[2] first, then groups[0] and groups[1].
TEST(WidthTypeRules, GroupsFollowTheTypeListThenWidthUnknownTypesAndNewGroupsLast)
{
    const std::vector<std::string> types = {"1/4\"", "5/8\"", "3/4\""};
    struct
    {
        const char* what;
        std::vector<WidthTypeKey> groups;
        std::vector<std::size_t> order;
    } cases[] = {
        {"types in list order, each widest first",
         {{300, "3/4\""}, {200, "5/8\""}, {600, "5/8\""}, {100, "1/4\""}},
         {3, 2, 1, 0}},
        {"equal width and type keep their order",
         {{300, "5/8\""}, {300, "5/8\""}, {300, "1/4\""}},
         {2, 0, 1}},
        {"a new group (width 0) comes last even of the first type",
         {{0, "1/4\""}, {300, "3/4\""}},
         {1, 0}},
        {"an unknown type is kept after the known ones, before width 0",
         {{0, "5/8\""}, {300, "9/8\""}, {100, "3/4\""}, {500, "2\""}},
         {2, 1, 3, 0}},
        {"widths compare exactly: 609.6 and 609.9 are two widths",
         {{609.6, "5/8\""}, {609.9, "5/8\""}},
         {1, 0}},
    };
    // Comparing the whole vector also proves that no group is dropped or listed twice, whatever
    // its type or width.
    for (const auto& c : cases)
        EXPECT_EQ(width_type_order(c.groups, types), c.order) << c.what;
    // The first mention of a type sets its place: the 5/8" group stays ahead of the 1/4" one
    // although 5/8" is listed again after it, and the result still has two entries.
    EXPECT_EQ(width_type_order({{300, "5/8\""}, {100, "1/4\""}}, {"5/8\"", "1/4\"", "5/8\""}),
              (std::vector<std::size_t>{0, 1}))
        << "a type named twice places its groups once";
    EXPECT_EQ(width_type_title("24\"", "5/8\""), "24\" @ 5/8\"");
}

TEST(WidthTypeRules, WidthEditorTakesALengthAtOnceInItsNormalForm)
{
    const WidthEditStep none = width_edit_step("abc");
    EXPECT_FALSE(none.is_length) << "a text that is no length opens the call-out again";

    for (const char* typed : {"24", "3 1/2", "3 1/2\"", "89 mm"})
    {
        const WidthEditStep step = width_edit_step(typed);
        EXPECT_TRUE(step.is_length) << typed << " is taken with the Return that closed the call-out";
        EXPECT_EQ(step.normal, Vtl::normalizeMeasurement(typed)) << typed;
        // Feeding the normal form back in must change nothing, so a width that is opened and
        // closed again unedited keeps its text.
        EXPECT_EQ(width_edit_step(step.normal).normal, step.normal) << "the normal form of " << typed << " is kept";
    }
}

TEST(WidthTypeRules, SprayedFacesAndWrapWidthsByTheSprayText)
{
    const double foot = mm2_per_square_foot;
    struct
    {
        const char* spray;
        // Faces times parts: S2S gives 2 x 3 = 6, and "S1S S2S" adds both marks, (1 + 2) x 3 = 9.
        double faces;  // in square feet, for 3 parts of one square foot
        // Wraps add up in the same way: 2" and 4" make 6 x 25.4 = 152.4 mm, whatever the number of
        // parts.
        double wrap_mm;
    } cases[] = {
        {"S1S", 3, 0},
        {"S2S", 6, 0},
        {"none", 0, 0},
        {"see detail", 0, 0},
        {"S1S + wrap 1\"", 3, 25.4},
        {"S1S + wrap 2\"", 3, 50.8},
        {"S1S + wrap 3\"", 3, 76.2},
        {"S1S + wrap 4\"", 3, 101.6},
        {"wrap 2\" wrap 4\"", 0, 152.4},
        {"S1S S2S", 9, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(sprayed_faces_mm2(c.spray, foot, 3), c.faces * foot) << c.spray;
        EXPECT_DOUBLE_EQ(wrap_width_mm(c.spray), c.wrap_mm) << c.spray;
    }
    EXPECT_EQ(mm2_to_square_feet(2 * foot), 2.0);
    // The conversion rounds to two decimals, so 1.234 comes back as 1.23.
    EXPECT_EQ(mm2_to_square_feet(foot * 1.234), 1.23);

    // Thickness is the key, so the two adds of 19.05 share one entry: 1.004 x 2 + 1.004 x 1 =
    // 3.012 over 3 pieces. Rounding each add first would give 3.00.
    ThicknessTotals totals;
    totals.add(19.05, 1.004, 2);
    totals.add(15.875, 2.5, 1);
    totals.add(19.05, 1.004, 1);
    ASSERT_EQ(totals.by_thickness.size(), 2u);
    EXPECT_EQ(totals.by_thickness.begin()->first, 15.875) << "thinnest first";
    EXPECT_DOUBLE_EQ(totals.by_thickness.at(19.05).square_feet, 3.012) << "not rounded while adding";
    EXPECT_EQ(totals.by_thickness.at(19.05).pieces, 3u);
}
