// The plywood tab inside a real order editor: a group and a row typed with keys as a user does, codes
// after the length, a save that keeps them; stored lines merged on load and written back unchanged;
// the invoice rows of a whole order; and a picture of the tab with an open detail editor.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ProductTestSupport.h"
#include "DoorOrderFixture.h"
#include "KVLookupCaches.h"
#include "PlywoodDetailComponent.h"
#include "PlywoodGroup.h"
#include "PlywoodRow.h"
#include "WidthTypeEditor.h"
#include "Inches.h"

using namespace KV;
using KVTest::find_child;
using KVTest::on_each_call_out;

namespace
{
    using product_test::ctrl;
    using product_test::inch;

    using product_test::key;
    using product_test::run_messages;

    /// Types `text` into the open editor of `field` as key presses.
    void type_into(juce::TextEditor& field, const std::string& text)
    {
        // The peer is asked for again for each character, since a key press can move the focus or
        // close the window. With focus the key takes the window's normal route; without it, it
        // goes straight to the field, so typing does not depend on the desktop granting focus.
        for (char c : text)
            if (auto* peer = field.getPeer(); peer != nullptr && field.hasKeyboardFocus(false))
                peer->handleKeyPress(key(c));
            else
                field.keyPressed(key(c));
    }

    class PlywoodOrder : public KVTest::DoorOrderTest
    {
    protected:
        // The tab is found by its title, so renaming it breaks these tests. Messages are run
        // before returning so that work queued by the tab change is done when the caller looks.
        OrderComponent& open_plywood_tab()
        {
            auto& editor = open();
            editor.notebook.setCurrentTabIndex(editor.notebook.getTabNames().indexOf("plywood"));
            run_messages();
            return editor;
        }

        // Keys go to the window, not to a chosen field, so whatever has the focus receives them.
        // Running messages after each one lets an editor opened by one key be ready for the next.
        void type(const std::string& text)
        {
            for (char c : text)
            {
                window.press(key(c));
                run_messages();
            }
        }

        /// The order's stored lines and details, in a fixed order, after the header's defaults.
        std::string census()
        {
            // Each line reads quantity:type:width x length:details, with "-" where no detail row
            // exists; without the coalesce the NULL would drop the whole line from the aggregate.
            // Sorting by content, with the detail id last, makes texts comparable across saves
            // that give lines new ids. The type sorts in its enum's order, which puts 5/8" ahead
            // of 3/4".
            const std::string o = std::to_string(order);
            return value("SELECT string_agg(tape_type || ',' || spray_type, ' ') FROM kelvane.plywood_orders WHERE "
                         "orders_id=" + o)
                   + " / "
                   + value("SELECT string_agg(p.quantity || ':' || p.plywood_type || ':' || p.width_mm || 'x' || "
                           "p.length_mm || ':' || coalesce(d.tape_type || ',' || d.spray_type || ',' || "
                           "d.detail_comment, '-'), ' ' ORDER BY p.plywood_type, p.width_mm, p.length_mm, p.quantity, "
                           "d.id) FROM kelvane.plywood p JOIN kelvane.plywood_orders o ON o.id=p.plywood_orders_id "
                           "LEFT JOIN kelvane.plywood_details d ON d.plywood_id=p.id WHERE o.orders_id=" + o);
        }

        /// The order's plywood defaults (tape 1L, spray S2S) and its stored lines: two equal 5/8" lines
        /// 24" wide and 48" long, the same once with details, a line 24.01" wide (within 1/48") of
        /// another length, and a 3/4" line of the same width.
        void store_plywood()
        {
            const std::string o = std::to_string(order);
            header = value("INSERT INTO kelvane.plywood_orders (orders_id, tape_type, spray_type) VALUES (" + o
                           + ", '1L', 'S2S') RETURNING id");
            run("INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) VALUES "
                "(" + header + ", '5/8\"', 2, 609.6, 1219.2), (" + header + ", '5/8\"', 1, 609.6, 1219.2), ("
                + header + ", '5/8\"', 1, 609.6, 1219.2), (" + header + ", '5/8\"', 3, 609.85, 304.8), (" + header
                + ", '3/4\"', 1, 609.6, 609.6)");
            // Two 5/8" lines have quantity 1, and max(id) picks the one with the higher id,
            // leaving its twin without details. The comment holds an apostrophe and a tag so that
            // both the SQL quoting and the HTML escaping are put to use.
            run("INSERT INTO kelvane.plywood_details (plywood_id, tape_type, spray_type, detail_comment) "
                "SELECT max(id), 'all', 'S1S + wrap 1\"', 'it''s <b>' FROM kelvane.plywood WHERE quantity=1 AND "
                "plywood_type='5/8\"' AND plywood_orders_id=" + header);
        }

