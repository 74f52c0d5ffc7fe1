// The solid-parts tab inside a real order editor: a group's width and a row typed with keys as a user
// does, codes typed after the length, a save that keeps what was typed; stored lines loaded, merged
// and saved back; the tab's invoice rows for a retail sale; and a picture of the tab with an open
// detail editor.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ProductOrderFixture.h"
#include "OrderBubble.h"
#include "ProductTestSupport.h"
#include "SolidDetailComponent.h"
#include "SolidGroup.h"
#include "SolidRow.h"
#include "SolidTab.h"
#include "WidthTypeEditor.h"

using namespace KV;
using namespace product_test;

namespace
{

    /// Records the bubbles shown while it lives.
    class BubbleLog
    {
    public:
        BubbleLog()
        {
            previous = set_bubble_recorder(
                [this](juce::Component&, const juce::String& text) { texts.push_back(text.toStdString()); });
        }
        ~BubbleLog() { set_bubble_recorder(previous); }
        std::vector<std::string> texts;

    private:
        BubbleRecorder previous;
    };

    class SolidOrder : public KVTest::ProductOrderTest
    {
    protected:
        OrderComponent& open_solid_tab() { return open_on_tab("solid"); }

        /// The order's stored lines and details, in a fixed order.
        std::string census()
        {
            const std::string o = std::to_string(order);
            return value("SELECT count(*) FROM kelvane.solid_orders WHERE orders_id=" + o) + " / "
                   + value("SELECT string_agg(s.quantity || ':' || s.solid_type || ':' || s.width_mm || 'x' || "
                           "s.length_mm || ':' || coalesce(d.spray_type || ',' || d.profile_long || ',' || "
                           "d.profile_wide || ',' || d.round_corners || ',' || d.round_corners_hours || ',' || "
                           "d.angle_cuts || ',' || d.angle_cuts_hours || ',' || coalesce(d.detail_comment, ''), '-'), "
                           "' ' ORDER BY s.solid_type, s.width_mm, s.length_mm, s.quantity, d.id) FROM kelvane.solid s "
                           "JOIN kelvane.solid_orders o ON o.id=s.solid_orders_id LEFT JOIN kelvane.solid_details d "
                           "ON d.solid_id=s.id WHERE o.orders_id=" + o);
        }
    };
}

