// The calculator program typed into through an X server of each test's own, as a user types: its editor
// takes every key typed into its window, also when the keyboard focus has gone to PointerRoot (nobody
// hands it out: no window manager, or one that ended or was replaced) with the pointer on the window,
// or the pointer comes onto the window only then.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <ostream>
#include <string>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "OwnDisplay.h"

namespace
{
    using namespace std::chrono_literals;

    /// What a program run to its end wrote on its standard output, trimmed.
    std::string output_of(const std::string& command)
    {
        KV::ChildProcess child;
        KV::ChildProcess::Streams streams;
        streams.capture_output = true;
        if (child.start_searching_path("sh", {"-c", command}, streams) != 0)
            return {};
        child.wait();
        auto text = child.output();
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    /// The number of pixels of a colour (hex as ImageMagick's txt format writes it) in a picture of
    /// `window` taken now; -1 when none could be taken. Asked for a window that has gone, import
    /// waits for a click to pick one: it is never waited for long.
    int pixels(const std::string& window, const std::string& colour)
    {
        const auto count = output_of("timeout 20 import -window " + window + " png:- | convert png:- txt:- | grep -c '#"
                                     + colour + "'");
        return count.empty() ? -1 : std::stoi(count);
    }

    const std::string green = "90EE90"; // the result lines of a valid sum
    const std::string red = "F08080";   // the editor holding an invalid one

    /// Whether the editor shows the colour of a valid sum (and none of an invalid one), or the reverse.
    bool shows_valid(const std::string& window, bool valid)
    {
        return pixels(window, valid ? green : red) > 1000 && pixels(window, valid ? red : green) == 0;
    }

    /// Where the display's keyboard focus is: the window, or PointerRoot (1) or None (0).
    unsigned long input_focus()
    {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr)
            return 0;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        XCloseDisplay(d);
        return focus;
    }

    void focus_to_pointer_root()
    {
        if (Display* d = XOpenDisplay(nullptr))
        {
            XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
            XSync(d, False);
            XCloseDisplay(d);
        }
    }

    int xdotool(const std::vector<std::string>& arguments) { return KVTest::run_program("xdotool", arguments); }

    struct PointerRootCase
    {
        const char* name;
        bool window_manager;
        /// "pointerroot": the focus put there without a window manager; "end": the window manager
        /// ended; "replace": another one took its place (--replace).
        const char* way;
        /// The pointer rests off the window while the focus goes to PointerRoot, and comes onto it
        /// only then (the display reports no focus change as it comes); else it is on the window
        /// before.
        bool pointer_comes_after = false;
    };

    std::ostream& operator<<(std::ostream& out, const PointerRootCase& c) { return out << c.name; }

    class CalcKeyboard : public ::testing::TestWithParam<PointerRootCase>
    {
    };
}

// The user has typed "1 +2" (invalid); then the keyboard focus goes to PointerRoot with the pointer on
// the window (or the pointer comes onto it after) and BackSpace, space, 2 follow: "1 + 2" is valid only
// when every one of them reached the editor ("1 +2 2", "1+2" and "1 +2" are not).
TEST_P(CalcKeyboard, TheEditorTakesEveryKeyWithTheFocusAtPointerRootAndThePointerOnTheWindow)
{
    const auto& param = GetParam();
    KVTest::OwnDisplay display(param.window_manager);
    // The program's trace of what the display reported goes into the test's output.
    KV::ChildProcess calc;
    ASSERT_EQ(calc.start(KVCALC_BINARY), 0);
    std::string window;
    // The window found first may be one the program replaces as it sets itself up: it is looked up
    // again until the one found takes the keyboard.
    ASSERT_TRUE(KVTest::wait_for(
        [&] {
            window = output_of("xdotool search --onlyvisible --name '^Ostravik Calculator v[0-9]' 2>/dev/null | head -n 1");
            return !window.empty()
                   && xdotool({param.window_manager ? "windowactivate" : "windowfocus", window}) == 0;
        },
        60s));
    ASSERT_TRUE(KVTest::wait_for([&] { return std::to_string(input_focus()) == window; }, 30s))
        << "the window did not get the keyboard";

    EXPECT_EQ(xdotool({"key", "ctrl+a"}), 0);
    EXPECT_EQ(xdotool({"type", "--delay", "30", "1 +2"}), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return shows_valid(window, false); }, 30s)) << "\"1 +2\" was not taken";

    const auto pointer_onto_window = [&] { EXPECT_EQ(xdotool({"mousemove", "--window", window, "100", "20"}), 0); };
    if (param.pointer_comes_after)
    {
        EXPECT_EQ(xdotool({"mousemove", "1279", "799"}), 0);
        ASSERT_NE(output_of("xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'"), window)
            << "the pointer is still on the window";
    }
    else
        pointer_onto_window();
    const std::string way = param.way;
    if (way == "pointerroot")
        focus_to_pointer_root();
    else if (way == "end")
        display.end_window_manager();
    else
        display.replace_window_manager();
    // A window manager that takes the screen over may hand the keyboard back to the window itself.
    if (way != "replace")
    {
        ASSERT_TRUE(KVTest::wait_for([] { return input_focus() == PointerRoot; }, 30s))
            << "the keyboard is with window " << input_focus() << ", not at PointerRoot";
    }
    if (param.pointer_comes_after)
        pointer_onto_window();

    EXPECT_EQ(xdotool({"key", "BackSpace"}), 0);
    EXPECT_EQ(xdotool({"type", "--delay", "30", " 2"}), 0);
    EXPECT_TRUE(KVTest::wait_for([&] { return shows_valid(window, true); }, 30s))
        << "the editor lost keys typed after the focus went to PointerRoot";

    calc.wait([] { return true; });
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CalcKeyboard,
    ::testing::Values(PointerRootCase{"WithoutAWindowManager", false, "pointerroot"},
                      PointerRootCase{"WindowManagerEnded", true, "end"},
                      PointerRootCase{"WindowManagerReplaced", true, "replace"},
                      PointerRootCase{"PointerComesWithoutAWindowManager", false, "pointerroot", true},
                      PointerRootCase{"PointerComesAfterTheWindowManagerEnded", true, "end", true}),
    [](const ::testing::TestParamInfo<PointerRootCase>& info) { return std::string(info.param.name); });
