// Invoice generation and the carry-over of manual edits against a sample database of each test's own:
// product tabs that price rows, the real customer rows and total, the real history tab, scripted answers
// in place of the boxes and a recording CRM publisher.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "CustomerInvoiceRows.h"
#include "GuiTestSupport.h"
#include "HistoryTab.h"
#include "InvoiceGeneration.h"
#include "InvoiceRecords.h"
#include "InvoiceRowActions.h"
#include "KVDatabaseAccess.h"
#include "VtlException.h"

namespace
{
    using Outcome = KV::InvoiceGenerationResult::Outcome;
    using Answer = KV::InvoiceQuestions::Answer;

    /// One priced row a product tab writes.
    struct PricedRow
    {
        std::string type, description;
        double quantity;
        std::string quantity_text;
        double unit_price;
        std::string notes;
    };

    /// A product tab whose invoice step writes its rows through the shared writer and may then fail.
    class PricingTab : public KV::test::FakeTab
    {
    public:
        using FakeTab::FakeTab;
        std::vector<PricedRow> rows;
        bool fail = false;
        int calls = 0;

        // The rows are written before the failure is thrown, so a failing tab leaves work in the
        // transaction that the rollback has to undo.
        void rebuild_invoice(KV::DBT& transaction, std::uint64_t invoice_id, bool) override
        {
            ++calls;
            for (const auto& r : rows)
                KV::InvoiceRecords::add_invoice_record(transaction, invoice_id, r.type, r.description, r.quantity,
                                                       r.quantity_text, Vtl::Money(r.unit_price), "", r.notes,
                                                       Vtl::Money(0));
            if (fail)
                throw Vtl::Exception(VTL_HERE, "the drawer pricing failed on purpose", "");
        }
    };

    /// The customer tab's invoice step over a customer of the sample data.
    class CustomerRowsTab : public KV::test::FakeTab
    {
    public:
        using FakeTab::FakeTab;
        KV::CustomerInvoiceInput input;
        int calls = 0;
        /// The invoice of every call, in turn.
        std::vector<std::uint64_t> invoices;

        void rebuild_invoice(KV::DBT& transaction, std::uint64_t invoice_id, bool) override
        {
            ++calls;
            // Kept so that a test can count how often the customer rows were written for one
            // invoice, which tells a plain generation from one that had to rebuild them after a
            // carried-over edit.
            invoices.push_back(invoice_id);
            KV::CustomerInvoiceRows(input).rebuild_invoice(transaction, invoice_id);
        }
    };

    /// The invoice tab's invoice step: the total.
    class TotalTab : public KV::test::FakeTab
    {
    public:
        using FakeTab::FakeTab;
        // The total sums the subtotal and tax rows already in the transaction, so this step has to
        // run after the customer tab's.
        void rebuild_invoice(KV::DBT& transaction, std::uint64_t invoice_id, bool) override
        {
            KV::write_invoice_total(transaction, invoice_id);
        }
    };

    // Gives the generator its order: scripted tabs, warnings and unsaved names, but a real history
    // tab, so that history rows can be checked in the database. The counters show which steps were
    // reached.
    class TestOrder : public KV::InvoiceOrder
    {
    public:
        explicit TestOrder(KV::test::FakeOrderEditor& editor_) : editor(editor_), history(editor_) {}

        std::uint64_t get_order_id() override { return editor.order_id; }
        // A fixed number that the test of the CRM call expects to get back.
        std::uint64_t get_deal_id() override { return 77; }
        std::vector<std::string> get_modified_tab_names() override { return modified; }
        std::set<std::string> get_warning_messages() override { return warnings; }
        std::vector<KV::InvoiceRow> get_previous_rows() override
        {
            // Counted so that a test can show that a generation stopped early never asked for the
            // old rows.
            ++previous_reads;
            // The invoice tab's rows as its load reads them.
            return KV::invoice_rows_of(KV::database_access->exec(KV::invoice_rows_sql(editor.order_id), ""));
        }
        bool get_retail_sale() override { return false; }
        std::array<KV::BaseTab*, 9> get_invoice_tabs() override
        {
            // The tabs' steps run in this order, and a null stands for a tab the order does not
            // have. The customer rows come after the products they are reckoned from, and the
            // total comes last because it sums the rows the customer tab writes.
            return {&doors, &drawers, nullptr, nullptr, nullptr, nullptr, nullptr, &customer, &total};
        }
        bool check_write(KV::DBT&) override { return true; }
        void add_history_event(KV::DBT& transaction, const std::string& event, const std::string& description) override
        {
            // Written in the generator's own transaction, so a cancelled or failed generation
            // leaves no history row.
            history.add_history_event(transaction, event, description, 0);
        }

