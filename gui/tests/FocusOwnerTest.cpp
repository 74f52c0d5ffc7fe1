// Where the keyboard focus goes when a window of the program gets the display's keyboard back, with
// real windows on the display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "CallOut.h"
#include "KVChildProcess.h"
#include "KVXKeyboard.h"
#include "LogCapture.h"
#include "FocusTestParts.h"
#include "MessageLoop.h"

namespace
{
    using namespace std::chrono_literals;
    using KVTest::CountingField;
    using KVTest::ReturnKey;

    /// A window of the display's own, taking the focus itself as the program's windows do.
    struct ProgramWindow : KVTest::TwoFieldWindow<CountingField>
    {
        ProgramWindow(const char* name, int x, int y) : TwoFieldWindow(x, y)
        {
            setName(name);
            setWantsKeyboardFocus(true);
        }

        std::string id() const { return std::to_string(reinterpret_cast<std::uintptr_t>(getWindowHandle())); }
    };

    /// Hands the display's keyboard to `window` and waits until the program has heard it. The pointer
    /// is put off the test's windows first: without a window manager, a window that loses the keyboard
    /// hands it to the display's root, and the window under the pointer then hears that it has got it
    /// (a report these tests are not about), wherever the last test left the pointer.
    bool keyboard_to(ProgramWindow& window)
    {
        KV::ChildProcess park;
        if (park.start_searching_path("xdotool", {"mousemove", "1270", "790"}) != 0 || park.wait() != 0)
            return false;
        return KVTest::pump_until(
            [&] {
                KV::ChildProcess focus;
                return focus.start_searching_path("xdotool", {"windowfocus", "--sync", window.id()}) == 0
                       && focus.wait() == 0
                       && KVTest::pump_until([&] { return window.getPeer()->isFocused() && window.hasKeyboardFocus(true); },
                                             1s);
            },
            5s)
               && KVTest::pump_posted();
    }
}

// A box closed by its key while the program puts the focus on another field of the window behind it:
// the window gets the display's keyboard back with the focus on that field, and the focus goes there
// alone. Before, the program answered that one report twice: the field the window had before the box
// took the focus, then the field the program had chosen; which came last depended on the order of
// the program's messages, and the first lost its typing on the way.
TEST(FocusOwner, AWindowGettingTheKeyboardBackGivesTheFocusToOneField)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    KV::FocusOwner focus_owner;
    ProgramWindow main("main", 40, 60);
    ASSERT_TRUE(keyboard_to(main));
    main.first.grabKeyboardFocus();
    ASSERT_TRUE(main.first.hasKeyboardFocus(false));
    // The program has heard where the focus is.
    ASSERT_TRUE(KVTest::pump_posted(2));

    ProgramWindow box("box", 320, 60);
    box.first.grabKeyboardFocus();
    // The program has heard that the box got the keyboard, and has placed the focus after it.
    ASSERT_TRUE(KVTest::pump_until([&] { return log.text().find("X: \"box\" got the keyboard") != std::string::npos; },
                                   5s))
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    ASSERT_TRUE(box.first.hasKeyboardFocus(false));
    // Return closes the box and the program goes on in the window's other field; the keys typed after
    // Return belong there.
    ReturnKey closes;
    closes.on_return = [&] {
        box.setVisible(false);
        main.second.grabKeyboardFocus();
    };
    box.first.addKeyListener(&closes);
    main.first.gains = main.second.gains = 0;
    KV::ChildProcess typing;
    ASSERT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "Return", "x"}), 0);
    ASSERT_EQ(typing.wait(), 0);
    ASSERT_TRUE(KVTest::pump_until([&] { return main.second.getText() == "x"; }, 5s))
        << "box: \"" << box.first.getText() << "\", first: \"" << main.first.getText() << "\", second: \"" << main.second.getText() << "\"\n" << log.text();
    // The reports of the keyboard's move, held behind the keys, reach the framework when the display
    // wakes it: the program decides where the focus goes once it has read them.
    const auto decided = [&] {
        const auto text = log.text();
        const auto held = text.find("events held back go on");
        return held != std::string::npos && text.find("\"main\" has got the keyboard:", held) != std::string::npos;
    };
    ASSERT_TRUE(KVTest::pump_until(decided, 5s)) << log.text();
    ASSERT_TRUE(KVTest::pump_posted(3));
    EXPECT_EQ(main.first.gains, 0) << "the field the window had before the box got the focus on the way\n"
                                   << log.text();
    EXPECT_TRUE(main.second.hasKeyboardFocus(false)) << log.text();
    EXPECT_EQ(main.first.getText(), "");
}