        // The id of the order's plywood_orders row, kept as text to be pasted into SQL. It is
        // empty until store_plywood or a test inserts that row, so queries that use it must come
        // afterwards.
        std::string header;
    };
}

TEST_F(PlywoodOrder, AGroupAndARowTypedWithKeysStayThroughASave)
{
    auto& editor = open_plywood_tab();
    auto& tab = editor.plywood_tab;
    EXPECT_FALSE(tab.has_groups());
    EXPECT_TRUE(tab.is_needing_attention());
    // CTRL+H is sent to the window, so the tab needs the focus for the key to reach it.
    tab.grabKeyboardFocus();
    run_messages();

    // CTRL+H opens the width editor of a new group; the user clicks into the width, types 24 and
    // clicks beside the box: the group is 24" wide, its width shown in its normal form, and the box
    // does not open again.
    int opened = 0;
    on_each_call_out([&opened](juce::CallOutBox& box, int n) {
        ++opened;
        // Only the first box is typed into. Any further one is counted and closed, so a box that
        // opened again would show as a wrong count below.
        if (n == 0)
            if (auto* fields = find_child<WidthTypeEditor>(box))
            {
                // A label has no text editor until it is being edited, so showEditor must come
                // before the current editor is asked for. Selecting everything makes "24" replace
                // the shown width and not join it.
                fields->width.showEditor();
                if (auto* field = fields->width.getCurrentTextEditor())
                {
                    field->selectAll();
                    type_into(*field, "24");
                }
            }
        box.exitModalState(0);
        return false;
    });
    window.press(juce::KeyPress('H', ctrl, 0));
    run_messages();
    EXPECT_EQ(opened, 1);
    // This and the row count below stop the test on failure, since the lines after them index the
    // first element and cast it.
    ASSERT_EQ(tab.get_groups().size(), 1u);
    auto& group = static_cast<PlywoodGroup&>(*tab.get_groups()[0]);
    // Dimensions are held in millimetres, so 24" is 609.6. The 5/8" in the group's text was not
    // typed; it is the type this new group starts with.
    EXPECT_NEAR(group.get_dimension(), 24 * inch, 1e-9);
    EXPECT_EQ(group.getText(), "24\" @ 5/8\"");
    ASSERT_EQ(group.get_rows().size(), 1u);
    auto& row = static_cast<PlywoodRow&>(*group.get_rows()[0]);
    EXPECT_FALSE(row.is_complete());
    ASSERT_NE(row.quantity_label.getCurrentTextEditor(), nullptr) << "the new row's quantity is open";

    // Quantity, TAB, a length with codes, and with the length's editor still open CTRL+W: the codes
    // give the line its tape and spray, and a new row opens.
    type("3");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    // The first part is the length in inches; "ta" sets the tape to all and "s1s" the spray to
    // S1S. The assertion after it makes sure the editor is still open, so that CTRL+W has to take
    // in the unfinished text before it opens the next row.
    type("48 ta s1s");
    ASSERT_NE(row.length_label.getCurrentTextEditor(), nullptr);
    window.press(juce::KeyPress('W', ctrl, 0));
    run_messages();
    EXPECT_EQ(row.record.quantity, 3);
    EXPECT_NEAR(row.record.length_mm, 48 * inch, 1e-9);
    EXPECT_TRUE(row.record.has_detail);
    EXPECT_EQ(row.record.detail.tape_type, "all");
    EXPECT_EQ(row.record.detail.spray_type, "S1S");
    EXPECT_EQ(row.summary_lines, (std::vector<std::string>{"Tape: all", "S1S"}));
    EXPECT_TRUE(row.is_complete());
    EXPECT_TRUE(tab.has_modifications());
    ASSERT_EQ(group.get_rows().size(), 2u);
    EXPECT_TRUE(tab.has_edge_tape());

    ASSERT_TRUE(editor.save());
    // The header stores "see detail" twice because no tape or spray was chosen for the tab. The
    // trailing comma is the empty detail comment.
    EXPECT_EQ(census(), "see detail,see detail / 3:5/8\":609.6x1219.2:all,S1S,") << "the empty row is not stored";
    // The groups are read from the tab again after the save, and the references taken earlier are
    // no longer used. The count falls from two rows to one because the empty row is gone.
    ASSERT_EQ(tab.get_groups().size(), 1u);
    ASSERT_EQ(tab.get_groups()[0]->get_rows().size(), 1u);
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_NE(tab.get_plywood_orders_id(), 0u);
    ASSERT_NE(editor.find_order_ids(), nullptr);
    EXPECT_EQ(editor.find_order_ids()->plywood_orders_id, tab.get_plywood_orders_id())
        << "the header's id is the order's";
    const std::string o = std::to_string(order);
    // The summary is in square feet: a 24" by 48" piece has 8, and three pieces make 24.
    EXPECT_EQ(value("SELECT sf_summary_plywood FROM kelvane.orders WHERE id=" + o), "24");

    // A second save uses the same header.
    tab.set_modified(true);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(value("SELECT count(*) FROM kelvane.plywood_orders WHERE orders_id=" + o), "1");

    // Read-only: CTRL+H does nothing.
    editor.set_read_only(true);
    // The focus is set again so that the unchanged group count comes from the read-only state and
    // not from the key going elsewhere.
    tab.grabKeyboardFocus();
    window.press(juce::KeyPress('H', ctrl, 0));
    run_messages();
    EXPECT_EQ(tab.get_groups().size(), 1u);
}

