/*
 * Runs invoice rebuilding against a sample database and compares the costs stored on the pieces,
 * and the rows written to the invoice, with fixed figures. A test first stores an order with
 * make_order, which also sets the order and invoice ids that later helpers read, then a page row,
 * then its pieces. rebuild prices that page inside one transaction, and the results are read back
 * as text, dollar signs included. Where a test rebuilds the same invoice again, it deletes the
 * earlier rows itself, so that each result can be compared on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "DoorPricing.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"
#include "LogCapture.h"
#include "VtlException.h"

namespace
{
    /// A sample database of the test's own with its lookup caches loaded, an order whose doors or
    /// drawers the test inserts with SQL, and its empty invoice.
    class DoorPricingDatabase : public KVTest::CachesDatabaseTest
    {
    protected:
        // The lookup tables are loaded through db, which comes from the base class, so the base
        // set-up has to run first.
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
        }

        // Finding ids by name keeps the tests independent of the numbers the sample rows were
        // given.
        std::string id_of(const std::string& table, const std::string& name)
        {
            return value("SELECT id FROM kelvane." + table + " WHERE name='" + name + "'");
        }

        /// A stored order of the customer in red oak with a Shaker frame and a raised panel; returns
        /// its id and makes its invoice.
        std::string make_order(const std::string& customer, const std::string& finish, const std::string& panel)
        {
            // Has to run before make_page, inputs and rebuild, which read the ids stored here.
            // Profiles are matched by type as well as name because frames and panels share one
            // table.
            order_id = value("INSERT INTO kelvane.orders (customers_id, wood_types_id, finish_types_id, "
                             "frame_profiles_id, panel_profiles_id) VALUES ("
                             + id_of("customers", customer) + ", " + id_of("wood_types", "Red Oak") + ", "
                             + id_of("finish_types", finish) + ", "
                             + value("SELECT id FROM kelvane.profiles WHERE type='frame' AND name='Shaker'") + ", "
                             + value("SELECT id FROM kelvane.profiles WHERE type='panel' AND name='" + panel + "'")
                             + ") RETURNING id");
            // The invoice row refers to the order, so it can be inserted only once the order's id
            // is known. It starts with no records; rebuild adds them.
            invoice_id = value("INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + order_id
                               + ", 'test@host') RETURNING id");
            return order_id;
        }

        /// A rails-and-stiles row, every width `mm`.
        std::string rails_and_stiles(double mm)
        {
            // std::to_string writes six decimals, so 55.5625 reaches the SQL as 55.562500 with
            // nothing lost.
            const std::string w = std::to_string(mm);
            return value("INSERT INTO kelvane.rails_and_stiles (top_rail_mm, bottom_rail_mm, mid_rail_mm, "
                         "left_stile_mm, right_stile_mm, mid_stile_mm) VALUES (" + w + ", " + w + ", " + w + ", "
                         + w + ", " + w + ", " + w + ") RETURNING id");
        }

        /// The page row of a shape with standard rails and stiles.
        std::string make_page(const std::string& kind, const std::string& shape)
        {
            // The kind forms the table names, so "door" gives door_orders and door_shapes. The
            // 55.5625 mm passed here is 2 3/16", the width where the price list's "below" and
            // "above" charges meet, so pieces that keep the page's widths get no frame variance
            // row.
            return value("INSERT INTO kelvane." + kind + "_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES ("
                         + order_id + ", " + id_of(kind + "_shapes", shape) + ", "
                         + rails_and_stiles(55.5625) + ") RETURNING id");
        }

        // rails_id is pasted in unquoted, so the default becomes an SQL NULL and the piece has no
        // widths of its own. To give it some, pass the id that rails_and_stiles returns.
        std::string add_piece(const std::string& kind, const std::string& page, double height_mm, double width_mm,
                              const std::string& rails_id = "NULL")
        {
            return value("INSERT INTO kelvane." + kind + "s (" + kind + "_orders_id, height_mm, width_mm, "
                         "rails_and_stiles_id) VALUES (" + page + ", " + std::to_string(height_mm) + ", "
                         + std::to_string(width_mm) + ", " + rails_id + ") RETURNING id");
        }

        // page is the id returned for the page row, and shape must be the name that row was made
        // with. Without an earlier make_order, order_id is empty and std::stoull throws.
        KV::DPricingInputs inputs(const std::string& kind, const std::string& shape, const std::string& page)
        {
            KV::DPricingInputs in;
            in.kind = kind;
            in.shape_id = std::stoull(id_of(kind + "_shapes", shape));
            in.shape_name = shape;
            in.shape_order_id = std::stoull(page);
            in.order_ids = KV::OrderIds(std::stoull(order_id));
            return in;
        }

        // The commit comes last, so an exception from rebuild_invoice leaves the function before
        // it is reached. The last test relies on this when it expects a failed rebuild to write
        // nothing.
        void rebuild(const KV::DPricingInputs& in, bool retail_sale)
        {
            KV::DBT transaction(*db, "invoice");
            KV::rebuild_invoice(transaction, std::stoull(invoice_id), retail_sale, in);
            transaction.commit();
        }

        /// The invoice's rows as "description | quantity quantity text | unit price unit text | notes |
        /// adjustment | subtotal", in the order they were written.
        std::vector<std::string> invoice_rows()
        {
            // Each string starts with the record type. An empty text column still leaves its
            // separating space, which is why the mullions row reads "1  |" with two spaces.
            std::vector<std::string> rows;
            pqxx::nontransaction n(direct());
            for (const auto& r : n.exec("SELECT * FROM kelvane.invoice_records WHERE invoices_id=" + invoice_id
                                        + " ORDER BY id"))
                rows.push_back(std::string(r["invoice_record_type"].c_str()) + " | " + r["description"].c_str()
                               + " | " + r["quantity"].c_str() + " " + r["quantity_text"].c_str() + " | "
                               + r["unit_price"].c_str() + " " + r["unit_text"].c_str() + " | "
                               + r["additional_notes"].c_str() + " | " + r["adjustment"].c_str() + " | "
                               + r["subtotal"].c_str());
            return rows;
        }

        // SUM over no rows is NULL, which arrives here as an empty string rather than "$0.00".
        std::string invoice_sum()
        {
            return value("SELECT SUM(subtotal) FROM kelvane.invoice_records WHERE invoices_id=" + invoice_id);
        }

        // Both ids are kept as text because they are mostly joined into SQL; inputs and rebuild
        // convert them to numbers.
        std::string order_id;
        std::string invoice_id;
    };
}

// Follows three doors of one page from their stored costs to the rows that combine them, so a
// mistake can be traced to the piece or to the summing.
TEST_F(DoorPricingDatabase, ExampleCPricesAnOrdersDoorsIntoSevenRows)
{
    make_order("Contractor PST", "Clear Lacquer", "Raised Panel");
    const std::string page = make_page("door", "Square");
    // A 13 1/2 × 12" sample with two panels across (one more than its width needs)...
    const std::string sample = add_piece("door", page, 342.9, 304.8);
    run("INSERT INTO kelvane.door_details (doors_id, sample, horizontal_panels) VALUES (" + sample + ", true, 2)");
    // ... a 20 × 9" glass door with four mullions ...
    const std::string glass = add_piece("door", page, 508, 228.6);
    run("INSERT INTO kelvane.door_details (doors_id, glass_panels, mullions_count) VALUES (" + glass + ", 'all', 4)");
    // ... and a 20 × 9 1/2" door with 2" rails and stiles.
    const std::string narrow = add_piece("door", page, 508, 241.3, rails_and_stiles(50.8));

    rebuild(inputs("door", "Square", page), false);

    // Lists the cost columns that are not zero, in table order, followed by the exact and rounded
    // areas. A charge that should not be there therefore shows up in the text and fails the
    // comparison.
    const auto stored = [&](const std::string& id) {
        pqxx::nontransaction n(direct());
        const pqxx::row r = n.exec1("SELECT * FROM kelvane.doors WHERE id=" + id);
        std::string text;
        for (const auto& field : r)
            if (std::string(field.name()).rfind("cost_", 0) == 0 && std::string(field.c_str()) != "$0.00")
                text += std::string(field.name()) + "=" + field.c_str() + " ";
        return text + "sq_ft_exact=" + r["sq_ft_exact"].c_str() + " sq_ft_msf_and_round_up="
               + r["sq_ft_msf_and_round_up"].c_str();
    };
    // 13.5 × 12" is 162 square inches, or 1.125 sq ft, priced as 1.13: wood 1.13 × $14.50 = $16.39
    // and finish 1.13 × $4.50 = $5.09.
    EXPECT_EQ(stored(sample), "cost_wood=$16.39 cost_finish_type=$5.09 cost_extra_stile=$6.00 "
                              "cost_discount_sample=-$2.75 sq_ft_exact=1.125 sq_ft_msf_and_round_up=1.13");
    // The glass rate takes the place of the wood rate: 1.25 × $13.25 = $16.56. The mullions are
    // one charge per door, not one for each of the four.
    EXPECT_EQ(stored(glass), "cost_glass=$16.56 cost_finish_type=$5.63 cost_of_2_to_6_mullions=$35.00 "
                             "sq_ft_exact=1.25 sq_ft_msf_and_round_up=1.25");
    // 20 × 9.5" is 1.319444 sq ft, priced as 1.32. Its 2" widths lie below 2 3/16", which adds
    // 1.32 × $1.00.
    EXPECT_EQ(stored(narrow), "cost_wood=$19.14 cost_finish_type=$5.94 cost_rs_below_2_3_16=$1.32 "
                              "sq_ft_exact=1.319444 sq_ft_msf_and_round_up=1.32");

    const std::vector<std::string> expected = {
        "door | Square door | 2.45 sq ft | $14.50 / sq ft | Red Oak | $0.00 | $35.53",
        "door | Square door [glass] | 1.25 sq ft | $13.25 / sq ft | Glass, Red Oak | $0.00 | $16.56",
        "door | Square door frame variance | 1.32 sq ft | $1.00 / sq ft | rails/stiles < 2 3/16\" | $0.00 | $1.32",
        "door | Square door mullions [< 8] | 1  | $35.00 / door |  | $0.00 | $35.00",
        "door | Square door extra stile | 1 stile | $6.00 / stile |  | $0.00 | $6.00",
        "door | Square door finish | 3.7 sq ft | $4.50 / sq ft | Clear Lacquer | $0.00 | $16.65",
        "door | Square door sample | 1 door | $0.00  | discount for sample | -$2.75 | -$2.75",
    };
    // The solid doors share a row of 1.13 + 1.32 = 2.45 sq ft, while the glass door has its own.
    // The finish row covers all three: 3.7 × $4.50 = $16.65, a cent less than the sum of the
    // rounded costs $5.09, $5.63 and $5.94.
    EXPECT_EQ(invoice_rows(), expected);
    EXPECT_EQ(invoice_sum(), "$108.31");

    // A second invoice step prices the pieces afresh: the same rows again, not twice the totals.
    run("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + invoice_id);
    // Only the invoice rows were deleted; the doors still hold the costs of the first run, so
    // equal rows show that those costs are replaced and not added to.
    rebuild(inputs("door", "Square", page), false);
    EXPECT_EQ(invoice_rows(), expected);
}

TEST_F(DoorPricingDatabase, RetailDrawersCountExtraStilesOverTheirPieces)
{
    make_order("Birchwood Kitchens Ltd.", "Honey Stain", "Flat Panel");
    const std::string page = make_page("drawer", "Flat Panel");
    // Two 5 × 15" fronts (0.52 sq ft, above this customer's 0.4 minimum), each with one panel more
    // across than their width calls for.
    for (int i = 0; i < 2; ++i)
    {
        const std::string piece = add_piece("drawer", page, 127, 381);
        run("INSERT INTO kelvane.drawer_details (drawers_id, horizontal_panels) VALUES (" + piece + ", 2)");
    }

    // The last argument makes this a retail sale, which brings in the 1.35 multiplier.
    rebuild(inputs("drawer", "Flat Panel", page), true);

    // Flat panel $12.75 + $1.50 surcharge, × 1.35; the extra stile $6.00 × 1.35; Honey Stain $3.10 × 2 × 1.35.
    const std::vector<std::string> expected = {
        "drawer | Flat Panel drawer | 1.04 sq ft | $19.24 / sq ft | Red Oak, Flat Panel | $0.00 | $20.01",
        "drawer | Flat Panel drawer extra stile | 2 stiles | $8.10 / stile |  | $0.00 | $16.20",
        "drawer | Flat Panel drawer finish | 1.04 sq ft | $8.37 / sq ft | Honey Stain | $0.00 | $8.70",
    };
    // The area is 2 × 0.52 = 1.04 sq ft, so the wood comes to 1.04 × $19.24 = $20.01 and the
    // finish to 1.04 × $8.37 = $8.70. The stiles are counted per piece, 2 × $8.10.
    EXPECT_EQ(invoice_rows(), expected);
    // The pieces themselves store the retail price of the stile, $8.10, and not the list price of
    // $6.00.
    EXPECT_EQ(value("SELECT string_agg(sq_ft_msf_and_round_up::text || ' ' || cost_extra_stile::text, ', ' ORDER BY id) "
                    "FROM kelvane.drawers WHERE drawer_orders_id=" + page),
              "0.52 $8.10, 0.52 $8.10");
}

TEST_F(DoorPricingDatabase, APageWithoutStoredPiecesWritesOnlyItsFinishRow)
{
    make_order("Contractor PST", "Clear Lacquer", "Raised Panel");
    const std::string page = make_page("door", "Arch");

    // The capture has to exist before the rebuild whose trace line is counted below.
    KVTest::LogCapture log;
    rebuild(inputs("door", "Arch", page), false);

    // With no pieces there is no area to charge, yet the finish row is still written, at zero
    // quantity and with its usual unit price.
    EXPECT_EQ(invoice_rows(),
              std::vector<std::string>{"door | Arch door finish | 0 sq ft | $4.50 / sq ft | Clear Lacquer | $0.00 | $0.00"});
    EXPECT_EQ(log.starting_with("trace|" + order_id + ": Arch door: finished assigning individual costs; number of "
                                "door processed: 0").size(),
              1u)
        << log.text();
}

// A page row without rails and stiles of its own prices its pieces at the default widths, as a page
// that names them does; a page row that is gone fails and writes nothing.
TEST_F(DoorPricingDatabase, APageWithoutRailsAndStilesPricesAtTheDefaultWidths)
{
    make_order("Contractor PST", "Clear Lacquer", "Raised Panel");
    // Inserted directly because make_page would give the page a rails-and-stiles row.
    const std::string page = value("INSERT INTO kelvane.door_orders (orders_id, shapes_id) VALUES (" + order_id + ", "
                                   + id_of("door_shapes", "Square") + ") RETURNING id");
    const std::string piece = add_piece("door", page, 300, 300);
    // This piece brings its own 2" widths, so the page mixes a piece that needs the defaults with
    // one that does not.
    add_piece("door", page, 300, 300, rails_and_stiles(50.8));

    rebuild(inputs("door", "Square", page), false);
    const auto without_own = invoice_rows();
    const std::string costs = "SELECT string_agg(cost_wood::text || ' ' || cost_rs_below_2_3_16::text, ', ' ORDER BY "
                              "id) FROM kelvane.doors WHERE door_orders_id=" + page;
    const std::string stored = value(costs);
    // Guards the later comparison: two empty results would also be equal, so the first must be
    // seen to hold a price.
    EXPECT_EQ(stored.rfind("$", 0), 0u) << stored;
    EXPECT_NE(value("SELECT cost_wood FROM kelvane.doors WHERE id=" + piece), "$0.00");

    run("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + invoice_id);
    // Names the default widths explicitly; the rows and costs must then match those of the first
    // run.
    run("UPDATE kelvane.door_orders SET rails_and_stiles_id=" + rails_and_stiles(55.5625) + " WHERE id=" + page);
    rebuild(inputs("door", "Square", page), false);
    EXPECT_EQ(invoice_rows(), without_own);
    EXPECT_EQ(value(costs), stored);

    run("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + invoice_id);
    auto gone = inputs("door", "Square", page);
    // Moves the id well past the one page this test inserted, so that no page row matches.
    gone.shape_order_id = std::stoull(page) + 1000;
    EXPECT_THROW(rebuild(gone, false), Vtl::Exception);
    // An empty sum means that the invoice has no records at all.
    EXPECT_EQ(invoice_sum(), "");
}
