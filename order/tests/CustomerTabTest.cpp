// The customer tab inside an order editor on the (virtual) display, over a sample database of the
// test's own with its lookup caches loaded: the customer change, the copy buttons, the length display
// switch, needs-attention, the quick look-up, the saved columns and the fading picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "MainComponent.h"
#include "OrderComponent.h"
#include "OrderLength.h"

namespace
{
    /// Runs the message loop until `done` holds, for at most `seconds`; true when it held.
    bool wait_for(const std::function<bool()>& done, double seconds = 30.0)
    {
        // The limit is wall-clock time in milliseconds, so the default of 30 seconds is a deadline
        // 30,000 ms from now, however long each turn of the loop takes.
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        // The condition is asked before the clock: one that already holds returns true without
        // running the loop, and one that comes true during the last slice still counts.
        while (!done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > until)
                return false;
            // Runs in slices of 20 ms, because what the tests wait for arrives as messages on this
            // same thread; sleeping here instead would keep the condition from ever changing.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return true;
    }

    /// Lets the messages posted so far (clicks, drop-down and text-editor changes) arrive.
    void pump()
    {
        // Ten slices of 20 ms, about 200 ms whatever happens. It serves checks that something did
        // not happen, where there is no condition for wait_for to watch.
        for (int i = 0; i < 10; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    // Each test gets its own database, window and document area. Editors are opened as documents
    // of `area`, so they run with a parent and a message loop as in the program.
    class CustomerTabTest : public KVTest::CachesDatabaseTest
    {
    protected:
        void SetUp() override
        {
            // The base comes first: it provides the database that run() and `db` use below.
            KVTest::CachesDatabaseTest::SetUp();
            // The row has to exist before the lookup tables are loaded on the next line, or the
            // caches would not know the retail customer that a test chooses later.
            run("INSERT INTO kelvane.customers (name) VALUES ('Retail Sales')");
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
        }

        void TearDown() override
        {
            // The editors give their locks back through the test's database, so they go first.
            area.closeAllDocumentsAsync(false, nullptr);
            // The closing is asynchronous, so the loop runs until no document is left. The result
            // is not checked: after 30 seconds the teardown goes on regardless.
            wait_for([this] { return area.getNumDocuments() == 0; });
            KVTest::CachesDatabaseTest::TearDown();
        }

        // Opens an order as a document, 0 meaning a new one. The area takes ownership of the
        // editor, so the reference returned is good only until that document is closed.
        KV::OrderComponent& open(std::uint64_t order_id = 0)
        {
            auto editor = std::make_unique<KV::OrderComponent>(order_id);
            // Taken before the move below, which leaves `editor` empty.
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        // Looks the id up by name, since ids are given out by the database and the tests know
        // customers by their names only.
        std::uint64_t customer(const std::string& name)
        {
            return std::stoull(value("SELECT id FROM kelvane.customers WHERE name='" + name + "'"));
        }

        // Declared before `area`, so it is destroyed after it: the area is a child of this window
        // and leaves it first.
        KV::test::FocusWindow window;
        KV::MainComponent area;
    };
}

TEST_F(CustomerTabTest, TheTabHoldsItsFieldsWithTheirPlaceholders)
{
    auto& tab = open().customer_tab;
    EXPECT_EQ(tab.get_tab_name(), "customer");
    // Component ids with their bounds relative to the canvas. Both are checked, so renaming an id
    // fails this test just as moving a field does.
    const struct
    {
        const char* id;
        juce::Rectangle<int> bounds;
    } placed[] = {{"cust_lookup", {10, 10, 100, 25}}, {"customer", {115, 10, 295, 25}},
                  {"retailsale", {420, 10, 100, 25}}, {"shipto", {10, 40, 400, 25}},
                  {"po", {10, 70, 400, 25}},          {"via", {10, 100, 400, 25}},
                  {"terms", {10, 130, 400, 25}},      {"measure", {10, 160, 110, 25}},
                  {"measurements", {125, 160, 285, 25}}, {"special1", {10, 190, 400, 60}},
                  {"copy1", {415, 190, 60, 60}},      {"special2", {10, 255, 400, 60}},
                  {"copy2", {415, 255, 60, 60}},      {"egg", {420, 45, 300, 300}}};
    for (const auto& p : placed)
    {
        auto* child = tab.get_canvas().findChildWithID(p.id);
        // Stops the test here, as the next line would dereference the missing child.
        ASSERT_NE(child, nullptr) << p.id;
        EXPECT_EQ(child->getBounds(), p.bounds) << p.id;
    }
    EXPECT_EQ(tab.get_canvas().getWidth(), 825);
    // The lowest field, "egg", ends at 45 + 300 = 345, which leaves 10 pixels under it.
    EXPECT_EQ(tab.get_canvas().getHeight(), 355);
    EXPECT_EQ(tab.shipto.getText(), "SHIP TO");
    EXPECT_EQ(tab.po.getText(), "P.O. #");
    EXPECT_EQ(tab.via.getText(), "VIA");
    EXPECT_EQ(tab.terms.getText(), "TERMS");
    EXPECT_EQ(tab.measurements.getText(), "auto-detect");
    EXPECT_EQ(tab.measurements.getNumItems(), 3);
    // The length display is a fixed choice of three, whereas ship via offers four suggestions and
    // takes free text too.
    EXPECT_FALSE(tab.measurements.isTextEditable());
    EXPECT_TRUE(tab.via.isTextEditable());
    EXPECT_EQ(tab.via.getNumItems(), 4);
    EXPECT_EQ(tab.terms.getItemText(0), "COD");
    EXPECT_EQ(tab.special1.getText(), "No special instructions for this customer.");
    EXPECT_EQ(tab.special2.getText(), "No special instructions for this order.");
    EXPECT_FALSE(tab.copy1.isVisible());
    EXPECT_FALSE(tab.copy2.isVisible());
}

TEST_F(CustomerTabTest, ChoosingACustomerFillsShipToTermsViaAndInstructions)
{
    auto& editor = open();
    auto& tab = editor.customer_tab;

    // The change runs within set_id: the expectations that follow read its effects without running
    // the message loop.
    tab.customer.set_id(customer("Birchwood Kitchens Ltd."));
    EXPECT_EQ(editor.customer.getText(), "Birchwood Kitchens Ltd.");
    EXPECT_EQ(tab.shipto.getText(), "Birchwood Kitchens Ltd.");
    EXPECT_EQ(tab.terms.getText(), "Net 30");
    EXPECT_EQ(tab.via.getText(), "Local delivery");
    EXPECT_EQ(tab.terms.get_saved_text(), "TERMS");  // shown as changed
    EXPECT_EQ(tab.special1.getText(), "Prefers drawer fronts packed separately from doors.");
    EXPECT_TRUE(tab.copy1.isVisible());
    EXPECT_TRUE(tab.is_modified());
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_FALSE(tab.retailsale.get_state());

    // Ship to still holding the previous name follows; terms and via are always overwritten.
    tab.terms.set_text("COD");
    // "COD" was set by hand and still gives way to this customer's "Prepaid", while the ship to is
    // replaced only because it equals the name of the customer before, "Birchwood Kitchens Ltd.".
    tab.customer.set_id(customer("Prairie Cabinet Works"));
    EXPECT_EQ(tab.shipto.getText(), "Prairie Cabinet Works");
    EXPECT_EQ(tab.terms.getText(), "Prepaid");
    EXPECT_EQ(tab.special1.getText(), "No special instructions for this customer.");
    EXPECT_FALSE(tab.copy1.isVisible());

    // A ship to the user typed stays.
    tab.shipto.set_text("12 Side Road");
    // "12 Side Road" is neither the placeholder nor the previous customer's name, so it is kept;
    // ship via has no such protection.
    tab.customer.set_id(customer("Northgate Renovations"));
    EXPECT_EQ(tab.shipto.getText(), "12 Side Road");
    EXPECT_EQ(tab.via.getText(), "Courier");

    // Retail customers switch the retail-sale box on; another customer leaves it on.
    tab.customer.set_id(customer("Retail Sales"));
    EXPECT_TRUE(tab.retailsale.get_state());
    tab.customer.set_id(customer("Northgate Renovations"));
    EXPECT_TRUE(tab.retailsale.get_state());
}

TEST_F(CustomerTabTest, CopyButtonsPutInstructionsInFrontOfTheCommentAndPlaceholdersCopyNothing)
{
    auto& editor = open();
    auto& tab = editor.customer_tab;
    editor.comment.set_default_text("call first");

    tab.copy1.triggerClick();  // the placeholder: nothing
    tab.copy2.triggerClick();
    // triggerClick only posts the click. Without this the two checks below would pass before
    // either button had acted.
    pump();
    EXPECT_EQ(editor.comment.getText(), "call first");
    EXPECT_FALSE(tab.is_modified());

    tab.customer.set_id(customer("Northgate Renovations"));
    tab.special2.set_text("Rush");
    EXPECT_TRUE(tab.copy2.isVisible());
    tab.copy1.triggerClick();
    // Waits for the first copy to arrive before the second click is posted, so that the order of
    // the two texts is certain.
    ASSERT_TRUE(wait_for([&] { return editor.comment.getText() != "call first"; }));
    tab.copy2.triggerClick();
    ASSERT_TRUE(wait_for([&] { return editor.comment.getText().startsWith("Rush"); }));
    // Each copy goes in front with a line break: "call first" becomes the customer's text above
    // it, then "Rush" goes above both.
    EXPECT_EQ(editor.comment.getText(), "Rush\r\nCall site foreman before delivery.\r\ncall first");
    EXPECT_TRUE(tab.is_modified());

    // The placeholder's exact wording counts as no instructions, even when it is set as text, so
    // the button hides again.
    tab.special2.set_text("No special instructions for this order.");
    EXPECT_FALSE(tab.copy2.isVisible());
}

TEST_F(CustomerTabTest, TheMeasurementsChoiceSwitchesTheOrdersLengthsAtOnce)
{
    auto& editor = open();
    auto& tab = editor.customer_tab;
    // 25.4 mm is one inch. The text shown under auto-detect is kept to compare with, both now and
    // after switching back.
    const std::string auto_detected = editor.format_length(25.4);

    tab.measurements.set_text("display metric");
    // The choices map to numbers: auto-detect 0, metric 1, imperial 2. The drop-down's notice
    // comes through the message loop, hence the waits; each number awaited differs from the one
    // before, so an old value cannot satisfy them.
    ASSERT_TRUE(wait_for([&] { return editor.measurements == 1; }));
    EXPECT_TRUE(tab.is_modified());
    EXPECT_NE(editor.format_length(25.4), auto_detected);
    EXPECT_EQ(editor.format_length(25.4), KV::format_order_length(25.4, 1));

    tab.measurements.set_text("display imperial");
    ASSERT_TRUE(wait_for([&] { return editor.measurements == 2; }));
    tab.measurements.set_text("auto-detect");
    ASSERT_TRUE(wait_for([&] { return editor.measurements == 0; }));
    EXPECT_EQ(editor.format_length(25.4), auto_detected);
}

TEST_F(CustomerTabTest, AStoredOrderLoadsItsColumnsAndSavesThemBack)
{
    // Written by SQL, not through the editor, so that the load is tested on values no save has
    // tidied, such as the comment's extra blanks.
    const std::string id = value(
        "INSERT INTO kelvane.orders (customers_id, retail_sale, ship_to, purchase_order, ship_via, credit_terms, "
        "measurements, special_instructions, comments) VALUES ((SELECT id FROM kelvane.customers WHERE "
        "name='Lakeside Millwork Co-op'), TRUE, 'Dock 4', 'PO-77', 'Freight', 'Net 30', 'display metric', "
        "'Crate it', '  two   spaces ') RETURNING id");
    auto& editor = open(std::stoull(id));
    auto& tab = editor.customer_tab;

    EXPECT_EQ(tab.customer.getText(), "Lakeside Millwork Co-op");
    EXPECT_TRUE(tab.retailsale.get_state());
    EXPECT_EQ(tab.shipto.getText(), "Dock 4");
    EXPECT_EQ(tab.po.getText(), "PO-77");
    EXPECT_EQ(editor.po.getText(), "PO-77");
    EXPECT_EQ(editor.customer.getText(), "Lakeside Millwork Co-op");
    EXPECT_EQ(tab.via.get_saved_text(), "Freight");
    EXPECT_EQ(tab.measurements.getText(), "display metric");
    EXPECT_EQ(editor.measurements, 1);
    EXPECT_EQ(editor.comment.getText(), "two spaces");
    EXPECT_TRUE(tab.copy2.isVisible());
    // Late notices from the drop-downs could still mark the tab as changed; the check for no
    // changes counts only after they have arrived.
    pump();
    EXPECT_FALSE(tab.is_modified());
    EXPECT_FALSE(tab.is_needing_attention());

    tab.customer.set_id(0);
    tab.special2.set_text("No special instructions for this order.");
    KV::ColumnMap columns;
    tab.try_save_order(columns);
    // "<none>" brings empty terms and ship via of its own; the comment is saved with its blanks collapsed.
    const KV::ColumnMap expected = {
        {"customers_id", std::nullopt}, {"retail_sale", "TRUE"},         {"ship_to", "Dock 4"},
        {"purchase_order", "PO-77"},   {"ship_via", ""},                {"credit_terms", ""},
        {"measurements", "display metric"}, {"comments", "two spaces"}, {"special_instructions", ""},
    };
    // The maps are compared whole, so a column too many fails like a missing one. The special
    // instructions' placeholder is saved as an empty text, never as its wording.
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(editor.order_ids.customers_id, 0u);

    // Makes the values now shown the saved ones: the saved id goes from the co-op's to 0, and the
    // empty instructions still show as the placeholder.
    tab.try_refresh_order();
    EXPECT_EQ(tab.customer.get_saved_id(), 0u);
    EXPECT_EQ(tab.via.get_saved_text(), tab.via.getText());
    EXPECT_EQ(tab.special2.getText(), "No special instructions for this order.");
}

TEST_F(CustomerTabTest, AnOrderStillOnItsPlaceholdersNeedsAttentionUntilAFieldIsEdited)
{
    // The placeholders' wordings are stored here as the column values themselves.
    const std::string id = value("INSERT INTO kelvane.orders (ship_to, purchase_order, ship_via, credit_terms) "
                                 "VALUES ('SHIP TO', 'P.O. #', 'VIA', 'TERMS') RETURNING id");
    auto& editor = open(std::stoull(id));
    auto& tab = editor.customer_tab;
    pump();  // the drop-downs' notices of the load arrive after it
    EXPECT_TRUE(tab.is_needing_attention());
    EXPECT_FALSE(tab.is_modified());
    EXPECT_FALSE(tab.copy2.isVisible());
    EXPECT_EQ(tab.special2.getText(), "No special instructions for this order.");

    tab.via.set_text("Courier");
    // Editing ship via marks the tab as changed but does not end the need for attention; the
    // purchase order set below does.
    ASSERT_TRUE(wait_for([&] { return tab.is_modified(); }));
    EXPECT_TRUE(tab.is_needing_attention());

    tab.po.set_text("PO-1");
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_EQ(editor.po.getText(), "PO-1");
}

TEST_F(CustomerTabTest, AnOrderRowWithoutARetailSaleValueLoadsAsNoRetailSale)
{
    // Rows from before the column became NOT NULL.
    run("ALTER TABLE kelvane.orders ALTER COLUMN retail_sale DROP NOT NULL");
    const std::string id = value("INSERT INTO kelvane.orders (retail_sale) VALUES (NULL) RETURNING id");
    auto& tab = open(std::stoull(id)).customer_tab;
    EXPECT_FALSE(tab.retailsale.get_state());
    // The saved state is false too, so the missing value does not appear as a change.
    EXPECT_FALSE(tab.retailsale.get_saved_state());
    // A stored order without a ship to shows an empty field, unlike a new order, which shows "SHIP
    // TO".
    EXPECT_EQ(tab.shipto.getText(), "");
    EXPECT_EQ(tab.measurements.getText(), "auto-detect");
}

TEST_F(CustomerTabTest, TheQuickLookUpPicksACustomerAtEveryKeystrokeAndEmptiesOnLeaving)
{
    auto& editor = open();
    auto& tab = editor.customer_tab;
    tab.cust_lookup.setText("Lakes");
    ASSERT_TRUE(wait_for([&] { return tab.customer.getText() == "Lakeside Millwork Co-op"; }));
    EXPECT_EQ(editor.customer.getText(), "Lakeside Millwork Co-op");
    tab.cust_lookup.setText("Birch");
    ASSERT_TRUE(wait_for([&] { return tab.customer.getText() == "Birchwood Kitchens Ltd."; }));

    // Called directly, as no real focus change takes place here.
    tab.textEditorFocusLost(tab.cust_lookup);
    EXPECT_TRUE(tab.cust_lookup.getText().isEmpty());
    // Gives the emptied field's own change notice time to arrive: an empty look-up must leave the
    // chosen customer alone.
    pump();
    EXPECT_EQ(tab.customer.getText(), "Birchwood Kitchens Ltd.");
}

TEST_F(CustomerTabTest, TheSeasonalPictureFadesAwayFromTheCanvas)
{
    auto& tab = open().customer_tab;
    EXPECT_EQ(tab.egg.getParentComponent(), &tab.get_canvas());
    // The fade gets 120 seconds instead of the usual 30. The picture leaves its parent once it is
    // nearly transparent; the small addition below allows for rounding.
    ASSERT_TRUE(wait_for([&] { return tab.egg.getParentComponent() == nullptr; }, 120.0));
    EXPECT_LE(tab.egg.getAlpha(), 0.02f + 1e-6f);
}

TEST_F(CustomerTabTest, TheInvoiceStepWritesTheRowsOfTheCustomerShownAndItsTerms)
{
    const std::string id = value(
        "INSERT INTO kelvane.orders (customers_id, ship_via, credit_terms) VALUES ((SELECT id FROM kelvane.customers "
        "WHERE name='Prairie Cabinet Works'), 'Local delivery', 'Prepaid') RETURNING id");
    const std::string invoice = value("INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + id +
                                      ", 'test@host') RETURNING id");
    run("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, subtotal) VALUES (" + invoice +
        ", 'door', '$1,000.00')");
    auto& tab = open(std::stoull(id)).customer_tab;
    // Set on the tab without saving: the stored terms stay "Prepaid", so the result shows that the
    // invoice step reads the field.
    tab.terms.set_text("No charge - warranty");
    {
        KV::DBT transaction(*db, "invoice");
        tab.try_rebuild_invoice(transaction, std::stoull(invoice), false);
        transaction.commit();
    }
    // The no-charge discount cancels the door's amount: $1,000.00 - $1,000.00 + $0.00 packaging
    // fee leaves a subtotal of $0.00, and so no GST or PST.
    EXPECT_EQ(value("SELECT string_agg(invoice_record_type || ' ' || description || ' ' || subtotal::text, '; ' "
                    "ORDER BY invoice_record_type, id) FROM kelvane.invoice_records WHERE invoices_id=" + invoice +
                    " AND invoice_record_type >= 'discount'"),
              "discount no charge -$1,000.00; ship Packaging fee $0.00; subtotal Subtotal $0.00; "
              "tax GST $0.00; tax PST $0.00");
}

TEST_F(CustomerTabTest, AReopenedOrderShowsItsCustomersInstructions)
{
    // Kept outside the block, whose editor and tab references end with the closed document.
    std::uint64_t order_id = 0;
    {
        auto& editor = open();
        auto& tab = editor.customer_tab;
        // The customer picked as a user does: typed into the quick look-up.
        tab.cust_lookup.grabKeyboardFocus();
        // Real key presses sent through the window to the focused field, one character at a time,
        // where the look-up test above sets the text in one go.
        for (const char c : std::string("Birch"))
            window.press(juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
        ASSERT_TRUE(wait_for([&] { return tab.customer.getText() == "Birchwood Kitchens Ltd."; }));
        EXPECT_EQ(tab.special1.getText(), "Prefers drawer fronts packed separately from doors.");

        KV::ScopedBoxResponder boxes(0);
        ASSERT_TRUE(editor.save());
        order_id = editor.get_order_id();
        ASSERT_NE(order_id, 0u);
        // The save reloads the order into the same editor.
        EXPECT_EQ(tab.special1.getText(), "Prefers drawer fronts packed separately from doors.");
        area.closeAllDocumentsAsync(false, nullptr);
        // The order is opened again only after its first editor has gone, so what is shown then
        // comes from a fresh load.
        ASSERT_TRUE(wait_for([this] { return area.getNumDocuments() == 0; }));
    }

    auto& tab = open(order_id).customer_tab;
    EXPECT_EQ(tab.customer.getText(), "Birchwood Kitchens Ltd.");
    EXPECT_EQ(tab.special1.getText(), "Prefers drawer fronts packed separately from doors.");
    EXPECT_TRUE(tab.copy1.isVisible());
    // The loaded instructions are also the field's default text, which is what makes them look
    // unedited.
    EXPECT_EQ(tab.special1.getText(), tab.special1.get_default_text()) << "shown as unchanged";
    pump();
    EXPECT_FALSE(tab.is_modified());

    // An order of a customer without instructions shows the placeholder and no copy button.
    const std::string other = value("INSERT INTO kelvane.orders (customers_id) VALUES ((SELECT id FROM "
                                    "kelvane.customers WHERE name='Prairie Cabinet Works')) RETURNING id");
    auto& plain = open(std::stoull(other)).customer_tab;
    EXPECT_EQ(plain.special1.getText(), "No special instructions for this customer.");
    EXPECT_FALSE(plain.copy1.isVisible());
}
