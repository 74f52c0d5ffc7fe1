// kv's windows on screens smaller than the one their places were saved on, and new on small screens,
// with and without a window manager: each lies wholly on the screen, its title bar and borders
// included, as the X server shows it; the places saved on the larger screen stay saved for it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AboutWnd.h"
#include "ChatWnd.h"
#include "HistoryWnd.h"
#include "KVChildProcess.h"
#include "KVConfigWindow.h"
#include "KVDialogs.h"
#include "KVLookAndFeel.h"
#include "Kelvane.h"
#include "MainWnd.h"
#include "MessageLoop.h"
#include "MessageWindow.h"
#include "PrivateDisplay.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"
#include "ShortcutsWnd.h"
#include "StatsWnd.h"

namespace
{
    /// Where the X server shows `window` with whatever the window manager put round it, and the size
    /// of its screen (defined after the framework's headers, with Xlib's).
    juce::Rectangle<int> shown_with_frame(juce::Component& window);
    juce::Rectangle<int> screen_of_display();

    /// Places saved on a screen of 1280 × 800.
    const char* const saved_places[][2] = {
        {"MainWnd", "251 190 900 520"}, {"ChatWnd", "21 520 620 260"}, {"HistoryWnd", "741 60 520 380"}};

    class SmallScreen : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            scratch = std::make_unique<KVTest::ScratchDatabase>(true);
            settings = std::make_unique<KVShellTest::ScopedSettings>();
            KV::config->set_bool(KV::key::ShowGreetingMessage, false);
            db = KVShellTest::connect(scratch->name());
            db->exec("INSERT INTO kelvane.order_history (username, event, version, description) VALUES "
                     "('anna@office-2', 'running', '7.0.1-2382', 'starting KV v7.0.1-2382')", "");
            KV::database_access = db.get();
            KV::initialize_look_and_feel();
        }

        void TearDown() override
        {
            if (KV::history_wnd != nullptr)
                delete KV::history_wnd;
            window.reset();
            KV::delete_transient_windows();
            KV::database_access = nullptr;
            db.reset();
            settings.reset();
            scratch.reset();
        }

        /// Waits until `window` shows wholly on the screen as the X server has it (under a window
        /// manager, once framed); says where it is when it does not within 20 seconds.
        static ::testing::AssertionResult on_screen(const char* name, juce::Component& window)
        {
            const auto screen = screen_of_display();
            juce::Rectangle<int> shown;
            bool framed = false;
            int pass = 0;
            const bool inside = KVTest::pump_until(
                [&] {
                    auto* peer = window.getPeer();
                    framed = !KVTest::under_window_manager()
                             || (peer != nullptr && peer->getFrameSizeIfPresent()
                                 && peer->getFrameSizeIfPresent()->getTop() > 0);
                    shown = window.isShowing() ? shown_with_frame(window) : juce::Rectangle<int>();
                    // The framework reads X events when its connection has new data; a pointer move
                    // over the window brings some on a display that nobody else uses.
                    if (++pass % 10 == 0 && window.isShowing())
                    {
                        const auto centre = window.getScreenBounds().getCentre();
                        KV::ChildProcess nudge;
                        if (nudge.start_searching_path("xdotool", {"mousemove", std::to_string(centre.x + pass / 10 % 2),
                                                                   std::to_string(centre.y)})
                            == 0)
                            nudge.wait();
                    }
                    return framed && !shown.isEmpty() && screen.contains(shown);
                },
                std::chrono::seconds(20));
            if (inside)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << name << " shows at " << shown.toString() << " on a screen of "
                                                 << screen.toString() << (framed ? "" : ", never framed");
        }

        /// The main, chat and history windows as kv opens them, each on the screen.
        void open_main_chat_and_history()
        {
            window = std::make_unique<KV::MainWnd>();
            EXPECT_TRUE(on_screen("the main window", *window));
            EXPECT_GE(window->getWidth(), KV::MainWnd::least_width);
            EXPECT_GE(window->getHeight(), KV::MainWnd::least_height);
            KV::show_chat_window();
            ASSERT_NE(KV::chat_wnd, nullptr);
            EXPECT_TRUE(on_screen("the chat window", *KV::chat_wnd));
            KV::show_history_window();
            ASSERT_NE(KV::history_wnd, nullptr);
            EXPECT_TRUE(on_screen("the history window", *KV::history_wnd));
        }

        /// The windows kv opens apart from the main, chat and history windows, each on the screen.
        void open_the_others()
        {
            {
                KV::AboutWnd about;
                about.setVisible(true);
                EXPECT_TRUE(on_screen("the about window", about));
            }
            {
                KV::ShortcutsWnd shortcuts;
                shortcuts.setVisible(true);
                EXPECT_TRUE(on_screen("the shortcuts window", shortcuts));
            }
            {
                KV::StatsWnd statistics(*db);
                statistics.setVisible(true);
                EXPECT_TRUE(on_screen("the database statistics window", statistics));
            }
            {
                KV::MessageWindow message("Order #12 has problems.", [](KV::MessageWindow&) {});
                EXPECT_TRUE(on_screen("the problems window", message));
            }
            {
                KV::ConfigWindow settings_window(*KV::config);
                EXPECT_TRUE(on_screen("the settings window", settings_window));
            }
        }

        /// Every place saved on the larger screen is still saved for it.
        static void expect_saved_places_kept()
        {
            for (const auto& [key, place] : saved_places)
                EXPECT_EQ(KV::config->get_string(key, "").toStdString(), place) << key;
        }

        void restored_from_a_larger_screen()
        {
            for (const auto& [key, place] : saved_places)
                KV::config->set_string(key, place);
            open_main_chat_and_history();
            if (HasFatalFailure())
                return;
            KV::chat_wnd->closeButtonPressed();
            KV::history_wnd->closeButtonPressed();
            window.reset();
            expect_saved_places_kept();
        }

        void opened_new()
        {
            open_main_chat_and_history();
            if (HasFatalFailure())
                return;
            open_the_others();
        }

        std::unique_ptr<KVTest::ScratchDatabase> scratch;
        std::unique_ptr<KVShellTest::ScopedSettings> settings;
        std::unique_ptr<KV::DatabaseAccess> db;
        KV::ScopedBoxResponder boxes{0};
        std::unique_ptr<KV::MainWnd> window;
    };
}

