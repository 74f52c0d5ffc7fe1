// The customer rows of an invoice (discount, packaging fee, subtotal, taxes) written into a sample
// database of the test's own, with the shop's sample customers, shipping types and tax rates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "CustomerInvoiceRows.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"

namespace
{
    // One invoice row as the database prints it. The amounts stay text, so the tests check the
    // money format, such as "-$75.00", along with the value.
    struct Row
    {
        std::string type, description, adjustment, notes, subtotal;
        bool operator==(const Row& other) const
        {
            return type == other.type && description == other.description && adjustment == other.adjustment &&
                   notes == other.notes && subtotal == other.subtotal;
        }
    };

    // Lets a failed comparison print the rows in readable form.
    std::ostream& operator<<(std::ostream& out, const Row& row)
    {
        return out << "{" << row.type << " | " << row.description << " | " << row.adjustment << " | " << row.notes
                   << " | " << row.subtotal << "}";
    }

    // Gives each test an order with one empty invoice. A test adds product rows with goods(), runs
    // the writers through write() or rebuild(), and compares what rows() reads back. Writers left
    // out of a step add no rows, so a test can look at one kind of row alone.
    class CustomerInvoiceRowsTest : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            KVTest::CachesDatabaseTest::SetUp();
            // The lookup tables are loaded before a test body runs, so a test that wants other
            // rates must set them after this point.
            db->load_all_lookup_tables();
            // The order comes first because the invoice row refers to its id.
            order_id = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
            invoice_id = std::stoull(value("INSERT INTO kelvane.invoices (orders_id, username) VALUES (" +
                                           std::to_string(order_id) + ", 'test@host') RETURNING id"));
        }

        std::uint64_t customer(const std::string& name)
        {
            return std::stoull(value("SELECT id FROM kelvane.customers WHERE name='" + name + "'"));
        }

        /// A product (or other) row of the invoice carrying only its cost.
        void goods(const std::string& type, const std::string& amount)
        {
            run("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, subtotal) "
                "VALUES (" + std::to_string(invoice_id) + ", '" + type + "', 'goods', '" + amount + "')");
        }

        /// Runs `step` over the writers of that customer, ship via and terms in a committed transaction.
        template <typename Step>
        void write(const std::string& customer_name, const std::string& via, const std::string& terms, Step step)
        {
            // An empty name stands for no customer and gives id 0 without a query.
            KV::CustomerInvoiceRows rows(
                {order_id, customer_name.empty() ? 0 : customer(customer_name), via, terms});
            KV::DBT transaction(*db, "customer rows");
            step(rows, transaction);
            // The commit has to come before rows() is called, since that reads in a separate
            // transaction, which does not see uncommitted rows.
            transaction.commit();
        }

        void rebuild(const std::string& customer_name, const std::string& via, const std::string& terms)
        {
            write(customer_name, via, terms,
                  [this](KV::CustomerInvoiceRows& rows, KV::DBT& t) { rows.rebuild_invoice(t, invoice_id); });
        }

        /// The customer rows (discount and up), in type order, then as written.
        std::vector<Row> rows()
        {
            std::vector<Row> found;
            pqxx::work w(direct());
            // The comparison follows the record type's own order, not the alphabet: "door" sorts
            // after "discount" as text, yet the product rows stay out of the result. Sorting by id
            // within a type keeps the order of writing, such as GST before PST. Rows flagged
            // manual_delete are not filtered out.
            for (const auto& r : w.exec("SELECT invoice_record_type, description, adjustment, additional_notes, "
                                        "subtotal FROM kelvane.invoice_records WHERE invoices_id=" +
                                        std::to_string(invoice_id) +
                                        " AND invoice_record_type >= 'discount' ORDER BY invoice_record_type, id"))
                found.push_back({r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].c_str()});
            return found;
        }

        std::uint64_t order_id = 0;
        std::uint64_t invoice_id = 0;
    };
}