TEST_F(SolidOrder, AGroupAndARowWithCodesTypedWithKeysStayThroughASave)
{
    auto& editor = open_solid_tab();
    auto& tab = editor.solid_tab;
    EXPECT_FALSE(tab.has_groups());
    EXPECT_TRUE(tab.is_needing_attention()) << "no solid line yet";
    tab.grabKeyboardFocus();
    run_messages();
    ASSERT_TRUE(tab.hasKeyboardFocus(true));

    // CTRL+H opens the width-and-type editor of a new group; the user picks 1 1/4", types 3 1/2 into
    // the width and Return, which takes both fields at once, the width in its normal form.
    int shown = 0;
    KVTest::on_each_call_out([&shown](juce::CallOutBox& box, int n) {
        auto* fields = find_child<WidthTypeEditor>(box);
        if (fields == nullptr)
            return false;
        ++shown;
        if (n == 0)
        {
            fields->type.setText("1 1/4\"", juce::sendNotificationSync);
            type_into(fields->width, "3 1/2");
            return false;
        }
        box.exitModalState(0);
        return false;
    });
    window.press(juce::KeyPress('H', ctrl, 0));
    run_messages();
    EXPECT_EQ(shown, 1) << "the width, a length, is taken with one Return";
    ASSERT_EQ(tab.get_groups().size(), 1u);
    auto& group = static_cast<SolidGroup&>(*tab.get_groups()[0]);
    EXPECT_NEAR(group.get_dimension(), 88.9, 1e-9);
    EXPECT_EQ(group.get_type(), "1 1/4\"");
    EXPECT_EQ(group.getText(), "3 1/2\" @ 1 1/4\"");
    ASSERT_EQ(group.get_rows().size(), 1u);
    auto& row = static_cast<SolidRow&>(*group.get_rows()[0]);
    ASSERT_NE(row.quantity_label.getCurrentTextEditor(), nullptr) << "the new row's quantity is open";

    // Quantity, TAB, the length with codes after it, one of them unknown, TAB: the text stays whole,
    // to be mended, and no code of it is applied.
    BubbleLog bubbles;
    type("2");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    type("24 s1s xyz pa");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    EXPECT_EQ(row.length_label.getText(), "24 s1s xyz pa");
    EXPECT_FALSE(row.is_complete());
    EXPECT_FALSE(row.record.has_detail);
    EXPECT_TRUE(bubbles.texts.empty());
    // The save names the word that is no code, not the range the length keeps.
    for (const char* typed : {"", "900mm S1S11 PA"})
    {
        if (*typed != '\0')
        {
            row.length_label.showEditor();
            run_messages();
            type(typed);
            window.press(juce::KeyPress(juce::KeyPress::tabKey));
            run_messages();
        }
        const auto problem = tab.check_lines();
        ASSERT_TRUE(problem.has_value()) << typed;
        const std::string word = *typed == '\0' ? "xyz" : "S1S11";
        EXPECT_NE(problem->text.find(") is incomplete: \"" + word + "\" after the length is no code."),
                  std::string::npos)
            << problem->text;
    }

    // Mended, the codes are taken off and applied.
    row.length_label.showEditor();
    run_messages();
    type("24 s1s pa");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    EXPECT_EQ(row.record.quantity, 2);
    EXPECT_NEAR(row.record.length_mm, 609.6, 1e-9);
    EXPECT_TRUE(row.is_complete());
    EXPECT_TRUE(row.record.has_detail);
    EXPECT_EQ(row.record.detail.spray_type, "S1S");
    EXPECT_EQ(row.record.detail.profile_long, 2);
    EXPECT_EQ(row.record.detail.profile_wide, 2);
    EXPECT_EQ(row.summary_lines, (std::vector<std::string>{"S1S", "profile 2L 2W"}));
    EXPECT_TRUE(bubbles.texts.empty());
    EXPECT_EQ(row.length_label.getText(), "24\"") << "the codes are taken off the length";

    // Codes alone, without a length: applied, and the row is incomplete.
    auto& next = static_cast<SolidRow&>(group.append_row(std::make_unique<SolidRow>(editor, group, SolidRec())));
    next.length_label.showEditor();
    run_messages();
    type("sn");
    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    run_messages();
    EXPECT_TRUE(next.record.has_detail);
    EXPECT_EQ(next.summary_lines, std::vector<std::string>{"spray: none"});
    EXPECT_FALSE(next.is_complete());

    // The save erases the incomplete rows and keeps what was typed.
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), "1 / 2:1 1/4\":88.9x609.6:S1S,2,2,0,0,false,0,");
    ASSERT_EQ(tab.get_groups().size(), 1u);
    ASSERT_EQ(tab.get_groups()[0]->get_rows().size(), 1u);
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_NE(tab.get_solid_orders_id(), 0u);
}

namespace
{
    class StoredSolids : public SolidOrder
    {
    protected:
        /// Five lines of the order: two equal 3/4" lines 3 1/2" wide, the same size with a comment
        /// twice (once with another comment), a 3/4" line 1/100 inch wider, and a 5/4" line of the
        /// same width.
        void store_solids()
        {
            const std::string o = std::to_string(order);
            header = value("INSERT INTO kelvane.solid_orders (orders_id) VALUES (" + o + ") RETURNING id");
            run("INSERT INTO kelvane.solid (solid_orders_id, solid_type, quantity, width_mm, length_mm) VALUES "
                "(" + header + ", '3/4\"', 2, 88.9, 609.6), (" + header + ", '3/4\"', 1, 88.9, 609.6), ("
                + header + ", '3/4\"', 1, 88.9, 914.4), (" + header + ", '3/4\"', 1, 88.9, 914.4), ("
                + header + ", '3/4\"', 4, 89.154, 304.8), (" + header + ", '1 1/4\"', 1, 88.9, 609.6)");
            run("INSERT INTO kelvane.solid_details (solid_id, spray_type, profile_long, angle_cuts, angle_cuts_hours, "
                "detail_comment) SELECT id, 'S1S + wrap 1\"', 1, true, 0.5, CASE WHEN id = (SELECT min(id) FROM "
                "kelvane.solid WHERE length_mm=914.4) THEN '<b>rush</b>' ELSE 'later' END FROM kelvane.solid WHERE "
                "length_mm=914.4 AND solid_orders_id=" + header);
        }

        std::string header;
    };
}

