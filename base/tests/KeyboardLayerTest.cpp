// The keyboard layer's part of the framework's Xlib calls, seen from another program on the same display.
// The framework's table of Xlib functions comes with its X headers: asked for before its header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KVChildProcess.h"
#include "KVUnaskedBoxes.h"
#include "FocusTestParts.h"
#include "KVXKeyboard.h"
#include "KVXWindows.h"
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
#include "OtherProgram.h"
#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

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

    using KVTest::OtherProgram;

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

    /// The key `name` typed into `window`: read by the framework's connection (put back at the head of
    /// its queue), not yet by the framework.
    void put_back_key(Window window, const char* name)
    {
        Display* d = juce::XWindowSystem::getInstance()->getDisplay();
        XEvent press{};
        press.xkey.type = 2; // Xlib's KeyPress, a name the framework takes for its own
        press.xkey.display = d;
        press.xkey.window = window;
        press.xkey.root = DefaultRootWindow(d);
        press.xkey.same_screen = True;
        press.xkey.time = CurrentTime;
        press.xkey.keycode = XKeysymToKeycode(d, XStringToKeysym(name));
        XEvent release = press;
        release.xkey.type = KeyRelease;
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XPutBackEvent(d, &release);
        XPutBackEvent(d, &press);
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
    // Events: the framework's reading of its events goes through the layer, and so does its letting
    // go of its lock afterwards, which the layer's work on each event waits for.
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
    // The request to activate the window, which the framework sends when it brings the window forward.
    EXPECT_NE(log.text().find("is not activated: another program has the keyboard"), std::string::npos)
        << log.text();

    // The mapping: a window shown meanwhile is marked by the layer.
    OwnWindow shown(300, false);
    EXPECT_EQ(shown_user_time(shown, other, true), std::optional<long>(0)) << "the framework mapped past the layer";
}

// With the keyboard focus at PointerRoot (nobody hands it out) the keys go to the window under the
// pointer: while the pointer is on another program's window, the user types into that program, and
// the program's own moves of its focus (a field, a window brought forward, a box) take the keyboard
// from nobody. Once the pointer is on a window of the program, the keyboard is the program's, and
// another of its windows takes it.
TEST(DisplayKeyboard, WithTheKeysFollowingThePointerAWindowTakesTheKeyboardOnlyWithThePointerOnTheProgram)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    OtherProgram other;
    ASSERT_NE(other.d, nullptr);
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    const auto pointer_onto = [&](Window window) {
        XWarpPointer(other.d, None, window, 0, 0, 0, 0, 20, 20);
        XSync(other.d, False);
    };

    pointer_onto(other.window);
    XSetInputFocus(other.d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(other.d, False);
    ASSERT_TRUE(heard_keyboard_lost(main));
    main.field.grabKeyboardFocus();
    main.getPeer()->grabFocus();
    main.toFront(true);
    OwnWindow box(300);
    box.toFront(true);
    box.field.grabKeyboardFocus();
    KVTest::pump_posted(2);
    XSync(other.d, False);
    EXPECT_EQ(other.focus(), static_cast<Window>(PointerRoot))
        << "a window of the program took the keyboard from under the pointer\n" << log.text();

    pointer_onto(main.x_window());
    ASSERT_TRUE(pump_until([&] { return main.getPeer()->isFocused(); }, 5s))
        << "the pointer came onto the window and it has not the keyboard\n" << log.text();
    box.toFront(true);
    XSync(other.d, False);
    EXPECT_EQ(other.focus(), box.x_window()) << "the pointer is on the program's window\n" << log.text();
}

