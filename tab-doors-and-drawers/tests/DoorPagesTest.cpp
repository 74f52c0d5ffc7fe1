// The printed block of a shape's lines, the square-footage keys of a shape and its summary, and the
// clipboard text of a group.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "DGroupClipboard.h"
#include "DoorPages.h"

using namespace KV;

namespace
{
    // Stands in for the unit formatting that write_shape_html takes as a callback. A stream prints
    // a whole double without decimals, so 300.0 appears as 300 in the expected HTML.
    std::string plain_length(double mm)
    {
        std::ostringstream out;
        out << mm;
        return out.str();
    }

    DPageRow page_row(int quantity, double width, std::vector<std::string> summary = {}, bool complete = true)
    {
        // Fields that are not set here, such as glass and the mullions, keep their defaults, so a
        // row is a plain panel until a test changes it.
        DPageRow r;
        r.quantity = quantity;
        r.width_mm = width;
        r.summary = std::move(summary);
        r.complete = complete;
        return r;
    }

    std::string html_of(const DPageShape& shape)
    {
        std::ostringstream out;
        write_shape_html(out, shape, plain_length);
        return out.str();
    }
}

TEST(DoorPages, HtmlBlockOfAShape)
{
    DPageShape shape;
    shape.shape_name = "Square Raised";
    shape.rails_and_stiles_text = "2 3/16\" rails and stiles";
    // The first row has summary texts and so gets the with_attributes class and a red span per
    // text; the second has none and stays a bare cell. The "<" checks that summary text is
    // escaped.
    shape.groups.push_back({300, {page_row(2, 400, {"sample", "a < b"}), page_row(1, 250)}});
    // A group without rows still prints its table with the height as heading.
    shape.groups.push_back({200, {}});
    EXPECT_EQ(html_of(shape),
              "\t\t<div class=\"doors\">\n"
              "\t\t\t<div class=\"underline\">Square Raised Doors\n"
              "\t\t</div>\n"
              "<div class=\"rails_and_stiles\">2 3/16\" rails and stiles</div><br/>\n"
              "\n"
              "\t\t\t<table class=\"dgroup mono\">\n"
              "\t\t\t\t<tr><th>300</th></tr>\n"
              "\t\t\t\t<tr><td class=\"with_attributes\">2 - 400<br/>\n"
              "\t\t\t\t\t<span class=\"red\">sample</span><br/>\n"
              "\t\t\t\t\t<span class=\"red\">a &lt; b</span></td></tr>\n"
              "\t\t\t\t<tr><td>1 - 250</td></tr>\n"
              "\t\t\t</table>\n"
              "\n"
              "\t\t\t<table class=\"dgroup mono\">\n"
              "\t\t\t\t<tr><th>200</th></tr>\n"
              "\t\t\t</table>\n"
              "\t\t</div>\n");
}

TEST(DoorPages, HtmlRailsLineAndEmptyShapes)
{
    DPageShape shape;
    EXPECT_EQ(html_of(shape), "") << "no group, no block";

    shape.is_door = false;
    shape.shape_name = "Flat Panel";
    // 57.15 mm is 2 1/4". This line is expected in red, unlike the 2 3/16" line of the test above.
    shape.rails_and_stiles_text = "57.15 mm rails and stiles";
    shape.groups.push_back({150, {}});
    const std::string drawer = html_of(shape);
    EXPECT_NE(drawer.find("<div class=\"drawers\">"), std::string::npos) << drawer;
    EXPECT_NE(drawer.find("Flat Panel Drawers"), std::string::npos) << drawer;
    EXPECT_NE(drawer.find("<div class=\"rails_and_stiles red\">57.15 mm rails and stiles</div>"), std::string::npos)
        << drawer;

    shape.shape_name = "solid slab";
    shape.rails_and_stiles = RailsStilesRec();
    // The outer and the mid members are all set to zero to make the shape frameless. The rails
    // text from above is still filled in, so its absence from the HTML comes from the widths and
    // the name, not from a missing text.
    shape.rails_and_stiles.top_rail_mm = shape.rails_and_stiles.bottom_rail_mm = shape.rails_and_stiles.mid_rail_mm =
        shape.rails_and_stiles.left_stile_mm = shape.rails_and_stiles.right_stile_mm =
            shape.rails_and_stiles.mid_stile_mm = 0.0;
    EXPECT_EQ(html_of(shape).find("rails_and_stiles"), std::string::npos) << "a frameless solid shape has no line";
}

