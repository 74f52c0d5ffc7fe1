// An order editor over a sample database of the test's own, driven as a user drives it: keys typed
// into a door or drawer row while its field's editor keeps the keyboard focus, then CTRL+S, CTRL+F4 or
// CTRL+P pressed there; the tab keys right after a tab is shown; a group's height edited in its
// call-out with Return and Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DoorOrderFixture.h"
#include "KVKeyPresses.h"
#include "KVLookAndFeel.h"
#include "MeasurementCallOut.h"
#include "OrderBubble.h"

using namespace KV;

namespace
{
    /// Watchdogs of answered call-outs that have not fired yet; a test waits for them before it ends,
    /// so that none outlives the test program.
    int pending_watchdogs = 0;

    class DoorOrderKeys : public KVTest::DoorOrderTest
    {
    protected:
        void SetUp() override
        {
            DoorOrderTest::SetUp();
            previous = set_bubble_recorder([this](juce::Component&, const juce::String& text) {
                bubbles.push_back(text.toStdString());
            });
        }
        void TearDown() override
        {
            for (int i = 0; i < 150 && pending_watchdogs > 0; ++i)
                dispatch();
            set_bubble_recorder(previous);
            DoorOrderTest::TearDown();
        }

        static void dispatch(int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

        /// Delivers a key as the window system does: to the window holding the keyboard focus, whose
        /// focused component and its parents see it first.
        void press(const juce::KeyPress& key)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* peer = focused != nullptr ? focused->getPeer() : nullptr;
            (peer != nullptr ? peer : window.getPeer())->handleKeyPress(key);
            dispatch();
        }
        void type(const std::string& text)
        {
            for (char c : text)
                press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        }
        void tab() { press(juce::KeyPress(juce::KeyPress::tabKey)); }

        /// A left click at `screen_point`, through the window as the mouse gives it.
        void click_at(juce::Point<int> screen_point)
        {
            auto* peer = window.getPeer();
            const auto at = peer->globalToLocal(screen_point.toFloat());
            const auto now = juce::Time::currentTimeMillis();
            for (const auto& [mods, time] : {std::pair{juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), now},
                                             std::pair{juce::ModifierKeys(), now + 20}})
                peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, time);
            dispatch();
        }

        OrderComponent& open_new()
        {
            auto editor = std::make_unique<OrderComponent>(0);
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        bool is_open(const OrderComponent& editor) const
        {
            for (int i = 0; i < area.getNumDocuments(); ++i)
                if (area.getDocument(i) == &editor)
                    return true;
            return false;
        }

        static int position_of(OrderComponent& editor, BaseTab& tab)
        {
            for (int i = 0; i < editor.notebook.getNumTabs(); ++i)
                if (editor.notebook.getTabContentComponent(i) == &tab)
                    return i;
            return -1;
        }

        /// Brings `tab` to the front of the notebook and returns its page on show.
        template <typename Rec, typename Detail>
        DoorAndDrawerBaseTab<Rec, Detail>& show(OrderComponent& editor, DTab<Rec, Detail>& tab)
        {
            editor.notebook.setCurrentTabIndex(position_of(editor, tab));
            dispatch();
            return *tab.get_sub_tabs()[static_cast<std::size_t>(tab.current_page())];
        }

        /// The add button of `group` makes a row and opens its quantity field; the quantity and the width
        /// are typed, each followed by TAB, which leaves the focus in the next new row's quantity field.
        template <typename Rec, typename Detail>
        void type_row(DGroup<Rec, Detail>& group, const std::string& quantity, const std::string& width)
        {
            group.buttonClicked(&group.add_button);
            auto* editor = group.get_rows().back()->quantity.getCurrentTextEditor();
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(editor->hasKeyboardFocus(false));
            type(quantity);
            tab();
            type(width);
            tab();
        }

        /// The stored rows of the page as "quantity x width mm", groups by height.
        template <typename Rec, typename Detail>
        std::vector<std::string> stored(std::uint64_t order_id, const DoorAndDrawerBaseTab<Rec, Detail>& page)
        {
            std::vector<std::string> lines;
            for (const auto& group : load_shape_lines<Rec>(order_id, page.get_shape_id(), page.get_shape_name()).groups)
                for (const auto& row : group.rows)
                    lines.push_back(std::to_string(static_cast<int>(group.height_mm)) + ": "
                                    + std::to_string(row.record.quantity) + " x "
                                    + std::to_string(static_cast<int>(row.record.width_mm)));
            std::sort(lines.begin(), lines.end());
            return lines;
        }

        /// One stored row of 2 pieces of 300 mm at 500 mm, doors on "Arch", drawers on "Raised Panel".
        void store_one_row_each()
        {
            DoorRec door;
            door.quantity = 2;
            door.width_mm = 300.0;
            DRowModel<DoorRec> door_row(door);
            store<DoorRec>("Arch", door_shape_names, {{500.0, {door_row}}});
            DrawerRec drawer;
            drawer.quantity = 2;
            drawer.width_mm = 300.0;
            DRowModel<DrawerRec> drawer_row(drawer);
            store<DrawerRec>("Raised Panel", drawer_shape_names, {{500.0, {drawer_row}}});
        }

        /// No box told of a failed save.
        void expect_no_failure_box()
        {
            for (const auto& box : boxes->requests())
            {
                EXPECT_FALSE(box.title.startsWith("Failed to save order")) << box.title;
                EXPECT_NE(box.title, "Kelvane problem detected!") << box.text;
            }
        }

        const KeyPresses& keys = key_presses();
        std::vector<std::string> bubbles;
        BubbleRecorder previous;
    };
}