TEST_F(PlywoodOrder, LoadMergesEqualLinesAndSavesWriteThemBackUnchanged)
{
    store_plywood();
    auto& editor = open_plywood_tab();
    auto& tab = editor.plywood_tab;
    EXPECT_EQ(tab.get_tape_text(), "1L");
    EXPECT_EQ(tab.get_spray_text(), "S2S");
    // Merging equal lines on load must not count as a change by the user.
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_EQ(tab.get_plywood_orders_id(), std::stoull(header));

    // Five stored lines become four rows. Quantities 2 and 1 of the same size add up to 3, while
    // the equal-sized line with details stays apart. The line at 609.85 mm is 0.25 mm wider than
    // the group, inside the 1/48" (about 0.53 mm) allowed, so it joins the 24" group.
    const auto groups = tab.page_groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].type, "5/8\"") << "the types in the enum's order";
    EXPECT_EQ(groups[1].type, "3/4\"");
    ASSERT_EQ(groups[0].rows.size(), 3u) << "24.01\" wide is the 24\" group";
    EXPECT_EQ(groups[0].rows[0].record.quantity, 3) << "two equal lines without details make one row";
    EXPECT_FALSE(groups[0].rows[0].record.has_detail);
    EXPECT_EQ(groups[0].rows[1].summary, (std::vector<std::string>{"Tape: all", "S1S + wrap 1\"", "it's <b>"}));
    EXPECT_EQ(groups[0].rows[2].record.quantity, 3);

    const std::string before = census();
    EXPECT_EQ(before, "1L,S2S / 1:5/8\":609.6x1219.2:all,S1S + wrap 1\",it's <b> 1:5/8\":609.6x1219.2:- "
                      "2:5/8\":609.6x1219.2:- 3:5/8\":609.85x304.8:- 1:3/4\":609.6x609.6:-");
    // The tab is unmodified here, yet the save writes the merged rows, so the stored text differs
    // from the one before. From then on nothing is left to merge, and the second save must give
    // exactly the same text.
    ASSERT_TRUE(editor.save());
    const std::string saved = census();
    EXPECT_EQ(saved, "1L,S2S / 1:5/8\":609.6x1219.2:all,S1S + wrap 1\",it's <b> 3:5/8\":609.6x1219.2:- "
                     "3:5/8\":609.85x304.8:- 1:3/4\":609.6x609.6:-")
        << "equal lines saved as one, each line at its own stored width; types in the enum's order";
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), saved) << "a load and save round trip changes nothing";

    std::ostringstream html;
    tab.write_html(html);
    // The comment must reach the page as text: its apostrophe and angle brackets are escaped, so
    // the tag in it has no effect.
    EXPECT_NE(html.str().find("<span class=\"red\">it&#39;s &lt;b&gt;</span>"), std::string::npos) << html.str();
    EXPECT_TRUE(tab.has_edge_tape());

    // The tab's Tape to none: only the line with details still has edge tape.
    tab.tape_choice.setText("none", juce::sendNotificationSync);
    EXPECT_TRUE(tab.has_modifications());
    EXPECT_TRUE(tab.has_edge_tape());
}

