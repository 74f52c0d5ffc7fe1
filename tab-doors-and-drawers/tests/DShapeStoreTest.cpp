// The load and save of a shape's lines on a sample database of each test's own: an order with doors
// in two shapes and drawers, custom rails and stiles and details, saved, read back and saved again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "DPieces.h"
#include "DShapeStore.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"

using namespace KV;

namespace
{
    // Builds the row from a record alone. The text fields are not filled here, unlike in the row
    // check tests, because the save is judged by the record's values.
    template <typename Rec>
    DRowModel<Rec> row(int quantity, double width)
    {
        Rec rec;
        rec.quantity = quantity;
        rec.width_mm = width;
        return DRowModel<Rec>(rec);
    }

    // Searches the id-to-name map backwards. The ASSERT macros need a void function, so a missing
    // name is recorded with ADD_FAILURE and 0 is returned, which lets the test run on but marks it
    // as failed.
    std::uint64_t id_of(const std::map<std::uint64_t, std::string>& names, const std::string& name)
    {
        for (const auto& [id, n] : names)
            if (n == name)
                return id;
        ADD_FAILURE() << "no shape " << name;
        return 0;
    }

    /// Only what a stored line keeps: quantity, width, custom details and rails and stiles.
    template <typename Rec>
    void expect_same_lines(const std::vector<DLineGroup<Rec>>& saved, const std::vector<DLineGroup<Rec>>& loaded,
                           const std::string& what)
    {
        // The size checks are assertions because the loops index both lists by the saved one's
        // length. A failed one leaves only this helper, and the calling test continues.
        ASSERT_EQ(saved.size(), loaded.size()) << what;
        for (std::size_t g = 0; g < saved.size(); ++g)
        {
            EXPECT_DOUBLE_EQ(saved[g].height_mm, loaded[g].height_mm) << what << " group " << g;
            ASSERT_EQ(saved[g].rows.size(), loaded[g].rows.size()) << what << " group " << g;
            for (std::size_t r = 0; r < saved[g].rows.size(); ++r)
            {
                const auto& a = saved[g].rows[r].record;
                const auto& b = loaded[g].rows[r].record;
                const std::string where = what + " group " + std::to_string(g) + " row " + std::to_string(r);
                EXPECT_EQ(a.quantity, b.quantity) << where;
                // A row of n pieces is stored as n table rows, so the loaded row has to carry one
                // id for each.
                EXPECT_EQ(static_cast<int>(loaded[g].rows[r].line_ids.size()), b.quantity) << where;
                EXPECT_DOUBLE_EQ(a.width_mm, b.width_mm) << where;
                EXPECT_EQ(a.has_detail, b.has_detail) << where;
                // A mismatch of the flags is already reported above; the contents are compared
                // only when both sides have them.
                if (a.has_detail && b.has_detail)
                {
                    EXPECT_TRUE(details_equal(a.detail, b.detail)) << where;
                    EXPECT_EQ(a.detail.detail_comment, b.detail.detail_comment) << where;
                }
                EXPECT_EQ(a.has_rails_and_stiles, b.has_rails_and_stiles) << where;
                if (a.has_rails_and_stiles && b.has_rails_and_stiles)
                {
                    EXPECT_TRUE(rails_and_stiles_equal(a.rails_and_stiles, b.rails_and_stiles)) << where;
                }
            }
        }
    }