// A new order: each row typed and left with TAB, the focus in the next new row's quantity field when
// CTRL+S is pressed there; then one more row each, saved the same way.
TEST_F(DoorOrderKeys, CtrlSInsideARowsFieldSavesANewOrderAndSavesItAgain)
{
    auto& editor = open_new();
    auto& doors = show(editor, editor.door_tab);
    type_row(*doors.add_group(508.0), "1", "10");
    auto& drawers = show(editor, editor.drawer_tab);
    type_row(*drawers.add_group(254.0), "3", "15");
    ASSERT_NE(juce::Component::getCurrentlyFocusedComponent(), nullptr);
    ASSERT_NE(dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()), nullptr)
        << "the next row's quantity field is being edited";
    press(keys.ctrl_s);
    expect_no_failure_box();
    const auto id = editor.get_order_id();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(stored(id, doors), std::vector<std::string>{"508: 1 x 254"});
    EXPECT_EQ(stored(id, drawers), std::vector<std::string>{"254: 3 x 381"});

    // The reloaded tabs take typing as before; a second save keeps both rows of each.
    ASSERT_EQ(doors.get_groups().size(), 1u);
    show(editor, editor.door_tab);
    type_row(*doors.get_groups()[0], "2", "12");
    show(editor, editor.drawer_tab);
    type_row(*drawers.get_groups()[0], "4", "16");
    press(keys.ctrl_s);
    expect_no_failure_box();
    EXPECT_EQ(editor.get_order_id(), id);
    EXPECT_EQ(stored(id, doors), (std::vector<std::string>{"508: 1 x 254", "508: 2 x 304"}));
    EXPECT_EQ(stored(id, drawers), (std::vector<std::string>{"254: 3 x 381", "254: 4 x 406"}));
    EXPECT_TRUE(editor.get_modified_tab_names().empty());
}

