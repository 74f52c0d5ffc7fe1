// Where a window goes on a screen smaller than the place it asks for: the plain rule, a window whose
// frame the window manager tells late, one read at the screen's corner while the window manager takes
// it on, and one put back to its least size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "KVXKeyboard.h"
#include "KVXWindows.h"
#include "LogCapture.h"
#include "MessageLoop.h"
#include "PrivateDisplay.h"
#include "WindowManagerStandIn.h"
#include "WindowPlace.h"

TEST(WindowPlace, AWindowLiesWhollyOnTheScreenShrunkNoFurtherThanItsLeastSize)
{
    const juce::Rectangle<int> screen(0, 0, 800, 600);
    struct
    {
        const char* name;
        juce::Rectangle<int> asked;
        int least_width, least_height;
        juce::Rectangle<int> expected;
    } cases[] = {
        {"on the screen: as asked", {100, 50, 600, 400}, 0, 0, {100, 50, 600, 400}},
        {"filling the screen exactly", {0, 0, 800, 600}, 640, 400, {0, 0, 800, 600}},
        {"off the right and bottom: moved", {251, 190, 622, 542}, 642, 422, {178, 58, 622, 542}},
        {"off the left and top: moved", {-99, -20, 300, 200}, 0, 0, {0, 0, 300, 200}},
        {"wider and taller than the screen: the screen", {-99, 20, 1002, 622}, 642, 422, {0, 0, 800, 600}},
        {"only wider: as wide as the screen, moved up no further", {741, 60, 1000, 380}, 0, 0, {0, 60, 800, 380}},
        {"the least size larger than the screen", {300, 300, 1000, 700}, 900, 650, {0, 0, 900, 650}},
        {"the least size between the screen and the size asked for", {10, 10, 1200, 500}, 850, 0, {0, 10, 850, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::fit_on_area(c.asked, screen, c.least_width, c.least_height), c.expected)
            << c.name << ": " << c.asked.toString() << ", least " << c.least_width << " x " << c.least_height << " -> "
            << KV::fit_on_area(c.asked, screen, c.least_width, c.least_height).toString();

    // A screen whose usable area does not start at the corner (a panel on the left and at the top).
    EXPECT_EQ(KV::fit_on_area({0, 0, 500, 300}, {40, 24, 984, 576}, 0, 0), juce::Rectangle<int>(40, 24, 500, 300));
    EXPECT_EQ(KV::fit_on_area({600, 400, 500, 300}, {40, 24, 984, 576}, 0, 0), juce::Rectangle<int>(524, 300, 500, 300));
}

// A window placed before its frame is known is placed as if the window manager would put the frame
// where the window asks. A window manager that takes the place as the window's own (a request that
// comes after it has taken the window on) puts the window exactly there and then tells the frame:
// the framework hears of no move, and the frame's left edge and title bar lie off the screen unless
// the window is put on the screen again once its frame is known.
TEST(WindowPlace, AWindowPutWhereItAskedIsMovedOnTheScreenOnceItsFrameIsToldLate)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    // On the display that the tests share, the stand-in would hold back other tests' windows.
    if (!KVTest::runs_on_screen("1280x800", false))
        return;
    KVTest::WindowManagerStandIn manager;
    ASSERT_TRUE(manager.managing()) << "another window manager runs on the display";
    manager.announce();
    ASSERT_TRUE(KV::window_manager_running());
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    // As wide as the screen less the frame expected of a first window: placed at the screen's left edge.
    juce::DocumentWindow window("placed late", juce::Colours::grey, 0);
    window.setUsingNativeTitleBar(true);
    window.setBounds(screen.getX() + 100, screen.getY() + 100, screen.getWidth() - 16, 300);
    KV::keep_on_screen(window);
    ASSERT_EQ(window.getX(), screen.getX()) << window.getBounds().toString();
    window.setVisible(true);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto native = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));

    // The window manager shows the window where it asked to be, then tells its frame.
    const auto asked = window.getScreenBounds();
    manager.map(native);
    manager.put(native, asked);
    ASSERT_TRUE(KVTest::pump_until([&] { return window.isShowing() && window.getScreenBounds() == asked; },
                                   std::chrono::seconds(5)));
    const juce::BorderSize<int> frame(20, 1, 5, 1);
    manager.frame(native, frame);

    const auto on_screen = [&] { return screen.contains(frame.addedTo(window.getScreenBounds())); };
    EXPECT_TRUE(KVTest::pump_until(on_screen, std::chrono::seconds(5)))
        << "the window stays at " << window.getScreenBounds().toString() << ", its frame at "
        << frame.addedTo(window.getScreenBounds()).toString() << " on a screen of " << screen.toString();
}

namespace
{
    /// A window of the program under a stand-in window manager.
    struct ManagedWindow
    {
        KVTest::WindowManagerStandIn manager;
        juce::DocumentWindow window{"managed", juce::Colours::grey, 0};
        juce::Rectangle<int> screen;

