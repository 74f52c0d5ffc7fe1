#include <gtest/gtest.h>

#include <chrono>

#include "KVDialogs.h"
#include "DesktopBoxes.h"
#include "KVUnaskedBoxes.h"
#include "MessageLoop.h"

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

// One box at a time tells of the same thing: a second one asked for while the first is open is not
// shown; once it is closed, the next one is.
TEST(RealBoxes, OneUnaskedBoxAtATimePerTopic)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    using namespace std::chrono_literals;
    const juce::String title = "Kelvane problem detected!";
    EXPECT_TRUE(KV::show_unasked_box(KV::BoxIcon::warning, title, "first loss", "the lost connection"));
    EXPECT_FALSE(KV::show_unasked_box(KV::BoxIcon::warning, title, "second loss", "the lost connection"));
    EXPECT_TRUE(KV::show_unasked_box(KV::BoxIcon::warning, title, "another failure"));
    ASSERT_TRUE(KVTest::pump_until([&] { return KVTest::boxes_titled(title).size() == 2; }, 5s));
    // The second was refused as it was asked for: nothing else is on its way.
    ASSERT_EQ(KVTest::boxes_titled(title).size(), 2u);

    while (auto* box = shown_box())
    {
        box->exitModalState(0);
        KVTest::pump_until([box] { return shown_box() != box; }, 5s);
    }
    ASSERT_TRUE(KVTest::pump_until([&] { return KVTest::boxes_titled(title).empty(); }, 5s));
    EXPECT_TRUE(KV::show_unasked_box(KV::BoxIcon::warning, title, "third loss", "the lost connection"));
    ASSERT_TRUE(KVTest::pump_until([&] { return KVTest::boxes_titled(title).size() == 1; }, 5s));
    shown_box()->exitModalState(0);
    KVTest::pump_until([&] { return KVTest::boxes_titled(title).empty(); }, 5s);
}
