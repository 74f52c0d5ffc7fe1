#include <gtest/gtest.h>

#include "KVDialogs.h"

namespace
{
    juce::AlertWindow* shown_box()
    {
        return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    }

    juce::TextButton* button_of(juce::Component& box, const juce::String& caption)
    {
        for (auto* child : box.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == caption)
                return button;
        return nullptr;
    }

    // The framework's alert window centres itself on the main display, so it needs one.
    bool have_display() { return !juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }
}

// Without a responder the boxes are the framework's own: the button the user presses must come
// back as its index.
TEST(RealBoxes, AskReturnsThePressedButtonsIndex)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const juce::StringArray buttons{"Yes", "No", "Cancel"};
    for (int pressed = 0; pressed < buttons.size(); ++pressed)
    {
        juce::String title_seen;
        juce::MessageManager::callAsync(
            [&]
            {
                if (auto* box = shown_box())
                {
                    title_seen = box->getName();
                    if (auto* button = button_of(*box, buttons[pressed]))
                        button->triggerClick();
                    else
                        box->exitModalState(0);
                }
            });
        EXPECT_EQ(KV::ask(KV::BoxIcon::question, "Save changes?", "The order was changed.", buttons), pressed);
        EXPECT_EQ(title_seen, "Save changes?");
    }
}

TEST(RealBoxes, AsyncBoxAppearsOnTheMessageThread)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    KV::show_message_box_async(KV::BoxIcon::warning, "Kelvane problem detected!", "details");
    EXPECT_EQ(shown_box(), nullptr) << "the call must not wait for the box";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    auto* box = shown_box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Kelvane problem detected!");
    ASSERT_NE(button_of(*box, "OK"), nullptr);
    box->exitModalState(0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
