// kv against the sample data on the virtual display with a new order open, photographed: the new-order
// button opens an order editor in the document area. The picture is kept in the build folder.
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

TEST(OrderScreenshot, ANewOrderInsideTheMainWindow)
{
    KVTest::PrivateCluster cluster;
    juce::File home;
    ASSERT_NO_FATAL_FAILURE(KVTest::set_up_kv_home("kvordershot", cluster, home));
    const auto log = home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log");

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    const std::string title = "Ostravik Kelvane v7.0.1-2382 - " + cluster.get("HOST");
    ASSERT_TRUE(KVTest::wait_for(
        [&] { return KVTest::run_program("xdotool", {"search", "--name", "^" + title + "$"}) == 0; }, 60s));
    ASSERT_TRUE(KVTest::wait_for([&] { return log.loadFileAsString().contains("main window shown"); }, 60s));

    // The new-order button is the last of the toolbar, 4 pixels from the window's right edge; the
    // pointer enters it first, as a user's would.
    // Retried: a search fails when another test's window goes away while xdotool walks the tree.
    ASSERT_TRUE(KVTest::wait_for(
        [&] {
            return KVTest::run_program("xdotool", {"search", "--name", "^" + title + "$", "mousemove", "--window",
                                                   "%1", std::to_string(1000 - 36 + 16), "18"})
                   == 0;
        },
        30s));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(KVTest::run_program("xdotool", {"click", "1"}), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return log.loadFileAsString().contains("0: creating the order editor"); }, 60s))
        << log.loadFileAsString();
    // Move the pointer away so that no button shows its hover colour or tooltip, then let it paint.
    KVTest::run_program("xdotool", {"mousemove", "0", "0"});
    std::this_thread::sleep_for(1500ms);

    // Without a window manager the window has no frame: 1000 × 600 in the middle of the screen. The
    // editor stands 30 pixels below the top of the document area (under its document tab).
    const auto shot = juce::File(SCREENSHOT_DIR).getChildFile("new_order.png");
    juce::Image image;
    int left = 0, editor_top = 0;
    const auto notebook_pixel = [&] { return image.getPixelAt(left + 500, editor_top + 300).getARGB(); };
    // On a loaded machine the page may not be painted yet: photographed again until it is (bounded).
    KVTest::wait_for(
        [&] {
            KVTest::take_screenshot(shot);
            image = juce::ImageFileFormat::loadFrom(shot);
            left = (image.getWidth() - 1000) / 2;
            editor_top = (image.getHeight() - 600) / 2 + 30;
            // A tooltip of the toolbar's new-order button may still cover the header buttons for a
            // moment after the pointer has left it.
            const bool header_uncovered =
                image.isValid()
                && image.getPixelAt(left + 1000 - 70 + 16, editor_top + 6).getBrightness() < 0.3f;
            return image.isValid() && notebook_pixel() == 0xFFFFFF80u && header_uncovered;
        },
        20s);
    ::kill(kv.process_id(), SIGTERM);
    EXPECT_EQ(kv.wait(), 0);
    const auto text = log.loadFileAsString();
    home.deleteRecursively();
    ASSERT_TRUE(image.isValid()) << shot.getFullPathName();

    // The editor's four header buttons form a block of 2 × 2 framed 32 × 32 buttons showing their
    // icons, 70 pixels from the right edge and 6 from the editor's top.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const int x = left + 1000 - 70 + 34 * column;
            const int y = editor_top + 6 + 34 * row;
            std::set<juce::uint32> colours;
            for (int dy = 0; dy < 32; ++dy)
                for (int dx = 0; dx < 32; ++dx)
                    colours.insert(image.getPixelAt(x + dx, y + dy).getARGB());
            EXPECT_GT(colours.size(), 3u) << "button " << row << "," << column << " shows its icon";
            EXPECT_LT(image.getPixelAt(x, y + 16).getBrightness(), 0.3f) << "button " << row << "," << column
                                                                         << " has its frame";
            EXPECT_LT(image.getPixelAt(x + 16, y).getBrightness(), 0.3f) << "button " << row << "," << column
                                                                         << " has its frame";
        }
    // The first summary field's black outline at 10, 5 of the editor.
    EXPECT_LT(image.getPixelAt(left + 10, editor_top + 5 + 12).getBrightness(), 0.3f) << "summary field outline";
    // The notebook below the header shows the first tab's page in the tab's colour: yellow, since none
    // of the new order's tabs holds what the shop must fill in yet.
    EXPECT_EQ(notebook_pixel(), 0xFFFFFF80u);
    EXPECT_NE(text.indexOf("0: creating the order editor"), -1);
}
