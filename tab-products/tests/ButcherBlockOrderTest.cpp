// The butcher-block tab inside a real order editor over a sample database of each test's own: a group
// and a row typed with keys and saved, the detail editor worked through its call-out, stored lines
// merged on load and written back unchanged, and a picture of the tab with its detail editor open.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ButcherBlockDetailComponent.h"
#include "ButcherBlockGroup.h"
#include "ButcherBlockRow.h"
#include "ProductOrderFixture.h"
#include "ProductTestSupport.h"

using namespace KV;
using namespace product_test;

namespace
{

    // Tests change and read the stored order with run() and value(), work the tab through
    // open_tab(), and compare the saved state as the one string that census() returns, so an
    // extra, missing or altered row shows up in a single comparison.
    class ButcherBlockOrder : public KVTest::ProductOrderTest
    {
    protected:
        OrderComponent& open_tab() { return open_on_tab("b. blocks"); }

        /// The order's header and lines with their details, in a fixed order.
        std::string census()
        {
            const std::string o = std::to_string(order);
            // The aggregates yield a row even when the order has no header, and coalesce turns
            // their NULLs into empty text, because one NULL operand makes a whole || chain NULL.
            // The count exposes a second header. The LEFT JOIN keeps lines without details; their
            // detail chain is NULL and prints as '-'. The comment has a coalesce of its own, so a
            // NULL comment cannot make a detailed line look plain.
            return value("SELECT count(*) || ':' || coalesce(min(grain_type::text), '') || ':' || "
                         "coalesce(min(thickness_mm)::text, '') FROM kelvane.butcher_block_orders WHERE orders_id=" + o)
                   + " / "
                   + value("SELECT string_agg(b.quantity || ':' || b.width_mm || 'x' || b.length_mm || ':' || "
                           "coalesce(d.profile_long::text || d.profile_wide || ',' || d.round_corners || ',' || "
                           "d.round_corners_hours || ',' || d.angle_cuts || ',' || d.build_down_long::text || "
                           "d.build_down_wide || ',' || d.build_down_add_mm || ',' || d.build_down_hours || ',' || "
                           "coalesce(d.detail_comment, ''), '-'), ' ' ORDER BY b.width_mm, b.length_mm, b.quantity, "
                           "d.id) FROM kelvane.butcher_blocks b JOIN kelvane.butcher_block_orders o ON "
                           "o.id=b.butcher_block_orders_id LEFT JOIN kelvane.butcher_block_details d ON "
                           "d.butcher_blocks_id=b.id WHERE o.orders_id=" + o);
        }
    };
}

