// The order list's search as plain code: the terms, the filter pass over loaded rows and the status
// texts.
#include <gtest/gtest.h>

#include "ListFilter.h"
#include "ListSearch.h"

namespace
{
    // A row given by its id and its filled cells as pairs of column and text; the cells left out
    // stay empty.
    struct SampleRow
    {
        const char* id;
        bool recent;
        std::vector<std::pair<int, const char*>> cells;
    };

    /// Loaded rows, newest id first, as the loader leaves them (column 40 empty).
    std::vector<KV::ListRow> fixture_rows()
    {
        const std::vector<SampleRow> samples = {
            {"9", true, {{2, "Smith & Sons"}, {15, "Red Oak"}, {8, "oak doors for smith"}}},
            {"8", true, {{2, "Oakley Ltd"}, {15, "Maple"}}},
            {"7", false, {{2, "Smith Cabinets"}, {15, "Oak"}, {7, "smithy"}}},
            {"6", true, {{2, "Jones!"}, {15, "Cherry"}}},
            {"5", false, {{2, "Brown"}, {15, "Walnut"}}},
            // "oak" split over two neighbouring cells is no match.
            {"4", true, {{3, "Bo"}, {4, "ak"}, {15, "Birch"}}},
            // One cell holding a term twice counts once.
            {"3", true, {{2, "Oak Oak"}}},
            // Texts longer than the search's blocks of 16 bytes.
            {"2", false, {{39, "averyveryverylongspecialinstruction"}}},
        };
        std::vector<KV::ListRow> rows;
        for (const auto& sample : samples)
        {
            KV::ListRow row;
            row.is_recent = sample.recent;
            // The id is an ordinary cell to the search, which is why the term "7" finds row 7.
            row.cells[1] = sample.id;
            for (const auto& [column, text] : sample.cells)
                row.cells[static_cast<std::size_t>(column)] = text;
            rows.push_back(row);
        }
        return rows;
    }

    /// "id:total" of every match, in order.
    std::string found(const KV::ListFilter& filter, const std::vector<KV::ListRow>& rows, const std::string& text,
                      bool all, bool recent)
    {
        // Starts as true, so that the check after the pass proves that find itself sets it to
        // false.
        bool stopped = true;
        // match.row is an index into the rows the filter was built from, so `rows` must be that
        // same list.
        const auto matches = filter.find(KV::list_search_terms(text), all, recent, [] { return false; }, stopped);
        EXPECT_FALSE(stopped);
        std::string out;
        for (const auto& match : matches)
            out += (out.empty() ? "" : " ") + rows[match.row].cells[1] + ":" + std::to_string(match.total);
        return out;
    }
}

TEST(ListSearchTerms, WordsWithNegationAndUpperCase)
{
    const struct
    {
        const char* text;
        // The folded text and whether the term is negated. One leading "!" is taken off as the
        // negation if something follows it; "!" alone is therefore a term to look for, and "a!b"
        // keeps its mark.
        std::vector<std::pair<std::string, bool>> terms;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"oak smith", {{"OAK", false}, {"SMITH", false}}},
        {"  oak\t\t smith\n", {{"OAK", false}, {"SMITH", false}}},
        {"Oak oak", {{"OAK", false}, {"OAK", false}}},
        {"!smith", {{"SMITH", true}}},
        {"!", {{"!", false}}},
        {"!!", {{"!", true}}},
        {"a!b", {{"A!B", false}}},
        {"Émile", {{"\xC3\x89MILE", false}}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, bool>> got;
        for (const auto& term : KV::list_search_terms(c.text))
            got.emplace_back(term.text, term.negated);
        EXPECT_EQ(got, c.terms) << '"' << c.text << '"';
    }
}

