// The framework's X headers, for its connection to the display: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallOut.h"
#include "GuiTestSupport.h"
#include "KVChildProcess.h"
#include "MessageLoop.h"
#include "KVXKeyboard.h"
#include "LogCapture.h"
#include "ShownOnScreen.h"

namespace
{
    /// Waits for `typing` (an xdotool run) to end, then until the program has received what it sent:
    /// a round trip on the framework's connection brings every event the display made of the keys in
    /// ahead of its answer. The keys typed after the one being handled are then waiting to be read in
    /// the same pass, as on a busy machine, not only when the program looks again.
    int typed_and_received(KV::ChildProcess& typing)
    {
        const int code = typing.wait();
        if (auto* system = juce::XWindowSystem::getInstanceWithoutCreating(); system != nullptr
            && system->getDisplay() != nullptr)
        {
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync(system->getDisplay(), False);
        }
        return code;
    }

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
    editor.before_closing = [&] { typing_code = typed_and_received(typing); };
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

namespace
{
    /// A window of the display's own with a third field, away from where the call-out shows.
    struct WindowWithClickedField : DisplayWindow
    {
        juce::TextEditor clicked;

        WindowWithClickedField()
        {
            clicked.setBounds(260, 150, 100, 24);
            addAndMakeVisible(clicked);
        }

        /// Gives the window the display's keyboard and waits until the program has heard it: the
        /// framework has read the report and put its focus into the window, and what the report left
        /// to the message loop has run. (The display's own answer comes sooner; the report, read
        /// later, would make the keys typed next wait while the focus is decided.)
        bool takes_keyboard()
        {
            const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(getWindowHandle()));
            return KVTest::pump_until(
                       [&] {
                           KV::ChildProcess focus;
                           return focus.start_searching_path("xdotool", {"windowfocus", "--sync", id}) == 0
                                  && focus.wait() == 0
                                  && KVTest::pump_until([&] { return getPeer()->isFocused() && hasKeyboardFocus(true); },
                                                        1s);
                       },
                       5s)
                   && KVTest::pump_posted();
        }

        /// takes_keyboard, then the focus on the target, as on a field being typed in.
        bool takes_keyboard_at_target()
        {
            if (!takes_keyboard())
                return false;
            target.setWantsKeyboardFocus(true);
            target.grabKeyboardFocus();
            return true;
        }
    };

    /// A call-out's content whose button closes it when clicked, once `before_closing` has returned, as
    /// on a busy machine: the input that came after the click is waiting by then.
    struct SlowButton : juce::Component
    {
        juce::TextButton ok{"OK"};
        std::function<void()> before_closing;

        SlowButton()
        {
            setSize(120, 30);
            ok.setBounds(getLocalBounds());
            addAndMakeVisible(ok);
            ok.onClick = [this] {
                if (before_closing)
                    before_closing();
                KV::close_call_out(*this, NoteEditor::accepted);
            };
        }
    };

    /// Fails the test rather than leave a call-out open that the input did not close.
    struct CallOutWatchdog : juce::Timer
    {
        juce::Component::SafePointer<juce::Component> box;
        void watch()
        {
            box = juce::Component::getCurrentlyModalComponent();
            startTimer(10000);
        }
        void timerCallback() override
        {
            stopTimer();
            if (box != nullptr && box->isCurrentlyModal())
            {
                ADD_FAILURE() << "the call-out stayed open";
                box->exitModalState(0);
            }
        }
    };
}