// A side window of the program that holds the display's keyboard is hidden (Escape closes the chat):
// the window the program goes back to has the keyboard before the side window leaves the screen.
// Without a window manager the display would hand it to the hidden window's parent, the root, where the
// keys go to whatever lies under the pointer: the chat shown there again for a message would take the
// keys typed for the field the focus went back to.
TEST(DisplayKeyboard, AHiddenWindowHandsTheKeyboardToTheWindowTheProgramGoesBackTo)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KV::FocusOwner owner;
    KVTest::LogCapture log;
    OtherProgram display;
    ASSERT_NE(display.d, nullptr);
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    main.field.grabKeyboardFocus();
    ASSERT_TRUE(KVTest::pump_posted(2));
    OwnWindow side(300);
    ASSERT_TRUE(keyboard_to(side));

    side.setVisible(false);
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync(juce::XWindowSystem::getInstance()->getDisplay(), False);
    }
    XSync(display.d, False);
    EXPECT_EQ(display.focus(), main.x_window()) << "the display's keyboard is with window " << display.focus() << "\n"
                                                << log.text();
    EXPECT_TRUE(pump_until([&] { return main.field.hasKeyboardFocus(false); }, 5s)) << log.text();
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

// The layer asks the display about windows on the framework's own connection, in an ErrorScope: an
// error of a request the framework made before, which the scope's round trip reads in, is the
// framework's and goes to its handler; only the errors of the scope's own requests are ignored.
TEST(DisplayKeyboard, AnErrorScopeLeavesTheErrorsOfEarlierRequestsOnItsConnectionToTheirHandler)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    Display* framework = XOpenDisplay(nullptr);
    ASSERT_NE(framework, nullptr);
    const XErrorHandler before = XSetErrorHandler(count_error);
    errors_outside = 0;
    const Window gone = 0x3fffff;
    // The framework's request, not yet answered when the scope begins.
    XRaiseWindow(framework, gone);
    {
        const KV::X::ErrorScope errors(framework);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(framework, &focus, &revert);
        XRaiseWindow(framework, gone);
    }
    EXPECT_EQ(errors_outside, 1) << "errors of the framework's connection that reached its handler";
    XSetErrorHandler(before);
    XCloseDisplay(framework);
}

namespace
{
    int refused_focus_requests = 0;
    int count_refused_focus(Display*, XErrorEvent* error)
    {
        if (error->error_code == BadMatch && error->request_code == X_SetInputFocus)
            ++refused_focus_requests;
        return 0;
    }
}

// A click read late, after the window it went into has been hidden (a side window closed meanwhile):
// without a window manager the layer gives a clicked window the keyboard before the click, and never
// asks it for a window that is not on the screen, which the display refuses with an error.
TEST(DisplayKeyboard, AClickReadAfterItsWindowWasHiddenAsksNoKeyboardForIt)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    OwnWindow side(300);
    ASSERT_TRUE(pump_until([&] { return side.isShowing(); }, 5s));
    const Window hidden = side.x_window();
    side.setVisible(false);

    Display* d = juce::XWindowSystem::getInstance()->getDisplay();
    const XErrorHandler before = XSetErrorHandler(count_refused_focus);
    refused_focus_requests = 0;
    {
        XEvent click{};
        click.xbutton.type = ButtonPress;
        click.xbutton.display = d;
        click.xbutton.window = hidden;
        click.xbutton.root = DefaultRootWindow(d);
        click.xbutton.same_screen = True;
        click.xbutton.time = CurrentTime;
        click.xbutton.button = Button1;
        click.xbutton.x = click.xbutton.x_root = 20;
        click.xbutton.y = click.xbutton.y_root = 20;
        XEvent release = click;
        release.xbutton.type = ButtonRelease;
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XPutBackEvent(d, &release);
        XPutBackEvent(d, &click);
    }
    KV::wake_framework(main);
    KVTest::pump_posted(2);
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync(d, False);
    }
    XSetErrorHandler(before);
    EXPECT_EQ(refused_focus_requests, 0) << log.text();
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

