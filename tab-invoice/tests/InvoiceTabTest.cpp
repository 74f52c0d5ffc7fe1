// The invoice tab inside an order editor on the (virtual) display, over a sample database of the
// test's own: the load with its checks, times and colours, the lower buttons, delete and restore, a
// recalculation that fails, the removal of the invoice, the row editor and the printed page.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "InvoiceRecordEditor.h"
#include "KVIdentity.h"
#include "MainComponent.h"
#include "OrderComponent.h"

namespace
{
    /// Runs the message loop until `done` holds, for at most `seconds`; true when it held.
    bool wait_for(const std::function<bool()>& done, double seconds = 30.0)
    {
        // The deadline is looked at only after `done` has failed, so a condition that already
        // holds succeeds even with `seconds` at 0. Between tries the message loop runs for 20 ms;
        // a plain sleep would keep posted callbacks from running, and the condition might never
        // come true.
        const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (!done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > until)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return true;
    }

    // Compared exactly, alpha included, with the background of the invoice's tab in the notebook.
    const juce::Colour problem_colour(0xFFFFE8FF);

    // Gives every test a fresh order, PO-7, without an invoice. `order` and `invoice` hold ids as
    // text because they are pasted into SQL, and `invoice` stays empty until make_invoice() runs.
    // A test whose tab should find an invoice calls make_invoice() before open(); rows changed
    // behind an open tab are seen only after a reload.
    class InvoiceTabTest : public KVTest::CachesDatabaseTest
    {
    protected:
        // The base class goes first, since the lookup tables are loaded through `db` and the order
        // is inserted into the sample database.
        void SetUp() override
        {
            KVTest::CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
            order = value("INSERT INTO kelvane.orders (purchase_order, ship_via) VALUES ('PO-7', 'Pick up') "
                          "RETURNING id");
        }

        // `menu_answer` is static and may hold a lambda that refers to a test's local variables,
        // so it is cleared before anything else can call it. Closing the documents is
        // asynchronous; the message loop has to run until none is left, so that no editor is still
        // open when the base class tears down.
        void TearDown() override
        {
            KV::InvoiceTab::menu_answer = nullptr;
            area.closeAllDocumentsAsync(false, nullptr);
            wait_for([this] { return area.getNumDocuments() == 0; });
            KVTest::CachesDatabaseTest::TearDown();
        }

