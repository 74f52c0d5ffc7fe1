// The order editor on the (virtual) display, inside a document area: its tabs and their order, its
// header, its keys, the read-only switch, and the close and print questions. Boxes are answered
// through the dialog layer and bubbles recorded, never shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CacheDatabaseFixture.h"
#include "GuiTestSupport.h"
#include "KVDialogs.h"
#include "KVKeyPresses.h"
#include "MainComponent.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "PrintComponent.h"

using KV::test::LogCapture;

namespace
{
    // The twelve tabs a new order shows. Against loaded_captions it lacks "order" at the front and
    // "frame cl", "panel cl", "dtdb cl", "invoice" and "history" at the end, so each shared tab
    // sits one position further on after a load: "doors" is at 5 here and at 6 there.
    const std::vector<std::string> new_order_captions = {"customer", "status", "schedule", "wood", "profile", "doors",
                                                         "drawers",  "solid",  "plywood",  "dtdb", "b. blocks", "misc"};
    // All eighteen captions in their final order. The same list is compared with get_all_tabs()
    // before a load and with the notebook after it, so a tab added to the editor needs its place
    // here too.
    const std::vector<std::string> loaded_captions = {"order",  "customer", "status",  "schedule", "wood",
                                                      "profile", "doors",   "drawers", "solid",    "plywood",
                                                      "dtdb",   "b. blocks", "misc",   "frame cl", "panel cl",
                                                      "dtdb cl", "invoice", "history"};

    // Converts the names to std::string, so that gtest can compare whole vectors, order included,
    // and print both when they differ.
    std::vector<std::string> captions(KV::TabbedComponent2& notebook)
    {
        std::vector<std::string> names;
        for (const auto& name : notebook.getTabNames())
            names.push_back(name.toStdString());
        return names;
    }

    /// Records the bubbles shown while it lives.
    class BubbleLog
    {
    public:
        // The recorder captures `this`, so a log has to stay at its address while it is installed.
        // The recorder it replaces is kept and put back by the destructor, which means that nested
        // logs must end in the reverse of the order they began.
        BubbleLog()
        {
            previous = KV::set_bubble_recorder([this](juce::Component& target, const juce::String& text) {
                texts.push_back(text.toStdString());
                // Targets are kept as component IDs and not as pointers, so they can still be
                // compared after the editor that held the button is gone. texts and targets grow
                // together: the same index is the same bubble.
                targets.push_back(target.getComponentID().toStdString());
            });
        }
        ~BubbleLog() { KV::set_bubble_recorder(previous); }
        std::vector<std::string> texts;
        std::vector<std::string> targets;

    private:
        KV::BubbleRecorder previous;
    };

