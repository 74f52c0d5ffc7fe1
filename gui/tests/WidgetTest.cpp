/*
 * Drives the GUI widgets through a running JUCE message loop: the tests build real components,
 * change them by calls, key presses or focus moves, and then check text, pixels, glow effects and
 * focus. Much of what the framework does is posted rather than done at once, so a change is mostly
 * followed by run_messages() before its result is read. Tests of the keyboard place their controls
 * in a FocusWindow and send keys through its press(). Some tests replace program-wide state, such
 * as KV::config or the bubble recorder, and undo that as their last step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Checkbox.h"
#include "DropDown.h"
#include "FieldEditor.h"
#include "GroupBase.h"
#include "GuiTestSupport.h"
#include "ImagePushbutton.h"
#include "KVButtonKeys.h"
#include "KVConfig.h"
#include "KVConfigWindow.h"
#include "KVIdentity.h"
#include "KVPictures.h"
#include "MeasurementLabel.h"
#include "MessageWindow.h"
#include "OrderBubble.h"

using KV::test::FakeOrderEditor;
using KV::test::FakeTab;
using KV::test::FocusWindow;

namespace
{
    using KV::test::run_messages;

    // False where the desktop reports no display; a test that needs one then skips itself instead
    // of failing.
    bool have_display()
    {
        return juce::Desktop::getInstance().getDisplays().displays.size() > 0;
    }

    // A group that only counts the requests for an empty row, so a test can tell focus that came
    // by Tab from focus that came directly.
    struct CountingGroup : KV::GroupBase
    {
        int empty_rows = 0;
        void ensure_empty_row() override { ++empty_rows; }
    };

    class GuiWidget : public ::testing::Test
    {
    protected:
        // GoogleTest runs this before each test body, so the look and feel is in place before the
        // first widget is constructed.
        void SetUp() override { KV::test::ensure_look_and_feel(); }
    };
}

// A glow is a component effect, compared here by address with the shared glow_changed and
// glow_focus objects; null means no glow.
TEST_F(GuiWidget, CheckboxGlowsWhileItsTickDiffersFromTheSavedState)
{
    KV::Checkbox box("Retail sale", true);
    EXPECT_TRUE(box.get_state());
    EXPECT_TRUE(box.get_saved_state());
    EXPECT_EQ(box.getComponentEffect(), nullptr);

    // Now false against a saved true, so the box glows; committing makes the saved state false as
    // well and the glow goes.
    box.set_state(false);
    EXPECT_EQ(box.getComponentEffect(), &KV::glow_changed);
    box.commit_state();
    EXPECT_EQ(box.getComponentEffect(), nullptr);
    EXPECT_FALSE(box.get_saved_state());

    box.triggerClick();  // a click by the user arrives asynchronously
    run_messages();
    // The click turned false into true while the saved state stayed false, so the two differ
    // again.
    EXPECT_TRUE(box.get_state());
    EXPECT_EQ(box.getComponentEffect(), &KV::glow_changed);
    EXPECT_GT(box.get_last_changed(), 0);

    // Calling the focus handlers directly needs no window. The focus glow takes the place of the
    // change glow, which must come back afterwards because the tick still differs.
    box.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_EQ(box.getComponentEffect(), &KV::glow_focus);
    box.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(box.getComponentEffect(), &KV::glow_changed);
    // The tick is already true, so a default of true leaves no difference to show.
    box.set_default_state(true);
    EXPECT_EQ(box.getComponentEffect(), nullptr);
}

TEST_F(GuiWidget, DropDownGlowsWhileItsTextDiffersFromTheSavedText)
{
    KV::DropDown wood("Maple");
    KV::add_combobox_items(wood, std::vector<std::string>{"Maple", "Oak", "Cherry"});
    // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected"; the item at index 2
    // therefore has id 3.
    EXPECT_EQ(wood.getItemId(0), 1);
    EXPECT_EQ(wood.getItemText(2), "Cherry");
    EXPECT_EQ(wood.getItemId(2), 3);
    EXPECT_EQ(wood.getText(), "Maple");
    EXPECT_EQ(wood.getComponentEffect(), nullptr);
    // Lets any change message still queued from filling the list arrive: it must not make the
    // untouched box glow.
    run_messages();
    EXPECT_EQ(wood.findColour(juce::ComboBox::backgroundColourId), juce::Colours::white.withAlpha(0.5f));
    EXPECT_EQ(wood.getComponentEffect(), nullptr);

    wood.setSelectedId(2);  // as the user picks "Oak"
    // The selection is announced asynchronously, so the glow can be relied on only after the
    // messages have run.
    run_messages();
    EXPECT_EQ(wood.getComponentEffect(), &KV::glow_changed);
    wood.commit_text();
    EXPECT_EQ(wood.get_saved_text(), "Oak");
    EXPECT_EQ(wood.getComponentEffect(), nullptr);

    wood.setSelectedId(0);  // nothing selected: no fill of its own
    run_messages();
    EXPECT_FALSE(wood.isColourSpecified(juce::ComboBox::backgroundColourId));
    // The text is empty now while the saved text is still "Oak", so the box counts as changed.
    EXPECT_EQ(wood.getComponentEffect(), &KV::glow_changed);

    wood.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_EQ(wood.getComponentEffect(), &KV::glow_focus);
    wood.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(wood.getComponentEffect(), &KV::glow_changed);

    KV::DropDown empty;
    EXPECT_EQ(empty.findColour(juce::ComboBox::backgroundColourId), juce::Colours::white.withAlpha(0.5f));
    EXPECT_EQ(empty.get_saved_text(), "");

    // Lengths in the owning order's display mode.
    FakeOrderEditor editor;
    editor.length_mode = 1;
    FakeTab tab(editor, "drawers");
    // On no tab yet, the box has no order to take a display mode from and writes inches: 25.4 mm /
    // 25.4 = 1".
    EXPECT_EQ(empty.format_value(25.4), "1\"");
    // Once the box sits on the tab's canvas it follows that editor's length mode, so the same 25.4
    // comes out in millimetres.
    tab.get_canvas().addAndMakeVisible(empty);
    empty.set_default_value(25.4);
    EXPECT_EQ(empty.getText(), "25.4 mm");
    // A default value sets the saved text along with the shown one, so it is no change by the
    // user.
    EXPECT_EQ(empty.get_saved_text(), "25.4 mm");
    // Text with an inch mark is converted too: 2 x 25.4 = 50.8.
    EXPECT_EQ(empty.format_text(std::string("2\"")), "50.8 mm");
}

TEST_F(GuiWidget, ImagePushbuttonPaintsItsStatesAndFrame)
{
    const auto icon = KV::get_add_icon();
    KV::ImagePushbutton button(icon);
    button.setSize(24, 24);
    EXPECT_TRUE(button.getWantsKeyboardFocus());
    // The one image given to the constructor serves all three button states.
    EXPECT_EQ(button.getNormalImage(), icon);
    EXPECT_EQ(button.getOverImage(), icon);
    EXPECT_EQ(button.getDownImage(), icon);

    const auto snapshot = button.createComponentSnapshot(button.getLocalBounds());
    // Pixels run from 0 to 23, so (0, 0) and (23, 12) lie on the frame's corner and right edge,
    // and (1, 1) is the first pixel inside it.
    EXPECT_EQ(snapshot.getPixelAt(0, 0), juce::Colours::black);
    EXPECT_EQ(snapshot.getPixelAt(23, 12), juce::Colours::black);
    EXPECT_EQ(snapshot.getPixelAt(1, 1), KV::get_background_colour().brighter(1.0f));
}

namespace
{
    /// How many pixels of `control` the focus changes, and how many of them take the ring's colour.
    struct FocusShown
    {
        int changed = 0;
        int ring = 0;
    };

    // Paints `control` twice, first while `elsewhere` has the focus and then after `control` took
    // it, and compares the two pixel by pixel. `elsewhere` must be able to take the focus: if
    // `control` kept it for the first picture, the two would not differ.
    FocusShown focus_shown(juce::Component& control, juce::Component& elsewhere)
    {
        elsewhere.grabKeyboardFocus();
        run_messages();
        const auto plain = control.createComponentSnapshot(control.getLocalBounds());
        control.grabKeyboardFocus();
        run_messages();
        // The argument true also accepts focus held by a child, as a compound control may pass it
        // on to one.
        EXPECT_TRUE(control.hasKeyboardFocus(true)) << control.getName();
        const auto focused = control.createComponentSnapshot(control.getLocalBounds());
        FocusShown shown;
        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
                if (plain.getPixelAt(x, y) != focused.getPixelAt(x, y))
                {
                    // Ring pixels are counted among the changed ones only, so anything the control
                    // paints in that colour without the focus does not count.
                    ++shown.changed;
                    if (focused.getPixelAt(x, y) == KV::focus_ring_colour)
                        ++shown.ring;
                }
        return shown;
    }
}

// The controls are plain JUCE ones, so the ring they show cannot come from a widget class of the
// program.
TEST_F(GuiWidget, EveryControlThatTakesTheKeyboardShowsItHasIt)
{
    FocusWindow window;
    window.setSize(600, 200);
    juce::Label elsewhere("elsewhere", "elsewhere");
    juce::TextButton button("Continue Editing Order");
    juce::ToggleButton check_box("all glass panels");
    juce::ComboBox picker("picker");
    picker.addItemList({"Maple", "Oak"}, 1);
    picker.setSelectedId(1);
    juce::Label picked("picked", "Shaker");
    juce::ImageButton picture("picture");
    const auto icon = KV::get_add_icon();
    picture.setImages(false, false, true, icon, 1.0f, {}, icon, 1.0f, {}, icon, 1.0f, {});
    // Leaves out `elsewhere`, which is only where the focus waits while a control is painted
    // without it.
    std::vector<juce::Component*> controls{&button, &check_box, &picker, &picked, &picture};
    int x = 10;
    for (auto* control : std::vector<juce::Component*>{&elsewhere, &button, &check_box, &picker, &picked, &picture})
    {
        // A juce::Label does not want the keyboard by default; without this, grabbing the focus
        // for it would have no effect.
        control->setWantsKeyboardFocus(true);
        control->setBounds(x, 10, 90, 24);
        window.addAndMakeVisible(*control);
        // The six controls start at 10, 105, 200, 295, 390 and 485; the last ends at 575, inside
        // the window's 600.
        x += 95;
    }
    // The ring goes round each control: a pixel wide line changes far more than a few pixels.
    for (auto* control : controls)
    {
        const auto shown = focus_shown(*control, elsewhere);
        // That is 228 pixels. A ring one pixel wide along the edge has 224, since the sides share
        // their corners, so the ring has to be a little more than that.
        EXPECT_GE(shown.ring, 2 * (90 + 24)) << control->getName();
        EXPECT_GE(shown.changed, shown.ring) << control->getName();
    }
}

TEST_F(GuiWidget, SpacePressesTheFocusedButtonAndTicksTheFocusedCheckBox)
{
    FocusWindow window;
    juce::TextButton button("Forget Changes And Close Order");
    juce::ToggleButton check_box("all glass panels");
    KV::Checkbox retail("Retail sale");
    int clicks = 0;
    // Counts presses of the text button alone; the check boxes are judged by their state.
    button.onClick = [&] { ++clicks; };
    int x = 10;
    for (juce::Button* control : std::vector<juce::Button*>{&button, &check_box, &retail})
    {
        control->setBounds(x, 10, 100, 24);
        window.addAndMakeVisible(*control);
        x += 110;
    }
    const juce::KeyPress space(juce::KeyPress::spaceKey);

    button.grabKeyboardFocus();
    run_messages();
    window.press(space);
    run_messages();
    EXPECT_EQ(clicks, 1);

    check_box.grabKeyboardFocus();
    run_messages();
    window.press(space);
    run_messages();
    EXPECT_TRUE(check_box.getToggleState());
    // A second press has to undo the first, which also shows that one press toggles the box just
    // once.
    window.press(space);
    run_messages();
    EXPECT_FALSE(check_box.getToggleState());
    // CTRL+Space is no press.
    window.press(juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0));
    run_messages();
    // The box was unticked before, so a press that counted would have ticked it.
    EXPECT_FALSE(check_box.getToggleState());

    retail.grabKeyboardFocus();
    run_messages();
    window.press(space);
    run_messages();
    EXPECT_TRUE(retail.get_state());
    // Still 1: the later presses reached only the control that had the focus, not the first
    // button.
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiWidget, AddRowButtonReachedByTabAsksItsGroupForAnEmptyRow)
{
    FocusWindow window;
    KV::EditLabel last_field;
    KV::ImagePushbutton add(KV::get_add_icon());
    KV::ImagePushbutton lonely(KV::get_add_icon());
    // All three share one y, so Tab goes from left to right: the field, the button with the group,
    // the button without one.
    last_field.setBounds(10, 10, 100, 20);
    add.setBounds(120, 10, 24, 24);
    lonely.setBounds(160, 10, 24, 24);
    window.addAndMakeVisible(last_field);
    window.addAndMakeVisible(add);
    window.addAndMakeVisible(lonely);
    CountingGroup group;
    add.set_tab_focus_group(&group);

    add.grabKeyboardFocus();  // reached directly, as by the mouse
    run_messages();
    // The focus must really have arrived, otherwise a count of zero would prove nothing.
    ASSERT_TRUE(add.hasKeyboardFocus(false));
    EXPECT_EQ(group.empty_rows, 0);

    // The focus has to leave the button first, so that the Tab below brings it in from the field
    // before it.
    last_field.grabKeyboardFocus();
    run_messages();
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    EXPECT_TRUE(add.hasKeyboardFocus(false));
    EXPECT_EQ(group.empty_rows, 1);

    window.press(juce::KeyPress(juce::KeyPress::tabKey));  // onto the button without a group
    run_messages();
    EXPECT_TRUE(lonely.hasKeyboardFocus(false));
    // Still 1: leaving the first button by Tab asks for no further row, and a button with no group
    // has nobody to ask.
    EXPECT_EQ(group.empty_rows, 1);
}

// A look-up field reached by Tab has its text selected whole: what is typed replaces it. Reached
// directly (the focus coming back to it), it keeps its caret and selection as they were.
TEST_F(GuiWidget, AFieldEditorReachedByTabIsTypedOverAndOneFocusedDirectlyKeepsItsCaret)
{
    FocusWindow window;
    KV::FieldEditor before("before");
    KV::FieldEditor lookup("lookup");
    before.setBounds(10, 10, 100, 20);
    lookup.setBounds(120, 10, 100, 20);
    window.addAndMakeVisible(before);
    window.addAndMakeVisible(lookup);
    // The argument false sets the text without announcing a change.
    lookup.setText("Eastern Maple", false);

    before.grabKeyboardFocus();
    run_messages();
    window.press(juce::KeyPress(juce::KeyPress::tabKey));
    run_messages();
    ASSERT_TRUE(lookup.hasKeyboardFocus(false));
    // Inserting replaces the selection. With the whole text selected only "Cherry" is left; with a
    // mere caret, parts of "Eastern Maple" would remain.
    lookup.insertTextAtCaret("Cherry");
    EXPECT_EQ(lookup.getText(), "Cherry");

    // The caret stands between "Ch" and "erry". Kept there, the "x" gives "Chxerry"; had the text
    // been selected whole, only "x" would be left.
    lookup.setCaretPosition(2);
    before.grabKeyboardFocus();
    run_messages();
    lookup.grabKeyboardFocus();
    run_messages();
    lookup.insertTextAtCaret("x");
    EXPECT_EQ(lookup.getText(), "Chxerry");
}

TEST_F(GuiWidget, LeavingAFieldFromItsEditorRewritesIt)
{
    // The framework tells a label nothing of the focus its open editor loses; the field must still
    // take its shortcuts off and rewrite its length, whichever way the focus leaves.
    struct
    {
        const char* way;
        bool by_tab_key;
    } ways[] = {{"TAB key", true}, {"focus moved by the program", false}};
    // Each way gets its own window and field, so nothing left by the first run can help the
    // second.
    for (const auto& way : ways)
    {
        FocusWindow window;
        KV::MeasurementLabel width;
        juce::TextButton next("next");
        width.setBounds(10, 10, 100, 20);
        next.setBounds(10, 50, 100, 20);
        next.setWantsKeyboardFocus(true);
        window.addAndMakeVisible(width);
        window.addAndMakeVisible(next);
        width.shortcuts_enabled = true;
        // Accepts "TN" and no other word as a shortcut.
        width.known_shortcut = [](const std::string& word) { return word == "TN"; };

        width.grabKeyboardFocus();
        width.showEditor();
        run_messages();
        // Both are ASSERTs because the next lines use the editor's pointer, and the test means
        // nothing unless the focus starts inside the editor.
        ASSERT_NE(width.getCurrentTextEditor(), nullptr) << way.way;
        ASSERT_TRUE(width.getCurrentTextEditor()->hasKeyboardFocus(false)) << way.way;
        // The argument true announces the change, as typing would.
        width.getCurrentTextEditor()->setText("12 1/2 TN", true);
        if (way.by_tab_key)
            window.press(juce::KeyPress(juce::KeyPress::tabKey));
        else
            next.grabKeyboardFocus();
        run_messages();

        EXPECT_TRUE(next.hasKeyboardFocus(false)) << way.way;
        EXPECT_FALSE(width.isBeingEdited()) << way.way;
        // "TN" is taken off the end and kept in `shortcuts`; the remaining "12 1/2" is rewritten
        // as a length with its inch mark.
        EXPECT_EQ(width.getText(), "12 1/2\"") << way.way;
        EXPECT_EQ(width.shortcuts, std::vector<std::string>{"TN"}) << way.way;
        // The change glow rather than the focus glow: the field has noticed that the focus is
        // gone.
        EXPECT_EQ(width.getComponentEffect(), &KV::glow_changed) << way.way;
    }
}

TEST_F(GuiWidget, InitialisedLookIsTheProgramsDefault)
{
    ASSERT_NE(KV::look_and_feel, nullptr);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), KV::look_and_feel);
    EXPECT_EQ(KV::font_height, 14);
    EXPECT_EQ(KV::row_height, 20);
    const auto scheme = KV::look_and_feel->getCurrentColourScheme();
    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    EXPECT_EQ(scheme.getUIColour(UI::windowBackground), KV::get_logo_corner_colour());
    EXPECT_EQ(scheme.getUIColour(UI::widgetBackground), juce::Colour(240, 240, 240));
    EXPECT_EQ(scheme.getUIColour(UI::highlightedFill), juce::Colour(64, 64, 64));
    EXPECT_EQ(scheme.getUIColour(UI::highlightedText), juce::Colours::white);

    // A call-out box's shadow is drawn once and reused on later paints.
    juce::Component parent;
    parent.setSize(400, 300);
    juce::Label content("content", "details");
    content.setSize(120, 40);
    juce::CallOutBox box(content, {150, 10, 20, 20}, &parent);
    juce::Path outline;
    outline.addRoundedRectangle(box.getLocalBounds().reduced(10).toFloat(), 5.0f);
    // Starts as a null image, which the first paint has to fill.
    juce::Image cached;
    juce::Image canvas(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    juce::Graphics g(canvas);
    KV::look_and_feel->drawCallOutBoxBackground(box, g, outline, cached);
    ASSERT_TRUE(cached.isValid());
    const auto* first = cached.getPixelData();
    KV::look_and_feel->drawCallOutBoxBackground(box, g, outline, cached);
    // getPixelData() gives the image's shared data object, so an equal pointer means the second
    // paint kept the image instead of making a new one.
    EXPECT_EQ(cached.getPixelData(), first);
    // The centre lies inside the outline, clear of the shadow, so it shows the box's fill.
    const auto centre = box.getLocalBounds().getCentre();
    EXPECT_EQ(canvas.getPixelAt(centre.x, centre.y), KV::get_background_colour().brighter(1.0f));
}

TEST_F(GuiWidget, MessageWindowShowsItsTextAndStoresItsStateWhenClosed)
{
    if (!have_display())
        GTEST_SKIP() << "the window centres itself on a display; run under Xvfb";
    const auto file = juce::File::createTempFile(".xml");
    // Points the program-wide settings at a temporary file, so the window stores its state there.
    KV::config = std::make_unique<KV::Config>(file);
    // Plays the part of an owner's pointer to the window. The callback clears it, so it must be
    // set before the window can be closed.
    KV::MessageWindow* kept = nullptr;
    int closed = 0;
    auto* window = new KV::MessageWindow("Order #1234 has no wood type", [&](KV::MessageWindow& w) {
        EXPECT_EQ(&w, kept);
        kept = nullptr;
        ++closed;
    });
    kept = window;
    // Becomes null when the window is deleted, which lets the test ask about the window after
    // closing it without touching `window` itself.
    juce::Component::SafePointer<KV::MessageWindow> alive(window);

    EXPECT_EQ(window->getName(), juce::String(KV::get_title_and_version()));
    EXPECT_EQ(window->get_label().getText(), "Order #1234 has no wood type");
    EXPECT_EQ(window->get_label().getName(), "Label");
    EXPECT_EQ(window->getContentComponent(), &window->get_label());
    EXPECT_EQ(window->getWidth(), 600);
    EXPECT_EQ(window->getHeight(), 200);
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_TRUE(window->isResizable());
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_EQ(window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton,
              juce::ComponentPeer::windowHasCloseButton);
    // The fallback comes back, so opening the window has stored nothing yet.
    EXPECT_EQ(KV::config->get_string("MsgWnd", "none"), "none");

    window->closeButtonPressed();
    // The callback deletes nothing, so closing the window has to delete it; `window` must not be
    // used from here on.
    EXPECT_EQ(alive.getComponent(), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(kept, nullptr);
    EXPECT_NE(KV::config->get_string("MsgWnd", ""), "");

    // The settings go before their file, so nothing they do while being destroyed can write it
    // again.
    KV::config.reset();
    file.deleteFile();
}

// A balloon goes with the field that showed it, also on a page that no order editor deletes balloons
// for: a row's "Width would need to be …" balloon went with nothing and was left on the desktop.
TEST_F(GuiWidget, ABalloonGoesWithTheFieldItPointsAt)
{
    const auto balloons = KV::test::count_balloons;
    // Takes out the recorder in place, so that real balloons are shown and counted; the last line
    // puts it back for later tests.
    const auto previous = KV::set_bubble_recorder({});
    // Balloons are counted relative to this, as others may be showing already.
    const int before = balloons();
    FocusWindow window;
    // Held by pointer so that each field can be deleted on its own while the window lives on.
    auto kept = std::make_unique<KV::MeasurementLabel>();
    auto field = std::make_unique<KV::MeasurementLabel>();
    for (auto* label : {kept.get(), field.get()})
    {
        label->setBounds(10, 10, 100, 20);
        window.addAndMakeVisible(*label);
    }
    KV::show_order_bubble(*field, "Width would need to be 10\".", 5000);
    KV::show_order_bubble(*kept, "Width would need to be 12\".", 5000);
    EXPECT_EQ(balloons(), before + 2);
    // The test runs no messages before counting, so the balloon has to go with the deletion
    // itself, and the other field's balloon has to stay.
    field.reset();
    EXPECT_EQ(balloons(), before + 1) << "the deleted field's balloon went with it";
    kept.reset();
    EXPECT_EQ(balloons(), before);
    KV::set_bubble_recorder(previous);
}

// Every label of the settings window shows whole in its one line, left of its editor, and the
// editors keep a third of the row at least.
TEST_F(GuiWidget, SettingsLabelsShowWholeBesideTheirEditors)
{
    const auto root = juce::File::createTempFile("kvsettingslabels");
    ASSERT_TRUE(root.createDirectory());
    {
        // The inner block ends the lives of the window and its settings before the directory is
        // deleted.
        KV::Config settings(root.getChildFile("Kelvane/Ostravik.xml"));
        KV::ConfigWindow window(settings);
        auto& panel = window.get_panel();
        // Opens every section, since a closed one leaves its rows out of the layout and they would
        // have no widths to check.
        for (int i = 0; i < panel.getSectionNames().size(); ++i)
            panel.setSectionOpen(i, true);
        std::vector<juce::PropertyComponent*> properties;
        // A std::function, because the lambda calls itself to get down through the nested
        // components; it stops at a property and does not look inside it.
        std::function<void(juce::Component&)> collect = [&](juce::Component& c) {
            for (auto* child : c.getChildren())
                if (auto* property = dynamic_cast<juce::PropertyComponent*>(child))
                    properties.push_back(property);
                else
                    collect(*child);
        };
        collect(panel);
        // Keeps the loop below from passing on an empty or partial list. The number changes with
        // each setting added or removed.
        ASSERT_EQ(properties.size(), 32u);
        for (auto* property : properties)
        {
            auto& look = property->getLookAndFeel();
            const auto content = look.getPropertyComponentContentPosition(*property);
            // The label's font height follows from the row: a row 20 high gives 20 x 0.65 = 13,
            // and rows over 24 stay at 15.6.
            const juce::Font font(static_cast<float>(std::min(property->getHeight(), 24)) * 0.65f);
            // The framework indents a label by a tenth of its row, 10 pixels at most.
            const int room = content.getX() - 5 - std::min(10, property->getWidth() / 10);
            EXPECT_LE(font.getStringWidthFloat(property->getName()), static_cast<float>(room))
                << property->getName() << " in a row " << property->getWidth() << " wide";
            EXPECT_GE(content.getWidth(), property->getWidth() / 3) << property->getName();
        }
    }
    root.deleteRecursively();
}
