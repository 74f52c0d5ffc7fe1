// The order and status tabs inside order editors over a sample database of each test's own, with its
// lookup caches loaded: cloning, shipping together, linking and unlinking; status changes with the
// order's save and at once, the invoice number, the CRM note and the activity table. Boxes are
// answered through the dialog layer and bubbles recorded, never shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVIdentity.h"
#include "KVLookupCaches.h"
#include "MainComponent.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "VtlException.h"

namespace
{
    /// Records the bubbles shown while it lives.
    class BubbleLog
    {
    public:
        // The recorder captures this object's address, so the log must stay where it was built
        // until its destructor has taken the recorder out again.
        BubbleLog()
        {
            previous = KV::set_bubble_recorder(
                [this](juce::Component&, const juce::String& text) { texts.push_back(text.toStdString()); });
        }
        // Logs have to end in the reverse order of their creation, as scoped objects do, or an
        // outer recorder would be put back too early.
        ~BubbleLog() { KV::set_bubble_recorder(previous); }
        std::vector<std::string> texts;

    private:
        // The recorder that was in place before this one. Keeping it lets a log inside a test take
        // over from the fixture's log for a while and then hand back.
        KV::BubbleRecorder previous;
    };

    /// Lets the messages posted so far (text-editor changes) arrive.
    void pump()
    {
        // Ten rounds of 20 ms, about 200 ms in all, give messages that are posted while others are
        // handled time to arrive as well.
        for (int i = 0; i < 10; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    // Hosts a document area in a window and opens real order editors in it. The tests press
    // buttons by calling a tab's buttonClicked directly, then compare the tab's controls with what
    // the database holds.
    class OrderStatusTabs : public KVTest::CachesDatabaseTest
    {
    protected:
        // The base class goes first because the lookup tables are loaded through its db. The
        // caches must be filled before the first editor is opened, since the tabs build their
        // controls from them.
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
        }

        // The editors are closed while the database is still there, and only then does the base
        // class clean up. Closing moves the remaining documents down, so index 0 is always the
        // next one. Passing false skips the question about unsaved changes.
        void TearDown() override
        {
            while (area.getNumDocuments() > 0)
                area.closeDocument(area.getDocument(0), false);
            CachesDatabaseTest::TearDown();
        }

        // Opens an editor for an existing order, or for a new one when the id is 0. The area takes
        // ownership, so the returned reference is valid only until closeDocument is called for
        // that editor.
        KV::OrderComponent& open(std::uint64_t order_id = 0)
        {
            auto editor = std::make_unique<KV::OrderComponent>(order_id);
            // The reference is taken before the move, because the pointer is empty afterwards.
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        // Inserts an order row directly and returns its id. Both arguments are pasted into the
        // SQL, so text values must bring their own quotes. The application is not involved, so
        // such an order starts without history rows.
        std::uint64_t new_order(const std::string& columns = "", const std::string& values = "")
        {
            return std::stoull(value(columns.empty() ? "INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id"
                                                     : "INSERT INTO kelvane.orders (" + columns + ") VALUES (" + values
                                                           + ") RETURNING id"));
        }

        /// The order's history rows as "event:description", oldest first, joined by "|".
        std::string history(std::uint64_t id)
        {
            return value("SELECT coalesce(string_agg(event || ':' || description, '|' ORDER BY id), '') FROM "
                         "kelvane.order_history WHERE orders_id="
                         + std::to_string(id));
        }

        /// The members of the order's link group, in id order, joined by ","; empty when it has none.
        std::string group_of(std::uint64_t id)
        {
            // An order without a link makes the inner query yield NULL, which matches no row, and
            // coalesce turns that into the empty text. An order may have only one link row, or the
            // inner query would fail.
            return value("SELECT coalesce(string_agg(orders_id::text, ',' ORDER BY orders_id), '') FROM "
                         "kelvane.order_links WHERE link=(SELECT link FROM kelvane.order_links WHERE orders_id="
                         + std::to_string(id) + ")");
        }

        // Reads the captions in button order, so a comparison checks the sorting by id as well as
        // the texts.
        std::vector<std::string> member_captions(KV::OrderTab& tab)
        {
            std::vector<std::string> captions;
            for (const auto& button : tab.member_buttons)
                captions.push_back(button->getButtonText().toStdString());
            return captions;
        }

        // Finds a status toggle by its caption. An unknown caption records a failure and returns
        // the first toggle, because a reference has to refer to something.
        juce::ToggleButton& toggle(KV::StatusTab& tab, const std::string& status)
        {
            for (auto& t : tab.toggles)
                if (t->getButtonText().toStdString() == status)
                    return *t;
            ADD_FAILURE() << "no toggle " << status;
            return *tab.toggles.front();
        }

        // The area is declared after the window that shows it and is therefore destroyed before
        // it.
        KV::test::FocusWindow window;
        KV::MainComponent area;
        // Keeps bubbles off the screen for the whole test; a test that wants to see only its own
        // bubbles puts a second log on top.
        BubbleLog bubbles;
    };

    // Counts the bubbles that are desktop windows of their own; one placed inside another
    // component would not be counted.
    int shown_bubbles()
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::BubbleMessageComponent*>(juce::Desktop::getInstance().getComponent(i)) != nullptr)
                ++count;
        return count;
    }
}

// ---------------------------------------------------------------------------------------------------
// Order tab