    /// Closes the print dialog's call-out once it is shown; `shown` tells whether it was.
    void close_print_dialog_when_shown(bool& shown, int tries = 200)
    {
        // Each look is posted to the message queue, so it runs when some loop handles messages,
        // such as the one behind a modal box. `shown` is captured by reference and must outlive
        // the looks still waiting in the queue.
        juce::MessageManager::callAsync([&shown, tries] {
            // The cast gives null both when nothing is modal yet and when something other than a
            // call-out is; either way the function goes on to post another look.
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent()))
                for (auto* child : box->getChildren())
                    if (dynamic_cast<KV::PrintComponent*>(child) != nullptr)
                    {
                        shown = true;
                        // Ends the call-out's modal state. The return that follows keeps a further
                        // look from being posted, which could otherwise run after the caller's
                        // flag is gone.
                        box->exitModalState(0);
                        return;
                    }
            // The count ends the chain if the dialog does not come up: with 200 tries there are at
            // most 201 looks, as the one with 0 left still looks but posts no other.
            if (tries > 0)
                close_print_dialog_when_shown(shown, tries - 1);
        });
    }

    /// The editor's tabs read their pickers' rows when they are built, so every editor here runs over
    /// a sample database of the test's own.
    class OrderWindow : public KVTest::CachesDatabaseTest
    {
    protected:
        // The order matters: the base fixture provides `db`, and the lookup tables are loaded from
        // it before a test can open an editor, whose tabs read their rows while being built.
        void SetUp() override
        {
            CachesDatabaseTest::SetUp();
            db->load_all_lookup_tables();
            KV::test::ensure_look_and_feel();
            window.setSize(1000, 600);
            window.addAndMakeVisible(area);
            area.setBounds(0, 0, 1000, 600);
        }

        // Hands a new editor to the document area and returns a reference to it. The area owns the
        // editor from then on, so the reference is good only until that document is closed. The
        // reference is taken before the move, which empties the unique_ptr. EXPECT is used because
        // gtest's ASSERT macros cannot return from a function that has a result.
        KV::OrderComponent& open(std::uint64_t order_id = 0)
        {
            auto editor = std::make_unique<KV::OrderComponent>(order_id);
            auto& shown = *editor;
            EXPECT_TRUE(area.add_order_document(std::move(editor), juce::Colours::white));
            return shown;
        }

        // Looks for the editor among the open documents by address only; nothing is read from the
        // editor itself.
        bool is_open(const KV::OrderComponent& editor) const
        {
            for (int i = 0; i < area.getNumDocuments(); ++i)
                if (area.getDocument(i) == &editor)
                    return true;
            return false;
        }

        // The `false` closes the documents without first asking each whether it may close, so an
        // editor left with unsaved changes raises no question during the teardown.
        void TearDown() override
        {
            // The editors go before the connection their tabs read through.
            area.closeAllDocumentsAsync(false, nullptr);
            CachesDatabaseTest::TearDown();
        }

        const KV::KeyPresses& keys = KV::key_presses();
        KV::test::FocusWindow window;
        // Declared after `window`, so it is destroyed before it and leaves its parent while the
        // parent still exists.
        KV::MainComponent area;
    };
}

// Checks the notebook against the editor's own list of tabs, before and after a load. The editor
// holds the same eighteen tabs throughout; loading only changes which of them the notebook shows.
TEST_F(OrderWindow, ANewOrderShowsTwelveTabsAndALoadAddsTheOtherSixInTheirPlaces)
{
    auto& editor = open();
    EXPECT_EQ(editor.getName(), "#0");
    EXPECT_EQ(captions(editor.notebook), new_order_captions);
    EXPECT_EQ(editor.notebook.getTabBarDepth(), 28);
    // The editor holds all eighteen from the start, the doors tab at position 5 for now.
    std::vector<std::string> held;
    for (auto* tab : editor.get_all_tabs())
        held.push_back(tab->get_tab_name().toStdString());
    EXPECT_EQ(held, loaded_captions);
    // Counted from 0 in the short list: customer 0, status 1, schedule 2, wood 3, profile 4, doors
    // 5.
    EXPECT_EQ(editor.notebook.getTabContentComponent(5), &editor.door_tab);
    ASSERT_NE(editor.get_door_notebook(), nullptr);
    EXPECT_EQ(editor.get_door_notebook(), editor.door_tab.get_shape_notebook());
    EXPECT_EQ(editor.get_drawer_notebook(), editor.drawer_tab.get_shape_notebook());
    EXPECT_FALSE(editor.is_read_only());
    EXPECT_TRUE(editor.pbsave.isEnabled());
    EXPECT_TRUE(editor.pblock.isEnabled());

    editor.load(0);
    EXPECT_EQ(captions(editor.notebook), loaded_captions);
    const auto tabs = editor.get_all_tabs();
    // After the load a notebook position equals the index in get_all_tabs(), so comparing pointers
    // shows that the right pages, and not only the right captions, are in place.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(editor.notebook.getTabContentComponent(i), tabs[static_cast<std::size_t>(i)]) << "position " << i;
    editor.load(0);
    EXPECT_EQ(captions(editor.notebook), loaded_captions) << "a second load adds nothing";
}

