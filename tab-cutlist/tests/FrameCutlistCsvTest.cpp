/*
 * Checks the chop-saw CSV that AssemblyList writes for frame parts. The tests add parts to the
 * fixture's list, export it into a string and compare the whole text, so field order, spacing and
 * the CRLF line ends are pinned. A line starts with order, item number, species, kind, rounded
 * length and rounded width, and ends with the unrounded length in inches. The species comes from
 * the global wood cache, which the fixture fills before each test and clears afterwards.
 */
#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "AssemblyList.h"
#include "FakeOwner.h"
#include "KVLookupCaches.h"
#include "LogCapture.h"
#include "VtlException.h"
#include "CutlistTestParts.h"

namespace
{
    using cutlist_test::part;

    /// An owner whose order 1234 is made of the wood type 7 "hard maple" of the lookup cache.
    class FrameCutlistCsv : public ::testing::Test
    {
    protected:
        void SetUp() override { set_wood_name("hard maple"); }
        void TearDown() override { KV::wood_types.clear(); }

        static void set_wood_name(const std::string& name)
        {
            KV::wood_types.clear();
            KV::wood_types[7].id = 7;
            KV::wood_types[7].name = name;
        }

        std::string csv() const
        {
            std::ostringstream out;
            list.export_frame_cutlist_csv(out);
            return out.str();
        }

        KVTest::FakeOwner owner;
        KV::AssemblyList list{owner};
    };

    // A numpunct facet that would turn 1250 into 1,250 and 23.5 into 23#5, so a number written
    // through the stream's own locale shows up in the text.
    struct GroupingPunct : std::numpunct<char>
    {
        char do_thousands_sep() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
        char do_decimal_point() const override { return '#'; }
    };
}

TEST_F(FrameCutlistCsv, WritesOneLinePerFramePartWithTheWorkedValues)
{
    // Length and width go through the rounding mode, the last field does not. 600.5 mm / 25.4 is
    // 23.6417 inches or 756.5 thirty-seconds, so mode 1 gives 757/32 = 23 21/32 and mode 8 gives
    // 24. The last field stays 23.6417 in both rows.
    const struct
    {
        const char* what;
        std::uint32_t type;
        double w_mm, h_mm;
        int rounding;
        const char* line;
    } cases[] = {
        {"a stile in 1/32 inch", KV::PartStile, 762, 57.15, 1, "1234, 1, HardMaple, STILE, 30, 2 1/4, 1, 30\r\n"},
        {"a rail rounded to 1/32 inch", KV::PartRail, 600.075, 57.15, 1, "1234, 1, HardMaple, RAIL, 23 5/8, 2 1/4, 1, 23.625\r\n"},
        {"a length that rounds up to 1/32 inch", KV::PartMidRail, 600.5, 57.1, 1,
         "1234, 1, HardMaple, MR, 23 21/32, 2 1/4, 1, 23.6417\r\n"},
        {"six significant digits of inches", KV::PartArchRail, 313.58, 63.5, 1,
         "1234, 1, HardMaple, ARCH, 12 11/32, 2 1/2, 1, 12.3457\r\n"},
        {"up to the next 1/2 inch", KV::PartMidStile, 600.5, 57.15, 8, "1234, 1, HardMaple, MS, 24, 2 1/2, 1, 23.6417\r\n"},
    };
    for (const auto& c : cases)
    {
        // The list is emptied so that the numbering starts again at item 1, which each expected
        // line contains.
        list.clear();
        owner.rounding = c.rounding;
        list.add_part(1, KV::AssemblyDoor, {part(c.type, c.h_mm, c.w_mm)});
        EXPECT_EQ(csv(), c.line) << c.what;
    }
}