TEST_F(OrderStatusTabs, TheOrderTabShowsTheInvoiceNumberAndTheLinkFieldOfAnUnlinkedOrder)
{
    // The first order has no invoice number and the second has one, so the field is seen both
    // empty and filled.
    const auto quote = new_order();
    const auto invoiced = new_order("invoice_number, status", "1234, 'released'");
    auto& editor = open(quote);
    auto& tab = editor.order_tab;
    EXPECT_EQ(tab.invoice_number.getText(), "");
    EXPECT_TRUE(tab.clone_button.isEnabled());
    EXPECT_TRUE(tab.clone_and_ship_button.isEnabled());
    EXPECT_TRUE(tab.linked_caption.isVisible());
    EXPECT_TRUE(tab.order_number.isVisible());
    EXPECT_TRUE(tab.link_button.isVisible());
    // The number field is still empty, so there is nothing to link to yet.
    EXPECT_FALSE(tab.link_button.isEnabled());
    EXPECT_TRUE(tab.member_buttons.empty());
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_FALSE(tab.is_modified());

    // The second editor opens beside the first, and tab still refers to the first one.
    auto& other = open(invoiced);
    EXPECT_EQ(other.order_tab.invoice_number.getText(), "1234");
    EXPECT_EQ(other.order_tab.invoice_number.get_default_text(), "1234") << "shown as saved";
}

// The copy is read from the stored row, not from the editor's fields. Texts with apostrophes and
// SQL in them must arrive as plain text.
TEST_F(OrderStatusTabs, CloningCopiesTheLoadedOrderQuotedWithAndWithoutComments)
{
    run("INSERT INTO kelvane.customers (name) VALUES ('Hale & Sons')");
    const std::string customer = value("SELECT id FROM kelvane.customers WHERE name='Hale & Sons'");
    struct
    {
        const char* comments;  // null for NULL
        const char* expected;  // after "Cloned from order #<id>."
    } cases[] = {
        {nullptr, ""},
        {"it's urgent';DROP TABLE kelvane.orders;--", "\r\nit's urgent';DROP TABLE kelvane.orders;--"},
    };
    for (const auto& c : cases)
    {
        // Dollar quoting hands the comment to the source row untouched, with its apostrophe and
        // semicolon, so any quoting error seen later comes from the clone. The first case leaves
        // both invoice number and comments NULL.
        const auto source = new_order(
            "customers_id, ship_to, purchase_order, credit_terms, start_date, breakout_work_units, "
            "estimated_ship_date, status, invoice_number, comments",
            customer + ", 'O''Brien''s yard', NULL, 'Net 30', '2017-09-25', 2.5, '2017-10-06', 'released', "
                + (c.comments == nullptr ? std::string("NULL, NULL") : "nextval('kelvane.invoice'), "
                                                                             + std::string("$q$") + c.comments + "$q$"));
        // The source gets a link of its own, so that a clone which wrongly copied the link would
        // be noticed below.
        run("INSERT INTO kelvane.order_links (link, orders_id) VALUES (nextval('kelvane.links'), "
            + std::to_string(source) + ")");
        auto& editor = open(source);
        auto& tab = editor.order_tab;
        // Edits not saved yet are not copied.
        editor.customer_tab.shipto.set_text("not saved");

        // This log covers the fixture's for one round, so its list holds just the bubble of this
        // clone.
        BubbleLog bubbles;
        tab.buttonClicked(&tab.clone_button);
        // Ids are handed out in rising order, so the highest one belongs to the clone. If nothing
        // was inserted, it is the source itself and the next check stops the test.
        const auto clone = std::stoull(value("SELECT max(id) FROM kelvane.orders"));
        ASSERT_NE(clone, source);
        const auto ids = std::to_string(clone);
        EXPECT_EQ(bubbles.texts, std::vector<std::string>{"Order has been cloned to #" + ids + "."});
        EXPECT_EQ(value("SELECT comments FROM kelvane.orders WHERE id=" + ids),
                  "Cloned from order #" + std::to_string(source) + "." + c.expected);
        // concat_ws leaves NULLs out, which would shift the parts, so the columns that may be NULL
        // are given a visible substitute: "-" for the purchase order and 0 for the invoice number.
        EXPECT_EQ(value("SELECT concat_ws('/', customers_id, ship_to, coalesce(purchase_order, '-'), credit_terms, "
                        "start_date, breakout_work_units, estimated_ship_date, status, coalesce(invoice_number, 0)) "
                        "FROM kelvane.orders WHERE id="
                        + ids),
                  customer + "/O'Brien's yard/-/Net 30/2017-09-25/2.5/2017-10-06/quote/0")
            << "neither status nor invoice number is copied";
        // The clone has two rows, for its creation and its origin, while the source has one that
        // names the clone.
        EXPECT_EQ(history(clone), "created:order created|cloned:cloned from order #" + std::to_string(source));
        EXPECT_EQ(history(source), "cloned:cloned to order #" + ids);
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_links WHERE orders_id=" + ids), "0")
            << "a plain clone is linked to nothing";
        // Each round closes its editor, so the next one starts with an empty document area.
        area.closeDocument(&editor, false);
    }
}

