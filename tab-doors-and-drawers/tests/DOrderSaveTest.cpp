// An order editor over a sample database of the test's own: a save stores the door and drawer
// square-footage summary in the order row, the door and drawer tabs write their printed blocks and
// price their pieces, and their mullions reach the schedule tab's shift recommendations.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DoorOrderFixture.h"
#include "KVDialogs.h"

using namespace KV;

namespace
{
    // Fixture for saving an open order. Its store() hides the base class's template of the same
    // name and reduces it to the one-group, one-row case that the square-footage test needs.
    class DoorOrderSave : public KVTest::DoorOrderTest
    {
    protected:
        /// One group of `height` holding one row of `quantity` pieces of `width`.
        template <typename Rec>
        void store(const std::string& shape, const std::map<std::uint64_t, std::string>& names, double height,
                   int quantity, double width)
        {
            // Quantity and width are set twice, as numbers in the record and as text in the row
            // model, so both sides agree. std::to_string writes six decimals, so 300.0 becomes
            // "300.000000".
            Rec rec;
            rec.quantity = quantity;
            rec.width_mm = width;
            DRowModel<Rec> row(rec);
            row.quantity_text = std::to_string(quantity);
            row.width_text = std::to_string(width);
            // The qualified name is needed because the store() above hides the inherited one. The
            // nested braces build a single pair of a height and its list of rows.
            DoorOrderTest::store<Rec>(shape, names, {{height, {row}}});
        }
    };
}

TEST_F(DoorOrderSave, ASaveStoresTheSquareFootageSummaryOfDoorsAndDrawers)
{
    // Both rows go in before open(), so the editor under test starts from an order that already
    // has three doors and four drawers.
    store<DoorRec>("Arch", door_shape_names, 500.0, 3, 300.0);
    store<DrawerRec>("Raised Panel", drawer_shape_names, 180.0, 4, 450.0);
    auto& shown = open();
    ASSERT_EQ(area.getNumDocuments(), 1);

    // Both tabs write into the same stream, doors first. The text is also the reference for the
    // comparison with write_tab_html below, so the order of these two calls matters.
    std::ostringstream html;
    shown.door_tab.write_html(html);
    shown.drawer_tab.write_html(html);
    EXPECT_NE(html.str().find("Arch Doors"), std::string::npos) << html.str();
    EXPECT_NE(html.str().find("Raised Panel Drawers"), std::string::npos) << html.str();
    EXPECT_NE(html.str().find("<tr><td>3 - "), std::string::npos) << html.str();
    std::ostringstream pages;
    shown.write_tab_html(pages);
    EXPECT_EQ(pages.str(), html.str()) << "the order pages take the doors, then the drawers, and no other tab's lines";

    // One map is passed to both tabs, so the second call has to add to what the first left: 3
    // doors + 4 drawers = 7 pieces. If it replaced the entry, the count would be 4.
    std::map<std::string, double> summary;
    shown.door_tab.summarize_square_footage(summary);
    shown.drawer_tab.summarize_square_footage(summary);
    ASSERT_DOUBLE_EQ(summary["number_of_pieces"], 7.0);

    ASSERT_TRUE(shown.save());
    const std::string ids = std::to_string(order);
    EXPECT_DOUBLE_EQ(std::stod(value("SELECT sf_summary_number_of_pieces FROM kelvane.orders WHERE id=" + ids)), 7.0);
    double stored = 0.0;
    // Each key doubles as the end of a column name, sf_summary_ plus the key. The piece count was
    // compared above, and entries without any area are skipped, so nothing is asserted about what
    // their columns hold.
    for (const auto& [key, sf] : summary)
        if (key != "number_of_pieces" && key != "mullion_frame" && sf > 0.0)
        {
            stored += std::stod(value("SELECT sf_summary_" + key + " FROM kelvane.orders WHERE id=" + ids));
            // The value comes back as text and is parsed again, hence a small tolerance instead of
            // an exact match.
            EXPECT_NEAR(std::stod(value("SELECT sf_summary_" + key + " FROM kelvane.orders WHERE id=" + ids)), sf,
                        1e-6) << key;
        }
    // Guards against an empty pass: if every summary entry were zero, the loop would compare
    // nothing and still succeed.
    EXPECT_GT(stored, 0.0);
}