    // Gives each test a new order and the shape ids it needs, plus a save() that runs one shape
    // through its own transaction.
    class DShapeStoreTest : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            // The base class sets up the database first. The lookup tables are loaded next,
            // because id_of searches the shape names and would find nothing before that.
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            order = std::stoull(value("INSERT INTO kelvane.orders (messages) VALUES ('{}') RETURNING id"));
            square = id_of(door_shape_names, "Square");
            arch = id_of(door_shape_names, "Arch");
            flat = id_of(drawer_shape_names, "Flat Panel");
        }

        // An old_id of 0 stands for a shape not saved before. Empty groups with has_groups true
        // keep the shape's row, while has_groups false removes it. Callers that don't need the
        // collected messages leave the pointer null.
        template <typename Rec>
        std::uint64_t save(std::uint64_t shape, const std::string& name, std::uint64_t old_id,
                           const std::vector<DLineGroup<Rec>>& groups, std::set<std::string>* messages = nullptr,
                           bool has_groups = true)
        {
            DShapeSave<Rec> s;
            s.order_id = order;
            s.shape_id = shape;
            s.shape_name = name;
            s.shape_order_id = old_id;
            // Takes the fixture's defaults as they are at the time of the call, so a test has to
            // change them before saving.
            s.rails_and_stiles = defaults;
            s.has_groups = has_groups;
            s.groups = groups;
            DBT t(*db, "test save");
            const std::uint64_t id = save_shape_lines(t, s, messages);
            // Committed before returning, so the loads and counts that follow read stored data.
            t.commit();
            return id;
        }

        std::string count(const std::string& sql) { return value(sql); }
        /// Every stored row of the order's lines: shape order rows, pieces, details, rails and stiles.
        std::string census()
        {
            // Only the door orders and doors are limited to this order. Details, drawers and rails
            // are counted over their whole tables, so a row left behind without its piece still
            // changes the text. Some tests compare just the beginning of the text, so its wording
            // and order are part of their expectations.
            const std::string o = std::to_string(order);
            return count("SELECT count(*) FROM kelvane.door_orders WHERE orders_id=" + o) + " door orders, "
                   + count("SELECT count(*) FROM kelvane.doors d JOIN kelvane.door_orders o ON o.id=d.door_orders_id "
                           "WHERE o.orders_id=" + o) + " doors, "
                   + count("SELECT count(*) FROM kelvane.door_details") + " door details, "
                   + count("SELECT count(*) FROM kelvane.drawers") + " drawers, "
                   + count("SELECT count(*) FROM kelvane.drawer_details") + " drawer details, "
                   + count("SELECT count(*) FROM kelvane.rails_and_stiles") + " rails and stiles";
        }

        std::uint64_t order = 0, square = 0, arch = 0, flat = 0;
        RailsStilesRec defaults;
    };
}

TEST_F(DShapeStoreTest, SavedLinesReadBackAndSaveAgainWithoutCopies)
{
    // 69.85 mm (2 3/4") differs from the record's initial width, so reading back initial values
    // instead of the stored ones would be noticed.
    defaults.top_rail_mm = defaults.bottom_rail_mm = 69.85;

    std::vector<DLineGroup<DoorRec>> square_lines(2);
    square_lines[0].height_mm = 762.0;
    square_lines[0].rows.push_back(row<DoorRec>(3, 400.0));
    // Same height and width as the row before it, different only in its details. The load must
    // keep the two apart and not merge them into one row of five.
    auto detailed = row<DoorRec>(2, 400.0);
    detailed.record.has_detail = true;
    detailed.record.detail.vertical_panels = 2;
    detailed.record.detail.glass_panels = GlassPanels::left;
    detailed.record.detail.mullions_count = 4;
    // A single quote, double quotes and a line break, which must all come back unchanged; an
    // unescaped single quote would end the SQL text early.
    detailed.record.detail.detail_comment = "it's \"XYZ\"\r\nsecond line";
    detailed.messages = {"door is too small"};
    square_lines[0].rows.push_back(detailed);
    square_lines[1].height_mm = 500.0;
    auto custom = row<DoorRec>(1, 300.0);
    // Only the top rail and the prevention flag differ from the initial values, yet the whole set
    // is stored for this one door.
    custom.record.has_rails_and_stiles = true;
    custom.record.rails_and_stiles.top_rail_mm = 76.2;
    custom.record.rails_and_stiles.prevent_auto_reduction = true;
    square_lines[1].rows.push_back(custom);

    std::vector<DLineGroup<DoorRec>> arch_lines(1);
    arch_lines[0].height_mm = 900.0;
    arch_lines[0].rows.push_back(row<DoorRec>(1, 450.0));

    std::vector<DLineGroup<DrawerRec>> drawer_lines(1);
    drawer_lines[0].height_mm = 150.0;
    // Four drawers with both details and rails of their own, so every piece brings a row in each
    // of the two side tables.
    auto drawer = row<DrawerRec>(4, 400.0);
    drawer.record.has_detail = true;
    drawer.record.detail.grain_direction = GrainDirection::vertical;
    drawer.record.has_rails_and_stiles = true;
    drawer.record.rails_and_stiles.top_rail_mm = drawer.record.rails_and_stiles.bottom_rail_mm = 44.45;
    drawer.record.rails_and_stiles.is_auto_reduced = true;
    drawer_lines[0].rows.push_back(drawer);

    // The database may already hold rails and stiles, so the expected number is built on the count
    // taken before the first save.
    const std::string rails_before = count("SELECT count(*) FROM kelvane.rails_and_stiles");
    std::set<std::string> messages;
    const std::uint64_t square_id = save(square, "Square", 0, square_lines, &messages);
    const std::uint64_t arch_id = save(arch, "Arch", 0, arch_lines);
    const std::uint64_t flat_id = save(flat, "Flat Panel", 0, drawer_lines);
    EXPECT_EQ(messages, std::set<std::string>{"door is too small"});
    const std::string first = census();
    // Seven doors are 3 + 2 + 1 from the square shape and 1 from the arch. The two door details
    // belong to the row of two. The rails grow by 3 + 1 + 4 = 8.
    EXPECT_EQ(first, "2 door orders, 7 doors, 2 door details, 4 drawers, 4 drawer details, "
                         + std::to_string(std::stoi(rails_before) + 3 + 1 + 4) + " rails and stiles")
        << "three shape defaults, one custom door, four custom drawers";
    // Each stored piece has quantity 1; a row's quantity exists only as the number of its pieces.
    EXPECT_EQ(count("SELECT string_agg(quantity::text, ',') FROM kelvane.doors"), "1,1,1,1,1,1,1");

    const auto square_load = load_shape_lines<DoorRec>(order, square, "Square");
    const auto arch_load = load_shape_lines<DoorRec>(order, arch, "Arch");
    const auto flat_load = load_shape_lines<DrawerRec>(order, flat, "Flat Panel");
    ASSERT_TRUE(square_load.found);
    EXPECT_EQ(square_load.shape_order_id, square_id);
    EXPECT_EQ(arch_load.shape_order_id, arch_id);
    EXPECT_EQ(flat_load.shape_order_id, flat_id);
    // Reads the shape's rails and stiles back through the id that the load returned.
    EXPECT_TRUE(rails_and_stiles_equal(RailsStilesRec(square_load.rails_and_stiles_id), defaults));
    expect_same_lines(square_lines, square_load.groups, "square");
    expect_same_lines(arch_lines, arch_load.groups, "arch");
    expect_same_lines(drawer_lines, flat_load.groups, "drawers");
    EXPECT_TRUE(flat_load.groups[0].rows[0].record.rails_and_stiles.is_auto_reduced);

    // Saved again from what was read, the stored rows are the same, none twice.
    save(square, "Square", square_load.shape_order_id, square_load.groups);
    save(arch, "Arch", arch_load.shape_order_id, arch_load.groups);
    save(flat, "Flat Panel", flat_load.shape_order_id, flat_load.groups);
    EXPECT_EQ(census(), first);
    // Compared with the lines built at the start, so a value that shifts a little on each round
    // trip would show after two of them.
    expect_same_lines(square_lines, load_shape_lines<DoorRec>(order, square, "Square").groups, "square again");
    expect_same_lines(drawer_lines, load_shape_lines<DrawerRec>(order, flat, "Flat Panel").groups, "drawers again");

    // A stale shape order id (a save that rolled back, another editor's save) leaves no second copy.
    save(square, "Square", square_load.shape_order_id, square_load.groups);
    // Passes 0, as for a shape never saved, although its row exists. The save must still find that
    // row by order and shape, or the census would show a third door order.
    save(square, "Square", 0, square_load.groups);
    EXPECT_EQ(census(), first);
}

