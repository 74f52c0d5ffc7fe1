// The invoice tab's "generate invoice" button inside an order editor over a sample database of the
// test's own: stand-in door and drawer tabs price their lines, the real customer tab adds its rows, the
// invoice tab the total. Boxes are answered through the dialog layer and bubbles recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "CommitLoss.h"
#include "GuiTestSupport.h"
#include "InvoiceRecords.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "MainComponent.h"
#include "OrderBubble.h"
#include "OrderComponent.h"

namespace
{
    bool wait_for(const std::function<bool()>& done, double seconds = 60.0)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (!done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > until)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return true;
    }

    /// A product tab that prices its lines into the invoice as the door and drawer pricing does.
    class PricingTab : public KV::BaseTab
    {
    public:
        PricingTab(KV::OrderComponent& owner, const juce::String& name, std::string type_, double count_, double price_)
            : BaseTab(owner, name), type(std::move(type_)), count(count_), price(price_)
        {
        }
        void load_order(std::uint64_t) override {}
        void save_order(KV::DBT&) override {}
        void save_order(KV::ColumnMap&) override {}
        void refresh_order() override {}
        void rebuild_invoice(KV::DBT& transaction, std::uint64_t invoice_id, bool) override
        {
            KV::InvoiceRecords::add_invoice_record(transaction, invoice_id, type, "Shaker " + type + " 500 x 700", count,
                                                   type, Vtl::Money(price), "", "", Vtl::Money(0));
            if (fail)
                throw std::runtime_error("the " + type + " pricing failed on purpose");
        }

        std::string type;
        double count;
        double price;
        bool fail = false;
    };

    class PricedEditor : public KV::OrderComponent
    {
    public:
        using OrderComponent::OrderComponent;
        std::array<KV::BaseTab*, 18> get_all_tabs() override
        {
            auto tabs = OrderComponent::get_all_tabs();
            tabs[6] = &doors;
            tabs[7] = &drawers;
            return tabs;
        }
        PricingTab doors{*this, "doors", "door", 4, 50.0};
        PricingTab drawers{*this, "drawers", "drawer", 3, 20.0};
    };

    class OrderInvoice : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
            previous_bubbles = KV::set_bubble_recorder(
                [this](juce::Component&, const juce::String& text) { bubbles.push_back(text.toStdString()); });
            order_id = value("INSERT INTO kelvane.orders (created, customers_id, ship_via, credit_terms) VALUES (NOW(), "
                             "(SELECT id FROM kelvane.customers WHERE name='Birchwood Kitchens Ltd.'), "
                             "'Local delivery', 'Net 30') RETURNING id");
        }

        void TearDown() override
        {
            while (area.getNumDocuments() > 0)
                area.closeDocument(area.getDocument(0), false);
            KV::set_bubble_recorder(previous_bubbles);
            CachesDatabaseTest::TearDown();
        }

        PricedEditor& open()
        {
            auto editor = std::make_unique<PricedEditor>(std::stoull(order_id));
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        std::string invoice_id() { return value("SELECT coalesce(max(id)::text, '') FROM kelvane.invoices WHERE orders_id=" + order_id); }

        /// Clicks "generate invoice" as the user does and waits until the click has been handled.
        void click(PricedEditor& editor)
        {
            // The tab handles the click as the button's listener; onClick runs after it.
            bool clicked = false;
            auto previous = editor.invoice_tab.pbgenerate.onClick;
            editor.invoice_tab.pbgenerate.onClick = [&] { clicked = true; };
            editor.invoice_tab.pbgenerate.triggerClick();
            EXPECT_TRUE(wait_for([&] { return clicked; }));
            editor.invoice_tab.pbgenerate.onClick = previous;
        }

        /// Changes the invoice as a hand edit does: the row editor and the row buttons reload the tab,
        /// whose rows are the previous invoice of the next generation.
        void edit_by_hand(PricedEditor& editor, const std::string& sql)
        {
            run(sql);
            editor.invoice_tab.load_order(editor.get_order_id());
        }

        std::string rows()
        {
            return value("SELECT string_agg(invoice_record_type || ' ' || description || ' ' || quantity || ' ' || "
                         "subtotal, ', ' ORDER BY invoice_record_type, id) FROM kelvane.invoice_records_per_order WHERE "
                         "orders_id=" + order_id);
        }

        KV::test::FocusWindow window;
        KV::MainComponent area;
        std::string order_id;
        std::vector<std::string> bubbles;
        KV::BubbleRecorder previous_bubbles;
    };
}