TEST(CustomerInvoiceTexts, PercentagesMinimumNotesAndNoChargeTerms)
{
    // The rate is a fraction and the text a percentage with one decimal, so a whole percentage
    // keeps its ".0".
    EXPECT_EQ(KV::invoice_percent_text(0.05), "5.0");
    EXPECT_EQ(KV::invoice_percent_text(0.03), "3.0");
    EXPECT_EQ(KV::invoice_percent_text(0.075), "7.5");

    // Whole dollar amounts lose their cents, others keep both digits, and thousands get a comma.
    const struct
    {
        double minimum;
        const char* note;
    } notes[] = {{30.0, "minimum $30 fee"}, {45.5, "minimum $45.50 fee"}, {1250.0, "minimum $1,250 fee"},
                 {0.99, "minimum $0.99 fee"}};
    for (const auto& c : notes)
        EXPECT_EQ(KV::minimum_fee_note(Vtl::Money(c.minimum)), c.note) << c.minimum;

    // The words "no charge" count anywhere in the terms and in any letter case, but the space
    // between them is required, so "no-charge" does not match.
    for (const char* terms : {"No charge - warranty", "NO CHARGE", "remake, no Charge"})
        EXPECT_TRUE(KV::is_no_charge_terms(terms)) << terms;
    for (const char* terms : {"", "Net 30", "no-charge", "charge"})
        EXPECT_FALSE(KV::is_no_charge_terms(terms)) << terms;
}

// A 5% customer on $1,000.00 of doors and $500.00 of dovetail boxes, shipped by local delivery
// (3% and 2%, at least $30.00), with GST 5% and PST 7%.
TEST_F(CustomerInvoiceRowsTest, TheWorkedExampleDiscountsSharesTheDiscountOutAndTaxesTheSubtotal)
{
    goods("door", "$1,000.00");
    goods("dtdb", "$500.00");
    rebuild("Birchwood Kitchens Ltd.", "Local delivery", "Net 30");

    // The discount is 5% of 1,500.00, or 75.00. The fees 28.50 and 9.50 are each under the 30.00
    // minimum but make 38.00 together, so the minimum is held against their sum and does not
    // apply. The subtotal is 1,500.00 - 75.00 + 38.00 = 1,463.00, and each tax is taken from that
    // amount, not from the other tax.
    const std::vector<Row> expected = {
        {"discount", "5.0% customer discount", "-$75.00", "5.0% x $1,500.00", "-$75.00"},
        // -75.00 shared 1000:500 → 950.00 and 475.00.
        {"ship", "Packaging fee", "$0.00", "3.0% x $950.00 (packaging)", "$28.50"},
        {"ship", "Packaging fee", "$0.00", "2.0% x $475.00 (dtdb)", "$9.50"},
        {"subtotal", "Subtotal", "$0.00", "", "$1,463.00"},
        {"tax", "GST", "$0.00", "5.0% x $1,463.00", "$73.15"},
        {"tax", "PST", "$0.00", "7.0% x $1,463.00", "$102.41"},
    };
    EXPECT_EQ(rows(), expected);

    // Generating again gives the same rows, none twice.
    rebuild("Birchwood Kitchens Ltd.", "Local delivery", "Net 30");
    EXPECT_EQ(rows(), expected);
}

