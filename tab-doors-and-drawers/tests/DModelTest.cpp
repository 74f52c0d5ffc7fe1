// The plain rules of door and drawer lines: comparing and grouping pieces, the order and placement of
// groups, the default rails and stiles of a shape, typed codes, the row summary and the description of
// rails and stiles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DGroupModel.h"
#include "DPieces.h"
#include "DRowModel.h"
#include "DShapeModel.h"
#include "RailAndStileRules.h"
#include "VtlMeasurement.h"

using namespace KV;

namespace
{
    // Records hold millimetres; this factor lets the cases below state widths in inches.
    constexpr double inch = 25.4;

    // Sets the size and the quantity and leaves the rest at the record's defaults, so the piece
    // has neither details nor rails and stiles of its own until a test switches them on.
    DoorRec door(double height, double width, int quantity = 1)
    {
        DoorRec rec;
        rec.height_mm = height;
        rec.width_mm = width;
        rec.quantity = quantity;
        return rec;
    }

    // Puts a summary into one string so that a single comparison checks both the lines and their
    // order: {"a", "b"} gives "a|b" and an empty list gives "".
    std::string joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += (text.empty() ? "" : "|") + line;
        return text;
    }

    /// Summary inputs with fixed thresholds: a panel is added above 600 mm either way.
    DSummaryInputs inputs(double height)
    {
        DSummaryInputs in;
        in.group_height_mm = height;
        in.format_length = [](double mm) { return Vtl::mmToText(mm, 2); };
        // The height threshold is 1000 mm and the width threshold 600 mm. An unlisted name makes
        // at() throw, so a summary rule that asks for another value fails the test instead of
        // working with a made-up number.
        in.named_value = [](const std::string& name) {
            static const std::map<std::string, double> values{{"door height add panel (mm)", 1000.0},
                                                              {"door width add panel (mm)", 600.0}};
            return values.at(name);
        };
        return in;
    }
}