// The framework asks the window manager to activate the window of the next modal component each time
// a modal state ends: a call-out's field closing over the field being typed asks for the window that
// has the keyboard already. On a loaded machine that request can reach the window manager after the
// user has turned to another program (its new window taking the keyboard), and the window manager,
// obeying it then, hands the keyboard back to the program. The program asks nothing for a window that
// has the keyboard already, whether the display still says so or is on its way elsewhere (the window
// manager has taken the keyboard from it, the report of that unread): the other program keeps the
// keyboard. Before, the keyboard came back to the program (under openbox, "kv took the focus back" as
// another program opened).
TEST(DisplayKeyboard, AModalStateEndingInTheWindowWithTheKeyboardAsksTheWindowManagerNothing)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    for (const bool on_the_way : {false, true})
    {
        SCOPED_TRACE(on_the_way ? "the window manager on its way to the other program" : "the display as it was");
        KV::DisplayKeyboard keyboard;
        KVTest::LogCapture log;
        OwnWindow main(40);
        OtherProgram other;
        ASSERT_TRUE(pump_until([&] { return main.isShowing(); }, 5s));
        ASSERT_TRUE(keyboard_to(main));
        KVTest::WindowManagerStandIn manager;
        ASSERT_TRUE(manager.managing()) << "another window manager runs on the display";
        manager.announce();
        manager.activate(main.x_window());
        ASSERT_TRUE(KVTest::pump_posted(2));

        // The field being typed and a call-out's field over it hold modal states; the call-out's ends
        // as the user turns to another program, before the window manager has read what the program
        // asked.
        juce::Component typing, call_out_field;
        main.addChildComponent(typing);
        main.addChildComponent(call_out_field);
        typing.enterModalState(false);
        call_out_field.enterModalState(false);
        if (on_the_way)
            manager.activate_none();
        call_out_field.exitModalState(0);
        manager.activate(other.window);
        const auto activated = manager.activate_as_asked();
        ASSERT_TRUE(KVTest::pump_posted(2));
        typing.exitModalState(0);
        EXPECT_EQ(other.focus(), other.window) << "the window manager handed the keyboard back to the program\n"
                                               << log.text();
        EXPECT_TRUE(activated.empty()) << activated.size() << " requests to activate a window";
    }
}

// A window minimised while it holds the program's input (the settings window, a row editor of
// kv-admin, a field being typed) stays open. The framework learns that a window is minimised only as
// it next reads the window's place (a window manager's report of the move into place that comes late,
// the program's own request to read the place again, the window's first painting), and then ends the
// modal state of every component of it, as if the window had been closed. To the framework such a
// window stays shown: it learns its place from the reports as they come. Before, the window closed
// as if its close button had been pressed, and what had been typed into it was lost (under openbox,
// kv's about window minimised just after it opened, on a loaded machine).
TEST(DisplayKeyboard, AModalWindowMinimisedStaysOpenWhenAReportOfItsPlaceComes)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    OwnWindow main(40);
    OwnWindow editor(320);
    ASSERT_TRUE(pump_until([&] { return main.isShowing() && editor.isShowing(); }, 5s));
    KVTest::WindowManagerStandIn manager;
    ASSERT_TRUE(manager.managing()) << "another window manager runs on the display";
    editor.enterModalState(false);

    manager.minimise(editor.x_window());
    const juce::Rectangle<int> placed(360, 90, 240, 100);
    manager.put(editor.x_window(), placed);
    manager.tell(editor.x_window(), placed);
    pump_until([&] { return !editor.isCurrentlyModal(false) || editor.getScreenBounds() == placed; }, 5s);
    EXPECT_TRUE(editor.isCurrentlyModal(false)) << "the minimised window's modal state ended\n" << log.text();
    EXPECT_EQ(editor.getScreenBounds(), placed);

    manager.show_again(editor.x_window());
    ASSERT_TRUE(KVTest::pump_posted(2));
    EXPECT_TRUE(editor.isCurrentlyModal(false)) << log.text();
    editor.exitModalState(0);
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