TEST_F(CustomerInvoiceRowsTest, NoChargeTermsTakeTheGoodsAwayAndAnExemptCustomerPaysNoPst)
{
    goods("door", "$200.00");
    // Freight: 8% of what is left after both discounts is below nothing, so the minimum applies.
    rebuild("Lakeside Millwork Co-op", "Freight", "No Charge - warranty");
    // Both discounts are figured on the full 200.00 of goods, which leaves 200.00 - 20.00 - 200.00
    // = -20.00. The minimum fee of 30.00 brings the subtotal to 10.00. An exempt customer still
    // gets a PST row, with the exemption as its note and a zero amount.
    const std::vector<Row> expected = {
        {"discount", "10.0% customer discount", "-$20.00", "10.0% x $200.00", "-$20.00"},
        {"discount", "no charge", "$0.00", "", "-$200.00"},
        {"ship", "Packaging fee", "$0.00", "minimum $30 fee", "$30.00"},
        {"subtotal", "Subtotal", "$0.00", "", "$10.00"},
        {"tax", "GST", "$0.00", "5.0% x $10.00", "$0.50"},
        {"tax", "PST", "$0.00", "PST exemption", "$0.00"},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(CustomerInvoiceRowsTest, PackagingFeeCases)
{
    // 3% of 500.00 is 15.00 and gives way to the 30.00 minimum, while 3% of 1,000.00 is exactly
    // 30.00 and keeps its percentage note. An unknown ship via and a pick up still get a row, with
    // a zero fee, no note and no minimum.
    const struct
    {
        const char* name;
        const char* customer;
        const char* via;
        std::vector<std::pair<const char*, const char*>> goods;
        std::vector<Row> ship;
    } cases[] = {
        {"unknown ship via", "Prairie Cabinet Works", "Carrier pigeon", {{"door", "$900.00"}},
         {{"ship", "Packaging fee", "$0.00", "", "$0.00"}}},
        {"fee below the minimum", "Prairie Cabinet Works", "Local delivery", {{"door", "$500.00"}},
         {{"ship", "Packaging fee", "$0.00", "minimum $30 fee", "$30.00"}}},
        {"fee equal to the minimum", "Prairie Cabinet Works", "Local delivery", {{"door", "$1,000.00"}},
         {{"ship", "Packaging fee", "$0.00", "3.0% x $1,000.00 (packaging)", "$30.00"}}},
        {"boxes only", "Prairie Cabinet Works", "Local delivery", {{"dtdb", "$2,000.00"}},
         {{"ship", "Packaging fee", "$0.00", "2.0% x $2,000.00 (dtdb)", "$40.00"}}},
        {"other rows count as goods", "Prairie Cabinet Works", "Courier", {{"other", "$400.00"}, {"drawer", "$600.00"}},
         {{"ship", "Packaging fee", "$0.00", "5.0% x $1,000.00 (packaging)", "$50.00"}}},
        {"pick up", "Prairie Cabinet Works", "Pick up", {{"door", "$900.00"}},
         {{"ship", "Packaging fee", "$0.00", "", "$0.00"}}},
    };
    for (const auto& c : cases)
    {
        // All cases share one invoice, so the goods and the fee of the case before must go first.
        run("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + std::to_string(invoice_id));
        for (const auto& g : c.goods)
            goods(g.first, g.second);
        // The discount writer runs before the fee writer because the fee is taken from the goods
        // after discounts.
        write(c.customer, c.via, "Net 30", [this](KV::CustomerInvoiceRows& r, KV::DBT& t) {
            r.add_discount_record(t, invoice_id);
            r.add_packaging_fee_record(t, invoice_id);
        });
        // The comparison covers every customer row, so it also shows that this customer gets no
        // discount row.
        EXPECT_EQ(rows(), c.ship) << c.name;
    }
}

TEST_F(CustomerInvoiceRowsTest, TheMinimumNoteNamesTheConfiguredMinimum)
{
    // The change is made after SetUp has loaded the lookup tables, and the new minimum must still
    // take effect.
    run("UPDATE kelvane.shipping_types SET packaging_fee_minimum='$45.50' WHERE name='Courier'");
    goods("door", "$500.00");
    write("Northgate Renovations", "Courier", "Net 15", [this](KV::CustomerInvoiceRows& r, KV::DBT& t) {
        r.add_discount_record(t, invoice_id);
        r.add_packaging_fee_record(t, invoice_id);
    });
    // After the 15.00 discount, 485.00 is left. The courier's 5% of it is 24.25, below 45.50, so
    // the row carries the minimum and its note.
    const std::vector<Row> expected = {
        {"discount", "3.0% customer discount", "-$15.00", "3.0% x $500.00", "-$15.00"},
        {"ship", "Packaging fee", "$0.00", "minimum $45.50 fee", "$45.50"},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(CustomerInvoiceRowsTest, DiscountsNeedADiscountOrGoodsWorthSomething)
{
    // No discount for the customer, no goods for no charge: no discount rows at all.
    write("Contractor PST", "Pick up", "no charge", [this](KV::CustomerInvoiceRows& r, KV::DBT& t) {
        r.add_discount_record(t, invoice_id);
    });
    EXPECT_TRUE(rows().empty());

    // A customer with a discount gets its row even over nothing; an empty sum is $0.00.
    write("Birchwood Kitchens Ltd.", "Pick up", "Net 30", [this](KV::CustomerInvoiceRows& r, KV::DBT& t) {
        r.add_discount_record(t, invoice_id);
        r.add_subtotal_record(t, invoice_id);
    });
    // A discount of nothing has to read "$0.00" without a minus sign, although other discounts are
    // written as negative amounts.
    const std::vector<Row> expected = {
        {"discount", "5.0% customer discount", "$0.00", "5.0% x $0.00", "$0.00"},
        {"subtotal", "Subtotal", "$0.00", "", "$0.00"},
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(CustomerInvoiceRowsTest, EachTaxWithARateGetsItsRowAndNoRateNoRow)
{
    goods("door", "$100.00");
    // The rates are set in the global defaults to have all three taxes at once. Each is taken from
    // the same 100.00, so none is charged on another.
    KV::default_values.gst = 0.05;
    KV::default_values.hst = 0.13;
    KV::default_values.pst = 0.07;
    write("Prairie Cabinet Works", "Pick up", "Net 30", [this](KV::CustomerInvoiceRows& r, KV::DBT& t) {
        r.add_subtotal_record(t, invoice_id);
        r.add_tax_records(t, invoice_id);
    });
    std::vector<Row> expected = {
        {"subtotal", "Subtotal", "$0.00", "", "$100.00"},
        {"tax", "GST", "$0.00", "5.0% x $100.00", "$5.00"},
        {"tax", "HST", "$0.00", "13.0% x $100.00", "$13.00"},
        {"tax", "PST", "$0.00", "7.0% x $100.00", "$7.00"},
    };
    EXPECT_EQ(rows(), expected);

    // Without a PST rate nobody gets a PST row, an exempt customer included.
    run("DELETE FROM kelvane.invoice_records WHERE invoice_record_type='tax'");
    KV::default_values.hst = 0.0;
    KV::default_values.pst = 0.0;
    write("Lakeside Millwork Co-op", "Pick up", "Net 30",
          [this](KV::CustomerInvoiceRows& r, KV::DBT& t) { r.add_tax_records(t, invoice_id); });
    // The subtotal row is still the one written above, since only the tax rows were deleted. The
    // customer is the exempt one, who would get a PST row with a zero amount if a PST rate were
    // set.
    expected = {{"subtotal", "Subtotal", "$0.00", "", "$100.00"}, {"tax", "GST", "$0.00", "5.0% x $100.00", "$5.00"}};
    EXPECT_EQ(rows(), expected);
}

TEST_F(CustomerInvoiceRowsTest, RowsKeptByHandSurviveAndTheRestFollowThem)
{
    goods("door", "$1,000.00");
    rebuild("Birchwood Kitchens Ltd.", "Courier", "Net 30");
    // Only the subtotal column is changed, so the adjustment keeps its old -$50.00 and the test
    // can tell which of the two columns the later rows follow.
    run("UPDATE kelvane.invoice_records SET subtotal='-$100.00', manual_edit=TRUE WHERE invoice_record_type='discount'");
    rebuild("Birchwood Kitchens Ltd.", "Courier", "Net 30");
    // The edited discount stays and no second one is added. The fee is 5% of 1,000.00 - 100.00 =
    // 900.00, or 45.00, which makes the subtotal 945.00. With the old adjustment of -50.00 the fee
    // would have been 47.50.
    const std::vector<Row> expected = {
        {"discount", "5.0% customer discount", "-$50.00", "5.0% x $1,000.00", "-$100.00"},
        {"ship", "Packaging fee", "$0.00", "5.0% x $900.00 (packaging)", "$45.00"},
        {"subtotal", "Subtotal", "$0.00", "", "$945.00"},
        {"tax", "GST", "$0.00", "5.0% x $945.00", "$47.25"},
        {"tax", "PST", "$0.00", "7.0% x $945.00", "$66.15"},
    };
    EXPECT_EQ(rows(), expected);

    // A packaging row deleted by hand stays deleted and no new one comes.
    run("UPDATE kelvane.invoice_records SET manual_delete=TRUE WHERE invoice_record_type='ship'");
    rebuild("Birchwood Kitchens Ltd.", "Courier", "Net 30");
    const auto after = rows();
    // The flagged row is still in the table and rows() still returns it, so an equal count means
    // that no second packaging row was written. The size is asserted before the row is read by
    // index.
    ASSERT_EQ(after.size(), expected.size());
    EXPECT_EQ(after[1], expected[1]);
}

TEST_F(CustomerInvoiceRowsTest, ATaxRowKeptByHandLeavesTheOtherTaxesToBeWrittenAgain)
{
    goods("door", "$1,000.00");
    rebuild("Birchwood Kitchens Ltd.", "Courier", "Net 30");
    // Before this edit the invoice stands at 1,000.00 - 50.00 + 47.50 = 997.50, the amount in the
    // GST note.
    run("UPDATE kelvane.invoice_records SET subtotal='$0.00', manual_delete=TRUE WHERE description='GST'");
    // More goods change the subtotal, so a tax row that is written again can be told from one that
    // was kept.
    goods("door", "$100.00");
    rebuild("Birchwood Kitchens Ltd.", "Courier", "Net 30");
    const auto after = rows();
    ASSERT_EQ(after.size(), 5u);
    // The goods are now 1,100.00, less 55.00 discount, plus 5% of 1,045.00 = 52.25 for packaging,
    // which gives 1,097.25. Index 2 is right because the discount and packaging rows come first.
    EXPECT_EQ(after[2], (Row{"subtotal", "Subtotal", "$0.00", "", "$1,097.25"}));
    // The note still names the old 997.50, which shows that the row was neither rewritten nor
    // joined by a second GST row.
    EXPECT_EQ(after[3], (Row{"tax", "GST", "$0.00", "5.0% x $997.50", "$0.00"})) << "the deleted GST stays deleted";
    // 7% of 1,097.25 is 76.8075, rounded to 76.81.
    EXPECT_EQ(after[4], (Row{"tax", "PST", "$0.00", "7.0% x $1,097.25", "$76.81"})) << "PST follows the subtotal";
}

TEST_F(CustomerInvoiceRowsTest, AnOrderWithoutTotalsCountsAsNoGoods)
{
    // The total views have no row for an order id that does not exist.
    goods("door", "$300.00");
    // Built directly because write() uses the fixture's own order id. The 300.00 of goods belong
    // to that order, so they must not count for this one.
    KV::CustomerInvoiceRows rows_of_nobody({order_id + 1000, 0, "Courier", "Net 30"});
    KV::DBT transaction(*db, "customer rows");
    rows_of_nobody.add_packaging_fee_record(transaction, invoice_id);
    transaction.commit();
    // The fee row is still written to the given invoice. With no goods, Courier charges neither
    // its percentage nor its minimum, and the note stays empty.
    const std::vector<Row> expected = {{"ship", "Packaging fee", "$0.00", "", "$0.00"}};
    EXPECT_EQ(rows(), expected);
}