TEST_F(OrderWindow, TheHeaderHoldsItsButtonsAndFieldsWhereTheirPositionsSay)
{
    auto& editor = open();
    // The editor leaves the top 30 and the bottom 10 pixels of its place in the document area free.
    auto* place = editor.getParentComponent();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(0, 30, place->getWidth(), place->getHeight() - 40));
    const int width = editor.getWidth();
    // The comment field starts at 316 and ends 72 pixels short of the right edge, so it needs more
    // than 388 pixels of width to exist at all; at 401 it would be 13 wide.
    ASSERT_GT(width, 400);
    // The fields stand in a fixed grid at the left: 100 wide with 2 between them, so columns start
    // at 10, 112 and 214, and 25 high with 2 between them, so rows start at 5, 32 and 59. The
    // buttons are placed from the right edge, and the comment takes the width left between: at a
    // width of 1000 that is 1000 - 72 - 316 = 612. It ends at 5 + 79 = 84, level with the third
    // row, just above the notebook at 85.
    struct
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    } cases[] = {
        {editor.pbsave, {width - 70, 6, 32, 32}, "Save the work order. \t CTRL+S"},
        {editor.pbprint, {width - 36, 6, 32, 32}, "Print the work order. \t CTRL+P"},
        {editor.pblock, {width - 70, 40, 32, 32}, "Lock and unlock the work order. \tCTRL+L"},
        {editor.pbclose, {width - 36, 40, 32, 32}, "Cancel any changes and close the work order. \tCTRL+F4"},
        {editor.customer, {10, 5, 100, 25}, "Customer."},
        {editor.po, {112, 5, 100, 25}, "Purchase order."},
        {editor.shipdate, {214, 5, 100, 25}, "Ship date."},
        {editor.woodtype, {10, 32, 100, 25}, "Wood type."},
        {editor.finishtype, {112, 32, 100, 25}, "Finish type."},
        {editor.finishdetail, {214, 32, 100, 25}, "Finish details."},
        {editor.outsideprofile, {10, 59, 100, 25}, "Outside profile."},
        {editor.frameprofile, {112, 59, 100, 25}, "Frame profile."},
        {editor.panelprofile, {214, 59, 100, 25}, "Panel profile."},
        {editor.comment, {316, 5, width - 70 - 2 - 316, 79}, "Comments for this order."},
        {editor.notebook, {10, 85, width - 20, editor.getHeight() - 85}, nullptr},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.child.getBounds(), c.bounds) << c.child.getComponentID();
        // A null tooltip marks a child whose tooltip is not checked; the cast below is then not
        // tried.
        if (c.tooltip != nullptr)
        {
            // A cast to a reference throws when the child has no settable tooltip, so such a child
            // fails the test instead of being passed over.
            EXPECT_EQ(dynamic_cast<juce::SettableTooltipClient&>(c.child).getTooltip(), c.tooltip)
                << c.child.getComponentID();
        }
    }
    EXPECT_EQ(editor.comment.findColour(juce::Label::textColourId), juce::Colour(0xFFFF0000u));
    // The framework visits lower explicit focus numbers first, so Tab reaches the save button
    // before the comment.
    EXPECT_EQ(editor.pbsave.getExplicitFocusOrder(), 1);
    EXPECT_EQ(editor.comment.getExplicitFocusOrder(), 5);
}

