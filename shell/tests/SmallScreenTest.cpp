// kv's windows on screens smaller than the one their places were saved on, and new on small screens,
// with and without a window manager: each lies wholly on the screen, its title bar and borders
// included, as the X server shows it; the places saved on the larger screen stay saved for it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "AboutWnd.h"
#include "BoxDetailComponent.h"
#include "ButcherBlockDetailComponent.h"
#include "CallOut.h"
#include "DDetailComponent.h"
#include "MiscItemEditor.h"
#include "PlywoodDetailComponent.h"
#include "SolidDetailComponent.h"
#include "ChatWnd.h"
#include "HistoryWnd.h"
#include "KVChildProcess.h"
#include "KVConfigWindow.h"
#include "KVDialogs.h"
#include "KVKeyPresses.h"
#include "KVLookAndFeel.h"
#include "LogCapture.h"
#include "Kelvane.h"
#include "MainWindowFixture.h"
#include "MainComponent.h"
#include "MainWnd.h"
#include "MessageLoop.h"
#include "OrderComponent.h"
#include "MessageWindow.h"
#include "PrivateDisplay.h"
#include "ShownOnScreen.h"
#include "ShortcutsWnd.h"
#include "StatsWnd.h"

namespace
{
    using KVTest::on_screen;

    /// Places saved on a screen of 1280 × 800.
    const char* const saved_places[][2] = {
        {"MainWnd", "251 190 900 520"}, {"ChatWnd", "21 520 620 260"}, {"HistoryWnd", "741 60 520 380"}};

    /// A screen kv's windows open on: its size, with a window manager or without; and whether the
    /// windows have places saved on a larger screen or are new.
    struct Screen
    {
        const char* size;
        bool window_manager;
        bool places_saved_on_a_larger_screen;
    };

    const Screen screens[] = {
        {"1024x600", false, true}, {"1024x600", true, true}, {"800x600", false, true},
        {"800x600", true, true},   {"800x600", false, false}, {"800x600", true, false},
    };

    void PrintTo(const Screen& s, std::ostream* out)
    {
        *out << s.size << (s.window_manager ? " under a window manager" : " without a window manager")
             << (s.places_saved_on_a_larger_screen ? ", places saved on a larger screen" : ", new windows");
    }

    /// "PlacesSavedOnALargerScreenOpenOn800x600UnderAWindowManager", "NewWindowsOpenOn800x600", ...
    std::string name_of(const Screen& s)
    {
        return std::string(s.places_saved_on_a_larger_screen ? "PlacesSavedOnALargerScreenOpenOn" : "NewWindowsOpenOn")
               + s.size + (s.window_manager ? "UnderAWindowManager" : "");
    }

    class SmallScreen : public KVShellTest::MainWindowFixture, public ::testing::WithParamInterface<Screen>
    {
    protected:
        /// The main, chat and history windows as kv opens them, each on the screen.
        void open_main_chat_and_history()
        {
            // What the program said of its windows' places, for a failure.
            KVTest::LogCapture log;
            // The history window's event toggles come from the lookup tables.
            db->load_all_lookup_tables();
            window = std::make_unique<KV::MainWnd>();
            EXPECT_TRUE(on_screen("the main window", *window)) << log.lines_with("window");
            EXPECT_GE(window->getWidth(), KV::MainWnd::least_width);
            EXPECT_GE(window->getHeight(), KV::MainWnd::least_height);
            KV::show_chat_window();
            ASSERT_NE(KV::chat_wnd, nullptr);
            EXPECT_TRUE(on_screen("the chat window", *KV::chat_wnd));
            KV::show_history_window();
            ASSERT_NE(KV::history_wnd, nullptr);
            EXPECT_TRUE(on_screen("the history window", *KV::history_wnd));
            EXPECT_TRUE(KVTest::buttons_reachable("the history window", *KV::history_wnd));
        }

