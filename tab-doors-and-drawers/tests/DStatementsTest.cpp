// The statements of a shape sub-tab's load and save, written out in full.
#include <gtest/gtest.h>

#include <string>

#include "DStatements.h"
#include "SqlQuoting.h"

using namespace KV;

namespace
{
    using KVTest::esc;
}

// The builders only put text together, so each statement is compared as a whole string and no
// database is needed. Spaces, tabs and column order all count: a harmless change of layout in a
// builder fails here too.
TEST(DStatements, LoadAndDelete)
{
    // The kind word chooses the table names and the link column together: "door" gives doors,
    // door_orders and door_orders_id, "drawer" gives the matching drawer names. The tabs before
    // WHERE in the delete texts are part of what the builders return and must stay in the expected
    // strings.
    struct { std::string sql; std::string expected; } cases[] = {
        {DSql::select_shape_order("door", 7, 3),
         "SELECT id, rails_and_stiles_id FROM kelvane.door_orders WHERE orders_id=7 AND shapes_id=3"},
        {DSql::select_pieces("drawer", 12), "SELECT id FROM kelvane.drawers WHERE drawer_orders_id=12 ORDER BY id"},
        {DSql::select_piece("door", 5), "SELECT * FROM kelvane.doors WHERE id=5"},
        {DSql::select_used_rails_and_stiles("door", 7, 3),
         "SELECT rails_and_stiles_id FROM kelvane.doors WHERE rails_and_stiles_id IS NOT NULL AND door_orders_id IN "
         "(SELECT id FROM kelvane.door_orders WHERE orders_id=7 AND shapes_id=3) UNION SELECT rails_and_stiles_id "
         "FROM kelvane.door_orders WHERE orders_id=7 AND shapes_id=3"},
        {DSql::delete_pieces("door", 7, 3),
         "DELETE FROM kelvane.doors\t\t\tWHERE door_orders_id IN (SELECT id FROM kelvane.door_orders WHERE "
         "orders_id=7 AND shapes_id=3)"},
        {DSql::delete_pieces("drawer", 7, 3),
         "DELETE FROM kelvane.drawers\t\tWHERE drawer_orders_id IN (SELECT id FROM kelvane.drawer_orders WHERE "
         "orders_id=7 AND shapes_id=3)"},
        {DSql::delete_shape_order("door", 7, 3), "DELETE FROM kelvane.door_orders\tWHERE orders_id=7 AND shapes_id=3"},
        {DSql::delete_shape_order("drawer", 7, 3),
         "DELETE FROM kelvane.drawer_orders\tWHERE orders_id=7 AND shapes_id=3"},
        {DSql::delete_rails_and_stiles("44"), "DELETE FROM kelvane.rails_and_stiles WHERE id=44"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.expected);
}

TEST(DStatements, Insert)
{
    // Only two fields are set, so the other five widths in the expected UPDATE show the record's
    // default of 55.5625 mm, and is_auto_reduced shows its default of FALSE.
    RailsStilesRec r;
    r.top_rail_mm = 60.325;
    r.prevent_auto_reduction = true;
    // Sizes are written with six decimals, so 762.5 becomes 762.500000 and the whole number 400
    // becomes 400.000000. A quantity of -2 goes into the statement with its sign, as the builder
    // does no range check on it.
    struct { std::string sql; std::string expected; } cases[] = {
        {DSql::insert_shape_order("drawer", 7, 3, 44),
         "INSERT INTO kelvane.drawer_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES (7, 3, 44) RETURNING id"},
        {DSql::insert_piece("door", 9, 1, 762.5, 400),
         "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) VALUES (9, 1, 762.500000, "
         "400.000000) RETURNING id"},
        {DSql::insert_piece("drawer", 9, -2, 150, 400),
         "INSERT INTO kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) VALUES (9, -2, 150.000000, "
         "400.000000) RETURNING id"},
        {DSql::point_piece_to_rails_and_stiles("drawer", 10, 45),
         "UPDATE kelvane.drawers SET rails_and_stiles_id=45 WHERE id=10"},
        {DSql::insert_rails_and_stiles(), "INSERT INTO kelvane.rails_and_stiles VALUES ( DEFAULT ) RETURNING id"},
        {DSql::update_rails_and_stiles(45, r),
         "UPDATE kelvane.rails_and_stiles SET top_rail_mm=60.325000, bottom_rail_mm=55.562500, mid_rail_mm=55.562500, "
         "left_stile_mm=55.562500, right_stile_mm=55.562500, mid_stile_mm=55.562500, is_auto_reduced=FALSE, "
         "prevent_auto_reduction=TRUE WHERE id=45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.expected);
}

TEST(DStatements, DetailsEscapeTheCommentAndNameTheKindOnlyInTheTemplate)
{
    // The fields left alone show the door defaults in the expected text: vertical grain, one
    // horizontal panel and mullions 31.75 mm wide.
    DoorDetailRec d;
    d.sample = true;
    d.use_mini_profile = true;
    d.glass_panels = GlassPanels::top;
    d.vertical_panels = 2;
    d.mullions_count = 3;
    d.detail_comment = "it's XYZ";
    // The escape function is handed in by the caller and doubles the quote, so it's becomes it''s
    // inside the literal. Without that the comment would end the string early and break the
    // statement.
    EXPECT_EQ(DSql::insert_details("door", 10, d, esc),
              "INSERT INTO kelvane.door_details (doors_id, sample, reframe, remake, no_charge, use_mini_profile, "
              "grain_direction, glass_panels, vertical_panels, horizontal_panels, mullions_count, mullions_width_mm, "
              "detail_comment) VALUES (10, 'TRUE', 'FALSE', 'FALSE', 'FALSE', 'TRUE', 'vertical', 'top', 2, 1, 3, "
              "31.750000, 'it''s XYZ' )");

    // A drawer record left at its defaults differs from a door in its grain, which is horizontal.
    DrawerDetailRec drawer;
    const std::string sql = DSql::insert_details("drawer", 11, drawer, esc);
    // The first 51 characters reach just past the table name and the link column, the part that
    // depends on the kind.
    EXPECT_EQ(sql.substr(0, 51), "INSERT INTO kelvane.drawer_details (drawers_id, sam");
    // The tail holds the defaults from the grain on; an empty comment is still written as a quoted
    // empty string, not as NULL.
    EXPECT_NE(sql.find("'horizontal', 'none', 1, 1, 0, 31.750000, '' )"), std::string::npos) << sql;
}