        KV::OrderComponent& open()
        {
            // The reference is taken before the move, because the pointer is empty afterwards. It
            // is good for as long as the document stays open in `area`, which in these tests is
            // until TearDown().
            auto editor = std::make_unique<KV::OrderComponent>(std::stoull(order));
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        /// An invoice of three doors at $10.00 with its subtotal, a tax and the total, all adding up.
        void make_invoice()
        {
            // The id has to be kept before the first add_row(), which puts it into every row it
            // inserts. The amounts agree: 3 × $10.00 = $30.00, and $30.00 + $1.50 = $31.50.
            invoice = value("INSERT INTO kelvane.invoices (orders_id, username) VALUES (" + order
                            + ", 'ann@bench') RETURNING id");
            add_row("door", "Shaker door", "3", "doors", "$10.00", "$30.00");
            add_row("subtotal", "Subtotal", "0", "", "$0.00", "$30.00");
            add_row("tax", "GST", "0", "", "$0.00", "$1.50");
            add_row("total", "Total", "0", "", "$0.00", "$31.50");
        }

        // Writes straight to the table, past the tab and the row editor, so any cost can be stored
        // whether or not quantity and price give it. Returns the new row's id as text, ready for a
        // WHERE clause.
        std::string add_row(const std::string& type, const std::string& description, const std::string& quantity,
                            const std::string& quantity_text, const std::string& unit_price,
                            const std::string& cost, const std::string& adjustment = "$0.00")
        {
            return value("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description, quantity, "
                         "quantity_text, unit_price, adjustment, subtotal) VALUES (" + invoice + ", '" + type + "', '"
                         + description + "', " + quantity + ", '" + quantity_text + "', '" + unit_price + "', '"
                         + adjustment + "', '" + cost + "') RETURNING id");
        }

        /// The invoice's rows as "type description cost" in the tab's order, joined by "|".
        std::string stored_rows()
        {
            // A row with an empty description shows as two spaces between type and cost, as in
            // "other  $0.00".
            return value("SELECT string_agg(invoice_record_type || ' ' || description || ' ' || subtotal::text, '|' "
                         "ORDER BY invoice_record_type, id) FROM kelvane.invoice_records_per_order WHERE orders_id="
                         + order);
        }

        juce::Colour tab_colour(KV::OrderComponent& editor)
        {
            // The tab is found by its position in the notebook, 16. If tabs are inserted before
            // it, the colour checks would silently look at a different one.
            return editor.notebook.getTabbedButtonBar().getTabBackgroundColour(16);
        }

        void click(KV::InvoiceTab& tab, juce::Button& button)
        {
            // Calls the handler directly, so its work is done on return except for what it posts
            // to the message loop. This also goes past the enabled state, which lets a test press
            // a disabled button and see that the handler itself does nothing.
            tab.buttonClicked(&button);
        }

        KV::test::FocusWindow window;
        KV::MainComponent area;
        std::string order;
        std::string invoice;
    };
}

TEST_F(InvoiceTabTest, TheTabHoldsItsTableAndButtons)
{
    auto& tab = open().invoice_tab;
    EXPECT_EQ(tab.get_tab_name(), "invoice");
    EXPECT_EQ(tab.table.getName(), "invoice table");
    auto& header = tab.table.getHeader();
    // With false the hidden columns are counted too: eleven in all, ten visible, and the one left
    // out is column 1.
    EXPECT_EQ(header.getNumColumns(false), 11);
    EXPECT_EQ(header.getNumColumns(true), 10);
    EXPECT_FALSE(header.isColumnVisible(1));
    EXPECT_EQ(header.getColumnName(7), "Unit Price");
    EXPECT_EQ(header.getColumnName(11), "Cost");
    for (const auto* id : {"A", "B", "C", "D", "E"})
        EXPECT_NE(tab.get_canvas().findChildWithID(id), nullptr) << id;
    EXPECT_EQ(tab.pbgenerate.getBounds(), juce::Rectangle<int>(10, 10, 150, 30));
    EXPECT_EQ(tab.pbadd.getButtonText(), "add record");
    EXPECT_EQ(tab.pbtoggle.getButtonText(), "toggle delete");
}

// The lower buttons stand in one line, "toggle delete" at the right edge, where the tab is wide enough
// for it; on a narrower tab (a main window on an 800 × 600 screen) they go on in a second line: each
// whole on the tab, none over another, the table above them.
TEST_F(InvoiceTabTest, TheLowerButtonsWrapToASecondLineOnANarrowTab)
{
    auto& tab = open().invoice_tab;
    auto& canvas = tab.get_canvas();
    juce::Button* const lower[] = {&tab.pbadd, &tab.pbrecalc_all, &tab.pbrecalc_subtotal, &tab.pbrecalc_total,
                                   &tab.pbtoggle};
    // Each pair is a canvas width and the number of button lines expected at that width; five
    // buttons need four lines at 400.
    for (const auto& [width, lines] : {std::pair{1100, 1}, std::pair{995, 1}, std::pair{760, 2}, std::pair{560, 2}, std::pair{400, 4}})
    {
        SCOPED_TRACE("a canvas " + std::to_string(width) + " wide");
        // setSize() lays the canvas out before it returns, so the bounds can be read at once
        // without running the message loop.
        canvas.setSize(width, 500);
        // Buttons in one line share their top edge, so the number of distinct tops is the number
        // of lines.
        std::set<int> tops;
        for (auto* button : lower)
        {
            EXPECT_TRUE(canvas.getLocalBounds().contains(button->getBounds()))
                << button->getButtonText() << " at " << button->getBounds().toString();
            EXPECT_GE(button->getY(), tab.table.getBottom()) << button->getButtonText();
            tops.insert(button->getY());
            for (auto* other : lower)
                if (other != button)
                    EXPECT_FALSE(button->getBounds().intersects(other->getBounds()))
                        << button->getButtonText() << " and " << other->getButtonText();
        }
        EXPECT_EQ(static_cast<int>(tops.size()), lines);
        // The set is sorted, so its last element is the lowest line. A top of 470 on a canvas 500
        // high leaves 30 pixels below it, however many lines stand above.
        EXPECT_EQ(*tops.rbegin(), 470) << "the last line at the bottom";
        if (lines == 1)
            EXPECT_EQ(tab.pbtoggle.getRight(), width - 5);
        // The table's top stays 10 pixels below "generate invoice", which ends at 10 + 30 = 40.
        // Extra button lines therefore take their room from the table's bottom, not from its top.
        EXPECT_EQ(tab.table.getY(), 50);
    }
}

TEST_F(InvoiceTabTest, AnOrderWithoutInvoiceShowsNothingAndTheProblemColour)
{
    // No make_invoice() here, so the load finds an order with no invoice. That counts as a problem
    // although there is no text to explain it, and only "generate invoice" can be pressed.
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    EXPECT_FALSE(tab.has_rows());
    EXPECT_TRUE(tab.has_problem());
    EXPECT_EQ(tab.summary.getText(), "");
    EXPECT_TRUE(tab.pbgenerate.isEnabled());
    for (auto* button : {&tab.pbadd, &tab.pbrecalc_all, &tab.pbrecalc_subtotal, &tab.pbrecalc_total, &tab.pbtoggle})
        EXPECT_FALSE(button->isEnabled()) << button->getButtonText();
    EXPECT_EQ(tab_colour(editor), problem_colour);
    EXPECT_FALSE(tab.is_modified());

    // Every lower button does nothing and shows nothing.
    boxes->clear();
    for (auto* button : {&tab.pbadd, &tab.pbrecalc_all, &tab.pbrecalc_subtotal, &tab.pbrecalc_total})
        click(tab, *button);
    // "add record" must not create an invoice of its own to hang the row on.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records_per_order WHERE orders_id=" + order), "0");
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(InvoiceTabTest, AnInvoiceThatAddsUpShowsWhenAndByWhomItWasMade)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    ASSERT_TRUE(tab.has_rows());
    EXPECT_EQ(tab.getNumRows(), 4);
    EXPECT_FALSE(tab.has_problem()) << tab.summary.getText();
    const auto text = tab.summary.getText().toStdString();
    // rfind() with position 0 can match only at the start, so a result of 0 means "starts with".
    EXPECT_EQ(text.rfind("Invoice was generated on ", 0), 0u) << text;
    EXPECT_NE(text.find(" by ann@bench.\n Order was last saved on "), std::string::npos) << text;
    EXPECT_EQ(text.find("newer"), std::string::npos) << text;
    // Without a problem the label has no text colour of its own and follows the look and feel; the
    // red belongs to a problem text.
    EXPECT_FALSE(tab.summary.isColourSpecified(juce::Label::textColourId));
    for (auto* button : {&tab.pbadd, &tab.pbrecalc_all, &tab.pbrecalc_subtotal, &tab.pbrecalc_total})
        EXPECT_TRUE(button->isEnabled()) << button->getButtonText();
    // "toggle delete" acts on the selected row, so having rows is not enough to enable it;
    // selecting one below does.
    EXPECT_FALSE(tab.pbtoggle.isEnabled());
    EXPECT_NE(tab_colour(editor), problem_colour);
    tab.table.selectRow(0);
    EXPECT_TRUE(tab.pbtoggle.isEnabled());

    // A stored cost that breaks the rule is named in red.
    run("UPDATE kelvane.invoice_records SET subtotal='$29.00' WHERE invoice_record_type='door'");
    // Subtotal and total are lowered along with the door, so the sums still agree: $29.00 + $1.50
    // = $30.50. The only thing left wrong is the door's own cost, 3 × $10.00 = $30.00, and the
    // summary has to name that and not a sum.
    run("UPDATE kelvane.invoice_records SET subtotal='$29.00' WHERE invoice_record_type='subtotal'");
    run("UPDATE kelvane.invoice_records SET subtotal='$30.50' WHERE invoice_record_type='total'");
    // The rows were changed behind the tab's back, so it has to load again before it can notice.
    tab.load_order(editor.get_order_id());
    EXPECT_TRUE(tab.has_problem());
    EXPECT_EQ(tab.summary.getText(), "Cost for \"Shaker door\" should be $30.00.");
    EXPECT_EQ(tab.summary.findColour(juce::Label::textColourId), juce::Colour(0xFFFF0000));
    EXPECT_EQ(tab_colour(editor), problem_colour);
    // Finding a problem is not an edit: the tab must not ask to be saved because of it.
    EXPECT_FALSE(tab.is_modified());
}

TEST_F(InvoiceTabTest, WhetherTheOrderIsNewerIsDecidedOnTheTimesThemselves)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    // Times whose texts differ in form: one on a whole second (no fraction), one with a fraction.
    const struct
    {
        // The last two cases set the clock time against the date: an hour earlier on the same day
        // is older, while 09:00 on the next day is newer than 10:00 although its clock time is
        // smaller.
        const char* created;
        const char* saved;
        bool newer;
    } cases[] = {
        {"2026-01-01 10:00:00+00", "2026-01-01 10:00:00.5+00", true},
        {"2026-01-01 10:00:00.7+00", "2026-01-01 10:00:00+00", false},
        {"2026-01-01 10:00:00+00", "2026-01-01 09:00:00+00", false},
        {"2026-01-01 10:00:00+00", "2026-01-02 09:00:00+00", true},
    };
    for (const auto& c : cases)
    {
        run(std::string("UPDATE kelvane.invoices SET created='") + c.created + "' WHERE id=" + invoice);
        run(std::string("UPDATE kelvane.orders SET last_updated='") + c.saved + "' WHERE id=" + order);
        // The whole editor is reloaded here, not just the tab, because the second time compared
        // belongs to the order.
        editor.reload(editor.get_order_id());
        const auto text = tab.summary.getText().toStdString();
        EXPECT_EQ(tab.has_problem(), c.newer) << c.created << " / " << c.saved << ": " << text;
        EXPECT_EQ(text.find("  Order is newer than the invoice.") != std::string::npos, c.newer) << text;
        // Only the date is compared, not the clock time. 10:00 UTC is still 1 January in every
        // zone from ten hours behind UTC to less than fourteen hours ahead.
        EXPECT_EQ(text.rfind("Invoice was generated on 2026-01-01 ", 0), 0u) << text;
    }
}

