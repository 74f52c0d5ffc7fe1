/*
 * Writes invoice rows through InvoiceRecords::add_invoice_record into a real test database and
 * checks what was stored, what was logged and what the user was shown. The fixture commits an
 * order and its invoice over its own connection, while the code under test writes through a
 * DatabaseAccess in a DBT transaction. Results are read back over the fixture's connection, so
 * only committed rows count. Each test therefore has to commit, or deliberately abandon, its DBT
 * before it reads. Removing the order at the end clears away whatever a test stored.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pqxx/pqxx>

#include "InvoiceRecords.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "BaseTestSupport.h"
#include "LogCapture.h"
#include "TestDb.h"
#include "VtlException.h"

namespace
{
    /// An order with an invoice of the test's own in the shared test database, the program-wide
    /// connection to it and every box answered; the order goes again afterwards, its invoice with it.
    class InvoiceRecordWriter : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = std::make_unique<KVTest::TestSettings>();
            db = std::make_unique<KV::DatabaseAccess>(KVTest::db_name(), false);
            // A plain pointer to the object that db owns; it has to be cleared before db is reset.
            KV::database_access = db.get();
            setup = std::make_unique<pqxx::connection>(KVTest::db_conninfo());
            pqxx::work w(*setup);
            order_id = w.exec1("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id")[0].as<std::uint64_t>();
            invoice_id = w.exec1("INSERT INTO kelvane.invoices (orders_id, username) VALUES ("
                                 + std::to_string(order_id) + ", 'test@host') RETURNING id")[0]
                             .as<std::uint64_t>();
            // Without this commit the order and invoice would be invisible to the other
            // connection, and rows could not be attached to them.
            w.commit();
        }

        void TearDown() override
        {
            // Cleared first so that the global never points to a destroyed object.
            KV::database_access = nullptr;
            db.reset();
            // TearDown also runs when SetUp failed, so the connection may be missing or the order
            // never inserted; order_id is then still 0.
            if (setup && order_id != 0)
            {
                pqxx::work w(*setup);
                w.exec0("DELETE FROM kelvane.orders WHERE id=" + std::to_string(order_id));
                w.commit();
            }
            settings.reset();
        }

        /// The order's invoice rows as the invoice tab reads them.
        pqxx::result rows()
        {
            // Each call opens a new transaction and so sees what was committed up to now. It only
            // reads, so it ends without a commit.
            pqxx::work w(*setup);
            return w.exec("SELECT * FROM kelvane.invoice_records_per_order WHERE orders_id="
                          + std::to_string(order_id) + " ORDER BY invoice_record_type, id");
        }

        // Declared first, so it exists before SetUp opens the database and is destroyed after the
        // other members.
        KV::ScopedBoxResponder boxes{0};
        std::unique_ptr<KVTest::TestSettings> settings;
        std::unique_ptr<KV::DatabaseAccess> db;
        std::unique_ptr<pqxx::connection> setup;
        std::uint64_t order_id = 0;
        std::uint64_t invoice_id = 0;
    };
}

TEST_F(InvoiceRecordWriter, StoresPricedRowsThatFollowTheCostRule)
{
    // The cost is quantity × unit price plus the adjustment, which counts once per row: 2.5 ×
    // $10.00 − $1.00 = $24.00, and with quantity 0 just the $2.00. The quantity text is matched to
    // the quantity, singular for 1 and plural for 3, 0 and 2.5, whichever form was passed; "sq ft"
    // stays. The quantity is rounded to two places before pricing, so 2.005 becomes 2.01 and costs
    // $20.10, not $20.05. The quotes in the second case must survive the SQL unchanged.
    const struct
    {
        const char* type;
        const char* description;
        double quantity;
        const char* quantity_text;
        const char* unit_price;
        const char* unit_text;
        const char* notes;
        const char* adjustment;
        // what is stored
        double stored_quantity;
        const char* stored_quantity_text;
        const char* subtotal;
    } cases[] = {
        {"door", "Shaker door", 3, "door", "$10.00", "each", "", "$0.00", 3, "doors", "$30.00"},
        {"door", "O'Brien's 'arch' door", 1, "doors", "$1,234.50", "each", "left's side", "$0.00", 1, "door", "$1,234.50"},
        {"drawer", "drawer front", 0, "door", "$5.00", "each", "", "$2.00", 0, "doors", "$2.00"},
        {"solid", "solid parts", 2.5, "piece", "$10.00", "/ piece", "", "-$1.00", 2.5, "pieces", "$24.00"},
        {"b.block", "end grain", 2.005, "sq ft", "$10.00", "/ sq ft", "", "$0.00", 2.01, "sq ft", "$20.10"},
    };

    KVTest::LogCapture log;
    {
        // The block ends the transaction before rows() reads over the other connection.
        KV::DBT t(*db, "invoice rows");
        for (const auto& c : cases)
            KV::InvoiceRecords::add_invoice_record(t, invoice_id, c.type, c.description, c.quantity, c.quantity_text,
                                               Vtl::Money(c.unit_price), c.unit_text, c.notes, Vtl::Money(c.adjustment));
        t.commit();
    }
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_EQ(log.count("debug|invoice #" + std::to_string(invoice_id) + ": solid: solid parts: cost is $24.00"), 1)
        << log.text();

    const auto stored = rows();
    // Fatal on purpose, because the loop below indexes stored by case number. The row order is not
    // alphabetical, "b.block" comes after "solid"; the two doors are kept apart by id.
    ASSERT_EQ(stored.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        // The rows come back by type; the cases are written in that order.
        const auto& c = cases[i];
        const auto& row = stored[static_cast<pqxx::result::size_type>(i)];
        const std::string what = std::string(c.type) + " \"" + c.description + "\"";
        EXPECT_EQ(row["invoice_record_type"].as<std::string>(), c.type) << what;
        EXPECT_EQ(row["description"].as<std::string>(), c.description) << what;
        EXPECT_EQ(row["additional_notes"].as<std::string>(), c.notes) << what;
        EXPECT_DOUBLE_EQ(row["quantity"].as<double>(), c.stored_quantity) << what;
        EXPECT_EQ(row["quantity_text"].as<std::string>(), c.stored_quantity_text) << what;
        // Passed through Money so that both sides have the same text format.
        EXPECT_EQ(row["unit_price"].as<std::string>(), Vtl::Money(c.unit_price).to_string()) << what;
        EXPECT_EQ(row["unit_text"].as<std::string>(), c.unit_text) << what;
        EXPECT_EQ(row["adjustment"].as<std::string>(), c.adjustment) << what;
        // The adjustment argument goes into the row-wide column only; the per-unit one stays at
        // zero.
        EXPECT_EQ(row["adjustment_per_unit"].as<std::string>(), "$0.00") << what;
        EXPECT_EQ(row["subtotal"].as<std::string>(), c.subtotal) << what;
        EXPECT_FALSE(row["manual_edit"].as<bool>()) << what;
        EXPECT_FALSE(row["manual_delete"].as<bool>()) << what;

        // Feeds the stored values back into the cost rule, so a row that was priced with an
        // unrounded quantity would show up here: the stored 2.01 fits $20.10.
        KV::InvoiceRecordAmounts amounts;
        amounts.quantity = row["quantity"].as<double>();
        amounts.unit_price = Vtl::Money(row["unit_price"].as<std::string>());
        amounts.adjustment_per_unit = Vtl::Money(row["adjustment_per_unit"].as<std::string>());
        amounts.adjustment = Vtl::Money(row["adjustment"].as<std::string>());
        amounts.subtotal = Vtl::Money(row["subtotal"].as<std::string>());
        EXPECT_FALSE(KV::invoice_record_breaks_cost_rule(amounts)) << what << " as read back";
    }
}

TEST_F(InvoiceRecordWriter, RefusedRowsAreReportedOnceAndLeaveNothing)
{
    const struct
    {
        const char* what;
        bool no_invoice;
        const char* type;
    } cases[] = {
        {"invoice id 0", true, "door"},
        {"a type that is not a row type", false, "doors"},
    };
    for (const auto& c : cases)
    {
        // The responder lives for the whole test, so the boxes of the previous case would
        // otherwise be counted again.
        boxes.clear();
        try
        {
            // Declared inside the try block, so the exception destroys the transaction before the
            // handler and the row count below run.
            KV::DBT t(*db, "invoice rows");
            // With invoice id 0 this call already has to throw. In the other case it succeeds,
            // which gives the transaction a valid row that must vanish too.
            KV::InvoiceRecords::add_invoice_record(t, c.no_invoice ? 0 : invoice_id, "door", "first", 1, "door",
                                               Vtl::Money(10), "each", "", Vtl::Money(0));
            KV::InvoiceRecords::add_invoice_record(t, c.no_invoice ? 0 : invoice_id, c.type, "second", 1, "door",
                                               Vtl::Money(10), "each", "", Vtl::Money(0));
            ADD_FAILURE() << c.what << ": no exception";
            t.commit();
        }
        catch (const Vtl::Exception& e)
        {
            // The box has been shown by the time the exception arrives, and the cleared flag keeps
            // a caller from reporting it a second time.
            EXPECT_FALSE(e.needs_reporting) << c.what;
            EXPECT_NE(e.sql.find("INSERT INTO kelvane.invoice_records"), std::string::npos) << c.what << ": " << e.sql;
        }
        const auto shown = boxes.requests();
        // Must be fatal, since shown[0] is read next.
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_EQ(shown[0].title, "Kelvane problem detected!") << c.what;
        EXPECT_EQ(rows().size(), 0u) << c.what << ": the caller's transaction is not committed";
    }
}

TEST_F(InvoiceRecordWriter, DeletingTheInvoiceTakesItsRowsAlong)
{
    {
        KV::DBT t(*db, "invoice rows");
        KV::InvoiceRecords::add_invoice_record(t, invoice_id, "door", "Shaker door", 2, "door", Vtl::Money(50), "each", "",
                                           Vtl::Money(0));
        KV::InvoiceRecords::add_invoice_record(t, invoice_id, "b.block", "top", 1, "sq ft", Vtl::Money(30), "/ sq ft",
                                           "", Vtl::Money(0));
        t.commit();
    }
    ASSERT_EQ(rows().size(), 2u);
    {
        KV::DBT t(*db, "remove invoice");
        // Deletes the invoice alone and leaves the order, so the rows can only go through their
        // link to the invoice.
        t.exec("DELETE FROM kelvane.invoices WHERE orders_id=" + std::to_string(order_id));
        t.commit();
    }
    EXPECT_EQ(rows().size(), 0u);
    pqxx::work w(*setup);
    // rows() selects by order, and a row left without its invoice might not turn up there;
    // counting in the table by invoice id would still find it.
    EXPECT_EQ(w.exec1("SELECT COUNT(*) FROM kelvane.invoice_records WHERE invoices_id=" + std::to_string(invoice_id))[0]
                  .as<int>(),
              0);
    EXPECT_TRUE(boxes.requests().empty());
}
