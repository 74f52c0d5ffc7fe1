/*
 * Tests the flags of an order tab (modified, shown modified, needing attention), the tab colours
 * and log lines that follow from them, and the guarded load, save and refresh steps. A fixture
 * builds a fake order editor with its notebooks, once for order 42 and once for an order with id
 * 0. The tests then drive a tab directly and read back its flags, the colour on the notebook's tab
 * bar and the captured log. Tabs start out needing attention, so a test that expects a grey tab
 * first clears that flag.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <pqxx/except>

#include "GuiTestSupport.h"
#include "KVDialogs.h"
#include "VtlException.h"

using KV::test::FakeOrderEditor;
using KV::test::FakeTab;
using KV::test::LogCapture;

namespace
{
    // Written out here rather than taken from the program, so that a changed colour there fails
    // these tests.
    const juce::Colour modified_colour(0xFFFFE8FFu);
    const juce::Colour attention_colour(0xFFFFFF80u);

    /// An order editor with the order notebook filled in its fixed order and two shape sub-tabs in the
    /// door notebook and one in the drawer notebook.
    class GuiBaseTab : public ::testing::Test
    {
    protected:
        // Declared before the tabs, so it is destroyed after them: each tab is built with a
        // reference to this editor.
        FakeOrderEditor editor;
        std::vector<std::unique_ptr<FakeTab>> tabs;  // order notebook, in order
        std::unique_ptr<FakeTab> shaker, slab, drawer_shape;

        void SetUp() override { build(42); }

        void build(std::uint64_t order_id)
        {
            // Set before any tab is built, because a tab logs its creation with the order id in
            // front.
            editor.order_id = order_id;
            std::vector<const char*> names = {"order", "customer", "status", "schedule", "wood",
                                              "profile", "doors", "drawers", "boxes"};
            // An order with id 0 has no "order" tab, so every later tab moves one place left:
            // "doors" goes from index 6 to 5 and "drawers" from 7 to 6.
            if (order_id == 0)
                names.erase(names.begin());
            for (const char* name : names)
            {
                tabs.push_back(std::make_unique<FakeTab>(editor, name));
                // The last argument, false, tells the notebook not to delete the component: the
                // unique_ptr in tabs stays its owner.
                editor.notebook.addTab(name, juce::Colours::white, tabs.back().get(), false);
            }
            shaker = std::make_unique<FakeTab>(editor, "Shaker");
            slab = std::make_unique<FakeTab>(editor, "Slab");
            drawer_shape = std::make_unique<FakeTab>(editor, "Drawer Slab");
            editor.door_notebook.addTab("Shaker", juce::Colours::white, shaker.get(), false);
            editor.door_notebook.addTab("Slab", juce::Colours::white, slab.get(), false);
            editor.drawer_notebook.addTab("Drawer Slab", juce::Colours::white, drawer_shape.get(), false);
        }

        // Finds a tab of the order notebook by name, so that most tests need no index; shape
        // sub-tabs are not searched. An unknown name throws, which fails the test at once instead
        // of handing back a bad reference.
        FakeTab& tab(const juce::String& name)
        {
            for (auto& t : tabs)
                if (t->get_tab_name() == name)
                    return *t;
            throw std::logic_error("no tab " + name.toStdString());
        }

        static juce::Colour colour_in(KV::TabbedComponent2& notebook, int index)
        {
            // Reads the colour the tab bar really has, so a test notices when a flag changed but
            // the recolouring did not follow, or the other way round.
            return notebook.getTabbedButtonBar().getTabBackgroundColour(index);
        }
    };

    class GuiBaseTabUnsaved : public GuiBaseTab
    {
    protected:
        void SetUp() override { build(0); }
    };
}

TEST(GuiTabColour, ModifiedBeatsAttentionAndOtherwiseGreyByIndex)
{
    EXPECT_EQ(KV::tab_colour(true, true, 3), modified_colour);
    EXPECT_EQ(KV::tab_colour(true, false, 3), modified_colour);
    EXPECT_EQ(KV::tab_colour(false, true, 3), attention_colour);
    // Without flags the grey darkens by 4 for each index: 255 - 4 * 1 = 251 and 255 - 4 * 17 =
    // 187. The later tests rely on the same rule for the colour of a tab with no flag set.
    EXPECT_EQ(KV::tab_colour(false, false, 0), juce::Colour(255, 255, 255));
    EXPECT_EQ(KV::tab_colour(false, false, 1), juce::Colour(251, 251, 251));
    EXPECT_EQ(KV::tab_colour(false, false, 17), juce::Colour(187, 187, 187));
}

TEST_F(GuiBaseTab, NewTabNeedsAttentionAndLogsItsCreation)
{
    // Started before the tab is built, since the line looked for is logged during construction.
    // The tab is never added to a notebook: its starting flags do not depend on one.
    LogCapture log;
    FakeTab fresh(editor, "invoice");
    EXPECT_TRUE(fresh.is_needing_attention());
    EXPECT_FALSE(fresh.is_modified());
    EXPECT_FALSE(fresh.is_shown_modified());
    EXPECT_EQ(fresh.getName(), "viewport for invoice");
    EXPECT_EQ(fresh.get_canvas().getName(), "canvas for invoice");
    EXPECT_EQ(fresh.getViewedComponent(), &fresh.get_canvas());
    EXPECT_EQ(log.count("trace|42: creating notebook tab: invoice"), 1);
}

TEST_F(GuiBaseTab, FlagsColourTheTabInTheOrderNotebook)
{
    auto& status = tab("status");  // index 2
    // With the attention flag left on, the tab would show the attention colour. Once it is off,
    // index 2 gives 255 - 4 * 2 = 247.
    status.set_needs_attention(false);
    EXPECT_EQ(colour_in(editor.notebook, 2), juce::Colour(247, 247, 247));

    LogCapture log;
    status.set_modified(true);
    EXPECT_TRUE(status.is_modified());
    EXPECT_TRUE(status.is_shown_modified());
    EXPECT_EQ(colour_in(editor.notebook, 2), modified_colour);
    EXPECT_EQ(log.count("trace|42: toggling modification flag to TRUE for status tab"), 1);
    EXPECT_EQ(log.count("trace|42: setting background colour to show modifications to status tab"), 1);

    // The same value again: nothing logged, nothing recoloured.
    log.clear();
    // Red is a marker that tab_colour does not give for this tab, so finding it still there after
    // the call proves that no recolouring took place.
    editor.notebook.setTabBackgroundColour(2, juce::Colours::red);
    status.set_modified(true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(colour_in(editor.notebook, 2), juce::Colours::red);

    status.set_modified_and_attention(false, true);
    EXPECT_FALSE(status.is_modified());
    EXPECT_TRUE(status.is_needing_attention());
    EXPECT_EQ(colour_in(editor.notebook, 2), attention_colour);

    status.set_modified_and_attention(true, true);  // only the modified flags change: still recoloured
    EXPECT_EQ(colour_in(editor.notebook, 2), modified_colour);
}

TEST_F(GuiBaseTab, SetNeedsAttentionWithTheSameValueDoesNothing)
{
    auto& wood = tab("wood");
    editor.notebook.setTabBackgroundColour(4, juce::Colours::red);
    LogCapture log;
    wood.set_needs_attention(true);  // already set
    EXPECT_EQ(colour_in(editor.notebook, 4), juce::Colours::red);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GuiBaseTab, ShapeSubTabPassesItsFlagsToTheDoorTab)
{
    auto& doors = tab("doors");
    // The parent is found through the notebook that holds the sub-tab: door shapes lead to
    // "doors", drawer shapes to "drawers". Tabs of the order notebook itself have no parent.
    EXPECT_EQ(shaker->find_parent_tab(), &doors);
    EXPECT_EQ(drawer_shape->find_parent_tab(), &tab("drawers"));
    EXPECT_EQ(doors.find_parent_tab(), nullptr);
    EXPECT_EQ(tab("customer").find_parent_tab(), nullptr);

    // One call has to colour two tabs: "Slab" at index 1 of the door notebook, and its parent
    // "doors" at index 6 of the order notebook.
    slab->set_modified(true);
    EXPECT_EQ(colour_in(editor.door_notebook, 1), modified_colour);
    EXPECT_TRUE(doors.is_modified());
    EXPECT_EQ(colour_in(editor.notebook, 6), modified_colour);

    // set_modified reaches the parent even when the sub-tab itself does not change.
    doors.set_modified(false);
    // The sub-tab has been modified since the first step, so only the parent, just cleared, has
    // anything to change.
    slab->set_modified(true);
    EXPECT_TRUE(doors.is_modified());

    // set_needs_attention with an unchanged value does not reach the parent.
    doors.set_needs_attention(false);
    // The sub-tab has needed attention since it was built, so this is no change and the parent
    // stays cleared. Only after the flag has gone to false does setting it to true count as a
    // change and reach the parent.
    slab->set_needs_attention(true);
    EXPECT_FALSE(doors.is_needing_attention());
    slab->set_needs_attention(false);
    EXPECT_FALSE(doors.is_needing_attention());
    slab->set_needs_attention(true);
    EXPECT_TRUE(doors.is_needing_attention());

    // Both values travel up together: "drawers" becomes modified and also loses the attention flag
    // it was built with.
    drawer_shape->set_modified_and_attention(true, false);
    EXPECT_TRUE(tab("drawers").is_modified());
    EXPECT_FALSE(tab("drawers").is_needing_attention());
    EXPECT_EQ(colour_in(editor.drawer_notebook, 0), modified_colour);
    EXPECT_EQ(colour_in(editor.notebook, 7), modified_colour);
}

TEST_F(GuiBaseTabUnsaved, NeverSavedOrderFindsParentsAtFiveAndSixAndLogsIdZero)
{
    // A parent looked up at the saved order's fixed indexes would be wrong here: index 6 now holds
    // "drawers" and not "doors".
    EXPECT_EQ(shaker->find_parent_tab(), &tab("doors"));
    EXPECT_EQ(drawer_shape->find_parent_tab(), &tab("drawers"));
    EXPECT_EQ(editor.notebook.getTabContentComponent(5), &tab("doors"));

    LogCapture log;
    shaker->set_modified(true);
    EXPECT_EQ(log.count("trace|0: toggling modification flag to TRUE for Shaker tab"), 1);
    EXPECT_EQ(colour_in(editor.notebook, 5), modified_colour);
}

TEST_F(GuiBaseTab, TabOutsideEveryNotebookLogsAnErrorAndIsNotColoured)
{
    FakeTab loose(editor, "loose");
    LogCapture log;
    loose.set_modified(true);
    // The flag is kept even though there is no tab to colour; the failed search is logged as an
    // error and nothing is thrown.
    EXPECT_TRUE(loose.is_modified());
    EXPECT_EQ(log.count("error|42: failed to find a tab while attempting to set the background colour"), 1);

    editor.has_door_tab = false;  // an editor still building its tabs
    // Must get through without a parent to pass the flag to, as find_parent_tab gives nullptr in
    // this state.
    shaker->set_modified(true);
    EXPECT_EQ(shaker->find_parent_tab(), nullptr);
}

TEST_F(GuiBaseTab, FocusBringsTheFlagsInLineWithHasModifications)
{
    auto& doors = tab("doors");
    doors.set_needs_attention(false);
    // Makes the fake tab answer has_modifications with report_modifications, whatever its flags
    // say. The flags are still clear here, so gaining the focus has a difference to settle.
    doors.override_modifications = true;
    doors.report_modifications = true;
    LogCapture log;
    doors.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(doors.is_modified());
    EXPECT_EQ(colour_in(editor.notebook, 6), modified_colour);
    EXPECT_EQ(log.count("trace|42: notebook tab has gained focus: doors"), 1);
    EXPECT_EQ(log.count("trace|42: toggling modification flag to TRUE for doors tab"), 1);

    doors.report_modifications = false;
    // Losing the focus runs the same comparison the other way: the tab now reports nothing
    // modified, so both flags are cleared and index 6 returns to 255 - 4 * 6 = 231.
    doors.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(doors.is_modified());
    EXPECT_FALSE(doors.is_shown_modified());
    EXPECT_EQ(colour_in(editor.notebook, 6), juce::Colour(231, 231, 231));
}

TEST_F(GuiBaseTab, LoadClearsModificationsAndRecoloursOnlyATabShownModified)
{
    auto& wood = tab("wood");
    // Leaves the modified flag as the sole reason for a colour, so that clearing it on load must
    // bring back the grey of index 4, 255 - 4 * 4 = 239.
    wood.set_needs_attention(false);
    wood.set_modified(true);
    LogCapture log;
    wood.try_load_order(42);
    EXPECT_EQ(wood.loads, 1);
    EXPECT_FALSE(wood.is_modified());
    EXPECT_FALSE(wood.is_shown_modified());
    EXPECT_EQ(colour_in(editor.notebook, 4), juce::Colour(239, 239, 239));
    EXPECT_EQ(log.count("trace|42: load order: wood tab"), 1);
    EXPECT_EQ(log.count("trace|42: clearing modification flag for wood tab"), 1);

    // Modified but not shown so: cleared silently.
    wood.force_flags(true, false, false);
    // Drops the lines of the first load, which did log the clearing, so that the count of 0 below
    // speaks for the second load alone.
    log.clear();
    wood.try_load_order(42);
    EXPECT_FALSE(wood.is_modified());
    EXPECT_EQ(log.count("trace|42: clearing modification flag for wood tab"), 0);
}

TEST_F(GuiBaseTab, ReadOnlyDisablesTheCanvasAndItsWidgets)
{
    auto& customer = tab("customer");
    juce::Label field;
    customer.get_canvas().addAndMakeVisible(field);
    LogCapture log;
    customer.set_read_only();
    // The label itself is never disabled: a JUCE component counts as enabled only while its
    // parents are too, so disabling the canvas is enough to reach it.
    EXPECT_FALSE(field.isEnabled());
    EXPECT_EQ(log.count("trace|42: setting read-only mode on customer tab"), 1);
    customer.set_read_write(true);
    EXPECT_TRUE(field.isEnabled());
    EXPECT_EQ(log.count("trace|42: setting read-write mode on customer tab"), 1);

    // The tab was last put in read-write mode, yet it reports read-only as soon as its editor
    // does.
    editor.read_only = true;
    EXPECT_TRUE(customer.is_read_only());
}

TEST_F(GuiBaseTab, RightClickOnATabNameMakesItCurrentAndTellsTheTab)
{
    LogCapture log;
    editor.notebook.popupMenuClickOnTab(2, "status");
    EXPECT_EQ(editor.notebook.getCurrentTabIndex(), 2);
    EXPECT_EQ(log.count("debug|right-mouse-click detected on tab index=2, name=status"), 1);
    EXPECT_EQ(log.count("trace|status is ignoring a right-mouse-click on the tab name"), 1);

    // A tab whose content is no order tab is only selected.
    juce::Component plain;
    editor.notebook.addTab("plain", juce::Colours::white, &plain, false);
    // The tab was just appended, so it has the last index: nine tabs are there already, which
    // makes it 9.
    const int plain_index = editor.notebook.getNumTabs() - 1;
    editor.notebook.popupMenuClickOnTab(plain_index, "plain");
    EXPECT_EQ(editor.notebook.getCurrentTabIndex(), plain_index);
}

// ------------------------------------------------------------------------------- guarded steps

TEST_F(GuiBaseTab, GuardedStepReportsEachKindOfFailureOnceAndThrowsItOn)
{
    // One way for the refresh step to fail and what must come of it: the number of boxes shown and
    // the fields of the Vtl::Exception thrown on. A Vtl::Exception keeps the function it was
    // thrown with; other failures are given the name of the guarded step. Only the database error
    // brings an SQL text.
    struct Case
    {
        const char* kind;
        std::function<void()> fail;
        int boxes;
        std::string text;
        std::string function;
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"unreported Vtl::Exception", [] { throw Vtl::Exception("KV::Somewhere::load", "x.cpp", 7, "no rows"); }, 1,
         "no rows", "KV::Somewhere::load", ""},
        {"reported Vtl::Exception",
         [] {
             Vtl::Exception e("KV::Somewhere::load", "x.cpp", 7, "shown already");
             // Stands for a failure the user has already been told of, hence the expected count of
             // 0 boxes.
             e.needs_reporting = false;
             throw e;
         },
         0, "shown already", "KV::Somewhere::load", ""},
        {"database error", [] { throw pqxx::sql_error("relation does not exist", "SELECT * FROM nowhere"); }, 1,
         "relation does not exist", "KV::BaseTab::try_refresh_order", "SELECT * FROM nowhere"},
        {"standard exception", [] { throw std::runtime_error("disk full"); }, 1, "disk full",
         "KV::BaseTab::try_refresh_order", ""},
        {"anything else", [] { throw 42; }, 1, "unknown exception", "KV::BaseTab::try_refresh_order", ""},
    };
    for (const auto& c : cases)
    {
        auto& status = tab("status");
        status.on_refresh = c.fail;
        // Made anew for each case, so that requests() holds the boxes of this case only.
        KV::ScopedBoxResponder boxes;
        try
        {
            status.try_refresh_order();
            ADD_FAILURE() << c.kind << ": nothing thrown";
        }
        catch (const Vtl::Exception& e)
        {
            // Cleared by the time the exception leaves, whether or not a box was shown here, so
            // that an outer guarded step does not show the same failure again.
            EXPECT_FALSE(e.needs_reporting) << c.kind;
            EXPECT_EQ(e.text, c.text) << c.kind;
            EXPECT_EQ(e.function, c.function) << c.kind;
            EXPECT_EQ(e.sql, c.sql) << c.kind;
        }
        catch (...)
        {
            ADD_FAILURE() << c.kind << ": not a Vtl::Exception";
        }
        const auto shown = boxes.requests();
        // ASSERT rather than EXPECT: a wrong count ends the whole test here, and the remaining
        // cases are not run.
        ASSERT_EQ(static_cast<int>(shown.size()), c.boxes) << c.kind;
        if (!shown.empty())
        {
            EXPECT_EQ(shown[0].title, "Kelvane problem detected!") << c.kind;
        }
    }
}

TEST_F(GuiBaseTab, NestedGuardedStepsShowOneBoxAndEachWrapperNamesItself)
{
    auto& doors = tab("doors");
    shaker->on_refresh = [] { throw 7; };
    // Nests one guarded step in another. The inner one turns the thrown 7 into a Vtl::Exception,
    // shows the box and marks it reported; the outer one passes it on without a second box.
    doors.on_refresh = [this] { shaker->try_refresh_order(); };
    KV::ScopedBoxResponder boxes;
    LogCapture log;
    EXPECT_THROW(doors.try_refresh_order(), Vtl::Exception);
    EXPECT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(log.count("trace|42: refresh order: doors tab"), 1);
    EXPECT_EQ(log.count("trace|42: refresh order: Shaker tab"), 1);

    // The load and save steps, each with the name it must put into the exception. The refresh
    // step's name is checked in the test of the failure kinds.
    struct
    {
        const char* function;
        std::function<void(FakeTab&)> call;
    } wrappers[] = {
        {"KV::BaseTab::try_load_order", [](FakeTab& t) { t.try_load_order(42); }},
        {"KV::BaseTab::try_save_order", [](FakeTab& t) { KV::ColumnMap m; t.try_save_order(m); }},
    };
    auto& wood = tab("wood");
    wood.on_load = [] { throw std::runtime_error("load failed"); };
    wood.on_save_map = [] { throw std::runtime_error("save failed"); };
    for (const auto& w : wrappers)
    {
        try
        {
            w.call(wood);
            ADD_FAILURE() << w.function << ": nothing thrown";
        }
        catch (const Vtl::Exception& e)
        {
            EXPECT_EQ(e.function, w.function);
        }
    }
}

TEST_F(GuiBaseTab, FailedLoadLeavesTheFlagsAsTheyWere)
{
    auto& wood = tab("wood");
    wood.set_modified(true);
    // The load fails before the flags are cleared, so a tab with unsaved changes still counts, and
    // still shows, as modified.
    wood.on_load = [] { throw std::runtime_error("no such order"); };
    KV::ScopedBoxResponder boxes;
    EXPECT_THROW(wood.try_load_order(42), Vtl::Exception);
    EXPECT_TRUE(wood.is_modified());
    EXPECT_TRUE(wood.is_shown_modified());
}

TEST_F(GuiBaseTab, HasModificationsLogsOnlyWhenModified)
{
    auto& wood = tab("wood");
    LogCapture log;
    EXPECT_FALSE(wood.has_modifications());
    EXPECT_TRUE(log.lines().empty());
    // Sets the flags directly, so the single line counted below comes from has_modifications. That
    // line carries no order id, unlike the lines of the load and refresh steps.
    wood.force_flags(true, false, true);
    EXPECT_TRUE(wood.has_modifications());
    EXPECT_EQ(log.count("trace|tab \"wood\" has modifications"), 1);
}
