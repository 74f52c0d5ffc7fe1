// What the program does with the keyboard of the display beyond what the framework does.
//
// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KVChildProcess.h"
#include "KVDialogs.h"
#include "LogCapture.h"
#include "DesktopBoxes.h"
#include "KVUnaskedBoxes.h"
#include "FocusTestParts.h"
#include "MessageLoop.h"
#include "KVXKeyboard.h"

namespace
{
    using namespace std::chrono_literals;
    using KVTest::CountingField;

    /// A window of the display's own with two fields.
    using TwoFields = KVTest::TwoFieldWindow<CountingField>;


    /// Hands the display's keyboard to `window` and waits until the display has done it; the program
    /// reads nothing of it meanwhile.
    bool give_keyboard(juce::Component& window)
    {
        const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
        KV::ChildProcess focus;
        return focus.start_searching_path("xdotool", {"windowfocus", "--sync", id}) == 0 && focus.wait() == 0;
    }

    /// Gives `window` the display's keyboard and waits until the framework knows the window has it.
    bool keyboard_given(juce::Component& window)
    {
        using KVTest::pump_until;
        return pump_until(
            [&] { return give_keyboard(window) && pump_until([&] { return window.getPeer()->isFocused(); }, 1s); }, 5s);
    }

    /// Gives `window` the display's keyboard and its first field the focus, and waits until the
    /// program has read and answered all of it: the framework has handled the window's getting the
    /// keyboard while the window still has it, and the loss of the keyboard by the window that had it
    /// (which comes before), so it knows the field each window had.
    void keyboard_read_in(TwoFields& window, KVTest::LogCapture& log)
    {
        using KVTest::pump_until;
        const auto before = log.text().size();
        ASSERT_TRUE(pump_until(
            [&] { return give_keyboard(window) && pump_until([&] { return window.getPeer()->isFocused(); }, 1s); },
            5s));
        const std::string got = "X: \"" + window.getName().toStdString() + "\" got the keyboard";
        ASSERT_TRUE(pump_until([&] { return log.text().find(got, before) != std::string::npos; }, 30s)) << log.text();
        window.first.grabKeyboardFocus();
        ASSERT_TRUE(pump_until([&] { return window.first.hasKeyboardFocus(false); }, 2s));
        ASSERT_TRUE(KVTest::pump_posted(2));
    }

}

// A box in a window of its own closes: the display gives the window below the keyboard back at once,
// and the program puts the focus on another field of it (the first button of what it opens next)
// before it has read that. The framework hands the focus to the field the window had when it lost the
// keyboard, and the next keys would go there.
TEST(DisplayKeyboard, AWindowGettingTheKeyboardBackKeepsTheFieldTheProgramChoseMeanwhile)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    using KVTest::pump_until;
    // The framework learns the field a window had only from reports it handles while they are still
    // true: a window's getting the keyboard read once the keyboard has gone on leaves the framework
    // believing the window never had it, and it would leave the focus alone on the return.
    TwoFields window(40), box(400);
    window.setName("window");
    box.setName("box");
    keyboard_read_in(window, log);
    if (HasFatalFailure())
        return;
    keyboard_read_in(box, log);
    if (HasFatalFailure())
        return;

    const auto before = log.text().size();
    window.first.gains = 0;
    ASSERT_TRUE(give_keyboard(window));
    window.second.grabKeyboardFocus();
    ASSERT_TRUE(window.second.hasKeyboardFocus(false));
    // The framework reads that the window got the keyboard back and hands the focus to the field it
    // had; the program answers with what it posted meanwhile.
    ASSERT_TRUE(pump_until([&] { return log.text().find("X: \"window\" got the keyboard", before) != std::string::npos; },
                           30s))
        << "the window's getting the keyboard back was never read\n"
        << log.text();
    ASSERT_TRUE(pump_until([&] { return window.first.gains > 0; }, 5s))
        << "the framework did not hand the focus to the field the window had: nothing to answer\n"
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    EXPECT_TRUE(window.second.hasKeyboardFocus(false)) << log.text();
    EXPECT_FALSE(window.first.hasKeyboardFocus(false));
}