namespace
{
    /// Watches the framework's lock on its connection to the display through the entries of its table
    /// that take the lock and let it go, and notes what the program did on the message thread while
    /// the lock was held: the lines it logged, a key it noted as typed. Made before the layer is put in
    /// its place, gone after it has been taken out.
    class LockWatch
    {
    public:
        explicit LockWatch(const KVTest::LogCapture& log) : log(log)
        {
            auto* symbols = juce::X11Symbols::getInstance();
            lock = std::exchange(symbols->xLockDisplay, locked);
            unlock = std::exchange(symbols->xUnlockDisplay, unlocked);
            current = this;
        }
        ~LockWatch()
        {
            auto* symbols = juce::X11Symbols::getInstance();
            symbols->xLockDisplay = lock;
            symbols->xUnlockDisplay = unlock;
            current = nullptr;
        }
        LockWatch(const LockWatch&) = delete;
        LockWatch& operator=(const LockWatch&) = delete;

        /// What the program did while the framework held its lock, one entry each time.
        std::vector<std::string> done_under_lock;

        /// Notes `what` the program does now (a component's focus moving, a listener running) when the
        /// framework holds its lock on the message thread.
        static void note(const std::string& what)
        {
            if (current != nullptr && juce::MessageManager::existsAndIsCurrentThread() && current->depth > 0)
                current->done_under_lock.push_back(what);
        }

    private:
        static void locked(Display* d)
        {
            current->lock(d);
            if (!juce::MessageManager::existsAndIsCurrentThread() || current->depth++ > 0)
                return;
            current->logged = current->log.text().size();
            current->typing = KV::user_is_typing();
        }

        static void unlocked(Display* d)
        {
            // Looked at while the lock is still held.
            if (juce::MessageManager::existsAndIsCurrentThread() && current->depth > 0 && --current->depth == 0)
            {
                const auto text = current->log.text();
                if (text.size() > current->logged)
                    current->done_under_lock.push_back("logged: " + text.substr(current->logged));
                if (!current->typing && KV::user_is_typing())
                    current->done_under_lock.push_back("a key noted as typed");
            }
            current->unlock(d);
        }

        static inline LockWatch* current = nullptr;
        const KVTest::LogCapture& log;
        juce::X11Symbols::XLockDisplay lock = nullptr;
        juce::X11Symbols::XUnlockDisplay unlock = nullptr;
        int depth = 0;
        std::size_t logged = 0;
        bool typing = false;
    };

    /// Whether the program had noted the user's typing when each key reached a component; a key
    /// listener run while the framework holds its lock is noted in the LockWatch.
    struct TypingNoted : juce::KeyListener
    {
        std::vector<bool> keys;
        bool keyPressed(const FrameworkKey& key, juce::Component*) override
        {
            LockWatch::note("a key listener ran for \"" + key.getTextDescription().toStdString() + "\"");
            keys.push_back(KV::user_is_typing());
            return false;
        }
    };

    /// A field whose taking or losing the focus while the framework holds its lock is noted in the
    /// LockWatch: a focus decision of the program's made there.
    struct WatchedField : juce::TextEditor
    {
        void focusGained(FocusChangeType cause) override
        {
            LockWatch::note(getName().toStdString() + " took the focus");
            juce::TextEditor::focusGained(cause);
        }
        void focusLost(FocusChangeType cause) override
        {
            LockWatch::note(getName().toStdString() + " lost the focus");
            juce::TextEditor::focusLost(cause);
        }
    };
}