// A stored order: a quantity typed over, TAB into the width field, CTRL+S there; then a quantity typed
// and CTRL+S pressed in the quantity field itself.
TEST_F(DoorOrderKeys, CtrlSInsideARowsFieldSavesAStoredOrderAndItsReload)
{
    store_one_row_each();
    auto& editor = open();
    ASSERT_EQ(area.getNumDocuments(), 1);
    for (const std::string quantity : {"5", "6"})
    {
        // "5" is followed by TAB into the width field, "6" is not.
        const auto edit = [&](auto& shown_tab, const char* shape) -> auto&
        {
            auto& page = show(editor, shown_tab);
            EXPECT_EQ(page.get_shape_name(), shape);
            page.get_groups()[0]->get_rows()[0]->focus_first_label();
            type(quantity);
            if (quantity == "5")
                tab();
            return page;
        };
        auto& doors = edit(editor.door_tab, "Arch");
        auto& drawers = edit(editor.drawer_tab, "Raised Panel");
        press(keys.ctrl_s);
        expect_no_failure_box();
        EXPECT_EQ(stored(order, doors), std::vector<std::string>{"500: " + quantity + " x 300"});
        EXPECT_EQ(stored(order, drawers), std::vector<std::string>{"500: " + quantity + " x 300"});
        EXPECT_TRUE(editor.get_modified_tab_names().empty()) << quantity;
    }
}

// CTRL+F4 and CTRL+P with a quantity still being typed: the edit counts as a change of the tab.
TEST_F(DoorOrderKeys, CloseAndPrintFinishTheEditInProgressFirst)
{
    store_one_row_each();
    auto& editor = open();
    auto& doors = show(editor, editor.door_tab);
    const auto shape_id = doors.get_shape_id();
    doors.get_groups()[0]->get_rows()[0]->focus_first_label();
    type("7");

    press(keys.ctrl_p);
    EXPECT_EQ(bubbles, std::vector<std::string>{"This order has 1 tab (doors) with unsaved modifications. Please "
                                                "save order before printing."});
    EXPECT_EQ(doors.get_groups()[0]->get_rows()[0]->model.record.quantity, 7);

    // Typing on in the row, then closing: the question names the tab; "Continue Editing Order" keeps it.
    doors.get_groups()[0]->get_rows()[0]->focus_first_label();
    type("8");
    boxes->clear();
    press(keys.ctrl_f4);
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title, "Close order #" + juce::String(order) + "?");
    EXPECT_EQ(boxes->requests()[0].text, "This order has 1 tab (doors) with unsaved modifications.");
    EXPECT_TRUE(is_open(editor));

    // Forgetting the changes closes the editor while a row's field is being edited.
    doors.get_groups()[0]->get_rows()[0]->focus_first_label();
    type("9");
    {
        ScopedBoxResponder forget(0);
        press(keys.ctrl_f4);
        dispatch(50);
    }
    EXPECT_EQ(area.getNumDocuments(), 0);
    const auto kept = load_shape_lines<DoorRec>(order, shape_id, "Arch");
    ASSERT_EQ(kept.groups.size(), 1u);
    EXPECT_EQ(kept.groups[0].rows[0].record.quantity, 2) << "nothing saved";
}

namespace
{
    /// The field of the height call-out open now, or null.
    MeasurementCallOutField* call_out_field()
    {
        auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return nullptr;
        for (auto* child : box->getChildren())
            if (auto* field = dynamic_cast<MeasurementCallOutField*>(child))
                return field;
        return nullptr;
    }