TEST(ListFilter, CountsMatchingCellsUnderEveryRuleOfTheTerms)
{
    const auto rows = fixture_rows();
    const KV::ListFilter filter(rows);
    const struct
    {
        const char* text;
        bool all;
        bool recent;
        // Totals count pairs of term and cell. For "oak smith" row 9 has 1 for "Smith & Sons", 1
        // for "Red Oak" and 2 for the comment, 4 in all. For "oak !smith" without `all` row 8 has
        // 1 for "Oakley" and 1 for the absent smith, and row 6 has 1 for the absence alone; with
        // `all` row 6 drops out, having no oak.
        const char* expected;
    } cases[] = {
        // No terms: every row, or every recent row, with a total of 0.
        {"", true, false, "9:0 8:0 7:0 6:0 5:0 4:0 3:0 2:0"},
        {"", false, true, "9:0 8:0 6:0 4:0 3:0"},
        // Both terms somewhere in the row; the total counts cells over both terms.
        {"oak smith", true, false, "9:4 7:3"},
        {"oak smith", false, false, "9:4 8:1 7:3 3:1"},
        {"oak smith", true, true, "9:4"},
        // A negated term: absent counts 1, present rejects, whatever `all` says.
        {"oak !smith", false, false, "8:2 6:1 5:1 4:1 3:2 2:1"},
        {"oak !smith", true, false, "8:2 3:2"},
        {"!smith", true, false, "8:1 6:1 5:1 4:1 3:1 2:1"},
        // A lone "!" looks for the character; "!!" is a negated "!".
        {"!", true, false, "6:1"},
        {"!!", true, false, "9:1 8:1 7:1 5:1 4:1 3:1 2:1"},
        // ASCII letters match whatever their case.
        {"OAK", true, false, "9:2 8:1 7:1 3:1"},
        {"Oak", true, false, "9:2 8:1 7:1 3:1"},
        // A repeated term counts again; with `all` a missing one rejects.
        {"oak oak", true, false, "9:4 8:2 7:2 3:2"},
        {"oak walnut", true, false, ""},
        {"oak walnut", false, false, "9:2 8:1 7:1 5:1 3:1"},
        {"bo ak", true, false, "4:2"},
        {"boak", false, false, ""},
        // Terms longer than a cell and terms matching the id.
        {"7", true, false, "7:1"},
        {"smith&sons", true, false, ""},
        // Short and long terms, and terms at the end of a row's texts.
        {"ak", true, false, "9:2 8:1 7:1 4:1 3:1"},
        {"veryverylongspecialinstruction", true, false, "2:1"},
        {"veryverylongspecialinstructions", true, false, ""},
        {"n", true, false, "9:1 7:1 6:1 5:2 2:1"},
        {"ion", true, false, "2:1"},
        {"nt", true, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(filter, rows, c.text, c.all, c.recent), c.expected)
            << '"' << c.text << "\" all=" << c.all << " recent=" << c.recent;
}

TEST(ListFilter, CopiesCarryTheTotalAndTheLoadedRowsStayAsTheyWere)
{
    auto rows = fixture_rows();
    // Set before the filter is built, on the row with id 8, to be found again in the second copy.
    rows[1].is_open = true;
    const KV::ListFilter filter(rows);
    bool stopped = false;
    const auto matches = filter.find(KV::list_search_terms("oak"), true, false, [] { return false; }, stopped);
    const auto copies = filter.copy_rows(matches);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0].cells[1], "9");
    // Column 40 of a copy carries the total, here one for "Red Oak" and one for the comment; the
    // loaded rows keep it empty, as the loop at the end checks.
    EXPECT_EQ(copies[0].cells[40], "2");
    EXPECT_EQ(copies[0].cells[8], "oak doors for smith") << "cells are copied as loaded, not folded";
    EXPECT_TRUE(copies[1].is_open);
    EXPECT_FALSE(copies[2].is_recent);
    for (const auto& row : rows)
        EXPECT_EQ(row.cells[40], "");
}

