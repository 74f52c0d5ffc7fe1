// The rule by which a save takes a line: blank lines left out, complete and stored-unchanged lines
// written, every other line refused with a text that names it; and the sizes pricing takes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KVLineCheck.h"
#include "VtlException.h"
#include "VtlMeasurement.h"

using KV::LineField;
using KV::LineState;

namespace
{
    /// A quantity field as a row shows it: `shown`, whether it is blank, as loaded, valid, readable.
    LineField quantity(const char* shown, bool blank, bool as_loaded, bool valid, bool unreadable = false)
    {
        // The values follow LineField's member order. The four flags are all bool, so two swapped
        // ones would still compile and quietly test another state.
        return {"quantity", shown, "1 to 9999", blank, as_loaded, valid, unreadable};
    }
    LineField length(const char* shown, bool blank, bool as_loaded, bool valid, bool unreadable = false)
    {
        return {"length", shown, "1\" to 144\"", blank, as_loaded, valid, unreadable};
    }
}

// The cases settle an order among the verdicts. A line whose fields are all blank is blank
// whatever its group. One whose fields are all valid in a ready group is complete, loaded or
// typed. One that is wholly as loaded, in a group of unchanged size, is stored even with values
// over the limits. What remains is refused.
TEST(LineCheck, EachLineIsLeftOutWrittenOrRefused)
{
    // The line's group: ready (it has what lines need) and showing its stored size, or not.
    struct Group
    {
        // as_loaded here speaks of the group's size, while LineField's as_loaded speaks of one
        // field. An unchanged line over the limits needs both: 12000 pieces are stored in `loaded`
        // but refused in `resized`.
        bool ready, as_loaded;
    };
    // not_ready lacks what lines need but is still as it was stored, so its old lines may stay.
    // not_ready_resized was changed into that state, so the same lines are refused there.
    const Group loaded{true, true}, resized{true, false}, not_ready{false, true}, not_ready_resized{false, false};
    const struct
    {
        const char* what;
        // One blank field does not make a line blank: quantity 0 with 4000 mm is still a stored
        // line, and 2 with a blank length is refused. Treating either as blank would drop it from
        // the save without a word.
        std::vector<LineField> fields;
        Group group;
        LineState expected;
    } cases[] = {
        {"a new line as it shows", {quantity("0", true, false, false), length("0\"", true, false, false)}, loaded,
         LineState::blank},
        {"a new line emptied", {quantity("", true, false, false, true), length("", true, false, false, true)}, loaded,
         LineState::blank},
        {"a blank line of a group without its height", {quantity("0", true, false, false), length("0\"", true, false, false)},
         not_ready_resized, LineState::blank},
        {"typed within the limits", {quantity("2", false, false, true), length("24\"", false, false, true)}, loaded,
         LineState::complete},
        {"typed within the limits, in a group given a new size", {quantity("2", false, false, true), length("24\"", false, false, true)},
         resized, LineState::complete},
        {"loaded within the limits", {quantity("2", false, true, true), length("24\"", false, true, true)}, loaded,
         LineState::complete},
        {"loaded within the limits, in a group given a new size", {quantity("2", false, true, true), length("24\"", false, true, true)},
         resized, LineState::complete},
        {"stored over the limits, unchanged", {quantity("12000", false, true, false), length("700 mm", false, true, true)},
         loaded, LineState::stored},
        {"stored with quantity 0, unchanged", {quantity("0", true, true, false), length("4000 mm", false, true, false)},
         loaded, LineState::stored},
        {"stored over the limits, another field changed",
         {quantity("3", false, false, true), length("4000 mm", false, true, false)}, loaded, LineState::refused},
        {"stored over the limits, unchanged, in a group given a new size",
         {quantity("12000", false, true, false), length("700 mm", false, true, true)}, resized, LineState::refused},
        {"stored within the limits in a group stored without what lines need, unchanged",
         {quantity("2", false, true, true), length("300 mm", false, true, true)}, not_ready, LineState::stored},
        {"stored over the limits in a group stored without what lines need, unchanged",
         {quantity("12000", false, true, false), length("300 mm", false, true, true)}, not_ready, LineState::stored},
        {"stored in a group stored without what lines need, a field changed",
         {quantity("3", false, false, true), length("300 mm", false, true, true)}, not_ready, LineState::refused},
        {"stored in a group given a size that lines cannot take",
         {quantity("2", false, true, true), length("300 mm", false, true, true)}, not_ready_resized, LineState::refused},
        {"typed over the limits", {quantity("99999", false, false, false), length("10\"", false, false, true)}, loaded,
         LineState::refused},
        {"a quantity without a length", {quantity("2", false, false, true), length("0\"", true, false, false)}, loaded,
         LineState::refused},
        {"text that is no length", {quantity("2", false, false, true), length("abc", false, false, false, true)}, loaded,
         LineState::refused},
        {"a complete line of a group without its height",
         {quantity("2", false, false, true), length("24\"", false, false, true)}, not_ready_resized, LineState::refused},
        {"a complete line typed into a group stored without what lines need",
         {quantity("2", false, false, true), length("24\"", false, false, true)}, not_ready, LineState::refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::line_state(c.fields, c.group.ready, c.group.as_loaded), c.expected) << c.what;
}

// Plain == is not enough for this rule, because a NaN compares unequal even to itself: a stored
// size that is not a number would look changed though nobody touched it.
TEST(LineCheck, AGroupSizeIsStillTheStoredOneWhenEqualOrBothNotANumber)
{
    EXPECT_TRUE(KV::is_same_size(127.0, 127.0));
    EXPECT_TRUE(KV::is_same_size(std::nan(""), std::nan("")));
    EXPECT_TRUE(KV::is_same_size(INFINITY, INFINITY));
    EXPECT_FALSE(KV::is_same_size(127.0, 127.0001));
    EXPECT_FALSE(KV::is_same_size(std::nan(""), 0.0));
    EXPECT_FALSE(KV::is_same_size(0.0, std::nan("")));
}

TEST(LineCheck, TheRefusalNamesThePlaceTheLineAndWhatIsWrong)
{
    const std::string place = "drawers, Flat Panel, 6\" group";
    // The quantity is neither blank nor unreadable, just invalid, so the wording is "out of
    // range". The width is valid and appears only in the brackets, not among the faults after the
    // colon.
    EXPECT_EQ(KV::line_problem_text(place, 2,
                                    {quantity("99999", false, false, false), {"width", "10\"", "1\" to 144\"", false,
                                                                              false, true, false}}),
              "drawers, Flat Panel, 6\" group: line 2 (99999 × 10\") is out of range: quantity 1 to 9999.");
    EXPECT_EQ(KV::line_problem_text(place, 1, {quantity("2", false, false, true), length("0\"", true, false, false)}),
              "drawers, Flat Panel, 6\" group: line 1 (2 × 0\") is incomplete: length 1\" to 144\".");
    // With one field blank and the other out of range, "incomplete" wins for the line as a whole,
    // and both ranges follow in field order. An empty shown text leaves its place before the ×
    // empty.
    EXPECT_EQ(KV::line_problem_text(place, 3,
                                    {quantity("", true, false, false, true), length("200\"", false, false, false)}),
              "drawers, Flat Panel, 6\" group: line 3 ( × 200\") is incomplete: quantity 1 to 9999, length 1\" to "
              "144\".");
    // Both fields are valid here, so the fault comes solely from the last argument: what the group
    // lacks takes the place of a field's range.
    EXPECT_EQ(KV::line_problem_text("dtdb, 0\" group", 1,
                                    {quantity("2", false, false, true), length("10\"", false, false, true)},
                                    "a box height above 1/4\""),
              "dtdb, 0\" group: line 1 (2 × 10\") is incomplete: a box height above 1/4\".");
}

// A range text says how a bare number is read: up to the imperial/metric limit inches, above it
// millimetres, so that "144" is not typed for 144 inches. A word after a length that is no code is
// named in place of the range, which the length itself may well keep.
TEST(LineCheck, TheRefusalSaysHowABareNumberIsReadAndNamesTheWordThatIsWrong)
{
    // The limit is process-wide, so the test keeps the value it found and puts it back below;
    // tests that run later in this process would otherwise meet a different limit.
    const double limit = Vtl::metric_limit;
    for (const double set : {120.0, 100.5})
    {
        Vtl::setMetricLimit(set);
        const std::string bare = set == 120.0 ? "120" : "100.5";
        EXPECT_EQ(KV::length_range_text("1\"", "144\""),
                  "1\" to 144\" (a bare number up to " + bare + " is inches, above it millimetres)");
    }
    Vtl::setMetricLimit(limit);

    LineField mistyped = length("900mm S1S11 PA", false, false, false, true);
    // A reason replaces both the field's name and its range: the expected text has no "length 1"
    // to 144"" in it.
    mistyped.reason = "\"S1S11\" after the length is no code";
    EXPECT_EQ(KV::line_problem_text("solids, 24\" @ 3/4\" group", 1, {quantity("2", false, false, true), mistyped}),
              "solids, 24\" @ 3/4\" group: line 1 (2 × 900mm S1S11 PA) is incomplete: \"S1S11\" after the length is "
              "no code.");
}

// The refusal puts the keyboard where the user mends the line: on the field its text names first.
TEST(LineCheck, TheVerdictNamesTheFieldTheRefusalNamesFirst)
{
    const auto text = [](double v) { return std::to_string(v); };
    // Where several things are wrong, the cases fix which one wins: a bad field comes before a
    // refused detail and before a group that lacks something. So with an unreadable quantity and
    // refused mullions the focus stays on field 0 and detail is false.
    const struct
    {
        const char* what;
        std::vector<LineField> fields;
        // The group's size first, then the line's own, in millimetres: 152.4 is the 6 inch group
        // and 254.0 the 10 inch length. A length that cannot be read, such as "abc", comes with
        // 0.0.
        std::vector<double> sizes_mm;
        std::string missing;
        std::string detail_refusal;
        const char* named;  // a word of the refusal's text
        // Index into fields. It stays 0 in the cases that set detail or group_size, where the flag
        // and not the index tells what to mend.
        std::size_t field;
        bool detail = false;  // the focus goes to the details' field the refusal names
        bool group_size = false;  // the group's size editor opens
    } cases[] = {
        {"a quantity without a width", {quantity("3", false, false, true), length("0\"", true, false, false)},
         {762.0, 0.0}, "", "", "length 1", 1},
        {"a length out of range", {quantity("2", false, false, true), length("200\"", false, false, false)},
         {152.4, 5080.0}, "", "", "length 1", 1},
        {"a quantity out of range", {quantity("99999", false, false, false), length("10\"", false, false, true)},
         {152.4, 254.0}, "", "", "quantity 1", 0},
        {"neither field typed right", {quantity("", true, false, false, true), length("abc", false, false, false, true)},
         {152.4, 0.0}, "", "", "quantity 1", 0},
        {"a length that cannot be priced", {quantity("2", false, true, true), length("1e9 mm", false, true, false)},
         {152.4, 1e9}, "", "", "cannot be priced", 1},
        {"a group size that cannot be priced", {quantity("2", false, false, true), length("10\"", false, false, true)},
         {1e9, 254.0}, "", "", "cannot be priced", 0, false, true},
        {"a group without what lines need", {quantity("2", false, false, true), length("10\"", false, false, true)},
         {0.0, 254.0}, "a box height above 1/4\"", "", "a box height", 0, false, true},
        {"a group without what lines need and a line without a width",
         {quantity("2", false, false, true), length("0\"", true, false, false)}, {0.0, 0.0}, "a group height", "",
         "length 1", 1},
        {"a refused detail", {quantity("2", false, false, true), length("10\"", false, false, true)}, {152.4, 254.0},
         "", "the mullions \"x\" are no number", "mullions", 0, true},
        {"a refused detail beside a refused quantity", {quantity("x", false, false, false, true),
                                                         length("10\"", false, false, true)},
         {152.4, 254.0}, "", "the mullions \"x\" are no number", "quantity 1", 0, false},
    };
    for (const auto& c : cases)
    {
        // The verdict goes further than the state of the fields: the line with 1e9 mm is wholly as
        // loaded, yet it is refused because that size cannot be priced. Field 1 is named since the
        // size at fault is the line's own; with 1e9 as the group's size, group_size is set
        // instead.
        const KV::LineVerdict verdict =
            KV::line_verdict("solid, 6\" group", 1, c.fields, c.missing, true, c.sizes_mm, text, c.detail_refusal);
        EXPECT_FALSE(verdict.blank) << c.what;
        EXPECT_NE(verdict.problem.find(c.named), std::string::npos) << c.what << ": " << verdict.problem;
        EXPECT_EQ(verdict.field, c.field) << c.what << ": " << verdict.problem;
        EXPECT_EQ(verdict.detail, c.detail) << c.what << ": " << verdict.problem;
        EXPECT_EQ(verdict.group_size, c.group_size) << c.what << ": " << verdict.problem;
    }
}

TEST(LineCheck, PricingTakesFiniteSizesUpToTheLimit)
{
    // The cast drops the fraction, hence 609 for 609.6 below. It must not meet NaN or an infinity,
    // whose conversion to long long is undefined, so the table's loop formats with std::to_string
    // instead.
    const auto mm = [](double v) { return std::to_string(static_cast<long long>(v)) + " mm"; };
    const struct
    {
        // 100000 mm is still taken and 100000.001 is not, so the limit itself is included. Zero
        // passes too, which means a missing size has to be caught by the check of the line's
        // fields.
        double size;
        bool priceable;
    } cases[] = {
        {0.0, true}, {3657.6, true}, {100000.0, true}, {100000.001, false}, {1e11, false},
        {INFINITY, false}, {-INFINITY, false}, {std::nan(""), false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::is_priceable_length(c.size), c.priceable) << c.size;
        const std::string text = KV::unpriceable_text("plywood, 24\" group", 3, {609.6, c.size},
                                                      [](double v) { return std::to_string(v); });
        EXPECT_EQ(text.empty(), c.priceable) << c.size << ": " << text;
    }
    EXPECT_EQ(KV::unpriceable_text("plywood, 24\" group", 3, {609.6, 1e11}, mm),
              "plywood, 24\" group: line 3: the size 609 mm × 100000000000 mm cannot be priced.");
    const auto text = [](double v) { return std::to_string(v); };
    EXPECT_THROW(KV::check_priceable("dtdb, 4 1/4\" group", 1, {107.95, INFINITY, 254.0}, text), Vtl::Exception);
    EXPECT_NO_THROW(KV::check_priceable("dtdb, 4 1/4\" group", 1, {107.95, 457.2, 254.0}, text));
}

// The order's piece count of a product holds a 32-bit integer: the first line with which the running
// sum passes the limit that the whole sum passes is named; sums that come back within it pass.
TEST(LineCheck, QuantitiesBeyondThePieceCountNameTheLineThatPassesTheLimit)
{
    // Written as a subtraction because -2147483648 is a minus applied to 2147483648, which does
    // not fit a 32-bit int.
    const std::int32_t most = 2147483647, least = -2147483647 - 1;
    const struct
    {
        std::vector<std::int32_t> quantities;
        bool over;
        std::size_t index;
        bool above;
    } cases[] = {
        {{}, false, 0, false},
        {{1, 2, 3}, false, 0, false},
        {{most}, false, 0, false},
        {{least}, false, 0, false},
        {{1, most, -1}, false, 0, false},
        {{1, most}, true, 1, true},
        {{most, 0, 1}, true, 2, true},
        {{5, most, -3, 9}, true, 1, true},
        {{-1, least}, true, 1, false},
        {{least, 1, -2}, true, 2, false},
    };
    // The running sum needs more than 32 bits. {1, most, -1} reaches 2147483648 and comes back to
    // 2147483647, so it passes. {5, most, -3, 9} crosses at index 1 and ends at 2147483658, so
    // index 1 is named although later lines add to it. {least, 1, -2} ends at -2147483649 and
    // crosses the lower limit at index 2, so above is false.
    for (const auto& c : cases)
    {
        const auto overflow = KV::quantity_overflow(c.quantities);
        ASSERT_EQ(overflow.has_value(), c.over) << ::testing::PrintToString(c.quantities);
        if (!overflow)
            continue;
        EXPECT_EQ(overflow->index, c.index) << ::testing::PrintToString(c.quantities);
        EXPECT_EQ(overflow->above, c.above) << ::testing::PrintToString(c.quantities);
    }
    // The total so far, then the quantity to add: most - 1 and 1 give exactly the limit, which
    // still fits. Adding the two in 32 bits to find out would itself overflow in the next two
    // cases.
    EXPECT_TRUE(KV::quantity_can_take(most - 1, 1));
    EXPECT_FALSE(KV::quantity_can_take(most, 1));
    EXPECT_FALSE(KV::quantity_can_take(least, -1));
    EXPECT_EQ(KV::quantity_total_text("b. blocks, 24\" group", 2, {quantity("2147483647", false, true, false),
                                                                   length("48\"", false, true, true)},
                                      "b. blocks", true),
              "b. blocks, 24\" group: line 2 (2147483647 × 48\") brings the order's b. blocks to more than 2147483647.");
}
