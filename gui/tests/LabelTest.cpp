#include <gtest/gtest.h>

#include <vector>

#include "EditLabel.h"
#include "EditLabelMultiLine.h"
#include "GuiTestSupport.h"
#include "KVKeyPresses.h"
#include "KVXKeyboard.h"
#include "MessageLoop.h"
#include "TextLabel.h"

using KV::test::FakeOrderEditor;
using KV::test::FakeTab;

namespace
{
    const juce::Colour half_white = juce::Colours::white.withAlpha(0.5f);

    using KV::test::ChangeCounter;

    /// A label whose validity the test decides, counting the changes its listeners hear of.
    class CheckedLabel : public KV::EditLabel
    {
    public:
        explicit CheckedLabel(const juce::String& text = {}) : KV::EditLabel(text) { addListener(&counter); }
        ~CheckedLabel() override { removeListener(&counter); }
        bool valid = true;
        ChangeCounter counter;
        int& changes = counter.changes;
        bool is_valid() override { return valid; }
    };

    class GuiLabel : public ::testing::Test
    {
    protected:
        void SetUp() override { KV::test::ensure_look_and_feel(); }
    };
}

TEST_F(GuiLabel, TextLabelStartsSavedWithoutGlowOrOutline)
{
    KV::TextLabel label("Maple");
    EXPECT_EQ(label.getName(), "label");
    EXPECT_EQ(label.getText(), "Maple");
    EXPECT_EQ(label.get_default_text(), "Maple");
    EXPECT_EQ(label.getComponentEffect(), nullptr);
    EXPECT_EQ(label.findColour(juce::Label::backgroundColourId), half_white);
    EXPECT_FALSE(label.isColourSpecified(juce::Label::outlineColourId));
    EXPECT_FALSE(label.isEditable());
    EXPECT_GT(label.get_last_changed(), 0);

    KV::EditLabel edit;
    EXPECT_EQ(edit.findColour(juce::Label::outlineColourId), juce::Colours::black);
    EXPECT_TRUE(edit.isEditableOnSingleClick());
    EXPECT_FALSE(edit.isEditableOnDoubleClick());
    EXPECT_FALSE(edit.doesLossOfFocusDiscardChanges());
    EXPECT_TRUE(edit.getWantsKeyboardFocus());
    edit.set_outline(false);
    EXPECT_FALSE(edit.isColourSpecified(juce::Label::outlineColourId));
}

TEST_F(GuiLabel, GlowFollowsTheSavedTextValidityAndFocus)
{
    CheckedLabel label("12");
    struct Step
    {
        const char* what;
        std::function<void()> act;
        juce::ImageEffectFilter* glow;
    };
    const std::vector<Step> steps = {
        {"changed and valid", [&] { label.set_text("13"); }, &KV::glow_changed},
        {"changed and invalid", [&] { label.valid = false; label.update_appearance(); }, &KV::glow_invalid},
        {"back to the saved text, still invalid", [&] { label.set_text("12"); }, nullptr},
        {"focused", [&] { label.focusGained(juce::Component::focusChangedDirectly); }, &KV::glow_focus},
        {"focus lost", [&] { label.focusLost(juce::Component::focusChangedDirectly); }, nullptr},
        {"changed again", [&] { label.valid = true; label.set_text("14"); }, &KV::glow_changed},
        {"committed", [&] { label.commit_text(); }, nullptr},
        {"new saved text", [&] { label.set_text("99"); label.set_default_text("15"); }, nullptr},
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ(label.getComponentEffect(), step.glow) << step.what;
    }
    EXPECT_EQ(label.get_default_text(), "15");
    EXPECT_EQ(label.getText(), "15");
}

TEST_F(GuiLabel, EmptyTextHasNoBackgroundAndEqualTextChangesNothing)
{
    CheckedLabel label("oak");
    label.set_text("");
    EXPECT_FALSE(label.isColourSpecified(juce::Label::backgroundColourId));
    label.set_text("x");
    EXPECT_EQ(label.findColour(juce::Label::backgroundColourId), half_white);

    label.changes = 0;
    label.set_text("x");
    EXPECT_EQ(label.changes, 0);
    EXPECT_EQ(label.getComponentEffect(), &KV::glow_changed);

    // set_default_text with the text already shown still re-evaluates the glow.
    label.set_default_text("x");
    EXPECT_EQ(label.getComponentEffect(), nullptr);
}