TEST(ListFilter, StopsWithinOneRowWhenAsked)
{
    const auto rows = fixture_rows();
    const KV::ListFilter filter(rows);
    int asked = 0;
    bool stopped = false;
    // The callback is asked before each row and stops the pass at its fourth call. Without terms
    // each visited row is a match, so the three matches are the rows finished before that, and
    // they are still returned.
    const auto matches = filter.find({}, true, false, [&] { return ++asked > 3; }, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(matches.size(), 3u);

    const std::vector<KV::ListRow> none;
    const KV::ListFilter empty(none);
    // `stopped` is still true from the pass above, so the check below shows that a pass over no
    // rows clears it as well.
    EXPECT_TRUE(empty.find(KV::list_search_terms("oak"), true, true, [] { return false; }, stopped).empty());
    EXPECT_FALSE(stopped);
}

TEST(ListSearchTexts, StatusWhileSearching)
{
    const struct
    {
        // `recent` picks between recent and all orders, `all` between all and any of the terms;
        // without terms the text is about loading instead.
        bool terms, all, recent;
        const char* expected;
    } cases[] = {
        {false, true, true, "Loading recent orders..."},
        {false, false, false, "Loading all orders..."},
        {true, true, true, "Searching for recent orders that contain all of the search terms."},
        {true, false, false, "Searching for all orders that contain any of the search terms."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::list_search_status(c.terms, c.all, c.recent), c.expected) << c.expected;
}

TEST(ListSearchTexts, SkippedPrefixRoundsLargeCounts)
{
    const struct
    {
        // Counts up to 74 stay exact, from 75 they go to the nearest hundred, and from 1000 to the
        // nearest thousand with a K. Halves go up: 150 gives 200 and 2500 gives 3K. 950 gives 1000
        // and not 1K, since the unit is chosen by the count before rounding.
        std::uint64_t skipped;
        // The blank at the end separates the prefix from the "Showing" text that follows it; zero
        // gives no prefix at all.
        const char* expected;
    } cases[] = {
        {0, ""},          {1, "Skipped 1. "},        {60, "Skipped 60. "},   {74, "Skipped 74. "},
        {75, "Skipped 100. "}, {149, "Skipped 100. "}, {150, "Skipped 200. "}, {949, "Skipped 900. "},
        {950, "Skipped 1000. "}, {999, "Skipped 1000. "}, {1000, "Skipped 1K. "}, {1499, "Skipped 1K. "},
        {1500, "Skipped 2K. "}, {2500, "Skipped 3K. "},   {123456, "Skipped 123K. "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::list_skipped_prefix(c.skipped), c.expected) << c.skipped;
}

TEST(ListSearchTexts, ShowingCountsAndPercentages)
{
    const struct
    {
        const char* prefix;
        // The smaller the share, the more decimals: 49 of 1000 gives 4.90%, 50 gives 5.0% and 512
        // gives 51%. Equal counts use the text with "all", so 0 of 0 needs no percentage, which
        // would be a division by zero.
        std::uint64_t shown, loaded;
        const char* expected;
    } cases[] = {
        {"", 4, 1000, "Showing 4 of 1000 orders (0.40%)."},
        {"", 64, 1000, "Showing 64 of 1000 orders (6.4%)."},
        {"", 512, 1000, "Showing 512 of 1000 orders (51%)."},
        {"", 49, 1000, "Showing 49 of 1000 orders (4.90%)."},
        {"", 50, 1000, "Showing 50 of 1000 orders (5.0%)."},
        {"", 0, 12, "Showing 0 of 12 orders (0.00%)."},
        {"", 1000, 1000, "Showing all 1000 orders."},
        {"", 0, 0, "Showing all 0 orders."},
        {"Skipped 3K. ", 5, 125, "Skipped 3K. Showing 5 of 125 orders (4.00%)."},
        {"Skipped 200. ", 125, 125, "Skipped 200. Showing all 125 orders."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::list_showing_status(c.prefix, c.shown, c.loaded), c.expected) << c.expected;
}