TEST_F(ButcherBlockOrder, AGroupAndARowTypedWithKeysAreSavedWithTheHeader)
{
    auto& editor = open_tab();
    auto& tab = editor.butcher_block_tab;
    EXPECT_FALSE(tab.has_groups());
    // Zero stands for "no header stored yet"; the first save replaces it with the new row's id.
    EXPECT_EQ(editor.order_ids.butcher_block_orders_id, 0u);
    tab.grabKeyboardFocus();
    run_messages();

    // CTRL+H opens the width editor of a new group; typed 24 and Return, shown normalised.
    bool typed = false;
    // Queued before the key press, so that it runs once messages are dispatched with the call-out
    // open. Without a call-out it returns early and typed stays false, which fails the check
    // below.
    juce::MessageManager::callAsync([&typed] {
        auto* box = modal_call_out();
        if (box == nullptr)
            return;
        if (auto* label = find_child<MeasurementLabel>(*box))
        {
            type_into(*label, "24");
            // 24 inches x 25.4 = 609.6 mm; the tolerance absorbs the rounding of the conversion.
            typed = std::abs(label->get_value() - 609.6) < 1e-9;
        }
        // Stands outside the label check, so the call-out is closed even when no label was found
        // and cannot stay modal for the rest of the test.
        box->exitModalState(0);
    });
    window.press(juce::KeyPress('H', ctrl, 0));
    run_messages();
    EXPECT_TRUE(typed);
    ASSERT_EQ(tab.get_groups().size(), 1u);
    auto& group = static_cast<ButcherBlockGroup&>(*tab.get_groups()[0]);
    EXPECT_DOUBLE_EQ(group.get_dimension(), 609.6);
    EXPECT_EQ(group.getText(), "24\"");
    ASSERT_EQ(group.get_rows().size(), 1u);
    auto& row = static_cast<ButcherBlockRow&>(*group.get_rows()[0]);
    ASSERT_NE(row.quantity.getCurrentTextEditor(), nullptr) << "the new row's quantity is open";

    // Quantity, TAB, length, and with the length still open CTRL+W: complete, and a new row opens.
    type("3");
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    type("48");
    ASSERT_NE(row.length.getCurrentTextEditor(), nullptr);
    // Neither Return nor TAB has confirmed the 48, so the shortcut itself must take over the open
    // editor's text before the row can count as complete: 48 x 25.4 = 1219.2 mm.
    window.press(juce::KeyPress('W', ctrl, 0));
    run_messages();
    EXPECT_EQ(row.record.quantity, 3);
    EXPECT_DOUBLE_EQ(row.record.length_mm, 1219.2);
    EXPECT_TRUE(row.is_complete());
    ASSERT_EQ(group.get_rows().size(), 2u) << "a new, empty row";
    // The synchronous notification runs the listeners inside setText, so the tab's state can be
    // checked without dispatching messages first.
    tab.grain.setText("end grain", juce::sendNotificationSync);
    EXPECT_TRUE(tab.has_modifications());

    // The empty row is not stored; the header is made once and kept in the order's ids.
    ASSERT_TRUE(editor.save());
    // The test never sets a thickness: 31.75 mm is the 1 1/4 inches the tab starts with, and it is
    // stored along with the typed grain.
    EXPECT_EQ(census(), "1:end grain:31.75 / 3:609.6x1219.2:-");
    const auto header = editor.order_ids.butcher_block_orders_id;
    EXPECT_EQ(std::to_string(header),
              value("SELECT id FROM kelvane.butcher_block_orders WHERE orders_id=" + std::to_string(order)));
    // Fetched from the tab again instead of through the references taken before the save, so the
    // check does not rely on those groups and rows outliving it.
    ASSERT_EQ(tab.get_groups().size(), 1u);
    EXPECT_EQ(tab.get_groups()[0]->get_rows().size(), 1u);
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_EQ(tab.get_grain(), "end grain");
    // 3 pieces x 24 x 48 inches / 144 = 24 square feet.
    EXPECT_NEAR(std::stod(value("SELECT sf_summary_butcher_block FROM kelvane.orders WHERE id=" + std::to_string(order))),
                24.0, 1e-9);

    // 1 1/2 inches is 38.1 mm. With the header id already known, this save has to update that row:
    // the count in the census stays 1 and the id stays the same.
    tab.thickness.set_text("1 1/2", juce::sendNotificationSync);
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), "1:end grain:38.1 / 3:609.6x1219.2:-");
    EXPECT_EQ(editor.order_ids.butcher_block_orders_id, header) << "no second header";
}

