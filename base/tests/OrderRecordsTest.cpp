/*
 * Exercises the order line records by storing rows through plain SQL on one connection and
 * building the records from them through the global KV::database_access on another.
 * RecordsDatabase sets and clears that global, so each database fixture creates one in SetUp and
 * drops it before cleaning up its rows or database. OrderRecords works on the real schema in the
 * shared test database, while LooseOrderRecords creates a database without constraints to hold
 * rows the real one refuses. The tests without a fixture cover the text conversions and the
 * new-line values that id 0 gives. In both fixtures the recorded box requests show whether a
 * failure was reported to the user or only thrown to the caller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <pqxx/pqxx>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVOrderRecords.h"
#include "BaseTestSupport.h"
#include "TestDb.h"
#include "VtlException.h"

namespace
{
    /// Settings pointed at the throwaway cluster and a program-wide connection to `database`.
    class RecordsDatabase
    {
    public:
        explicit RecordsDatabase(const std::string& database)
            : db(std::make_unique<KV::DatabaseAccess>(database, false))
        {
            // The records find their connection through this global rather than a parameter. Two
            // of these objects alive together would overwrite each other's pointer, and the first
            // one destroyed would clear it for both.
            KV::database_access = db.get();
        }

        // The body runs before the members are destroyed, so the global is cleared while the
        // connection object still exists and never points to a destroyed one.
        ~RecordsDatabase() { KV::database_access = nullptr; }

    private:
        // Declared before db because members are built in this order and destroyed in reverse: the
        // settings are in place before the connection object is made and remain until it is gone.
        KVTest::TestSettings settings;
        std::unique_ptr<KV::DatabaseAccess> db;
    };

    // Runs one INSERT and returns the id of the new row. The statement must add exactly one row,
    // because exec1 throws on any other number, and must end where a RETURNING clause may follow.
    std::uint64_t insert(pqxx::work& w, const std::string& sql)
    {
        return w.exec1(sql + " RETURNING id")[0].as<std::uint64_t>();
    }

    /// An order of the test's own in the shared database, with one line of every product; deleted with
    /// its lines and details (and the rail and stile rows it made) afterwards.
    class OrderRecords : public ::testing::Test
    {
    protected:
        // Stores the whole order in one transaction on the separate setup connection. If a
        // statement throws, nothing of it remains, and TearDown still runs.
        void SetUp() override
        {
            database = std::make_unique<RecordsDatabase>(KVTest::db_name());
            setup = std::make_unique<pqxx::connection>(KVTest::db_conninfo());
            pqxx::work w(*setup);
            order_id = insert(w, "INSERT INTO kelvane.orders DEFAULT VALUES");
            const auto order = std::to_string(order_id);
            // Takes the lowest existing shape id, so the test depends on no fixed id. An aggregate
            // without GROUP BY yields exactly one row, which is what insert() needs.
            const auto door_order = std::to_string(insert(
                w, "INSERT INTO kelvane.door_orders (orders_id, shapes_id) SELECT " + order
                       + ", MIN(id) FROM kelvane.door_shapes"));
            const auto drawer_order = std::to_string(insert(
                w, "INSERT INTO kelvane.drawer_orders (orders_id, shapes_id) SELECT " + order
                       + ", MIN(id) FROM kelvane.drawer_shapes"));
            // Six different widths, so that a record which mixes up two columns fails the test.
            // prevent_auto_reduction is left out and is expected to read as false.
            rails_id = insert(w, "INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, "
                                 "left_stile_mm, right_stile_mm, mid_stile_mm, is_auto_reduced) "
                                 "VALUES (60, 61, 62, 63, 64, 65, true)");

            door_id = insert(w, "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm, "
                                "rails_and_stiles_id) VALUES (" + door_order + ", 3, 762.5, 406.4, "
                                + std::to_string(rails_id) + ")");
            // Two values are chosen for their edge cases: 'Vertical' with a capital is not the
            // text the grain conversion knows, and the doubled quotes store a comment that itself
            // contains single quotes.
            door_detail_id = insert(
                w, "INSERT INTO kelvane.door_details (doors_id, vertical_panels, horizontal_panels, sample, remake, "
                   "use_mini_profile, grain_direction, glass_panels, mullions_count, mullions_width_mm, "
                   "detail_comment) VALUES (" + std::to_string(door_id)
                       + ", 2, 3, true, true, true, 'Vertical', 'top', 4, 25.4, 'two ''lites''')");
            // The drawer gets no quantity, no rails and stiles and no detail row, to cover the
            // path where a stored line lacks its optional parts.
            drawer_id = insert(w, "INSERT INTO kelvane.drawers (drawer_orders_id, height_mm, width_mm) VALUES ("
                                      + drawer_order + ", 150, 400)");

            const auto box_order = std::to_string(
                insert(w, "INSERT INTO kelvane.box_orders (orders_id) VALUES (" + order + ")"));
            box_id = insert(w, "INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) "
                               "VALUES (" + box_order + ", 2, 100, 500, 300)");
            // front_notch_mm and detail_comment are left out on purpose; the box test checks what
            // the record holds for them.
            insert(w, "INSERT INTO kelvane.box_details (boxes_id, scoop, notch, back_notch_mm) VALUES ("
                          + std::to_string(box_id) + ", true, 'back', 40)");

            const auto block_order = std::to_string(
                insert(w, "INSERT INTO kelvane.butcher_block_orders (orders_id) VALUES (" + order + ")"));
            block_id = insert(w, "INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, "
                                 "length_mm) VALUES (" + block_order + ", 1, 635, 1828.8)");
            insert(w, "INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, round_corners, "
                      "angle_cuts, angle_cuts_hours, build_down_add_mm) VALUES ("
                          + std::to_string(block_id) + ", 1, 4, true, 1.5, 38.1)");

            const auto solid_order = std::to_string(
                insert(w, "INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + order + ")"));
            solid_id = insert(w, "INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, "
                                 "length_mm) VALUES (" + solid_order + ", '1\"', 5, 50.8, 914.4)");
            insert(w, "INSERT INTO kelvane.solid_details (solid_id, profile_wide) VALUES (" + std::to_string(solid_id)
                          + ", 2)");

            const auto plywood_order = std::to_string(
                insert(w, "INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + order + ")"));
            plywood_id = insert(w, "INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, "
                                   "width_mm, length_mm) VALUES (" + plywood_order + ", '3/4\"', 4, 600, 1200)");
            // The comment holds a real line break, which must come back unchanged, unlike the
            // breaks in the misc order texts below.
            insert(w, "INSERT INTO kelvane.plywood_details (plywood_id, detail_comment) VALUES ("
                          + std::to_string(plywood_id) + ", 'edge\nbanded')");

            // The E'' literal turns the backslash sequences into a carriage return, line feed and
            // tab, and unit_text gets a plain line feed. The amounts are stored as formatted money
            // texts, with a currency sign and thousands separator for the record to read.
            misc_id = insert(w, "INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, comments, quantity, "
                                "unit_price, unit_text, subtotal) SELECT " + order
                                + ", MIN(id), E'left\\r\\n  side\\tonly', 2.5, '$1,234.50', 'each\nbox', "
                                  "'$3,086.25' FROM kelvane.misc_items");
            // The records read through a different connection, which sees none of these rows until
            // they are committed.
            w.commit();
        }

        // Also runs after a SetUp that failed part way, hence the checks: setup may still be null,
        // and an order_id of 0 means no order was inserted. If SetUp failed later, its rows were
        // rolled back and the deletes match nothing.
        void TearDown() override
        {
            database.reset();
            if (setup && order_id != 0)
            {
                pqxx::work w(*setup);
                // The order goes first because its door refers to the rails and stiles row; that
                // row can be deleted only once the door is gone.
                w.exec("DELETE FROM kelvane.orders WHERE id=" + std::to_string(order_id));
                w.exec("DELETE FROM kelvane.rails_and_stiles WHERE id=" + std::to_string(rails_id));
                w.commit();
            }
        }

        // An empty requests() list shows that nothing was reported to the user, and one entry
        // shows a single report.
        KV::ScopedBoxResponder boxes;
        std::unique_ptr<RecordsDatabase> database;
        std::unique_ptr<pqxx::connection> setup;
        std::uint64_t order_id = 0, rails_id = 0, door_id = 0, door_detail_id = 0, drawer_id = 0, box_id = 0,
                      block_id = 0, solid_id = 0, plywood_id = 0, misc_id = 0;
    };

    // Checks the values a record holds when no stored widths apply: for id 0, for a line without a
    // rails and stiles row, and for a row without the columns. Exact comparison is fine because
    // 55.5625 is 55 and 9/16, which a double holds exactly.
    void expect_standard_rails_and_stiles(const KV::RailsStilesRec& r, const std::string& what)
    {
        for (const double width : {r.top_rail_mm, r.bottom_rail_mm, r.mid_rail_mm, r.left_stile_mm,
                                   r.right_stile_mm, r.mid_stile_mm})
            EXPECT_EQ(width, 55.5625) << what;
        EXPECT_FALSE(r.is_auto_reduced) << what;
        EXPECT_FALSE(r.prevent_auto_reduction) << what;
    }
}

TEST(OrderRecordTexts, MapDetailTextsToTheirValues)
{
    const struct
    {
        const char* text;
        KV::GrainDirection expected;
    } grains[] = {
        {"vertical", KV::GrainDirection::vertical}, {"horizontal", KV::GrainDirection::horizontal},
        {"Vertical", KV::GrainDirection::horizontal}, {"", KV::GrainDirection::horizontal},
    };
    // The match is case-sensitive and knows only "vertical" here: "Vertical" and the empty text
    // both give horizontal, so a misspelt direction changes the value without any error.
    for (const auto& c : grains)
        EXPECT_EQ(KV::to_grain_direction(c.text), c.expected) << "'" << c.text << "'";

    const struct
    {
        const char* text;
        KV::GlassPanels expected;
    } glass[] = {
        {"none", KV::GlassPanels::none}, {"all", KV::GlassPanels::all},       {"left", KV::GlassPanels::left},
        {"right", KV::GlassPanels::right}, {"top", KV::GlassPanels::top},     {"bottom", KV::GlassPanels::bottom},
        {"Top", KV::GlassPanels::none},  {"sideways", KV::GlassPanels::none}, {"", KV::GlassPanels::none},
    };
    // Texts other than the exact lower-case names fall back to none, so "Top" means no glass
    // rather than glass at the top.
    for (const auto& c : glass)
        EXPECT_EQ(KV::to_glass_panels(c.text), c.expected) << "'" << c.text << "'";
    // Pins the numbers behind the names, so that reordering the enumerators or inserting one ahead
    // of them is noticed.
    EXPECT_EQ(static_cast<int>(KV::GlassPanels::top), 104);
    EXPECT_EQ(static_cast<int>(KV::GrainDirection::horizontal), 101);
}

// Without a database at all: id 0 must not run a statement.
TEST(OrderRecordsNewLine, IdZeroGivesNewLineValuesWithoutAStatement)
{
    // Proves that no earlier test left a connection behind. With one present, the checks below
    // could pass even if id 0 did run a statement.
    ASSERT_EQ(KV::database_access, nullptr);

    // Both has_ flags are false for a new line, yet the nested records already hold usable
    // defaults, so callers may read them without checking the flags first.
    const KV::DoorRec door(0);
    EXPECT_EQ(door.height_mm, 0.0);
    EXPECT_EQ(door.quantity, 1);
    EXPECT_FALSE(door.has_rails_and_stiles);
    EXPECT_FALSE(door.has_detail);
    expect_standard_rails_and_stiles(door.rails_and_stiles, "door");
    EXPECT_EQ(door.detail.grain_direction, KV::GrainDirection::vertical);
    EXPECT_EQ(door.detail.glass_panels, KV::GlassPanels::none);
    EXPECT_EQ(door.detail.vertical_panels, 1);
    EXPECT_EQ(door.detail.mullions_width_mm, 31.75);
    // Doors and drawers differ here: a new door detail starts vertical, a new drawer detail
    // horizontal. Both the drawer's nested detail and a detail built by itself must agree.
    EXPECT_EQ(KV::DrawerRec(0).detail.grain_direction, KV::GrainDirection::horizontal);
    EXPECT_EQ(KV::DrawerDetailRec(0).grain_direction, KV::GrainDirection::horizontal);
    // The explicit type selects the constructor that takes an id; this record can also be built
    // from a result row.
    expect_standard_rails_and_stiles(KV::RailsStilesRec(std::uint64_t{0}), "rails and stiles");

    EXPECT_EQ(KV::BoxRec(0).quantity, 1);
    EXPECT_EQ(KV::BoxDetailRec(0).notch, "none");
    EXPECT_EQ(KV::BoxDetailRec(0).front_notch_mm, 31.75);
    // New-line values are not the values for NULL in a stored row: profile_long is 2 here, while a
    // stored NULL reads as 0.
    EXPECT_EQ(KV::ButcherBlockDetailRec(0).profile_long, 2);
    EXPECT_EQ(KV::ButcherBlockDetailRec(0).profile_wide, 2);
    EXPECT_EQ(KV::SolidRec(0).solid_type, "3/4\"");
    EXPECT_EQ(KV::SolidDetailRec(0).spray_type, "S2S");
    EXPECT_EQ(KV::PlywoodRec(0).plywood_type, "5/8\"");
    EXPECT_EQ(KV::PlywoodDetailRec(0).tape_type, "see detail");
    EXPECT_EQ(KV::PlywoodDetailRec(0).spray_type, "see detail");
}

TEST_F(OrderRecords, DoorAndDrawerLinesWithRailsStilesAndDetails)
{
    // Building the record from its id loads the line and, where they exist, its rails and stiles
    // and its detail, so the one constructor call covers three tables.
    const KV::DoorRec door(door_id);
    EXPECT_EQ(door.height_mm, 762.5);
    EXPECT_EQ(door.width_mm, 406.4);
    EXPECT_EQ(door.quantity, 3);
    // Stops the test here if the row was not found, since the width checks below would otherwise
    // compare the standard values and only add noise.
    ASSERT_TRUE(door.has_rails_and_stiles);
    EXPECT_EQ(door.rails_and_stiles.top_rail_mm, 60);
    EXPECT_EQ(door.rails_and_stiles.bottom_rail_mm, 61);
    EXPECT_EQ(door.rails_and_stiles.mid_rail_mm, 62);
    EXPECT_EQ(door.rails_and_stiles.left_stile_mm, 63);
    EXPECT_EQ(door.rails_and_stiles.right_stile_mm, 64);
    EXPECT_EQ(door.rails_and_stiles.mid_stile_mm, 65);
    EXPECT_TRUE(door.rails_and_stiles.is_auto_reduced);
    EXPECT_FALSE(door.rails_and_stiles.prevent_auto_reduction);
    ASSERT_TRUE(door.has_detail);
    EXPECT_EQ(door.detail.vertical_panels, 2);
    EXPECT_EQ(door.detail.horizontal_panels, 3);
    EXPECT_TRUE(door.detail.sample);
    EXPECT_FALSE(door.detail.reframe);
    EXPECT_TRUE(door.detail.remake);
    EXPECT_FALSE(door.detail.no_charge);
    EXPECT_TRUE(door.detail.use_mini_profile);
    EXPECT_EQ(door.detail.grain_direction, KV::GrainDirection::horizontal);  // "Vertical" is not "vertical"
    EXPECT_EQ(door.detail.glass_panels, KV::GlassPanels::top);
    EXPECT_EQ(door.detail.mullions_count, 4);
    EXPECT_EQ(door.detail.mullions_width_mm, 25.4);
    EXPECT_EQ(door.detail.detail_comment, "two 'lites'");

    // A copy is a full snapshot, nested records included.
    KV::DoorRec copy;
    copy = door;
    EXPECT_EQ(copy.rails_and_stiles.mid_stile_mm, 65);
    EXPECT_EQ(copy.detail.detail_comment, door.detail.detail_comment);

    const KV::DrawerRec drawer(drawer_id);
    EXPECT_EQ(drawer.height_mm, 150);
    EXPECT_EQ(drawer.quantity, 1);
    // A missing rails and stiles row is not an error: the flag stays false and the nested record
    // keeps the standard widths.
    EXPECT_FALSE(drawer.has_rails_and_stiles);
    expect_standard_rails_and_stiles(drawer.rails_and_stiles, "drawer without rails and stiles");
    EXPECT_FALSE(drawer.has_detail);
    EXPECT_EQ(drawer.detail.grain_direction, KV::GrainDirection::horizontal);

    // A detail record is looked up by the id of the detail row itself, not by the id of its door.
    EXPECT_EQ(KV::DoorDetailRec(door_detail_id).mullions_count, 4);
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(OrderRecords, OtherProductLinesWithTheirDetails)
{
    const KV::BoxRec box(box_id);
    EXPECT_EQ(box.height_mm, 100);
    EXPECT_EQ(box.depth_mm, 500);
    EXPECT_EQ(box.width_mm, 300);
    EXPECT_EQ(box.quantity, 2);
    ASSERT_TRUE(box.has_detail);
    EXPECT_TRUE(box.detail.scoop);
    EXPECT_EQ(box.detail.notch, "back");
    EXPECT_EQ(box.detail.back_notch_mm, 40);
    EXPECT_EQ(box.detail.front_notch_mm, 31.75);
    EXPECT_EQ(box.detail.detail_comment, "");  // NULL

    const KV::ButcherBlockRec block(block_id);
    EXPECT_EQ(block.width_mm, 635);
    EXPECT_EQ(block.length_mm, 1828.8);
    ASSERT_TRUE(block.has_detail);
    EXPECT_EQ(block.detail.profile_long, 1);
    // SetUp's insert gives no profile_wide. A NULL would read as 0, so the 2 has to come from the
    // column's default in the real schema.
    EXPECT_EQ(block.detail.profile_wide, 2);
    EXPECT_EQ(block.detail.round_corners, 4);
    EXPECT_TRUE(block.detail.angle_cuts);
    EXPECT_EQ(block.detail.angle_cuts_hours, 1.5);
    EXPECT_EQ(block.detail.build_down_add_mm, 38.1);

    const KV::SolidRec solid(solid_id);
    EXPECT_EQ(solid.solid_type, "1\"");
    EXPECT_EQ(solid.quantity, 5);
    EXPECT_EQ(solid.length_mm, 914.4);
    ASSERT_TRUE(solid.has_detail);
    EXPECT_EQ(solid.detail.spray_type, "S2S");  // NULL
    EXPECT_EQ(solid.detail.profile_wide, 2);

    // NULL tape and spray read as "none" and "S2S", not as a new line's "see detail".
    const KV::PlywoodRec plywood(plywood_id);
    EXPECT_EQ(plywood.plywood_type, "3/4\"");
    EXPECT_EQ(plywood.quantity, 4);
    ASSERT_TRUE(plywood.has_detail);
    EXPECT_EQ(plywood.detail.tape_type, "none");
    EXPECT_EQ(plywood.detail.spray_type, "S2S");
    EXPECT_EQ(plywood.detail.detail_comment, "edge\nbanded");
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(OrderRecords, MiscOrderLineFromASelectedRow)
{
    // This record is built from a row the caller has already selected, not from an id, so the
    // query must supply the columns it reads.
    const auto rows = KV::database_access->exec(
        "SELECT * FROM kelvane.misc_orders WHERE orders_id=" + std::to_string(order_id), "");
    // Must stop the test on failure, because rows[0] below needs a row to exist.
    ASSERT_EQ(rows.size(), 1u);
    const KV::MiscOrderRec misc(rows[0]);
    EXPECT_EQ(misc.id, misc_id);
    EXPECT_EQ(misc.orders_id, order_id);
    EXPECT_NE(misc.misc_items_id, 0u);
    // Each run of white space becomes one blank: the carriage return, line feed and two spaces
    // after "left" shrink to a single space, as does the tab before "only".
    EXPECT_EQ(misc.comments, "left side only");
    EXPECT_EQ(misc.quantity, 2.5);
    EXPECT_EQ(misc.quantity_text, "");
    EXPECT_EQ(misc.unit_price, Vtl::Money(1234.50));
    EXPECT_EQ(misc.unit_text, "each box");
    // Formatting the amount gives back the stored text, so dollars, cents and the thousands
    // separator survive the round trip.
    EXPECT_EQ(misc.subtotal.to_string(), "$3,086.25");

    // NULL amounts read as $0.00; a NULL quantity cannot be read.
    const auto nulls = KV::database_access->exec1(
        "SELECT id, orders_id, misc_items_id, comments, quantity, quantity_text, NULL::money AS unit_price, "
        "unit_text, NULL::money AS subtotal FROM kelvane.misc_orders WHERE id=" + std::to_string(misc_id), "");
    // The query replaces the two amounts with NULL under their own column names, so the case is
    // covered without changing the stored row.
    EXPECT_TRUE(KV::MiscOrderRec(nulls[0]).unit_price.is_zero());
    const auto no_quantity = KV::database_access->exec1(
        "SELECT id, orders_id, misc_items_id, comments, NULL::float8 AS quantity, quantity_text, unit_price, "
        "unit_text, subtotal FROM kelvane.misc_orders WHERE id=" + std::to_string(misc_id), "");
    // The braces matter: with parentheses, the statement would declare an array named no_quantity
    // instead of building a record, and nothing would be thrown.
    EXPECT_THROW(KV::MiscOrderRec{no_quantity[0]}, pqxx::conversion_error);
}

TEST_F(OrderRecords, RailsStilesFromASummaryRow)
{
    // Mixes present and NULL columns in one row: each NULL width takes the standard 55.5625 by
    // itself, while the 70 and 71 beside it are kept. The extra name column is ignored.
    const auto row = KV::database_access->exec1(
        "SELECT 'x' AS name, NULL::float8 AS top_rail_mm, 70.0::float8 AS bottom_rail_mm, NULL AS mid_rail_mm, "
        "71.0 AS left_stile_mm, NULL AS right_stile_mm, NULL AS mid_stile_mm, NULL::boolean AS is_auto_reduced, "
        "true AS prevent_auto_reduction", "")[0];
    const KV::RailsStilesRec r(row);
    EXPECT_EQ(r.top_rail_mm, 55.5625);
    EXPECT_EQ(r.bottom_rail_mm, 70);
    EXPECT_EQ(r.mid_rail_mm, 55.5625);
    EXPECT_EQ(r.left_stile_mm, 71);
    EXPECT_FALSE(r.is_auto_reduced);
    EXPECT_TRUE(r.prevent_auto_reduction);

    // PostgreSQL accepts a SELECT without a list and returns one row with no columns. That
    // satisfies exec1 and shows that absent columns are treated like NULL ones.
    expect_standard_rails_and_stiles(KV::RailsStilesRec(KV::database_access->exec1("SELECT", "")[0]), "no columns");
}

TEST_F(OrderRecords, AnIdWithoutARowFailsReportedOnce)
{
    try
    {
        // Far above the id just inserted, so that no row is expected to have it.
        KV::DoorRec door(door_id + 1000000);
        // Records the failure and returns from the test; it does not throw, so the handler below
        // never sees it.
        FAIL() << "no exception";
    }
    catch (const Vtl::Exception& e)
    {
        // The flag is already cleared when the exception arrives, telling outer handlers that the
        // user has been informed. Together with the single box request below, this shows that the
        // layers it passed through did not report it again.
        EXPECT_FALSE(e.needs_reporting);
        EXPECT_NE(e.text.find("Expected a single SQL row result, but got back 0"), std::string::npos) << e.text;
    }
    EXPECT_EQ(boxes.requests().size(), 1u);
}

namespace
{
    /// A database of the test's own whose tables have the columns of the order tables but none of
    /// their constraints, so that rows the real schema refuses (NULLs, texts for numbers, two details
    /// for a line) can be read.
    class LooseOrderRecords : public ::testing::Test
    {
    protected:
        // Creates the database as administrator, then builds the tables as the ordinary test user
        // on a second connection, and only then opens the program-wide one.
        void SetUp() override
        {
            // The process id keeps test programs running at the same time apart. Tests within one
            // process share the name, so each must drop its database before the next begins.
            name = "kvrec_" + std::to_string(::getpid());
            {
                pqxx::connection admin(KVTest::db_admin_conninfo());
                // PostgreSQL refuses to create or drop a database inside a transaction block, so
                // these statements run without one.
                pqxx::nontransaction a(admin);
                // Removes a database left by an earlier run that had the same process id; FORCE
                // ends any sessions still connected to it.
                a.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
                // The test user must own the database to be able to create the schema in it.
                // template0 is used because it normally has no sessions, and a template with other
                // sessions connected cannot be copied.
                a.exec("CREATE DATABASE " + name + " OWNER " + admin.quote_name(KVTest::db_user())
                       + " TEMPLATE template0");
            }
            created = true;
            std::string conninfo = KVTest::db_conninfo();
            // Swaps only the database name and keeps the other connection settings. The 7 is the
            // length of "dbname=", so for a database called abc ten characters are replaced. If
            // that text is not in the connection string, find() gives npos and replace() throws.
            conninfo.replace(conninfo.find("dbname=" + KVTest::db_name()), 7 + KVTest::db_name().size(),
                             "dbname=" + name);
            owner = std::make_unique<pqxx::connection>(conninfo);
            pqxx::work w(*owner);
            w.exec("CREATE SCHEMA kelvane");
            w.exec("CREATE TABLE kelvane.rails_and_stiles (id int, top_rail_mm float8, bottom_rail_mm float8, "
                   "mid_rail_mm float8, left_stile_mm float8, right_stile_mm float8, mid_stile_mm float8, "
                   "is_auto_reduced boolean, prevent_auto_reduction boolean)");
            w.exec("CREATE TABLE kelvane.doors (id int, quantity int, height_mm float8, width_mm float8, "
                   "rails_and_stiles_id int)");
            w.exec("CREATE TABLE kelvane.door_details (id int, doors_id int, sample boolean, reframe boolean, "
                   "remake boolean, no_charge boolean, use_mini_profile boolean, grain_direction text, "
                   "glass_panels text, vertical_panels int, horizontal_panels int, mullions_count int, "
                   "mullions_width_mm float8, detail_comment text)");
            // quantity is text here so that a value such as 'two' can be stored and the failed
            // conversion tested.
            w.exec("CREATE TABLE kelvane.boxes (id int, quantity text, height_mm float8, depth_mm float8, "
                   "width_mm float8)");
            w.exec("CREATE TABLE kelvane.box_details (id int, boxes_id int, scoop boolean, remake boolean, "
                   "notch text, back_notch_mm float8, front_notch_mm float8, detail_comment text)");
            w.exec("CREATE TABLE kelvane.butcher_blocks (id int, quantity int, width_mm float8, length_mm float8)");
            w.exec("CREATE TABLE kelvane.butcher_block_details (id int, butcher_blocks_id int, profile_long int, "
                   "profile_wide int, round_corners int, round_corners_hours float8, angle_cuts boolean, "
                   "angle_cuts_hours float8, build_down_long int, build_down_wide int, build_down_add_mm float8, "
                   "build_down_hours float8, detail_comment text)");
            w.exec("CREATE TABLE kelvane.solid (id int, solid_type text, quantity int, width_mm float8, "
                   "length_mm float8)");
            w.exec("CREATE TABLE kelvane.solid_details (id int, solid_id int, spray_type text, profile_long int, "
                   "profile_wide int, round_corners int, round_corners_hours float8, angle_cuts boolean, "
                   "angle_cuts_hours float8, detail_comment text)");
            w.exec("CREATE TABLE kelvane.plywood (id int, plywood_type text, quantity int, width_mm float8, "
                   "length_mm float8)");
            w.exec("CREATE TABLE kelvane.plywood_details (id int, plywood_id int, tape_type text, spray_type text, "
                   "detail_comment text)");
            w.commit();
            database = std::make_unique<RecordsDatabase>(name);
        }

        // Closes both connections before dropping the database they use. The drop is skipped if
        // SetUp failed before creating it.
        void TearDown() override
        {
            database.reset();
            owner.reset();
            if (created)
            {
                pqxx::connection admin(KVTest::db_admin_conninfo());
                pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            }
        }

        // Commits each statement in a transaction of its own, so the program-wide connection sees
        // the result as soon as this returns.
        void run(const std::string& sql)
        {
            pqxx::work w(*owner);
            w.exec(sql);
            w.commit();
        }

        KV::ScopedBoxResponder boxes;
        std::string name;
        bool created = false;
        std::unique_ptr<pqxx::connection> owner;
        std::unique_ptr<RecordsDatabase> database;
    };
}

TEST_F(LooseOrderRecords, NullsTakeTheirValueOrFail)
{
    // The inserts name no columns, so their values follow the column order of the CREATE TABLE
    // statements in SetUp; changing that order there shifts the values here.
    run("INSERT INTO kelvane.rails_and_stiles VALUES (1, NULL, 70, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Door 1 is complete and refers to the rails and stiles row above; door 2 lacks its height and
    // door 3 its quantity, one fault each, so a failure points to one column.
    run("INSERT INTO kelvane.doors VALUES (1, 2, 700, 400, 1), (2, 1, NULL, 400, NULL), (3, NULL, 700, 400, NULL)");
    // Details 11 to 13 belong to doors 4 to 6, which do not exist. They are read only by their own
    // ids, so their faulty columns cannot disturb the door cases.
    run("INSERT INTO kelvane.door_details VALUES "
        "(10, 1, false, false, false, false, false, NULL, NULL, 1, 1, 0, 31.75, NULL), "
        "(11, 4, false, false, false, false, false, 'vertical', 'top', NULL, 1, 0, 31.75, NULL), "
        "(12, 5, false, false, false, false, false, 'vertical', 'top', 1, 1, 0, NULL, NULL), "
        "(13, 6, NULL, false, false, false, false, 'vertical', 'top', 1, 1, 0, 31.75, NULL)");
    run("INSERT INTO kelvane.boxes VALUES (1, '2', 100, 500, 300), (2, 'two', 100, 500, 300), (3, '1', 100, NULL, 300)");
    run("INSERT INTO kelvane.box_details VALUES (20, 1, false, false, NULL, 40, 30, NULL), "
        "(21, 9, false, false, 'back', NULL, 30, NULL)");
    run("INSERT INTO kelvane.butcher_blocks VALUES (1, 1, 600, 1200), (2, 1, 600, NULL)");
    run("INSERT INTO kelvane.butcher_block_details VALUES "
        "(30, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Solid 1 lacks only its type, which is readable as an empty text; solid 2 lacks its width,
    // which is not.
    run("INSERT INTO kelvane.solid VALUES (1, NULL, 1, 50, 900), (2, '1\"', 1, NULL, 900)");
    run("INSERT INTO kelvane.solid_details VALUES (40, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    run("INSERT INTO kelvane.plywood VALUES (1, NULL, 1, 600, 1200)");

    // Values taken for NULL.
    const KV::DoorRec door(1);
    EXPECT_EQ(door.rails_and_stiles.top_rail_mm, 55.5625);
    EXPECT_EQ(door.rails_and_stiles.bottom_rail_mm, 70);
    EXPECT_FALSE(door.rails_and_stiles.is_auto_reduced);
    ASSERT_TRUE(door.has_detail);
    EXPECT_EQ(door.detail.grain_direction, KV::GrainDirection::horizontal);
    EXPECT_EQ(door.detail.glass_panels, KV::GlassPanels::none);
    EXPECT_EQ(door.detail.detail_comment, "");
    const KV::BoxRec box(1);
    // The column holds the text '2', yet it reads as a number: only a text that is no number, like
    // 'two', fails.
    EXPECT_EQ(box.quantity, 2);
    EXPECT_EQ(box.detail.notch, "none");
    const KV::ButcherBlockRec block(1);
    ASSERT_TRUE(block.has_detail);
    EXPECT_EQ(block.detail.profile_long, 0);  // not the new line's 2
    EXPECT_EQ(block.detail.profile_wide, 0);
    EXPECT_FALSE(block.detail.angle_cuts);
    EXPECT_EQ(KV::SolidRec(1).solid_type, "");  // not the new line's 3/4"
    // The same NULL column thus reads alike in both fixtures, while solid_type just above loses
    // its new-line value.
    EXPECT_EQ(KV::SolidRec(1).detail.spray_type, "S2S");
    EXPECT_EQ(KV::PlywoodRec(1).plywood_type, "");
    EXPECT_FALSE(KV::PlywoodRec(1).has_detail);

    // NULLs and texts that cannot be read: the database library's conversion error reaches the caller.
    const struct
    {
        const char* what;
        // Each read is wrapped in a function so that it runs inside EXPECT_THROW in the loop
        // below, and one case that fails to throw does not stop the others.
        std::function<void()> read;
    } failing[] = {
        {"door height", [] { (void)KV::DoorRec(2); }},
        {"door quantity", [] { (void)KV::DoorRec(3); }},
        {"detail vertical panels", [] { (void)KV::DoorDetailRec(11); }},
        {"detail mullion width", [] { (void)KV::DoorDetailRec(12); }},
        {"detail sample flag", [] { (void)KV::DoorDetailRec(13); }},
        {"box quantity text", [] { (void)KV::BoxRec(2); }},
        {"box depth", [] { (void)KV::BoxRec(3); }},
        {"box back notch", [] { (void)KV::BoxDetailRec(21); }},
        {"butcher block length", [] { (void)KV::ButcherBlockRec(2); }},
        {"solid width", [] { (void)KV::SolidRec(2); }},
    };
    for (const auto& c : failing)
        EXPECT_THROW(c.read(), pqxx::conversion_error) << c.what;
    // Unlike a missing row, which is reported to the user, a conversion error shows no box; the
    // caller has to deal with it.
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(LooseOrderRecords, TakesTheFirstOfTwoDetailRowsAndNeedsEveryColumn)
{
    run("INSERT INTO kelvane.doors VALUES (1, 1, 700, 400, NULL)");
    // The lower id is also the row inserted first, so this test does not tell which of the two
    // decides the choice. The comment and the glass side differ between the rows, to show that
    // both values come from the same one.
    run("INSERT INTO kelvane.door_details VALUES "
        "(10, 1, false, false, false, false, false, 'vertical', 'left', 1, 1, 0, 31.75, 'first'), "
        "(11, 1, false, false, false, false, false, 'vertical', 'right', 1, 1, 0, 31.75, 'second')");
    const KV::DoorRec door(1);
    ASSERT_TRUE(door.has_detail);
    EXPECT_EQ(door.detail.detail_comment, "first");
    EXPECT_EQ(door.detail.glass_panels, KV::GlassPanels::left);

    // Dropping a column needs an exclusive lock on the table, so this would wait if the record
    // just read had left a transaction open on the other connection.
    run("ALTER TABLE kelvane.door_details DROP COLUMN mullions_width_mm");
    // A missing column throws here even though the detail row exists, whereas rails and stiles
    // built from a row take the standard values for absent columns.
    EXPECT_THROW(KV::DoorRec{1}, pqxx::argument_error);
    EXPECT_TRUE(boxes.requests().empty());
}
