#pragma once
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace KVTest
{
    /// Where the X server shows the top-level `window` with whatever the window manager put round it
    /// (its frame, else the window itself); empty when it cannot be asked.
    juce::Rectangle<int> shown_with_frame(juce::Component& window);

    /// The size of the display's default screen, at 0,0; empty without a display.
    juce::Rectangle<int> screen_of_display();

    /// Waits until the top-level `window` (`name` in the message) shows wholly on the screen as the X
    /// server has it (under a window manager, once framed); says where it is when it does not within
    /// 20 seconds.
    ::testing::AssertionResult on_screen(const char* name, juce::Component& window);

    /// One look of on_screen at `window`, without waiting: the `pass`th (from 0), every tenth of
    /// which moves the pointer over the window so that the program reads the X server's news.
    ::testing::AssertionResult on_screen_now(const char* name, juce::Component& window, int pass);

    /// Whether `part` lies wholly inside the screen area that its top-level window shows on the
    /// screen, and inside its parents: it shows whole. Names it and says where it is when it does not.
    ::testing::AssertionResult shows_whole(const char* name, juce::Component& part);

    /// Whether `part` can be seen whole where it is now: it lies wholly inside the screen area that its
    /// top-level window shows on the screen, and inside what each component holding it shows (a part
    /// of a larger component that scrolls counts when it is scrolled into view). Names it and says
    /// where it is when it does not.
    ::testing::AssertionResult in_view(const char* name, juce::Component& part);

    /// Whether every one of `part`'s showing buttons lies wholly inside the screen area that `window`
    /// (the top-level window holding them) shows on the screen, and inside their parents, and that no
    /// two of them lie over each other: each can be seen and clicked. Names the first that does not,
    /// and where it is.
    ::testing::AssertionResult buttons_reachable(const char* name, juce::Component& part);
}