TEST_F(OrderWindow, NotebookKeysWrapAroundAndReachTheEditorFromInside)
{
    auto& editor = open();
    // The focus is put on a button inside the editor, so the keys pressed below start at a child
    // and have to find their way up to the editor's key handling.
    editor.pbsave.grabKeyboardFocus();
    ASSERT_TRUE(editor.pbsave.hasKeyboardFocus(false));
    const auto ctrl_tab = juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0);
    const auto ctrl_shift_tab =
        juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    // The steps run as one chain, each starting from the tab the one before left in front: 0, then
    // 11, 0, 1, 2, 1, 0 and 11 again. Adding or moving a step changes the expected index of those
    // after it; 11 is the last of a new order's twelve tabs.
    struct
    {
        const char* name;
        juce::KeyPress key;
        int expected;
    } steps[] = {
        {"CTRL+J on the first", keys.ctrl_j, 11}, {"CTRL+K on the last", keys.ctrl_k, 0},
        {"CTRL+K", keys.ctrl_k, 1},               {"CTRL+TAB", ctrl_tab, 2},
        {"CTRL+SHIFT+TAB", ctrl_shift_tab, 1},    {"CTRL+SHIFT+TAB", ctrl_shift_tab, 0},
        {"CTRL+SHIFT+TAB on the first", ctrl_shift_tab, 11},
    };
    editor.notebook.setCurrentTabIndex(0);
    for (const auto& step : steps)
    {
        window.press(step.key);
        EXPECT_EQ(editor.notebook.getCurrentTabIndex(), step.expected) << step.name;
    }
    // Here the handler is called directly to see its result: true means the key was used up, false
    // lets the framework offer it to others.
    EXPECT_TRUE(editor.keyPressed(keys.ctrl_k, &editor));
    EXPECT_FALSE(editor.keyPressed(keys.ctrl_n, &editor)) << "other keys are passed on";
}

TEST_F(OrderWindow, DigitKeysBringDocumentTabsToTheFrontAndArePassedOn)
{
    auto& first = open();
    open();
    open();
    auto* documents = area.getCurrentTabbedComponent();
    ASSERT_NE(documents, nullptr);
    // The expected positions below hold for exactly three documents: 1 to 3 pick by place, counted
    // from 1, while 9 and 0 both bring up the last one, at index 2.
    ASSERT_EQ(documents->getNumTabs(), 3);
    struct
    {
        int digit;
        int expected;
    } cases[] = {{9, 2}, {1, 0}, {2, 1}, {0, 2}, {3, 2}, {1, 0}};
    for (const auto& c : cases)
    {
        // The result is false even though the tab changes. The key goes to the first editor each
        // time, whichever document is in front, since the switch concerns the area and not the
        // editor.
        EXPECT_FALSE(first.keyPressed(keys.ctrl_digit[static_cast<std::size_t>(c.digit)], &first));
        EXPECT_EQ(documents->getCurrentTabIndex(), c.expected) << "CTRL+" << c.digit;
    }
}

TEST_F(OrderWindow, ButtonKeysActAlsoOnDisabledButtons)
{
    auto& editor = open();
    BubbleLog bubbles;
    // Answers each box with its button 0 and records the request. Print and lock on an order with
    // id 0 answer with bubbles instead.
    KV::ScopedBoxResponder boxes(0);

    EXPECT_TRUE(editor.keyPressed(keys.ctrl_p, &editor));
    EXPECT_TRUE(editor.keyPressed(keys.ctrl_l, &editor));
    EXPECT_EQ(bubbles.texts, (std::vector<std::string>{"Please save order before printing.",
                                                       "Order must be saved before it can be locked or unlocked."}));
    EXPECT_EQ(bubbles.targets, (std::vector<std::string>{"pbprint", "pblock"}));

    editor.set_read_only(true);
    // set_read_only() leaves the buttons as they are, so the save button is disabled by hand to
    // show that CTRL+S acts regardless and still gets as far as the box that explains the refusal.
    editor.pbsave.setEnabled(false);
    EXPECT_TRUE(editor.keyPressed(keys.ctrl_s, &editor));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].title, "Cannot save the new order!");
    EXPECT_EQ(boxes.requests()[0].text, "This order is read-only and cannot be saved. Please use CTRL+L to manage "
                                        "lock/unlock access rights, and then try again.");
    // Called without a key, save() tells of the refusal through its result. The responder is still
    // in scope and would answer a box raised here as well.
    EXPECT_FALSE(editor.save());
}