// A key typed after the one that closes a call-out and before a click waits with the click behind it:
// it reaches the field the focus goes back to once the call-out has closed, and the click then moves
// the focus to the field clicked.
TEST(CallOut, AKeyTypedBeforeAClickReachesTheFieldTheFocusGoesBackToNotTheFieldClicked)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    WindowWithClickedField window;
    ASSERT_TRUE(window.takes_keyboard());
    window.next.grabKeyboardFocus();
    const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));

    SlowNoteEditor editor;
    KV::ChildProcess typing;
    int typing_code = -1;
    editor.before_closing = [&] { typing_code = typed_and_received(typing); };
    CallOutWatchdog watchdog;
    const auto shown = [&] {
        editor.text.grabKeyboardFocus();
        EXPECT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "4", "Return", "a", "mousemove",
                                                          "--window", id, "300", "160", "click", "1"}),
                  0);
        watchdog.watch();
    };
    EXPECT_EQ(KV::run_call_out(editor, window.target, shown), NoteEditor::accepted);
    EXPECT_EQ(typing_code, 0);
    KVTest::pump_until([&] { return window.clicked.hasKeyboardFocus(false); }, 3s);
    EXPECT_EQ(window.next.getText(), "a");
    EXPECT_EQ(window.clicked.getText(), "");
    EXPECT_TRUE(window.clicked.hasKeyboardFocus(false)) << "the click did not reach its field";
}

// A call-out closed by a click on its button, with no key typed while it was open: the keys typed
// right after the click still wait for the field the program focuses next.
TEST(CallOut, KeysTypedAfterAClickThatClosesItReachTheFieldTheProgramFocusesNext)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    WindowWithClickedField window;
    ASSERT_TRUE(window.takes_keyboard_at_target());

    SlowButton content;
    KV::ChildProcess typing;
    int typing_code = -1;
    content.before_closing = [&] { typing_code = typed_and_received(typing); };
    CallOutWatchdog watchdog;
    const auto shown = [&] {
        const auto at = content.ok.getScreenBounds().getCentre();
        EXPECT_EQ(typing.start_searching_path("xdotool", {"mousemove", std::to_string(at.x), std::to_string(at.y),
                                                          "click", "1", "key", "--delay", "0", "1", "2"}),
                  0);
        watchdog.watch();
    };
    EXPECT_EQ(KV::run_call_out(content, window.target, shown), NoteEditor::accepted);
    window.next.grabKeyboardFocus();
    EXPECT_EQ(typing_code, 0);
    KVTest::pump_until([&] { return window.next.getText() == "12"; }, 3s);
    EXPECT_EQ(window.next.getText(), "12");
}

namespace
{
    /// Return closes the call-out once `typing` has ended: the keys it sent after Return are waiting.
    struct NoteEditorWaitingFor : NoteEditor, juce::KeyListener
    {
        KV::ChildProcess& typing;
        explicit NoteEditorWaitingFor(KV::ChildProcess& process) : typing(process) { text.addKeyListener(this); }
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            if (key != juce::KeyPress::returnKey)
                return false;
            EXPECT_EQ(typed_and_received(typing), 0);
            KV::close_call_out(*this, accepted);
            return true;
        }
    };
}

namespace
{
    /// The keyboard layer, the log, a window with a call-out's target, and another window of the
    /// program's beside it.
    struct TwoWindows
    {
        KV::DisplayKeyboard keyboard;
        KVTest::LogCapture log;
        WindowWithClickedField window;
        DisplayWindow other;
        std::string other_id;

        TwoWindows()
        {
            window.setName("window");
            other.setName("other");
            other.setTopLeftPosition(500, 300);
            other_id = std::to_string(reinterpret_cast<std::uintptr_t>(other.getWindowHandle()));
        }
    };
}

