// The keyboard layer's part of the framework's Xlib calls, seen from another program on the same display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KVChildProcess.h"
#include "KVXKeyboard.h"
#include "LogCapture.h"
#include "MessageLoop.h"
#include "WindowManagerStandIn.h"

namespace
{
    /// The framework's key, named before Xlib's macro of the same name comes in.
    using FrameworkKey = juce::KeyPress;
}

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXConnection.h"
#include <X11/Xatom.h>

namespace
{
    using namespace std::chrono_literals;
    using KVTest::pump_until;

    bool no_display()
    {
        return juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

    /// A window of the program with one field.
    struct OwnWindow : juce::Component
    {
        juce::TextEditor field;

        explicit OwnWindow(int x, bool shown = true)
        {
            field.setBounds(10, 10, 120, 24);
            addAndMakeVisible(field);
            setBounds(x, 60, 240, 100);
            addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            setVisible(shown);
        }
        ~OwnWindow() override { removeFromDesktop(); }

        Window x_window() const { return KV::X::window_of(*getPeer()); }
    };

    /// Another program on the display: a connection and a window of its own.
    struct OtherProgram
    {
        Display* d = XOpenDisplay(nullptr);
        Window window = 0;

        OtherProgram()
        {
            if (d == nullptr)
                return;
            window = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 400, 200, 100, 0, 0, 0);
            XMapWindow(d, window);
            XSync(d, False);
        }
        ~OtherProgram()
        {
            if (d != nullptr)
                XCloseDisplay(d);
        }

        /// The other program takes the display's keyboard.
        void takes_keyboard()
        {
            XSetInputFocus(d, window, RevertToParent, CurrentTime);
            XSync(d, False);
        }

        Window focus() const
        {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(d, &focused, &revert);
            return focused;
        }

        /// The value of `window`'s _NET_WM_USER_TIME, empty when it has none.
        std::optional<long> user_time(Window of) const
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            std::optional<long> time;
            if (XGetWindowProperty(d, of, XInternAtom(d, "_NET_WM_USER_TIME", False), 0, 1, False, XA_CARDINAL, &type,
                                   &format, &count, &remaining, &data)
                    == Success
                && type == XA_CARDINAL && count == 1 && data != nullptr)
                time = *reinterpret_cast<long*>(data);
            if (data != nullptr)
                XFree(data);
            return time;
        }
    };

    /// Shows the program's `window` and reads its _NET_WM_USER_TIME as `other` sees it once the layer
    /// has `marked` it (or not) on the mapping.
    std::optional<long> shown_user_time(OwnWindow& window, const OtherProgram& other, bool marked)
    {
        window.setVisible(true);
        KVTest::pump_until([&] { return other.user_time(window.x_window()).has_value() == marked; }, 2s);
        return other.user_time(window.x_window());
    }

    /// Hands the display's keyboard to the program's `window` and waits until the program has heard it:
    /// the framework has read the report and put its focus into the window. (The display's own answer
    /// comes sooner: the report may still wait unread, and the layer would not know yet that the
    /// program has had the keyboard.)
    bool keyboard_to(juce::Component& window)
    {
        const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
        return pump_until(
            [&] {
                KV::ChildProcess focus;
                return focus.start_searching_path("xdotool", {"windowfocus", "--sync", id}) == 0 && focus.wait() == 0
                       && pump_until([&] { return window.getPeer()->isFocused() && window.hasKeyboardFocus(true); }, 1s);
            },
            5s);
    }

    /// Whether the program has heard that `window` lost the display's keyboard.
    bool heard_keyboard_lost(juce::Component& window)
    {
        return pump_until([&] { return !window.getPeer()->isFocused() && !window.hasKeyboardFocus(true); }, 5s);
    }
}

// A window shown while another program has the keyboard is marked as having had no user input, so
// that a window manager does not give it the keyboard; shown again once the program has the keyboard
// back, it is not kept from it for good.
TEST(DisplayKeyboard, AWindowShownWithoutTheKeyboardMayHaveItWhenShownAgain)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    OtherProgram other;
    ASSERT_NE(other.d, nullptr);
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));

    other.takes_keyboard();
    ASSERT_TRUE(heard_keyboard_lost(main));
    OwnWindow chat(300, false);
    EXPECT_EQ(shown_user_time(chat, other, true), std::optional<long>(0)) << "shown while another program types";
    EXPECT_EQ(other.focus(), other.window) << "the window took the keyboard from the other program";

    chat.setVisible(false);
    ASSERT_TRUE(keyboard_to(main));
    EXPECT_NE(shown_user_time(chat, other, false), std::optional<long>(0)) << "shown again while the program types";
}

// The layer sees what the framework reads and asks of the display only while the framework calls the
// entries of its Xlib table that the layer put there: a framework that calls Xlib itself would leave
// the layer out without a word.
TEST(DisplayKeyboard, TheFrameworkCallsTheLayerForItsEventsAndItsKeyboardRequests)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    OtherProgram other;
    ASSERT_NE(other.d, nullptr);
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    // Events: the framework's reading of its events goes through the layer.
    EXPECT_TRUE(pump_until([&] { return log.text().find("\" got the keyboard") != std::string::npos; }, 2s))
        << log.text();

    // The keyboard requests: the window asks for the keyboard while another program has it, and the
    // layer refuses.
    other.takes_keyboard();
    ASSERT_TRUE(heard_keyboard_lost(main));
    main.getPeer()->grabFocus();
    main.toFront(true);
    XSync(other.d, False);
    EXPECT_EQ(other.focus(), other.window) << "the framework set the keyboard past the layer";
    EXPECT_NE(log.text().find("does not take the keyboard: another program has the keyboard"), std::string::npos)
        << log.text();

    // The mapping: a window shown meanwhile is marked by the layer.
    OwnWindow shown(300, false);
    EXPECT_EQ(shown_user_time(shown, other, true), std::optional<long>(0)) << "the framework mapped past the layer";
}

