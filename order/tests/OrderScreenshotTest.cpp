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
    const auto home = juce::File::createTempFile("kvordershot");
    ASSERT_TRUE(home.createDirectory());
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    setenv("TMPDIR", home.getChildFile("tmp").getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE(home.getChildFile("tmp").createDirectory());
    KVTest::write_kv_settings(home.getChildFile("config/Kelvane/Ostravik.xml"), cluster.get("HOST"),
                              cluster.get("PORT"), cluster.get("USER"), cluster.get("PASSWORD"));
    setenv("KV_BOX_ANSWERS", "-=-", 1);
    KVTest::keep_kv_off_the_network();
    const auto log = home.getChildFile("tmp/kelvane-" + juce::String(geteuid()) + "/kv.log");

    KV::ChildProcess kv;
    ASSERT_EQ(kv.start(KV_BINARY), 0);
    const std::string title = "Ostravik Kelvane v7.0.1-2382 - " + cluster.get("HOST");
    ASSERT_TRUE(KVTest::wait_for(
        [&] { return KVTest::run_program("xdotool", {"search", "--name", "^" + title + "$"}) == 0; }, 60s));
    ASSERT_TRUE(KVTest::wait_for([&] { return log.loadFileAsString().contains("main window shown"); }, 60s));

    // Without a window manager the window has no frame: 1000 × 600 in the middle of the screen. The
    // new-order button is the last of the toolbar, 4 pixels from the right edge.
    const int screen_width = 1280, screen_height = 800;
    const int left = (screen_width - 1000) / 2;
    const int top = (screen_height - 600) / 2;
    // The button reacts once the pointer has entered it, as a user's pointer would.
    ASSERT_EQ(KVTest::run_program("xdotool", {"mousemove", std::to_string(left + 1000 - 36 + 16),
                                              std::to_string(top + 2 + 16)}),
              0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(KVTest::run_program("xdotool", {"click", "1"}), 0);
    ASSERT_TRUE(KVTest::wait_for([&] { return log.loadFileAsString().contains("0: creating the order editor"); }, 60s))
        << log.loadFileAsString();
    // Move the pointer away so that no button shows its hover colour or tooltip, then let it paint.
    KVTest::run_program("xdotool", {"mousemove", "0", "0"});
    std::this_thread::sleep_for(1500ms);

    const auto shot = juce::File(SCREENSHOT_DIR).getChildFile("new_order.png");
    shot.deleteFile();
    ASSERT_EQ(KVTest::run_program("import", {"-window", "root", shot.getFullPathName().toStdString()}), 0);
    ::kill(kv.process_id(), SIGTERM);
    EXPECT_EQ(kv.wait(), 0);
    const auto text = log.loadFileAsString();
    home.deleteRecursively();

    const auto image = juce::ImageFileFormat::loadFrom(shot);
    ASSERT_TRUE(image.isValid()) << shot.getFullPathName();
    ASSERT_EQ(image.getWidth(), screen_width);
    ASSERT_EQ(image.getHeight(), screen_height);

    // The editor's four header buttons, framed and showing their icons, form a block of 2 × 2 at the
    // top right of the document, below the document tab bar.
    int found = 0;
    for (int y = top + 30; y < top + 160 && found == 0; ++y)
        for (int x = left + 850; x < left + 1000; ++x)
            if (image.getPixelAt(x, y).getBrightness() < 0.3f && image.getPixelAt(x + 31, y).getBrightness() < 0.3f
                && image.getPixelAt(x, y + 31).getBrightness() < 0.3f && image.getPixelAt(x + 34, y).getBrightness() < 0.3f
                && image.getPixelAt(x, y + 34).getBrightness() < 0.3f)
            {
                found = x;
                break;
            }
    EXPECT_NE(found, 0) << "no block of framed buttons at the top right of the document";
    EXPECT_NE(text.indexOf("0: creating the order editor"), -1);
}