TEST_F(InvoiceTabTest, TheLowerButtonsRebuildTheSummaryRows)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;

    click(tab, tab.pbadd);
    // Adding a row removes subtotal, tax and total, since they no longer cover all the rows. What
    // remains is the door and a new "other" row with an empty description and no cost.
    EXPECT_EQ(stored_rows(), "door Shaker door $30.00|other  $0.00");
    EXPECT_EQ(tab.getNumRows(), 2);
    // With the subtotal row gone the stored subtotal counts as $0.00, while the rows still add up
    // to $30.00.
    EXPECT_EQ(tab.summary.getText(), "The subtotal $0.00 does not add up to the expected value of $30.00.");
    // Row 1 is the blank row just added; it has nothing in it yet and does not count as active.
    EXPECT_FALSE(tab.is_active_row(1));

    click(tab, tab.pbrecalc_total);
    // This button puts back a subtotal and a total but creates no tax row, so both are $30.00.
    EXPECT_EQ(stored_rows(), "door Shaker door $30.00|other  $0.00|subtotal Subtotal $30.00|total Total $30.00");

    click(tab, tab.pbrecalc_subtotal);
    // Unlike the total button, this one makes the tax rows afresh. There are two of them, together
    // $3.60 on $30.00, which gives the total of $33.60; GST is $1.50 of that.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records_per_order WHERE orders_id=" + order
                    + " AND invoice_record_type='tax'"),
              "2");
    EXPECT_EQ(value("SELECT subtotal FROM kelvane.invoice_records_per_order WHERE orders_id=" + order
                    + " AND invoice_record_type='total'"),
              "$33.60");

    // A tax row edited by hand is replaced by a fresh one.
    run("UPDATE kelvane.invoice_records SET subtotal='$9.99', manual_edit=TRUE WHERE description='GST'");
    // The tax is worked out again from the subtotal, so neither the $9.99 nor the manual mark
    // survives. In the check below the amount and the flag are joined without a space, hence
    // "$1.50false".
    click(tab, tab.pbrecalc_all);
    EXPECT_EQ(value("SELECT subtotal::text || manual_edit::text FROM kelvane.invoice_records_per_order WHERE orders_id="
                    + order + " AND description='GST'"),
              "$1.50false");
    EXPECT_FALSE(tab.has_problem()) << tab.summary.getText();
}