TEST_F(OrderWindow, ReadOnlySwitchesEveryTabTheFieldsAndTheOutlineAndLogsOnlyChanges)
{
    auto& editor = open();
    LogCapture log;
    editor.set_read_only(true);
    // The same value again on purpose: this call must not write a second line to the log, which
    // the find and rfind comparison below checks by expecting the first and the last match to be
    // the same one.
    editor.set_read_only(true);
    EXPECT_TRUE(editor.is_read_only());
    EXPECT_EQ(editor.notebook.findColour(juce::TabbedComponent::outlineColourId), juce::Colour(0xFFFF0000u));
    // get_all_tabs() also yields the six tabs that a new order does not show yet, so the loop
    // covers pages that cannot be reached through the notebook.
    for (auto* tab : editor.get_all_tabs())
        EXPECT_FALSE(tab->get_canvas().isEnabled()) << tab->get_tab_name() << " (also when not in the notebook)";
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from pointers to different classes.
    for (juce::Component* field : {(juce::Component*) &editor.customer, (juce::Component*) &editor.panelprofile,
                                   (juce::Component*) &editor.comment})
        EXPECT_FALSE(field->isEnabled()) << field->getComponentID();
    EXPECT_TRUE(editor.pbclose.isEnabled()) << "the buttons are left alone";
    const auto text = log.text();
    const std::string switched = "0: switching order from read-write to read-only";
    EXPECT_NE(text.find(switched), std::string::npos) << text;
    EXPECT_EQ(text.find(switched), text.rfind(switched)) << "logged once";

    editor.set_read_only(false);
    // Going back to read-write removes the colour set on the notebook instead of setting another,
    // so the outline follows the look and feel again.
    EXPECT_FALSE(editor.notebook.isColourSpecified(juce::TabbedComponent::outlineColourId));
    EXPECT_TRUE(editor.history_tab.get_canvas().isEnabled());
    EXPECT_TRUE(editor.comment.isEnabled());
}

// Goes through the three outcomes of closing: no changes and no question, changes and the user
// stays, changes and the user drops them. `kept` remains open throughout to show that only the
// editor asked for is closed.
TEST_F(OrderWindow, CloseAsksOnlyWhenTabsHoldUnsavedChanges)
{
    auto& kept = open();
    auto& unchanged = open();
    BubbleLog bubbles;
    {
        KV::ScopedBoxResponder boxes(0);
        // `unchanged` refers to a deleted object once this returns, so the checks after it ask the
        // document area and the responder only.
        EXPECT_TRUE(unchanged.keyPressed(keys.ctrl_f4, &unchanged));  // deletes the editor
        EXPECT_TRUE(boxes.requests().empty());
        EXPECT_EQ(area.getNumDocuments(), 1);
        EXPECT_EQ(area.getActiveDocument(), &kept);
    }

    auto& edited = open();
    edited.customer_tab.set_modified(true);
    EXPECT_EQ(area.get_modified_document_names(), juce::StringArray("#0")) << "what quitting asks about";
    {
        KV::ScopedBoxResponder boxes(1);  // "Continue Editing Order"
        edited.buttonClicked(&edited.pbclose);
        ASSERT_EQ(boxes.requests().size(), 1u);
        // A copy of the request, so that the checks do not reach into the responder's list each
        // time.
        const auto box = boxes.requests()[0];
        EXPECT_EQ(box.title, "Close new order?");
        EXPECT_EQ(box.text, "This order has 1 tab (customer) with unsaved modifications.");
        EXPECT_EQ(box.buttons, juce::StringArray({"Forget Changes And Close Order", "Continue Editing Order"}));
        EXPECT_EQ(box.default_button, 1) << "Return keeps the typing";
        EXPECT_TRUE(box.waits);
        EXPECT_TRUE(is_open(edited));
        EXPECT_EQ(bubbles.texts, std::vector<std::string>{"Cancelled close due to unsaved changes."});
        EXPECT_EQ(bubbles.targets, std::vector<std::string>{"pbclose"});
    }

    edited.wood_tab.set_modified(true);
    edited.misc_tab.set_modified(true);
    // An id other than 0 is all it takes for the title to change from "Close new order?" to "Close
    // order #31?"; nothing is saved under it.
    edited.order_ids.id = 31;
    {
        KV::ScopedBoxResponder boxes(0);  // "Forget Changes And Close Order"
        // Button 0 drops the changes and deletes the editor, so `edited` must not be used below.
        // With three changed tabs the text names only the first and puts "..." for the rest, while
        // the print test shows that two are both named.
        edited.buttonClicked(&edited.pbclose);
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].title, "Close order #31?");
        EXPECT_EQ(boxes.requests()[0].text, "This order has 3 tabs (customer, ...) with unsaved modifications.");
    }
    EXPECT_EQ(area.getNumDocuments(), 1);
    EXPECT_EQ(area.getActiveDocument(), &kept);
}