TEST(DPieces, EnumTexts)
{
    // One number is cast to both enums, since their values overlap: 100 is "vertical" as grain but
    // "none" as glass. A number without a text in its enum gives "?", as 102 does for grain and 7
    // for both.
    struct { int value; const char* grain; const char* glass; } cases[] = {
        {0, "unknown", "unknown"}, {100, "vertical", "none"}, {101, "horizontal", "all"}, {102, "?", "left"},
        {103, "?", "right"},       {104, "?", "top"},          {105, "?", "bottom"},      {7, "?", "?"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(grain_direction_text(static_cast<GrainDirection>(c.value)), c.grain) << c.value;
        EXPECT_EQ(glass_panels_text(static_cast<GlassPanels>(c.value)), c.glass) << c.value;
    }
}

// A row writes its width and its rails and stiles for every piece it stands for: only the height, the
// group's, is compared within 1/48 inch.
TEST(DPieces, PiecesEqualComparesHeightsWithinAFortyEighthAndWidthsAndDetailsExactly)
{
    const DoorRec base = door(762.0, 400.0);
    struct Case { const char* name; std::function<void(DoorRec&)> change; bool equal; };
    // 1/48 inch is about 0.529 mm, so a height 0.5 mm off still matches and one 0.6 mm off does
    // not. The width 1/64 inch (about 0.397 mm) off lies inside that tolerance and must differ all
    // the same.
    const Case cases[] = {
        {"same", [](DoorRec&) {}, true},
        {"quantity differs", [](DoorRec& r) { r.quantity = 5; }, true},
        {"height within 1/48\"", [](DoorRec& r) { r.height_mm += 0.5; }, true},
        {"height beyond 1/48\"", [](DoorRec& r) { r.height_mm += 0.6; }, false},
        {"width beyond 1/48\"", [](DoorRec& r) { r.width_mm -= 0.6; }, false},
        {"width within 1/48\"", [](DoorRec& r) { r.width_mm += 0.5; }, false},
        {"width 1/64\" more", [](DoorRec& r) { r.width_mm += 25.4 / 64; }, false},
        {"only one has details", [](DoorRec& r) { r.has_detail = true; }, false},
        {"only one has rails and stiles", [](DoorRec& r) { r.has_rails_and_stiles = true; }, false},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case keeps one change from leaking into the next.
        DoorRec other = base;
        c.change(other);
        EXPECT_EQ(pieces_equal(base, other), c.equal) << c.name;
    }

    // Both pieces now carry details and frames, so the contents are compared and not just the
    // flags. The frame of b is set back from a between the steps, which leaves one difference at a
    // time to explain an unequal result.
    DoorRec a = base, b = base;
    a.has_detail = b.has_detail = true;
    a.has_rails_and_stiles = b.has_rails_and_stiles = true;
    EXPECT_TRUE(pieces_equal(a, b));
    b.rails_and_stiles.top_rail_mm += 0.5;
    EXPECT_FALSE(pieces_equal(a, b)) << "rails within 1/48\"";
    b.rails_and_stiles = a.rails_and_stiles;
    b.rails_and_stiles.is_auto_reduced = true;
    EXPECT_TRUE(pieces_equal(a, b)) << "is_auto_reduced is not compared";
    b.rails_and_stiles.prevent_auto_reduction = true;
    EXPECT_FALSE(pieces_equal(a, b));
    b.rails_and_stiles = a.rails_and_stiles;
    b.detail.detail_comment = "x";
    EXPECT_FALSE(pieces_equal(a, b));
}

TEST(DPieces, DetailsEqualIgnoresGrainOfAllGlassAndMullionsWithoutGlass)
{
    // The two start out differing in grain alone; making both all glass, with the grains
    // untouched, is what turns the result to equal.
    DoorDetailRec a, b;
    b.grain_direction = GrainDirection::horizontal;
    EXPECT_FALSE(details_equal(a, b));
    a.glass_panels = b.glass_panels = GlassPanels::all;
    EXPECT_TRUE(details_equal(a, b)) << "grain of an all-glass door";

    DoorDetailRec c, d;
    d.mullions_count = 4;
    d.mullions_width_mm = 20.0;
    EXPECT_TRUE(details_equal(c, d)) << "no glass: mullions do not count";
    // With glass on both sides the mullions count: first 4 differs from the default count, then
    // the counts agree and the default width differs from 20 mm, and at last both agree.
    c.glass_panels = d.glass_panels = GlassPanels::left;
    EXPECT_FALSE(details_equal(c, d));
    c.mullions_count = 4;
    EXPECT_FALSE(details_equal(c, d)) << "mullion widths compared exactly";
    c.mullions_width_mm = 20.0;
    EXPECT_TRUE(details_equal(c, d));
    // The widths are now 1 mm and 20 mm, which no longer matters because neither door has
    // mullions.
    c.mullions_count = d.mullions_count = 0;
    c.mullions_width_mm = 1.0;
    EXPECT_TRUE(details_equal(c, d)) << "no mullions: widths do not count";
}

TEST(DGroupModel, StoredPiecesGroupByHeightAndRowByRecord)
{
    std::vector<DLineGroup<DoorRec>> groups;
    add_piece(groups, 11, door(762.0, 400.0));
    add_piece(groups, 12, door(762.0, 400.0));
    add_piece(groups, 13, door(762.0, 400.0));
    // 762.3 is 0.3 mm from the group's 762.0, inside the 1/48 inch tolerance, so the piece joins
    // that group; its details then keep it out of the first row.
    DoorRec detailed = door(762.3, 400.0);
    detailed.has_detail = true;
    add_piece(groups, 14, detailed);
    add_piece(groups, 15, door(500.0, 300.0, 2));

    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].height_mm, 762.0) << "the first piece's height";
    ASSERT_EQ(groups[0].rows.size(), 2u);
    // Three stored pieces of quantity 1 add up to one row of 3, and the row keeps all three line
    // ids.
    EXPECT_EQ(groups[0].rows[0].record.quantity, 3);
    EXPECT_EQ(groups[0].rows[0].quantity_text, "3");
    EXPECT_EQ(groups[0].rows[0].line_ids, (std::set<std::uint64_t>{11, 12, 13}));
    EXPECT_TRUE(groups[0].rows[1].record.has_detail);
    EXPECT_EQ(groups[0].rows[1].line_ids, (std::set<std::uint64_t>{14}));
    EXPECT_EQ(groups[1].rows[0].record.quantity, 2);
}

