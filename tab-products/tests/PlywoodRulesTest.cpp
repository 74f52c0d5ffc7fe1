// The plywood tab's rules without a window: every code typed after a length, what typing them does to
// a line, the summary under a row and the merge of stored lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlywoodRules.h"

using namespace KV;

// A code maps to the field it sets and to the text stored there, which can differ from what was
// typed: 1L1W is stored with a space, 2L2W becomes "all", and S1 and S1S give the same spray. A
// digit after S1 or S1S is the wrap in inches.
TEST(PlywoodRules, EveryTypedCodeInAnyCase)
{
    struct
    {
        const char* word;
        PlywoodCode::Field field;
        const char* value;
    } codes[] = {
        {"TN", PlywoodCode::tape, "none"},
        {"TA", PlywoodCode::tape, "all"},
        {"1L", PlywoodCode::tape, "1L"},
        {"2L", PlywoodCode::tape, "2L"},
        {"1W", PlywoodCode::tape, "1W"},
        {"2W", PlywoodCode::tape, "2W"},
        {"1L1W", PlywoodCode::tape, "1L 1W"},
        {"1L2W", PlywoodCode::tape, "1L 2W"},
        {"2L1W", PlywoodCode::tape, "2L 1W"},
        {"2L2W", PlywoodCode::tape, "all"},
        {"SN", PlywoodCode::spray, "none"},
        {"S1", PlywoodCode::spray, "S1S"},
        {"S1S", PlywoodCode::spray, "S1S"},
        {"S2", PlywoodCode::spray, "S2S"},
        {"S2S", PlywoodCode::spray, "S2S"},
        {"S11", PlywoodCode::spray, "S1S + wrap 1\""},
        {"S1S1", PlywoodCode::spray, "S1S + wrap 1\""},
        {"S12", PlywoodCode::spray, "S1S + wrap 2\""},
        {"S1S2", PlywoodCode::spray, "S1S + wrap 2\""},
        {"S13", PlywoodCode::spray, "S1S + wrap 3\""},
        {"S1S3", PlywoodCode::spray, "S1S + wrap 3\""},
        {"S14", PlywoodCode::spray, "S1S + wrap 4\""},
        {"S1S4", PlywoodCode::spray, "S1S + wrap 4\""},
        {"tn", PlywoodCode::tape, "none"},
        {"s1s2", PlywoodCode::spray, "S1S + wrap 2\""},
        {"2l1w", PlywoodCode::tape, "2L 1W"},
    };
    for (const auto& c : codes)
    {
        const auto code = plywood_code(c.word);
        // Stops the test at an unknown code, because reading through an empty optional below would
        // be undefined.
        ASSERT_TRUE(code.has_value()) << c.word;
        EXPECT_EQ(code->field, c.field) << c.word;
        EXPECT_EQ(code->value, c.value) << c.word;
    }
    // The stored form "1L 1W" is not itself a code, because of its space. Unfinished codes such as
    // T and S1S+ are refused rather than matched by their beginning.
    for (const char* word : {"XY", "", "S5", "T", "1L 1W", "S1S+", "3L"})
        EXPECT_FALSE(plywood_code(word).has_value()) << word;
}

// A line without details first takes the tab's tape and spray, then the words are applied in the
// order typed, so a later code overwrites an earlier one for the same field. Words that are no
// code come back in their typed order and do not stop the others.
TEST(PlywoodRules, CodesGiveTheLineDetailsFromTheTabAndSetTheirFields)
{
    struct
    {
        const char* what;
        // When true, the line starts with its own tape, spray and comment, and the tab's values
        // must not replace them.
        bool had_detail;
        std::vector<std::string> words;
        const char* tape;
        const char* spray;
        std::vector<std::string> unknown;
    } cases[] = {
        {"tape and spray", false, {"1L1W", "S12"}, "1L 1W", "S1S + wrap 2\"", {}},
        {"the last code of a field wins", false, {"TN", "S1", "2W", "S2S"}, "2W", "S2S", {}},
        {"a spray alone keeps the tab's tape", false, {"S1S1"}, "1L", "S1S + wrap 1\"", {}},
        {"an unknown word still gives details", false, {"XY"}, "1L", "see detail", {"XY"}},
        {"unknown words beside known ones", false, {"XY", "ta", "ZZ"}, "all", "see detail", {"XY", "ZZ"}},
        {"a line with details keeps its others", true, {"S2"}, "2L 1W", "S2S", {}},
    };
    for (const auto& c : cases)
    {
        // A fresh line for each case, so details given by one case do not reach the next.
        PlywoodRec line;
        if (c.had_detail)
        {
            line.has_detail = true;
            line.detail.tape_type = "2L 1W";
            line.detail.spray_type = "none";
            line.detail.detail_comment = "keep";
        }
        // The tab's values, 1L and "see detail", differ from the details set above, so the checks
        // can tell which source a field came from.
        EXPECT_EQ(apply_plywood_codes(line, c.words, "1L", "see detail"), c.unknown) << c.what;
        EXPECT_TRUE(line.has_detail) << c.what;
        EXPECT_EQ(line.detail.tape_type, c.tape) << c.what;
        EXPECT_EQ(line.detail.spray_type, c.spray) << c.what;
        // Codes do not touch the comment: an existing one stays, and newly given details start
        // with an empty one.
        EXPECT_EQ(line.detail.detail_comment, c.had_detail ? "keep" : "") << c.what;
    }
    // An empty word list must leave the line following the tab, as giving it details would fix the
    // tab's present values on it.
    PlywoodRec untouched;
    EXPECT_TRUE(apply_plywood_codes(untouched, {}, "1L", "S1S").empty());
    EXPECT_FALSE(untouched.has_detail) << "no words, no details";
}