// The box keeper brings a box forward by the layer's rules: while a KeyboardStays lives (a chat
// message shown while the user types) the box comes up without the keyboard.
TEST(DisplayKeyboard, ABoxKeptInFrontLeavesTheKeyboardWhereItStays)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    OtherProgram display;
    ASSERT_NE(display.d, nullptr);
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    {
        const KV::KeyboardStays stays;
        OwnWindow box(300, false);
        KV::keep_in_front(box);
        box.setVisible(true);
        // The keeper has seen the box on the screen and asked for it to come forward.
        EXPECT_TRUE(pump_until([&] { return log.text().find("(request 1)") != std::string::npos; }, 5s)) << log.text();
        XSync(display.d, False);
        EXPECT_EQ(display.focus(), main.x_window()) << "the box took the keyboard\n" << log.text();
    }
}

namespace
{
    int errors_outside = 0;
    int count_error(Display*, XErrorEvent*)
    {
        ++errors_outside;
        return 0;
    }
}

// An ErrorScope ignores the errors of its own connection only: an error on another connection (the
// framework's) goes to the handler that was there, as without the scope.
TEST(DisplayKeyboard, AnErrorScopeLeavesTheErrorsOfOtherConnectionsToTheirHandler)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Display* scoped = XOpenDisplay(nullptr);
    Display* outside = XOpenDisplay(nullptr);
    ASSERT_NE(scoped, nullptr);
    ASSERT_NE(outside, nullptr);
    const XErrorHandler before = XSetErrorHandler(count_error);
    errors_outside = 0;
    // A window that does not exist.
    const Window gone = 0x3fffff;
    {
        const KV::X::ErrorScope errors(scoped);
        XRaiseWindow(scoped, gone);
        XSync(scoped, False);
        XRaiseWindow(outside, gone);
        XSync(outside, False);
        {
            const KV::X::ErrorScope inner(scoped);
            XRaiseWindow(outside, gone);
            XSync(outside, False);
        }
        XRaiseWindow(scoped, gone);
    }
    EXPECT_EQ(errors_outside, 2) << "errors of the other connection that reached its handler";
    XRaiseWindow(outside, gone);
    XSync(outside, False);
    EXPECT_EQ(errors_outside, 3) << "the handler is back once the scopes end";
    XSetErrorHandler(before);
    XCloseDisplay(scoped);
    XCloseDisplay(outside);
}

// A window manager that does not grant what the program asks of a window answers with the place and
// size the window still has, the same as its last report. The framework takes its own request as
// granted until a report comes: that answer is the one that tells it where the window really is.
TEST(DisplayKeyboard, AWindowManagersAnswerThatChangesNothingTellsTheProgramWhereItsWindowIs)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    OwnWindow main(40);
    ASSERT_TRUE(pump_until([&] { return main.isShowing(); }, 5s));
    KVTest::WindowManagerStandIn manager;
    ASSERT_TRUE(manager.managing()) << "another window manager runs on the display";

    // The window manager puts the window at a place of its own and says so.
    const juce::Rectangle<int> placed(100, 150, 240, 100);
    manager.tell(main.x_window(), placed);
    manager.put(main.x_window(), placed);
    ASSERT_TRUE(pump_until([&] { return main.getScreenBounds() == placed; }, 5s))
        << "the program holds " << main.getScreenBounds().toString();

    // The program asks for a larger window elsewhere; the window manager keeps it as it is.
    main.setBounds(300, 200, 320, 140);
    ASSERT_TRUE(pump_until([&] { return !manager.requests(main.x_window()).empty(); }, 5s))
        << "the program's request did not reach the window manager";
    manager.tell(main.x_window(), placed);
    EXPECT_TRUE(pump_until([&] { return main.getScreenBounds() == placed; }, 5s))
        << "the program holds " << main.getScreenBounds().toString() << ", the window is at " << placed.toString();
}

namespace
{
    /// The key presses a component gets, with the modifier keys the framework says were held.
    struct KeysSeen : juce::KeyListener
    {
        std::vector<FrameworkKey> keys;
        bool keyPressed(const FrameworkKey& key, juce::Component*) override
        {
            keys.push_back(key);
            return false;
        }
    };
}

// A window manager's grab (ctrl+alt+arrow to another desktop, alt+Tab) takes the releases of the keys
// it was called with: the framework, which follows the presses and releases its windows get, would go
// on believing them held. Each key's own report says which are held.
TEST(DisplayKeyboard, TheModifierKeysOfAKeyAreThoseItsReportSays)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    main.field.grabKeyboardFocus();
    KeysSeen seen;
    main.field.addKeyListener(&seen);
    // Ctrl and Alt went down into the window, and came up while another grab had the keyboard.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags(
        juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    KV::ChildProcess typing;
    ASSERT_EQ(typing.start_searching_path("xdotool", {"type", "--delay", "40", "ab"}), 0);
    EXPECT_EQ(typing.wait(), 0);
    EXPECT_TRUE(pump_until([&] { return seen.keys.size() >= 2; }, 5s)) << seen.keys.size() << " keys came";
    for (const auto& key : seen.keys)
        EXPECT_EQ(key.getModifiers().getRawFlags() & (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier),
                  0)
            << "the key \"" << key.getTextDescription() << "\" came with Ctrl or Alt held";
    EXPECT_EQ(main.field.getText(), "ab");
    main.field.removeKeyListener(&seen);
}