    /// Once the call-out is open: `text` typed into its field, then `last` (Return or Escape). A
    /// call-out that is not there, or whose field is not being edited, is closed and fails the test.
    void answer_call_out(const std::string& text, const juce::KeyPress& last)
    {
        juce::MessageManager::callAsync([text, last] {
            auto* field = call_out_field();
            auto* editor = field != nullptr ? field->getCurrentTextEditor() : nullptr;
            if (editor == nullptr)
            {
                ADD_FAILURE() << "no height call-out with an open field";
                if (auto* modal = juce::Component::getCurrentlyModalComponent())
                    modal->exitModalState(0);
                return;
            }
            // The call-out being answered (Return and Escape may close it before the keys are all
            // delivered: it is taken before).
            juce::Component::SafePointer<juce::Component> answered(juce::Component::getCurrentlyModalComponent());
            // The keys go where the window system sends them: to the focused editor's window.
            auto deliver = [editor](const juce::KeyPress& key) {
                if (editor->hasKeyboardFocus(false) && editor->getPeer() != nullptr)
                    editor->getPeer()->handleKeyPress(key);
                else
                    editor->keyPressed(key);
            };
            for (char c : text)
                deliver(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
            deliver(last);
            // A call-out that the key left open fails the test and is closed, so that the test goes on.
            ++pending_watchdogs;
            juce::Timer::callAfterDelay(1000, [answered] {
                --pending_watchdogs;
                if (auto* box = answered.getComponent(); box != nullptr && box->isCurrentlyModal())
                {
                    ADD_FAILURE() << "the call-out stayed open";
                    box->exitModalState(0);
                }
            });
        });
    }

    const juce::KeyPress return_key(juce::KeyPress::returnKey);
    const juce::KeyPress escape_key(juce::KeyPress::escapeKey);
    const juce::KeyPress ctrl_h = juce::KeyPress::createFromDescription("CTRL + H");
}

// CTRL+H right after the doors tab came to the front with CTRL+K, and after the drawers tab came with
// a click on its caption: a group is added and its height typed in the call-out, Return taking it.
TEST_F(DoorOrderKeys, ATabsKeysWorkAsSoonAsItIsShown)
{
    auto& editor = open_new();
    editor.notebook.setCurrentTabIndex(position_of(editor, editor.profile_tab));
    editor.pbsave.grabKeyboardFocus();
    // The tab brought to the front, then CTRL+H answered with a height and Return in its call-out.
    const auto add_height = [&](auto& shown_tab, const std::string& how, const std::string& typed, double height) {
        ASSERT_EQ(editor.notebook.getCurrentContentComponent(), &shown_tab) << how;
        auto& page = *shown_tab.get_sub_tabs()[static_cast<std::size_t>(shown_tab.current_page())];
        answer_call_out(typed, return_key);
        press(ctrl_h);
        ASSERT_EQ(page.get_groups().size(), 1u) << "CTRL+H reached the page after " << how;
        EXPECT_NEAR(page.get_groups()[0]->get_height(), height, 1e-6) << how;
        EXPECT_EQ(call_out_field(), nullptr) << "Return closed the call-out";
    };
    press(keys.ctrl_k);
    add_height(editor.door_tab, "CTRL+K", "20", 508.0);
    auto* caption = editor.notebook.getTabbedButtonBar().getTabButton(position_of(editor, editor.drawer_tab));
    ASSERT_NE(caption, nullptr);
    click_at(caption->getScreenBounds().getCentre());
    add_height(editor.drawer_tab, "a click on the caption", "10", 254.0);
}

// The height call-out: Escape leaves a new group at 0 (the save drops it); a click on a group's title
// strip opens it again, where Return takes a new height and Escape keeps the old one.
TEST_F(DoorOrderKeys, AGroupsHeightIsEditedFromItsTitleWithReturnAndEscape)
{
    auto& editor = open_new();
    auto& doors = show(editor, editor.door_tab);
    doors.get_canvas().grabKeyboardFocus();
    answer_call_out("30", escape_key);
    press(ctrl_h);
    ASSERT_EQ(doors.get_groups().size(), 1u);
    auto& group = *doors.get_groups()[0];
    EXPECT_EQ(group.get_height(), 0.0) << "Escape left the new group without a height";
    EXPECT_EQ(call_out_field(), nullptr);

    struct
    {
        const char* typed;
        const juce::KeyPress& last;
        double height;
    } steps[] = {{"25", return_key, 635.0}, {"12", escape_key, 635.0}, {"18", return_key, 457.2}};
    for (const auto& step : steps)
    {
        answer_call_out(step.typed, step.last);
        click_at(group.getScreenBounds().withHeight(row_height).getCentre());
        EXPECT_NEAR(group.get_height(), step.height, 1e-6) << step.typed;
        EXPECT_EQ(call_out_field(), nullptr) << step.typed;
    }
}

// A height typed in the call-out that is no length, or a length outside what a door takes, is refused
// with a bubble naming the group height and the text, and the call-out opens again for it; the group
// takes only the length typed at last.
TEST_F(DoorOrderKeys, AHeightThatIsNoLengthIsRefusedNamingTheGroupHeight)
{
    auto& editor = open_new();
    auto& doors = show(editor, editor.door_tab);
    doors.get_canvas().grabKeyboardFocus();
    std::vector<std::string> refused;
    // Each refusal answers the call-out that opens again after it.
    const auto fixture_recorder = set_bubble_recorder([&](juce::Component&, const juce::String& text) {
        refused.push_back(text.toStdString());
        answer_call_out(refused.size() == 1 ? "15,5" : refused.size() == 2 ? "99999" : "30", return_key);
    });
    answer_call_out("24x", return_key);
    press(ctrl_h);
    set_bubble_recorder(fixture_recorder);
    ASSERT_EQ(doors.get_groups().size(), 1u);
    EXPECT_NEAR(doors.get_groups()[0]->get_height(), 762.0, 1e-6);
    EXPECT_EQ(call_out_field(), nullptr);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "The group height \"24x\" is not a length (type it as 1 1/2, 1.5\" or 38 mm).",
                           "The group height \"15,5\" is not a length (type it as 1 1/2, 1.5\" or 38 mm).",
                           "The group height \"99999 mm\" is not a length from 1\" to 144\" (a bare number up to 120 "
                           "is inches, above it millimetres)."}));
}

