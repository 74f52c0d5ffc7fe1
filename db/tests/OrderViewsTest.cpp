// Orders as the order tabs write them: defaults of a new row, the piece counts
// and invoice sums the views give, and the rows that go with a deleted parent.
// Everything runs in transactions that are rolled back.

#include <map>
#include <string>

#include "DbTestSupport.h"

using KVDbTest::insert_id;
using KVDbTest::value;

namespace
{
    // Besides returning the order's id, the builder leaves the ids of its door and drawer headers
    // in the two fields, because the tests query pieces by header and not by order. It works in
    // the caller's transaction and never commits, so the ids are valid only there and the rows
    // vanish when the test ends.
    class OrderViewsTest : public KVDbTest::SchemaTest
    {
    protected:
        // An order with 2 doors, 3 drawers, 2 solids, 4 plywood parts, 5 boxes,
        // 1 butcher block and 2 misc lines, each line with its detail row.
        long make_order_with_lines(pqxx::work& w)
        {
            // Every header row below refers to this id, so the order has to be inserted first.
            const long order = insert_id(w, "INSERT INTO kelvane.orders (created) VALUES (NOW()) RETURNING id");
            const std::string o = std::to_string(order);
            // Shapes and the category get names unique to this run, so they do not clash with
            // names already in the tables.
            const std::string door_shape = std::to_string(insert_id(
                w, "INSERT INTO kelvane.door_shapes (name) VALUES ('" + KVTest::unique_name("door") + "') RETURNING id"));
            const std::string drawer_shape = std::to_string(insert_id(
                w, "INSERT INTO kelvane.drawer_shapes (name) VALUES ('" + KVTest::unique_name("drawer")
                       + "') RETURNING id"));
            const std::string category = std::to_string(insert_id(
                w, "INSERT INTO kelvane.misc_categories (name) VALUES ('" + KVTest::unique_name("category")
                       + "') RETURNING id"));
            // The item needs its category's id. Its own name can stay plain because the category
            // is new.
            const std::string item = std::to_string(insert_id(
                w, "INSERT INTO kelvane.misc_items (misc_categories_id, name) VALUES (" + category + ", 'item') RETURNING id"));

            // DEFAULT stands for the first column and PostgreSQL fills the remaining ones with
            // their defaults as well. Only the door header gets such a row. The drawer header
            // below stores NULL, so both forms are covered.
            const std::string rs = std::to_string(insert_id(w, "INSERT INTO kelvane.rails_and_stiles VALUES ( DEFAULT ) RETURNING id"));
            door_order = insert_id(w, "INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                                          + o + ", " + door_shape + ", " + rs + ") RETURNING id");
            // Two rows of quantity 1 make the 2 doors. Each needs its own detail row, because the
            // view that joins the two is expected to return both doors.
            for (int i = 0; i < 2; ++i)
            {
                const std::string door = std::to_string(insert_id(
                    w, "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) VALUES ("
                           + std::to_string(door_order) + ", 1, 762.000000, 381.000000) RETURNING id"));
                // The glass panels value and the mullion count of 4 are read back through
                // door_everything later, so changing them here means changing that test. The
                // doubled apostrophe is how SQL writes a single one inside a literal.
                w.exec0("INSERT INTO kelvane.door_details (doors_id, sample, reframe, remake, no_charge, use_mini_profile, "
                        "grain_direction, glass_panels, vertical_panels, horizontal_panels, mullions_count, "
                        "mullions_width_mm, detail_comment) VALUES (" + door + ", 'TRUE', 'FALSE', 'FALSE', 'FALSE', "
                        "'FALSE', 'vertical', 'all', 1, 1, 4, 31.750000, 'it''s glass' )");
            }
            drawer_order = insert_id(w, "INSERT INTO kelvane.drawer_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                                            + o + ", " + drawer_shape + ", NULL) RETURNING id");
            // Three rows of quantity 1 give the expected 3 drawers. Their details name only the
            // grain direction and leave the rest to the column defaults.
            for (int i = 0; i < 3; ++i)
            {
                const std::string drawer = std::to_string(insert_id(
                    w, "INSERT INTO kelvane.drawers (drawer_orders_id, quantity, height_mm, width_mm) VALUES ("
                           + std::to_string(drawer_order) + ", 1, 150.000000, 400.000000) RETURNING id"));
                w.exec0("INSERT INTO kelvane.drawer_details (drawers_id, grain_direction) VALUES (" + drawer + ", 'horizontal')");
            }

            const std::string solids = std::to_string(insert_id(w, "INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + o + ") RETURNING id"));
            // A single row of quantity 2 has to count as 2 solids, so the view must add up
            // quantities and not rows.
            const std::string solid = std::to_string(insert_id(
                w, "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) VALUES ("
                       + solids + ", '3/4\"', 2, 88.900000, 609.600000) RETURNING id"));
            w.exec0("INSERT INTO kelvane.solid_details (solid_id, spray_type, profile_long, profile_wide, round_corners, "
                    "round_corners_hours, angle_cuts, angle_cuts_hours, detail_comment) VALUES ("
                    + solid + ", 'S2S', 1, 0, 2, 0.250000, FALSE, 0.000000, '')");

            const std::string plywoods = std::to_string(insert_id(w, "INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + o + ") RETURNING id"));
            // The header is created with defaults first and changed by a second statement. Box and
            // butcher block headers below go through the same two steps.
            w.exec0("UPDATE kelvane.plywood_orders SET tape_type='see detail', spray_type='see detail' WHERE id=" + plywoods);
            // One row of quantity 4 stands for the 4 plywood parts.
            const std::string plywood = std::to_string(insert_id(
                w, "INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) VALUES ("
                       + plywoods + ", '5/8\"', 4, 508.000000, 203.200000) RETURNING id"));
            w.exec0("INSERT INTO kelvane.plywood_details (plywood_id, tape_type, spray_type, detail_comment) VALUES ("
                    + plywood + ", 'see detail', 'see detail', '')");

            const std::string boxes = std::to_string(insert_id(w, "INSERT INTO kelvane.box_orders (orders_id) VALUES (" + o + ") RETURNING id"));
            w.exec0("UPDATE kelvane.box_orders SET default_scoop='TRUE', default_notch='front and back', "
                    "default_back_notch_mm=31.750000, default_front_notch_mm=31.750000 WHERE id=" + boxes);
            // Two rows with quantities 2 and 3 must give 5 boxes. Counting rows would give 2, so
            // this pair shows that quantities are summed across rows.
            for (const char* quantity : {"2", "3"})
            {
                const std::string box = std::to_string(insert_id(
                    w, std::string("INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) VALUES (")
                           + boxes + ", " + quantity + ", 107.950000, 457.200000, 361.950000) RETURNING id"));
                // The notch sizes are sent as quoted text here. PostgreSQL gives such a literal
                // the type of its column.
                w.exec0("INSERT INTO kelvane.box_details (boxes_id, scoop, remake, notch, back_notch_mm, front_notch_mm, "
                        "detail_comment) VALUES (" + box + ", 'TRUE', 'FALSE', 'back', '31.750000', '31.750000', '')");
            }

            const std::string blocks = std::to_string(insert_id(w, "INSERT INTO kelvane.butcher_block_orders (orders_id) VALUES (" + o + ") RETURNING id"));
            w.exec0("UPDATE kelvane.butcher_block_orders SET grain_type='edge grain', thickness_mm=38.100000 WHERE id=" + blocks);
            // A row of quantity 1 gives the same result whether rows or quantities are counted, so
            // the solids, plywood and boxes carry that proof.
            const std::string block = std::to_string(insert_id(
                w, "INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, length_mm) VALUES ("
                       + blocks + ", 1, 635.000000, 914.400000) RETURNING id"));
            w.exec0("INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, round_corners, "
                    "round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, build_down_add_mm, "
                    "build_down_hours, detail_comment ) VALUES (" + block + ", 2, 2, 0, 0.000000, FALSE, 0.000000, 0, 0, "
                    "0.000000, 0.000000, '' )");

            // Misc lines are counted by row, unlike the pieces above: two lines of quantity 2.5
            // must give 2, not 5. The subtotal agrees with the other columns, as 2.5 times $6.50
            // is $16.25.
            for (int i = 0; i < 2; ++i)
                w.exec0("INSERT INTO kelvane.misc_orders (orders_id,misc_items_id,comments,quantity,quantity_text,unit_price,"
                        "unit_text,subtotal) VALUES (" + o + ",  " + item + ",  '', 2.5,  'each', '$6.50', 'each', '$16.25')");
            return order;
        }

        // Zero until make_order_with_lines has run, so a test must call it before using either id.
        // A second call overwrites both.
        long door_order = 0;
        long drawer_order = 0;
    };
}

TEST_F(OrderViewsTest, ANewOrderRowHasEveryValueItsReadersNeed)
{
    pqxx::work w(*db);
    const std::string id = std::to_string(insert_id(w, "INSERT INTO kelvane.orders (created) VALUES (NOW()) RETURNING id"));
    // Read back with a separate query, so the values are the stored ones, including those the
    // insert did not mention.
    const pqxx::row order = w.exec1("SELECT * FROM kelvane.orders WHERE id=" + id);
    // Columns the test requires to be filled although the insert sets only the creation time. A
    // column that a reader starts to depend on belongs in this list.
    const char* required[] = {"status", "retail_sale", "use_mdf_panels", "groove_distance_mm", "measurements",
                              "last_updated", "status_changed", "breakout_manually_edited",
                              "machine_manually_edited", "assembly_manually_edited", "widebelt_manually_edited",
                              "handsand_manually_edited", "custom_manually_edited", "spray_manually_edited",
                              "in_shipping_area_manually_edited", "ready_to_ship_manually_edited",
                              "sf_summary_number_of_pieces", "sf_summary_dtdb"};
    for (const char* column : required)
        EXPECT_FALSE(order[column].is_null()) << column << " is NULL on a new order";
    // These defaults are checked by value and not just for presence, since another non-null value
    // would change what a new order means.
    EXPECT_EQ(order["status"].as<std::string>(), "quote");
    EXPECT_EQ(order["measurements"].as<std::string>(), "auto-detect");
    EXPECT_FALSE(order["retail_sale"].as<bool>());

    // A rail-and-stile row made from defaults alone is 2 3/16 inch everywhere.
    const pqxx::row rs = w.exec1("INSERT INTO kelvane.rails_and_stiles VALUES ( DEFAULT ) RETURNING *");
    for (const char* column : {"top_rail_mm", "bottom_rail_mm", "mid_rail_mm", "left_stile_mm", "right_stile_mm", "mid_stile_mm"})
        EXPECT_DOUBLE_EQ(rs[column].as<double>(), 55.5625) << column;

    // An invoice row added by hand names only its type and description.
    const std::string invoice = std::to_string(
        insert_id(w, "INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + id + ", 'me@host') RETURNING id"));
    const pqxx::row row = w.exec1("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description) VALUES ("
                                  + invoice + ", 'other', '') RETURNING *");
    EXPECT_EQ(row["quantity"].as<double>(), 0.0);
    EXPECT_FALSE(row["manual_edit"].as<bool>());
    EXPECT_FALSE(row["manual_delete"].as<bool>());
    // Money is compared as text, so the dollar sign and the two decimals are part of what is
    // expected. A NULL would fail the conversion to a string.
    EXPECT_EQ(row["subtotal"].as<std::string>(), "$0.00");
    EXPECT_EQ(row["unit_price"].as<std::string>(), "$0.00");
}

TEST_F(OrderViewsTest, CountsHaveARowForEveryOrderAndAddUpItsPieces)
{
    pqxx::work w(*db);
    // An order with no lines at all, kept beside the full one in the same transaction so that both
    // go through the same views.
    const std::string empty = std::to_string(insert_id(w, "INSERT INTO kelvane.orders (created) VALUES (NOW()) RETURNING id"));
    const std::string full = std::to_string(make_order_with_lines(w));

    // The keys are column names that count_all and list_all_orders have in common, so one table of
    // expected values serves both. The counts follow from make_order_with_lines and have to change
    // along with it.
    const std::map<std::string, std::string> expected = {
        {"number_of_doors", "2"},   {"number_of_drawers", "3"}, {"number_of_solids", "2"},
        {"number_of_plywood", "4"}, {"number_of_dtdb", "5"},    {"number_of_bblocks", "1"},
        {"number_of_misc_items", "2"}};
    // exec1 demands exactly one row. A view that dropped orders without lines would throw here,
    // and one that repeated an order for each joined line would throw on the full order below.
    const pqxx::row none = w.exec1("SELECT * FROM kelvane.count_all WHERE id=" + empty);
    const pqxx::row some = w.exec1("SELECT * FROM kelvane.count_all WHERE id=" + full);
    const pqxx::row listed = w.exec1("SELECT * FROM kelvane.list_all_orders WHERE id=" + full);
    for (const auto& [column, count] : expected)
    {
        // Zero has to come back as a number. A NULL from an outer join without a match would fail
        // the conversion.
        EXPECT_EQ(none[column].as<std::string>(), "0") << column << " of an order without lines";
        EXPECT_EQ(some[column].as<std::string>(), count) << column;
        EXPECT_EQ(listed[column].as<std::string>(), count) << column << " in list_all_orders";
    }
    // The single-kind views are keyed by orders_id, where count_all uses id. They too must give a
    // row holding 0 for the empty order, as value() throws when no row comes back.
    EXPECT_EQ(value(w, "SELECT number_of_doors FROM kelvane.count_doors WHERE orders_id=" + empty), "0");
    EXPECT_EQ(value(w, "SELECT number_of_drawers FROM kelvane.count_drawers WHERE orders_id=" + empty), "0");
    EXPECT_EQ(value(w, "SELECT number_of_doors FROM kelvane.count_doors WHERE orders_id=" + full), "2");
    EXPECT_EQ(value(w, "SELECT number_of_drawers FROM kelvane.count_drawers WHERE orders_id=" + full), "3");

    // The pricing reads each piece once, with its details.
    const pqxx::result doors = w.exec("SELECT * FROM kelvane.door_everything WHERE door_orders_id="
                                      + std::to_string(door_order) + " ORDER BY id");
    // ASSERT ends the test here, because the lines below index into the result and need at least
    // one row. A third row would mean that the joins repeat a door.
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_TRUE(doors[0]["has_custom_details"].as<bool>());
    // The rail-and-stile row made by the builder belongs to the door header. It must not make an
    // individual door look as if it had measurements of its own.
    EXPECT_FALSE(doors[0]["has_custom_rails_and_stiles"].as<bool>());
    EXPECT_EQ(doors[0]["glass_panels"].as<std::string>(), "all");
    EXPECT_EQ(doors[0]["mullions_count"].as<int>(), 4);
    // The drawer header has no rail-and-stile row, so this also shows that the view does not lose
    // drawers because of the NULL.
    EXPECT_EQ(w.exec("SELECT * FROM kelvane.drawer_everything WHERE drawer_orders_id=" + std::to_string(drawer_order)).size(), 3u);
}

TEST_F(OrderViewsTest, PackagingFeeSumsCountOnlyGoodsAndSplitOffDovetailBoxes)
{
    pqxx::work w(*db);
    const std::string order = std::to_string(insert_id(w, "INSERT INTO kelvane.orders (created) VALUES (NOW()) RETURNING id"));
    // Checked before any invoice exists. A plain SUM over no rows would be NULL, so the view has
    // to supply both the row and the zero.
    EXPECT_EQ(value(w, "SELECT total FROM kelvane.count_non_dtdb_invoice_records WHERE orders_id=" + order), "$0.00")
        << "an order without invoice";
    EXPECT_EQ(value(w, "SELECT total FROM kelvane.count_dtdb_invoice_records WHERE orders_id=" + order), "$0.00");

    const std::string invoice = std::to_string(
        insert_id(w, "INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + order + ", 'me@host') RETURNING id"));
    const struct
    {
        // One record of each type, so every type is either in a sum or visibly left out of it. The
        // amounts differ, so a type added or dropped by mistake changes the result.
        const char* type;
        const char* subtotal;
    } rows[] = {{"door", "$100.00"},   {"drawer", "$20.00"},    {"dtdb", "$50.00"}, {"b.block", "$7.00"},
                {"misc.", "$3.00"},    {"solid", "$1.50"},      {"plywood", "$2.50"}, {"other", "$10.00"},
                {"discount", "-$19.40"}, {"ship", "$5.00"},     {"subtotal", "$180.60"}, {"tax", "$9.03"},
                {"total", "$189.63"}};
    for (const auto& row : rows)
        w.exec0("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, subtotal) VALUES ("
                + invoice + ", '" + row.type + "', 'row', '" + row.subtotal + "')");

    // Goods other than dovetail boxes: 100 + 20 + 7 + 3 + 1.50 + 2.50 + 10 = 144. Discount,
    // shipping, tax and the summary rows stay out, since adding a subtotal or total would count
    // the goods again.
    EXPECT_EQ(value(w, "SELECT total FROM kelvane.count_non_dtdb_invoice_records WHERE orders_id=" + order), "$144.00");
    EXPECT_EQ(value(w, "SELECT total FROM kelvane.count_dtdb_invoice_records     WHERE orders_id=" + order), "$50.00");
    // The order list has to show the amount of the total record as it stands. Adding up all the
    // records would give a different figure.
    EXPECT_EQ(value(w, "SELECT total_cost FROM kelvane.list_all_orders WHERE id=" + order), "$189.63");
    // The records can be reached from the order without knowing the invoice. The discount is
    // stored as a negative amount and keeps its sign, which money text puts before the dollar
    // sign.
    EXPECT_EQ(value(w, "SELECT SUM(subtotal) AS discount FROM kelvane.invoice_records_per_order WHERE orders_id=" + order
                           + " AND invoice_record_type='discount'"),
              "-$19.40");
}

TEST_F(OrderViewsTest, DeletingAParentTakesItsRowsAlong)
{
    pqxx::work w(*db);
    const std::string order = std::to_string(make_order_with_lines(w));
    // Copied to text because the queries below are put together as strings. The builder has to run
    // first, as it sets both ids.
    const std::string doors = std::to_string(door_order);
    const std::string drawers = std::to_string(drawer_order);
    const std::string invoice = std::to_string(
        insert_id(w, "INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + order + ", 'me@host') RETURNING id"));
    // make_order_with_lines creates no invoice, so the last case needs this record to have a child
    // to look for.
    w.exec0("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description) VALUES (" + invoice + ", 'other', '')");

    struct Case
    {
        // The table searched directly after the delete, without a join to the parent.
        const char* child_table;
        std::string child_ids;  // the children of this order, before the delete
        // Removes the pieces, or the invoice, but none of the headers, so each case touches only
        // its own branch and the children of later cases are still there. Where a subselect finds
        // the header it has to return a single id, which holds because the builder makes one
        // header of each kind. The tabs are plain white space to SQL.
        std::string delete_parent;
    } const cases[] = {
        {"door_details", "SELECT c.id FROM kelvane.door_details c JOIN kelvane.doors p ON p.id = c.doors_id WHERE p.door_orders_id=" + doors,
         "DELETE FROM kelvane.doors\t\t\tWHERE door_orders_id=" + doors},
        {"drawer_details", "SELECT c.id FROM kelvane.drawer_details c JOIN kelvane.drawers p ON p.id = c.drawers_id WHERE p.drawer_orders_id=" + drawers,
         "DELETE FROM kelvane.drawers\t\tWHERE drawer_orders_id=" + drawers},
        {"box_details", "SELECT c.id FROM kelvane.box_details c JOIN kelvane.boxes p ON p.id = c.boxes_id "
                        "JOIN kelvane.box_orders h ON h.id = p.box_orders_id WHERE h.orders_id=" + order,
         "DELETE FROM kelvane.boxes WHERE box_orders_id=(SELECT id FROM kelvane.box_orders WHERE orders_id=" + order + ")"},
        {"butcher_block_details", "SELECT c.id FROM kelvane.butcher_block_details c JOIN kelvane.butcher_blocks p ON p.id = c.butcher_blocks_id "
                                  "JOIN kelvane.butcher_block_orders h ON h.id = p.butcher_block_orders_id WHERE h.orders_id=" + order,
         "DELETE FROM kelvane.butcher_blocks WHERE butcher_block_orders_id=(SELECT id FROM kelvane.butcher_block_orders WHERE orders_id=" + order + ")"},
        {"plywood_details", "SELECT c.id FROM kelvane.plywood_details c JOIN kelvane.plywood p ON p.id = c.plywood_id "
                            "JOIN kelvane.plywood_orders h ON h.id = p.plywood_orders_id WHERE h.orders_id=" + order,
         "DELETE FROM kelvane.plywood WHERE plywood_orders_id=(SELECT id FROM kelvane.plywood_orders WHERE orders_id=" + order + ")"},
        {"solid_details", "SELECT c.id FROM kelvane.solid_details c JOIN kelvane.solid p ON p.id = c.solid_id "
                          "JOIN kelvane.solid_orders h ON h.id = p.solid_orders_id WHERE h.orders_id=" + order,
         "DELETE FROM kelvane.solid WHERE solid_orders_id=(SELECT id FROM kelvane.solid_orders WHERE orders_id=" + order + ")"},
        {"invoice_records", "SELECT id FROM kelvane.invoice_records_per_order WHERE orders_id=" + order,
         "DELETE FROM kelvane.invoices WHERE orders_id=" + order},
    };
    for (const Case& c : cases)
    {
        // The ids have to be collected before the delete. The queries that find children go
        // through the parent, so afterwards they would find nothing even if orphans remained. The
        // result is a list such as "11,12" that fits straight into IN (...).
        const std::string ids = value(w, "SELECT string_agg(id::text, ',') FROM (" + c.child_ids + ") AS children");
        // Without this check an order lacking such rows would leave nothing to test, and the text
        // "NULL" would go into the IN list, match no row and let the case pass.
        ASSERT_NE(ids, "NULL") << c.child_table << ": the order has no such rows to begin with";
        w.exec0(c.delete_parent);
        // Looks the remembered ids up in the child table itself, so a row that lost its parent but
        // was not deleted is still found.
        EXPECT_EQ(value(w, std::string("SELECT count(*) FROM kelvane.") + c.child_table + " WHERE id IN (" + ids + ")"), "0")
            << c.child_table << " outlived their parent";
    }
    EXPECT_EQ(value(w, "SELECT count(*) FROM kelvane.invoice_records_per_order WHERE orders_id=" + order), "0");

    // Saving a shape style again: its row goes after its pieces, then its rail-and-stile row.
    const std::string rs = value(w, "SELECT rails_and_stiles_id FROM kelvane.door_orders WHERE id=" + doors);
    // The doors of this header are already gone through the first case, which gives the order the
    // comment above describes: pieces, header, rails.
    w.exec0("DELETE FROM kelvane.door_orders\tWHERE id=" + doors);
    // The header refers to this row, so it is removed last. There is nothing to compare: if the
    // server refused either delete, the exception would fail the test.
    w.exec0("DELETE FROM kelvane.rails_and_stiles WHERE id=" + rs);
}