// Xlib's macros (KeyPress, None, Bool ...) clash with the framework's names: it comes after the code
// that uses them.
#include "KVXConnection.h"
#include "OtherProgram.h"

namespace
{
    using KVTest::OtherProgram;

    Window x_window_of(const juce::Component& window)
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
    }

    /// A window with a field and a button.
    struct WindowWithButton : ProgramWindow
    {
        juce::TextButton button{"settings"};

        WindowWithButton() : ProgramWindow("main", 40, 60)
        {
            first.setName("first");
            second.setName("second");
            button.setBounds(150, 10, 80, 24);
            addAndMakeVisible(button);
        }
    };
}

namespace
{
    /// The keyboard layer with the program's focus memory, a window of the program with a button, and
    /// another program's window.
    struct Scene
    {
        KV::DisplayKeyboard keyboard;
        KVTest::LogCapture log;
        KV::FocusOwner focus_owner;
        WindowWithButton main;
        OtherProgram other;

        /// The display's keyboard is with `main`, the program's focus on `field` of it.
        bool focus_on(juce::Component& field)
        {
            if (other.d == nullptr || !keyboard_to(main))
                return false;
            field.grabKeyboardFocus();
            return KVTest::pump_posted(2) && field.hasKeyboardFocus(false);
        }

        /// The other program takes the keyboard, and the program has heard it: its focus is on nothing.
        bool left_for_other_program()
        {
            other.takes_keyboard();
            return KVTest::pump_until([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }, 5s)
                   && KVTest::pump_posted(2);
        }

        /// Waits until the program has read `main` getting the keyboard `times` times since the log's
        /// length was `since`, and has decided where the focus goes and run what it posted on the way.
        bool main_got_keyboard(std::size_t since, int times = 1)
        {
            const std::string got = "X: \"main\" got the keyboard";
            return KVTest::pump_until(
                       [&] {
                           const auto text = log.text();
                           auto at = since;
                           for (int seen = 0; seen < times; ++seen, ++at)
                               if ((at = text.find(got, at)) == std::string::npos)
                                   return false;
                           return true;
                       },
                       5s)
                   && KVTest::pump_posted(3);
        }

        /// Whether the program's focus is on `field`; else where it is, with the log.
        ::testing::AssertionResult focus_is_on(const juce::Component& field) const
        {
            const auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused == &field)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << "the focus is on " << (focused != nullptr ? focused->getName() : juce::String("nothing")) << "\n"
                   << log.text();
        }
    };

    /// `window` has had the display's keyboard with the focus on its first field, the field it gives
    /// back.
    bool had_keyboard(ProgramWindow& window)
    {
        if (!keyboard_to(window))
            return false;
        window.first.grabKeyboardFocus();
        return KVTest::pump_posted(2);
    }

    /// The program answers a window manager's message handing `window` the keyboard as the framework
    /// answers WM_TAKE_FOCUS, with the message's time: here one older than any change of the display's
    /// keyboard, as a message answered late has once the window manager has handed the keyboard on.
    void answer_late(const juce::Component& window)
    {
        auto* const system = juce::XWindowSystem::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSetInputFocus(system->getDisplay(), x_window_of(window), RevertToParent, 1);
        juce::X11Symbols::getInstance()->xSync(system->getDisplay(), False);
    }
}