        // Declared before the tabs because their initialisers below read this member, and members
        // are initialised in the order of declaration. The editor must outlive this object.
        KV::test::FakeOrderEditor& editor;
        KV::HistoryTab history;
        PricingTab doors{editor, "doors"};
        PricingTab drawers{editor, "drawers"};
        CustomerRowsTab customer{editor, "customer"};
        TotalTab total{editor, "invoice"};
        std::vector<std::string> modified;
        std::set<std::string> warnings;
        int previous_reads = 0;
    };

    /// Answers as scripted and records every question.
    class ScriptedQuestions : public KV::InvoiceQuestions
    {
    public:
        std::vector<std::vector<std::string>> notices;
        std::vector<std::set<std::string>> warning_questions;
        bool accept_warnings = true;
        std::vector<std::string> not_found_titles;
        bool continue_without = true;
        std::vector<KV::ManualEditQuestion> edits;
        /// Answers to the edit questions in turn; use_new once they run out.
        std::deque<Answer> answers;

        void tell_unsaved_tabs(const std::vector<std::string>& tab_names) override { notices.push_back(tab_names); }
        bool generate_despite_warnings(std::uint64_t, const std::set<std::string>& messages) override
        {
            // Recorded before answering, so a refused question is counted as well.
            warning_questions.push_back(messages);
            return accept_warnings;
        }
        // A question waits for the user: the invoice's transaction must not hold the order's rows
        // meanwhile.
        bool continue_without_row(const std::string& title, const std::string& text) override
        {
            EXPECT_EQ(KV::open_transactions_on_this_thread(), 0) << title;
            EXPECT_EQ(text, KV::row_not_found_text());
            not_found_titles.push_back(title);
            return continue_without;
        }
        Answer resolve_manual_edit(const KV::ManualEditQuestion& question) override
        {
            EXPECT_EQ(KV::open_transactions_on_this_thread(), 0) << question.title;
            // Recorded before the answer is chosen, so a test can see the question that was
            // cancelled.
            edits.push_back(question);
            if (answers.empty())
                return Answer::use_new;
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        }
    };

    struct Published
    {
        std::uint64_t order_id, deal_id;
        std::string total;
        /// The order's invoices as another connection saw them while the CRM was told.
        std::string committed_invoices;
    };

    /// A row of the order's invoice as the tests compare them.
    struct Row
    {
        // Neither the row's id nor its invoice's id is kept: a new generation gives new ones, and
        // leaving them out lets rows of two invoices be compared directly. Quantity and subtotal
        // stay in the database's own text form.
        std::string type, description, quantity, subtotal;
        bool manual_edit, manual_delete;
        bool operator==(const Row& o) const
        {
            return type == o.type && description == o.description && quantity == o.quantity && subtotal == o.subtotal
                   && manual_edit == o.manual_edit && manual_delete == o.manual_delete;
        }
    };

    // GoogleTest prints rows through this operator when a comparison fails; edited and deleted
    // rows are marked.
    std::ostream& operator<<(std::ostream& out, const Row& r)
    {
        return out << "{" << r.type << " | " << r.description << " | " << r.quantity << " | " << r.subtotal
                   << (r.manual_edit ? " | edited" : "") << (r.manual_delete ? " | deleted" : "") << "}";
    }