TEST_F(InvoiceTabTest, ToggleDeleteTakesTheCostAwayAndGivesItBack)
{
    make_invoice();
    // This row has quantity 0 and no price, so its amount stands in the cost alone. Deleting sets
    // the cost to $0.00, and the $12.34 cannot be computed again from the other columns shown
    // here.
    const auto amount_only = add_row("other", "Delivery", "0", "", "$0.00", "$12.34");
    // Here the amount is in the adjustment as well, so the cost can be rebuilt as 0 × $0.00 -
    // $5.00.
    const auto adjusted = add_row("other", "Credit", "0", "", "$0.00", "-$5.00", "-$5.00");
    auto& editor = open();
    auto& tab = editor.invoice_tab;

    // No selection: nothing happens.
    const auto before = stored_rows();
    click(tab, tab.pbtoggle);
    EXPECT_EQ(stored_rows(), before);
    // Summary rows computed from all the rows, as every toggle leaves them.
    click(tab, tab.pbrecalc_all);

    const auto total = [this] {
        return value("SELECT subtotal FROM kelvane.invoice_records_per_order WHERE orders_id=" + order
                     + " AND invoice_record_type='total'");
    };
    const auto cost_of = [this](const std::string& id) {
        return value("SELECT subtotal::text || ' ' || manual_delete::text FROM kelvane.invoice_records WHERE id=" + id);
    };
    const auto door = value("SELECT id FROM kelvane.invoice_records WHERE invoice_record_type='door' AND invoices_id="
                            + invoice);
    // One row for each place a cost can come back from: quantity times price, the stored cost
    // itself, and the adjustment. `restored` is the cost and the delete flag after the second
    // toggle.
    const struct
    {
        const char* name;
        std::string id;
        std::string restored;
    } cases[] = {{"priced door", door, "$30.00 false"},
                 {"amount only in the cost", amount_only, "$12.34 false"},
                 {"amount in the adjustment", adjusted, "-$5.00 false"}};
    for (const auto& c : cases)
    {
        // The total comes from the "recalculate all" above, not from make_invoice(). The stored
        // $31.50 did not include the two rows added later, so it could never come back after a
        // toggle.
        const auto total_before = total();
        // The row is toggled twice: the first click must delete it, the second must restore its
        // cost.
        for (const auto& expected : {std::string("$0.00 true"), c.restored})
        {
            // The index is looked up by id on every pass, because the recalculation after a toggle
            // reloads the rows and a position kept from before need not fit any more.
            int index = -1;
            for (int i = 0; i < tab.getNumRows(); ++i)
                if (std::to_string(tab.get_invoice_rows()[static_cast<std::size_t>(i)].id) == c.id)
                    index = i;
            ASSERT_GE(index, 0) << c.name;
            tab.table.selectRow(index);
            // Taken before the click; read afterwards, it could already be the new total, and the
            // wait below would then run out without seeing a change.
            const auto total_then = total();
            click(tab, tab.pbtoggle);
            EXPECT_EQ(cost_of(c.id), expected) << c.name;
            // The full recalculation follows as a click of its own.
            EXPECT_TRUE(wait_for([&] { return total() != total_then; }, 10.0)) << c.name << ": " << total();
        }
        EXPECT_EQ(total(), total_before) << c.name;
    }
}

TEST_F(InvoiceTabTest, ARecalculationThatFailsLeavesTheInvoiceAsItWas)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    // GST is moved away from the $1.50 a recalculation would write, so a tax row replaced before
    // the failure would show up in the comparison.
    run("UPDATE kelvane.invoice_records SET subtotal='$2.00' WHERE description='GST'");
    // NOT VALID leaves the existing total row alone, but PostgreSQL still checks every later
    // insert or update. Writing a new total therefore fails, and whatever was deleted or written
    // before it has to be undone.
    run("ALTER TABLE kelvane.invoice_records ADD CONSTRAINT no_new_total CHECK (invoice_record_type <> 'total') "
        "NOT VALID");
    const auto before = stored_rows();
    for (auto* button : {&tab.pbrecalc_all, &tab.pbrecalc_subtotal, &tab.pbrecalc_total})
    {
        boxes->clear();
        click(tab, *button);
        EXPECT_EQ(stored_rows(), before) << button->getButtonText();
        // One click gives exactly one message, even if several steps depend on the one that
        // failed.
        EXPECT_EQ(boxes->requests().size(), 1u) << button->getButtonText();
    }
}