// Unknown text typed after a width, or in place of one, stays in the width as typed, and TAB takes
// the typing back to that width, to be mended: the typing after it lands in the rows.
TEST_F(DoorOrderKeys, TypingAfterUnknownTextInAWidthStaysInTheRows)
{
    auto& editor = open_new();
    auto& doors = show(editor, editor.door_tab);
    auto& group = *doors.add_group(508.0);
    set_bubble_recorder({});  // real balloons on the desktop
    type_row(group, "1", "10 zz");
    for (const char* mended : {"10", "11"})
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->getParentComponent(), &group.get_rows().back()->width) << "back in the width field";
        type(mended);
        tab();
        if (std::string(mended) == "10")
        {
            type("2");
            tab();
            type("11zz");
            tab();
        }
    }
    type("3");
    tab();
    type("12");
    tab();
    ASSERT_EQ(group.get_rows().size(), 4u);
    std::vector<std::string> lines;
    for (const auto& row : group.get_rows())
        lines.push_back(row->quantity.getText().toStdString() + " x " + row->width.getText().toStdString());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"0 x 0\"", "1 x 10\"", "2 x 11\"", "3 x 12\""}));
}

// TAB from a complete line's width reaches the add button, and the next line opens then and there:
// keys typed ahead of it (CTRL+H for the next group) are handled after it, and the new line's field
// does not open later over what they opened.
TEST_F(DoorOrderKeys, TabFromACompleteLineOpensTheNextLineBeforeAnyLaterKey)
{
    auto& editor = open_new();
    auto& doors = show(editor, editor.door_tab);
    auto& group = *doors.add_group(508.0);
    group.buttonClicked(&group.add_button);
    type("2");
    tab();
    type("15");
    expect_tab_opens_the_next_line_before_any_message(group, [](auto& row) -> auto& { return row.quantity; });
}

