// The settings window reached by the keyboard on a real display: Tab from the opened window starts
// at the panel's first title, visits only what shows (the titles, and the fields of open sections) in
// order, and the title that has the keyboard shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVConfigWindow.h"
#include "KVXKeyboard.h"
#include "MessageLoop.h"
#include "OwnTempFolder.h"

namespace
{
    using namespace std::chrono_literals;

    bool run_xdotool(const std::vector<std::string>& args)
    {
        KV::ChildProcess xdotool;
        return xdotool.start_searching_path("xdotool", args) == 0 && xdotool.wait() == 0;
    }

    // What has the keyboard, as the user reads it: the label of the field (its editor included), a
    // section's title, or the window itself.
    juce::String holder_of_keyboard()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr)
            return "(nothing)";
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
            if (auto* property = dynamic_cast<juce::PropertyComponent*>(c))
                return property->getName();
        return focused->getName();
    }

    class SettingsWindowKeyboard : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                GTEST_SKIP() << "needs a display: run under xvfb-run";
            // The program's part of the display's keyboard, as kv has it while the window is open.
            keyboard.emplace();
            root = KVTest::make_own_temp_folder("kvconfigkeys");
            settings = std::make_unique<KV::Config>(root.getChildFile("Kelvane/Ostravik.xml"));
            window = std::make_unique<KV::ConfigWindow>(*settings);
            ASSERT_TRUE(KVTest::pump_until([&] { return window->isShowing() && window->getPeer() != nullptr; }, 10s));
            const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window->getWindowHandle()));
            ASSERT_TRUE(KVTest::pump_until(
                [&] {
                    return run_xdotool({"windowfocus", "--sync", id})
                           && KVTest::pump_until([&] { return window->getPeer()->isFocused(); }, 1s);
                },
                10s));
        }
        void TearDown() override
        {
            window.reset();
            settings.reset();
            keyboard.reset();
            if (root != juce::File())
                root.deleteRecursively();
        }

        // Presses `key` and returns what then has the keyboard, once the framework has the key (a key
        // that moves the keyboard: once it has moved).
        juce::String press(const std::string& key)
        {
            const auto before = holder_of_keyboard();
            EXPECT_TRUE(run_xdotool({"key", "--delay", "0", key}));
            const bool moves = key.find("Tab") != std::string::npos;
            KVTest::pump_until([&] { return !moves || holder_of_keyboard() != before; }, 5s);
            KVTest::pump_posted(3);
            return holder_of_keyboard();
        }

        std::optional<KV::DisplayKeyboard> keyboard;
        juce::File root;
        std::unique_ptr<KV::Config> settings;
        std::unique_ptr<KV::ConfigWindow> window;
    };
}

TEST_F(SettingsWindowKeyboard, TabStartsAtTheFirstTitleAndVisitsOnlyWhatShowsInOrder)
{
    const juce::StringArray titles{"Database Server", "Settings", "Greeting", "Highrise", "List Window",
                                   "Identify Problem Orders"};
    // Every section closed: Tab goes from title to title, round again to the first.
    for (int i = 0; i <= titles.size(); ++i)
        EXPECT_EQ(press("Tab"), titles[i % titles.size()]) << "Tab " << i + 1;

    // Return opens the section whose title has the keyboard; Tab then goes through its fields and on
    // to the next title, never into the fields of a closed section ("API token").
    EXPECT_EQ(press("Return"), "Database Server");
    EXPECT_TRUE(window->get_panel().isSectionOpen(0));
    const juce::StringArray expected{"Hostname or IP address", "TCP port", "Username", "Password",
                                     "Timeout (in seconds)", "CA certificate file", "Settings",
                                     "Greeting", "Highrise", "List Window"};
    for (const auto& next : expected)
        EXPECT_EQ(press("Tab"), next);
    EXPECT_EQ(press("shift+Tab"), "Highrise");
    EXPECT_EQ(press("shift+Tab"), "Greeting");
    EXPECT_EQ(press("shift+Tab"), "Settings");
    EXPECT_EQ(press("shift+Tab"), "CA certificate file");
}

TEST_F(SettingsWindowKeyboard, TheTitleThatHasTheKeyboardShowsIt)
{
    ASSERT_EQ(press("Tab"), "Database Server");
    auto* title = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE(title, nullptr);
    const auto with_focus = title->createComponentSnapshot(title->getLocalBounds());
    ASSERT_EQ(press("Tab"), "Settings");
    const auto without_focus = title->createComponentSnapshot(title->getLocalBounds());
    int differing = 0;
    for (int y = 0; y < with_focus.getHeight(); ++y)
        for (int x = 0; x < with_focus.getWidth(); ++x)
            differing += with_focus.getPixelAt(x, y) != without_focus.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, with_focus.getWidth()) << "a ring, not a pixel or two";

    // Space opens the section of the title that has the keyboard.
    EXPECT_EQ(press("space"), "Settings");
    EXPECT_TRUE(window->get_panel().isSectionOpen(1));
    EXPECT_EQ(press("Tab"), "Imperial/metric limit");
}

// Escape closes the window as its close button does; in a field being typed the first Escape only
// ends the typing, and a second one closes.
TEST_F(SettingsWindowKeyboard, EscapeClosesTheWindowOnceNoFieldIsBeingTyped)
{
    ASSERT_EQ(press("Tab"), "Database Server");
    ASSERT_EQ(press("Return"), "Database Server");
    ASSERT_EQ(press("Tab"), "Hostname or IP address");
    ASSERT_TRUE(run_xdotool({"type", "--delay", "0", "db"}));
    ASSERT_TRUE(KVTest::pump_until(
        [] { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr; }, 5s));
    press("Escape");
    EXPECT_TRUE(window->isVisible()) << "the first Escape ends the typing in the field";
    press("Escape");
    EXPECT_TRUE(KVTest::pump_until([&] { return !window->isVisible(); }, 5s));
    EXPECT_TRUE(window->was_closed_by_user());
}