    class InvoiceGeneration : public KVTest::CachesDatabaseTest
    {
    protected:
        // The base class comes first because it provides the database used below. The order row
        // must exist before the customer input is filled, since the input takes the order's id.
        void SetUp() override
        {
            KVTest::CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            editor.order_id = std::stoull(value("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"));
            order = std::make_unique<TestOrder>(editor);
            // A 5% customer, shipped by local delivery (3%, at least $30.00), GST 5% and PST 7%.
            order->customer.input = {editor.order_id,
                                     std::stoull(value("SELECT id FROM kelvane.customers WHERE name='Birchwood Kitchens Ltd.'")),
                                     "Local delivery", "Net 30"};
            // These rows come to 4 x $50.00 = $200.00 and 2 x $30.00 = $60.00, and the drawers
            // below to 3 x $20.00 = $60.00: $320.00 of goods in all.
            order->doors.rows = {{"door", "Shaker door 500 x 700", 4, "door", 50.0, ""},
                                 {"door", "Slab door 400 x 600", 2, "door", 30.0, ""}};
            order->drawers.rows = {{"drawer", "Drawer front 500 x 200", 3, "drawer", 20.0, ""}};
        }

        void TearDown() override
        {
            // The order's tabs go before the base class takes down the database they work with.
            order.reset();
            KVTest::CachesDatabaseTest::TearDown();
        }

        KV::InvoiceGenerationResult generate()
        {
            // A fresh generator for every call, so what one generation passes to the next is only
            // what lies in the database, the order and the scripted answers.
            KV::InvoiceGenerator generator(*db, *order, questions,
                                           [this](std::uint64_t order_id, std::uint64_t deal_id, const Vtl::Money& total) {
                                               // The invoices are read at the very moment of the
                                               // call and on another connection, which sees
                                               // committed rows only. The new invoice's id in this
                                               // field therefore proves that the commit came first.
                                               published.push_back({order_id, deal_id, total.to_string(),
                                                                    invoices()});
                                           });
            return generator.generate_invoice();
        }

        /// The order's invoice ids, comma-separated, as a connection of the test's own sees them.
        std::string invoices()
        {
            // An order without an invoice gives an empty string, because string_agg over no rows
            // is NULL.
            return value("SELECT coalesce(string_agg(id::text, ','), '') FROM kelvane.invoices WHERE orders_id="
                         + std::to_string(editor.order_id));
        }

        // Sorted by type and then id, so that the list is stable from one generation to the next
        // and the total ends up last. Nothing is written, so the transaction is simply dropped.
        std::vector<Row> rows()
        {
            std::vector<Row> found;
            pqxx::work w(direct());
            for (const auto& r : w.exec("SELECT invoice_record_type, description, quantity, subtotal, manual_edit, "
                                        "manual_delete FROM kelvane.invoice_records_per_order WHERE orders_id="
                                        + std::to_string(editor.order_id) + " ORDER BY invoice_record_type, id"))
                found.push_back({r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].as<bool>(), r[5].as<bool>()});
            return found;
        }

        // The condition is appended after an AND, so one that contains OR needs its own
        // parentheses.
        std::string row_value(const std::string& column, const std::string& where)
        {
            return value("SELECT " + column + " FROM kelvane.invoice_records_per_order WHERE orders_id="
                         + std::to_string(editor.order_id) + " AND " + where);
        }

        /// Changes the order's current invoice as the row editor does: the columns, manual_edit and the
        /// cost by the cost rule for a row with a quantity.
        void edit_by_hand(const std::string& where, const std::string& assignments)
        {
            // The subquery must give a single invoice, which holds because a generation removes
            // the one before it. Only the matching rows change: the invoice's discount, subtotal,
            // tax and total stay as generated.
            run("UPDATE kelvane.invoice_records SET " + assignments
                + ", manual_edit=TRUE WHERE invoices_id=(SELECT id FROM kelvane.invoices WHERE orders_id="
                + std::to_string(editor.order_id) + ") AND " + where);
            // A second statement, because within one UPDATE the cost would be worked out from the
            // old values. It applies the same condition again, so `where` must still match after
            // the assignments: a test that changes the description has to select by type. Rows
            // with quantity 0, such as the packaging fee, keep their cost.
            run("UPDATE kelvane.invoice_records SET subtotal=((unit_price + adjustment_per_unit)::numeric * quantity::numeric "
                "+ adjustment::numeric)::money WHERE quantity > 0 AND invoices_id=(SELECT id FROM kelvane.invoices "
                "WHERE orders_id="
                + std::to_string(editor.order_id) + ") AND " + where);
        }