TEST_F(ButcherBlockOrder, StoredLinesMergeOnLoadAndSaveBackUnchanged)
{
    const std::string o = std::to_string(order);
    const std::string header = value("INSERT INTO kelvane.butcher_block_orders (orders_id, grain_type, thickness_mm) "
                                     "VALUES (" + o + ", 'end grain', 38.1) RETURNING id");
    // 900 and 900.2 mm long lie within 1/48 inch, but each plain line keeps its row and its length; the
    // same size with details, and a 300 mm line with a build-down on all four edges and a comment.
    run("INSERT INTO kelvane.butcher_blocks (butcher_block_orders_id, quantity, width_mm, length_mm) VALUES "
        "(" + header + ", 1, 600, 900), (" + header + ", 2, 600, 900.2), (" + header + ", 1, 600, 900), ("
        + header + ", 4, 300, 1200)");
    // Two lines have quantity 1 and the same size; max(id) gives the details to only one of them,
    // so a plain and a detailed line of equal size stand side by side. The second statement finds
    // its line by the width, which only one line has. 19.05 mm is 3/4 inch.
    run("INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, round_corners, "
        "round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, build_down_add_mm, "
        "build_down_hours, detail_comment) SELECT max(id), 1, 0, 2, 0.5, false, 0, 0, 0, 0, 0, 'it''s <oiled>' "
        "FROM kelvane.butcher_blocks WHERE quantity=1 AND butcher_block_orders_id=" + header + "; "
        "INSERT INTO kelvane.butcher_block_details (butcher_blocks_id, profile_long, profile_wide, round_corners, "
        "round_corners_hours, angle_cuts, angle_cuts_hours, build_down_long, build_down_wide, build_down_add_mm, "
        "build_down_hours, detail_comment) SELECT id, 2, 2, 0, 0, false, 0, 2, 2, 19.05, 1.5, '' "
        "FROM kelvane.butcher_blocks WHERE width_mm=300 AND butcher_block_orders_id=" + header);

    auto& editor = open_tab();
    auto& tab = editor.butcher_block_tab;
    EXPECT_EQ(tab.get_grain(), "end grain");
    EXPECT_DOUBLE_EQ(tab.get_thickness_mm(), 38.1);
    EXPECT_FALSE(tab.has_modifications());
    EXPECT_FALSE(tab.is_needing_attention());
    EXPECT_EQ(tab.get_header_id(), std::stoull(header));
    EXPECT_TRUE(tab.has_build_downs());

    const auto groups = tab.page_groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_DOUBLE_EQ(groups[0].width_mm, 600.0) << "the widest first, at the width of its first line";
    ASSERT_EQ(groups[0].rows.size(), 3u);
    // 1/48 inch is about 0.53 mm, so the 0.2 mm between the two lengths lies well inside it.
    // Quantity 2 identifies the 900.2 mm line.
    EXPECT_EQ(groups[0].rows[0].record.quantity, 2) << "the plain lines within 1/48 inch stay apart, the longest first";
    EXPECT_EQ(groups[0].rows[1].record.quantity, 1);
    // One long and no wide edge reads "1L"; zero values and a false angle cut add no text. The
    // comment is still raw here, as escaping is left to write_html.
    EXPECT_EQ(groups[0].rows[2].summary, (std::vector<std::string>{"profile 1L", "2 round corners", "it's <oiled>"}));
    // Two long and two wide edges are all four, so the text names no edges, and a profile on all
    // four edges adds no line either. The empty comment is left out too.
    EXPECT_EQ(groups[1].rows[0].summary, (std::vector<std::string>{"additional 3/4\" build down"}));

    ASSERT_TRUE(editor.save());
    // The census sorts by ascending width, so the 300 mm line leads although the tab shows the
    // widest group first. Of the two equal 600 x 900 lines the detailed one comes first, because
    // PostgreSQL sorts the NULL detail id last.
    const std::string saved = census();
    EXPECT_EQ(saved, "1:end grain:38.1 / 4:300x1200:22,0,0,false,22,19.05,1.5, "
                     "1:600x900:10,2,0.5,false,00,0,0,it's <oiled> 1:600x900:- 2:600x900.2:-")
        << "every line at its own length";
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(census(), saved) << "a load and save round trip changes nothing";

    std::ostringstream html;
    tab.write_html(html);
    EXPECT_NE(html.str().find("<span class=\"red\">it&#39;s &lt;oiled&gt;</span>"), std::string::npos) << html.str();
    EXPECT_NE(html.str().find("1 1/2&quot; end grain"), std::string::npos) << html.str();
}