TEST_F(GuiLabel, LengthsFollowTheOrderOnceTheLabelIsInAnOrderTab)
{
    FakeOrderEditor editor;
    editor.length_mode = 1;
    KV::TextLabel label;
    EXPECT_EQ(label.format_value(25.4), "1\"");  // outside any tab: mode 4
    EXPECT_EQ(label.format_text(std::string("abc")), "abc");

    FakeTab tab(editor, "doors");
    juce::Component row;
    tab.get_canvas().addAndMakeVisible(row);
    row.addAndMakeVisible(label);
    EXPECT_EQ(label.format_value(25.4), "25.4 mm");
    EXPECT_EQ(label.format_text(std::string("1 1/2")), "38.1 mm");
    EXPECT_EQ(label.format_text(juce::String("abc")), "abc");
    label.set_value(50.8);
    EXPECT_EQ(label.getText(), "50.8 mm");

    // Once found, the order stays the label's for the rest of its life.
    row.removeChildComponent(&label);
    EXPECT_EQ(label.format_value(25.4), "25.4 mm");
}

TEST_F(GuiLabel, KeysTypedIntoTheEditorRefreshTheGlowAndGoOn)
{
    KV::test::FocusWindow window;
    CheckedLabel label("12");
    label.setBounds(10, 10, 100, 20);
    window.addAndMakeVisible(label);
    label.grabKeyboardFocus();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasKeyboardFocus(false));

    // The glow follows the text as it is after each key, not before it (the editor reports its
    // change by a message: every message the key left is delivered before the glow is looked at).
    const auto before = label.get_last_changed();
    juce::Thread::sleep(2);
    auto type = [&](char c) {
        window.press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        ASSERT_TRUE(KVTest::pump_posted(2));
    };
    type('1');
    EXPECT_EQ(editor->getText(), "1"); // the key reached the editor
    EXPECT_EQ(label.getComponentEffect(), &KV::glow_changed);
    type('2');
    EXPECT_EQ(label.getComponentEffect(), nullptr) << "back to the saved text";
    type('3');
    EXPECT_EQ(label.getComponentEffect(), &KV::glow_changed);
    EXPECT_GT(label.get_last_changed(), before);
    EXPECT_EQ(label.get_shown_text(), "123");
    EXPECT_EQ(label.getText(false), "12");
}

TEST_F(GuiLabel, ATextKeyOnAFocusedFieldOpensItAndReplacesItsText)
{
    KV::test::FocusWindow window;
    CheckedLabel field("6");
    field.setBounds(10, 10, 100, 20);
    window.addAndMakeVisible(field);
    KV::TextLabel shown("rails");
    shown.setWantsKeyboardFocus(true);
    shown.setBounds(10, 40, 100, 20);
    window.addAndMakeVisible(shown);

    // Return, Escape and the keys held with CTRL leave the field closed, as they find it.
    field.grabKeyboardFocus();
    for (const auto& key : {juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey),
                            juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0x13)})
    {
        window.press(key);
        ASSERT_TRUE(KVTest::pump_posted(2));
        EXPECT_EQ(field.getCurrentTextEditor(), nullptr) << key.getTextDescription();
    }
    // A digit opens it as TAB does and replaces the text; the next goes on after it.
    for (const char c : {'8', '1'})
    {
        window.press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
        ASSERT_TRUE(KVTest::pump_posted(2));
    }
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr) << "the key did not open the field";
    EXPECT_TRUE(editor->hasKeyboardFocus(false));
    EXPECT_EQ(field.get_shown_text(), "81");
    EXPECT_EQ(field.getComponentEffect(), &KV::glow_changed);

    // A field that takes no typing stays as it is.
    shown.grabKeyboardFocus();
    window.press(juce::KeyPress('8', {}, '8'));
    ASSERT_TRUE(KVTest::pump_posted(2));
    EXPECT_EQ(shown.getCurrentTextEditor(), nullptr);
    EXPECT_EQ(shown.get_shown_text(), "rails");
    EXPECT_EQ(field.getText(), "81") << "the typing was taken when the field was left";
}

namespace
{
    /// Hears the keys that reach it from the fields inside it and uses them, as an order editor does.
    class KeyHearer : public juce::Component, public juce::KeyListener
    {
    public:
        KeyHearer() { addKeyListener(this); }
        ~KeyHearer() override { removeKeyListener(this); }
        using juce::Component::keyPressed;
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            heard.push_back(KV::shortcut_form(key));
            return true;
        }
        std::vector<juce::KeyPress> heard;
    };
}