        /// The invoice adds up: the subtotal is the sum of the rows before it and the total that of the
        /// subtotal and taxes.
        void expect_consistent()
        {
            const std::string id = std::to_string(editor.order_id);
            // An invoice without matching rows counts as $0.00, so the comparisons below also work
            // when a type is missing.
            const auto sum = [&](const std::string& where) {
                return Vtl::Money(value("SELECT coalesce(sum(subtotal), '$0.00') FROM kelvane.invoice_records_per_order "
                                        "WHERE orders_id=" + id + " AND " + where));
            };
            // The comparison with < follows the sort order of the type column, in which the goods,
            // discount and packaging rows come before the subtotal.
            EXPECT_EQ(sum("invoice_record_type = 'subtotal'").to_string(),
                      sum("invoice_record_type < 'subtotal'").to_string());
            EXPECT_EQ(sum("invoice_record_type = 'total'").to_string(),
                      sum("invoice_record_type IN ('subtotal', 'tax')").to_string());
        }

        std::string history()
        {
            // Gives the invoice events from oldest to newest as "event: description", joined by
            // commas, and an empty string when there are none.
            return value("SELECT coalesce(string_agg(event || ': ' || description, ',' ORDER BY id), '') FROM "
                         "kelvane.order_history WHERE event='invoice' AND orders_id="
                         + std::to_string(editor.order_id));
        }

        KV::test::FakeOrderEditor editor;
        std::unique_ptr<TestOrder> order;
        ScriptedQuestions questions;
        std::vector<Published> published;
    };
}

TEST(InvoiceGenerationTexts, RowLabelsDropTheirEmptyParts)
{
    const auto row = [](std::string type, std::string description, std::string notes, double cost, bool deleted) {
        KV::InvoiceRow r;
        r.type = std::move(type);
        r.description = std::move(description);
        r.additional_notes = std::move(notes);
        r.subtotal = Vtl::Money(cost);
        r.manual_delete = deleted;
        return r;
    };
    // An empty description or note takes its separator with it, so the shortest label is the type
    // and the cost. A deleted row is marked in front of its type and still shows the amount it is
    // given.
    const struct
    {
        KV::InvoiceRow row;
        std::string expected;
    } cases[] = {
        {row("other", "", "", 5.0, false), "other - $5.00"},
        {row("door", "Shaker", "rush", 1234.5, false), "door - Shaker - rush - $1,234.50"},
        {row("tax", "GST", "", 12.0, true), "deleted tax - GST - $12.00"},
        {row("ship", "", "minimum $30 fee", 30.0, false), "ship - minimum $30 fee - $30.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::manual_edit_row_label(c.row), c.expected) << c.expected;
}

TEST(InvoiceGenerationTexts, QuestionsNameTheTrimmedValuesOrTheLabelWhenAValueIsLong)
{
    const auto short_values = KV::manual_edit_question("door - $250.00", "quantity", "5 doors", "4 doors");
    EXPECT_EQ(short_values.title, "door - $250.00");
    EXPECT_EQ(short_values.text, "A difference in a manually edited row was detected between the previous and new "
                                 "invoice.\r\n\r\nOld quantity: 5 doors.\r\n\r\nNew quantity: 4 doors.\r\n");
    EXPECT_EQ(short_values.use_old, "Use old 5 doors");
    EXPECT_EQ(short_values.use_new, "Use new 4 doors");

    // The trailing blanks are cut so that they do not end up in the button texts.
    const auto trimmed = KV::manual_edit_question("t", "unit price", "$10.00 ", "$12.00 ");
    EXPECT_EQ(trimmed.use_old, "Use old $10.00");
    EXPECT_EQ(trimmed.use_new, "Use new $12.00");

    // 20 characters on one side are too long for a button.
    const auto long_value = KV::manual_edit_question("t", "description", "12345678901234567890", "short");
    // One long value switches both buttons to the column's label, although "short" on its own
    // would have fitted.
    EXPECT_EQ(long_value.use_old, "Use old description");
    EXPECT_EQ(long_value.use_new, "Use new description");
    // Nineteen characters, the longest value that is still shown in a button.
    const auto at_limit = KV::manual_edit_question("t", "description", "1234567890123456789", "short");
    EXPECT_EQ(at_limit.use_old, "Use old 1234567890123456789");
}

// $320.00 of goods less 5% is $304.00, and 3% of that is $9.12, so the $30.00 minimum applies. The
// second run must arrive at the same rows under another id and leave nothing of the first invoice.
TEST_F(InvoiceGeneration, GeneratingTwiceGivesTheSameRowsUnderANewInvoiceAndTellsTheCrmAfterEachCommit)
{
    const auto first = generate();
    ASSERT_EQ(first.outcome, Outcome::generated);
    const auto first_rows = rows();
    expect_consistent();
    // $200 + $60 of doors and $60 of drawers, 5% off, $30.00 packaging (3% is less), then 5% and 7% tax.
    const std::vector<Row> expected = {
        {"door", "Shaker door 500 x 700", "4", "$200.00", false, false},
        {"door", "Slab door 400 x 600", "2", "$60.00", false, false},
        {"drawer", "Drawer front 500 x 200", "3", "$60.00", false, false},
    };
    // Stops the test before the loop and back() below could read past the end of a short list.
    ASSERT_GE(first_rows.size(), expected.size() + 4);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(first_rows[i], expected[i]) << "row " << i;
    EXPECT_EQ(first_rows.back().type, "total");
    EXPECT_EQ(first.total.to_string(), first_rows.back().subtotal);

    const auto second = generate();
    ASSERT_EQ(second.outcome, Outcome::generated);
    EXPECT_NE(second.invoice_id, first.invoice_id);
    EXPECT_EQ(rows(), first_rows);
    EXPECT_EQ(invoices(), std::to_string(second.invoice_id)) << "the old invoice is gone";
    // Asks the records table by the old invoice's id, so rows left behind without their invoice
    // would be found too.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records WHERE invoices_id=" + std::to_string(first.invoice_id)),
              "0");

    const std::string event = "invoice: new invoice: " + first.total.to_string();
    // Both generations wrote the same text, because the total did not change.
    EXPECT_EQ(history(), event + "," + event);

    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].order_id, editor.order_id);
    EXPECT_EQ(published[0].deal_id, 77u);
    EXPECT_EQ(published[0].total, first.total.to_string());
    EXPECT_EQ(published[0].committed_invoices, std::to_string(first.invoice_id)) << "told only after the commit";
    EXPECT_EQ(published[1].committed_invoices, std::to_string(second.invoice_id));
    EXPECT_TRUE(questions.edits.empty() && questions.not_found_titles.empty());
}