TEST_F(OrderInvoice, TheButtonPricesDoorsAndDrawersThenTheCustomerRowsAndTheTotalAndReloadsTheHistory)
{
    auto& editor = open();
    const int history_before = editor.history_tab.getNumRows();
    click(editor);

    ASSERT_NE(invoice_id(), "");
    // $200 of doors and $60 of drawers, 5% off, the $30.00 minimum packaging fee, GST 5% and PST 7%.
    EXPECT_EQ(rows(), "door Shaker door 500 x 700 4 $200.00, drawer Shaker drawer 500 x 700 3 $60.00, "
                      "discount 5.0% customer discount 0 -$13.00, ship Packaging fee 0 $30.00, "
                      "subtotal Subtotal 0 $277.00, tax GST 0 $13.85, tax PST 0 $19.39, total Total 0 $310.24");
    EXPECT_EQ(editor.history_tab.getNumRows(), history_before + 1) << "the history tab shows the new event";
    EXPECT_EQ(value("SELECT description FROM kelvane.order_history WHERE event='invoice' AND orders_id=" + order_id),
              "new invoice: $310.24");
    EXPECT_TRUE(bubbles.empty());
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_history WHERE event='invoice' AND orders_id=" + order_id), "1")
        << "one click generates once";
    // The tab shows the new invoice: reloaded after the click, the quantity as the database writes it.
    const auto& shown = editor.invoice_tab.get_invoice_rows();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].type + " " + shown[0].quantity_as_text, "door 4");
    EXPECT_EQ(shown[7].type + " " + shown[7].subtotal.to_string(), "total $310.24");
}

TEST_F(OrderInvoice, ARowDeletedWithTheTabIsDeletedAgainInTheNewInvoiceAndCanBeRestored)
{
    auto& editor = open();
    click(editor);
    auto& tab = editor.invoice_tab;
    const auto total = [this] {
        return value("SELECT subtotal FROM kelvane.invoice_records_per_order WHERE invoice_record_type='total' AND "
                     "orders_id=" + order_id);
    };
    const auto drawer = [&tab] {
        const auto& rows = tab.get_invoice_rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].type == "drawer")
                return static_cast<int>(i);
        return -1;
    };
    const auto toggle_drawer = [&] {
        ASSERT_GE(drawer(), 0);
        tab.table.selectRow(drawer());
        tab.buttonClicked(&tab.pbtoggle);
    };

    // The toggle rebuilds the summary rows in a click of its own.
    toggle_drawer();
    ASSERT_TRUE(wait_for([&] { return total() != "$310.24"; }));
    const auto without_drawers = total();

    click(editor);
    const auto drawer_row = [this] {
        return value("SELECT manual_delete || ' ' || subtotal || ' ' || coalesce(subtotal_before_delete::text, '-') "
                     "FROM kelvane.invoice_records WHERE invoice_record_type='drawer' AND invoices_id=" + invoice_id());
    };
    EXPECT_EQ(drawer_row(), "true $0.00 $60.00") << "deleted again, its cost kept for a restore";
    EXPECT_EQ(total(), without_drawers);
    ASSERT_GE(drawer(), 0);
    EXPECT_TRUE(tab.get_invoice_rows()[static_cast<std::size_t>(drawer())].manual_delete) << "the tab shows the new rows";

    toggle_drawer();
    EXPECT_TRUE(wait_for([&] { return total() == "$310.24"; })) << total();
    EXPECT_EQ(drawer_row(), "false $60.00 -");
}