// A group's type changed alone (its width as it was): each stored line keeps its own width.
TEST_F(PlywoodOrder, ATypeChangedAloneKeepsEachStoredLinesOwnWidth)
{
    store_plywood();
    auto& editor = open_plywood_tab();
    auto& tab = editor.plywood_tab;
    ASSERT_FALSE(tab.get_groups().empty());
    auto& group = static_cast<PlywoodGroup&>(*tab.get_groups()[0]);
    ASSERT_EQ(group.get_type(), "5/8\"");
    // The group's present width is passed back, so only the type differs. If the save wrote the
    // group's width to all its rows, the 609.85 mm line would come back as 609.6 and the query
    // below would show it.
    group.set_width_and_type(group.get_dimension(), "1/2\"");
    tab.set_modified(true);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(value("SELECT string_agg(p.plywood_type || ' ' || p.width_mm || ':' || p.quantity, ', ' ORDER BY "
                    "p.plywood_type, p.width_mm, p.quantity) FROM kelvane.plywood p WHERE p.plywood_orders_id=" + header),
              "1/2\" 609.6:1, 1/2\" 609.6:3, 1/2\" 609.85:3, 3/4\" 609.6:1");
}

TEST_F(PlywoodOrder, InvoiceOfAWholeOrderCarriesTheEdgeTapeMinimumInTheAdjustment)
{
    const std::string o = std::to_string(order);
    // Fixed prices make the tape arithmetic below independent of the amounts already in the table.
    run("UPDATE kelvane.named_costs SET cost='$0.50' WHERE name='edge tape per foot'; "
        "UPDATE kelvane.named_costs SET cost='$25.50' WHERE name='edge tape minimum'");
    run("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Eastern Maple'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Clear Lacquer') WHERE id=" + o);
    header = value("INSERT INTO kelvane.plywood_orders (orders_id, tape_type, spray_type) VALUES (" + o
                   + ", 'all', 'S1S') RETURNING id");
    run("INSERT INTO kelvane.plywood (plywood_orders_id, plywood_type, quantity, width_mm, length_mm) VALUES (" + header
        + ", '5/8\"', 3, 609.6, 1219.2)");
    // The named costs changed: the caches are read again.
    clear_lookup_caches();
    // The order matters: the prices are changed first, then the caches are emptied and filled, and
    // only then is the tab opened and the invoice built from them.
    db->load_all_lookup_tables();
    auto& tab = open_plywood_tab().plywood_tab;
    const std::string invoice = value("INSERT INTO kelvane.invoices (orders_id) VALUES (" + o + ") RETURNING id");
    {
        // The transaction has its own block, so it is committed and closed before the rows are
        // read back.
        DBT t(*db, "test invoice");
        tab.rebuild_invoice(t, std::stoull(invoice), false);
        t.commit();
    }
    // Each row ends with the result of the cost rule worked out by the database: (unit price +
    // adjustment per unit) × quantity + adjustment must equal the subtotal. Rows with quantity 0
    // are marked "free" because the rule does not bind them.
    const std::string rows =
        value("SELECT string_agg(description || '|' || quantity || '|' || unit_price || '|' || "
              "adjustment_per_unit || '|' || adjustment || '|' || additional_notes || '|' || subtotal || '|' || "
              "(CASE WHEN quantity > 0 THEN ((unit_price + adjustment_per_unit) * quantity + adjustment = subtotal)::text "
              "ELSE 'free' END), ' / ' ORDER BY id) FROM kelvane.invoice_records WHERE invoices_id=" + invoice);
    // The quantity is the area, 3 pieces of 8 square feet. The price is read from the wood cost
    // row that belongs to no customer, so the test holds whatever amount is stored there.
    EXPECT_EQ(rows.substr(0, rows.find(" / ")), "3 x 5/8\" plywood|24|" + value("SELECT (SELECT plywood_cost_5_8 FROM "
              "kelvane.wood_costs WHERE customers_id IS NULL AND wood_types_id=(SELECT id FROM kelvane.wood_types "
              "WHERE name='Eastern Maple'))::text") + "|$0.00|$0.00|Eastern Maple|"
              + value("SELECT ((SELECT plywood_cost_5_8 FROM kelvane.wood_costs WHERE customers_id IS NULL AND "
                      "wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Eastern Maple')) * 24)::text")
              + "|true") << rows;
    // Tape on all edges of a 24" by 48" piece runs 144", or 12 ft, and three pieces need 36 ft.
    // $25.50 less $18.00 leaves the $7.50 adjustment; the note drops the cents of the minimum.
    EXPECT_NE(rows.find(" / edge tape|36|$0.50|$0.00|$7.50|minimum $25|$25.50|true"), std::string::npos)
        << "36 ft at $0.50 is $18.00; the minimum adds $7.50 and the row still adds up: " << rows;
    EXPECT_NE(rows.find(" / plywood finish|24|"), std::string::npos) << rows;
}

