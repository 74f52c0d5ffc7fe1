// Where a window goes on a screen smaller than the place it asks for: the plain rule, and a window
// whose frame the window manager tells late.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "KVXWindows.h"
#include "MessageLoop.h"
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