TEST_F(OrderWindow, PrintRefusesUnsavedOrdersAsksAboutWarningsAndThenShowsTheDialog)
{
    auto& editor = open();
    BubbleLog bubbles;
    // With an id set, printing can no longer be refused for the order being new, which leaves the
    // two changed tabs as the reason for the bubble.
    editor.order_ids.id = 9;
    editor.customer_tab.set_modified(true);
    editor.wood_tab.set_modified(true);
    EXPECT_EQ(editor.get_modified_tab_names(), (std::vector<std::string>{"customer", "wood"}));
    {
        KV::ScopedBoxResponder boxes(0);
        editor.buttonClicked(&editor.pbprint);
        EXPECT_TRUE(boxes.requests().empty());
        EXPECT_EQ(bubbles.texts, std::vector<std::string>{"This order has 2 tabs (customer, wood) with unsaved "
                                                          "modifications. Please save order before printing."});
    }
    editor.customer_tab.set_modified(false);
    editor.wood_tab.set_modified(false);
    // Given here with "Order is empty." first, but the box is expected to list "Missing ship
    // date." before it, so its order does not follow the one written here.
    editor.order_ids.messages = {"Order is empty.", "Missing ship date."};
    {
        // Picks the button by its caption, so the answer stays "Cancel" wherever that button
        // stands in the box.
        KV::ScopedBoxResponder boxes([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
        editor.buttonClicked(&editor.pbprint);
        ASSERT_EQ(boxes.requests().size(), 1u) << "cancelled at the first question";
        const auto box = boxes.requests()[0];
        EXPECT_EQ(box.title, "Print order #9 with warnings?");
        EXPECT_EQ(box.text, "Order #9 has the following warning messages:\r\n\r\n- Missing ship date.\r\n- Order "
                            "is empty.");
        EXPECT_EQ(box.buttons, juce::StringArray({"Print Anyway", "Cancel"}));
        EXPECT_EQ(box.icon, KV::BoxIcon::warning);
    }
    {
        KV::ScopedBoxResponder boxes(0);  // "Print Anyway"
        bool dialog_shown = false;
        // Has to come before the click: dialog_shown is read as soon as buttonClicked() returns,
        // so the looks must already be queued to run while the click is being handled.
        close_print_dialog_when_shown(dialog_shown);
        editor.buttonClicked(&editor.pbprint);
        EXPECT_EQ(boxes.requests().size(), 1u) << "the invoice holds no warning";
        EXPECT_TRUE(dialog_shown) << "the print dialog in its call-out";
    }
}

TEST_F(OrderWindow, LengthsFollowTheOrdersDisplayModeExceptTheRoundedForm)
{
    auto& editor = open();
    // Mode 1 gives millimetres, mode 2 inches, and mode 0 chooses by the value: 12.7 mm is exactly
    // half an inch and comes out as 1/2". The zero without units keeps a trailing space in mode 1
    // only.
    struct
    {
        int mode;
        const char* length;
        const char* without_units;
    } cases[] = {{1, "12.7 mm", "0 "}, {2, "1/2\"", "0"}, {0, "1/2\"", "0"}};
    for (const auto& c : cases)
    {
        editor.measurements = c.mode;
        EXPECT_EQ(editor.format_length(12.7), c.length) << "mode " << c.mode;
        EXPECT_EQ(editor.format_length_without_units(0.0), c.without_units) << "mode " << c.mode;
        // The rounded form depends on its second argument and not on the order's mode. With 1, 100
        // mm is 3.937 inches, or 62.99 sixteenths, which rounds to 63/16 = 3 15/16; with 4 it
        // stays at 100, with a trailing space.
        EXPECT_EQ(editor.format_length_rounded(100.0, 1), "3 15/16") << "mode " << c.mode;
        EXPECT_EQ(editor.format_length_rounded(100.0, 4), "100 ") << "mode " << c.mode;
    }
    editor.measurements = 0;
    // The two sides of mode 0's choice: 508 mm is 20 times 25.4 and so a whole number of inches,
    // while 500 mm is about 19.685 inches and stays metric.
    EXPECT_EQ(editor.format_length(500), "500 mm");
    EXPECT_EQ(editor.format_length(508), "20\"");
}

TEST_F(OrderWindow, ProgressIsOnlyLogged)
{
    auto& editor = open();
    LogCapture log;
    // Starts at 0.05, which the first message reports as 5%. The second call takes the progress to
    // 1.0, reported as 100%.
    editor.progress.start(0.05);
    editor.set_progress("Load Order");
    editor.set_progress("");
    EXPECT_DOUBLE_EQ(editor.progress.progress, 1.0);
    EXPECT_NE(log.text().find("trace|0: status 5%: Load Order"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("trace|0: status 100%: "), std::string::npos) << log.text();
}

TEST_F(OrderWindow, BalloonsGoWithTheEditorTheyPointInto)
{
    using KV::test::count_balloons;
    auto& kept = open();
    auto& closed = open();
    // Counted first, so that the checks compare differences and do not depend on balloons that
    // were there before this test.
    const int before = count_balloons();
    KV::show_order_bubble(kept.pbprint, "Please save order before printing.");
    KV::show_order_bubble(closed.pbprint, "Please save order before printing.");
    KV::show_order_bubble(closed.pblock, "Order must be saved before it can be locked or unlocked.");
    EXPECT_EQ(count_balloons(), before + 3);
    closed.keyPressed(keys.ctrl_f4, &closed);  // deletes the editor
    EXPECT_EQ(count_balloons(), before + 1) << "the closed editor's two balloons are gone";
    // The other way for balloons to go: they are removed for an editor that stays open.
    KV::delete_order_bubbles(kept);
    EXPECT_EQ(count_balloons(), before);
}

// Xlib's macros (KeyPress, None, Bool ...) clash with the framework's names: it comes after the code
// that uses them.
#include "KVChildProcess.h"
#include "KVXKeyboard.h"
#include "LogCapture.h"
#include "MessageLoop.h"
#include "PrivateDisplay.h"
#include "OtherProgram.h"

namespace
{
    /// A window of the display's own around the fixture's document area, as the main window is.
    struct DisplayWindow : juce::Component
    {
        // Takes the content over from its present parent, as a component has one parent at a time.
        // The window gets its bounds before the content is fitted to them, and addToDesktop()
        // creates the native window, without which there is no peer or handle for the methods
        // below.
        explicit DisplayWindow(juce::Component& content)
        {
            setName("main");
            setWantsKeyboardFocus(true);
            addAndMakeVisible(content);
            setBounds(20, 20, 1000, 600);
            content.setBounds(getLocalBounds());
            addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            setVisible(true);
        }
        ~DisplayWindow() override { removeFromDesktop(); }

        // On X11 the framework's handle is a pointer-sized value that carries the window's number,
        // hence the cast through an integer. It is valid only while the window is on the desktop.
        Window x_window() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(getWindowHandle())); }

        /// Hands the display's keyboard to the window and waits until the program has heard it.
        bool takes_keyboard()
        {
            // Two waits, one inside the other: each attempt runs xdotool and then gives the
            // program up to one second to notice, and attempts are repeated for about five
            // seconds. The peer's focus alone is not enough; the framework must also have put its
            // focus on this window or on a child of it. The last pump lets messages posted by the
            // change run before the caller goes on.
            return KVTest::pump_until(
                [&] {
                    KV::ChildProcess focus;
                    return focus.start_searching_path("xdotool", {"windowfocus", "--sync", std::to_string(x_window())})
                               == 0
                           && focus.wait() == 0
                           && KVTest::pump_until([&] { return getPeer()->isFocused() && hasKeyboardFocus(true); },
                                                 std::chrono::seconds(1));
                },
                std::chrono::seconds(5))
                   && KVTest::pump_posted(2);
        }
    };
}

// An order shown while another program has the keyboard (opened from a list or the find field whose
// key was handled late, or loaded after a box the user left): the typing goes on in its page once kv
// gets the keyboard back. Before, the page asked the framework for the focus at once; it was refused,
// and the window came back with the focus where the framework last had it, on no field of the order.
TEST_F(OrderWindow, AnOrderShownWhileAnotherProgramHasTheKeyboardTakesTheTypingWithTheKeyboard)
{
    // Without such a screen the test ends here and counts as passed, not as failed.
    if (!KVTest::runs_on_screen("1280x800", false))
        return;
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    KV::FocusOwner focus_owner;
    // Declared after the log and the focus owner, so its keyboard changes are recorded from the
    // start and it is destroyed before them.
    DisplayWindow main(area);
    KVTest::OtherProgram other;
    ASSERT_NE(other.d, nullptr);
    auto& first = open();
    ASSERT_TRUE(main.takes_keyboard()) << log.text();
    // The program may have taken the keyboard itself as the order opened: the display's report of the
    // window getting it from xdotool (the keyboard leaving the pointer for the window) is heard first,
    // else it comes in the middle of what follows and takes the focus from the page for a moment.
    ASSERT_TRUE(KVTest::pump_until(
        [&] { return log.text().find("X: \"main\" got the keyboard (mode 0, detail 3)") != std::string::npos; },
        std::chrono::seconds(5)))
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    first.focus_shown_page();
    ASSERT_TRUE(KVTest::pump_posted(2));
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_TRUE(focused != nullptr && first.isParentOf(focused)) << log.text();

    other.takes_keyboard();
    // The framework must have noticed the loss before the second order opens; otherwise its page
    // could still get the focus in the ordinary way and the case would not be tested.
    ASSERT_TRUE(KVTest::pump_until([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; },
                                   std::chrono::seconds(5)))
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    auto& second = open();
    // Asks for the focus while the program has no keyboard, so the request can only take effect
    // once the keyboard comes back.
    second.focus_shown_page();
    auto* page = second.get_shown_page();
    ASSERT_NE(page, nullptr);
    // The framework gives the focus only to components that are showing, so a hidden page would
    // fail the last check for another reason.
    ASSERT_TRUE(page->get_canvas().isShowing());

    // Marks the end of the log so far. The same message was already written when the window first
    // got the keyboard, and a search from the start would find that one and not wait.
    const auto before = log.text().size();
    other.give_back(main.x_window());
    ASSERT_TRUE(KVTest::pump_until(
        [&] { return log.text().find("X: \"main\" got the keyboard", before) != std::string::npos; },
        std::chrono::seconds(5)))
        << log.text();
    // The program has decided where the focus goes, and whatever it posted on the way has run.
    ASSERT_TRUE(KVTest::pump_posted(3));
    focused = juce::Component::getCurrentlyFocusedComponent();
    // Either the page's canvas or a field inside it will do. The message adds whether the focus
    // went back to the first order, the place it had before the keyboard was lost.
    EXPECT_TRUE(focused != nullptr && (focused == &page->get_canvas() || page->get_canvas().isParentOf(focused)))
        << "the focus is on " << (focused != nullptr ? focused->getName() : juce::String("nothing"))
        << (focused != nullptr && first.isParentOf(focused) ? " in the first order" : "") << "\n"
        << log.text();
}