TEST_F(GuiLabel, ShortcutsGoOnFromAFieldBeingTypedAndCtrlTypesNothing)
{
    KV::test::FocusWindow window;
    KeyHearer order;
    order.setBounds(0, 0, 400, 200);
    window.addAndMakeVisible(order);
    CheckedLabel label("12");
    label.setBounds(10, 10, 100, 20);
    order.addAndMakeVisible(label);
    label.grabKeyboardFocus();
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("4", false);
    editor->setCaretPosition(1);

    const auto& k = KV::key_presses();
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // The keys as the X server hands them over: CTRL + 1, 9 and 0 keep their digit as the character,
    // CTRL + 8 comes as DEL, CTRL + a letter as its control character.
    struct
    {
        const char* name;
        juce::KeyPress pressed;
        juce::KeyPress shortcut;
    } shortcuts[] = {
        {"CTRL + 1", juce::KeyPress('1', ctrl, '1'), k.ctrl_digit[1]},
        {"CTRL + 9", juce::KeyPress('9', ctrl, '9'), k.ctrl_digit[9]},
        {"CTRL + 0", juce::KeyPress('0', ctrl, '0'), k.ctrl_digit[0]},
        {"CTRL + 8", juce::KeyPress(0x7f, ctrl, 0x7f), k.ctrl_digit[8]},
        {"CTRL + 3", juce::KeyPress('3', ctrl, 0x1b), k.ctrl_digit[3]},
        {"CTRL + Y", juce::KeyPress('y', ctrl, 0x19), k.ctrl_y},
        {"CTRL + S", juce::KeyPress('s', ctrl, 0x13), k.ctrl_s},
        {"CTRL + W", juce::KeyPress('w', ctrl, 0x17), k.ctrl_w},
        {"CTRL + TAB", juce::KeyPress(juce::KeyPress::tabKey, ctrl, '\t'), juce::KeyPress(juce::KeyPress::tabKey, ctrl, 0)},
        {"F10", juce::KeyPress(juce::KeyPress::F10Key), k.f10},
    };
    for (const auto& c : shortcuts)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(KV::is_shortcut(c.pressed));
        order.heard.clear();
        window.press(c.pressed);
        ASSERT_EQ(label.getCurrentTextEditor(), editor) << "the field stays open";
        EXPECT_EQ(editor->getText(), "4") << "the key typed into the field";
        ASSERT_EQ(order.heard.size(), 1u) << "the key did not reach the order";
        EXPECT_TRUE(order.heard.front() == c.shortcut) << order.heard.front().getTextDescription();
    }

    // A key held with CTRL that is no shortcut of the program types nothing either; the editing keys
    // still edit.
    EXPECT_FALSE(KV::is_shortcut(juce::KeyPress('q', ctrl, 0x11)));
    window.press(juce::KeyPress('q', ctrl, 0x11));
    window.press(juce::KeyPress('5', ctrl | juce::ModifierKeys::shiftModifier, '%'));
    EXPECT_EQ(editor->getText(), "4");
    order.heard.clear();
    window.press(juce::KeyPress('a', ctrl, 0x01));
    EXPECT_TRUE(order.heard.empty()) << "CTRL + A is the field's";
    window.press(juce::KeyPress('7', {}, '7'));
    EXPECT_EQ(editor->getText(), "7") << "CTRL + A selected the text, which the next key replaced";
}

TEST_F(GuiLabel, KeysTypedRightAfterReturnOrEscapeGoWhereThoseSentThem)
{
    // On a slow machine the keys typed next reach the program before it has handled the messages
    // that the keys before them left: they go where Return or Escape has sent the typing all the same.
    KV::test::FocusWindow window;
    CheckedLabel label("12");
    label.setBounds(10, 10, 100, 20);
    window.addAndMakeVisible(label);
    const auto key = [](char c) { return juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)); };
    // The framework tells a field of Return and Escape by a message: once every message the keys left
    // has been delivered, the field shows whatever that message would have done.
    const auto settle = [] { ASSERT_TRUE(KVTest::pump_posted(2)); };

    KV::edit_with_keyboard(label);
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    window.press(key('5'));
    window.press(juce::KeyPress(juce::KeyPress::escapeKey));
    window.press(key('6'));
    ASSERT_EQ(label.getCurrentTextEditor(), editor);
    EXPECT_EQ(editor->getText(), "6") << "Escape threw the 5 away and the 6 replaced the old text";
    settle();
    EXPECT_EQ(editor->getText(), "6");

    window.press(juce::KeyPress(juce::KeyPress::returnKey));
    window.press(key('7'));
    EXPECT_EQ(label.getCurrentTextEditor(), nullptr) << "Return closed the field before the 7 came";
    settle();
    EXPECT_EQ(label.getText(), "6") << "the 7 landed in the field Return had closed";
    EXPECT_EQ(label.getCurrentTextEditor(), nullptr);
}