TEST_F(FrameCutlistCsv, UnsetRoundingWritesTheLengthsAsTheyAre)
{
    // Without CutlistRounding the owner gives mode 0: the formatter sees the raw lengths.
    owner.rounding = 0;
    list.add_part(1, KV::AssemblyDoor, {part(KV::PartStile, 57.1, 600.5)});
    const std::string expected = "1234, 1, HardMaple, STILE, " + owner.format_length_rounded(600.5, 0) + ", "
                                 + owner.format_length_rounded(57.1, 0) + ", 1, 23.6417\r\n";
    EXPECT_EQ(csv(), expected);
    // Guards against both sides being rounded alike: 23 21/32 is what mode 1 makes of 600.5 mm.
    EXPECT_EQ(expected.find("23 21/32"), std::string::npos) << expected;
}

TEST_F(FrameCutlistCsv, NumbersItemsByAssemblyAndOrdersPartsByKind)
{
    // A slab door without frame parts uses up item 1.
    list.add_assembly(3, KV::AssemblyDoor, "Slab", 762, 406.4, {});
    list.add_part(3, KV::AssemblyDoor, {part(KV::PartPanel, 762, 406.4)});
    // The builders add the parts in their own order; panels, masks and mixed flags are never cut.
    list.add_part(8, KV::AssemblyDoor,
                  {part(KV::PartStile, 57.15, 762), part(KV::PartRail, 57.15, 330.2), part(KV::PartMidStile, 57.15, 200),
                   part(KV::PartPanel, 300, 300), part(KV::PartRailsAndStiles, 57.15, 100), part(KV::PartMidRail, 76.2, 330.2),
                   part(KV::PartArchRail, 101.6, 330.2), part(KV::PartRail, 63.5, 330.2), part(KV::PartStile, 57.15, 755),
                   part(KV::PartRail | KV::PartStile, 57.15, 100)});
    // A drawer with the door's frame: its own item number, nothing pooled.
    list.add_part(8, KV::AssemblyDrawer, {part(KV::PartStile, 57.15, 762)});

    // Kinds come out as ARCH, RAIL, MR, STILE, MS although they were added in another order.
    // Within a kind the added order stays here, so the 30 inch stile precedes the 755 mm one. Key
    // 8 is used twice, but its door and its drawer count as separate items 2 and 3.
    const std::string expected = "1234, 2, HardMaple, ARCH, 13, 4, 1, 13\r\n"
                                 "1234, 2, HardMaple, RAIL, 13, 2 1/4, 1, 13\r\n"
                                 "1234, 2, HardMaple, RAIL, 13, 2 1/2, 1, 13\r\n"
                                 "1234, 2, HardMaple, MR, 13, 3, 1, 13\r\n"
                                 "1234, 2, HardMaple, STILE, 30, 2 1/4, 1, 30\r\n"
                                 "1234, 2, HardMaple, STILE, 29 23/32, 2 1/4, 1, 29.7244\r\n"
                                 "1234, 2, HardMaple, MS, 7 7/8, 2 1/4, 1, 7.87402\r\n"
                                 "1234, 3, HardMaple, STILE, 30, 2 1/4, 1, 30\r\n";
    EXPECT_EQ(csv(), expected);
}

TEST_F(FrameCutlistCsv, EqualDoorsGetALineGroupEach)
{
    // Two doors with the same parts but different keys stay two items: their pieces are not merged
    // into one line, and the item numbers 1 and 2 are not the keys.
    for (std::uint64_t key : {11, 12})
        list.add_part(key, KV::AssemblyDoor, {part(KV::PartRail, 57.15, 330.2), part(KV::PartStile, 57.15, 762)});
    EXPECT_EQ(csv(), "1234, 1, HardMaple, RAIL, 13, 2 1/4, 1, 13\r\n"
                     "1234, 1, HardMaple, STILE, 30, 2 1/4, 1, 30\r\n"
                     "1234, 2, HardMaple, RAIL, 13, 2 1/4, 1, 13\r\n"
                     "1234, 2, HardMaple, STILE, 30, 2 1/4, 1, 30\r\n");
}