TEST_F(InvoiceGeneration, AFailingTabLeavesTheOldInvoiceIntactAndIsShownOnce)
{
    const auto first = generate();
    ASSERT_EQ(first.outcome, Outcome::generated);
    const auto before = rows();
    // Drops the boxes of the first generation, so that only those of the failing one are counted.
    boxes->clear();

    // By then the doors have written their rows and the drawers write theirs before throwing, so
    // the rollback has rows of two tabs to remove.
    order->drawers.fail = true;
    EXPECT_THROW(generate(), Vtl::Exception);

    EXPECT_EQ(invoices(), std::to_string(first.invoice_id));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(history(), "invoice: new invoice: " + first.total.to_string());
    EXPECT_EQ(published.size(), 1u) << "the CRM hears nothing of a rolled-back invoice";
    // The one call comes from the first, successful generation.
    EXPECT_EQ(order->customer.calls, 1) << "the steps after the failing tab do not run";
    int shown = 0;
    // Only boxes with the error title are counted, so a failure reported on two levels would give
    // 2.
    for (const auto& box : boxes->requests())
        shown += box.title == "Kelvane problem detected!" ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(InvoiceGeneration, UnsavedTabsAndDeclinedWarningsStopBeforeAnyDatabaseWork)
{
    // The names are passed to the notice unchanged and in this order.
    order->modified = {"doors", "drawers", "misc", "invoice"};
    EXPECT_EQ(generate().outcome, Outcome::unsaved_tabs);
    ASSERT_EQ(questions.notices.size(), 1u);
    EXPECT_EQ(questions.notices[0], order->modified);
    EXPECT_TRUE(questions.warning_questions.empty());

    order->modified.clear();
    order->warnings = {"Door #3 has no profile.", "No ship date."};
    questions.accept_warnings = false;
    EXPECT_EQ(generate().outcome, Outcome::warnings_refused);
    ASSERT_EQ(questions.warning_questions.size(), 1u);
    EXPECT_EQ(questions.warning_questions[0], order->warnings);

    // The counters and the empty tables together show that both refusals came before the old rows
    // were read or a tab priced anything.
    EXPECT_EQ(order->previous_reads, 0);
    EXPECT_EQ(order->doors.calls, 0);
    EXPECT_EQ(invoices(), "");
    EXPECT_EQ(history(), "");
    EXPECT_TRUE(published.empty());

    // The warnings are still set, so the question comes a second time, and accepting it lets the
    // same order go through.
    questions.accept_warnings = true;
    EXPECT_EQ(generate().outcome, Outcome::generated);
    EXPECT_EQ(questions.warning_questions.size(), 2u);
}

TEST_F(InvoiceGeneration, AQuantityChangedByHandIsCarriedOverWhenTheOldValueIsChosen)
{
    ASSERT_EQ(generate().outcome, Outcome::generated);
    // Only the quantity is changed; the helper then works out 5 x $50.00 = $250.00.
    edit_by_hand("description='Shaker door 500 x 700'", "quantity=5");
    ASSERT_EQ(row_value("subtotal", "description='Shaker door 500 x 700'"), "$250.00");

    questions.answers = {Answer::use_old};
    ASSERT_EQ(generate().outcome, Outcome::generated);

    ASSERT_EQ(questions.edits.size(), 1u);
    // The title is the label of the old row, so it shows the edited cost of $250.00 and not the
    // new row's $200.00.
    EXPECT_EQ(questions.edits[0].title, "door - Shaker door 500 x 700 - $250.00");
    EXPECT_TRUE(juce::String(questions.edits[0].text).contains("Old quantity: 5 doors.")) << questions.edits[0].text;
    EXPECT_TRUE(juce::String(questions.edits[0].text).contains("New quantity: 4 doors.")) << questions.edits[0].text;
    EXPECT_EQ(questions.edits[0].use_old, "Use old 5 doors");

    EXPECT_EQ(row_value("quantity", "description='Shaker door 500 x 700'"), "5");
    EXPECT_EQ(row_value("subtotal", "description='Shaker door 500 x 700'"), "$250.00");
    // The carried row is marked as edited again, so the next generation will ask about it once
    // more, while the untouched door stays unmarked.
    EXPECT_EQ(row_value("manual_edit", "description='Shaker door 500 x 700'"), "t");
    EXPECT_EQ(row_value("manual_edit", "description='Slab door 400 x 600'"), "f");
    // $370.00 of goods, 5% off is $351.50; the packaging fee stays at its minimum.
    EXPECT_EQ(row_value("subtotal", "invoice_record_type='discount'"), "-$18.50");
    // $351.50 and the $30.00 packaging fee. The rows after the goods have to be rebuilt once the
    // old quantity is taken over, or they would still rest on $320.00.
    EXPECT_EQ(row_value("subtotal", "invoice_record_type='subtotal'"), "$381.50");
    expect_consistent();
}

TEST_F(InvoiceGeneration, UsingTheNewValuesWritesNothing)
{
    ASSERT_EQ(generate().outcome, Outcome::generated);
    // Three changed columns give three questions about the same row, in the order quantity, unit
    // price, notes. No answers are scripted, so all three keep the new value.
    edit_by_hand("description='Slab door 400 x 600'", "quantity=3, unit_price='$35.00', additional_notes='rush'");
    const auto fresh = generate();  // the edited row is asked about; every answer keeps the new value
    ASSERT_EQ(fresh.outcome, Outcome::generated);

    ASSERT_EQ(questions.edits.size(), 3u);
    EXPECT_EQ(questions.edits[0].use_old, "Use old 3 doors");
    EXPECT_EQ(questions.edits[1].use_old, "Use old $35.00");
    // The new row has no note, so nothing follows the blank in the button's text.
    EXPECT_EQ(questions.edits[2].use_new, "Use new ");
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records_per_order WHERE manual_edit AND orders_id="
                    + std::to_string(editor.order_id)),
              "0");
    // One call for this invoice is the generation's own. A second would mean a rebuild, which is
    // needed only when an old value was taken over.
    EXPECT_EQ(std::count(order->customer.invoices.begin(), order->customer.invoices.end(), fresh.invoice_id), 1)
        << "the customer rows are not written again";
    // The new row keeps 2 x $30.00, not the edited 3 x $35.00 = $105.00.
    EXPECT_EQ(row_value("subtotal", "description='Slab door 400 x 600'"), "$60.00");
}