// Equal pieces merge unless their quantities would wrap around; a row whose quantity cannot be typed
// goes back as its stored pieces were, one of a typed quantity as that many pieces of 1.
TEST(DGroupModel, MergesOnlyWhatAQuantityHoldsAndWritesUntypableRowsAsStored)
{
    // Stores equal pieces that differ in quantity alone, with ids counting from 1, and returns the
    // quantities each resulting row would write. The inner lists therefore show both how the
    // pieces merged and how they go back.
    const auto rows_of = [](const std::vector<std::int32_t>& quantities) {
        std::vector<DLineGroup<DoorRec>> groups;
        std::uint64_t id = 0;
        for (const std::int32_t q : quantities)
            add_piece(groups, ++id, door(762.0, 381.0, q));
        std::vector<std::vector<std::int32_t>> written;
        for (const auto& row : groups.at(0).rows)
            written.push_back(row.piece_quantities());
        return written;
    };
    using Pieces = std::vector<std::vector<std::int32_t>>;
    EXPECT_EQ(rows_of({1, 1, 1}), (Pieces{{1, 1, 1}}));
    EXPECT_EQ(rows_of({3}), (Pieces{{1, 1, 1}})) << "a typable quantity unrolls";
    EXPECT_EQ(rows_of({0}), (Pieces{{0}}));
    // Quantities that cannot be typed are not unrolled: -2 and 0 stay single pieces, and -2 with 1
    // sums to -1, so both stored pieces return unchanged. 12000 is above the typable limit of 9999
    // and stays whole too.
    EXPECT_EQ(rows_of({-2}), (Pieces{{-2}}));
    EXPECT_EQ(rows_of({0, 0}), (Pieces{{0, 0}}));
    EXPECT_EQ(rows_of({-2, 1}), (Pieces{{-2, 1}}));
    EXPECT_EQ(rows_of({12000}), (Pieces{{12000}}));
    // The sum would be 2147483648, one more than a 32-bit signed quantity holds, so the second
    // piece starts its own row. In the next case the last 1 finds the full row closed to it and
    // merges with the other 1.
    EXPECT_EQ(rows_of({1, 2147483647}), (Pieces{{1}, {2147483647}})) << "kept apart";
    EXPECT_EQ(rows_of({2147483647, 1, 1}), (Pieces{{2147483647}, {1, 1}}));

    DRowModel<DoorRec> typed(door(762.0, 381.0, 0));
    // The stored quantities sum to 12 while the record says 0, which marks the quantity as changed
    // since loading. The row then writes its present quantity as one piece, because 0 cannot be
    // unrolled.
    typed.stored_quantities = {5, 7};
    EXPECT_EQ(typed.piece_quantities(), std::vector<std::int32_t>{0}) << "no longer the stored pieces";
}

// Pieces within 1/48 inch of a group's height load into it; a save writes each back at its own stored
// height, also when the row's quantity was typed anew (the first units keep the stored pieces'
// heights in load order, units beyond them take the group's), and every piece at the group's height
// once the group's height was changed.
TEST(DGroupModel, StoredPiecesAreWrittenAtTheirOwnHeightsUntilTheGroupsHeightChanges)
{
    std::vector<DLineGroup<DoorRec>> groups;
    // The first piece gives the group its height of 762.4; the others lie 0.4 and 0.2 mm away and
    // join it. The stored units in load order are then 762.4, 762.0 twice, and 762.2.
    add_piece(groups, 1, door(762.4, 381.0, 1));
    add_piece(groups, 2, door(762.0, 381.0, 2));
    add_piece(groups, 3, door(762.2, 381.0, 1));
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].rows.size(), 1u);
    const DRowModel<DoorRec> loaded = groups[0].rows[0];
    // A quantity of 2 takes the first two stored heights, and 6 uses up all four before two more
    // units take the group's 762.4. With keep false the stored heights are ignored. 12000 cannot
    // be typed and does not match the stored total of 4, so it becomes a single piece at the
    // group's height.
    const struct
    {
        std::int32_t quantity;
        bool keep;
        std::vector<double> heights;
    } cases[] = {
        {4, true, {762.4, 762.0, 762.0, 762.2}},
        {2, true, {762.4, 762.0}},
        {6, true, {762.4, 762.0, 762.0, 762.2, 762.4, 762.4}},
        {4, false, {762.4, 762.4, 762.4, 762.4}},
        {12000, true, {762.4}},
    };
    for (const auto& c : cases)
    {
        // Works on a copy, since the loaded row must enter every case with its stored pieces
        // intact.
        DRowModel<DoorRec> row = loaded;
        row.record.quantity = c.quantity;
        std::vector<double> heights;
        for (const auto& piece : row.pieces_to_write(groups[0].height_mm, c.keep))
            heights.push_back(piece.height_mm);
        EXPECT_EQ(heights, c.heights) << "quantity " << c.quantity << (c.keep ? "" : ", height changed");
    }

    // Stored pieces whose quantities cannot be typed go back as they were, each at its height.
    DRowModel<DoorRec> untypable(door(762.0, 381.0, 12001));
    // 12000 and 1 add up to the record's 12001, so the row still counts as stored. The second
    // piece keeps 762.3 although the group's height passed in is 762.0.
    untypable.stored_quantities = {12000, 1};
    untypable.stored_heights = {762.0, 762.3};
    std::vector<std::pair<std::int32_t, double>> pieces;
    for (const auto& piece : untypable.pieces_to_write(762.0, true))
        pieces.emplace_back(piece.quantity, piece.height_mm);
    EXPECT_EQ(pieces, (std::vector<std::pair<std::int32_t, double>>{{12000, 762.0}, {1, 762.3}}));
}

