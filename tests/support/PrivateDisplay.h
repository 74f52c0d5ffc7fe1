#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BothSetUps.h"
#include "KVChildProcess.h"
#include "LogCapture.h"
#include "OwnDisplay.h"

// A virtual display of a test's own with a light window manager on it, and running one test of the
// same test program there. A window manager on the display that every test shares would frame and
// move the other tests' windows, so a test that needs one runs itself again on a display of its own.
namespace KVTest
{
    /// Set in the environment of the test run again on a private display with a window manager.
    inline constexpr const char* under_window_manager_variable = "KV_TEST_UNDER_WINDOW_MANAGER";

    /// Set in the environment of the test run again on a private display of its own screen size.
    inline constexpr const char* own_screen_variable = "KV_TEST_OWN_SCREEN";

    /// Whether this test program runs on a private display with a window manager.
    inline bool under_window_manager()
    {
        return std::getenv(under_window_manager_variable) != nullptr;
    }

    /// An Xvfb of its own (the server picks a free display number) with openbox on it (unless
    /// `window_manager` is false), its screen 1280 × 800 or `screen` ("800x600"); both are ended when
    /// the object goes. Fails the running test when either cannot start.
    class PrivateDisplay
    {
    public:
        explicit PrivateDisplay(bool window_manager = true, const std::string& screen = "1280x800")
            : window_manager(window_manager), screen(screen)
        {
            try
            {
                own = std::make_unique<OwnDisplay>(window_manager, screen);
                display = own->name();
            }
            catch (const std::exception& e)
            {
                ADD_FAILURE() << e.what();
            }
        }

        PrivateDisplay(const PrivateDisplay&) = delete;
        PrivateDisplay& operator=(const PrivateDisplay&) = delete;

        /// ":<number>", or empty when the server did not start.
        const std::string& get_display() const { return display; }

        /// Runs the current test again, alone, in a new process of this test program on this display,
        /// with under_window_manager() true there when the display has a window manager, and the
        /// screen size in own_screen_variable; fails the current test unless it passes there.
        void run_current_test_here() const
        {
            ASSERT_FALSE(display.empty());
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const auto program =
                juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
            KV::ChildProcess child;
            KV::ChildProcess::Streams streams;
            streams.capture_output = true;
            std::vector<std::string> arguments{"DISPLAY=" + display, std::string(own_screen_variable) + "=" + screen};
            if (window_manager)
                arguments.push_back(std::string(under_window_manager_variable) + "=1");
            else
                arguments.insert(arguments.begin(), {"-u", under_window_manager_variable});
            arguments.push_back(program);
            arguments.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
            ASSERT_EQ(child.start_searching_path("env", arguments, streams), 0);
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            const int code = child.wait([&end] { return std::chrono::steady_clock::now() > end; });
            EXPECT_EQ(code, 0) << child.output();
            EXPECT_NE(child.output().find("[  PASSED  ] 1 test"), std::string::npos) << child.output();
        }

    private:
        std::unique_ptr<OwnDisplay> own;
        std::string display;
        bool window_manager;
        std::string screen;
    };

    /// For a test that needs a window manager. On the shared display: runs the test again on a private
    /// display with one (failing here when it fails there) and returns false, so that the test ends
    /// here. In that run: returns true, and the test goes on.
    inline bool runs_under_window_manager()
    {
        if (under_window_manager())
            return true;
        PrivateDisplay display;
        display.run_current_test_here();
        return false;
    }

    /// For a test that runs in both set-ups (BothSetUps.h), `window_manager` saying which this is:
    /// runs_under_window_manager() under a window manager, else true.
    inline bool runs_in_set_up(bool window_manager)
    {
        return !window_manager || runs_under_window_manager();
    }

    /// For a test that needs a screen of `screen` ("800x600"), with or without a window manager: on
    /// any other display, runs the test again on a private display of that kind (failing here when it
    /// fails there) and returns false, so that the test ends here. In that run: returns true.
    inline bool runs_on_screen(const std::string& screen, bool window_manager)
    {
        const char* own = std::getenv(own_screen_variable);
        if (own != nullptr && own == screen && under_window_manager() == window_manager)
            return true;
        PrivateDisplay display(window_manager, screen);
        display.run_current_test_here();
        return false;
    }

    /// Opens a window three times with `open`, which returns it shown (placed from the settings, or
    /// shown again after it was hidden), and closes it each time with `close` (which stores its place)
    /// after the window manager, if there is one, has framed and placed it: each opening after the
    /// first must show the window exactly where the one before left it, with the same size.
    inline void expect_each_opening_where_the_last_left(const std::function<juce::ResizableWindow&()>& open,
                                                        const std::function<void()>& close)
    {
        auto settled = [](juce::ResizableWindow& window, const std::function<bool()>& placed) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Under a window manager: whether the framework has read every X event that came before
            // a pointer move made once the window had its frame.
            bool caught_up = !under_window_manager();
            for (int pass = 0; std::chrono::steady_clock::now() < end; ++pass)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
                auto* peer = window.getPeer();
                const bool framed = !under_window_manager()
                                    || (peer != nullptr && peer->getFrameSizeIfPresent()
                                        && peer->getFrameSizeIfPresent()->getTop() > 0);
                if (window.isShowing() && framed && caught_up && placed())
                    return true;
                // The framework reads X events when its connection has new data; those that came in
                // during one of its own round trips wait for the next, which on a display that nobody
                // else uses may never come. A pointer move over the window on the private display
                // brings one, and the next pass reads every event before it.
                if (under_window_manager() && pass % 5 == 4)
                {
                    const auto centre = window.getScreenBounds().getCentre();
                    KV::ChildProcess nudge;
                    if (nudge.start_searching_path("xdotool", {"mousemove", std::to_string(centre.x + pass / 5 % 2),
                                                               std::to_string(centre.y)})
                            == 0
                        && nudge.wait() == 0 && framed)
                        caught_up = true;
                }
            }
            return false;
        };
        // What the program said of its windows' places, for a failure.
        LogCapture log;
        juce::Rectangle<int> left;
        for (int opening = 1; opening <= 3; ++opening)
        {
            auto& window = open();
            const auto expected = left;
            const bool placed = settled(window, [&] { return opening == 1 || window.getBounds() == expected; });
            EXPECT_TRUE(placed) << "opening " << opening << " shows the window at " << window.getBounds().toString()
                                << ", left at " << expected.toString() << "\n"
                                << log.lines_with("window");
            left = window.getBounds();
            close();
        }
    }

    /// expect_each_opening_where_the_last_left for a window made anew by `open` (which restores its
    /// place from the settings) at each opening and deleted at each closing (which stores it).
    inline void expect_reopens_where_it_was_left(const std::function<std::unique_ptr<juce::ResizableWindow>()>& open)
    {
        std::unique_ptr<juce::ResizableWindow> window;
        expect_each_opening_where_the_last_left(
            [&]() -> juce::ResizableWindow& {
                window = open();
                window->setVisible(true);
                return *window;
            },
            [&] { window.reset(); });
    }
}