TEST_F(OrderStatusTabs, CloneAndShipMakesANewGroupOrJoinsTheSourcesGroup)
{
    // Not in a group: a new group of the two.
    const auto alone = new_order();
    {
        auto& editor = open(alone);
        editor.order_tab.buttonClicked(&editor.order_tab.clone_and_ship_button);
        const auto clone = std::stoull(value("SELECT max(id) FROM kelvane.orders"));
        // The clone has the higher id, so it comes second in the group.
        EXPECT_EQ(group_of(alone), std::to_string(alone) + "," + std::to_string(clone));
        // Both orders record the cloning before the linking, and each names the other one.
        EXPECT_EQ(history(alone), "cloned:cloned to order #" + std::to_string(clone) + "|linked:linked to order #"
                                      + std::to_string(clone));
        EXPECT_EQ(history(clone), "created:order created|cloned:cloned from order #" + std::to_string(alone)
                                      + "|linked:linked to order #" + std::to_string(alone));
        // The tab shows the group afresh: the open order's own button unlinks it.
        EXPECT_EQ(member_captions(editor.order_tab),
                  (std::vector<std::string>{"unlink " + std::to_string(alone), std::to_string(clone)}));
        // Once the order is in a group, the number field and the link button give way to the
        // member buttons.
        EXPECT_FALSE(editor.order_tab.order_number.isVisible());
        EXPECT_FALSE(editor.order_tab.link_button.isVisible());
        // The second button starts at 195 and is 25 high, so it ends at 220; the page height of
        // 225 leaves 5 pixels below it.
        EXPECT_EQ(editor.order_tab.member_buttons[1]->getBounds(), juce::Rectangle<int>(30, 195, 150, 25));
        EXPECT_EQ(editor.order_tab.getViewedComponent()->getHeight(), 225);
        area.closeDocument(&editor, false);
    }

    // Already in a group with another order: the clone joins that group.
    const auto first = new_order();
    const auto second = new_order();
    // The group has a fixed link number, so the check for 77 below proves that the clone joined
    // this group and did not get a new one.
    run("INSERT INTO kelvane.order_links (link, orders_id) VALUES (77, " + std::to_string(first) + "), (77, "
        + std::to_string(second) + ")");
    auto& editor = open(second);
    ASSERT_EQ(editor.order_tab.member_buttons.size(), 2u);
    editor.order_tab.buttonClicked(&editor.order_tab.clone_and_ship_button);
    const auto clone = std::stoull(value("SELECT max(id) FROM kelvane.orders"));
    // The group is looked up through the member that is not open, which shows that the existing
    // links were left in place.
    EXPECT_EQ(group_of(first), std::to_string(first) + "," + std::to_string(second) + "," + std::to_string(clone));
    EXPECT_EQ(value("SELECT link FROM kelvane.order_links WHERE orders_id=" + std::to_string(clone)), "77");
    EXPECT_EQ(editor.order_tab.member_buttons.size(), 3u);
}

// The button is enabled only for the exact number of another order that exists. The order's own
// number, an unknown one, and a number with a trailing blank all leave it disabled.
TEST_F(OrderStatusTabs, TheLinkButtonFollowsEveryKeystrokeAndOnlyAcceptsAnotherExistingOrder)
{
    const auto own = new_order();
    const auto other = new_order();
    auto& editor = open(own);
    auto& tab = editor.order_tab;
    editor.notebook.setCurrentTabIndex(0);
    struct
    {
        std::string text;
        bool enabled;
    } cases[] = {
        {std::to_string(other), true}, {"12a", false},           {"", false},
        {std::to_string(own), false},  {"987654", false},        {std::to_string(other) + " ", false},
    };
    for (const auto& c : cases)
    {
        tab.order_number.set_text(juce::String(c.text));
        EXPECT_EQ(tab.link_button.isEnabled(), c.enabled) << "'" << c.text << "'";
    }

    // Typing into the open editor: every keystroke is checked.
    tab.order_number.set_text("");
    tab.order_number.showEditor();
    auto* text_editor = tab.order_number.getCurrentTextEditor();
    ASSERT_NE(text_editor, nullptr);
    const std::string digits = std::to_string(other);
    // For order 12 the loop types "1" and then "12", and the button may come on only with the last
    // digit. This relies on no shorter prefix being the number of some other order.
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // Passing true makes the editor report the change. The report is posted as a message, so
        // the button is up to date only after pump.
        text_editor->setText(juce::String(digits.substr(0, i + 1)), true);
        pump();
        EXPECT_EQ(tab.link_button.isEnabled(), i + 1 == digits.size()) << digits.substr(0, i + 1);
    }
    // One more character after a valid number has to disable the button again.
    text_editor->insertTextAtCaret("x");
    pump();
    EXPECT_FALSE(tab.link_button.isEnabled());
    // Passing true discards what was typed, so the field is left as it was before the editor
    // opened.
    tab.order_number.hideEditor(true);
}