// Keys typed into another window of the program after a call-out has closed go there as they come:
// only the keys of the call-out's window wait. A second wait for the call-out's end, made while it is
// open, still holds the keys of its window after it has closed: the key into the other window arrives
// while it does, however late a busy machine hands it on.
TEST(CallOut, KeysIntoAnotherWindowDoNotWaitForTheCallOut)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    TwoWindows scene;
    auto& [keyboard, log, window, other, other_id] = scene;
    ASSERT_TRUE(window.takes_keyboard_at_target());

    KV::ChildProcess typing;
    NoteEditorWaitingFor editor(typing);
    CallOutWatchdog watchdog;
    std::optional<KV::KeysWaitForModalEnd> still_waiting;
    const auto shown = [&] {
        if (auto* box = editor.findParentComponentOfClass<juce::CallOutBox>())
            still_waiting.emplace(*box);
        editor.text.grabKeyboardFocus();
        // Typed once the call-out's modal loop runs: the box takes the focus as it begins, and would
        // take the display's keyboard back from the other window.
        juce::MessageManager::callAsync([&] {
            EXPECT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "4", "Return", "windowfocus",
                                                              "--sync", other_id, "key", "--delay", "0", "b"}),
                      0);
            watchdog.watch();
        });
    };
    EXPECT_EQ(KV::run_call_out(editor, window.target, shown), NoteEditor::accepted);
    ASSERT_TRUE(still_waiting.has_value());
    EXPECT_TRUE(still_waiting->holds(0));
    KVTest::pump_until([&] { return other.next.getText() == "b"; }, 3s);
    EXPECT_EQ(other.next.getText(), "b") << log.text();
    EXPECT_EQ(window.next.getText(), "");
}

namespace
{
    /// Return closes the call-out, and `after_closing` runs at once: inside the call-out's modal loop,
    /// whose modal state has ended and which has not returned yet.
    struct NoteEditorClosing : NoteEditor, juce::KeyListener
    {
        std::function<void()> after_closing;
        NoteEditorClosing() { text.addKeyListener(this); }
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            if (key != juce::KeyPress::returnKey)
                return false;
            KV::close_call_out(*this, accepted);
            if (after_closing)
                after_closing();
            return true;
        }
    };
}

// The user turns to another window of the program as the call-out closes, and the program hears of it
// before the call-out's modal loop has returned: that window keeps the keyboard, and the key typed
// there reaches its field. Before, the framework gave the focus back to the call-out's field as its
// loop returned, which took the keyboard back for the call-out's window, and the key went there.
TEST(CallOut, AWindowTheUserTurnsToAsItClosesKeepsTheKeyboard)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    TwoWindows scene;
    auto& [keyboard, log, window, other, other_id] = scene;
    const auto keyboard_to_other = [&] {
        KV::ChildProcess focus;
        return focus.start_searching_path("xdotool", {"windowfocus", "--sync", other_id}) == 0 && focus.wait() == 0;
    };
    // The other window has had its field: the framework gives it the focus when the window gets the
    // keyboard.
    ASSERT_TRUE(keyboard_to_other());
    ASSERT_TRUE(KVTest::pump_until([&] { return other.getPeer()->isFocused(); }, 5s));
    other.next.grabKeyboardFocus();
    ASSERT_TRUE(KVTest::pump_posted(2));
    ASSERT_TRUE(window.takes_keyboard_at_target());

    NoteEditorClosing editor;
    CallOutWatchdog watchdog;
    KV::ChildProcess typing;
    editor.after_closing = [&] {
        const auto before = log.text().size();
        EXPECT_TRUE(keyboard_to_other());
        EXPECT_TRUE(KVTest::pump_until(
            [&] { return log.text().find("X: \"other\" got the keyboard", before) != std::string::npos; }, 5s))
            << log.text();
        EXPECT_TRUE(KVTest::pump_posted(2));
    };
    const auto shown = [&] {
        editor.text.grabKeyboardFocus();
        juce::MessageManager::callAsync([&] {
            EXPECT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "4", "Return"}), 0);
            watchdog.watch();
        });
    };
    EXPECT_EQ(KV::run_call_out(editor, window.target, shown), NoteEditor::accepted);
    EXPECT_EQ(typing.wait(), 0);
    KV::ChildProcess next_key;
    ASSERT_EQ(next_key.start_searching_path("xdotool", {"key", "--delay", "0", "b"}), 0);
    EXPECT_EQ(next_key.wait(), 0);
    KVTest::pump_until([&] { return other.next.getText() == "b"; }, 5s);
    ASSERT_TRUE(KVTest::pump_posted(3));
    EXPECT_EQ(other.next.getText(), "b") << log.text();
    EXPECT_EQ(window.next.getText(), "");
    EXPECT_EQ(editor.text.getText(), "4");
}