// A click into a window that has lost the display's keyboard and got it back, both reports still
// unread when the click comes (as a window manager's answer to the click reads on a loaded machine):
// what the click focuses keeps the focus. Before, the decision for the window getting the keyboard
// back came after the click and handed the focus to the field the window had at the report.
TEST(FocusOwner, AClickAfterTheWindowGotTheKeyboardBackKeepsWhatItFocused)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    auto& other = scene.other;
    ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
    main.first.gains = 0;

    // Nothing is read meanwhile: the loss, the return and the click wait in that order.
    const auto before = log.text().size();
    other.take_and_give_back(x_window_of(main));
    KV::ChildProcess click;
    const auto at = main.button.getBounds().getCentre();
    ASSERT_EQ(click.start_searching_path("xdotool", {"mousemove", "--sync", "--window", main.id(), std::to_string(at.x),
                                                     std::to_string(at.y), "click", "1"}),
              0);
    ASSERT_EQ(click.wait(), 0);

    // The program has decided where the focus goes for the window getting the keyboard back, and
    // whatever it posted on the way has run.
    ASSERT_TRUE(KVTest::pump_until(
        [&] { return log.text().find("\"main\" has got the keyboard: the focus", before) != std::string::npos; }, 5s))
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(3));
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_EQ(focused, &main.button) << "the focus is on "
                                     << (focused != nullptr ? focused->getName() : juce::String("nothing")) << "\n"
                                     << log.text();
    EXPECT_EQ(main.first.gains, 0) << "the field the window had took the focus after the click\n" << log.text();
}

namespace
{
    /// Runs `step` every 20 ms on the message thread (inside a modal loop too) until it answers true.
    struct Poll : juce::Timer
    {
        std::function<bool()> step;
        explicit Poll(std::function<bool()> s) : step(std::move(s)) { startTimer(20); }
        ~Poll() override { stopTimer(); }
        void timerCallback() override
        {
            if (step())
                stopTimer();
        }
    };
}

// A call-out that closes while another program has the keyboard (a message closed it, or the user
// left with the box open): the field it was opened from takes the focus when its window gets the
// keyboard back. Before, the call-out gave the focus back only while the keyboard was the program's,
// and the window came back with the focus on itself, where no key reaches a field.
TEST(FocusOwner, ACallOutClosedWhileAnotherProgramHasTheKeyboardGivesTheFocusBackWithTheKeyboard)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    auto& other = scene.other;
    ASSERT_TRUE(scene.focus_on(main.second)) << log.text();

    juce::TextEditor editor;
    editor.setName("call-out editor");
    editor.setSize(120, 24);
    bool left = false;
    // Once the call-out's editor has the focus, the user goes to another program; once the program
    // has heard that, the call-out closes.
    Poll closing([&] {
        if (!left)
        {
            if (!editor.isShowing() || !editor.hasKeyboardFocus(false))
                return false;
            other.takes_keyboard();
            left = true;
            return false;
        }
        if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
            return false;
        KV::close_call_out(editor, 1);
        return true;
    });
    const int result = KV::run_call_out(editor, main.second, [&] { editor.grabKeyboardFocus(); });
    ASSERT_EQ(result, 1) << log.text();
    ASSERT_TRUE(left);
    ASSERT_TRUE(KVTest::pump_posted(2));

    const auto before = log.text().size();
    other.give_back(x_window_of(main));
    ASSERT_TRUE(scene.main_got_keyboard(before)) << log.text();
    EXPECT_TRUE(scene.focus_is_on(main.second));
}

// A box closes while another program has the keyboard, and the keyboard then passes through the
// window below on its way (a window manager hands it round as a box closes): the window's getting
// the keyboard is read when the keyboard has already gone on. The field the program gave the focus
// back to takes it once the window has the keyboard for good, whether the program decides while the
// keyboard is away again or once it is back, before the program has read that. Before, that
// decision found the focus on nothing and dropped the program's choice: the window came back with
// the field it had before the box, or with none.
TEST(FocusOwner, AFieldGivenBackTakesTheFocusWhenTheKeyboardPassesThroughItsWindowFirst)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    for (const bool back_before_the_decision : {false, true})
    {
        SCOPED_TRACE(back_before_the_decision ? "the keyboard is back before the program decides"
                                              : "the keyboard is away again when the program decides");
        Scene scene;
        auto& log = scene.log;
        auto& main = scene.main;
        auto& other = scene.other;
        ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
        ASSERT_TRUE(scene.left_for_other_program()) << log.text();
        KV::FocusOwner::move_to(main.second, "a box has closed");
        ASSERT_NE(log.text().find("the focus goes there once \"main\" has the keyboard again"), std::string::npos)
            << log.text();

        const auto before = log.text().size();
        const std::string got = "X: \"main\" got the keyboard";
        bool given_back = false;
        if (back_before_the_decision)
            // Given back as soon as the program has read the window's getting the keyboard: ahead of
            // anything the program posts on reading it.
            log.on_record([&](const std::string& record) {
                if (given_back || record.find(got) == std::string::npos)
                    return;
                given_back = true;
                juce::MessageManager::callAsync([&] { other.give_back(x_window_of(main)); });
            });
        other.give_back(x_window_of(main));
        other.takes_keyboard();
        ASSERT_TRUE(scene.main_got_keyboard(before)) << log.text();
        if (!back_before_the_decision)
            other.give_back(x_window_of(main));
        ASSERT_TRUE(scene.main_got_keyboard(before, 2)) << log.text();
        log.on_record(nullptr);
        EXPECT_TRUE(scene.focus_is_on(main.second));
    }
}