TEST_F(DShapeStoreTest, GroupsWithoutLinesKeepTheShapeRowAndNoGroupsRemoveIt)
{
    std::vector<DLineGroup<DoorRec>> lines(1);
    lines[0].height_mm = 500.0;
    lines[0].rows.push_back(row<DoorRec>(2, 300.0));
    save(square, "Square", 0, lines);
    // Includes the one row for the shape's defaults; these two doors have no rails of their own.
    const std::string rails_after_first = count("SELECT count(*) FROM kelvane.rails_and_stiles");

    // Rec has to be named, because it cannot be deduced from an empty brace list. has_groups stays
    // true here, so the shape's row survives without lines.
    save<DoorRec>(square, "Square", 0, {});
    // 25 characters reach just past the door details count, so the text covers the shape row, its
    // doors and their details.
    EXPECT_EQ(census().substr(0, 25), "1 door orders, 0 doors, 0");
    // The count is unchanged: the shape still has one rails row, and the earlier one was not left
    // beside it.
    EXPECT_EQ(count("SELECT count(*) FROM kelvane.rails_and_stiles"), rails_after_first);
    const auto load = load_shape_lines<DoorRec>(order, square, "Square");
    EXPECT_TRUE(load.found);
    EXPECT_TRUE(load.groups.empty());

    // 77 is only a marker: with has_groups false, the save returns the id it was given. The
    // shape's stored row is still removed, as the checks below show.
    const std::uint64_t kept = save<DoorRec>(square, "Square", 77, {}, nullptr, false);
    EXPECT_EQ(kept, 77u) << "nothing written: the id is the old one";
    EXPECT_EQ(census().substr(0, 24), "0 door orders, 0 doors, ");
    // One less than before, because the shape's rails and stiles go together with its row.
    EXPECT_EQ(std::stoi(count("SELECT count(*) FROM kelvane.rails_and_stiles")), std::stoi(rails_after_first) - 1);
    EXPECT_FALSE(load_shape_lines<DoorRec>(order, square, "Square").found);
}