// The layer sees each event as the framework reads it, while the framework holds its lock on the
// display: the program's code never runs then (it would wait on the program's own locks, or run its
// listeners, while every other user of the display waits). What the layer does for the program (its
// log, the note of a key typed, who has the keyboard, the focus it decides on when a window gets the
// keyboard back) waits until the framework has let go of the lock, and is done before the framework
// hands the event on; so do the listeners the keys reach.
TEST(DisplayKeyboard, NoProgramCodeRunsWhileTheFrameworkHoldsItsLockOnTheDisplay)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KVTest::LogCapture log;
    LockWatch watch(log);
    KV::DisplayKeyboard keyboard;
    OtherProgram other;
    ASSERT_NE(other.d, nullptr);
    KVTest::TwoFieldWindow<WatchedField> main(40);
    main.first.setName("the first field");
    main.second.setName("the second field");
    ASSERT_TRUE(keyboard_to(main));
    main.first.grabKeyboardFocus();
    TypingNoted noted;
    main.first.addKeyListener(&noted);
    KV::ChildProcess typing;
    ASSERT_EQ(typing.start_searching_path("xdotool", {"type", "--delay", "40", "ab"}), 0);
    EXPECT_EQ(typing.wait(), 0);
    EXPECT_TRUE(pump_until([&] { return main.first.getText() == "ab"; }, 5s)) << main.first.getText();
    main.first.removeKeyListener(&noted);
    other.takes_keyboard();
    ASSERT_TRUE(heard_keyboard_lost(main));
    // The program moves on to the second field while another program has the keyboard: the layer
    // decides for it when the window gets the keyboard back.
    EXPECT_FALSE(KV::FocusOwner::move_to(main.second, "the next field"));
    ASSERT_TRUE(keyboard_to(main));
    EXPECT_TRUE(pump_until([&] { return main.second.hasKeyboardFocus(false); }, 5s)) << log.text();

    std::string done;
    for (const auto& entry : watch.done_under_lock)
        done += entry + "\n";
    EXPECT_TRUE(watch.done_under_lock.empty()) << "done while the framework held its lock:\n" << done;
    // The layer's work is done, before the framework hands each event on.
    const auto text = log.text();
    EXPECT_NE(text.find("\" lost the keyboard"), std::string::npos) << text;
    EXPECT_NE(text.find("\" got the keyboard"), std::string::npos) << text;
    ASSERT_FALSE(noted.keys.empty());
    EXPECT_TRUE(noted.keys.front()) << "the first key reached the field before the program noted the typing";
}

namespace
{
    /// A window manager announced on the display the way real ones do, on `other`'s connection, and a
    /// watch on what the program asks of it: `other` hears every request sent to the root window.
    struct AnnouncedWindowManager
    {
        const OtherProgram& other;
        Window check = 0;

        explicit AnnouncedWindowManager(const OtherProgram& program) : other(program)
        {
            Display* d = other.d;
            const Window root = DefaultRootWindow(d);
            check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
            const Atom atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
            for (const Window target : {root, check})
                XChangeProperty(d, target, atom, XA_WINDOW, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&check), 1);
            XSelectInput(d, root, SubstructureNotifyMask);
            XSync(d, False);
        }
        ~AnnouncedWindowManager()
        {
            XSelectInput(other.d, DefaultRootWindow(other.d), NoEventMask);
            XDeleteProperty(other.d, DefaultRootWindow(other.d), XInternAtom(other.d, "_NET_SUPPORTING_WM_CHECK", False));
            XDestroyWindow(other.d, check);
            XSync(other.d, False);
        }

        /// Whether `window`'s hints carry the urgency hint.
        bool urgent(Window window) const
        {
            XSync(other.d, False);
            XWMHints* hints = XGetWMHints(other.d, window);
            const bool set = hints != nullptr && (hints->flags & XUrgencyHint) != 0;
            if (hints != nullptr)
                XFree(hints);
            return set;
        }

        /// The ways other than the urgency hint that the program has asked for attention to `window`
        /// since the last call: in the window's own state, or by a request to the window manager.
        std::vector<std::string> other_requests(Window window) const
        {
            Display* d = other.d;
            XSync(d, False);
            const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
            const Atom attention = XInternAtom(d, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
            std::vector<std::string> found;
            while (XPending(d) > 0)
            {
                XEvent event{};
                XNextEvent(d, &event);
                if (event.type == ClientMessage && event.xclient.window == window
                    && event.xclient.message_type == state
                    && (static_cast<Atom>(event.xclient.data.l[1]) == attention
                        || static_cast<Atom>(event.xclient.data.l[2]) == attention))
                    found.push_back("a request to the window manager for _NET_WM_STATE_DEMANDS_ATTENTION");
            }
            for (const auto held : KV::X::property_values(d, window, "_NET_WM_STATE", XA_ATOM))
                if (held == attention)
                    found.push_back("_NET_WM_STATE_DEMANDS_ATTENTION in the window's own state");
            return found;
        }
    };