        /// The windows kv opens apart from the main, chat and history windows, each on the screen.
        void open_the_others()
        {
            {
                KV::AboutWnd about;
                about.setVisible(true);
                EXPECT_TRUE(on_screen("the about window", about));
            }
            {
                KV::ShortcutsWnd shortcuts;
                shortcuts.setVisible(true);
                EXPECT_TRUE(on_screen("the shortcuts window", shortcuts));
                EXPECT_TRUE(KVTest::buttons_reachable("the shortcuts window", shortcuts));
            }
            {
                KV::StatsWnd statistics(*db);
                statistics.setVisible(true);
                EXPECT_TRUE(on_screen("the database statistics window", statistics));
            }
            {
                KV::MessageWindow message("Order #12 has problems.", [](KV::MessageWindow&) {});
                EXPECT_TRUE(on_screen("the problems window", message));
            }
            {
                KV::ConfigWindow settings_window(*KV::config);
                EXPECT_TRUE(on_screen("the settings window", settings_window));
            }
        }

        /// The call-outs of the main window: the find box (CTRL+O) and the print dialog of a saved order
        /// (CTRL+P, its warnings answered "Print Anyway"), each whole on what shows of the main window
        /// on the screen, every button of the print dialog reachable; `with_details`: the details
        /// call-outs of the product lines too (open_the_details_call_outs).
        void open_the_call_outs(bool with_details)
        {
            ASSERT_TRUE(window->keyPressed(KV::key_presses().ctrl_o, window.get()));
            juce::CallOutBox* find = nullptr;
            ASSERT_TRUE(KVTest::pump_until([&] { return (find = modal_call_out()) != nullptr; }));
            EXPECT_TRUE(KVTest::shows_whole("the find box", *find));
            expect_tab_goes_round("the find box", *find);
            juce::Component::SafePointer<juce::CallOutBox> closing(find);
            find->dismiss();
            ASSERT_TRUE(KVTest::pump_until([&] { return closing == nullptr; }));

            db->load_all_lookup_tables();
            const auto id = db->exec1("INSERT INTO kelvane.orders DEFAULT VALUES RETURNING id", "")[0][0].as<std::uint64_t>();
            auto editor = std::make_unique<KV::OrderComponent>(id);
            auto& order = *editor;
            ASSERT_TRUE(window->get_main_component().add_order_document(std::move(editor), juce::Colours::white));
            bool seen = false;
            // The dialog runs its own modal loop: it is looked at from inside it.
            juce::MessageManager::callAsync([&] {
                auto* box = modal_call_out();
                if (box == nullptr)
                    return;
                seen = true;
                EXPECT_TRUE(KVTest::shows_whole("the print dialog", *box));
                EXPECT_TRUE(KVTest::buttons_reachable("the print dialog", *box));
                box->exitModalState(0);
            });
            EXPECT_TRUE(order.keyPressed(KV::key_presses().ctrl_p, &order));
            EXPECT_TRUE(seen) << "CTRL+P shows the print dialog";
            if (with_details)
                open_the_details_call_outs(order);
        }

        /// From the first field of the open call-out `box`, Tab reaches field after field, each in
        /// view, and comes round to one reached before without leaving the box. One step a turn of the
        /// message loop that runs the box (never a loop of its own inside one of its callbacks): the
        /// view follows the focus once the framework has told of the change. `done` runs at the end.
        class TabRound final : private juce::Timer
        {
        public:
            TabRound(const char* name, juce::CallOutBox& box, std::function<void()> done)
                : name(name), box(&box), done(std::move(done))
            {
                if (auto* first = box.createKeyboardFocusTraverser()->getDefaultComponent(&box))
                    first->grabKeyboardFocus();
                else
                    ADD_FAILURE() << name << " has no field";
                startTimer(10);
            }
            ~TabRound() override { stopTimer(); }

        private:
            void timerCallback() override
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (box == nullptr || focused == nullptr || !box->isParentOf(focused))
                {
                    ADD_FAILURE() << "Tab left " << name << " after " << reached.size() << " fields, to "
                                  << (focused == nullptr ? juce::String("nothing") : focused->getName());
                    return finish();
                }
                if (!KVTest::in_view("", *focused) && ++waited < 500)
                    return;
                EXPECT_TRUE(KVTest::in_view(focused->getName().toRawUTF8(), *focused));
                // Round the box: back at a field reached before.
                if (!reached.insert(focused).second)
                    return finish();
                if (reached.size() > 100)
                {
                    ADD_FAILURE() << "Tab never came round in " << name;
                    return finish();
                }
                waited = 0;
                focused->moveKeyboardFocusToSibling(true);
            }

            void finish()
            {
                stopTimer();
                done();
            }