namespace
{

    /// A window of the display's own with one field.
    struct OneField : juce::Component
    {
        juce::Label field;

        OneField()
        {
            field.setEditable(true);
            field.setBounds(10, 10, 200, 24);
            addAndMakeVisible(field);
            setBounds(40, 40, 300, 100);
            addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            setVisible(true);
        }
        ~OneField() override { removeFromDesktop(); }
    };
}

// A box the program shows on its own while a field is being typed comes up without the keyboard and
// without taking the field's input (a modal box would block the field's keys). A pause in the typing
// hands it nothing: the keys typed after a glance at the paper would go into the box. Given the
// keyboard by the user, it becomes modal and keeps it, as every box does.
TEST(DisplayKeyboard, AnUnaskedBoxWaitsForTheUserToTurnToIt)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    using KVTest::pump_until;
    OneField window;
    ASSERT_TRUE(keyboard_given(window));
    window.field.showEditor();
    ASSERT_TRUE(window.field.isBeingEdited());
    ASSERT_TRUE(KV::user_is_typing());

    ASSERT_TRUE(KV::show_unasked_box(KV::BoxIcon::warning, "Kelvane problem detected!", "details"));
    ASSERT_TRUE(pump_until([] { return !KVTest::boxes_titled("Kelvane problem detected!").empty(); }, 5s));
    auto* box = KVTest::boxes_titled("Kelvane problem detected!").front();
    EXPECT_FALSE(KV::box_may_take_keyboard(*box));
    EXPECT_TRUE(KV::box_may_take_keyboard(window));
    EXPECT_FALSE(box->isCurrentlyModal(false)) << "the box took the field's input";
    EXPECT_TRUE(window.field.isBeingEdited()) << "the box closed the field";
    EXPECT_TRUE(window.getPeer()->isFocused()) << "the box took the keyboard";

    // The typing pauses for longer than a second between two fields; a ceiling, not a wait.
    window.field.hideEditor(false);
    EXPECT_FALSE(pump_until([box] { return box->isCurrentlyModal(false) || box->getPeer()->isFocused(); }, 2s))
        << "the box took over while the user paused";
    EXPECT_TRUE(window.getPeer()->isFocused()) << "the box took the keyboard";

    ASSERT_TRUE(give_keyboard(*box));
    ASSERT_TRUE(pump_until([box] { return box->isCurrentlyModal(false) && box->getPeer()->isFocused(); }, 5s))
        << "the box did not take over when the user gave it the keyboard";
    EXPECT_TRUE(KV::box_may_take_keyboard(*box));
    box->exitModalState(0);
    pump_until([] { return KVTest::boxes_titled("Kelvane problem detected!").empty(); }, 5s);
}

namespace
{
    /// Counts the times the keyboard focus goes from one window of the program to another.
    struct WindowHandOvers : juce::FocusChangeListener
    {
        int count = 0;
        juce::Component* window = nullptr;

        WindowHandOvers() { juce::Desktop::getInstance().addFocusChangeListener(this); }
        ~WindowHandOvers() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }
        void globalFocusChanged(juce::Component* focused) override
        {
            auto* top = focused != nullptr ? focused->getTopLevelComponent() : nullptr;
            if (top == nullptr || top == window)
                return;
            if (window != nullptr)
                ++count;
            window = top;
        }
    };
}

