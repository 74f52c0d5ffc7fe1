#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CallOut.h"
#include "GuiTestSupport.h"

namespace
{
    /// The watchdogs still waiting; the test waits for them before it ends, so that none outlives it.
    int watchdogs = 0;

    /// A one-line editor: Return closes its call-out with 1, Escape with 2.
    struct NoteEditor : juce::Component, juce::TextEditor::Listener
    {
        static constexpr int accepted = 1;
        static constexpr int escaped = 2;
        juce::TextEditor text;

        NoteEditor()
        {
            addAndMakeVisible(text);
            setSize(120, 24);
            text.setBounds(getLocalBounds());
            text.addListener(this);
        }
        void textEditorReturnKeyPressed(juce::TextEditor&) override { KV::close_call_out(*this, accepted); }
        void textEditorEscapeKeyPressed(juce::TextEditor&) override { KV::close_call_out(*this, escaped); }
    };

    /// A window of the program with a label in it for call-outs to point at.
    struct WindowWithTarget
    {
        KV::test::FocusWindow window;
        juce::Label target;

        WindowWithTarget()
        {
            KV::test::ensure_look_and_feel();
            target.setBounds(20, 20, 100, 24);
            window.addAndMakeVisible(target);
        }
    };

    /// What the answer saw of the open call-out.
    struct Seen
    {
        bool holds_editor = false;
        bool focused = false;
        bool programs_look = false;
        juce::String typed;
    };

    /// Once the call-out is open: `typed` and then `last` pressed where the window system sends keys,
    /// to the focused editor's window. A call-out that the keys leave open fails the test and is closed.
    void answer(NoteEditor& editor, Seen& seen, const std::string& typed, const juce::KeyPress& last)
    {
        juce::MessageManager::callAsync([&editor, &seen, typed, last] {
            auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
            {
                ADD_FAILURE() << "no call-out open";
                return;
            }
            seen.holds_editor = editor.getParentComponent() == box;
            seen.focused = editor.text.hasKeyboardFocus(false);
            seen.programs_look = &box->getLookAndFeel() == KV::look_and_feel;
            auto deliver = [&editor](const juce::KeyPress& key) {
                if (editor.text.hasKeyboardFocus(false) && editor.text.getPeer() != nullptr)
                    editor.text.getPeer()->handleKeyPress(key);
                else
                    editor.text.keyPressed(key);
            };
            for (const char c : typed)
                deliver(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
            seen.typed = editor.text.getText();
            deliver(last);
            juce::Component::SafePointer<juce::Component> open(box);
            ++watchdogs;
            juce::Timer::callAfterDelay(2000, [open] {
                --watchdogs;
                if (auto* still = open.getComponent(); still != nullptr && still->isCurrentlyModal())
                {
                    ADD_FAILURE() << "the call-out stayed open";
                    still->exitModalState(0);
                }
            });
        });
    }
}

// The editor shows in the program's look pointing at its target, takes the focus where `shown` gives
// it, and its own keys close the box with their result; the editor comes back out of the box each
// time, so that it can be shown again.
TEST(CallOut, TheEditorsKeysCloseItWithTheirResult)
{
    WindowWithTarget fixture;
    auto& target = fixture.target;
    NoteEditor editor;
    const auto focus = [&editor] { editor.text.grabKeyboardFocus(); };
    const struct
    {
        const char* typed;
        juce::KeyPress last;
        int expected;
    } cases[] = {
        {"oak", juce::KeyPress(juce::KeyPress::returnKey), NoteEditor::accepted},
        {"ash", juce::KeyPress(juce::KeyPress::escapeKey), NoteEditor::escaped},
    };
    for (const auto& c : cases)
    {
        editor.text.clear();
        Seen seen;
        answer(editor, seen, c.typed, c.last);
        EXPECT_EQ(KV::run_call_out(editor, target, focus), c.expected) << c.typed;
        EXPECT_TRUE(seen.holds_editor) << c.typed;
        EXPECT_TRUE(seen.focused) << c.typed;
        EXPECT_TRUE(seen.programs_look) << c.typed;
        EXPECT_EQ(seen.typed, juce::String(c.typed)) << "the keys reach the focused editor";
        EXPECT_EQ(editor.getParentComponent(), nullptr) << "out of the box again";
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    // Outside a call-out, closing does nothing.
    KV::close_call_out(editor, NoteEditor::accepted);
    for (int waited = 0; watchdogs > 0 && waited < 100; ++waited)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

// A call-out opens inside the window of the component it points at, also when another window of the
// program lies over that component on the screen (the always-on-top chat window, a balloon): there
// it would take the keyboard away from the window being typed in and leave that window's work hidden.
TEST(CallOut, OpensInTheWindowOfItsTarget)
{
    WindowWithTarget fixture;
    auto& target = fixture.target;
    NoteEditor editor;

    for (const bool covered : {false, true})
    {
        std::unique_ptr<KV::test::FocusWindow> over;
        if (covered)
        {
            over = std::make_unique<KV::test::FocusWindow>();
            over->setAlwaysOnTop(true);
        }
        ASSERT_EQ(juce::Desktop::getInstance().findComponentAt(target.getScreenBounds().getCentre()),
                  covered ? over.get() : static_cast<juce::Component*>(&target));
        const juce::Component* host = nullptr;
        juce::MessageManager::callAsync([&host] {
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent()))
            {
                host = box->getParentComponent();
                box->exitModalState(0);
            }
        });
        KV::run_call_out(editor, target);
        EXPECT_EQ(host, &fixture.window) << (covered ? "under another window" : "alone");
        EXPECT_EQ(KV::find_call_out_host(target), &fixture.window);
    }
}