// The program puts the focus on a field of a window whose getting the keyboard back it has not read
// yet (the print dialog opened after a box), and a window manager hands the keyboard round once more
// before the program reads anything: the window gets it, loses it and gets it again. The framework
// answers the first report with the field it knew before; the field the program chose takes the
// focus all the same. Before, the second report noted the framework's hand-over as the program's
// choice, and the keys went to the field the window had before.
TEST(FocusOwner, AFieldChosenBeforeTheKeyboardCameBackKeepsItWhenTheKeyboardGoesRoundAgain)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    auto& other = scene.other;
    ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
    ASSERT_TRUE(scene.left_for_other_program()) << log.text();

    // Nothing is read from here on until the keyboard has gone round.
    const auto before = log.text().size();
    other.give_back(x_window_of(main));
    main.second.grabKeyboardFocus();
    ASSERT_TRUE(main.second.hasKeyboardFocus(false));
    other.take_and_give_back(x_window_of(main));
    ASSERT_TRUE(scene.main_got_keyboard(before, 2)) << log.text();
    EXPECT_TRUE(scene.focus_is_on(main.second));
}

// A call-out told which field to give the focus back to (the print dialog opened from a field being
// typed in), closed by a click on another field of its window: the click goes on to that field,
// which keeps the focus. Before, the call-out's end took the focus from the field clicked and gave it
// to the field it was opened from.
TEST(FocusOwner, AClickThatClosesACallOutKeepsTheFocusOnTheFieldItLandedOn)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    // The call-out below the first field leaves the second, far from it, in sight.
    main.setSize(600, 300);
    main.second.setTopLeftPosition(450, 250);
    ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
    const KV::FocusOwner::Lent lent(&main.first);

    juce::TextEditor editor;
    editor.setSize(120, 24);
    KV::ChildProcess click;
    const auto at = main.second.getScreenBounds().getCentre();
    const auto shown = [&] {
        editor.grabKeyboardFocus();
        EXPECT_EQ(click.start_searching_path(
                      "xdotool", {"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y), "click", "1"}),
                  0);
    };
    EXPECT_EQ(KV::run_call_out(editor, main.first, main.first.getLocalBounds(), shown, &lent), 0) << log.text();
    EXPECT_EQ(click.wait(), 0);
    ASSERT_TRUE(KVTest::pump_posted(3));
    EXPECT_TRUE(scene.focus_is_on(main.second));
}

// The field lent to a call-out is kept apart from the window's place: moves of the focus inside the
// window while the call-out is open (its own fields, here the window's second field) change the
// place, never what the call-out gives back, and the window's place then follows the field given back.
TEST(FocusOwner, MovesWhileTheFocusIsLentDoNotChangeWhatIsGivenBack)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& main = scene.main;
    ASSERT_TRUE(scene.focus_on(main.first)) << scene.log.text();
    const KV::FocusOwner::Lent lent(&main.first);
    ASSERT_TRUE(scene.focus_on(main.second)) << scene.log.text();
    EXPECT_EQ(KV::FocusOwner::remembered_in(main), &main.second) << "the window's place follows the focus";
    // The call-out ends with the focus gone to the bare window, as a call-out inside it leaves it.
    main.grabKeyboardFocus();
    lent.give_back(false);
    ASSERT_TRUE(KVTest::pump_posted(2));
    EXPECT_TRUE(scene.focus_is_on(main.first)) << scene.log.text();
    EXPECT_EQ(KV::FocusOwner::remembered_in(main), &main.first);
}