TEST_F(InvoiceTabTest, TheInvoiceIsRemovedOnlyFromAnOrderOpenForEditing)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    int asked = 0;
    // Answers in place of the user, as if the first menu item had been chosen, and counts how
    // often a menu was offered. It refers to the local `asked`, which is why TearDown() clears it.
    KV::InvoiceTab::menu_answer = [&asked](const juce::PopupMenu&) {
        ++asked;
        return 1;
    };

    editor.set_read_only(true);
    // A read-only order must not even offer the menu. The count proves that the removal was not
    // merely refused after the question.
    tab.tab_name_right_clicked();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoices WHERE orders_id=" + order), "1");

    editor.set_read_only(false);
    tab.tab_name_right_clicked();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoices WHERE orders_id=" + order), "0");
    // The rows must go together with their invoice, not stay behind pointing at an id that is
    // gone.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.invoice_records WHERE invoices_id=" + invoice), "0");
    EXPECT_FALSE(tab.has_rows());
    EXPECT_EQ(tab.summary.getText(), "");
    EXPECT_TRUE(tab.has_problem());
    EXPECT_EQ(tab_colour(editor), problem_colour);

    // With no rows nothing is offered.
    tab.tab_name_right_clicked();
    EXPECT_EQ(asked, 1);
}

TEST_F(InvoiceTabTest, TheRowEditorRecomputesTheCostAndSavesEveryColumn)
{
    make_invoice();
    const auto door = value("SELECT id FROM kelvane.invoice_records WHERE invoice_record_type='door' AND invoices_id="
                            + invoice);
    // The editor is built from a row id alone, with no order editor or tab around it, and reads
    // the row from the database itself.
    KV::InvoiceRecordEditor editor(std::stoull(door));
    EXPECT_EQ(editor.getName(), "invoice record");
    EXPECT_EQ(editor.getText(), "invoice record");
    EXPECT_EQ(editor.getWidth(), 350);
    EXPECT_EQ(editor.getHeight(), 440);
    EXPECT_EQ(editor.id.getText().toStdString(), door);
    EXPECT_EQ(editor.type.getText(), "door");
    EXPECT_EQ(editor.type.getNumItems(), 13);
    EXPECT_EQ(editor.type.getItemText(12), "total");
    EXPECT_EQ(editor.description.getText(), "Shaker door");
    EXPECT_EQ(editor.quantity.get_value(), 3.0);
    EXPECT_EQ(editor.unit_price.getText(), "$10.00");
    EXPECT_EQ(editor.cost.getText(), "$30.00");
    EXPECT_EQ(editor.findChildWithID("AB"), &editor.pbcancel);
    EXPECT_EQ(editor.quantity.getBounds().getX(), editor.id.getX());
    EXPECT_EQ(editor.quantity.getWidth(), 90);

    // Synchronous notification runs the listeners before the call returns, so the new cost can be
    // checked on the next line. Undoing the delete computes the cost again as 3 × $10.00.
    editor.deleted.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(editor.cost.getText(), "$0.00");
    editor.deleted.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(editor.cost.getText(), "$30.00");

    editor.quantity.setText("2.5", juce::sendNotificationSync);
    editor.adjustment_per_unit.setText("$1.00", juce::sendNotificationSync);
    editor.adjustment.setText("0.50", juce::sendNotificationSync);
    // 2.5 × ($10.00 + $1.00) + $0.50 = $28.00. The adjustment was typed without a dollar sign and
    // is still taken as money.
    EXPECT_EQ(editor.cost.getText(), "$28.00");
    // The apostrophe has to reach the database as part of the text and not end the SQL literal.
    editor.description.setText("O'Brien's door", juce::sendNotificationSync);
    ASSERT_TRUE(editor.save());
    // In SQL a NULL joined with || makes the whole text NULL, so one unwritten column would fail
    // the entire comparison. The time and the address change from run to run and are therefore
    // only checked for being set.
    EXPECT_EQ(value("SELECT description || '|' || quantity || '|' || adjustment_per_unit || '|' || adjustment || '|' || "
                    "subtotal || '|' || manual_edit || '|' || username || '|' || (edited IS NOT NULL) || '|' || "
                    "(ip_address IS NOT NULL) FROM kelvane.invoice_records WHERE id=" + door),
              "O'Brien's door|2.5|$1.00|$0.50|$28.00|true|" + KV::get_user_and_host() + "|true|true");

    // A failed save is told, and the editor keeps what was typed.
    run("ALTER TABLE kelvane.invoice_records ADD CONSTRAINT no_cheap CHECK (subtotal > '$1.00') NOT VALID");
    boxes->clear();
    // Marking the row deleted brings its cost to $0.00, which the new constraint refuses, so the
    // save fails in the database and not in the editor's own checks.
    editor.deleted.setToggleState(true, juce::sendNotificationSync);
    EXPECT_FALSE(editor.save());
    bool told = false;
    for (const auto& box : boxes->requests())
        told = told || (box.title == "Errors detected."
                        && box.text.startsWith("Failed to save the invoice record in the database.\r\n\r\nPress F4"));
    EXPECT_TRUE(told);
    EXPECT_TRUE(editor.deleted.getToggleState());
    EXPECT_EQ(value("SELECT manual_delete::text FROM kelvane.invoice_records WHERE id=" + door), "false");
}

