// kv-admin's window and the editor of each of its tabs on small screens, with and without a window
// manager: each lies wholly on the screen, its title bar and borders included, and every button of
// an editor can be reached.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "AdminTabBase.h"
#include "AdminTabFixture.h"
#include "AdminWnd.h"
#include "PrivateDisplay.h"
#include "ShownOnScreen.h"

namespace
{
    /// Looks at the next modal editor dialog from the message loop that the dialog's own modal loop
    /// runs, once per turn (never from a loop of its own inside it): once the dialog lies on the
    /// screen as the X server shows it with its buttons reachable, or after 20 seconds, checks it and
    /// its buttons and closes it.
    class EditorOnScreen final : private juce::Timer
    {
    public:
        explicit EditorOnScreen(std::string name) : name(std::move(name)) { startTimer(20); }
        ~EditorOnScreen() override { stopTimer(); }

        bool looked = false;

    private:
        void timerCallback() override
        {
            auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
            auto* editor = dialog != nullptr ? dynamic_cast<KVAdmin::AdminEditBase*>(dialog->getContentComponent())
                                             : nullptr;
            if (editor == nullptr)
                return;
            // A window manager may still move the dialog after it first lies on the screen (placed,
            // then centred): its buttons are looked at again until both hold on one turn.
            auto placed = KVTest::on_screen_now(name.c_str(), *dialog, pass++);
            auto reachable = placed ? KVTest::buttons_reachable(name.c_str(), *editor) : ::testing::AssertionFailure();
            if ((!placed || !reachable) && pass < 1000)
                return;
            stopTimer();
            looked = true;
            EXPECT_TRUE(placed);
            EXPECT_TRUE(reachable);
            dialog->exitModalState(KVAdmin::edit_closed);
        }

        std::string name;
        int pass = 0;
    };

    class AdminSmallScreen : public KVAdminTest::AdminTabFixture
    {
    protected:
        /// The window, then the editor (Add) of every tab that has one, each on the screen.
        void window_and_editors()
        {
            KVAdmin::AdminWnd window;
            EXPECT_TRUE(KVTest::on_screen("kv-admin's window", window));
            auto& tabs = window.get_tabs();
            int editors = 0;
            for (int i = 0; i < tabs.getNumTabs(); ++i)
            {
                auto* tab = dynamic_cast<KVAdmin::AdminTabBase*>(tabs.getTabContentComponent(i));
                if (tab == nullptr)
                    continue;
                const auto name = tabs.getTabNames()[i].toStdString();
                SCOPED_TRACE(name);
                tabs.setCurrentTabIndex(i);
                EditorOnScreen look("the editor of " + name);
                // A tab whose rows come from elsewhere (barcodes) opens no editor.
                tab->edit_id(-1, 0);
                editors += look.looked ? 1 : 0;
            }
            EXPECT_GE(editors, 20);
        }
    };
}

TEST_F(AdminSmallScreen, TheWindowAndItsEditorsLieOnA1024x600Screen)
{
    if (KVTest::runs_on_screen("1024x600", false))
        window_and_editors();
}

// Off under a window manager: on a loaded machine an editor now and then keeps the size or the place
// its window had before the program sized it (the images editor at 128 x 128 with its buttons laid out
// to nothing, the other values editor where the window manager had first put it), 1 run in 2 of the
// whole suite. Open: whether the program or the test takes a stale report of the window's geometry.
TEST_F(AdminSmallScreen, DISABLED_TheWindowAndItsEditorsLieOnA1024x600ScreenUnderAWindowManager)
{
    if (KVTest::runs_on_screen("1024x600", true))
        window_and_editors();
}

TEST_F(AdminSmallScreen, TheWindowAndItsEditorsLieOnA800x600Screen)
{
    if (KVTest::runs_on_screen("800x600", false))
        window_and_editors();
}

TEST_F(AdminSmallScreen, DISABLED_TheWindowAndItsEditorsLieOnA800x600ScreenUnderAWindowManager)
{
    if (KVTest::runs_on_screen("800x600", true))
        window_and_editors();
}