TEST_F(DShapeStoreTest, AShapeRowWithoutRailsAndStilesLoadsTheDefaults)
{
    // The rails and stiles column is left out, so the row has none. The load has to report this as
    // id 0 and still count the shape as found.
    run("INSERT INTO kelvane.door_orders (orders_id, shapes_id) VALUES (" + std::to_string(order) + ", "
        + std::to_string(square) + ")");
    const auto load = load_shape_lines<DoorRec>(order, square, "Square");
    EXPECT_TRUE(load.found);
    EXPECT_EQ(load.rails_and_stiles_id, 0u);
    // Saving over such a row has no old rails to replace, and must still end with a single shape
    // row.
    save<DoorRec>(square, "Square", load.shape_order_id, {});
    EXPECT_EQ(census().substr(0, 24), "1 door orders, 0 doors, ");
}

namespace
{
    // Compares every field exactly, since both sides read the same stored value. The detail and
    // rails fields are compared even when their flags are false, so the values of absent parts
    // have to agree too.
    template <typename Rec>
    void expect_same_record(const Rec& a, const Rec& b, const std::string& where)
    {
        EXPECT_EQ(a.height_mm, b.height_mm) << where;
        EXPECT_EQ(a.width_mm, b.width_mm) << where;
        EXPECT_EQ(a.quantity, b.quantity) << where;
        EXPECT_EQ(a.has_rails_and_stiles, b.has_rails_and_stiles) << where;
        const auto& r = a.rails_and_stiles;
        const auto& s = b.rails_and_stiles;
        // Collecting the six widths in a vector makes a failure print them all at once. Both lists
        // must keep the same order.
        EXPECT_EQ(std::vector<double>({r.top_rail_mm, r.bottom_rail_mm, r.mid_rail_mm, r.left_stile_mm,
                                       r.right_stile_mm, r.mid_stile_mm}),
                  std::vector<double>({s.top_rail_mm, s.bottom_rail_mm, s.mid_rail_mm, s.left_stile_mm,
                                       s.right_stile_mm, s.mid_stile_mm}))
            << where;
        EXPECT_EQ(r.is_auto_reduced, s.is_auto_reduced) << where;
        EXPECT_EQ(r.prevent_auto_reduction, s.prevent_auto_reduction) << where;
        EXPECT_EQ(a.has_detail, b.has_detail) << where;
        const auto& d = a.detail;
        const auto& e = b.detail;
        // Flags, enums and counts are all turned into int for a single comparison. A new detail
        // field has to be added to both lists at the same position, or the comparison will miss
        // it.
        EXPECT_EQ(std::vector<int>({d.vertical_panels, d.horizontal_panels, d.sample, d.reframe, d.remake,
                                    d.no_charge, d.use_mini_profile, static_cast<int>(d.grain_direction),
                                    static_cast<int>(d.glass_panels), d.mullions_count}),
                  std::vector<int>({e.vertical_panels, e.horizontal_panels, e.sample, e.reframe, e.remake,
                                    e.no_charge, e.use_mini_profile, static_cast<int>(e.grain_direction),
                                    static_cast<int>(e.glass_panels), e.mullions_count}))
            << where;
        // Compared by itself, because a place in the int list would cut off its fraction.
        EXPECT_EQ(d.mullions_width_mm, e.mullions_width_mm) << where;
        EXPECT_EQ(d.detail_comment, e.detail_comment) << where;
    }
}