// A quick save the server refused once showed two boxes: the failure's own, which came up while the
// user was still typing and so waited for the user, and the editor's, modal at once. When the user
// then gave the first the keyboard and it became modal, the program kept raising the box it had been
// asked for last while the framework raised its modal one: the two passed the keyboard to each other
// without end. The box in front is the one the framework lets the user answer, and the keyboard goes
// to it once.
TEST(DisplayKeyboard, TwoBoxesHandTheKeyboardOverOnceWhenTheOneShownWhileTypingTakesOver)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    using KVTest::pump_until;
    OneField window;
    ASSERT_TRUE(keyboard_given(window));
    // A key just pressed: the user is typing.
    KV::note_key_pressed();
    ASSERT_TRUE(KV::user_is_typing());

    ASSERT_TRUE(KV::show_unasked_box(KV::BoxIcon::warning, "Kelvane problem detected!", "details"));
    ASSERT_TRUE(pump_until([] { return !KVTest::boxes_titled("Kelvane problem detected!").empty(); }, 5s));
    auto* unasked = KVTest::boxes_titled("Kelvane problem detected!").front();
    KV::show_message_box_async(KV::BoxIcon::warning, "Error detected!", "The sort index \"5000\" is refused.");
    ASSERT_TRUE(pump_until([] { return !KVTest::boxes_titled("Error detected!").empty(); }, 5s));
    auto* asked = KVTest::boxes_titled("Error detected!").front();
    // The user types on until the box asked for has the keyboard.
    ASSERT_TRUE(pump_until(
        [asked] {
            KV::note_key_pressed();
            return asked->isCurrentlyModal(false) && asked->getPeer()->isFocused();
        },
        10s))
        << "the box asked for did not take the keyboard";
    EXPECT_FALSE(unasked->isCurrentlyModal(false));

    WindowHandOvers hand_overs;
    hand_overs.window = asked;
    ASSERT_TRUE(give_keyboard(*unasked));
    ASSERT_TRUE(pump_until([unasked] { return unasked->isCurrentlyModal(false) && unasked->getPeer()->isFocused(); }, 10s))
        << "the box shown while typing did not hold the keyboard; it went between the boxes " << hand_overs.count
        << " times";
    // Passed back and forth, the keyboard changes windows many times a second; a ceiling, not a wait.
    EXPECT_FALSE(pump_until([&] { return hand_overs.count > 1; }, 3s))
        << "the keyboard went between the boxes " << hand_overs.count << " times";
    EXPECT_LE(hand_overs.count, 1);

    unasked->exitModalState(0);
    ASSERT_TRUE(pump_until([] { return KVTest::boxes_titled("Kelvane problem detected!").empty(); }, 5s));
    ASSERT_TRUE(pump_until([asked] { return asked->isCurrentlyModal(false); }, 5s));
    asked->exitModalState(0);
    pump_until([] { return KVTest::boxes_titled("Error detected!").empty(); }, 5s);
}

namespace
{
    /// Records the characters of the keys its fields are given, in the order the program handles them.
    struct KeyOrder : juce::KeyListener
    {
        std::string typed;
        std::vector<juce::Component*> fields;

        explicit KeyOrder(std::vector<juce::Component*> listened) : fields(std::move(listened))
        {
            for (auto* field : fields)
                field->addKeyListener(this);
        }
        ~KeyOrder() override
        {
            for (auto* field : fields)
                field->removeKeyListener(this);
        }
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            if (key.getTextCharacter() != 0)
                typed += static_cast<char>(key.getTextCharacter());
            return false;
        }
    };

    bool xdotool(const std::vector<std::string>& args)
    {
        KV::ChildProcess run;
        return run.start_searching_path("xdotool", args) == 0 && run.wait() == 0;
    }

    /// The program puts the focus on the second field of `window`, which gets the keyboard; the user
    /// types `a` there, goes on into `other` and types `b` there. The program reads none of it until
    /// all of it waits in its queue: it reads the window's report late, after both keys.
    void a_into_window_then_b_into_other(TwoFields& window, TwoFields& other)
    {
        window.second.grabKeyboardFocus();
        ASSERT_TRUE(window.second.hasKeyboardFocus(false));
        ASSERT_TRUE(xdotool({"key", "--delay", "0", "a"}));
        ASSERT_TRUE(give_keyboard(other));
        ASSERT_TRUE(xdotool({"key", "--delay", "0", "b"}));
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::X11Symbols::getInstance()->xSync(display, 0);
    }
}