// A call-out closes just as the user turns to another window of the program: that window's report of
// getting the keyboard has been read, the program's decision on it is still to come. The keyboard
// stays with that window and the key typed there reaches its field; the field lent to the call-out
// takes the focus when its own window gets the keyboard back. Before, the call-out's end took the
// keyboard back for its window from the one the user had turned to, and the key typed there went to
// the field given back.
TEST(FocusOwner, ACallOutClosingAsTheUserTurnsToAnotherWindowLeavesTheKeyboardThere)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    ProgramWindow side("side", 420, 300);
    ASSERT_TRUE(had_keyboard(side)) << log.text();
    ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
    const KV::FocusOwner::Lent lent(&main.first);

    // The call-out's end comes as soon as the program has read that the side window got the keyboard:
    // ahead of anything the program posts on reading it.
    bool given_back = false;
    log.on_record([&](const std::string& record) {
        if (given_back || record.find("X: \"side\" got the keyboard") == std::string::npos)
            return;
        given_back = true;
        juce::MessageManager::callAsync([&] { lent.give_back(true); });
    });
    KV::ChildProcess typing;
    ASSERT_EQ(typing.start_searching_path("xdotool", {"windowfocus", "--sync", side.id(), "key", "--delay", "0", "b"}),
              0);
    ASSERT_EQ(typing.wait(), 0);
    KVTest::pump_until([&] { return given_back && side.first.getText() == "b"; }, 5s);
    log.on_record(nullptr);
    ASSERT_TRUE(KVTest::pump_posted(3));
    EXPECT_TRUE(given_back) << log.text();
    EXPECT_EQ(side.first.getText(), "b") << log.text();
    EXPECT_EQ(main.first.getText(), "");
    EXPECT_TRUE(scene.focus_is_on(side.first));

    ASSERT_TRUE(keyboard_to(main)) << log.text();
    EXPECT_TRUE(scene.focus_is_on(main.first));
}

// The program hands the keyboard to a window and, before it has read the report of that, to another:
// a box closes (the keyboard goes back to the window below it first) and the program opens an editor
// in a window of its own with the focus on its second field. The report of the window below getting
// the keyboard, read late, is older than the program's last request for the keyboard: it moves no
// focus, and the keys typed go on into the editor's field. Before, the framework handed the focus to
// the field of the window below on that report, out of the editor, which then came back with a field
// of its own choosing.
TEST(FocusOwner, AReportOlderThanTheProgramsLastRequestForTheKeyboardMovesNoFocus)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
    ProgramWindow editor("editor", 420, 300);
    ProgramWindow box("box", 320, 60);
    ASSERT_TRUE(keyboard_to(box)) << log.text();
    box.first.grabKeyboardFocus();
    ASSERT_TRUE(KVTest::pump_posted(2));
    ASSERT_TRUE(box.first.hasKeyboardFocus(false));
    main.first.gains = 0;

    // Nothing is read between the two requests.
    box.setVisible(false);
    editor.second.grabKeyboardFocus();
    ASSERT_TRUE(editor.second.hasKeyboardFocus(false));
    KV::ChildProcess typing;
    ASSERT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "x"}), 0);
    ASSERT_EQ(typing.wait(), 0);
    KVTest::pump_until([&] { return editor.second.getText() == "x"; }, 5s);
    ASSERT_TRUE(KVTest::pump_posted(3));
    EXPECT_EQ(editor.second.getText(), "x") << log.text();
    EXPECT_EQ(main.first.gains, 0) << "the late report put the focus on the window below\n" << log.text();
    EXPECT_TRUE(scene.focus_is_on(editor.second));
}

