#include <gtest/gtest.h>

#include <map>

#include "KVLookupCaches.h"
#include "KVNameMatching.h"

namespace
{
    using Cache = std::map<std::uint64_t, KV::IdNameRec>;

    Cache make_cache(std::initializer_list<std::pair<std::uint64_t, const char*>> rows)
    {
        Cache cache;
        for (const auto& [id, name] : rows)
        {
            cache[id].id = id;
            cache[id].name = name;
        }
        return cache;
    }

    std::string describe(const Cache& cache)
    {
        std::string text;
        for (const auto& [id, record] : cache)
            text += " " + std::to_string(id) + "='" + record.name + "'";
        return text;
    }
}

TEST(NameMatching, PicksTheBestRecordByItsRules)
{
    const struct
    {
        const char* wanted;
        Cache cache;
        const char* fallback;
        std::uint64_t expected;
    } cases[] = {
        // The first near-perfect match in id order ends the walk before a later exact one.
        {"Eastern Maple", make_cache({{3, "Maple Eastern"}, {7, "Eastern Maple"}}), "", 3},
        {"Eastern Maple", make_cache({{3, "Hard Maple"}, {7, "Eastern Maple"}}), "", 7},
        // Labels upper-case only the first letter: same word lists.
        {"eastern maple", make_cache({{2, "Soft Maple"}, {5, "Eastern Maple"}}), "", 5},
        {"EASTERN MAPLE", make_cache({{5, "Eastern Maple"}}), "", 5},
        // Equal factors: the lowest id wins; a higher factor later replaces the best.
        {"Maple", make_cache({{4, "Hard Maple"}, {9, "Soft Maple"}}), "", 4},
        {"Oak", make_cache({{2, "Red Oak Rift Cut"}, {5, "White Oak"}}), "", 5},
        // A word matches as a lower-case substring of the whole name.
        {"map", make_cache({{1, "Cherry"}, {2, "Maple"}}), "", 2},
        // An empty name matches only an empty or blank one, else the fallback, else nothing.
        {"", make_cache({{1, "Oak"}, {2, "  "}}), "", 2},
        {"", make_cache({{1, "Oak"}, {2, "Eastern Maple"}}), "Eastern Maple", 2},
        {"", make_cache({{1, "Oak"}}), "", 0},
        // Nothing matches: the fallback's best match, or 0 when it has none either.
        {"Zebrawood", make_cache({{1, "Oak"}, {6, "Contractor PST"}}), "Contractor PST", 6},
        {"Zebrawood", make_cache({{1, "Oak"}}), "Contractor", 0},
        {"Zebrawood", make_cache({{1, "Oak"}}), "", 0},
        // A lone "&" or "-" in the wanted name is ignored rather than failing on every keystroke,
        // and it matches nothing by itself.
        {"Smith & Sons", make_cache({{1, "Jones"}, {2, "Smith Sons Ltd"}}), "", 2},
        {"Smith - Sons", make_cache({{1, "Smith Sons"}, {2, "Smith & Sons"}}), "", 1},
        {"Smith & Sons", make_cache({{1, "Jones"}, {2, "Smith & Sons"}}), "", 2},
        {"Smith & Sons", make_cache({{1, "Oak"}, {2, "Jones"}}), "", 0},
        {"&", make_cache({{1, "Oak"}, {4, "Contractor PST"}}), "Contractor PST", 4},
        // The same kind of word in a candidate's name is an empty word of its list.
        {"Smith Sons", make_cache({{1, "Jones"}, {2, "Smith & Sons"}}), "", 2},
    };

    for (const auto& c : cases)
    {
        std::uint64_t found = 99;
        EXPECT_NO_THROW(found = KV::find_best_match_id(c.wanted, c.cache, c.fallback));
        EXPECT_EQ(found, c.expected) << "wanted '" << c.wanted << "' fallback '" << c.fallback << "' in" << describe(c.cache);
    }
}

TEST(NameMatching, FactorCountsMatchedWordsAgainstBothLists)
{
    using KV::name_matching::match_factor;
    using KV::name_matching::word_list;

    const struct
    {
        const char* wanted;
        const char* candidate;
        double expected;
    } cases[] = {
        {"EASTERN MAPLE", "Eastern Maple", 2.0 / 6.0},
        {"Maple", "Hard Maple", 1.0 / 4.0},
        {"Smith Sons", "Smith & Sons", 2.0 / 7.0},
        {"Smith & Sons", "Smith Sons Ltd", 2.0 / 7.0},
        {"Walnut", "Cherry", 0.0},
        {"", "Cherry", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(match_factor(word_list(c.wanted, false), word_list(c.candidate, true), c.candidate), c.expected, 1e-12)
            << c.wanted << " against " << c.candidate;

    EXPECT_EQ(word_list("smith  &  sons (ltd)", true), (std::vector<std::string>{"", "Ltd", "Smith", "Sons"}));
    EXPECT_EQ(word_list("smith  &  sons (ltd)", false), (std::vector<std::string>{"Ltd", "Smith", "Sons"}));
}

// The six lookups, each bound to its cache and fallback name.
class NameLookups : public ::testing::Test
{
protected:
    void SetUp() override { KV::clear_lookup_caches(); }
    void TearDown() override { KV::clear_lookup_caches(); }
};

TEST_F(NameLookups, EachUsesItsCacheAndFallback)
{
    KV::customers[10].name = "Acme Cabinets";
    KV::customers[12].name = "Contractor PST";
    KV::wood_types[3].name = "Red Oak";
    KV::wood_types[8].name = "Eastern Maple";
    KV::finish_types[4].name = "Clear Lacquer";
    KV::finish_types[6].name = "Unfinished GC";
    KV::finish_details[2].name = "Glaze";
    KV::misc_items[5].name = "Soft-close hinge";
    KV::profiles[7].name = "3 mm Wood Edge";

    const struct
    {
        const char* what;
        std::uint64_t (*lookup)(const std::string&);
        const char* name;
        std::uint64_t expected;
    } cases[] = {
        {"customer", KV::find_customer_id, "acme", 10},
        {"customer", KV::find_customer_id, "Zebra Homes", 12},
        {"wood type", KV::find_wood_type_id, "oak", 3},
        {"wood type", KV::find_wood_type_id, "Zebrawood", 8},
        {"finish type", KV::find_finish_type_id, "lacquer", 4},
        {"finish type", KV::find_finish_type_id, "Stain", 6},
        {"finish detail", KV::find_finish_detail_id, "glaze", 2},
        {"finish detail", KV::find_finish_detail_id, "Distressed", 0},
        {"misc item", KV::find_misc_item_id, "hinge", 5},
        {"misc item", KV::find_misc_item_id, "Knob", 0},
        {"profile", KV::find_profile_id, "3 mm", 7},
        {"profile", KV::find_profile_id, "Solid", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lookup(c.name), c.expected) << c.what << " '" << c.name << "'";
}