TEST(PlywoodRules, SummaryShowsWhatDiffersFromTheTabAndTheComment)
{
    // Without details nothing is listed, whatever the tab's values are.
    PlywoodRec line;
    EXPECT_TRUE(plywood_summary_lines(line, "none", "S2S").empty()) << "no custom details";
    line.has_detail = true;
    line.detail.tape_type = "all";
    line.detail.spray_type = "S1S + wrap 1\"";
    // Lines come in the order tape, spray, comment. Tape has a "Tape:" label; S1S and S2S stand
    // alone, while "none" and "see detail" get "Spray:" so that they can be understood. The
    // comment is split at line breaks, with \r\n counted as one, so "x\n" gives "x" and an empty
    // last line. An empty comment adds no line.
    struct
    {
        const char* tab_tape;
        const char* tab_spray;
        const char* spray;
        const char* comment;
        std::vector<std::string> lines;
    } cases[] = {
        {"all", "S1S + wrap 1\"", "S1S + wrap 1\"", "", {}},
        {"none", "S1S + wrap 1\"", "S1S + wrap 1\"", "", {"Tape: all"}},
        {"all", "see detail", "S1S + wrap 1\"", "", {"S1S + wrap 1\""}},
        {"all", "S2S", "none", "", {"Spray: none"}},
        {"all", "S2S", "see detail", "", {"Spray: see detail"}},
        {"all", "none", "none", "two\r\nwords", {"two", "words"}},
        {"2L", "none", "S2S", "x\n", {"Tape: all", "S2S", "x", ""}},
    };
    // The line is reused: its tape stays "all" throughout, and spray and comment are overwritten
    // for each case.
    for (const auto& c : cases)
    {
        line.detail.spray_type = c.spray;
        line.detail.detail_comment = c.comment;
        EXPECT_EQ(plywood_summary_lines(line, c.tab_tape, c.tab_spray), c.lines) << c.tab_tape << " " << c.spray;
    }
}

// The sizes are 24 x 48 inches in millimetres.
TEST(PlywoodRules, StoredLinesMergeWhenEqualInEveryComparedValue)
{
    PlywoodRec row;
    row.width_mm = 609.6;
    row.length_mm = 1219.2;
    row.quantity = 2;
    // Each changed copy also has quantity 3 against the row's 2, so the match expected below for
    // an otherwise unchanged copy shows that quantity is not compared. The row itself is not
    // modified.
    auto changed = [&row](auto change) {
        PlywoodRec line = row;
        line.quantity = 3;
        change(line);
        return line;
    };
    EXPECT_TRUE(plywood_lines_match(row, changed([](PlywoodRec&) {})));
    // A difference of 0.3 mm in width is already enough to keep lines apart.
    EXPECT_FALSE(plywood_lines_match(row, changed([](PlywoodRec& l) { l.width_mm = 609.9; })));
    // 1/64 inch is 0.40 mm, less than the 0.53 mm of 1/48 inch, so a comparison with that
    // tolerance would wrongly merge the two.
    EXPECT_FALSE(plywood_lines_match(row, changed([](PlywoodRec& l) { l.length_mm += 25.4 / 64; })))
        << "within 1/48\" is not the same length";
    EXPECT_FALSE(plywood_lines_match(row, changed([](PlywoodRec& l) { l.length_mm = 1220.0; })));
    EXPECT_FALSE(plywood_lines_match(row, changed([](PlywoodRec& l) { l.plywood_type = "3/4\""; })));
    // Having details counts by itself, even when their contents are still the defaults.
    EXPECT_FALSE(plywood_lines_match(row, changed([](PlywoodRec& l) { l.has_detail = true; })));
    PlywoodRec detailed = row;
    detailed.has_detail = true;
    detailed.detail.detail_comment = "a";
    PlywoodRec other = detailed;
    EXPECT_TRUE(plywood_lines_match(detailed, other));
    other.detail.detail_comment = "b";
    EXPECT_FALSE(plywood_lines_match(detailed, other)) << "equal but for their comments";
    // Restores the equal copy first, so that the tape is the one difference left to cause the
    // mismatch.
    other = detailed;
    other.detail.tape_type = "none";
    EXPECT_FALSE(plywood_lines_match(detailed, other));
}