TEST_F(OrderInvoice, UnsavedTabsGiveABubbleAndWarningsABoxBeforeAnythingIsWritten)
{
    auto& editor = open();
    editor.customer_tab.set_modified(true);
    click(editor);
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_EQ(bubbles[0], "This order has 1 tab (customer) with unsaved modifications. Please save the order before "
                          "generating a new invoice.");
    EXPECT_EQ(invoice_id(), "");
    editor.customer_tab.set_modified(false);

    editor.order_ids.messages = {"Door #1 has no profile.", "No ship date."};
    KV::ScopedBoxResponder cancel([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
    click(editor);
    ASSERT_EQ(cancel.requests().size(), 1u);
    EXPECT_EQ(cancel.requests()[0].title.toStdString(), "Order #" + order_id + " has warnings!");
    EXPECT_TRUE(cancel.requests()[0].text.startsWith(juce::String("Order #" + order_id) + " has the following warning messages:"));
    EXPECT_EQ(cancel.requests()[0].buttons, juce::StringArray({"Generate Invoice", "Cancel"}));
    EXPECT_EQ(invoice_id(), "");

    KV::ScopedBoxResponder generate([](const KV::BoxRequest& box) { return box.button_index("Generate Invoice"); });
    click(editor);
    EXPECT_NE(invoice_id(), "");
}

TEST_F(OrderInvoice, AHandEditedQuantityIsAskedAboutInABoxAndCarriedOver)
{
    // The fixture fails the test on a box shown while a transaction is open: the carry-over questions
    // are asked between attempts, with no transaction open.
    auto& editor = open();
    click(editor);
    edit_by_hand(editor, "UPDATE kelvane.invoice_records SET quantity=5, subtotal='$250.00', manual_edit=TRUE WHERE "
                         "invoice_record_type='door' AND invoices_id=" + invoice_id());

    KV::ScopedBoxResponder use_old(0);
    click(editor);
    ASSERT_EQ(use_old.requests().size(), 1u);
    const auto box = use_old.requests()[0];
    EXPECT_EQ(box.title, "door - Shaker door 500 x 700 - $250.00");
    EXPECT_EQ(box.buttons, juce::StringArray({"Use old 5 doors", "Use new 4 doors", "Cancel New Invoice"}));
    EXPECT_EQ(value("SELECT quantity || ' ' || subtotal || ' ' || manual_edit FROM kelvane.invoice_records_per_order "
                    "WHERE invoice_record_type='door' AND orders_id=" + order_id),
              "5 $250.00 true");
    EXPECT_EQ(value("SELECT subtotal FROM kelvane.invoice_records_per_order WHERE invoice_record_type='subtotal' AND "
                    "orders_id=" + order_id),
              "$324.50");

    // A row added by hand has nothing to match: the box offers to go on without it or to cancel.
    edit_by_hand(editor, "INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, subtotal, "
                         "manual_edit) VALUES (" + invoice_id() + ", 'other', 'Rush fee', '$5.00', TRUE)");
    const auto before = invoice_id();
    KV::ScopedBoxResponder cancel([](const KV::BoxRequest& b) {
        return b.buttons.size() == 2 ? b.button_index("Cancel New Invoice") : 0;
    });
    click(editor);
    ASSERT_FALSE(cancel.requests().empty());
    EXPECT_EQ(cancel.requests().back().title, "other - Rush fee - $5.00");
    EXPECT_EQ(cancel.requests().back().buttons,
              juce::StringArray({"Continue To Generate A New Invoice", "Cancel New Invoice"}));
    EXPECT_EQ(cancel.requests().back().default_button, 1) << "Return keeps the row's manual changes";
    EXPECT_EQ(invoice_id(), before) << "the old invoice stays";
}

TEST_F(OrderInvoice, AFailingTabIsShownOnceAndTheOldInvoiceStays)
{
    auto& editor = open();
    click(editor);
    const auto before = invoice_id();
    const auto old_rows = rows();
    const int history_rows = editor.history_tab.getNumRows();

    editor.drawers.fail = true;
    KV::ScopedBoxResponder failure(0);
    click(editor);
    int shown = 0;
    for (const auto& box : failure.requests())
        shown += box.title == "Kelvane problem detected!" ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(invoice_id(), before);
    EXPECT_EQ(rows(), old_rows);
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_history WHERE event='invoice' AND orders_id=" + order_id), "1");
    EXPECT_EQ(editor.history_tab.getNumRows(), history_rows) << "nothing is reloaded after a failure";

    editor.drawers.fail = false;
    click(editor);
    EXPECT_NE(invoice_id(), before) << "the editor still generates afterwards";
}

TEST_F(OrderInvoice, InvoiceOnSaveLeavesACurrentInvoiceWhateverTheClerkDoesNextAtOnce)
{
    // An order with a line saves without warnings; the save is followed at once, before kv reads
    // any further event, by what the clerk typed meanwhile: CTRL+F4 (the order closed), or keys that
    // change a tab.
    run("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, quantity, unit_price, subtotal) VALUES ("
        + order_id + ", (SELECT id FROM kelvane.misc_items WHERE name='Soft-close hinge'), 2, '$3.00', '$6.00')");
    KV::config->set_bool(KV::key::InvoiceOnSave, true);
    const auto current = [this] {
        return value("SELECT coalesce((SELECT (i.created >= o.last_updated)::text FROM kelvane.invoices i JOIN "
                     "kelvane.orders o ON o.id = i.orders_id WHERE o.id=" + order_id + "), 'no invoice')");
    };
    for (const bool closed : {true, false})
    {
        SCOPED_TRACE(closed ? "closed at once" : "a tab changed at once");
        auto& editor = open();
        ASSERT_TRUE(editor.save());
        EXPECT_EQ(current(), "true");
        EXPECT_FALSE(editor.invoice_tab.has_problem()) << "CTRL+P now asks about warnings";
        bubbles.clear();
        if (closed)
            editor.buttonClicked(&editor.pbclose);
        else
        {
            editor.customer_tab.set_modified(true);
            // Whatever the save left for later has its turn.
            wait_for([&] { return !bubbles.empty() || current() == "true"; });
            EXPECT_TRUE(bubbles.empty()) << bubbles.front();
            editor.customer_tab.set_modified(false);
            editor.buttonClicked(&editor.pbclose);
        }
        EXPECT_EQ(area.getNumDocuments(), 0);
        EXPECT_EQ(current(), "true");
    }
    KV::config->set_bool(KV::key::InvoiceOnSave, false);
}

// The connection lost while the invoice is being made (its server process ended): after a save that
// committed (InvoiceOnSave) one box says that the order was saved and its new invoice was not, and how
// to make it; from the button, one box says that no new invoice was made. The order keeps the invoice
// it had either way, and the button makes the new one once the database answers again.
TEST_F(OrderInvoice, AnInvoiceCutOffByALostConnectionIsToldInOneBoxThatSaysWhatWasSaved)
{
    run("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, quantity, unit_price, subtotal) VALUES ("
        + order_id + ", (SELECT id FROM kelvane.misc_items WHERE name='Soft-close hinge'), 2, '$3.00', '$6.00')");
    auto& editor = open();
    click(editor);
    const auto before = invoice_id();
    ASSERT_FALSE(before.empty());
    const auto old_rows = rows();
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE TRIGGER end_session BEFORE INSERT ON "
        "kelvane.invoices FOR EACH ROW EXECUTE FUNCTION kelvane.end_session()");
    const auto saves = [this] {
        return value("SELECT count(*) FROM kelvane.order_history WHERE event='saved' AND orders_id=" + order_id);
    };
    const auto saved_before = saves();

    KV::config->set_bool(KV::key::InvoiceOnSave, true);
    KV::ScopedBoxResponder told(0);
    // The question about the shifts comes before the save begins.
    const auto boxes_told = [&told] {
        auto shown = told.requests();
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [](const KV::BoxRequest& box) {
                                       return box.title.startsWith("Recommended schedule changes");
                                   }),
                    shown.end());
        return shown;
    };
    editor.customer_tab.set_modified(true);
    ASSERT_TRUE(editor.save());
    KV::config->set_bool(KV::key::InvoiceOnSave, false);
    EXPECT_EQ(saves(), std::to_string(std::stoi(saved_before) + 1)) << "the order was saved";
    auto shown = boxes_told();
    ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
    EXPECT_EQ(shown[0].title.toStdString(), "Order #" + order_id + " saved without its new invoice");
    EXPECT_EQ(shown[0].text.toStdString(),
              "Order #" + order_id + " was saved, but its new invoice was not generated: the connection to the "
              "database was lost while the invoice was being made, and the order keeps the invoice it had before. "
              "Once the database can be reached, press \"generate invoice\" on the invoice tab to make the new one.");
    EXPECT_EQ(invoice_id(), before);
    EXPECT_EQ(rows(), old_rows);

    told.clear();
    click(editor);
    shown = boxes_told();
    ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
    EXPECT_EQ(shown[0].title.toStdString(), "Invoice not created for order #" + order_id);
    EXPECT_EQ(shown[0].text.toStdString(),
              "The connection to the database was lost while the invoice was being made, so no new invoice was "
              "generated: order #" + order_id + " keeps the invoice it had. Press \"generate invoice\" again once "
              "the database can be reached.");
    EXPECT_EQ(invoice_id(), before);

    run("DROP TRIGGER end_session ON kelvane.invoices");
    told.clear();
    click(editor);
    EXPECT_TRUE(boxes_told().empty()) << boxes_told().front().title;
    EXPECT_NE(invoice_id(), before);
}

