#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "KVDialogs.h"
#include "DesktopBoxes.h"
#include "KVUnaskedBoxes.h"
#include "MessageLoop.h"
#include "PrivateDisplay.h"
#include "ShownOnScreen.h"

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

// Return answers with the default button, which is also the one the box gives the keyboard to first;
// Escape answers with the last.
TEST(RealBoxes, ReturnPicksTheDefaultButtonWhichHasTheKeyboardFirst)
{
    if (!have_display())
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    const juce::StringArray buttons{"Forget Changes", "Keep Editing", "Cancel"};
    struct
    {
        int default_button;
        int key;
        int expected;
    } cases[] = {{0, juce::KeyPress::returnKey, 0}, {1, juce::KeyPress::returnKey, 1},
                 {2, juce::KeyPress::returnKey, 2}, {1, juce::KeyPress::escapeKey, 2}};
    for (const auto& c : cases)
    {
        juce::String first_focus;
        bool return_handled = false;
        juce::MessageManager::callAsync(
            [&]
            {
                auto* box = shown_box();
                if (box == nullptr)
                    return;
                if (auto traverser = box->createFocusTraverser())
                    if (auto* first = dynamic_cast<juce::Button*>(traverser->getDefaultComponent(box)))
                        first_focus = first->getButtonText();
                // A button clicked by its key answers the box a moment later.
                return_handled = static_cast<juce::Component*>(box)->keyPressed(juce::KeyPress(c.key));
                if (!return_handled)
                    box->exitModalState(0);
            });
        EXPECT_EQ(KV::ask(KV::BoxIcon::question, "Close order #1?", "Changed.", buttons, nullptr, c.default_button),
                  c.expected)
            << "default " << c.default_button << ", key " << c.key;
        EXPECT_TRUE(return_handled);
        EXPECT_EQ(first_focus, buttons[c.default_button]) << "default " << c.default_button;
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

    // A box that came while another had the keyboard waits for the user to turn to it; each is
    // answered then.
    const auto answer_all = [&]
    {
        while (!KVTest::boxes_titled(title).empty())
        {
            auto* box = KVTest::boxes_titled(title).front();
            if (!box->isCurrentlyModal(false))
                KV::user_turned_to(*box, false);
            ASSERT_TRUE(KVTest::pump_until([box] { return box->isCurrentlyModal(false); }, 5s));
            box->exitModalState(0);
            KVTest::pump_until(
                [&]
                {
                    const auto left = KVTest::boxes_titled(title);
                    return std::find(left.begin(), left.end(), box) == left.end();
                },
                5s);
        }
    };
    answer_all();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(KV::show_unasked_box(KV::BoxIcon::warning, title, "third loss", "the lost connection"));
    ASSERT_TRUE(KVTest::pump_until([&] { return KVTest::boxes_titled(title).size() == 1; }, 5s));
    answer_all();
}

namespace
{
    /// The read-only field that shows a box's text, or null.
    juce::TextEditor* text_field_of(juce::Component& box)
    {
        for (auto* child : box.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*>(child); field != nullptr && field->isVisible())
                return field;
        return nullptr;
    }

    /// Looks at the next box from the message loop that the box's own modal loop runs, once per turn
    /// (a loop of its own inside one of the framework's callbacks would run the framework's callbacks
    /// inside each other): once it lies on the screen as the X server shows it, or after 20 seconds,
    /// checks that, then hands it to `check`, which closes it.
    class BoxOnScreen final : private juce::Timer
    {
    public:
        explicit BoxOnScreen(std::function<void(juce::AlertWindow*)> check) : check(std::move(check))
        {
            startTimer(20);
        }
        ~BoxOnScreen() override { stopTimer(); }

    private:
        void timerCallback() override
        {
            auto* box = shown_box();
            if (box == nullptr)
                return;
            const auto placed = KVTest::on_screen_now("the box", *box, pass++);
            if (!placed && pass < 1000)
                return;
            stopTimer();
            EXPECT_TRUE(placed);
            check(box);
        }

        std::function<void(juce::AlertWindow*)> check;
        int pass = 0;
    };

    /// Boxes with texts and buttons of each kind on a small screen: each lies on the screen with its
    /// buttons whole, clear of each other and reachable, and its whole text can be read: as the box draws it when it fits, else in a field
    /// that scrolls, above the buttons.
    void boxes_on_a_small_screen()
    {
        using namespace std::chrono_literals;
        juce::String paragraph, lines;
        for (int i = 1; i <= 150; ++i)
            paragraph << "word" << i << (i % 12 == 0 ? ". " : " ");
        for (int i = 1; i <= 120; ++i)
            lines << "line " << i << " of the failure: SELECT id FROM kelvane.orders WHERE id=" << i << "\n";
        const struct
        {
            const char* kind;
            KV::BoxIcon icon;
            juce::String text;
            juce::StringArray buttons;
            /// Whether the text shows in a field that scrolls; either, where the screen's width decides.
            std::optional<bool> scrolls;
        } cases[] = {
            {"a short text", KV::BoxIcon::info, "Order #12 was saved.", {"OK"}, false},
            {"a paragraph wider than the box with its icon", KV::BoxIcon::warning, paragraph, {"OK"}, true},
            {"a failure taller than the screen", KV::BoxIcon::warning, lines, {"Print Anyway", "Cancel"}, true},
            {"a long line without a space", KV::BoxIcon::none, "/tmp/" + juce::String::repeatedString("folder/", 60),
             {"OK"}, true},
            {"three long buttons", KV::BoxIcon::question,
             "\nThe number of custom shifts needs to be changed from 0 to 1 shifts.",
             {"Make This Change", "Don't Modify This Schedule", "Don't Ask Again For This Schedule"}, std::nullopt},
            {"three long buttons under two proposals", KV::BoxIcon::question,
             "\nThe number of custom shifts needs to be changed from 0 to 1 shifts.\nThe number of spray "
             "shifts needs to be changed from 0 to 1 shifts.",
             {"Make These Changes", "Don't Modify This Schedule", "Don't Ask Again For This Schedule"}, std::nullopt},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.kind);
            int answer = -1;
            BoxOnScreen look([&](juce::AlertWindow* box) {
                EXPECT_TRUE(KVTest::buttons_reachable("the box", *box));
                auto* field = text_field_of(*box);
                const bool scrolls = c.scrolls.value_or(field != nullptr);
                if (scrolls && field == nullptr)
                    ADD_FAILURE() << "the box draws the text itself: " << c.text.length() << " characters";
                else if (scrolls)
                {
                    EXPECT_EQ(field->getText(), c.text);
                    EXPECT_TRUE(field->isReadOnly());
                    EXPECT_TRUE(KVTest::shows_whole("the text", *field));
                    for (auto* child : box->getChildren())
                        if (auto* button = dynamic_cast<juce::Button*>(child))
                        {
                            EXPECT_LT(field->getBottom(), button->getY())
                                << "the text at " << field->getBounds().toString() << ", the button \""
                                << button->getButtonText() << "\" at " << button->getBounds().toString();
                        }
                }
                else
                {
                    EXPECT_EQ(field, nullptr);
                    // What the box draws itself, as it tells it to the accessibility layer.
                    EXPECT_EQ(box->getDescription(), box->getName() + ". " + c.text);
                }
                // Return still answers the box, whatever shows the text.
                EXPECT_TRUE(static_cast<juce::Component*>(box)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
            });
            answer = KV::ask(c.icon, "Kelvane problem detected!", c.text, c.buttons);
            EXPECT_EQ(answer, 0);
        }
    }
}

namespace
{
    /// Real boxes on a small screen, without a window manager and under one.
    class RealBoxesOnASmallScreen : public ::testing::TestWithParam<bool>
    {
    };
}

TEST_P(RealBoxesOnASmallScreen, ATextTooLongForA800x600ScreenScrollsAboveTheButtons)
{
    if (KVTest::runs_on_screen("800x600", GetParam()))
        boxes_on_a_small_screen();
}

TEST_P(RealBoxesOnASmallScreen, BoxesOnA1024x600ScreenShowTheirTextsAndButtonsWhole)
{
    if (KVTest::runs_on_screen("1024x600", GetParam()))
        boxes_on_a_small_screen();
}

INSTANTIATE_TEST_SUITE_P(BothSetUps, RealBoxesOnASmallScreen, KVTest::both_set_ups(), KVTest::set_up_test_name);