// The program hands the keyboard to a window it opens (the chat window, the focus on its message
// field), then answers a window manager's message for the window it came from late, with the older
// time of that message (as the framework answers WM_TAKE_FOCUS on a loaded machine): the display
// ignores the late answer, as its time is older than the display's last change of the keyboard. The
// report of the new window getting the keyboard, made before that answer, is the display's last
// word: the program hears that the window has it, and when the user turns back (alt+Tab), the field
// being typed there gets the focus back, and the keys. Before, that report was taken for one the
// program's answer had overtaken and was made nothing of: the program never heard the new window get
// the keyboard, nor lose it, its focus stayed there, and the keys typed back in the first window went
// into the new window's field.
TEST(FocusOwner, AReportOlderThanARequestTheDisplayIgnoredIsHeard)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    ProgramWindow side("side", 420, 300);
    ASSERT_TRUE(had_keyboard(side)) << log.text();
    // A field of the main window being typed in holds the modal state, as the program's editors do,
    // letting the input of its other windows through.
    struct Typing : juce::Component
    {
        CountingField field;
        Typing() { addAndMakeVisible(field); }
        void resized() override { field.setBounds(getLocalBounds()); }
        bool canModalEventBeSentToComponent(const juce::Component* target) override
        {
            return target != nullptr && target->getTopLevelComponent() != getTopLevelComponent();
        }
    } typing;
    typing.setBounds(main.second.getBounds().translated(0, 40));
    main.addAndMakeVisible(typing);
    ASSERT_TRUE(scene.focus_on(typing.field)) << log.text();
    KV::FocusOwner::move_to(typing.field, "a call-out has closed");
    typing.enterModalState(false);
    ASSERT_TRUE(KVTest::pump_posted(2));

    // Nothing is read meanwhile.
    const auto asked = log.text().size();
    side.first.grabKeyboardFocus();
    answer_late(main);
    EXPECT_EQ(scene.other.focus(), x_window_of(side)) << "the display carried the late answer out";
    ASSERT_TRUE(KVTest::pump_until(
        [&] { return log.text().find("X: \"side\" got the keyboard", asked) != std::string::npos; }, 5s))
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(3));

    // The user turns back to the main window and types on.
    const auto before = log.text().size();
    scene.other.give_back(x_window_of(main));
    ASSERT_TRUE(scene.main_got_keyboard(before)) << log.text();
    KV::ChildProcess typing_on;
    ASSERT_EQ(typing_on.start_searching_path("xdotool", {"key", "--delay", "0", "x"}), 0);
    ASSERT_EQ(typing_on.wait(), 0);
    KVTest::pump_until([&] { return typing.field.getText() == "x"; }, 5s);
    ASSERT_TRUE(KVTest::pump_posted(3));
    const bool focused = scene.focus_is_on(typing.field);
    typing.exitModalState(0);
    EXPECT_TRUE(focused) << log.text();
    EXPECT_EQ(typing.field.getText(), "x") << log.text();
    EXPECT_EQ(side.first.getText(), "");
}

// The user has turned to another window of the program when the program answers a window manager's
// older message for the main window, with that message's time: the display ignores the answer, and
// the program does not take it for having asked the keyboard for the main window. A call-out closing
// then leaves the keyboard where the user is, and the key typed reaches the field there. Before, the
// program counted the ignored answer as its own request: the call-out's field took the focus, and the
// key typed into the other window went into it.
TEST(FocusOwner, ARequestForTheKeyboardTheDisplayIgnoredIsNoRequest)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Scene scene;
    auto& log = scene.log;
    auto& main = scene.main;
    ProgramWindow side("side", 420, 300);
    ASSERT_TRUE(scene.focus_on(main.first)) << log.text();
    ASSERT_TRUE(had_keyboard(side)) << log.text();
    ASSERT_TRUE(scene.focus_is_on(side.first));

    answer_late(main);
    KV::FocusOwner::move_to(main.first, "a call-out has closed");
    ASSERT_TRUE(KVTest::pump_posted(3));
    KV::ChildProcess typing;
    ASSERT_EQ(typing.start_searching_path("xdotool", {"key", "--delay", "0", "x"}), 0);
    ASSERT_EQ(typing.wait(), 0);
    KVTest::pump_until([&] { return side.first.getText() == "x" || main.first.getText() == "x"; }, 5s);
    ASSERT_TRUE(KVTest::pump_posted(3));
    EXPECT_EQ(scene.other.focus(), x_window_of(side));
    EXPECT_EQ(side.first.getText(), "x") << log.text();
    EXPECT_EQ(main.first.getText(), "");
}