TEST_F(StoredSolids, LoadMergesEqualLinesAndSavesWriteThemBackUnchanged)
{
    store_solids();
    auto& editor = open_solid_tab();
    auto& tab = editor.solid_tab;
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_EQ(tab.get_solid_orders_id(), std::stoull(header));

    const auto groups = tab.view_groups();
    ASSERT_EQ(groups.size(), 2u) << "one group per type and width, the width 1/100 inch off joins";
    EXPECT_EQ(groups[0].type, "3/4\"");
    EXPECT_EQ(groups[1].type, "1 1/4\"");
    ASSERT_EQ(groups[0].rows.size(), 4u);
    EXPECT_EQ(groups[0].rows[0].record.length_mm, 914.4) << "the longest first";
    EXPECT_EQ(groups[0].rows[1].record.length_mm, 914.4) << "lines that differ in their comments stay apart";
    EXPECT_EQ(groups[0].rows[2].record.quantity, 3) << "two equal lines make one row";
    EXPECT_EQ(groups[0].rows[3].record.quantity, 4);
    EXPECT_EQ(groups[0].rows[0].summary,
              (std::vector<std::string>{"S1S + wrap 1\"", "profile 1L", "custom angle cuts", "<b>rush</b>"}));

    ASSERT_TRUE(editor.save());
    const std::string saved = census();
    EXPECT_EQ(saved, "1 / 3:3/4\":88.9x609.6:- "
                     "1:3/4\":88.9x914.4:S1S + wrap 1\",1,0,0,0,true,0.5,<b>rush</b> "
                     "1:3/4\":88.9x914.4:S1S + wrap 1\",1,0,0,0,true,0.5,later 4:3/4\":89.154x304.8:- "
                     "1:1 1/4\":88.9x609.6:-")
        << "the equal lines saved as one, the wider line at its own stored width";
    // 3 1/2" x 24" (0.58 sq ft) 3 and 1 pieces, x 36" (0.875) 2 pieces, x 12" at the minimum 0.5, 4 pieces.
    EXPECT_NEAR(std::stod(value("SELECT sf_summary_solid FROM kelvane.orders WHERE id=" + std::to_string(order))),
                4 * 3.5 * 24 / 144 + 2 * 3.5 * 36 / 144 + 4 * 0.5, 1e-6);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), saved) << "a load and save round trip changes nothing";

    std::ostringstream html;
    tab.write_html(html);
    EXPECT_NE(html.str().find("<span class=\"red\">&lt;b&gt;rush&lt;/b&gt;</span>"), std::string::npos) << html.str();
    EXPECT_NE(html.str().find("<div class=\"underline\">1 1/4&quot; Solid</div>"), std::string::npos) << html.str();

    // Every line removed: the header stays, no line is left.
    tab.remove_all();
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), "1 / ");
    EXPECT_TRUE(tab.is_needing_attention());
}

// A group's type changed alone (its width as it was): each stored line keeps its own width.
TEST_F(StoredSolids, ATypeChangedAloneKeepsEachStoredLinesOwnWidth)
{
    store_solids();
    auto& editor = open_solid_tab();
    auto& tab = editor.solid_tab;
    ASSERT_FALSE(tab.get_groups().empty());
    auto& group = static_cast<SolidGroup&>(*tab.get_groups()[0]);
    ASSERT_EQ(group.get_type(), "3/4\"");
    group.set_width_and_type(group.get_dimension(), "1 1/4\"");
    tab.set_modified(true);
    ASSERT_TRUE(editor.save());
    const std::string o = std::to_string(order);
    EXPECT_EQ(value("SELECT string_agg(s.solid_type || ' ' || s.width_mm || ':' || s.quantity, ', ' ORDER BY "
                    "s.width_mm, s.quantity) FROM kelvane.solid s WHERE s.solid_orders_id=" + header),
              "1 1/4\" 88.9:1, 1 1/4\" 88.9:1, 1 1/4\" 88.9:1, 1 1/4\" 88.9:3, 1 1/4\" 89.154:4");
}

TEST_F(StoredSolids, FirstSaveMakesTheHeaderAndAnEmptyNewGroupStoresNothing)
{
    auto& editor = open_solid_tab();
    auto& tab = editor.solid_tab;
    auto* group = tab.add_group(0.0, "3/4\"");
    group->append_row(std::make_unique<SolidRow>(editor, *group, SolidRec()));
    tab.set_modified(true);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), "1 / ") << "the header row and no line";
    EXPECT_NE(tab.get_solid_orders_id(), 0u);
}