// An amount is taken only when the whole text is one: "12abc" is not $12.00, "1.234,56" not $1.23 and
// "abc" not $0.00. A text that is no amount stays in its field, glowing invalid, and the save names
// the field and the text and writes nothing.
TEST_F(InvoiceTabTest, TheRowEditorTakesAnAmountOnlyWhenTheWholeTextIsOne)
{
    make_invoice();
    const auto door = value("SELECT id FROM kelvane.invoice_records WHERE invoice_record_type='door' AND invoices_id="
                            + invoice);
    const auto stored = [&] {
        return value("SELECT unit_price || ' ' || adjustment || ' ' || subtotal || ' ' || manual_edit FROM "
                      "kelvane.invoice_records WHERE id=" + door);
    };
    // Read once, before the loop. This works because the reset at the start of each pass writes
    // these same values back: $10.00, $0.00, $30.00 and no manual mark.
    const auto before = stored();
    const struct
    {
        const char* typed;
        const char* stored;        // nullptr: refused
        // Three times the amount, as the row holds three doors: 3 × $1,234.56 = $3,703.68. Used
        // only when the unit price is the field typed into.
        const char* three_doors;   // the cost a typed unit price makes of the row's three doors
    } cases[] = {
        {"abc", nullptr, nullptr},   {"12abc", nullptr, nullptr},     {"7 dollars", nullptr, nullptr},
        {"1.234,56", nullptr, nullptr}, {"1,5", nullptr, nullptr},    {"27,50", nullptr, nullptr},
        {"$27junk.5", nullptr, nullptr}, {"$1,234.56", "$1,234.56", "$3,703.68"},
        {"-5", "-$5.00", "-$15.00"}, {"12.34", "$12.34", "$37.02"},
        // An amount is whole cents: a fraction of a cent is refused, never rounded.
        {"99.999", nullptr, nullptr}, {"-2.675", nullptr, nullptr}, {"12.340", "$12.34", "$37.02"},
    };
    for (const auto& c : cases)
    {
        for (const auto* field : {"cost", "unit price"})
        {
            SCOPED_TRACE(std::string(field) + " typed \"" + c.typed + "\"");
            // An accepted case changes the row, so each pass starts by putting it back; the editor
            // built below then reads known values.
            run("UPDATE kelvane.invoice_records SET unit_price='$10.00', adjustment='$0.00', subtotal='$30.00', "
                "manual_edit=FALSE WHERE id=" + door);
            KV::InvoiceRecordEditor editor(std::stoull(door));
            auto& typed_into = std::string(field) == "cost" ? editor.cost : editor.unit_price;
            typed_into.setText(c.typed, juce::sendNotificationSync);
            // setText() does not move the focus, so leaving the field is played here by hand. The
            // refused text must survive this step too, and not be reformatted or emptied.
            typed_into.focusLost(juce::Component::focusChangedByTabKey);
            // Cleared after the focus is lost, so the messages counted below come from the save
            // alone.
            boxes->clear();
            const bool saved = editor.save();
            if (c.stored == nullptr)
            {
                EXPECT_FALSE(saved);
                EXPECT_EQ(typed_into.getText(), c.typed) << "the field keeps what was typed";
                EXPECT_FALSE(typed_into.is_valid());
                ASSERT_EQ(boxes->requests().size(), 1u);
                EXPECT_EQ(boxes->requests()[0].title, "Invoice record not saved");
                // These two are proper numbers with a fraction of a cent and get a message of
                // their own. "12.340" has three decimals as well but is accepted, since its last
                // digit is zero and the amount is whole cents.
                const bool sub_cent = std::string(c.typed) == "99.999" || std::string(c.typed) == "-2.675";
                EXPECT_EQ(boxes->requests()[0].text.toStdString(),
                          "The " + std::string(field) + " \"" + c.typed
                              + (sub_cent ? "\" is not whole cents: type at most two decimals, as 1234.56."
                                          : "\" is not an amount: type it as 1234.56 or $1,234.56."));
                EXPECT_EQ(stored(), before);
                if (std::string(field) == "unit price")
                {
                    EXPECT_EQ(editor.cost.getText(), "$30.00") << "no cost is made of a text that is no amount";
                }
            }
            else
            {
                EXPECT_TRUE(saved);
                EXPECT_TRUE(boxes->requests().empty());
                const std::string amount = c.stored;
                // A typed cost stands as typed and is not computed again by the save: with "12.34"
                // the row keeps its unit price of $10.00 and costs $12.34. A typed unit price
                // makes a new cost instead, $37.02.
                const std::string cost = std::string(field) == "cost" ? amount : c.three_doors;
                EXPECT_EQ(stored(), (std::string(field) == "cost" ? "$10.00" : amount) + " $0.00 " + cost + " true");
            }
        }
    }
}