TEST_F(ButcherBlockOrder, PictureOfTheTabWithItsDetailEditorOpen)
{
    auto& editor = open_tab();
    auto& tab = editor.butcher_block_tab;
    struct Line
    {
        double width, length;
        int quantity;
        bool detail;
    };
    for (const Line& line : {Line{609.6, 1219.2, 2, false}, Line{609.6, 914.4, 1, true}, Line{457.2, 762.0, 4, false},
                             Line{1117.6, 3124.2, 1, true}})
    {
        ProductGroup* group = nullptr;
        // Comparing doubles with == works because equal widths come from the same literal, so both
        // 609.6 lines land in one group.
        for (const auto& g : tab.get_groups())
            if (g->get_dimension() == line.width)
                group = g.get();
        if (group == nullptr)
            group = tab.add_group(line.width);
        ButcherBlockRec rec;
        rec.width_mm = line.width;
        rec.has_detail = line.detail;
        rec.detail.round_corners = 2;
        rec.detail.round_corners_hours = 0.5;
        rec.detail.detail_comment = "food-safe oil";
        static_cast<ButcherBlockGroup&>(*group).add_loaded_row(rec);
        auto& row = static_cast<ButcherBlockRow&>(*group->get_rows().back());
        // Quantity and length are not in the record handed to add_loaded_row, so they are set on
        // the new last row before its summary is built.
        row.set_saved_values(line.quantity, line.length);
        row.update_summary();
    }
    tab.sort_groups();
    // The widths are 44, 24 and 18 inches, so the 24 inch group is the middle one after sorting,
    // and its second row is the 36 inch line with details. The assertion below guards these
    // indexes.
    auto& row = static_cast<ButcherBlockRow&>(*tab.get_groups()[1]->get_rows()[1]);
    ASSERT_TRUE(row.record.has_detail);

    // In the open editor the user clicks build-down "1L" and "1W" and types a height of 3/4 with keys;
    // the picture is taken with the editor drawn where the call-out stands.
    juce::Image shot;
    // Capturing locals by reference is sound because details_menu_chosen returns only after the
    // call-out has closed, while this test's frame is still alive.
    juce::MessageManager::callAsync([&] {
        auto* box = modal_call_out();
        if (box == nullptr)
            return;
        auto* details = find_child<ButcherBlockDetailComponent>(*box);
        if (details == nullptr)
            return;
        details->build_down_toggles.button(EdgeToggle::long1).triggerClick();
        details->build_down_toggles.button(EdgeToggle::wide1).triggerClick();
        // triggerClick only posts the click, so the fields are filled in a further message queued
        // behind both clicks. box and details are locals of the outer lambda, which has ended by
        // then, and must be captured by value.
        juce::MessageManager::callAsync([&, box, details] {
            type_into(details->build_down_height, "3/4");
            type_into(details->build_down_hours, "1");
            shot = editor.createComponentSnapshot(editor.getLocalBounds());
            juce::Graphics g(shot);
            // The editor's snapshot lacks the call-out, so that is drawn on top, shifted by the
            // difference of the screen positions. This has to happen before exitModalState, while
            // the box is still there.
            const auto at = box->getScreenPosition() - editor.getScreenPosition();
            g.drawImageAt(box->createComponentSnapshot(box->getLocalBounds()), at.x, at.y);
            box->exitModalState(0);
        });
    });
    row.details_menu_chosen(1);
    EXPECT_EQ(row.record.detail.build_down_long, 1);
    EXPECT_EQ(row.record.detail.build_down_wide, 1);
    EXPECT_DOUBLE_EQ(row.record.detail.build_down_add_mm, 19.05);
    EXPECT_DOUBLE_EQ(row.record.detail.build_down_hours, 1.0);
    // With one edge of each kind the text names them, unlike a build-down on all four edges.
    EXPECT_EQ(row.summary_lines, (std::vector<std::string>{"2 round corners", "additional 3/4\" build down on 1L 1W",
                                                           "food-safe oil"}));
    EXPECT_TRUE(tab.has_build_downs());
    // The image stays null if either early return above was taken, so this stops before an empty
    // picture is written.
    ASSERT_TRUE(shot.isValid());
    juce::File file(juce::String(PRODUCTS_SHOT_DIR) + "/butcher_block_tab.png");
    // FileOutputStream appends to an existing file, so an earlier picture must be removed first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
}