TEST_F(StoredSolids, ARetailSaleMultipliesEveryPriceButTheFinishAdjustment)
{
    store_solids();
    run("DELETE FROM kelvane.solid WHERE length_mm <> 914.4 OR solid_type <> '3/4\"'");
    const std::string o = std::to_string(order);
    run("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Walnut'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Painted White'), "
        "finish_details_id=(SELECT id FROM kelvane.finish_details WHERE name='Rub-through Edges'), "
        "customers_id=(SELECT id FROM kelvane.customers WHERE name='Northgate Renovations') WHERE id=" + o);
    run("UPDATE kelvane.customers SET adjustment_5_8_plywood_paint='$0.40' WHERE id=(SELECT customers_id FROM "
        "kelvane.orders WHERE id=" + o + ")");
    clear_lookup_caches();
    db->load_all_lookup_tables();
    auto& tab = open_solid_tab().solid_tab;
    const std::string invoice = value("INSERT INTO kelvane.invoices (orders_id) VALUES (" + o + ") RETURNING id");
    const auto rows = [&](bool retail) {
        run("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + invoice);
        DBT t(*db, "test invoice");
        tab.rebuild_invoice(t, std::stoull(invoice), retail);
        t.commit();
        return value("SELECT string_agg(description || '|' || quantity || '|' || unit_price || '|' || "
                     "adjustment_per_unit || '|' || subtotal, ' / ' ORDER BY id) FROM kelvane.invoice_records WHERE "
                     "invoice_record_type='solid' AND invoices_id=" + invoice);
    };
    // Two pieces 3 1/2" x 36": 1.75 sq ft, sprayed on one face with a 1" wrap round the 79" perimeter:
    // 2 × 0.88 + 2 × 79 × 1 / 144 = 2.86 sq ft; 1 hour of angle cuts. The paint adjustment is $0.40.
    EXPECT_EQ(rows(false), "2 x 3/4\" solid|1.75|$18.40|$0.00|$32.20 / solid finish|2.86|$3.60|$0.40|$11.44 / "
                           "solid finish detail|2.86|$1.00|$0.00|$2.86 / solid custom angle cut shop labour|1|$65.00|"
                           "$0.00|$65.00");
    // × 1.35: $24.84, $4.86, $1.35 and $87.75; the adjustment stays $0.40.
    EXPECT_EQ(rows(true), "2 x 3/4\" solid|1.75|$24.84|$0.00|$43.47 / solid finish|2.86|$4.86|$0.40|$15.04 / "
                          "solid finish detail|2.86|$1.35|$0.00|$3.86 / solid custom angle cut shop labour|1|$87.75|"
                          "$0.00|$87.75");
}

TEST_F(StoredSolids, PictureOfTheTabWithAnOpenDetailEditor)
{
    store_solids();
    auto& editor = open_solid_tab();
    auto& tab = editor.solid_tab;
    auto& detailed = static_cast<SolidRow&>(*tab.get_groups()[0]->get_rows()[0]);
    ASSERT_TRUE(detailed.record.has_detail);

    juce::Image shot;
    std::string profile;
    bool spray_focused = false;
    // Looked at once the editor's own queued clicks and focus have arrived: posted behind them.
    const auto look = [&] {
        auto* box = modal_call_out();
        if (box == nullptr)
            return;
        if (auto* details = find_child<SolidDetailComponent>(*box))
        {
            for (EdgeToggle t : all_edge_toggles)
                profile += details->profile_toggles.button(t).getToggleState() ? 'x' : '.';
            for (const auto& button : details->spray_buttons)
                spray_focused = spray_focused || (button->getToggleState() && button->hasKeyboardFocus(false));
        }
        shot = editor.createComponentSnapshot(editor.getLocalBounds());
        juce::Graphics g(shot);
        const auto at = box->getScreenPosition() - editor.getScreenPosition();
        g.drawImageAt(box->createComponentSnapshot(box->getLocalBounds()), at.x, at.y);
        box->exitModalState(0);
    };
    juce::MessageManager::callAsync([look] { juce::MessageManager::callAsync(look); });
    detailed.details_menu_chosen(1);
    EXPECT_EQ(profile, "..x...") << "1L shown by its queued click";
    EXPECT_TRUE(spray_focused) << "the spray of the line is on and focused";
    ASSERT_TRUE(shot.isValid());
    juce::File file(juce::String(PRODUCTS_SHOT_DIR) + "/solid_tab.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
}