// The connection lost during the invoice's commit itself (the session ends in the commit): the server,
// asked once it is reached again, tells that it did not arrive, and one box says that no new invoice was
// made; while the server cannot be reached to tell, one box says that the order may have either invoice.
TEST_F(OrderInvoice, AnInvoiceWhoseCommitWasCutOffSaysWhatTheServerTells)
{
    run("INSERT INTO kelvane.misc_orders (orders_id, misc_items_id, quantity, unit_price, subtotal) VALUES ("
        + order_id + ", (SELECT id FROM kelvane.misc_items WHERE name='Soft-close hinge'), 2, '$3.00', '$6.00')");
    auto& editor = open();
    click(editor);
    const auto before = invoice_id();
    ASSERT_FALSE(before.empty());
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE CONSTRAINT TRIGGER end_session AFTER "
        "INSERT ON kelvane.invoices DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION kelvane.end_session()");
    KV::ScopedBoxResponder told(0);
    click(editor);
    ASSERT_EQ(told.requests().size(), 1u) << told.requests().front().title;
    EXPECT_EQ(told.requests()[0].title.toStdString(), "Invoice not created for order #" + order_id);
    EXPECT_EQ(invoice_id(), before);

    ASSERT_TRUE(db->renew_if_lost());
    const KVTest::NoNewConnections down(database);
    told.clear();
    click(editor);
    ASSERT_EQ(told.requests().size(), 1u) << told.requests().front().title;
    EXPECT_EQ(told.requests()[0].title.toStdString(), "New invoice of order #" + order_id + " may not be stored");
    EXPECT_EQ(told.requests()[0].text.toStdString(),
              "The connection to the database was lost while its new invoice was being committed, and the database "
              "cannot be reached to find out whether the invoice arrived: order #" + order_id + " may have the new "
              "invoice or keep the one it had. Once the database can be reached, close the order and open it again "
              "to see which, and press \"generate invoice\" on the invoice tab if it is the old one.");
}