// Neither of the first two orders has a group, so linking them makes one. The third order is then
// linked to a member of that group and joins it.
TEST_F(OrderStatusTabs, LinkingJoinsTheOtherOrdersGroupOrMakesANewOneOfTheTwo)
{
    const auto a = new_order();
    const auto b = new_order();
    const auto c = new_order();
    {
        auto& editor = open(a);
        editor.order_tab.order_number.set_text(juce::String(b));
        ASSERT_TRUE(editor.order_tab.link_button.isEnabled());
        editor.order_tab.buttonClicked(&editor.order_tab.link_button);
        EXPECT_EQ(group_of(a), std::to_string(a) + "," + std::to_string(b));
        EXPECT_EQ(history(a), "linked:linked to order #" + std::to_string(b));
        EXPECT_EQ(history(b), "linked:linked to order #" + std::to_string(a));
        // The tab is rebuilt after linking, and the open order's own button now offers to unlink
        // it.
        EXPECT_EQ(member_captions(editor.order_tab),
                  (std::vector<std::string>{"unlink " + std::to_string(a), std::to_string(b)}));
        area.closeDocument(&editor, false);
    }
    auto& editor = open(c);
    editor.order_tab.order_number.set_text(juce::String(b));
    editor.order_tab.buttonClicked(&editor.order_tab.link_button);
    EXPECT_EQ(group_of(c), std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    // A single link number for all rows proves that no second group was made.
    EXPECT_EQ(value("SELECT count(DISTINCT link) FROM kelvane.order_links"), "1");
    // The history names only the order that was typed in, although the new member is now grouped
    // with both others.
    EXPECT_EQ(history(c), "linked:linked to order #" + std::to_string(b));
}

// The question comes only while other orders are in the group. Either way the remaining members
// keep their link.
TEST_F(OrderStatusTabs, UnlinkingAsksWhileOthersAreLinkedAndLeavesThemLinked)
{
    const auto a = new_order();
    const auto b = new_order();
    const auto c = new_order();
    run("INSERT INTO kelvane.order_links (link, orders_id) VALUES (5, " + std::to_string(a) + "), (5, "
        + std::to_string(b) + "), (5, " + std::to_string(c) + ")");
    auto& editor = open(b);
    auto& tab = editor.order_tab;
    // The buttons are sorted by id, so the open order, created second, has its unlink button at
    // index 1.
    ASSERT_EQ(member_captions(tab), (std::vector<std::string>{std::to_string(a), "unlink " + std::to_string(b),
                                                              std::to_string(c)}));
    {
        // The responder answers with the index of a button: 1 is "Cancel" here and 0 is "Yes"
        // further down.
        KV::ScopedBoxResponder answers(1);  // "Cancel"
        tab.buttonClicked(tab.member_buttons[1].get());
        const auto requests = answers.requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& box = requests[0];
        EXPECT_EQ(box.title.toStdString(), "Unlink order #" + std::to_string(b));
        EXPECT_EQ(box.text.toStdString(), "Unlink order #" + std::to_string(b) + "?");
        EXPECT_EQ(box.buttons, juce::StringArray({"Yes", "Cancel"}));
        EXPECT_EQ(box.icon, KV::BoxIcon::question);
    }
    // After "Cancel" the database must still hold all three members.
    EXPECT_EQ(group_of(b), std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
    EXPECT_EQ(tab.member_buttons.size(), 3u) << "shown afresh all the same";
    {
        KV::ScopedBoxResponder answers(0);  // "Yes"
        // The button is fetched from the tab again, because the tab made new ones after the
        // cancelled question and a kept pointer would no longer be valid.
        tab.buttonClicked(tab.member_buttons[1].get());
    }
    EXPECT_EQ(group_of(b), "");
    EXPECT_EQ(group_of(a), std::to_string(a) + "," + std::to_string(c));
    EXPECT_EQ(history(b), "linked:unlinked order");
    // An order without a group shows no member buttons, and the field for linking it comes back.
    EXPECT_TRUE(tab.member_buttons.empty());
    EXPECT_TRUE(tab.order_number.isVisible());
    area.closeDocument(&editor, false);

    // The last member left is asked nothing.
    run("DELETE FROM kelvane.order_links WHERE orders_id=" + std::to_string(c));
    // Only this order is left in the group, so its tab shows just its own unlink button.
    auto& last = open(a);
    ASSERT_EQ(last.order_tab.member_buttons.size(), 1u);
    // Earlier requests are dropped, so the empty list below speaks for this click alone.
    boxes->clear();
    last.order_tab.buttonClicked(last.order_tab.member_buttons[0].get());
    EXPECT_TRUE(boxes->requests().empty());
    // The order's own link row goes too, so no group of one is left behind.
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_links"), "0");
}

TEST_F(OrderStatusTabs, AMemberButtonOpensItsOrderWhateverItsNumber)
{
    // Small numbers as well as large ones: the button clicked decides, not its caption.
    for (const std::uint64_t other : {std::uint64_t{3}, std::uint64_t{12345}})
    {
        const auto own = new_order();
        // The id is given explicitly and does not come from the sequence, so it must be one that
        // new_order has not handed out.
        run("INSERT INTO kelvane.orders (id) VALUES (" + std::to_string(other) + ")");
        run("INSERT INTO kelvane.order_links (link, orders_id) VALUES (9, " + std::to_string(own) + "), (9, "
            + std::to_string(other) + ")");
        auto& editor = open(own);
        ASSERT_EQ(area.getNumDocuments(), 1);
        auto& tab = editor.order_tab;
        juce::TextButton* button = nullptr;
        // The open order's own button reads "unlink" before its number, so only the other member's
        // button can match the bare number.
        for (auto& b : tab.member_buttons)
            if (b->getButtonText() == juce::String(other))
                button = b.get();
        ASSERT_NE(button, nullptr) << other;
        EXPECT_EQ(button->getTooltip().toStdString(), "Click to open order #" + std::to_string(other) + ".");
        tab.buttonClicked(button);
        ASSERT_EQ(area.getNumDocuments(), 2) << other;
        EXPECT_EQ(area.getDocument(1)->getName().toStdString(), "#" + std::to_string(other));
        // The group is listed in numeric order, and the other id may be below or above the open
        // order's, so the expected text sorts the two.
        EXPECT_EQ(group_of(own), std::to_string(std::min(own, other)) + "," + std::to_string(std::max(own, other)))
            << "opening changes no link";

        // A second click brings the open order forward instead of opening it twice.
        area.setActiveDocument(&editor);
        // The buttons are sorted by id, so the other order is at index 1 when its number is the
        // larger one and at index 0 otherwise.
        tab.buttonClicked(tab.member_buttons[own < other ? 1 : 0].get());
        EXPECT_EQ(area.getNumDocuments(), 2);
        EXPECT_EQ(area.getActiveDocument(), area.getDocument(1));
        while (area.getNumDocuments() > 0)
            area.closeDocument(area.getDocument(0), false);
        // Both rounds use link 9, so the rows are removed or the next group would include this
        // round's orders.
        run("DELETE FROM kelvane.order_links");
    }
}

// ---------------------------------------------------------------------------------------------------
// Status tab

TEST_F(OrderStatusTabs, TheStatusTabLaysOutOneToggleForEveryStatusValue)
{
    // Opened without an id, the editor shows an order that has no row yet.
    auto& tab = open().status_tab;
    ASSERT_EQ(tab.toggles.size(), KV::status_types.size());
    ASSERT_EQ(tab.toggles.size(), 14u);
    EXPECT_TRUE(tab.toggles[0]->getToggleState()) << "the first value is on in a new order";
    EXPECT_EQ(tab.toggles[0]->getButtonText(), "quote");
    // The toggles stand five to a row, 145 pixels apart across and 25 down. Toggle 5 begins the
    // second row at 120, 150. Toggle 13 is the fourth in the third row: 120 + 3 × 145 = 555, at
    // 175.
    EXPECT_EQ(tab.toggles[5]->getBounds(), juce::Rectangle<int>(120, 150, 140, 20));
    EXPECT_EQ(tab.toggles[13]->getBounds(), juce::Rectangle<int>(555, 175, 140, 20));
    EXPECT_EQ(tab.update_now.getBounds(), juce::Rectangle<int>(120, 200, 140, 25));
    // The button above starts at 200 and is 25 high, and a gap of 5 puts the table at 230.
    EXPECT_EQ(tab.table.getY(), 230);
    EXPECT_EQ(tab.refresh.getRight(), tab.table.getRight());
    EXPECT_EQ(tab.refresh.getY(), tab.table.getBottom() + 5);
    // Both buttons act on a stored order, so they stay disabled until the first save has given it
    // an id.
    EXPECT_FALSE(tab.update_now.isEnabled());
    EXPECT_FALSE(tab.refresh.isEnabled());
    EXPECT_EQ(tab.status_ef.getText(), "");
    EXPECT_EQ(tab.table.getHeader().getNumColumns(true), 5) << "the address column is hidden";
    // The old status is empty because nothing has been saved, which is how a first save can tell
    // an initial status from a change.
    EXPECT_EQ(tab.get_old_and_new_status(), std::make_pair(std::string(), std::string("quote")));
}

// On the page of a main window of 800 × 600 the status tab scrolls as the other tabs do: its right
// column of toggles, the end of its comment field and its "Refresh" button can each be scrolled into
// view.
TEST_F(OrderStatusTabs, OnASmallPageEveryPartOfTheStatusTabCanBeScrolledIntoView)
{
    area.setBounds(0, 0, 780, 440);
    auto& editor = open();
    auto& tab = editor.status_tab;
    editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf("status"));
    pump();
    // On a larger page everything would be visible without scrolling and the checks below would
    // prove nothing.
    ASSERT_LT(tab.getWidth(), 850) << "the page is smaller than the tab";
    std::vector<std::pair<std::string, juce::Component*>> parts{{"the comment field", &tab.comment_ef},
                                                                  {"Refresh", &tab.refresh},
                                                                  {"machine panels", &toggle(tab, "machine panels")},
                                                                  {"spray", &toggle(tab, "spray")}};
    for (auto& t : tab.toggles)
        parts.emplace_back(t->getButtonText().toStdString(), t.get());
    for (const auto& [name, part] : parts)
    {
        // The bounds are relative to a part's own parent, so they are converted to the canvas,
        // whose coordinates the view position uses.
        const auto place = tab.get_canvas().getLocalArea(part->getParentComponent(), part->getBounds());
        // Scrolls just far enough to bring the part's right and bottom edges into view. A right
        // edge at 695 in a view 600 wide gives a position of 95, and a part that already fits
        // gives 0. The viewport cannot scroll past its canvas, so a canvas that is too small fails
        // the check.
        tab.setViewPosition(std::max(0, place.getRight() - tab.getViewWidth()),
                            std::max(0, place.getBottom() - tab.getViewHeight()));
        EXPECT_TRUE(tab.getViewArea().contains(place))
            << name << " at " << place.toString() << ", the view " << tab.getViewArea().toString();
    }
    // A large page is filled, without a scroll bar.
    area.setBounds(0, 0, 1000, 600);
    pump();
    EXPECT_EQ(tab.get_canvas().getWidth(), tab.getWidth());
    EXPECT_EQ(tab.get_canvas().getHeight(), tab.getHeight());
    // The layout follows the page height and keeps 5 pixels free below "Refresh".
    EXPECT_EQ(tab.refresh.getBottom(), tab.getHeight() - 5);
}

// A first save writes three history rows: creation, initial status and save. The order is still a
// quote, so it gets no invoice number.
TEST_F(OrderStatusTabs, ANewOrdersFirstSaveRecordsItsInitialStatus)
{
    auto& editor = open();
    ASSERT_TRUE(editor.save());
    const auto id = editor.get_order_id();
    EXPECT_EQ(history(id), "created:order created|status:initial order status set to 'quote'|saved:order saved");
    EXPECT_EQ(value("SELECT status FROM kelvane.orders WHERE id=" + std::to_string(id)), "quote");
    EXPECT_EQ(value("SELECT invoice_number IS NULL FROM kelvane.orders WHERE id=" + std::to_string(id)), "t");
    EXPECT_EQ(editor.status_tab.status_ef.getText(), "quote");
    EXPECT_TRUE(editor.status_tab.update_now.isEnabled());
    EXPECT_TRUE(editor.status_tab.is_needing_attention()) << "a quote without a comment";
}

// Two independent rules are checked. A status row is written only when the chosen status differs
// from the stored one. An invoice number is drawn when the saved status is past quote and the
// order has none yet, so the last case draws one without any status change.
TEST_F(OrderStatusTabs, SavingAStatusChangeRecordsItAndDrawsTheInvoiceNumberOnlyWhenDue)
{
    struct
    {
        const char* status;
        const char* invoice_number;  // "NULL" for none
        const char* chosen;          // the toggle switched on before the save
        const char* comment;
        const char* expected_history;  // with "#N" for the next invoice number
        bool draws_invoice;
    } cases[] = {
        {"quote", "NULL", "released", "", "status:status modified from 'quote' to 'released'|status:order has been assigned invoice #N|saved:order saved", true},
        {"quote", "NULL", "confirmed", "rush", "status:status modified from 'quote' to 'confirmed'|status:order has been assigned invoice #N|saved:order saved", true},
        {"confirmed", "4711", "shipped", "", "status:status modified from 'confirmed' to 'shipped'|saved:order saved", false},
        {"quote", "NULL", "quote", "call first", "saved:order saved", false},
        {"released", "4712", "released", "ok", "saved:order saved", false},
        // An order past quote that never got its number gets it with its next save.
        {"released", "NULL", "released", "", "status:order has been assigned invoice #N|saved:order saved", true},
    };
    for (const auto& c : cases)
    {
        // The last change is put three days back, so the check against one hour ago can tell
        // whether the save moved it.
        const auto id = new_order("status, invoice_number, status_changed",
                                  std::string("'") + c.status + "', " + c.invoice_number + ", NOW() - interval '3 days'");
        const auto ids = std::to_string(id);
        auto& editor = open(id);
        auto& tab = editor.status_tab;
        EXPECT_FALSE(tab.is_modified()) << c.status;
        // The notification lets the tab react as it would to a click. Choosing the status that is
        // already on must leave the tab unmodified.
        toggle(tab, c.chosen).setToggleState(true, juce::sendNotification);
        EXPECT_EQ(tab.is_modified(), std::string(c.chosen) != c.status) << c.chosen;
        tab.comment_ef.set_text(c.comment);
        // Looks ahead without using up a number, as nextval would. A sequence not yet used hands
        // out last_value itself, a used one last_value + 1: after 1000 comes 1001. It must be read
        // before the save.
        const std::string next =
            value("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM kelvane.invoice");
        ASSERT_TRUE(editor.save());

        std::string expected = c.expected_history;
        // Cases that draw no number have no "#N", and their expected text stays as it is.
        if (const auto at = expected.find("#N"); at != std::string::npos)
            expected.replace(at, 2, "#" + next);
        EXPECT_EQ(history(id), expected) << c.status << " -> " << c.chosen;
        EXPECT_EQ(value("SELECT status FROM kelvane.orders WHERE id=" + ids), c.chosen);
        // The substitute shows that an empty comment is stored as an empty text and not as NULL.
        EXPECT_EQ(value("SELECT coalesce(status_comment, '<null>') FROM kelvane.orders WHERE id=" + ids), c.comment);
        EXPECT_EQ(value("SELECT status_changed > NOW() - interval '1 hour' FROM kelvane.orders WHERE id=" + ids),
                  std::string(c.chosen) != c.status ? "t" : "f")
            << c.status << " -> " << c.chosen;
        const std::string invoice = value("SELECT coalesce(invoice_number::text, '') FROM kelvane.orders WHERE id=" + ids);
        // Without a draw the order keeps the number it had, and a NULL one reads back as the empty
        // text.
        EXPECT_EQ(invoice, c.draws_invoice ? next : (std::string(c.invoice_number) == "NULL" ? "" : c.invoice_number));
        EXPECT_EQ(editor.order_tab.invoice_number.getText().toStdString(), invoice) << "the reload shows it";
        EXPECT_EQ(tab.status_ef.getText(), c.chosen);

        // The table lists the status rows but not the invoice number's.
        int status_rows = 0;
        // Column 6 is the description, and no row in it may mention the invoice, although the
        // history stores that row under the "status" event too.
        for (int row = 0; row < tab.getNumRows(); ++row)
        {
            EXPECT_EQ(tab.cell_text(row, 6).find("invoice"), std::string::npos) << tab.cell_text(row, 6);
            ++status_rows;
        }
        // new_order writes no history, so the one possible row is the change made by this save.
        EXPECT_EQ(status_rows, std::string(c.chosen) != c.status ? 1 : 0) << c.status << " -> " << c.chosen;
        area.closeDocument(&editor, false);
    }
}

TEST_F(OrderStatusTabs, SetStatusNowWritesAtOnceEvenWhenTheStatusStays)
{
    const auto id = new_order("status, status_changed, status_comment", "'released', NOW() - interval '3 days', 'old'");
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    auto& tab = editor.status_tab;
    EXPECT_FALSE(tab.is_needing_attention());
    tab.comment_ef.set_text("not yet");
    // The stored status is set again: it gets a history row and a new change time although its
    // value stays the same. The comment and the invoice number are left for the save.
    tab.buttonClicked(&tab.update_now);
    EXPECT_EQ(history(id), "status:status re-set to 'released'");
    EXPECT_EQ(value("SELECT status_changed > NOW() - interval '1 hour' FROM kelvane.orders WHERE id=" + ids), "t");
    EXPECT_EQ(value("SELECT status_comment FROM kelvane.orders WHERE id=" + ids), "old") << "the comment waits";
    EXPECT_EQ(value("SELECT invoice_number IS NULL FROM kelvane.orders WHERE id=" + ids), "t")
        << "the number waits for the save";
    ASSERT_EQ(tab.getNumRows(), 1);
    EXPECT_EQ(tab.cell_text(0, 6), "status re-set to 'released'");
    // Column 4 shows the program version that wrote the row, with a "v" in front.
    EXPECT_EQ(tab.cell_text(0, 4), "v" + KV::get_version());

    // A new status at once; the next save records no second change.
    toggle(tab, "assembly").setToggleState(true, juce::sendNotification);
    tab.buttonClicked(&tab.update_now);
    EXPECT_EQ(tab.status_ef.getText(), "assembly");
    // The new status is already stored, so this save finds no change of status. It adds only the
    // invoice row and its own row.
    ASSERT_TRUE(editor.save());
    // Read after the save, last_value is the number just drawn, so nothing is added to it here.
    const std::string next_invoice = value("SELECT last_value FROM kelvane.invoice");
    EXPECT_EQ(history(id), "status:status re-set to 'released'|status:status modified from 'released' to "
                           "'assembly'|status:order has been assigned invoice #"
                               + next_invoice + "|saved:order saved");
    EXPECT_EQ(value("SELECT status_comment FROM kelvane.orders WHERE id=" + ids), "not yet");
}

TEST_F(OrderStatusTabs, TheWritesThatActAtOnceWaitForTheSameLockCheckAsTheSave)
{
    // The order is past quote and, through the link below, in a group with a third order, so each
    // of the five writes has something to act on.
    const auto a = new_order("status", "'released'");
    const auto b = new_order();
    const auto c = new_order();
    const auto as = std::to_string(a);
    run("INSERT INTO kelvane.order_links (link, orders_id) VALUES (9, " + as + "), (9, " + std::to_string(c) + ")");
    auto& editor = open(a);
    auto& order_tab = editor.order_tab;
    auto& status_tab = editor.status_tab;
    // Everything these writes could touch: orders, history, links and the open order's status.
    const auto state = [&] {
        return value("SELECT (SELECT count(*) FROM kelvane.orders) || '/' || (SELECT count(*) FROM "
                     "kelvane.order_history) || '/' || (SELECT coalesce(string_agg(link || ':' || orders_id, ',' "
                     "ORDER BY orders_id), '') FROM kelvane.order_links) || '/' || (SELECT status || ' ' || "
                     "coalesce(status_changed::text, '-') FROM kelvane.orders WHERE id=" + as + ")");
    };
    // The actions are functions, so each one looks up its button when it runs and not when the
    // table is built.
    struct
    {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Set status now!", [&] { status_tab.buttonClicked(&status_tab.update_now); }},
        {"clone", [&] { order_tab.buttonClicked(&order_tab.clone_button); }},
        {"clone and ship", [&] { order_tab.buttonClicked(&order_tab.clone_and_ship_button); }},
        {"link",
         [&] {
             order_tab.order_number.set_text(juce::String(b));
             order_tab.buttonClicked(&order_tab.link_button);
         }},
        {"unlink", [&] { order_tab.buttonClicked(order_tab.member_buttons[0].get()); }},
    };

    // This program's connection lost the lock (renewed) and another program holds it now.
    db->exec("SELECT pg_advisory_unlock_all()", "");
    // Advisory locks belong to a connection. The program's own connection has just given up its
    // locks, and the test's connection takes this one and keeps it, playing the other program.
    ASSERT_EQ(value("SELECT pg_try_advisory_lock(" + as + ")"), "t");
    run("UPDATE kelvane.orders SET lock_username='bob@saw' WHERE id=" + as);
    const auto before = state();
    for (const auto& w : cases)
    {
        // A refused write must leave the group shown as it was, and the unlink case relies on
        // button 0 being there.
        ASSERT_EQ(order_tab.member_buttons.size(), 2u) << w.name;
        KV::ScopedBoxResponder answers(0);  // "Yes" to unlinking
        w.act();
        juce::StringArray titles;
        // Unlinking also asks its own question, so only the refusals are collected. The comparison
        // below then demands exactly one for each action.
        for (const auto& box : answers.requests())
            if (box.title.startsWith("Cannot"))
            {
                titles.add(box.title);
                EXPECT_TRUE(box.text.contains("now held by bob@saw. Nothing was changed.")) << w.name << ": " << box.text;
            }
        EXPECT_EQ(titles, juce::StringArray("Cannot change order #" + juce::String(as) + "!")) << w.name;
        EXPECT_EQ(state(), before) << w.name;
    }

    // Free again, but saved by another program meanwhile: refused too, with the line that says so.
    run("UPDATE kelvane.orders SET last_updated=NOW(), revision=revision+1 WHERE id=" + as);
    // The lock is given back on the connection that took it, so what is left to refuse the write
    // is the changed revision.
    value("SELECT pg_advisory_unlock(" + as + ")");
    boxes->clear();
    status_tab.buttonClicked(&status_tab.update_now);
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_TRUE(boxes->requests()[0].text.contains("The order was changed by another program meanwhile."))
        << boxes->requests()[0].text;
    // The earlier snapshot still applies, because nothing since then has changed what it covers.
    EXPECT_EQ(state(), before);
}

// Rows come from two tables, barcode scans and status history, and are sorted together by time.
TEST_F(OrderStatusTabs, TheActivityTableMergesScansNewestFirstAndKeepsAScanByAnUnknownEmployee)
{
    const auto id = new_order();
    const auto ids = std::to_string(id);
    // Employee 501 exists and 999, used by the newer scan, does not. That scan must still be
    // listed, only without a name.
    run("INSERT INTO kelvane.employees (id, first_name, last_name) VALUES (501, 'Ada', 'Plane')");
    const std::string station = value("SELECT id FROM kelvane.stations WHERE status='assembly' LIMIT 1");
    const std::string station_name = value("SELECT name FROM kelvane.stations WHERE id=" + station);
    run("INSERT INTO kelvane.barcode_scans (orders_id, scan_time, employee_id, station_id, ip_address) VALUES (" + ids
        + ", NOW() - interval '2 days', 501, " + station + ", '10.0.0.7'), (" + ids
        + ", NOW() - interval '1 day 1 minute', 999, "
        + station + ", '10.0.0.8')");
    run("INSERT INTO kelvane.order_history (orders_id, username, version, event, description, event_timestamp) VALUES ("
        + ids + ", 'bob@desk', '7.0.1-2382', 'status', 'status modified from ''quote'' to ''released''', NOW() - "
                "interval '3 days'), ("
        + ids + ", 'bob@desk', '7.0.1-2382', 'status', 'order has been assigned invoice #1001', NOW() - interval '3 days')");
    auto& tab = open(id).status_tab;
    // Four rows were inserted, and the one about the invoice number is left out.
    ASSERT_EQ(tab.getNumRows(), 3);
    // Newest first: the unknown employee's scan, the known one's, the status row.
    EXPECT_EQ(tab.cell_text(0, 3), " ") << "two missing name parts leave one blank";
    EXPECT_EQ(tab.cell_text(0, 4), station_name);
    EXPECT_EQ(tab.cell_text(0, 5), "10.0.0.8");
    EXPECT_EQ(tab.cell_text(0, 6), "assembly");
    // An age just over one day is still given in hours.
    EXPECT_EQ(tab.cell_text(0, 2), "24 hours ago");
    EXPECT_EQ(tab.cell_text(1, 3), "Ada Plane");
    EXPECT_EQ(tab.cell_text(2, 3), "bob@desk");
    EXPECT_EQ(tab.cell_text(2, 4), "v7.0.1-2382");
    EXPECT_EQ(tab.cell_text(2, 6), "status modified from 'quote' to 'released'");
    // Database times carry fractions of a second; the shown time must not.
    EXPECT_EQ(tab.cell_text(0, 1).find('.'), std::string::npos) << tab.cell_text(0, 1);

    // "Refresh" reads the activity again, and only that.
    run("INSERT INTO kelvane.barcode_scans (orders_id, employee_id, station_id) VALUES (" + ids + ", 501, " + station + ")");
    // The new scan gives no time of its own and is the latest, so it appears as row 0 and pushes
    // the others down.
    tab.buttonClicked(&tab.refresh);
    EXPECT_EQ(tab.getNumRows(), 4);
    EXPECT_EQ(tab.cell_text(0, 3), "Ada Plane");
    EXPECT_FALSE(tab.is_modified()) << "reading again changes nothing";
}

TEST_F(OrderStatusTabs, AnOrderWithoutAChangeTimeLoadsWithoutOne)
{
    // The column normally refuses NULL, so the rule is lifted for this test's own database before
    // the order is inserted.
    run("ALTER TABLE kelvane.orders ALTER COLUMN status_changed DROP NOT NULL");
    const auto id = new_order("status_changed, status_comment", "NULL, 'check the glass'");
    auto& editor = open(id);
    // A missing time is shown as an empty field, not as some default date.
    EXPECT_EQ(editor.status_tab.status_change_ef.getText(), "");
    EXPECT_EQ(editor.status_tab.status_ef.getText(), "quote");
    EXPECT_FALSE(editor.status_tab.is_needing_attention()) << "a comment clears the attention of a quote";
}

TEST_F(OrderStatusTabs, TheCrmNoteIsSentOnlyOnceTheSaveHasCommitted)
{
    // The setting is global, so it stays on for whatever runs next until it is switched off
    // further down.
    KV::highrise_settings.publish_state_changes = true;
    const auto id = new_order("highrise_deal_id", "8800");
    const auto ids = std::to_string(id);
    auto& editor = open(id);
    // The stored status is read at the moment a note is sent. The test's connection sees only
    // committed data, so a note sent too early would record the old status.
    struct Sent
    {
        std::uint64_t deal;
        std::string text;
        std::string stored_status;
    };
    std::vector<Sent> sent;
    editor.status_tab.note_sender = [this, &sent, &ids](std::uint64_t deal, const std::string& text) {
        sent.push_back({deal, text, value("SELECT status FROM kelvane.orders WHERE id=" + ids)});
    };

    // A save that rolls back sends nothing, and the next one sends only its own note.
    run("CREATE FUNCTION kelvane.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; "
        "END $$; CREATE TRIGGER refuse BEFORE INSERT ON kelvane.order_history FOR EACH ROW WHEN (NEW.event = "
        "'saved') EXECUTE FUNCTION kelvane.refuse()");
    // The history row of the save itself is what the trigger refuses, so the status change made in
    // the same transaction is undone with it.
    toggle(editor.status_tab, "released").setToggleState(true, juce::sendNotification);
    // save() reports true here as well, so what shows the rollback is the unchanged status and the
    // missing note below.
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(value("SELECT status FROM kelvane.orders WHERE id=" + ids), "quote");

    run("DROP TRIGGER refuse ON kelvane.order_history");
    // The toggle is still on "released", so this save makes the same change again. Exactly one
    // note must follow; one left over from the failed save would make it two.
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].deal, 8800u);
    EXPECT_EQ(sent[0].text, "Order status changed from \"quote\" to \"released\".");
    EXPECT_EQ(sent[0].stored_status, "released") << "sent after the commit";

    // No change, no note; with the setting off, none either.
    ASSERT_TRUE(editor.save());
    // The count stays at one, because the status did not change in this save.
    EXPECT_EQ(sent.size(), 1u);
    KV::highrise_settings.publish_state_changes = false;
    toggle(editor.status_tab, "assembly").setToggleState(true, juce::sendNotification);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(sent.size(), 1u);
    // The status is still saved as usual; the setting affects only the note.
    EXPECT_EQ(value("SELECT status FROM kelvane.orders WHERE id=" + ids), "assembly");
}