// The load reads a shape's pieces with their rails and stiles and details at once; every field must come
// out as reading each piece by its id gives it, for pieces with both, either or neither of the two.
TEST_F(DShapeStoreTest, LoadedPiecesMatchThePiecesReadOneByOne)
{
    const std::string o = std::to_string(order);
    const std::string rs_default = value("INSERT INTO kelvane.rails_and_stiles DEFAULT VALUES RETURNING id");
    // Six different widths, so a column read into the wrong member shows up.
    const std::string rs_a = value("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, "
                                   "left_stile_mm, right_stile_mm, mid_stile_mm, is_auto_reduced, "
                                   "prevent_auto_reduction) VALUES (1.5, 2.5, 3.5, 4.5, 5.5, 6.5, true, false) "
                                   "RETURNING id");
    // A stored top rail of 0 must stay 0 and not be taken for a missing value; the members left
    // out get the column defaults.
    const std::string rs_b = value("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, is_auto_reduced, "
                                   "prevent_auto_reduction) VALUES (0, false, true) RETURNING id");
    const std::string door_order = value("INSERT INTO kelvane.door_orders (orders_id, shapes_id) VALUES (" + o + ", "
                                         + std::to_string(square) + ") RETURNING id");
    const std::string drawer_order = value("INSERT INTO kelvane.drawer_orders (orders_id, shapes_id) VALUES (" + o
                                           + ", " + std::to_string(flat) + ") RETURNING id");
    // The five widths are all different, so no two pieces merge and each case becomes a row of its
    // own. The heights 500, 762, 500, 762 and 300 make three groups. Quantities of 3 and 2 sit in
    // single table rows here, unlike the pieces that the save writes.
    struct
    {
        const char* height;
        const char* width;
        const char* quantity;
        std::string rails;
        const char* detail;
    } cases[] = {
        {"500", "300", "1", "NULL", nullptr},
        {"762", "400.125", "3", rs_a, nullptr},
        {"500", "301", "2", "NULL",
         "(sample, reframe, remake, no_charge, use_mini_profile, grain_direction, glass_panels, vertical_panels, "
         "horizontal_panels, mullions_count, mullions_width_mm, detail_comment) VALUES (true, false, true, false, "
         "true, 'horizontal', 'top', 3, 2, 5, 12.5, 'say \"hi\"')"},
        {"762", "302", "1", rs_b, "(vertical_panels) VALUES (4)"},
        {"300", "303", "1", rs_default, "(grain_direction, glass_panels) VALUES ('sideways', 'odd')"},
    };
    for (const std::string& kind : {std::string("door"), std::string("drawer")})
        for (const auto& c : cases)
        {
            const std::string piece = value("INSERT INTO kelvane." + kind + "s (" + kind
                                            + "_orders_id, height_mm, width_mm, quantity, rails_and_stiles_id) VALUES ("
                                            + (kind == "door" ? door_order : drawer_order) + ", " + c.height + ", "
                                            + c.width + ", " + c.quantity + ", " + c.rails + ") RETURNING id");
            if (c.detail != nullptr)
            {
                // The piece's key is spliced into the prepared text. For a door with id 12,
                // "(vertical_panels) VALUES (4)" becomes "(doors_id, vertical_panels) VALUES (12,
                // 4)". The offset 8 is the length of "VALUES (", so the text must contain exactly
                // that spelling.
                std::string columns = c.detail;
                columns.insert(1, kind + "s_id, ");
                columns.insert(columns.find("VALUES (") + 8, piece + ", ");
                run("INSERT INTO kelvane." + kind + "_details " + columns);
            }
        }

    // Works for both record types: the caller passes the function that reads one piece by its id,
    // and that reading is the reference for the bulk load.
    const auto check = [&cases](const auto& load, const std::string& what, auto read_by_id) {
        std::size_t pieces = 0;
        for (const auto& group : load.groups)
            for (const auto& line : group.rows)
                for (const std::uint64_t id : line.line_ids)
                {
                    ++pieces;
                    expect_same_record(read_by_id(id), line.record, what + " piece " + std::to_string(id));
                }
        // Without this count, a load that returned nothing would pass, as the loops would compare
        // no piece at all.
        EXPECT_EQ(pieces, std::size(cases)) << what;
    };
    const auto doors = load_shape_lines<DoorRec>(order, square, "Square");
    check(doors, "doors", [](std::uint64_t id) { return DoorRec(id); });
    const auto drawers = load_shape_lines<DrawerRec>(order, flat, "Flat Panel");
    check(drawers, "drawers", [](std::uint64_t id) { return DrawerRec(id); });
    // An assertion, because the lines below index into the groups.
    ASSERT_EQ(doors.groups.size(), 3u);
    // 500 comes first although 300 is lower, so the groups are not sorted by height.
    EXPECT_EQ(doors.groups[0].height_mm, 500.0) << "groups in the order of their first piece";
    EXPECT_EQ(doors.groups[1].height_mm, 762.0);
    EXPECT_EQ(doors.groups[0].rows.size(), 2u);
    // The second row at height 500 is the third case, whose comment contains double quotes.
    EXPECT_EQ(doors.groups[0].rows[1].record.detail.detail_comment, "say \"hi\"");
    // The third group is the 300 high piece, stored with the text 'sideways'.
    EXPECT_EQ(drawers.groups[2].rows[0].record.detail.grain_direction, GrainDirection::horizontal)
        << "an unknown grain text reads as horizontal";
}
