// The framework's events that one of its own requests read ahead into Xlib's queue.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "KVChildProcess.h"
#include "KVXWindows.h"

namespace
{
    /// A window that counts the keys it gets when nothing in the program holds the focus.
    struct KeyCounter : juce::Component
    {
        bool keyPressed(const juce::KeyPress&) override
        {
            ++keys;
            return true;
        }
        int keys = 0;
    };

    void run_loop(std::chrono::milliseconds span)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    /// Sends a key straight to `window` through the X server, then, before the framework has read
    /// its connection, asks the display where the mouse is: that request reads the key into Xlib's
    /// queue, and the connection no longer signals it. Returns the keys the window got within 2 s.
    int keys_after_a_read_ahead(KeyCounter& window)
    {
        const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
        KV::ChildProcess xdotool;
        EXPECT_EQ(xdotool.start_searching_path("xdotool", {"key", "--window", id, "x"}), 0);
        EXPECT_EQ(xdotool.wait(), 0);
        juce::Desktop::getMousePosition();
        run_loop(std::chrono::seconds(2));
        return window.keys;
    }
}

// Without the watch a key read ahead waits for the next input; with it, it arrives at once.
TEST(EventQueueWatch, AKeyReadAheadByARequestIsHandledWithoutFurtherInput)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::EventQueueWatch watch;
    KeyCounter window;
    window.setBounds(10, 10, 120, 80);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    // Painted and settled: no repaint of the window's own reads the connection during the check.
    run_loop(std::chrono::milliseconds(500));
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
    EXPECT_GE(keys_after_a_read_ahead(window), 1);
}