TEST_F(OrderStatusTabs, PicturesOfBothTabsStayInTheBuildFolder)
{
    const auto id = new_order("status, invoice_number, status_comment", "'assembly', 1002, 'Glass comes Friday.'");
    const auto other = new_order();
    run("INSERT INTO kelvane.order_links (link, orders_id) VALUES (3, " + std::to_string(id) + "), (3, "
        + std::to_string(other) + ")");
    run("INSERT INTO kelvane.barcode_scans (orders_id, employee_id, station_id) SELECT " + std::to_string(id)
        + ", 1, id FROM kelvane.stations WHERE status <= 'assembly'");
    auto& editor = open(id);
    for (auto* tab : {static_cast<KV::BaseTab*>(&editor.order_tab), static_cast<KV::BaseTab*>(&editor.status_tab)})
    {
        // The tab is brought to the front first, because the snapshot paints the editor with the
        // page it currently shows.
        editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf(tab->get_tab_name()));
        const auto shot = editor.createComponentSnapshot(editor.getLocalBounds());
        ASSERT_TRUE(shot.isValid());
        juce::File file(juce::String(STATUS_TAB_SHOT_DIR) + "/" + tab->get_tab_name() + "_tab.png");
        // An output stream on an existing file appends to it, so the picture of an earlier run is
        // deleted first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    }
}

TEST_F(OrderStatusTabs, TheCloneBubbleGoesWithItsEditorEvenFromATabNotShown)
{
    const auto id = new_order();
    auto& editor = open(id);
    // Only the difference is checked, so bubbles already on the desktop do not matter.
    const int before = shown_bubbles();
    {
        // Shown for real this time.
        const auto recorder = KV::set_bubble_recorder({});
        editor.notebook.setCurrentTabIndex(0);
        editor.order_tab.buttonClicked(&editor.order_tab.clone_button);
        KV::set_bubble_recorder(recorder);
    }
    EXPECT_EQ(shown_bubbles(), before + 1);
    // Another page is brought to the front, so the tab that showed the bubble is hidden when its
    // editor closes. The bubble is a window of its own and would otherwise stay behind.
    editor.notebook.setCurrentTabIndex(1);
    area.closeDocument(&editor, false);
    EXPECT_EQ(shown_bubbles(), before);
}
