// kv-admin's window and the editor of each of its tabs on small screens, with and without a window
// manager: each lies wholly on the screen, its title bar and borders included, and every button of
// an editor can be reached.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "AdminTabBase.h"
#include "AdminTabFixture.h"
#include "AdminWnd.h"
#include "PrivateDisplay.h"
#include "ShownOnScreen.h"
#include "WindowManagerStandIn.h"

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

    /// Plays a window manager slow to grant what the program asks of the next modal editor's window:
    /// it grants the window's first request for a place or size only, and once the program holds where
    /// the window then is (or after 20 seconds), looks at that request and the editor's size and
    /// closes the dialog.
    class SlowWindowManager final : private juce::Timer
    {
    public:
        explicit SlowWindowManager(KVTest::WindowManagerStandIn& manager) : manager(manager) { startTimer(20); }
        ~SlowWindowManager() override { stopTimer(); }

        bool looked = false;

    private:
        void timerCallback() override
        {
            auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
            auto* editor = dialog != nullptr ? dialog->getContentComponent() : nullptr;
            auto* peer = dialog != nullptr ? dialog->getPeer() : nullptr;
            if (editor == nullptr || peer == nullptr || ++pass > 1000)
                return;
            if (asked.isEmpty())
                asked = editor->getBounds();
            if (!granted)
            {
                const auto requests = manager.requests(reinterpret_cast<std::uintptr_t>(dialog->getWindowHandle()));
                if (requests.empty())
                    return;
                granted = requests.front();
                manager.grant(*granted);
                return;
            }
            if (peer->getBounds() != granted->geometry && pass < 1000)
                return;
            stopTimer();
            looked = true;
            EXPECT_EQ(granted->geometry.getWidth(), asked.getWidth()) << "the window's first request";
            EXPECT_EQ(granted->geometry.getHeight(), asked.getHeight()) << "the window's first request";
            EXPECT_EQ(peer->getBounds().toString(), granted->geometry.toString())
                << "the program holds another geometry than its window's";
            EXPECT_EQ(editor->getBounds().toString(), asked.toString())
                << "the editor laid out at another size, its window granted at " << granted->geometry.toString();
            dialog->exitModalState(KVAdmin::edit_closed);
        }

        KVTest::WindowManagerStandIn& manager;
        juce::Rectangle<int> asked;
        std::optional<KVTest::WindowManagerStandIn::Request> granted;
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

    /// A small screen: its size, with a window manager or without.
    struct AdminScreen
    {
        const char* size;
        bool window_manager;
    };

    const AdminScreen admin_screens[] = {{"1024x600", false}, {"1024x600", true}, {"800x600", false}, {"800x600", true}};

    void PrintTo(const AdminScreen& s, std::ostream* out)
    {
        *out << s.size << (s.window_manager ? " under a window manager" : " without a window manager");
    }

    /// "800x600UnderAWindowManager", "1024x600", ...
    std::string admin_screen_name(const AdminScreen& s)
    {
        return std::string(s.size) + (s.window_manager ? "UnderAWindowManager" : "");
    }

    class AdminSmallScreens : public AdminSmallScreen, public ::testing::WithParamInterface<AdminScreen>
    {
    };
}

TEST_P(AdminSmallScreens, TheWindowAndItsEditorsLieWhollyOnTheScreen)
{
    const auto& c = GetParam();
    if (KVTest::runs_on_screen(c.size, c.window_manager))
        window_and_editors();
}

INSTANTIATE_TEST_SUITE_P(Screens, AdminSmallScreens, ::testing::ValuesIn(admin_screens),
                         [](const ::testing::TestParamInfo<AdminScreen>& info) { return admin_screen_name(info.param); });

// A window manager grants a new window's requests in their order, and on a loaded machine the program
// reads a report of an early one before the later ones are granted. The editor's window asks for its
// own size and place first, so the editor is never laid out at a size its window had before.
TEST_F(AdminSmallScreen, AnEditorIsLaidOutAtItsOwnSizeWhenItsWindowIsFirstGranted)
{
    if (!KVTest::runs_on_screen("1024x600", false))
        return;
    KVAdmin::AdminWnd window;
    ASSERT_TRUE(KVTest::on_screen("kv-admin's window", window));
    KVTest::WindowManagerStandIn manager;
    ASSERT_TRUE(manager.managing()) << "another window manager runs on the display";
    auto& tabs = window.get_tabs();
    const int images = tabs.getTabNames().indexOf("images");
    ASSERT_GE(images, 0);
    tabs.setCurrentTabIndex(images);
    auto* tab = dynamic_cast<KVAdmin::AdminTabBase*>(tabs.getTabContentComponent(images));
    ASSERT_NE(tab, nullptr);
    SlowWindowManager slow(manager);
    tab->edit_id(-1, 0);
    EXPECT_TRUE(slow.looked);
}