// A quantity is taken only when the whole text is a number: "52,15" is not 52, "1234567" not 123456,
// and "abc" (red) is not saved as 0 with the old cost kept. The save names the field and the text and
// writes nothing.
TEST_F(InvoiceTabTest, TheRowEditorTakesAQuantityOnlyWhenTheWholeTextIsOne)
{
    make_invoice();
    const auto door = value("SELECT id FROM kelvane.invoice_records WHERE invoice_record_type='door' AND invoices_id="
                            + invoice);
    const auto stored = [&] {
        return value("SELECT quantity || ' ' || subtotal || ' ' || manual_edit FROM kelvane.invoice_records WHERE id="
                     + door);
    };
    const struct
    {
        // Seven digits must all arrive, giving 1234567 × $10.00 = $12,345,670.00. Blanks around a
        // number are allowed, but an exponent, "inf" and brackets are refused even though some
        // number parsers take them.
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"abc", nullptr},  {"52,15", nullptr}, {"1e2", nullptr},  {"2x", nullptr},  {"inf", nullptr},
        {"(5)", nullptr},  {"1234567", "1234567 $12,345,670.00 true"}, {" 4 ", "4 $40.00 true"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("quantity typed \"") + c.typed + "\"");
        run("UPDATE kelvane.invoice_records SET quantity=3, unit_price='$10.00', adjustment='$0.00', "
            "adjustment_per_unit='$0.00', subtotal='$30.00', manual_edit=FALSE WHERE id=" + door);
        // Read after the reset, so it describes this pass and not what an accepted case before it
        // stored.
        const auto before = stored();
        KV::InvoiceRecordEditor editor(std::stoull(door));
        editor.quantity.setText(c.typed, juce::sendNotificationSync);
        editor.quantity.focusLost(juce::Component::focusChangedByTabKey);
        boxes->clear();
        const bool saved = editor.save();
        if (c.stored == nullptr)
        {
            EXPECT_FALSE(saved);
            EXPECT_EQ(editor.quantity.getText(), c.typed) << "the field keeps what was typed";
            EXPECT_FALSE(editor.quantity.is_valid());
            ASSERT_EQ(boxes->requests().size(), 1u);
            EXPECT_EQ(boxes->requests()[0].title, "Invoice record not saved");
            // The same message covers text that is no number and a number outside the range, so it
            // names both the limits and the form.
            EXPECT_EQ(boxes->requests()[0].text.toStdString(),
                      std::string("The quantity \"") + c.typed
                          + "\" is not a number from -1000000000 to 1000000000: type it as 12 or 12.5.");
            EXPECT_EQ(editor.cost.getText(), "$30.00") << "no cost is made of a text that is no number";
            EXPECT_EQ(stored(), before);
        }
        else
        {
            EXPECT_TRUE(saved);
            EXPECT_EQ(stored(), c.stored);
        }
    }
}

TEST_F(InvoiceTabTest, EditingARowOpensTheEditorInACallOutAndReloadsAfterwards)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    const auto door = value("SELECT id FROM kelvane.invoice_records WHERE invoice_record_type='door' AND invoices_id="
                            + invoice);

    // The user types a note and saves in the box.
    bool seen = false;
    // Queued before edit_row(), which returns only once the box has closed. The message loop that
    // runs while the box is open calls this, so it acts as the user inside the box.
    juce::MessageManager::callAsync([&seen] {
        auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return;
        for (auto* child : box->getChildren())
            if (auto* row_editor = dynamic_cast<KV::InvoiceRecordEditor*>(child))
            {
                seen = true;
                row_editor->notes.setText("rush", juce::sendNotificationSync);
                // triggerClick() only posts the click; the save runs after this callback has
                // returned.
                row_editor->pbsave.triggerClick();
                return;
            }
        // Reached when the box holds no row editor. Closing it lets edit_row() return, so the test
        // fails on `seen` and does not hang.
        box->exitModalState(0);
    });
    tab.edit_row(0, {200, 200});
    EXPECT_TRUE(seen);
    EXPECT_EQ(value("SELECT additional_notes FROM kelvane.invoice_records WHERE id=" + door), "rush");
    // The note shows in the tab's own rows without an explicit load, so edit_row() must have read
    // them again after the box closed.
    EXPECT_EQ(tab.get_invoice_rows()[0].additional_notes, "rush");
    EXPECT_TRUE(tab.get_invoice_rows()[0].manual_edit);

    // A row that vanished since the load: the failed read is told once and opens nothing.
    run("DELETE FROM kelvane.invoice_records WHERE id=" + door);
    boxes->clear();
    seen = false;
    // The tab still lists the deleted door as row 0, so the Return key asks for a row the database
    // no longer has.
    EXPECT_NO_THROW(tab.returnKeyPressed(0));
    EXPECT_FALSE(seen);
    EXPECT_EQ(boxes->requests().size(), 1u);

    // Read-only: nothing opens.
    editor.set_read_only(true);
    // A way out in case a box does open: edit_row() would otherwise wait in it with nobody to
    // close it. With nothing modal this does nothing.
    juce::MessageManager::callAsync([] {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
    });
    seen = false;
    tab.edit_row(0, {200, 200});
    EXPECT_FALSE(seen);
}