namespace
{
    /// A call-out's content far taller than the window it opens in: a column of fields.
    struct TallEditor : juce::Component
    {
        std::array<juce::TextEditor, 6> fields;

        TallEditor()
        {
            for (std::size_t i = 0; i < fields.size(); ++i)
            {
                fields[i].setBounds(10, 10 + 100 * static_cast<int>(i), 280, 24);
                addAndMakeVisible(fields[i]);
            }
            setSize(300, 550);
        }

        /// The field with the keyboard focus, -1 for none.
        int focused() const
        {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (fields[i].hasKeyboardFocus(false))
                    return static_cast<int>(i);
            return -1;
        }
    };
}

namespace
{
    /// Presses Tab `count` times where the window system sends keys, one at a time from the message
    /// loop of the open call-out (never a loop of its own inside it): each once the last has moved the
    /// focus and its field is in view, or 5 seconds have passed. Notes each field reached (-1 for
    /// none), checks the box and each field reached lie in view, and closes the box at the end.
    struct TabWalk final : juce::Timer
    {
        TabWalk(TallEditor& tall, int count) : editor(tall), total(count) {}
        ~TabWalk() override { stopTimer(); }

        void start()
        {
            startTimer(10);
            press();
        }

        void timerCallback() override
        {
            if (!looked)
            {
                looked = true;
                if (auto* box = juce::Component::getCurrentlyModalComponent())
                    EXPECT_TRUE(KVTest::shows_whole("the call-out", *box));
            }
            const int now = editor.focused();
            const auto name = "field " + std::to_string(now);
            const bool in_view = now >= 0 && KVTest::in_view(name.c_str(), editor.fields[static_cast<std::size_t>(now)]);
            if ((now == before || !in_view) && ++waited < 500)
                return;
            reached.push_back(now);
            if (now >= 0)
                EXPECT_TRUE(KVTest::in_view(name.c_str(), editor.fields[static_cast<std::size_t>(now)]));
            before = now;
            if (static_cast<int>(reached.size()) == total)
            {
                stopTimer();
                KV::close_call_out(editor, NoteEditor::accepted);
                return;
            }
            press();
        }

        void press()
        {
            before = editor.focused();
            waited = 0;
            KV::ChildProcess tab;
            EXPECT_EQ(tab.start_searching_path("xdotool", {"key", "Tab"}), 0);
            EXPECT_EQ(typed_and_received(tab), 0);
        }

        TallEditor& editor;
        const int total;
        std::vector<int> reached;
        int before = -1;
        int waited = 0;
        bool looked = false;
    };
}

// An editor taller than the window its call-out opens in (a product's details on a small screen) shows
// in a box that lies on the window, each field scrolled into view as Tab reaches it, and Tab past the
// last field goes back to the first: the keys stay in the box.
TEST(CallOut, ATallEditorScrollsInsideItsWindowAndTabGoesRoundItsFields)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    WindowWithClickedField window;
    ASSERT_TRUE(window.takes_keyboard_at_target());

    TallEditor editor;
    TabWalk walk(editor, 7);
    const auto shown = [&] {
        editor.fields[0].grabKeyboardFocus();
        walk.start();
    };
    EXPECT_EQ(KV::run_call_out(editor, window.target, shown), NoteEditor::accepted);
    EXPECT_EQ(walk.reached, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(editor.getParentComponent(), nullptr) << "out of the box again";
    EXPECT_EQ(editor.getPosition(), juce::Point<int>());
}