    std::string joined(const std::vector<std::string>& texts)
    {
        std::string all;
        for (const auto& text : texts)
            all += (all.empty() ? "" : "; ") + text;
        return all;
    }

    /// While another program has the keyboard, `shown` comes up and `main` (on the screen) is asked to
    /// come forward: the layer keeps both from the keyboard and marks both as wanting attention.
    ::testing::AssertionResult kept_and_marked(const AnnouncedWindowManager& manager, OwnWindow& main,
                                               OwnWindow& shown)
    {
        shown.setVisible(true);
        if (!pump_until([&] { return manager.urgent(shown.x_window()); }, 5s))
            return ::testing::AssertionFailure() << "a window shown is not marked";
        if (KV::bring_to_front(main, true))
            return ::testing::AssertionFailure() << "a window was brought forward with the keyboard";
        if (!pump_until([&] { return manager.urgent(main.x_window()); }, 5s))
            return ::testing::AssertionFailure() << "a window brought forward is not marked";
        return ::testing::AssertionSuccess();
    }

    /// A window of the program, `main`, had the keyboard and another program has taken it, on a display
    /// with a window manager announced.
    struct LeftForAnotherProgram
    {
        KV::DisplayKeyboard keyboard;
        OtherProgram other;
        OwnWindow main{40};
        std::optional<AnnouncedWindowManager> manager;

        ::testing::AssertionResult set_up()
        {
            if (other.d == nullptr)
                return ::testing::AssertionFailure() << "no second connection to the display";
            if (!keyboard_to(main))
                return ::testing::AssertionFailure() << "the window never got the keyboard";
            manager.emplace(other);
            other.takes_keyboard();
            if (!heard_keyboard_lost(main))
                return ::testing::AssertionFailure() << "the program never heard that it lost the keyboard";
            return ::testing::AssertionSuccess();
        }
    };
}

// The program asks for the user's attention one way, the urgency hint, and takes it back the same way:
// a window manager turns the hint into its own attention state, and a request for that state besides
// would be a second request that nothing takes back.
TEST(DisplayKeyboard, AttentionIsAskedOneWay)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    LeftForAnotherProgram scene;
    ASSERT_TRUE(scene.set_up());
    auto& main = scene.main;
    const auto& manager = *scene.manager;
    manager.other_requests(main.x_window());

    // A window shown while another program has the keyboard, and a window on the screen asked to come
    // forward meanwhile.
    OwnWindow shown(300, false);
    EXPECT_TRUE(kept_and_marked(manager, main, shown));
    EXPECT_EQ(joined(manager.other_requests(shown.x_window())), "") << "a window shown";
    EXPECT_EQ(joined(manager.other_requests(main.x_window())), "") << "a window brought forward";
    EXPECT_TRUE(KV::ask_for_attention(main, false));
    EXPECT_TRUE(pump_until([&] { return !manager.urgent(main.x_window()); }, 5s)) << "the request taken back";
}

// The window manager shows the urgency hint until the program takes it back. A window the layer marked
// while another program had the keyboard is unmarked once it gets the keyboard, however it gets it;
// another window that is still waiting for the user stays marked.
TEST(DisplayKeyboard, AttentionIsTakenBackWhenTheWindowGetsTheKeyboard)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    LeftForAnotherProgram scene;
    ASSERT_TRUE(scene.set_up());
    auto& main = scene.main;
    auto& other = scene.other;
    const auto& manager = *scene.manager;

    // Marked: one window shown, one asked to come forward, while the other program has the keyboard.
    OwnWindow shown(300, false);
    ASSERT_TRUE(kept_and_marked(manager, main, shown));

    // The other program hands the keyboard to the window shown, once the display shows it.
    ASSERT_TRUE(pump_until(
        [&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other.d, shown.x_window(), &attributes) != 0
                   && attributes.map_state == IsViewable;
        },
        5s));
    other.give_back(shown.x_window());
    ASSERT_TRUE(pump_until([&] { return shown.getPeer()->isFocused() && shown.hasKeyboardFocus(true); }, 5s))
        << "the program never heard that the window got the keyboard";
    EXPECT_FALSE(manager.urgent(shown.x_window())) << "the window shown has the keyboard and still asks for attention";
    EXPECT_TRUE(manager.urgent(main.x_window())) << "the window brought forward has not had the keyboard yet";

    // The window brought forward gets it as a window manager gives it.
    ASSERT_TRUE(keyboard_to(main));
    EXPECT_FALSE(manager.urgent(main.x_window())) << "the window brought forward has the keyboard and still asks for attention";
}