        ManagedWindow()
        {
            window.setUsingNativeTitleBar(true);
            if (!manager.managing())
                return;
            manager.announce();
            screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        }

        unsigned long native() const
        {
            auto* peer = window.getPeer();
            return peer == nullptr ? 0
                                   : static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
        }

        /// Shows the window, which the window manager puts at `place`; true once the program has read it.
        bool shown_at(juce::Rectangle<int> place)
        {
            window.setVisible(true);
            if (native() == 0)
                return false;
            manager.map(native());
            manager.put(native(), place);
            return pump_until([&] { return window.isShowing() && window.getScreenBounds() == place; });
        }

        /// Places the window on the screen before its frame is known and shows it there, where the
        /// window manager puts it; true once the program has read it there, `asked`.
        bool placed_before_its_frame(juce::Rectangle<int>& asked)
        {
            window.setBounds(screen.getX() + 200, screen.getY() + 150, 400, 300);
            KV::keep_on_screen(window);
            asked = window.getScreenBounds();
            return shown_at(asked);
        }

        /// Pumps the message loop until `condition` holds, at most five seconds. The framework reads
        /// its connection to the display when the connection has news, and the window manager's
        /// reports may have come in during one of its own requests: it is woken at each look.
        bool pump_until(const std::function<bool()>& condition)
        {
            return KVTest::pump_until(
                [&] {
                    KV::wake_framework(window);
                    return condition();
                },
                std::chrono::seconds(5));
        }

        /// The program's requests to move or size its window that came to the window manager so far.
        size_t requests() { return manager.requests(native()).size(); }
    };

    const juce::BorderSize<int> frame(20, 1, 5, 1);

    /// Each test's window under a stand-in window manager of its own, on a display of the test's own:
    /// on the display that the tests share, the stand-in would hold back other tests' windows.
    class WindowPlaceUnderAWindowManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                GTEST_SKIP() << "needs a display: run under xvfb-run";
            if (!KVTest::runs_on_screen("1280x800", false))
                return;
            managed = std::make_unique<ManagedWindow>();
            ASSERT_TRUE(managed->manager.managing()) << "another window manager runs on the display";
        }

        /// Null where the test ran again on a display of its own.
        std::unique_ptr<ManagedWindow> managed;
    };
}

// A window manager taking a window on puts it into a frame at the screen's corner first and then moves
// the frame into place, which the window inside hears of only from the window manager's report. The
// program may read where the window is while it is at the corner, and the frame may move the moment
// after: the window, waiting to be put on the screen with its frame, is not moved to the corner on what
// the program read. It waits for the report, and stays where the window manager put it.
TEST_F(WindowPlaceUnderAWindowManager, AWindowReadAtTheCornerAsItsFrameMovesIntoPlaceStaysThere)
{
    if (!this->managed)
        return;
    auto& managed = *this->managed;
    auto& window = managed.window;
    juce::Rectangle<int> asked;
    ASSERT_TRUE(managed.placed_before_its_frame(asked));

    // The frame moves into place the moment the program has read the window at the corner: this
    // listener, added after the program's own, is called before it.
    struct FrameMovesIntoPlace : juce::ComponentListener
    {
        ManagedWindow& managed;
        juce::Rectangle<int> place;
        bool moved = false;
        FrameMovesIntoPlace(ManagedWindow& managed, juce::Rectangle<int> place) : managed(managed), place(place) {}
        void componentMovedOrResized(juce::Component& c, bool, bool) override
        {
            if (!moved && c.getScreenBounds().getTopLeft() == managed.screen.getTopLeft())
            {
                moved = true;
                managed.manager.put(managed.native(), place);
            }
        }
    } frame_moves(managed, asked);
    window.addComponentListener(&frame_moves);
    const auto requests_before = managed.requests();
    KVTest::LogCapture log;
    managed.manager.frame(managed.native(), frame);
    managed.manager.put(managed.native(), asked.withPosition(managed.screen.getPosition()));
    EXPECT_TRUE(managed.pump_until([&] { return frame_moves.moved; })) << "the program never read the window at the corner";
    EXPECT_TRUE(managed.pump_until([&] { return window.getScreenBounds() == asked; }))
        << "the window is at " << window.getScreenBounds().toString() << "\n" << log.text();
    // The framework asks for a window's place as its frame's once it knows the frame.
    const auto requests = managed.manager.requests(managed.native());
    for (size_t i = requests_before; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].geometry.getPosition() + juce::Point<int>(frame.getLeft(), frame.getTop()), asked.getPosition())
            << "the window asked to move to " << requests[i].geometry.toString() << " with its frame\n" << log.text();
    window.removeComponentListener(&frame_moves);
}