TEST(DGroupModel, SortsGroupsByHeightWithUnsetHeightsLast)
{
    // The results are indices into the input, tallest first. In the second case 500 leads, the two
    // 300s keep their input order (1 before 3), and the zeros, which stand for unset heights,
    // follow in theirs.
    struct { std::vector<double> heights; std::vector<std::size_t> order; } cases[] = {
        {{300, 0, 500}, {2, 0, 1}},
        {{0, 300, 0, 300, 500}, {4, 1, 3, 0, 2}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sort_group_order(c.heights), c.order) << ::testing::PrintToString(c.heights);

    // Widths also run from largest to smallest, and the two 500s stay in input order.
    EXPECT_EQ(DGroupModel::width_order({300, 500, 400, 500}), (std::vector<std::size_t>{1, 3, 2, 0}));
}

TEST(DGroupModel, EmptyUntilHeightSetAndARowComplete)
{
    DRowModel<DoorRec> row;
    // Sets the texts and not the record, because the group's emptiness follows what the row's
    // fields show: changing the quantity text to "0" further down is enough to make the group
    // empty again.
    row.quantity_text = "1";
    row.width_text = "1\"";
    const std::vector<const DRowModel<DoorRec>*> rows{&row};
    EXPECT_TRUE(DGroupModel(0.5).is_empty(rows)) << "within 1/48\" of 0";
    EXPECT_FALSE(DGroupModel(500).is_empty(rows));
    row.quantity_text = "0";
    EXPECT_TRUE(DGroupModel(500).is_empty(rows));
}

TEST(DRowModel, QuantityAndWidthTexts)
{
    // A typable quantity is a whole number from 1 to 9999; blanks around it are accepted, while a
    // fraction, a sign or an empty text is not.
    struct { const char* quantity; bool valid; } quantities[] = {
        {"1", true}, {" 12 ", true}, {"9999", true}, {"0", false}, {"10000", false},
        {"1.5", false}, {"-2", false}, {"", false}, {"x", false},
    };
    for (const auto& c : quantities)
        EXPECT_EQ(quantity_text_valid(c.quantity), c.valid) << '"' << c.quantity << '"';

    // The range is 1 to 144 inches with both ends included: 144 inches is exactly 3657.6 mm, so
    // 3658 mm is just too wide, and 25 mm falls just short of 25.4.
    struct { const char* width; bool valid; } widths[] = {
        {"1\"", true}, {"25.4 mm", true}, {"3657.6 mm", true}, {"144\"", true},
        {"3658 mm", false}, {"25 mm", false}, {"abc", false}, {"0", false},
    };
    for (const auto& c : widths)
        EXPECT_EQ(width_text_valid(c.width), c.valid) << '"' << c.width << '"';
}

TEST(DRowModel, TypedCodesSetCustomDetails)
{
    DRowModel<DoorRec> row(door(500, 15.5 * inch));
    // "1l" and "1L" are the same code and yield one comment line, but the mixed "Hg" is unknown
    // although "hg" and "HG" are accepted below. An unknown code comes back to the caller and does
    // not stop the others from applying.
    auto unknown = row.apply_codes({"h2", "vg", "s", "1l", "1L", "Hg"});
    EXPECT_EQ(unknown, std::vector<std::string>{"Hg"});
    ASSERT_TRUE(row.record.has_detail);
    EXPECT_EQ(row.record.detail.vertical_panels, 2);
    EXPECT_EQ(row.record.detail.grain_direction, GrainDirection::vertical);
    EXPECT_TRUE(row.record.detail.sample);
    EXPECT_EQ(row.record.detail.detail_comment, "Profile 1L") << "a comment line is added once";

    // A second call builds on the details of the first: new comment lines are appended after a CR
    // LF in the order of the codes, while "HG" replaces the vertical grain set by "vg".
    row.apply_codes({"po", "N", "G", "F", "R", "RF", "W3", "HG"});
    const auto& d = row.record.detail;
    EXPECT_EQ(d.detail_comment, "Profile 1L\r\nPlant-On\r\nNo profile 1 long");
    EXPECT_EQ(d.glass_panels, GlassPanels::all);
    EXPECT_TRUE(d.no_charge && d.remake && d.reframe);
    EXPECT_EQ(d.horizontal_panels, 3);
    EXPECT_EQ(d.grain_direction, GrainDirection::horizontal);

    DRowModel<DrawerRec> drawer;
    EXPECT_EQ(drawer.apply_codes({"zz"}), std::vector<std::string>{"zz"});
    EXPECT_TRUE(drawer.record.has_detail) << "an unknown code still gives default details";
    // A drawer's default grain is horizontal, which is why the summary test below sees a line for
    // a drawer with vertical grain.
    EXPECT_EQ(drawer.record.detail.grain_direction, GrainDirection::horizontal);
}

TEST(DRowModel, Summary)
{
    // 500 mm by 393.7 mm stays under both thresholds, so the panel line comes from the typed "h2"
    // alone and nothing is said about panels wide.
    DRowModel<DoorRec> row(door(500, 15.5 * inch));
    row.apply_codes({"h2", "s"});
    row.update_summary(inputs(500));
    EXPECT_EQ(joined(row.summary), "2 panels high|sample");

    // 1200 exceeds the height threshold of 1000 and 700 the width threshold of 600, so both
    // directions get a line even though the row has no details of its own.
    DRowModel<DoorRec> big(door(1200, 700));
    big.update_summary(inputs(1200));
    EXPECT_EQ(joined(big.summary), "1 panel high|1 panel wide") << "thresholds without custom details";
    big.record.quantity = 0;
    big.update_summary(inputs(1200));
    EXPECT_EQ(joined(big.summary), "") << "no panel lines without a quantity";

    DRowModel<DoorRec> glass(door(500, 400));
    glass.apply_codes({"hg", "g"});
    glass.record.detail.mullions_count = 6;
    // The comment is split at either kind of line break and its blank lines are dropped, leaving
    // "first" and "second".
    glass.record.detail.detail_comment = "\r\nfirst\n\nsecond\r\n";
    glass.messages = {"door is too small", "arch without a frame"};
    glass.update_summary(inputs(500));
    // The typed horizontal grain gets no line on this all-glass door. The messages close the
    // summary in alphabetical order, not in the order they were given above.
    EXPECT_EQ(joined(glass.summary), "glass|mullions: 6 panes|mullions: 1 1/4\"|first|second|"
                                     "arch without a frame|door is too small");

    DRowModel<DrawerRec> drawer;
    drawer.record.height_mm = 150;
    drawer.record.width_mm = 400;
    drawer.apply_codes({"vg"});
    drawer.update_summary(inputs(150));
    EXPECT_EQ(joined(drawer.summary), "vertical grain");

    // The summary names the widths that differ from the standard one, and equal pairs share a
    // line. In the first case the mid widths stay standard and the four outer ones still merge
    // into one line; in the last the changed mid rail is left out because the door has no panels
    // for it to divide. The lambdas are called on the spot to build each record inside the table.
    struct { const char* name; RailsStilesRec custom; const char* lines; } frames[] = {
        {"all four equal", [] { RailsStilesRec r; r.top_rail_mm = r.bottom_rail_mm = r.left_stile_mm = r.right_stile_mm = 2.5 * inch; return r; }(),
         "2 1/2\" rails and stiles"},
        {"rails only", [] { RailsStilesRec r; r.top_rail_mm = r.bottom_rail_mm = 3 * inch; return r; }(), "3\" rails"},
        {"top and one stile", [] { RailsStilesRec r; r.top_rail_mm = 3 * inch; r.right_stile_mm = 2 * inch; return r; }(),
         "3\" top rail|2\" right stile"},
        {"stiles, mid rail without panels", [] { RailsStilesRec r; r.left_stile_mm = r.right_stile_mm = 2 * inch; r.mid_rail_mm = 1; return r; }(),
         "2\" stiles"},
    };
    for (const auto& f : frames)
    {
        DRowModel<DoorRec> framed(door(500, 400));
        framed.record.has_rails_and_stiles = true;
        framed.record.rails_and_stiles = f.custom;
        framed.update_summary(inputs(500));
        EXPECT_EQ(joined(framed.summary), f.lines) << f.name;
    }
}

TEST(DShapeModel, RestrictsTheDefaultRailsAndStiles)
{
    DShapeModel door_shape(true, "Square", 1);
    RailsStilesRec rec;
    // An empty list means no restriction, so the record stays as it is and the result is false.
    EXPECT_FALSE(door_shape.restrict_rails_and_stiles({}, rec));
    EXPECT_FALSE(door_shape.restrict_rails_and_stiles({57.15, 55.8}, rec)) << "top rail within 1/48\" of 55.8";
    // The standard width of 2 3/16 inches, about 55.56 mm, is more than 1/48 inch from both
    // entries, so the widths move to the first one, 57.15, and not to the larger 69.85.
    EXPECT_TRUE(door_shape.restrict_rails_and_stiles({57.15, 69.85}, rec));
    EXPECT_EQ(rec.mid_stile_mm, 57.15);
    EXPECT_EQ(door_shape.allowed_widths, (std::vector<double>{57.15, 69.85}));

    // The last two arguments give the shape stiles but no rails. Its rules therefore zero the
    // rails, and a restriction later changes the stiles while the rails stay at 0.
    DShapeModel stiles_only(false, "Slab", 2, false, true);
    RailsStilesRec drawer;
    stiles_only.apply_shape_rules(drawer);
    EXPECT_EQ(drawer.top_rail_mm, 0.0);
    EXPECT_EQ(drawer.left_stile_mm, RailsStilesRec::standard_width_mm);
    EXPECT_TRUE(stiles_only.restrict_rails_and_stiles({57.15}, drawer));
    EXPECT_EQ(drawer.top_rail_mm, 0.0);
    EXPECT_EQ(drawer.right_stile_mm, 57.15);
    // True here does not mean that a width changed: the stiles are already at 57.15, and the call
    // still reports a restriction.
    EXPECT_TRUE(stiles_only.restrict_rails_and_stiles({57.15}, drawer)) << "the top rail (0) is never allowed";

    // Without rails and stiles there is nothing to restrict: the call returns false and 0 becomes
    // the one allowed width, whatever list was passed.
    DShapeModel frameless(false, "Solid", 3, false, false);
    RailsStilesRec none;
    frameless.apply_shape_rules(none);
    EXPECT_FALSE(frameless.restrict_rails_and_stiles({57.15}, none));
    EXPECT_EQ(frameless.allowed_widths, std::vector<double>{0.0});
}

TEST(DShapeModel, AdoptsANewDefaultOnlyWhereBothWidthsAreSet)
{
    // The first argument of the call below is the new default and the second the record that takes
    // it. A zero on either side blocks a width: the top rail is 0 in the new default, the mid
    // stile in the record, and the left stile is set in both and moves to 70.
    RailsStilesRec rec;
    rec.mid_stile_mm = 0;
    RailsStilesRec other;
    set_all_widths(other, 70.0);
    other.top_rail_mm = 0;
    EXPECT_TRUE(DShapeModel::set_default_rails_and_stiles(other, rec));
    EXPECT_EQ(rec.top_rail_mm, RailsStilesRec::standard_width_mm) << "a new default of 0 changes nothing";
    EXPECT_EQ(rec.mid_stile_mm, 0.0) << "a width at 0 stays 0";
    EXPECT_EQ(rec.left_stile_mm, 70.0);

    RailsStilesRec close;
    RailsStilesRec nudged = close;
    // 0.3 mm is less than 1/48 inch (about 0.529 mm), so no width counts as moved.
    nudged.top_rail_mm += 0.3;
    nudged.prevent_auto_reduction = true;
    EXPECT_FALSE(DShapeModel::set_default_rails_and_stiles(nudged, close)) << "moved less than 1/48\"";
    EXPECT_FALSE(close.prevent_auto_reduction) << "flags are not copied";
}

TEST(DShapeModel, PlacesGroupsInLines)
{
    // Columns are 135 pixels apart, so the fifth group starts at 5 + 4 * 135 = 545 and a sixth
    // would not fit into 700. Groups 100 high still take a line of 160: the second line starts at
    // 45 + 160 + 5 = 210 and the space below it at 375. The button sits 15 further down, and its
    // 20 pixels complete the height.
    const auto ten = place_groups(DGroupModel::flow, std::vector<int>(10, 100), 700, 20, 20);
    ASSERT_EQ(ten.groups.size(), 10u);
    EXPECT_EQ(ten.groups[4], std::make_pair(545, 45));
    EXPECT_EQ(ten.groups[5], std::make_pair(5, 210)) << "160 pixels at least per line, 5 apart";
    EXPECT_EQ(ten.button_x, 15);
    EXPECT_EQ(ten.button_y, 375 + 15);
    EXPECT_EQ(ten.width, 680);
    EXPECT_EQ(ten.height, 375 + 35);

    // With no groups the button takes its place from the first line's top, 45 + 15 = 60, and the
    // height is again the button's bottom edge, 80. The width falls back to 520.
    const auto none = place_groups(DGroupModel::flow, {}, 700, 20, 20);
    EXPECT_EQ(none.button_x, 15);
    EXPECT_EQ(none.button_y, 60);
    EXPECT_EQ(none.width, 520);
    EXPECT_EQ(none.height, 80);
}

TEST(RailAndStileRules, Describe)
{
    const auto imperial = [](double mm) { return Vtl::mmToText(mm, 2); };
    // The rails part of "wide rails" runs to 41 characters before its comma, beyond the limit of
    // 39, so a line break follows; in "odd stiles" it is 13 long and a blank is enough. A part
    // shrinks to one width when its three texts agree, as the stiles do in "wide rails".
    struct { const char* name; RailsStilesRec rec; const char* text; } cases[] = {
        {"defaults", RailsStilesRec(), "2 3/16\" rails and stiles"},
        {"wide rails", [] { RailsStilesRec r; set_all_widths(r, 2.25 * inch); r.top_rail_mm = r.bottom_rail_mm = 2.75 * inch; return r; }(),
         "2 3/4\" top+bottom rails, 2 1/4\" mid rails,\n2 1/4\" stiles"},
        {"odd stiles", [] { RailsStilesRec r; r.left_stile_mm = 2 * inch; return r; }(),
         "2 3/16\" rails, 2\" left stile, 2 3/16\" right stile, 2 3/16\" mid stiles"},
        {"top differs", [] { RailsStilesRec r; r.top_rail_mm = 3 * inch; r.left_stile_mm = r.right_stile_mm = 2 * inch; return r; }(),
         "3\" top rail, 2 3/16\" bottom rail, 2 3/16\" mid rails,\n2\" left+right stiles, 2 3/16\" mid stiles"},
        {"rails equal, stiles differ", [] { RailsStilesRec r; set_all_widths(r, 2 * inch); r.top_rail_mm = r.bottom_rail_mm = r.mid_rail_mm = 3 * inch; return r; }(),
         "3\" rails, 2\" stiles"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe_rails_and_stiles(c.rec, imperial), c.text) << c.name;

    bool matched = false;
    // 57.0 is 0.15 mm from 57.15 and counts as a match, yet it comes back as typed and is not
    // snapped to the allowed width.
    EXPECT_EQ(restricted_width(57.0, {57.15, 69.85}, matched), 57.0);
    EXPECT_TRUE(matched);
    // The flag is still true from the call before, so this also shows that a miss resets it. 60.0
    // matches neither width and falls back to the first in the list.
    EXPECT_EQ(restricted_width(60.0, {57.15, 69.85}, matched), 57.15);
    EXPECT_FALSE(matched);
    EXPECT_EQ(restricted_widths_text({57.15, 69.85}, imperial), "Rails and stiles must be 2 1/4\" or 2 3/4\".");
}