// The door tab of an open order prices its saved pieces into an invoice with the order's customer,
// wood, finish and profiles: three Red Oak doors (a sample with an extra stile, a glass door with four
// mullions, a door with 2" rails and stiles) give seven rows summing to $108.31.
TEST_F(DoorOrderSave, TheDoorTabPricesItsPiecesWithTheOrdersChoices)
{
    // Looks up ids by name, since the ids of the sample rows are not fixed in the test.
    const auto id_of = [this](const std::string& table, const std::string& name) {
        return value("SELECT id FROM kelvane." + table + " WHERE name='" + name + "'");
    };
    const std::string ids = std::to_string(order);
    // The profile lookups filter on type as well as name, so a frame and a panel profile sharing a
    // name cannot be mixed up. RETURNING id gives value() a row to read from an UPDATE.
    value("UPDATE kelvane.orders SET customers_id=" + id_of("customers", "Contractor PST") + ", wood_types_id="
          + id_of("wood_types", "Red Oak") + ", finish_types_id=" + id_of("finish_types", "Clear Lacquer")
          + ", frame_profiles_id=(SELECT id FROM kelvane.profiles WHERE type='frame' AND name='Shaker')"
          + ", panel_profiles_id=(SELECT id FROM kelvane.profiles WHERE type='panel' AND name='Raised Panel')"
          + " WHERE id=" + ids + " RETURNING id");
    // Creates a rails and stiles row with all six members at one width and returns its id as text,
    // ready to be pasted into the next statement.
    const auto rails = [this](double mm) {
        const std::string w = std::to_string(mm);
        return value("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, left_stile_mm, "
                     "right_stile_mm, mid_stile_mm) VALUES (" + w + ", " + w + ", " + w + ", " + w + ", " + w + ", "
                     + w + ") RETURNING id");
    };
    // The door page carries 55.5625 mm (2 3/16") rails and stiles, which stand for the pieces that
    // have none of their own.
    const std::string page = value("INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                                   + ids + ", " + id_of("door_shapes", "Square") + ", " + rails(55.5625)
                                   + ") RETURNING id");
    // rails_id is pasted in as SQL text, so a caller may pass either an id or the word NULL for a
    // piece that follows its page.
    const auto piece = [&](double height, double width, const std::string& rails_id) {
        return value("INSERT INTO kelvane.doors (door_orders_id, height_mm, width_mm, rails_and_stiles_id) VALUES ("
                     + page + ", " + std::to_string(height) + ", " + std::to_string(width) + ", " + rails_id
                     + ") RETURNING id");
    };
    // 13 1/2" high by 12" wide. Two horizontal panels lie side by side, which is where the extra
    // stile comes from.
    const std::string sample = piece(342.9, 304.8, "NULL");
    value("INSERT INTO kelvane.door_details (doors_id, sample, horizontal_panels) VALUES (" + sample
          + ", true, 2) RETURNING doors_id");
    const std::string glass = piece(508, 228.6, "NULL");
    value("INSERT INTO kelvane.door_details (doors_id, glass_panels, mullions_count) VALUES (" + glass
          + ", 'all', 4) RETURNING doors_id");
    // 20" by 9 1/2" with its own 50.8 mm (2") members in place of the page's. Its id is not kept
    // because it gets no details row.
    piece(508, 241.3, rails(50.8));

    auto& shown = open();
    ASSERT_EQ(area.getNumDocuments(), 1);
    ASSERT_TRUE(shown.door_tab.has_groups());

    // The invoice row has to exist first, because the tabs write their records under its id.
    const std::string invoice =
        value("INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + ids + ", 'test@host') RETURNING id");
    {
        // Both tabs write in one transaction, which is committed and closed before the queries
        // below read the result. The order has no drawers, and the count below takes records of
        // every type, so a stray drawer row would make it eight.
        DBT t(*db, "test invoice");
        shown.door_tab.rebuild_invoice(t, std::stoull(invoice), false);
        shown.drawer_tab.rebuild_invoice(t, std::stoull(invoice), false);
        t.commit();
    }
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records WHERE invoices_id=" + invoice), "7");
    // The sum arrives as money text with its dollar sign, so it is compared as a string and to the
    // cent.
    EXPECT_EQ(value("SELECT sum(subtotal) FROM kelvane.invoice_records WHERE invoice_record_type='door' AND invoices_id="
                    + invoice),
              "$108.31");
}