TEST_F(PlywoodOrder, PictureOfGroupsWithSummariesAndAnOpenDetailEditor)
{
    store_plywood();
    auto& editor = open_plywood_tab();
    auto& tab = editor.plywood_tab;
    PlywoodGroup* group = tab.add_group(18 * inch, "1/2\"");
    // has_detail has to be set along with the fields so that the record counts as having details.
    // The line break in the comment must come out as two summary lines.
    PlywoodRec rec;
    rec.has_detail = true;
    rec.detail.tape_type = "1L 2W";
    rec.detail.spray_type = "none";
    rec.detail.detail_comment = "rush\nlabel each part";
    group->add_loaded_row(rec);
    auto& row = static_cast<PlywoodRow&>(*group->get_rows()[0]);
    // Quantity and length are set after the row is added, and the summary is then refreshed by
    // hand before it is compared.
    row.set_saved_values(4, 30 * inch);
    row.update_summary();
    tab.sort_groups();
    EXPECT_EQ(row.summary_lines,
              (std::vector<std::string>{"Tape: 1L 2W", "Spray: none", "rush", "label each part"}));

    juce::Image shot;
    on_each_call_out([&](juce::CallOutBox& box, int) {
        // The picture has to be taken while the box is open, so it is done inside the handler. The
        // box is captured separately and drawn over the editor at the difference of their screen
        // positions.
        shot = editor.createComponentSnapshot(editor.getLocalBounds());
        juce::Graphics g(shot);
        const auto at = box.getScreenPosition() - editor.getScreenPosition();
        g.drawImageAt(box.createComponentSnapshot(box.getLocalBounds()), at.x, at.y);
        box.exitModalState(0);
        return false;
    });
    row.details_menu_chosen(1);
    // An image that was never assigned is invalid, so this also fails if choosing the menu entry
    // opened no box.
    ASSERT_TRUE(shot.isValid());
    juce::File file(juce::String(PRODUCTS_SHOT_DIR) + "/plywood_tab.png");
    // JUCE's file stream writes at the end of an existing file, so an old picture has to be
    // deleted first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
}