TEST_F(InvoiceGeneration, CancellingAQuestionStopsAtOnceAndKeepsTheOldInvoice)
{
    const auto first = generate();
    edit_by_hand("description='Slab door 400 x 600'", "quantity=3, unit_price='$35.00'");
    const auto before = rows();
    // Answers the question about the quantity; the changed unit price would have been the next
    // one.
    questions.answers = {Answer::cancel};

    EXPECT_EQ(generate().outcome, Outcome::cancelled);
    EXPECT_EQ(questions.edits.size(), 1u) << "the unit price is not asked about any more";
    EXPECT_EQ(invoices(), std::to_string(first.invoice_id));
    // The old invoice still carries the edits made by hand, so the user can generate again and
    // answer differently.
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(history(), "invoice: new invoice: " + first.total.to_string()) << "no history row";
    EXPECT_EQ(published.size(), 1u);
}

TEST_F(InvoiceGeneration, ATaxRowDeletedByHandStaysDeletedAndTheTotalLeavesItOut)
{
    ASSERT_EQ(generate().outcome, Outcome::generated);
    // Sets the mark and the zero cost together, as a deletion does, and leaves manual_edit alone,
    // so the row is found by its deletion mark.
    run("UPDATE kelvane.invoice_records SET manual_delete=TRUE, subtotal='$0.00' WHERE description='GST' AND "
        "invoices_id=(SELECT id FROM kelvane.invoices WHERE orders_id=" + std::to_string(editor.order_id) + ")");

    ASSERT_EQ(generate().outcome, Outcome::generated);
    // A deletion is carried over without asking.
    EXPECT_TRUE(questions.edits.empty());
    EXPECT_EQ(row_value("manual_delete", "description='GST'"), "t");
    EXPECT_EQ(row_value("subtotal", "description='GST'"), "$0.00");
    // The new GST row itself is marked as deleted; the old one is not copied in beside it.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records_per_order WHERE description='GST' AND orders_id="
                    + std::to_string(editor.order_id)),
              "1");
    // A boolean cast to text reads "true" or "false", while a plain boolean column comes back as
    // "t" or "f", as in the checks above.
    EXPECT_EQ(row_value("manual_delete::text || ' ' || (subtotal > '$0.00'::money)::text", "description='PST'"),
              "false true")
        << "the other taxes are still charged";
    expect_consistent();
}