// A box closes on the key that answers it before the program has read the keys typed right after it:
// the display gave them to the box, which still had the keyboard, and they come when the box has gone
// (no window of the program's bears its name any more). They reach the field the program has moved
// its focus on to, as the keys held while the box took its key do.
TEST(DisplayKeyboard, KeysTheDisplayHadForABoxThatHasGoneReachTheFieldTheProgramMovedOnTo)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KVTest::LogCapture log;
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    main.field.grabKeyboardFocus();
    juce::Component::SafePointer<juce::AlertWindow> box(
        new juce::AlertWindow("box", "the box's text", juce::MessageBoxIconType::NoIcon));
    box->addButton("OK", 1, FrameworkKey(FrameworkKey::returnKey));
    box->setTopLeftPosition(300, 200);
    box->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    box->setVisible(true);
    // The program's code after the box moves the focus on.
    box->enterModalState(true, juce::ModalCallbackFunction::create([&main](int) { main.field.grabKeyboardFocus(); }),
                         true);
    ASSERT_TRUE(keyboard_to(*box));
    const Window box_window = KV::X::window_of(*box->getPeer());
    KV::ChildProcess answer;
    ASSERT_EQ(answer.start_searching_path("xdotool", {"key", "Return"}), 0);
    EXPECT_EQ(answer.wait(), 0);
    ASSERT_TRUE(pump_until([&] { return box == nullptr && log.text().find("it has closed") != std::string::npos; }, 10s))
        << log.text();
    ASSERT_TRUE(KVTest::pump_posted(2));
    ASSERT_TRUE(main.field.hasKeyboardFocus(true));

    // "x" typed into the box before the display gave the keyboard on, read now.
    put_back_key(box_window, "x");
    KV::wake_framework(main);
    EXPECT_TRUE(pump_until([&] { return main.field.getText() == "x"; }, 5s))
        << "the field holds \"" << main.field.getText() << "\"\n" << log.text();
}

// The framework may put the focus on a window itself, or on nothing, as it reads the events that come
// with a key: it brings a row editor forward as the window behind it gets the keyboard, and the
// editor's window takes the focus; it hears that a window lost the keyboard while the keys follow the
// pointer, which brings them to the window again. It hands the focus on to the field the window had only
// once everything read with them has been handled. A key read meanwhile reaches that field, not the
// bare window, which takes no text.
TEST(DisplayKeyboard, AKeyReadWhileNoFieldOfTheWindowHasTheFocusReachesTheFieldTheWindowHad)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const struct
    {
        const char* focus;
        std::function<void(juce::Component&)> put;
    } ways[] = {{"on the bare window", [](juce::Component& window) { window.grabKeyboardFocus(); }},
                {"on nothing", [](juce::Component&) { juce::Component::unfocusAllComponents(); }}};
    KV::DisplayKeyboard keyboard;
    KV::FocusOwner owner;
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.focus);
        KVTest::LogCapture log;
        OwnWindow editor(40);
        // As a dialog's window, which takes the focus itself when brought forward.
        editor.setWantsKeyboardFocus(true);
        ASSERT_TRUE(keyboard_to(editor));
        editor.field.grabKeyboardFocus();
        ASSERT_TRUE(KVTest::pump_posted(2));
        ASSERT_TRUE(editor.field.hasKeyboardFocus(false));

        // The first key's handling puts the focus there, as the framework's does.
        struct FocusAway : juce::KeyListener
        {
            juce::Component& window;
            const std::function<void(juce::Component&)>& put;
            FocusAway(juce::Component& w, const std::function<void(juce::Component&)>& p) : window(w), put(p) {}
            bool keyPressed(const FrameworkKey& key, juce::Component*) override
            {
                if (key.getTextCharacter() == 'a')
                    put(window);
                return false;
            }
        } away(editor, way.put);
        editor.field.addKeyListener(&away);
        // "a" and "x" typed at once, read in one go.
        put_back_key(editor.x_window(), "x");
        put_back_key(editor.x_window(), "a");
        KV::wake_framework(editor);
        EXPECT_TRUE(pump_until([&] { return editor.field.getText() == "ax"; }, 5s))
            << "the field holds \"" << editor.field.getText() << "\"\n" << log.text();
        editor.field.removeKeyListener(&away);
    }
}

