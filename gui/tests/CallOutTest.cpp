#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CallOut.h"
#include "GuiTestSupport.h"
#include "KVChildProcess.h"
#include "MessageLoop.h"
#include "KVXKeyboard.h"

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

namespace
{
    /// A window of the display's own (not a stand-in), with a field for the keys typed after a
    /// call-out has closed.
    struct DisplayWindow : juce::Component
    {
        juce::Label target;
        juce::TextEditor next;

        DisplayWindow()
        {
            KV::test::ensure_look_and_feel();
            target.setBounds(20, 20, 100, 24);
            next.setBounds(20, 100, 100, 24);
            addAndMakeVisible(target);
            addAndMakeVisible(next);
            setBounds(60, 60, 400, 200);
            addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            setVisible(true);
        }
        ~DisplayWindow() override { removeFromDesktop(); }
    };

    /// Return closes the call-out as it is typed, as the program's fields do, once `before_closing` has
    /// returned, as on a busy machine: the keys typed after it are waiting by then.
    struct SlowNoteEditor : NoteEditor, juce::KeyListener
    {
        std::function<void()> before_closing;

        SlowNoteEditor() { text.addKeyListener(this); }
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            if (key != juce::KeyPress::returnKey)
                return false;
            if (before_closing)
                before_closing();
            KV::close_call_out(*this, accepted);
            return true;
        }
    };

}

using namespace std::chrono_literals;

// Keys typed right after the one that closes a call-out, before the program has handled that one,
// reach the field the program gives the focus to once the box has closed, not the closing box.
TEST(CallOut, KeysTypedAfterTheClosingKeyReachTheFieldTheProgramFocusesNext)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    DisplayWindow window;
    const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
    // The keyboard of the display goes to the window once the display shows it.
    const auto focused = [&] {
        KV::ChildProcess focus;
        if (focus.start_searching_path("xdotool", {"windowfocus", "--sync", id}) != 0 || focus.wait() != 0)
            return false;
        return KVTest::pump_until([&] { return window.getPeer()->isFocused(); }, 1s);
    };
    ASSERT_TRUE(KVTest::pump_until(focused, 5s));
    window.target.setWantsKeyboardFocus(true);
    window.target.grabKeyboardFocus();

    SlowNoteEditor editor;
    KV::ChildProcess typing;
    // Return is handled once the typing has ended: the display has taken the keys after it by then,
    // and they wait for the program to read them.
    int typing_code = -1;
    editor.before_closing = [&] { typing_code = typing.wait(); };
    // Keys that do not close the call-out fail the test rather than leave it open.
    struct Watchdog : juce::Timer
    {
        juce::Component::SafePointer<juce::Component> box;
        void timerCallback() override
        {
            stopTimer();
            if (box != nullptr && box->isCurrentlyModal())
            {
                ADD_FAILURE() << "the call-out stayed open";
                box->exitModalState(0);
            }
        }
    } watchdog;
    const auto shown = [&] {
        editor.text.grabKeyboardFocus();
        // "4", Return, then "12" at once, as a clerk types on.
        EXPECT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "4", "Return", "1", "2"}), 0);
        watchdog.box = juce::Component::getCurrentlyModalComponent();
        watchdog.startTimer(10000);
    };
    EXPECT_EQ(KV::run_call_out(editor, window.target, shown), NoteEditor::accepted);
    // The program goes on to the next field.
    window.next.grabKeyboardFocus();
    EXPECT_EQ(typing_code, 0);
    KVTest::pump_until([&] { return window.next.getText() == "12"; }, 3s);
    EXPECT_EQ(editor.text.getText(), "4");
    EXPECT_EQ(window.next.getText(), "12");
}