            const char* name;
            juce::Component::SafePointer<juce::CallOutBox> box;
            std::function<void()> done;
            std::set<juce::Component*> reached;
            int waited = 0;
        };

        static void expect_tab_goes_round(const char* name, juce::CallOutBox& box)
        {
            bool done = false;
            TabRound round(name, box, [&] { done = true; });
            EXPECT_TRUE(KVTest::pump_until([&] { return done; }));
        }

        /// Shows `editor` in a call-out pointing near the bottom of `target`, as a line low on an
        /// order's page opens its details: the box lies whole on what shows of the window on the
        /// screen, each field Tab reaches is in view, and Tab goes round the box's fields, never
        /// leaving it.
        static void expect_call_out_usable(const char* name, juce::Component& editor, juce::Component& target)
        {
            SCOPED_TRACE(name);
            bool seen = false;
            std::unique_ptr<TabRound> round;
            const juce::Rectangle<int> near_bottom(40, target.getHeight() - 40, 1, 1);
            KV::run_call_out(editor, target, near_bottom, [&] {
                auto* box = dynamic_cast<juce::CallOutBox*>(editor.getParentComponent() != nullptr
                                                                ? editor.findParentComponentOfClass<juce::CallOutBox>()
                                                                : nullptr);
                if (box == nullptr)
                    return;
                seen = true;
                EXPECT_TRUE(KVTest::shows_whole(name, *box));
                round = std::make_unique<TabRound>(name, *box, [box] { box->exitModalState(0); });
            });
            EXPECT_TRUE(seen) << name << " opened";
        }

        /// The details call-outs of the product lines, in the order's window, each usable.
        void open_the_details_call_outs(juce::Component& order)
        {
            KV::ButcherBlockDetailRec butcher_block;
            KV::ButcherBlockDetailComponent butcher_block_details(&butcher_block);
            expect_call_out_usable("the butcher block details", butcher_block_details, order);
            KV::SolidDetailRec solid;
            KV::SolidDetailComponent solid_details(&solid);
            expect_call_out_usable("the solid details", solid_details, order);
            KV::PlywoodDetailRec plywood;
            KV::PlywoodDetailComponent plywood_details(plywood);
            expect_call_out_usable("the plywood details", plywood_details, order);
            KV::BoxDetailRec box;
            KV::BoxDetailComponent box_details(&box);
            expect_call_out_usable("the box details", box_details, order);
            KV::DoorDetailRec door;
            KV::DDetailComponent<KV::DoorDetailRec> door_details(&door);
            expect_call_out_usable("the door details", door_details, order);
            KV::MiscOrderRec misc;
            KV::MiscItemEditor misc_item(misc);
            expect_call_out_usable("the misc item editor", misc_item, order);
        }

        /// The call-out box that is modal (the find box, the print dialog), or null.
        static juce::CallOutBox* modal_call_out()
        {
            return dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent());
        }

        /// Every place saved on the larger screen is still saved for it.
        static void expect_saved_places_kept()
        {
            for (const auto& [key, place] : saved_places)
                EXPECT_EQ(KV::config->get_string(key, "").toStdString(), place) << key;
        }

        void restored_from_a_larger_screen()
        {
            for (const auto& [key, place] : saved_places)
                KV::config->set_string(key, place);
            open_main_chat_and_history();
            if (HasFatalFailure())
                return;
            open_the_call_outs(true);
            if (HasFatalFailure())
                return;
            KV::chat_wnd->closeButtonPressed();
            KV::history_wnd->closeButtonPressed();
            window.reset();
            expect_saved_places_kept();
        }

        void opened_new()
        {
            open_main_chat_and_history();
            if (HasFatalFailure())
                return;
            open_the_call_outs(false);
            if (HasFatalFailure())
                return;
            open_the_others();
        }

        KV::ScopedBoxResponder boxes{0};
    };
}

TEST_P(SmallScreen, WindowsLieWhollyOnTheScreen)
{
    const auto& c = GetParam();
    if (!KVTest::runs_on_screen(c.size, c.window_manager))
        return;
    if (c.places_saved_on_a_larger_screen)
        restored_from_a_larger_screen();
    else
        opened_new();
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen, ::testing::ValuesIn(screens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return name_of(info.param); });