// The framework tells of a change of focus only later, with whatever has the focus by then: a field
// focused just before a box asks for the keyboard is known as its window's field at once, before the
// box takes the focus, so that the box, closing, goes back to that window and field.
TEST(DisplayKeyboard, AFieldFocusedJustBeforeABoxAsksForTheKeyboardIsTheOneToGoBackTo)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KV::FocusOwner owner;
    KVTest::LogCapture log;
    OwnWindow main(40);
    juce::TextEditor second;
    second.setBounds(10, 50, 120, 24);
    main.addAndMakeVisible(second);
    ASSERT_TRUE(keyboard_to(main));
    main.field.grabKeyboardFocus();
    ASSERT_TRUE(KVTest::pump_posted(2));
    ASSERT_EQ(KV::FocusOwner::remembered_in(main), &main.field);

    // The program moves on to the second field and opens a box at once, before the framework has told
    // anyone of the move.
    second.grabKeyboardFocus();
    juce::AlertWindow box("box", "the box's text", juce::MessageBoxIconType::NoIcon);
    box.addButton("OK", 1, FrameworkKey(FrameworkKey::returnKey));
    box.setTopLeftPosition(300, 200);
    box.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    box.setVisible(true);
    box.enterModalState(true, nullptr, false);
    ASSERT_TRUE(log.text().find("\"box\" takes the keyboard") != std::string::npos) << log.text();
    box.exitModalState(0);
    EXPECT_EQ(KV::FocusOwner::remembered_in(main), &second) << log.text();
}

// A box that has the display's keyboard closes before the program has read the keys typed into it
// (the framework destroys its window with them unread, and drops them), and without a window manager
// the display would hand the keyboard to the box's parent, the root: the window the program goes back
// to has the keyboard before the box's window goes, and the keys reach the field the program moves on
// to.
TEST(DisplayKeyboard, AClosingBoxHandsTheKeyboardAndTheKeysTypedIntoItToTheWindowTheProgramGoesBackTo)
{
    if (no_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::DisplayKeyboard keyboard;
    KV::FocusOwner owner;
    KVTest::LogCapture log;
    OwnWindow main(40);
    ASSERT_TRUE(keyboard_to(main));
    main.field.grabKeyboardFocus();
    auto* box = new juce::AlertWindow("box", "the box's text", juce::MessageBoxIconType::NoIcon);
    box->addButton("OK", 1, FrameworkKey(FrameworkKey::returnKey));
    box->setTopLeftPosition(300, 200);
    box->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    box->setVisible(true);
    box->enterModalState(true, nullptr, false);
    ASSERT_TRUE(keyboard_to(*box));
    const Window box_window = KV::X::window_of(*box->getPeer());

    // "y" typed into the box, read by the connection and not yet by the framework.
    put_back_key(box_window, "y");
    // The program's code after the box: it closes it and moves the focus on.
    box->exitModalState(1);
    delete box;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(KV::X::questions(), &focus, &revert);
    EXPECT_EQ(focus, main.x_window()) << "the display's keyboard is with window " << focus << "\n" << log.text();
    main.field.grabKeyboardFocus();
    EXPECT_TRUE(pump_until([&] { return main.field.getText() == "y"; }, 5s))
        << "the field holds \"" << main.field.getText() << "\"\n" << log.text();
}