TEST_F(SmallScreen, PlacesSavedOnALargerScreenOpenOn1024x600)
{
    if (KVTest::runs_on_screen("1024x600", false))
        restored_from_a_larger_screen();
}

TEST_F(SmallScreen, PlacesSavedOnALargerScreenOpenOn1024x600UnderAWindowManager)
{
    if (KVTest::runs_on_screen("1024x600", true))
        restored_from_a_larger_screen();
}

TEST_F(SmallScreen, PlacesSavedOnALargerScreenOpenOn800x600)
{
    if (KVTest::runs_on_screen("800x600", false))
        restored_from_a_larger_screen();
}

TEST_F(SmallScreen, PlacesSavedOnALargerScreenOpenOn800x600UnderAWindowManager)
{
    if (KVTest::runs_on_screen("800x600", true))
        restored_from_a_larger_screen();
}

TEST_F(SmallScreen, NewWindowsOpenOn800x600)
{
    if (KVTest::runs_on_screen("800x600", false))
        opened_new();
}

TEST_F(SmallScreen, NewWindowsOpenOn800x600UnderAWindowManager)
{
    if (KVTest::runs_on_screen("800x600", true))
        opened_new();
}

// Xlib comes after everything else: its macros clash with the framework's names.
#include <X11/Xlib.h>

namespace
{
    juce::Rectangle<int> shown_with_frame(juce::Component& window)
    {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr)
            return {};
        const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // The window's ancestor that is a child of the root: the window manager's frame, or the window.
        auto shown = reinterpret_cast<Window>(window.getWindowHandle());
        juce::Rectangle<int> area;
        for (int depth = 0; shown != 0 && depth < 16; ++depth)
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(d, shown, &root, &parent, &children, &count) == 0)
            {
                shown = 0;
                break;
            }
            if (children != nullptr)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            shown = parent;
        }
        XWindowAttributes attributes;
        int x = 0, y = 0;
        Window child = 0;
        if (shown != 0 && XGetWindowAttributes(d, shown, &attributes) != 0
            && XTranslateCoordinates(d, shown, attributes.root, 0, 0, &x, &y, &child) != 0)
            area = {x - attributes.border_width, y - attributes.border_width,
                    attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width};
        XSync(d, False);
        XSetErrorHandler(previous);
        XCloseDisplay(d);
        return area;
    }

    juce::Rectangle<int> screen_of_display()
    {
        Display* d = XOpenDisplay(nullptr);
        if (d == nullptr)
            return {};
        const juce::Rectangle<int> screen(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
        XCloseDisplay(d);
        return screen;
    }
}