// A width followed by words that are no codes stays whole, as typed: the field shows it invalid and
// CTRL+S is refused with a box that names what was typed and the words after a length that are no
// codes, rather than store the length before the words ("15 1/2 1/4" as 15 1/2") or empty the field.
// Codes after a width still work.
TEST_F(DoorOrderKeys, AWidthFollowedByWordsThatAreNoCodesIsRefusedAsTyped)
{
    store_one_row_each();
    const std::string range = "width 1\" to 144\" (a bare number up to 120 is inches, above it millimetres).";
    const struct
    {
        const char* width;
        std::string why;
    } cases[] = {
        {"15 1/2 1/4", "\"1/4\" after the length is no code."},
        {"15 1/2 + 1/4", "\"+\", \"1/4\" after the length are no codes."},
        {"15 3/128", "\"3/128\" after the length is no code."},
        {"15 3/0", "\"3/0\" after the length is no code."},
        {"15-1/2", range}, {"1e2", range}, {"15'", range}, {"-15", range},
    };
    for (const auto& [width, why] : cases)
    {
        SCOPED_TRACE(width);
        auto& editor = open();
        auto& drawers = show(editor, editor.drawer_tab);
        auto& group = *drawers.get_groups()[0];
        type_row(group, "2", width);
        auto& typed = *group.get_rows()[1];
        EXPECT_EQ(typed.width.get_shown_text().toStdString(), width) << "the field keeps what was typed";
        EXPECT_EQ(typed.width.getComponentEffect(), &glow_invalid);
        boxes->clear();
        press(keys.ctrl_s);
        const auto requests = boxes->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].title, "Order not saved");
        const std::string line = "drawers, Raised Panel, " + editor.format_length(500.0) + " group: line 2 (2 × "
                                 + width + ") is incomplete: " + why;
        EXPECT_TRUE(requests[0].text.startsWith(juce::String::fromUTF8(line.c_str()))) << requests[0].text;
        EXPECT_EQ(stored(order, drawers), std::vector<std::string>{"500: 2 x 300"}) << "nothing written";
        area.closeDocument(&editor, false);
    }

    // A code the row knows is taken off and applied: "F" is no charge.
    auto& editor = open();
    auto& drawers = show(editor, editor.drawer_tab);
    auto& group = *drawers.get_groups()[0];
    type_row(group, "2", "15 1/2 F");
    auto& coded = *group.get_rows()[0];  // widest first
    EXPECT_NEAR(coded.width.get_value(), 393.7, 0.001);
    EXPECT_TRUE(coded.model.record.has_detail);
    EXPECT_TRUE(coded.model.record.detail.no_charge);
    area.closeDocument(&editor, false);
}

// A line typed outside the limits, or without its width, stops CTRL+S before anything is asked or
// written: one box names the tab, the group and the line, and that line takes the keyboard focus.
TEST_F(DoorOrderKeys, ASaveWithALineItMayNotWriteIsRefusedNamingTheLine)
{
    store_one_row_each();
    const struct
    {
        const char* quantity;
        const char* width;
        const char* fault;
    } cases[] = {
        {"99999", "10", ") is out of range: quantity 1 to 9999."},
        {"2", "0", ") is incomplete: width "},
    };
    for (const auto& c : cases)
    {
        auto& editor = open();
        auto& drawers = show(editor, editor.drawer_tab);
        auto& group = *drawers.get_groups()[0];
        type_row(group, c.quantity, c.width);
        boxes->clear();
        press(keys.ctrl_s);

        const auto requests = boxes->requests();
        ASSERT_EQ(requests.size(), 1u) << c.quantity;
        const auto& box = requests[0];
        EXPECT_EQ(box.title, "Order not saved");
        // Widest first: the stored 300 mm line, then the one typed.
        ASSERT_GE(group.get_rows().size(), 2u);
        auto& typed = *group.get_rows()[1];
        const std::string line = "drawers, Raised Panel, " + editor.format_length(500.0) + " group: line 2 ("
                                 + c.quantity + " × " + typed.width.get_shown_text().toStdString() + c.fault;
        EXPECT_TRUE(box.text.startsWith(juce::String::fromUTF8(line.c_str()))) << box.text << "\n" << line;
        EXPECT_EQ(stored(order, drawers), std::vector<std::string>{"500: 2 x 300"}) << "nothing written";
        EXPECT_EQ(value("SELECT count(*) FROM kelvane.order_history WHERE orders_id=" + std::to_string(order)), "0");
        EXPECT_EQ(editor.get_modified_tab_names(), std::vector<std::string>{"drawers"});
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(typed.isParentOf(focused)) << "the refused line has the keyboard focus";
        area.closeDocument(&editor, false);
    }
}