// A write that acts at once ("add record" here) cut off by the connection lost: one box says that
// nothing was changed and that it can be done again; once the database answers, it is.
TEST_F(OrderInvoice, AWriteThatActsAtOnceCutOffByALostConnectionSaysNothingChangedInOneBox)
{
    auto& editor = open();
    click(editor);
    const auto old_rows = rows();
    ASSERT_FALSE(old_rows.empty());
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE TRIGGER end_session BEFORE INSERT ON "
        "kelvane.invoice_records FOR EACH ROW EXECUTE FUNCTION kelvane.end_session()");
    KV::ScopedBoxResponder told(0);
    editor.invoice_tab.buttonClicked(&editor.invoice_tab.pbadd);
    const auto shown = told.requests();
    ASSERT_EQ(shown.size(), 1u) << shown.front().title << ": " << shown.front().text;
    EXPECT_EQ(shown[0].title.toStdString(), "Cannot change order #" + order_id + "!");
    EXPECT_EQ(shown[0].text.toStdString(), "The connection to the database was lost while the change was being "
                                           "written, so nothing was changed. Do it again once the database can be "
                                           "reached.");
    EXPECT_EQ(rows(), old_rows);

    run("DROP TRIGGER end_session ON kelvane.invoice_records");
    told.clear();
    editor.invoice_tab.buttonClicked(&editor.invoice_tab.pbadd);
    EXPECT_TRUE(told.requests().empty()) << told.requests().front().title;
    EXPECT_NE(rows(), old_rows);
}