// A window manager may put a window into its frame at the screen's corner, the program reading the
// window there, and move the frame into place before it has sent the window any report: it then sends
// none for that move. The program reads the window's place again and has it where it is.
TEST_F(WindowPlaceUnderAWindowManager, AWindowWhoseFrameMovesIntoPlaceUntoldIsReadWhereItIs)
{
    if (!this->managed)
        return;
    auto& managed = *this->managed;
    auto& window = managed.window;
    juce::Rectangle<int> asked;
    ASSERT_TRUE(managed.placed_before_its_frame(asked));

    KVTest::LogCapture log;
    const auto corner = managed.screen.getTopLeft();
    managed.manager.enframe(managed.native(), frame, corner);
    const auto at_corner = corner + juce::Point<int>(frame.getLeft(), frame.getTop());
    ASSERT_TRUE(managed.pump_until([&] { return window.getScreenPosition() == at_corner; }))
        << "the program never read the window at the corner: " << window.getScreenBounds().toString();
    managed.manager.move_frame(asked.getTopLeft() - juce::Point<int>(frame.getLeft(), frame.getTop()));
    managed.manager.frame(managed.native(), frame);
    EXPECT_TRUE(managed.pump_until([&] { return window.getScreenBounds() == asked; }))
        << "the window is read at " << window.getScreenBounds().toString() << "\n" << log.text();
}

// A window manager taking a window on may show it for a moment at another size than the program asked
// for, smaller than the window's least size; the size floor puts back the last good size and place.
// A place asked for before the window had its frame was the frame's: asked for again once the window has
// its frame, it is the window's own, and the frame's title bar and left edge would lie off the screen.
TEST_F(WindowPlaceUnderAWindowManager, AWindowPutBackToItsLeastSizeKeepsItsFrameOnTheScreen)
{
    if (!this->managed)
        return;
    auto& managed = *this->managed;
    auto& window = managed.window;
    window.setResizable(true, false);
    window.setResizeLimits(300, 200, 4000, 4000);
    KV::WindowSizeFloor floor(window);
    // Placed as its frame's place: at the screen's corner.
    window.setBounds(managed.screen.getX(), managed.screen.getY(), 400, 300);
    ASSERT_TRUE(managed.shown_at(window.getBounds()));

    // In one go: the frame told, and the window shown inside it smaller than its least size.
    const auto requests_before = managed.requests();
    managed.manager.frame(managed.native(), frame);
    managed.manager.put(managed.native(), {managed.screen.getX() + frame.getLeft(), managed.screen.getY() + frame.getTop(), 128, 128});
    // The framework asks for a window's place as its frame's once it knows the frame: what the
    // program asked for is the window's own place.
    const auto put_back_on_screen = [&] {
        return managed.requests() > requests_before && managed.screen.contains(frame.addedTo(window.getScreenBounds()))
               && window.getWidth() >= 300 && window.getHeight() >= 200;
    };
    EXPECT_TRUE(managed.pump_until(put_back_on_screen))
        << "put back at " << window.getScreenBounds().toString() << ", its frame at "
        << frame.addedTo(window.getScreenBounds()).toString() << " on a screen of " << managed.screen.toString();
}

// The window manager ends (killed) while a framed window shows: the window stays where it is when the
// program next sizes and places it (a box closing, the size floor, a click that lays it out again),
// rather than moving up and left by the frame the window manager had told it each time, until its title
// and tab bar lie above the screen.
TEST(WindowPlace, AWindowStaysWhereItIsOnceItsWindowManagerHasEnded)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    if (!KVTest::runs_on_screen("1280x800", false))
        return;
    KV::DisplayKeyboard keyboard;
    auto manager = std::make_unique<KVTest::WindowManagerStandIn>();
    ASSERT_TRUE(manager->managing()) << "another window manager runs on the display";
    manager->announce();
    juce::DocumentWindow window("left by its window manager", juce::Colours::grey, 0);
    window.setUsingNativeTitleBar(true);
    const auto place =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.withSizeKeepingCentre(600, 400);
    window.setBounds(place);
    window.setVisible(true);
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto native = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
    manager->map(native);
    manager->put(native, place);
    manager->frame(native, frame);
    const auto pump_until = [&](const std::function<bool()>& condition) {
        return KVTest::pump_until(
            [&] {
                KV::wake_framework(window);
                return condition();
            },
            std::chrono::seconds(5));
    };
    ASSERT_TRUE(pump_until([&] {
        const auto told = peer->getFrameSizeIfPresent();
        return window.isShowing() && told && *told == frame && window.getScreenBounds() == place;
    })) << window.getScreenBounds().toString();

    // The window manager goes; the X server leaves the window where it is.
    manager.reset();
    ASSERT_FALSE(KV::window_manager_running());
    for (int round = 1; round <= 3; ++round)
    {
        const auto expected = place.withWidth(place.getWidth() + 10 * round);
        window.setSize(expected.getWidth(), expected.getHeight());
        KV::keep_on_screen(window);
        EXPECT_TRUE(pump_until([&] {
            const auto now = KV::window_position_now(*peer);
            return now && *now == expected.getPosition() && window.getScreenBounds() == expected;
        })) << "round " << round << ": the window is at " << window.getScreenBounds().toString()
            << " (on the display at " << KV::window_position_now(*peer).value_or(juce::Point<int>()).toString()
            << "), not at " << expected.toString();
    }
}