TEST_F(InvoiceGeneration, RowsWithoutASingleCounterpartWarnAndMayBeDroppedOrCancelTheInvoice)
{
    const auto first = generate();
    // A row added by hand has no counterpart; two new rows alike match no read.
    run("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, subtotal, manual_edit) "
        "VALUES (" + std::to_string(first.invoice_id) + ", 'other', '', '$5.00', TRUE)");
    // Added after the first generation, so the old invoice has one drawer row and the new one will
    // have two that cannot be told apart.
    order->drawers.rows.push_back(order->drawers.rows[0]);
    // Marks the old drawer row as edited and makes it 3 x $22.00 = $66.00, the amount its label
    // shows in the questions.
    edit_by_hand("invoice_record_type='drawer'", "unit_price='$22.00'");

    questions.continue_without = false;
    EXPECT_EQ(generate().outcome, Outcome::cancelled);
    // The drawer row comes before the row of type "other", so refusing it means that the second
    // row is never asked about.
    EXPECT_EQ(questions.not_found_titles, std::vector<std::string>{"drawer - Drawer front 500 x 200 - $66.00"})
        << "the walk stops at the first cancel";
    EXPECT_EQ(invoices(), std::to_string(first.invoice_id));

    questions.not_found_titles.clear();
    questions.continue_without = true;
    ASSERT_EQ(generate().outcome, Outcome::generated);
    EXPECT_EQ(questions.not_found_titles,
              (std::vector<std::string>{"drawer - Drawer front 500 x 200 - $66.00", "other - $5.00"}));
    // Going on without a counterpart drops the old row: the $5.00 added by hand is not copied into
    // the new invoice.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records_per_order WHERE invoice_record_type='other' AND "
                    "orders_id=" + std::to_string(editor.order_id)),
              "0");
    // Neither of the two equal rows took over the edit, so none was picked by chance.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records_per_order WHERE invoice_record_type='drawer' AND "
                    "manual_edit AND orders_id=" + std::to_string(editor.order_id)),
              "0");
    expect_consistent();
}

