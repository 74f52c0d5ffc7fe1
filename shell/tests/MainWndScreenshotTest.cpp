// kv against the sample data on the virtual display, photographed: the main window with its toolbar in
// the top right corner and an empty document area. The picture is kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include <juce_graphics/juce_graphics.h>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"
#include "PrivateCluster.h"

namespace
{
    using namespace std::chrono_literals;
}

TEST(MainWndScreenshot, MainWindowOverTheSampleData)
{
    KVTest::PrivateCluster cluster;
    juce::File home;
    ASSERT_NO_FATAL_FAILURE(KVTest::set_up_kv_home("kvshot", cluster, home));

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    const std::string title = "Ostravik Kelvane v7.0.1-2382 - " + cluster.get("HOST");
    ASSERT_TRUE(KVTest::wait_for(
        [&] { return KVTest::run_program("xdotool", {"search", "--name", "^" + title + "$"}) == 0; }, 60s));
    // Let the window paint itself before the picture is taken.
    std::this_thread::sleep_for(1500ms);

    const auto shot = juce::File(SCREENSHOT_DIR).getChildFile("mainwnd.png");
    ASSERT_NO_FATAL_FAILURE(KVTest::take_screenshot(shot));
    ::kill(kv.process_id(), SIGTERM);
    EXPECT_EQ(kv.wait(), 0);
    home.deleteRecursively();

    const auto image = juce::ImageFileFormat::loadFrom(shot);
    ASSERT_TRUE(image.isValid()) << shot.getFullPathName();
    // Without a window manager the window has no frame: 1000 × 600 in the middle of the screen.
    const int left = (image.getWidth() - 1000) / 2;
    const int top = (image.getHeight() - 600) / 2;

    // The empty document area is one colour, and not the black of the bare screen.
    const auto area = image.getPixelAt(left + 500, top + 300);
    EXPECT_NE(area.getARGB(), juce::Colours::black.getARGB());
    for (int x = left + 10; x < left + 990; x += 7)
        ASSERT_EQ(image.getPixelAt(x, top + 300).getARGB(), area.getARGB()) << "at x=" << x - left;
    EXPECT_EQ(image.getPixelAt(left - 5, top + 300).getARGB(), juce::Colours::black.getARGB()) << "outside";

    // Six framed buttons, 32 wide and 34 apart, the last 4 pixels from the right edge.
    for (int i = 0; i < 6; ++i)
    {
        const int x = left + 1000 - 206 + 34 * i;
        std::set<juce::uint32> colours;
        for (int dy = 0; dy < 32; ++dy)
            for (int dx = 0; dx < 32; ++dx)
                colours.insert(image.getPixelAt(x + dx, top + 2 + dy).getARGB());
        EXPECT_GT(colours.size(), 3u) << "button " << i << " shows its icon";
        EXPECT_LT(image.getPixelAt(x, top + 18).getBrightness(), 0.3f) << "button " << i << " has its frame";
    }
    EXPECT_EQ(image.getPixelAt(left + 998, top + 18).getARGB(), area.getARGB()) << "right of the last button";
}