TEST(DoorPages, SquareFootageKeys)
{
    // The arch, square and drawer names combine with flat and solid, while Mitered, Three Piece
    // and Solid Slab have one fixed key. Being frameless turns Square Raised into "solid" but
    // leaves Mitred at "mitred_solid". Names are case-sensitive: "square" is not known.
    struct Case { const char* name; bool flat, solid, frameless; const char* panel; const char* glass; } cases[] = {
        {"Arch Square", false, false, false, "raised_panel_arched", "glass_frame_arched"},
        {"Cathedral Arch", true, false, false, "flat_panel_arched", "glass_frame_arched"},
        {"Cathedral Arch", true, true, false, "solid_flat_panel_arched", "glass_frame_arched"},
        {"Square Raised", false, false, false, "raised_panel_square", "glass_frame_square"},
        {"Square Raised", true, false, false, "flat_panel_square", "glass_frame_square"},
        {"Flat Panel", false, false, false, "flat_panel_drawer", "glass_frame_square"},
        {"Raised Panel", false, true, false, "solid_flat_panel_drawer", "glass_frame_square"},
        {"Mitered", false, false, false, "mitred_solid", "glass_frame_square"},
        {"Three Piece", true, true, false, "3_piece_solid", "glass_frame_square"},
        {"Solid Slab", false, false, false, "solid", "glass_frame_square"},
        {"Square Raised", false, false, true, "solid", "glass_frame_square"},
        {"Mitred", false, false, true, "mitred_solid", "glass_frame_square"},
        {"square", false, false, false, "", ""},
    };
    for (const auto& c : cases)
    {
        std::string panel, glass;
        const bool known = square_footage_keys(c.name, c.flat, c.solid, c.frameless, panel, glass);
        EXPECT_EQ(known, *c.panel != '\0') << c.name;
        // The keys are compared just for known names; for a refused name the return value is what
        // counts.
        if (known)
        {
            EXPECT_EQ(panel, c.panel) << c.name << " flat " << c.flat << " solid " << c.solid;
            EXPECT_EQ(glass, c.glass) << c.name;
        }
    }
}

TEST(DoorPages, SquareFootageSummary)
{
    DPageShape doors;
    doors.shape_name = "Square Raised";
    DPageRow glass = page_row(2, 400);
    glass.glass = true;
    glass.mullions_count = 2;
    glass.mullions_width_mm = 0.0;
    // The row of five is incomplete and must be skipped, so the pieces are 3 + 2 + 1 = 6.
    doors.groups.push_back({300, {page_row(3, 400), page_row(5, 400, {}, false), glass}});
    doors.groups.push_back({200, {page_row(1, 200)}});

    std::map<std::string, double> summary;
    // The area is rounded per piece before it is multiplied: 12 × 16 / 144 = 1.333 becomes 1.33,
    // and three make 3.99 rather than 4.00.
    summarize_shape(summary, doors, 1.0, false, false);
    // 300 x 400 mm is 12" x 16": 1.33 sq ft each, three of them; 200 x 200 mm counts the minimum.
    EXPECT_NEAR(summary["raised_panel_square"], 3.99 + 1.0, 1e-9);
    EXPECT_NEAR(summary["glass_frame_square"], 2 * 1.33, 1e-9);
    EXPECT_DOUBLE_EQ(summary["number_of_pieces"], 6.0) << "the incomplete row counts nothing";
    // Indexing a std::map adds a missing key with 0.0, so this holds whether the key was left out
    // or written as zero.
    EXPECT_DOUBLE_EQ(summary["mullion_frame"], 0.0) << "a door's mullions need a width";

    DPageShape drawers = doors;
    drawers.is_door = false;
    drawers.shape_name = "Flat Panel";
    std::map<std::string, double> drawer_summary;
    // With a minimum of 0 the 200 × 200 mm piece keeps its own area, 8 × 8 / 144 = 0.44, where the
    // doors above were charged 1.0 for it.
    summarize_shape(drawer_summary, drawers, 0.0, false, false);
    EXPECT_NEAR(drawer_summary["flat_panel_drawer"], 3.99 + 0.44, 1e-9);
    EXPECT_DOUBLE_EQ(drawer_summary["mullion_frame"], 2.0) << "a drawer's mullions need no width";

    std::map<std::string, double> minimum;
    DPageShape small = doors;
    small.groups = {{200, {page_row(1, 200)}}};
    summarize_shape(minimum, small, 1.5, false, false);
    EXPECT_NEAR(minimum["raised_panel_square"], 1.5, 1e-9) << "8\" x 8\" is raised to the minimum";

    DPageShape unknown = doors;
    unknown.shape_name = "square";
    std::map<std::string, double> untouched;
    // An unknown name must add no key at all, not even the number of pieces. The map is checked
    // with empty() because looking up a key by index would create it.
    summarize_shape(untouched, unknown, 0.0, false, false);
    EXPECT_TRUE(untouched.empty());
}