TEST_F(InvoiceGeneration, ARowFoundByItsTypeOfferItsChangedDescription)
{
    ASSERT_EQ(generate().outcome, Outcome::generated);
    // Selected by type because the description is what changes. With the description changed, the
    // old row can be matched to the new one only by its type, which works because there is a
    // single drawer row.
    edit_by_hand("invoice_record_type='drawer'", "description='Drawer fronts, walnut'");
    questions.answers = {Answer::use_old};

    ASSERT_EQ(generate().outcome, Outcome::generated);
    ASSERT_EQ(questions.edits.size(), 1u);
    // The descriptions have 21 and 22 characters, over the limit for a button, so the buttons name
    // the column instead.
    EXPECT_EQ(questions.edits[0].use_old, "Use old description");
    EXPECT_EQ(questions.edits[0].use_new, "Use new description");
    EXPECT_TRUE(juce::String(questions.edits[0].text).contains("Old description: Drawer fronts, walnut."));
    EXPECT_EQ(row_value("description", "invoice_record_type='drawer'"), "Drawer fronts, walnut");
    // Taking over a description leaves quantity and price alone, so the cost is still 3 x $20.00.
    EXPECT_EQ(row_value("subtotal", "invoice_record_type='drawer'"), "$60.00");
    expect_consistent();
}

TEST_F(InvoiceGeneration, ARowOfQuantityZeroKeepsItsAmountWhenCarriedOver)
{
    ASSERT_EQ(generate().outcome, Outcome::generated);
    // The packaging fee's note changed by hand; a later carried change rewrites its cost.
    edit_by_hand("invoice_record_type='ship'", "additional_notes='waived in part'");
    const auto fee = row_value("subtotal", "invoice_record_type='ship'");
    // With a fee of $0.00 the last comparison would hold even if the amount had been lost.
    ASSERT_NE(fee, "$0.00");
    questions.answers = {Answer::use_old};

    ASSERT_EQ(generate().outcome, Outcome::generated);
    ASSERT_EQ(questions.edits.size(), 1u);
    EXPECT_EQ(row_value("additional_notes", "invoice_record_type='ship'"), "waived in part");
    EXPECT_EQ(row_value("manual_edit", "invoice_record_type='ship'"), "t");
    // Quantity times price would give $0.00 here, so taking over the note must not work out the
    // cost that way for a row of quantity 0.
    EXPECT_EQ(row_value("subtotal", "invoice_record_type='ship'"), fee);
    expect_consistent();
}

TEST_F(InvoiceGeneration, OnlyTheCarriedColumnsAreWrittenByName)
{
    // No publisher is needed because nothing is generated; the test calls the single step
    // directly.
    KV::InvoiceGenerator generator(*db, *order, questions, nullptr);
    KV::DBT transaction(*db, "carried columns");
    bool changed = false;
    // The column argument goes beyond a single name: it holds an assignment and a second column.
    // Such a text must be refused with an exception instead of becoming part of an UPDATE.
    EXPECT_THROW(generator.resolve_manual_edit_conflict(transaction, changed, 1, "subtotal='$0.00', manual_delete",
                                                        "cost", "t", "a", "b", "c"),
                 Vtl::Exception);
    // The refusal comes before the user is asked, and `changed` stays false, so no rebuild of the
    // later rows would follow.
    EXPECT_TRUE(questions.edits.empty());
    EXPECT_FALSE(changed);
}