// Glass doors or drawers with mullions need a custom shift: the real schedule tab of the editor asks the
// real door and drawer tabs.
TEST_F(DoorOrderSave, MullionsOfADoorOrDrawerGetTheCustomShiftProposal)
{
    const std::string ids = std::to_string(order);
    // One row of 57.15 mm (2 1/4") members, shared by the pieces of all three cases.
    const auto rails = value("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, "
                             "left_stile_mm, right_stile_mm, mid_stile_mm) VALUES (57.15, 57.15, 57.15, 57.15, 57.15, "
                             "57.15) RETURNING id");
    // Table and column names are built from kind: "door" gives door_orders, door_shapes, doors,
    // door_details and the key doors_id. A kind must therefore fit all of these patterns.
    const auto add_piece = [&](const std::string& kind, const std::string& shape, int mullions) {
        const auto page = value("INSERT INTO kelvane." + kind + "_orders (orders_id, shapes_id, rails_and_stiles_id) "
                                "VALUES (" + ids + ", (SELECT id FROM kelvane." + kind + "_shapes WHERE name='" + shape
                                + "'), " + rails + ") RETURNING id");
        const auto piece = value("INSERT INTO kelvane." + kind + "s (" + kind + "_orders_id, height_mm, width_mm) VALUES ("
                                 + page + ", 508, 228.6) RETURNING id");
        value("INSERT INTO kelvane." + kind + "_details (" + kind + "s_id, glass_panels, mullions_count) VALUES ("
              + piece + ", 'all', " + std::to_string(mullions) + ") RETURNING " + kind + "s_id");
    };
    // The last case is the control: the same glass door with no mullions, so the proposal must
    // depend on the mullions and not on the glass.
    struct
    {
        const char* kind;
        const char* shape;
        int mullions;
        bool proposed;
    } cases[] = {{"door", "Square", 4, true}, {"drawer", "Flat Panel", 4, true}, {"door", "Square", 0, false}};
    for (const auto& c : cases)
    {
        run("DELETE FROM kelvane." + std::string(c.kind) + "_orders WHERE orders_id=" + ids);
        add_piece(c.kind, c.shape, c.mullions);
        auto& shown = open();
        // The responder has to be in place before the recommendation runs, since it answers the
        // box that would otherwise wait for a user. It also records the box texts read below.
        KV::ScopedBoxResponder boxes(1);  // "Don't Modify This Schedule"
        shown.schedule_tab.recommend_shift_changes();
        // Having no box at all is a valid result and counts as not proposed. A box raised for
        // another reason does not count either, because the text must hold the mullion line.
        const auto requests = boxes.requests();
        const bool proposed =
            !requests.empty() && requests[0].text.contains("\r\nMullions require 1 additional custom shift.");
        EXPECT_EQ(proposed, c.proposed) << c.kind << " with " << c.mullions << " mullions: "
                                        << (requests.empty() ? juce::String("no box") : requests[0].text);
        area.closeDocument(&shown, false);
        // Clears this kind's pieces after the case as well. The delete at the top of the loop
        // covers only the coming kind, so without this one the drawer case would still find the
        // first case's door with its four mullions.
        run("DELETE FROM kelvane." + std::string(c.kind) + "_orders WHERE orders_id=" + ids);
    }
}