TEST_F(FrameCutlistCsv, WritesNothingWithoutFrameParts)
{
    KVTest::LogCapture log;
    EXPECT_EQ(csv(), "") << "an empty list";
    list.add_part(1, KV::AssemblyDoor, {part(KV::PartPanel, 600, 400)});
    list.add_part(2, KV::AssemblyDrawer, {part(KV::PartPanel, 100, 400)});
    EXPECT_EQ(csv(), "") << "panels only";
    // Two exports ran while the log was captured, so each message is expected twice: an export
    // that writes nothing still logs its begin and its end.
    EXPECT_EQ(log.count("info|begin exporting frame cutlist to csv"), 2);
    EXPECT_EQ(log.count("info|finish exporting frame cutlist to csv"), 2);
}

TEST_F(FrameCutlistCsv, KeepsItsFormatWhateverTheStreamsLocaleAndWritesNullForANewOrder)
{
    owner.order_id = 0;
    list.add_part(1, KV::AssemblyDoor, {part(KV::PartStile, 57.15, 31750)});
    std::ostringstream out;
    // The locale takes ownership of the facet and deletes it, since numpunct is created here with
    // a reference count of 0.
    out.imbue(std::locale(std::locale::classic(), new GroupingPunct));
    list.export_frame_cutlist_csv(out);
    EXPECT_EQ(out.str(), "NULL, 1, HardMaple, STILE, 1250, 2 1/4, 1, 1250\r\n");

    owner.order_id = 1234567;
    // This empties the text only; the stream keeps the imbued locale, under which 1234567 could
    // come out as 1,234,567.
    out.str("");
    list.export_frame_cutlist_csv(out);
    EXPECT_EQ(out.str(), "1234567, 1, HardMaple, STILE, 1250, 2 1/4, 1, 1250\r\n");
}

TEST_F(FrameCutlistCsv, TheSpeciesIsTheLabelOfTheWoodsBaseLettersAndEmptyWithoutOne)
{
    list.add_part(1, KV::AssemblyDoor, {part(KV::PartStile, 57.15, 762)});
    const struct
    {
        const char* what;
        const char* wood_name; // null: the order's wood type is not in the cache
        std::uint64_t wood_id;
        const char* species;
        const char* warning; // the start of the warning, none when null
    } cases[] = {
        {"accented letters", "Érable ôté", 7, "ErableOte", nullptr},
        {"letters of more than one base letter", "cœur de chêne œuvré", 7, "CoeurDeCheneOeuvre", nullptr},
        {"letters of other scripts are left out", "Kaya 榧 Tōnoko", 7, "KayaTonoko", nullptr},
        {"no wood type", nullptr, 0, "", "warning|1234: chop-saw lines: the order has no wood type; "},
        {"an unknown wood type", nullptr, 7, "", "warning|1234: chop-saw lines: wood type #7 is unknown; "},
        {"a name of punctuation only", "- / -", 7, "",
         "warning|1234: chop-saw lines: the wood type \"- / -\" makes no label; "},
    };
    for (const auto& c : cases)
    {
        // Removes the fixture's maple entry too, so that the rows with a null name really run
        // without a cached wood.
        KV::wood_types.clear();
        if (c.wood_name)
            set_wood_name(c.wood_name);
        owner.wood_types_id = c.wood_id;
        KVTest::LogCapture log;
        EXPECT_EQ(csv(), std::string("1234, 1, ") + c.species + ", STILE, 30, 2 1/4, 1, 30\r\n") << c.what;
        const auto warnings = log.starting_with("warning|");
        if (c.warning == nullptr)
            EXPECT_TRUE(warnings.empty()) << c.what << "\n" << log.text();
        else
        {
            ASSERT_EQ(warnings.size(), 1u) << c.what << "\n" << log.text();
            // rfind with position 0 can match only at the start, so this is a starts-with check;
            // the rest of the message is left open.
            EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << c.what << ": " << warnings[0];
        }
        // Looking up a missing id with operator[] would insert an empty entry, and this count
        // would then be 1 instead of 0.
        EXPECT_EQ(KV::wood_types.count(c.wood_id), c.wood_name ? 1u : 0u) << c.what << ": the cache is only read";
    }
}
