// The dovetail-box tab inside a real order editor: a group added, its height and a row typed with
// keys as a user does, the group's keys, a save that keeps what was typed, the keys of a read-only
// order, and a picture of the tab with three groups and an open detail editor.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BoxDetailComponent.h"
#include "BoxGroup.h"
#include "BoxRow.h"
#include "ProductOrderFixture.h"
#include "ProductTestSupport.h"
#include "VtlException.h"

using namespace KV;
using namespace product_test;

namespace
{

    class BoxOrder : public KVTest::ProductOrderTest
    {
    protected:
        OrderComponent& open_box_tab() { return open_on_tab("dtdb"); }

        /// CTRL+H opens the height editor of a new group; the user types 4 and Return, then clicks
        /// beside the box. Whether the 4 reached the editor.
        bool add_group_of_4()
        {
            bool typed = false;
            juce::MessageManager::callAsync([&typed] {
                auto* box = modal_call_out();
                if (box == nullptr)
                    return;
                if (auto* label = find_child<MeasurementLabel>(*box))
                    if (auto* field = label->getCurrentTextEditor())
                    {
                        press_into(*field, {key('4'), juce::KeyPress(juce::KeyPress::returnKey)});
                        typed = label->get_value() == 101.6;
                    }
                box->exitModalState(0);
            });
            window.press(juce::KeyPress('H', ctrl, 0));
            run_messages();
            return typed;
        }

        /// `text` typed into the focused field, then TAB, and the messages that follow.
        void type_and_tab(const std::string& text)
        {
            type(text);
            window.press(juce::KeyPress(juce::KeyPress::tabKey));
            run_messages();
        }
    };
}

TEST_F(BoxOrder, AGroupAndARowTypedWithKeysStayThroughASave)
{
    auto& editor = open_box_tab();
    auto& tab = editor.box_tab;
    EXPECT_FALSE(tab.has_groups());
    tab.grabKeyboardFocus();
    run_messages();
    ASSERT_TRUE(tab.hasKeyboardFocus(true));

    // A new group of 4": the quarter-inch rule makes it 4 1/4".
    EXPECT_TRUE(add_group_of_4());
    ASSERT_EQ(tab.get_groups().size(), 1u);
    auto& group = static_cast<BoxGroup&>(*tab.get_groups()[0]);
    EXPECT_NEAR(group.get_dimension(), 107.95, 1e-9);
    EXPECT_EQ(group.getText(), "4 1/4\"");
    ASSERT_EQ(group.get_rows().size(), 1u);
    auto& row = static_cast<BoxRow&>(*group.get_rows()[0]);
    EXPECT_FALSE(row.is_complete());
    ASSERT_NE(row.quantity.getCurrentTextEditor(), nullptr) << "the new row's quantity is open";

    // Quantity, TAB, depth, TAB, width, and with the width's editor still open CTRL+W: the row is
    // complete with the typed values, and a new row opens.
    type_and_tab("2");
    type_and_tab("18");
    type("14 1/4");
    ASSERT_NE(row.width.getCurrentTextEditor(), nullptr);
    window.press(juce::KeyPress('W', ctrl, 0));
    run_messages();
    EXPECT_EQ(row.record.quantity, 2);
    EXPECT_NEAR(row.record.depth_mm, 457.2, 1e-9);
    EXPECT_NEAR(row.record.width_mm, 361.95, 1e-9);
    EXPECT_TRUE(row.is_complete());
    EXPECT_TRUE(tab.has_modifications());
    ASSERT_EQ(group.get_rows().size(), 2u);
    EXPECT_NE(static_cast<BoxRow&>(*group.get_rows()[1]).quantity.getCurrentTextEditor(), nullptr)
        << "the new row is open";

    // Still typing in the new row, CTRL+E erases it again.
    window.press(juce::KeyPress('E', ctrl, 0));
    run_messages();
    EXPECT_EQ(group.get_rows().size(), 1u);

    // CTRL+Return opens the details menu at the row; dismissed, it changes nothing.
    row.width.showEditor();
    run_messages();
    ASSERT_NE(row.width.getCurrentTextEditor(), nullptr);
    bool menu_shown = false;
    juce::MessageManager::callAsync([&menu_shown] { menu_shown = juce::PopupMenu::dismissAllActiveMenus(); });
    window.press(juce::KeyPress(juce::KeyPress::returnKey, ctrl, 0));
    run_messages();
    EXPECT_TRUE(menu_shown);
    EXPECT_FALSE(row.record.has_detail);
    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    run_messages();
    EXPECT_FALSE(row.width.isBeingEdited());

    // The boxes are not stored yet; the save's reload keeps what was typed.
    ASSERT_TRUE(editor.save());
    ASSERT_EQ(tab.get_groups().size(), 1u);
    ASSERT_EQ(tab.get_groups()[0]->get_rows().size(), 1u);
    EXPECT_EQ(static_cast<BoxRow&>(*tab.get_groups()[0]->get_rows()[0]).record.quantity, 2);
    EXPECT_FALSE(tab.has_modifications());

    // Read-only: CTRL+H and CTRL+F do nothing.
    editor.set_read_only(true);
    tab.grabKeyboardFocus();
    window.press(juce::KeyPress('H', ctrl, 0));
    window.press(juce::KeyPress('F', ctrl, 0));
    run_messages();
    EXPECT_EQ(tab.get_groups().size(), 1u);
}