// A box over a window closes, the keyboard comes back to the window and the user types on in another
// window at once. The first key waits for the program's decision on the window's focus; the key typed
// later into the other window must not pass it.
TEST(DisplayKeyboard, KeysHeldForAWindowGoOnBeforeKeysTypedLaterIntoAnotherWindow)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    using KVTest::pump_until;
    TwoFields window(40), other(400);
    window.setName("window");
    other.setName("other");
    KeyOrder order({&window.first, &window.second, &other.first, &other.second});
    keyboard_read_in(other, log);
    if (HasFatalFailure())
        return;
    a_into_window_then_b_into_other(window, other);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(pump_until([&] { return order.typed.size() >= 2; }, 10s))
        << "typed: \"" << order.typed << "\"\n" << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    EXPECT_EQ(order.typed, "ab") << "the key held for the window went on after the key typed later\n" << log.text();
}

// The same, while a call-out in a third window has closed and its caller has not gone on: the key
// typed into that window waits for the caller, but holds neither the window's nor the other's keys.
TEST(DisplayKeyboard, KeysHeldForACallOutHoldNoKeysOfAnotherWindow)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    using KVTest::pump_until;
    TwoFields window(40), other(400), called(760);
    window.setName("window");
    other.setName("other");
    called.setName("called");
    KeyOrder order({&window.first, &window.second, &other.first, &other.second, &called.first, &called.second});
    keyboard_read_in(called, log);
    if (HasFatalFailure())
        return;

    juce::Component call_out;
    call_out.setBounds(140, 10, 100, 60);
    called.addAndMakeVisible(call_out);
    call_out.enterModalState(false);
    auto caller_waits = std::make_unique<KV::KeysWaitForModalEnd>(call_out);
    call_out.exitModalState(0);
    ASSERT_TRUE(xdotool({"key", "--delay", "0", "x"}));
    a_into_window_then_b_into_other(window, other);
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(pump_until([&] { return order.typed.size() >= 2; }, 10s))
        << "the keys of the other windows waited for the call-out; typed: \"" << order.typed << "\"\n"
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    EXPECT_EQ(order.typed, "ab") << log.text();
    caller_waits.reset();
    ASSERT_TRUE(pump_until([&] { return order.typed.size() >= 3; }, 10s))
        << "typed: \"" << order.typed << "\"\n" << log.text();
    EXPECT_EQ(order.typed, "abx") << log.text();
}

// A box of three answers: the user moves to the second with Tab and presses Return, and on a loaded
// machine each key's press and release reach the program at once. The box answers with the button the
// user moved to. Before, Return was a shortcut of the default button, which clicked it as the key was
// let go: ahead of the click of the button the key was pressed on, and the box took the default answer
// (a schedule changed that the clerk had chosen to leave as it was).
TEST(DisplayKeyboard, ReturnOnAButtonMovedToWithTabAnswersWithItWhenTheKeysComeAtOnce)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    bool typed = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::function<void()> type_when_shown;
    type_when_shown = [&]
    {
        auto* box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (box == nullptr || box->getPeer() == nullptr || !box->getPeer()->isFocused() || focused == nullptr
            || !box->isParentOf(focused))
        {
            if (std::chrono::steady_clock::now() < deadline)
                juce::Timer::callAfterDelay(20, type_when_shown);
            else if (box != nullptr)
                box->exitModalState(0);
            return;
        }
        // The program reads nothing while the keys are typed: it finds them all waiting.
        KV::ChildProcess typing;
        typed = typing.start_searching_path("xdotool", {"key", "--delay", "0", "Tab", "Return"}) == 0 && typing.wait() == 0;
    };
    juce::MessageManager::callAsync(type_when_shown);
    const int answer = KV::ask(KV::BoxIcon::question, "Recommended schedule changes for the new order!",
                               "The number of custom shifts needs to be changed from 0 to 1 shift.",
                               {"Make This Change", "Don't Modify This Schedule", "Don't Ask Again For This Schedule"});
    EXPECT_TRUE(typed) << "the box never had the keyboard\n" << log.text();
    EXPECT_EQ(answer, 1) << log.text();
}