TEST_F(InvoiceTabTest, EveryWriteOfTheTabWaitsForTheSameLockCheckAsTheSave)
{
    make_invoice();
    auto& editor = open();
    auto& tab = editor.invoice_tab;
    // "toggle delete" does nothing without a selection, so without this its case would never get
    // as far as the lock check.
    tab.table.selectRow(0);
    KV::InvoiceTab::menu_answer = [](const juce::PopupMenu&) { return 1; };
    // Everything the tab could write: the invoice and its rows, and the order's history.
    const auto state = [this] {
        // concat_ws() skips NULL columns, so an empty note does not blank out its row. The rows
        // are sorted by id to make two readings comparable, and the history count catches an entry
        // written for a change that was refused.
        return value("SELECT (SELECT string_agg(concat_ws(' ', r.id, r.invoices_id, r.invoice_record_type, "
                     "r.description, r.additional_notes, r.subtotal, r.manual_delete), '|' ORDER BY r.id) FROM "
                     "kelvane.invoice_records r JOIN kelvane.invoices i ON i.id=r.invoices_id WHERE i.orders_id="
                     + order + ") || '/' || (SELECT count(*) FROM kelvane.order_history)");
    };
    // The row editor: a note typed and "save" pressed, then "cancel" for a save that was refused.
    const auto edit_row = [&tab] {
        // Posted first for the same reason as in the row editor's test: edit_row() comes back only
        // when the box is closed.
        juce::MessageManager::callAsync([] {
            auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return;
            for (auto* child : box->getChildren())
                if (auto* row_editor = dynamic_cast<KV::InvoiceRecordEditor*>(child))
                {
                    row_editor->notes.setText("rush", juce::sendNotificationSync);
                    row_editor->pbsave.triggerClick();
                    // Both clicks are posted and handled in this order. A refused save leaves the
                    // box open, and the cancel that follows closes it; without it edit_row() would
                    // not return.
                    row_editor->pbcancel.triggerClick();
                    return;
                }
            box->exitModalState(0);
        });
        tab.edit_row(0, {200, 200});
    };
    struct
    {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"generate invoice", [&] { click(tab, tab.pbgenerate); }},
        {"add record", [&] { click(tab, tab.pbadd); }},
        {"recalculate all", [&] { click(tab, tab.pbrecalc_all); }},
        {"recalculate subtotal", [&] { click(tab, tab.pbrecalc_subtotal); }},
        {"recalculate total", [&] { click(tab, tab.pbrecalc_total); }},
        {"toggle delete", [&] { click(tab, tab.pbtoggle); }},
        {"row editor", edit_row},
        {"remove the invoice", [&] { tab.tab_name_right_clicked(); }},
    };

    // This program's connection lost the lock (renewed) and another program holds it now.
    db->exec("SELECT pg_advisory_unlock_all()", "");
    // A session's advisory lock can be taken by another connection only after its holder has let
    // go, hence the unlock through `db` before this. A result of "t" proves that the lock really
    // changed hands.
    ASSERT_EQ(value("SELECT pg_try_advisory_lock(" + order + ")"), "t");
    run("UPDATE kelvane.orders SET lock_username='bob@saw' WHERE id=" + order);
    // Taken after the lock has moved, and the same for all cases: none of them may change
    // anything, so nothing is reset between them.
    const auto before = state();
    for (const auto& c : cases)
    {
        boxes->clear();
        c.act();
        // Lets posted work run before the result is read, such as the recalculation that follows a
        // toggle as a click of its own. A late write or a second message would otherwise go
        // unnoticed or show up in the next case.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        juce::StringArray titles;
        for (const auto& box : boxes->requests())
        {
            titles.add(box.title);
            EXPECT_TRUE(box.text.contains("now held by bob@saw. Nothing was changed.")) << c.name << ": " << box.text;
        }
        // Comparing the whole list checks the title and also that there was exactly one message.
        EXPECT_EQ(titles, juce::StringArray("Cannot change order #" + juce::String(order) + "!")) << c.name;
        EXPECT_EQ(state(), before) << c.name;
    }

    // Once the other program has let go, the lock is taken back and the tab writes again.
    value("SELECT pg_advisory_unlock(" + order + ")");
    boxes->clear();
    // No reload or reopening comes before this click: the write itself takes the free lock again.
    // The result is the same as for "add record" in an undisturbed editor.
    click(tab, tab.pbadd);
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(stored_rows(), "door Shaker door $30.00|other  $0.00");
}

TEST_F(InvoiceTabTest, ThePrintedPageCarriesTheOrdersPurchaseOrderAndShipping)
{
    make_invoice();
    auto& tab = open().invoice_tab;
    std::ostringstream out;
    // The page goes to any output stream, so it can be checked as text without a file or a
    // printer.
    tab.write_html(out);
    const auto html = out.str();
    EXPECT_NE(html.find("<td>Shaker door</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("\t\t<tr><td>GST number:</td><td>81234 5678 RT0001</td></tr>\n"), std::string::npos) << html;
    // "PO-7" and "Pick up" were stored with the order in SetUp(), not with the invoice, so the
    // page has to fetch them from there. Matching whole lines with tabs and line end also ties
    // each value to its label.
    EXPECT_NE(html.find("\t\t<tr><td>Purchase Order:</td><td>PO-7</td></tr>\n"), std::string::npos) << html;
    EXPECT_NE(html.find("\t\t<tr><td>Shipping:</td><td>Pick up</td></tr>\n"), std::string::npos) << html;
}