// TAB from the last field of a complete line reaches the group's add button, and the next line opens
// then and there: keys typed ahead of it (CTRL+H for the next group) are handled after it, and the
// new line's field does not open later over what they opened.
TEST_F(BoxOrder, TabFromACompleteLineOpensTheNextLineBeforeAnyLaterKey)
{
    auto& editor = open_box_tab();
    auto& tab = editor.box_tab;
    tab.grabKeyboardFocus();
    run_messages();
    add_group_of_4();
    ASSERT_EQ(tab.get_groups().size(), 1u);
    auto& group = static_cast<BoxGroup&>(*tab.get_groups()[0]);

    type_and_tab("2");
    type_and_tab("18");
    type("14");
    expect_tab_opens_the_next_line_before_any_message(
        group, [](KV::ProductRow& row) -> juce::Label& { return static_cast<BoxRow&>(row).quantity; });
}

TEST_F(BoxOrder, PictureOfThreeGroupsWithSummariesAndAnOpenDetailEditor)
{
    auto& editor = open_box_tab();
    auto& tab = editor.box_tab;
    tab.notch.setText("back", juce::sendNotificationSync);
    struct Line
    {
        double height, depth, width;
        int quantity;
        bool detail;
        bool scoop;
        const char* notch;
        const char* comment;
    };
    const Line lines[] = {
        {107.95, 457.2, 361.95, 2, false, false, "", ""},
        {107.95, 457.2, 412.75, 4, true, true, "back", "rush\nlabel each box"},
        {158.75, 533.4, 381.0, 1, true, false, "front and back", ""},
        {158.75, 609.6, 300.0, 3, false, false, "", ""},
        {82.55, 300.0, 250.0, 6, true, false, "none", ""},
    };
    for (const auto& line : lines)
    {
        ProductGroup* group = nullptr;
        for (const auto& g : tab.get_groups())
            if (g->get_dimension() == line.height)
                group = g.get();
        if (group == nullptr)
            group = tab.add_group(line.height);
        BoxRec rec;
        rec.height_mm = line.height;
        rec.has_detail = line.detail;
        rec.detail.scoop = line.scoop;
        rec.detail.notch = line.notch;
        if (std::string(line.notch) == "front and back")
            rec.detail.front_notch_mm = 38.1;
        rec.detail.detail_comment = line.comment;
        auto& row = static_cast<BoxRow&>(
            group->append_row(std::make_unique<BoxRow>(editor, static_cast<BoxGroup&>(*group), rec)));
        row.set_saved_values(line.quantity, line.depth, line.width);
        row.update_summary();
    }
    tab.sort_groups();
    ASSERT_EQ(tab.get_groups().size(), 3u);
    auto& summarised = static_cast<BoxRow&>(*tab.get_groups()[1]->get_rows()[0]);
    EXPECT_EQ(summarised.summary_lines,
              (std::vector<std::string>{"has scoop", "rush", "label each box"}));

    // The picture is taken while the detail editor of the line with the comment is open: the
    // editor's own picture is drawn over the order's where the call-out stands on the screen.
    juce::Image shot;
    bool notch_enabled = true;
    juce::MessageManager::callAsync([&] {
        auto* box = modal_call_out();
        if (box == nullptr)
            return;
        if (auto* details = find_child<BoxDetailComponent>(*box))
        {
            details->notch.setText("none", juce::sendNotificationSync);
            notch_enabled = details->back_length.isEnabled();
            details->notch.setText("back", juce::sendNotificationSync);
        }
        shot = editor.createComponentSnapshot(editor.getLocalBounds());
        juce::Graphics g(shot);
        const auto at = box->getScreenPosition() - editor.getScreenPosition();
        g.drawImageAt(box->createComponentSnapshot(box->getLocalBounds()), at.x, at.y);
        box->exitModalState(0);
    });
    summarised.details_menu_chosen(1);
    EXPECT_FALSE(notch_enabled) << "\"none\" disables the lengths";
    ASSERT_TRUE(shot.isValid());
    juce::File file(juce::String(PRODUCTS_SHOT_DIR) + "/dtdb_tab.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
}

namespace
{
    class StoredBoxes : public BoxOrder
    {
    protected:
        /// The order's box defaults (scoop, notch "back" at 1") and five stored lines: two equal
        /// lines of 4 1/4" boxes, the same size once with details, and one 6 1/4" line with details.
        void store_boxes()
        {
            const std::string o = std::to_string(order);
            header = value("INSERT INTO kelvane.box_orders (orders_id, default_scoop, default_notch, "
                           "default_back_notch_mm) VALUES (" + o + ", true, 'back', 25.4) RETURNING id");
            run("INSERT INTO kelvane.boxes (box_orders_id, quantity, height_mm, depth_mm, width_mm) VALUES "
                "(" + header + ", 2, 107.95, 457.2, 361.95), (" + header + ", 1, 107.95, 457.2, 361.95), ("
                + header + ", 1, 107.95, 457.2, 361.95), (" + header + ", 3, 158.75, 533.4, 381)");
            run("INSERT INTO kelvane.box_details (boxes_id, scoop, remake, notch, back_notch_mm, detail_comment) "
                "SELECT max(id), true, false, 'back', 25.4, 'it''s <b>' FROM kelvane.boxes WHERE height_mm=107.95 "
                "AND box_orders_id=" + header + "; "
                "INSERT INTO kelvane.box_details (boxes_id, scoop, remake, notch, back_notch_mm) "
                "SELECT max(id), true, true, 'none', 25.4 FROM kelvane.boxes WHERE height_mm=158.75 AND box_orders_id="
                + header);
        }

        /// The order's stored lines and details, in a fixed order.
        std::string census()
        {
            return value("SELECT count(*) FROM kelvane.box_orders WHERE orders_id=" + std::to_string(order)) + " / "
                   + value("SELECT string_agg(b.quantity || ':' || b.height_mm || 'x' || b.depth_mm || 'x' || "
                           "b.width_mm || ':' || coalesce(d.notch || ',' || d.scoop || ',' || d.remake || ',' || "
                           "coalesce(d.detail_comment, ''), '-'), ' ' ORDER BY b.height_mm, b.quantity, d.id) FROM "
                           "kelvane.boxes b JOIN kelvane.box_orders o ON o.id=b.box_orders_id LEFT JOIN "
                           "kelvane.box_details d ON d.boxes_id=b.id WHERE o.orders_id=" + std::to_string(order));
        }

        std::string header;
    };
}

TEST_F(StoredBoxes, LoadMergesEqualLinesAndSavesWriteThemBackUnchanged)
{
    store_boxes();
    auto& editor = open_box_tab();
    auto& tab = editor.box_tab;
    EXPECT_TRUE(tab.get_default_scoop());
    EXPECT_EQ(tab.get_default_notch(), "back");
    EXPECT_DOUBLE_EQ(tab.get_default_back_notch_mm(), 25.4);
    EXPECT_DOUBLE_EQ(tab.get_default_front_notch_mm(), 31.75);
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_EQ(tab.get_box_orders_id(), std::stoull(header));

    const auto groups = tab.page_groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NEAR(groups[0].height_mm, 158.75, 1e-9) << "the highest first";
    ASSERT_EQ(groups[1].rows.size(), 2u);
    EXPECT_EQ(groups[1].rows[0].record.quantity, 3) << "two equal lines without details make one row";
    EXPECT_FALSE(groups[1].rows[0].record.has_detail);
    EXPECT_EQ(groups[1].rows[1].record.quantity, 1);
    EXPECT_EQ(groups[1].rows[1].summary, (std::vector<std::string>{"it's <b>"})) << "as the defaults but the comment";
    EXPECT_EQ(groups[0].rows[0].summary, (std::vector<std::string>{"remake", "notch none"}));

    ASSERT_TRUE(editor.save());
    const std::string saved = census();
    EXPECT_EQ(saved, "1 / 1:107.95x457.2x361.95:back,true,false,it's <b> 3:107.95x457.2x361.95:- "
                     "3:158.75x533.4x381:none,true,true,")
        << "the two equal lines saved as one";
    // 15.47 for the three 6 1/4" boxes, 10.79 and 3.60 for the 4 1/4" ones.
    EXPECT_NEAR(std::stod(value("SELECT sf_summary_dtdb FROM kelvane.orders WHERE id=" + std::to_string(order))),
                29.86, 1e-9);
    EXPECT_EQ(value("SELECT sf_summary_number_of_pieces FROM kelvane.orders WHERE id=" + std::to_string(order)), "7");
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), saved) << "a load and save round trip changes nothing";

    std::ostringstream html;
    tab.write_html(html);
    EXPECT_NE(html.str().find("<span class=\"red\">it's &lt;b&gt;</span>"), std::string::npos) << html.str();
}