TEST(DGroupClipboard, TextRoundTripAndWhatPasteAccepts)
{
    // The fractional millimetres check that lengths survive the trip through text without being
    // rounded to whole numbers.
    const std::string text = group_clipboard_text(762.5, {{3, 400.25}, {1, 25.4}});
    EXPECT_LT(text.find("\"app\""), text.find("\"type\"")) << text;
    EXPECT_LT(text.find("\"version\""), text.find("\"height_mm\"")) << text;
    EXPECT_LT(text.find("\"height_mm\""), text.find("\"group\"")) << text;
    const DPastedGroup back = parse_group_clipboard(text);
    ASSERT_TRUE(back.accepted) << text;
    EXPECT_DOUBLE_EQ(back.height_mm, 762.5);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].quantity, 3);
    EXPECT_DOUBLE_EQ(back.rows[0].width_mm, 400.25);
    EXPECT_DOUBLE_EQ(back.rows[1].width_mm, 25.4);

    // Acceptance depends on app and type, compared exactly, so "KV" is refused; an empty group, a
    // missing height and a missing version are accepted. A missing or non-numeric field reads as
    // 0, but a numeric quantity is brought into 1 to 9999 and loses its fraction: -7 becomes 1,
    // 2.7 becomes 2 and 1e30 becomes 9999. Converting 1e30 straight to int would be undefined
    // behaviour.
    struct Case { const char* text; bool accepted; std::size_t rows; int quantity; double width; } cases[] = {
        {"not json", false, 0, 0, 0},
        {"{\"app\":\"KV\",\"type\":\"dgroup\",\"group\":[{\"quantity\":1,\"width_mm\":100}]}", false, 0, 0, 0},
        {"{\"app\":\"kv\",\"type\":\"box\",\"group\":[{\"quantity\":1,\"width_mm\":100}]}", false, 0, 0, 0},
        {"{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[]}", true, 0, 0, 0},
        {"{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[{\"width_mm\":100}]}", true, 1, 0, 100},
        {"{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[{\"quantity\":\"x\",\"width_mm\":\"y\"}]}", true, 1, 0, 0},
        {"{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[{\"quantity\":1e30,\"width_mm\":100}]}", true, 1, 9999, 100},
        {"{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[{\"quantity\":-7,\"width_mm\":100}]}", true, 1, 1, 100},
        {"{\"app\":\"kv\",\"type\":\"dgroup\",\"group\":[{\"quantity\":2.7,\"width_mm\":100}]}", true, 1, 2, 100},
    };
    for (const auto& c : cases)
    {
        const DPastedGroup pasted = parse_group_clipboard(c.text);
        EXPECT_EQ(pasted.accepted, c.accepted) << c.text;
        // Stops the test on a wrong count, since rows[0] is read below.
        ASSERT_EQ(pasted.rows.size(), c.rows) << c.text;
        if (c.rows == 1)
        {
            EXPECT_EQ(pasted.rows[0].quantity, c.quantity) << c.text;
            EXPECT_DOUBLE_EQ(pasted.rows[0].width_mm, c.width) << c.text;
        }
    }
}