TEST_F(GuiLabel, MultiLineFieldFitsItsFontToItsHeight)
{
    ASSERT_EQ(KV::font_height, 14);
    KV::EditLabelMultiLine field;
    const float initial = field.getFont().getHeight();

    field.set_text("one\ntwo\nthree");  // no size yet: the font stays
    EXPECT_FLOAT_EQ(field.getFont().getHeight(), initial);

    field.setSize(300, 50);  // 1.5 … 1.1 need 69 … 52.2 pixels; 1.0 needs 48
    EXPECT_NEAR(field.getFont().getHeight(), 14.0f, 0.01f);
    field.setSize(300, 70);
    EXPECT_NEAR(field.getFont().getHeight(), 21.0f, 0.01f);

    // A line wider than the field counts twice.
    field.set_text("a line that is far too long for a field this narrow");
    field.setSize(60, 40);
    EXPECT_LT(field.getFont().getHeight(), 21.0f * 0.99f);

    field.showEditor();
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isMultiLine());
    EXPECT_TRUE(editor->getReturnKeyStartsNewLine());
    field.hideEditor(true);
}

// CTRL+Z after typing into a field that opened on its placeholder (or on a stored text) brings that
// text back selected, as the field opened: what is typed next replaces it instead of landing in front.
TEST_F(GuiLabel, UndoBackToTheOpeningTextSelectsItForTheNextKeys)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto undo = juce::KeyPress('z', ctrl, 0x1a);
    struct
    {
        const char* name;
        bool multi_line;
        const char* opening;
        /// Typed before CTRL+Z ("|" pastes the rest at the caret, as CTRL+V does).
        const char* before;
        int undos;
        const char* after;
        const char* stored;
    } cases[] = {
        {"P.O. typed over", false, "P.O. #", "abc", 1, "PO 4411", "PO 4411"},
        {"P.O. pasted over", false, "P.O. #", "|PO 12", 1, "PO 4411", "PO 4411"},
        {"undone twice", false, "P.O. #", "x", 2, "PO 4411", "PO 4411"},
        {"a stored text", false, "12", "5", 1, "7", "7"},
        {"ship-to typed over", true, "SHIP TO", "Lake", 1, "Bay Rd", "Bay Rd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KV::test::FocusWindow window;
        std::unique_ptr<KV::TextLabel> label;
        if (c.multi_line)
        {
            label = std::make_unique<KV::EditLabelMultiLine>();
            label->set_default_text(c.opening);
        }
        else
            label = std::make_unique<CheckedLabel>(c.opening);
        label->setBounds(10, 10, 200, 40);
        window.addAndMakeVisible(*label);
        KV::edit_with_keyboard(*label);
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        const auto type = [&](const juce::String& text) {
            for (const auto character : text)
                window.press(juce::KeyPress(static_cast<int>(character), {}, character));
        };
        const juce::String before(c.before);
        if (before.startsWith("|"))
            editor->insertTextAtCaret(before.substring(1));
        else
            type(before);
        for (int i = 0; i < c.undos; ++i)
            window.press(undo);
        ASSERT_EQ(label->getCurrentTextEditor(), editor);
        EXPECT_EQ(editor->getText(), juce::String(c.opening));
        type(c.after);
        label->hideEditor(false);
        EXPECT_EQ(label->getText(), juce::String(c.stored)) << "opened on \"" << c.opening << "\", typed \""
                                                            << c.before << "\", CTRL+Z, typed \"" << c.after << "\"";
    }
}

// The typing taken before a question closes the field (CTRL+F4's) goes on as it was: what was selected
// is replaced by the next key, and with nothing selected the key goes in at the caret.
TEST_F(GuiLabel, TypingTakenBeforeAQuestionGoesOnWithItsTextCaretAndSelection)
{
    const struct
    {
        const char* name;
        const char* text;
        int caret;
        juce::Range<int> selected;
        const char* typed;
        const char* after;
    } cases[] = {
        {"all of it selected, as shift+Tab leaves it", "9\"", 0, {0, 2}, "4", "4"},
        {"part of it selected", "1 1/2", 0, {2, 5}, "3/4", "1 3/4"},
        {"the caret inside, nothing selected", "12", 1, {}, "5", "152"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KV::test::FocusWindow window;
        CheckedLabel label;
        label.setBounds(10, 10, 200, 40);
        window.addAndMakeVisible(label);
        KV::edit_with_keyboard(label);
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.text, false);
        if (c.selected.isEmpty())
            editor->setCaretPosition(c.caret);
        else
            editor->setHighlightedRegion(c.selected);
        const KV::FocusOwner::Lent typing(nullptr);
        label.hideEditor(false);
        ASSERT_TRUE(typing.resume("the order stays open")) << "the typing is taken from the field being typed in";
        editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr) << "the field opens again";
        editor->insertTextAtCaret(c.typed);
        EXPECT_EQ(editor->getText(), juce::String(c.after));
    }
}