TEST_F(StoredBoxes, FirstSaveMakesTheHeaderAndIncompleteRowsAreNotStored)
{
    auto& editor = open_box_tab();
    auto& tab = editor.box_tab;
    auto* group = tab.add_group(107.95);
    static_cast<BoxGroup*>(group)->append_row(std::make_unique<BoxRow>(editor, *static_cast<BoxGroup*>(group), BoxRec()));
    tab.set_modified(true);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), "1 / ") << "the header row and no line";
    EXPECT_NE(tab.get_box_orders_id(), 0u);
}

TEST_F(StoredBoxes, InvoiceRowsComeFromThePriceListAndNoPriceListFailsClearly)
{
    store_boxes();
    run("UPDATE kelvane.orders SET wood_types_id=(SELECT id FROM kelvane.wood_types WHERE name='Eastern Maple'), "
        "finish_types_id=(SELECT id FROM kelvane.finish_types WHERE name='Clear Lacquer') WHERE id="
        + std::to_string(order));
    run("DELETE FROM kelvane.box_details; DELETE FROM kelvane.boxes WHERE height_mm=158.75");
    auto& tab = open_box_tab().box_tab;
    const std::string invoice =
        value("INSERT INTO kelvane.invoices (orders_id) VALUES (" + std::to_string(order) + ") RETURNING id");
    {
        DBT t(*db, "test invoice");
        tab.rebuild_invoice(t, std::stoull(invoice), false);
        t.commit();
    }
    // The row without a customer: $22.00 + $2.25 for an inch over 3", $1.22 per half inch over 10":
    // 4 1/2" of width and 8" of depth.
    EXPECT_EQ(value("SELECT string_agg(description || '|' || quantity || '|' || unit_price || '|' || unit_text || "
                    "'|' || adjustment_per_unit || '|' || additional_notes || '|' || subtotal, ' ') FROM "
                    "kelvane.invoice_records WHERE invoice_record_type='dtdb' AND invoices_id=" + invoice),
              "4 1/4\" x 18\" x 14 1/4\" dtdb|4|$39.50|each|$0.00|approx. 3 sq ft each|$158.00");

    run("DELETE FROM kelvane.dtdb_prices");
    DBT t(*db, "test invoice without prices");
    try
    {
        tab.rebuild_invoice(t, std::stoull(invoice), false);
        ADD_FAILURE() << "priced without a price list";
    }
    catch (const Vtl::Exception& e)
    {
        EXPECT_NE(e.describe().find("No dovetail drawer box prices found."), std::string::npos) << e.describe();
    }
}
