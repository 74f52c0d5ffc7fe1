// What kv leaves on the desktop when it quits: bubbles, the splash screen and fade-outs in progress
// are gone before the framework closes its display connection.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "Greeting.h"
#include "Kelvane.h"

TEST(TransientWindows, BubblesSplashAndFadeOutsAreDeleted)
{
    auto& desktop = juce::Desktop::getInstance();
    const int before = desktop.getNumComponents();

    juce::DocumentWindow window("owner", juce::Colours::white, juce::DocumentWindow::allButtons, true);
    window.centreWithSize(400, 300);
    window.setVisible(true);
    KV::show_bubble(window, "still showing");
    KV::show_bubble(window, "fading out");
    auto* fading = dynamic_cast<juce::BubbleMessageComponent*>(desktop.getComponent(desktop.getNumComponents() - 1));
    ASSERT_NE(fading, nullptr);
    // As the bubble's own time-out does: a fade-out, and the bubble deletes itself.
    desktop.getAnimator().fadeOut(fading, 60000);
    delete fading;
    juce::Image picture(juce::Image::RGB, 40, 30, true);
    new juce::SplashScreen("splash", picture, false);
    ASSERT_TRUE(desktop.getAnimator().isAnimating());
    // The owner, the bubble, the fading copy and the splash screen.
    ASSERT_EQ(desktop.getNumComponents(), before + 4);

    KV::delete_transient_windows();
    EXPECT_FALSE(desktop.getAnimator().isAnimating());
    ASSERT_EQ(desktop.getNumComponents(), before + 1);
    EXPECT_EQ(desktop.getComponent(before), &window);
}
