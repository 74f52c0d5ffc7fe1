// The main window on the (virtual) display: title, geometry, toolbar, keys, the quit question, the
// notification timer and the document area.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <pqxx/pqxx>

#include "AboutWnd.h"
#include "ChatWnd.h"
#include "HistoryWnd.h"
#include "BaseTab.h"
#include "KVDialogs.h"
#include "Kelvane.h"
#include "KVKeyPresses.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVLookAndFeel.h"
#include "ListWnd.h"
#include "MainComponent.h"
#include "MainWindowFixture.h"
#include "MainWnd.h"
#include "ProdSchedComponent.h"
#include "PlantedLogFolder.h"
#include "PrivateDisplay.h"
#include "KVChildProcess.h"
#include "OrderEditor.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"
#include "ShortcutsWnd.h"
#include "StatsWnd.h"
#include "TabbedComponent2.h"
#include "VtlException.h"

namespace
{

    /// Closes the production schedule window once its modal loop runs; true in `shown` when it was seen
    /// visible. Tries again for a while in case the window is not on the desktop yet.
    void close_schedule_window_when_shown(bool& shown, int tries = 200)
    {
        juce::MessageManager::callAsync([&shown, tries] {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* w = dynamic_cast<KV::ProdSchedWnd*>(desktop.getComponent(i)))
                {
                    shown = w->isVisible();
                    w->closeButtonPressed();
                    return;
                }
            if (tries > 0)
                close_schedule_window_when_shown(shown, tries - 1);
        });
    }
    /// A document that tells when it is deleted.
    struct Document : juce::Component
    {
        Document(const juce::String& name, bool* deleted = nullptr) : deleted(deleted) { setName(name); }
        ~Document() override
        {
            if (deleted != nullptr)
                *deleted = true;
        }
        bool* deleted;
    };

    class FakeTab : public KV::BaseTab
    {
    public:
        using KV::BaseTab::BaseTab;
        void load_order(std::uint64_t) override {}
        void save_order(KV::DBT&) override {}
        void save_order(KV::ColumnMap&) override {}
        void refresh_order() override {}
    };

    /// An order editor as the document area sees it: a component with a notebook of order tabs.
    class FakeOrderEditor : public juce::Component, public KV::OrderEditor
    {
    public:
        explicit FakeOrderEditor(std::uint64_t id) : id(id)
        {
            setName("#" + juce::String(id));
            notebook.addTab("customer", juce::Colours::white, &customer, false);
            notebook.addTab("status", juce::Colours::white, &status, false);
        }
        std::uint64_t get_order_id() const override { return id; }
        bool is_read_only() const override { return false; }
        std::string format_length(double) const override { return {}; }
        KV::TabbedComponent2& get_notebook() override { return notebook; }
        KV::TabbedComponent2* get_door_notebook() override { return nullptr; }
        KV::TabbedComponent2* get_drawer_notebook() override { return nullptr; }

        std::uint64_t id;
        KV::TabbedComponent2 notebook{juce::TabbedButtonBar::TabsAtTop};
        FakeTab customer{*this, "customer"};
        FakeTab status{*this, "status"};
    };

    /// The settings and the program-wide connection that the main window expects, every box answered.
    class MainWndTest : public KVShellTest::MainWindowFixture
    {
    protected:
        void open()
        {
            window = std::make_unique<KV::MainWnd>();
        }

        /// Presses `key` and returns the class of the modal window it ran (closed again at once), or "".
        std::string modal_window_of(const juce::KeyPress& key)
        {
            std::string seen;
            juce::MessageManager::callAsync([&seen] {
                auto* modal = juce::Component::getCurrentlyModalComponent();
                if (modal == nullptr)
                    return;
                if (dynamic_cast<KV::AboutWnd*>(modal) != nullptr)
                    seen = "AboutWnd";
                else if (dynamic_cast<KV::StatsWnd*>(modal) != nullptr)
                    seen = "StatsWnd";
                else if (dynamic_cast<KV::ShortcutsWnd*>(modal) != nullptr)
                    seen = "ShortcutsWnd";
                else
                    seen = modal->getName().toStdString();
                modal->exitModalState(0);
            });
            EXPECT_TRUE(window->keyPressed(key, window.get())) << key.getTextDescription();
            // A key that ran no modal loop leaves the check waiting in the queue.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            return seen;
        }

        /// Whether a call-out box holding the find box ("orderid") is on the desktop; it is closed and
        /// gone before this returns.
        static bool close_find_box()
        {
            // The find box shows inside the main window, modal.
            juce::CallOutBox* found = nullptr;
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Component::getCurrentlyModalComponent()))
                for (auto* child : box->getChildren())
                    if (child->findChildWithID("orderid") != nullptr)
                        found = box;
            if (found == nullptr)
                return false;
            juce::Component::SafePointer<juce::CallOutBox> box(found);
            found->dismiss();
            for (int i = 0; i < 500 && box != nullptr; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
            return box == nullptr;
        }

        KV::ScopedBoxResponder boxes{1};
    };

    juce::Rectangle<int> bounds_in_window(juce::Component& c)
    {
        return c.getBounds();
    }
}

TEST_F(MainWndTest, OpensCentredWithItsTitleAndTheToolbarInTheTopRightCorner)
{
    open();
    EXPECT_EQ(KV::main_wnd, window.get());
    EXPECT_EQ(window->getName().toStdString(), "Ostravik Kelvane v7.0.1-2382 - " + KVTest::db_host());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getWidth(), 1000);
    EXPECT_EQ(window->getHeight(), 600);
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(window->getBounds().getCentre(), display->userArea.getCentre());
    EXPECT_EQ(KV::main_component, &window->get_main_component());

    const juce::String tooltips[] = {"Configuration settings. \t F2", "Chat window. \t F3",
                                     "Production schedule. \t CTRL+R", "List all work orders. \t CTRL+T",
                                     "Find and open existing orders. \t CTRL+O", "Create a new work order. \t CTRL+N"};
    auto check_toolbar = [&](int width) {
        int i = 0;
        for (auto* button : window->get_toolbar_buttons())
        {
            SCOPED_TRACE("button " + std::to_string(i) + " at width " + std::to_string(width));
            EXPECT_EQ(bounds_in_window(*button), juce::Rectangle<int>(width - 206 + 34 * i, 2, 32, 32));
            EXPECT_EQ(button->getParentComponent(), window.get());
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->getTooltip(), tooltips[i]);
            EXPECT_EQ(button->getExplicitFocusOrder(), i + 1);
            ++i;
        }
        EXPECT_EQ(window->get_toolbar_buttons().back()->getRight(), width - 4);
    };
    check_toolbar(1000);
    window->setSize(1200, 700);
    check_toolbar(1200);
    // In front of the document area.
    EXPECT_GT(window->getIndexOfChildComponent(window->get_toolbar_buttons().front()),
              window->getIndexOfChildComponent(&window->get_main_component()));
}

TEST_F(MainWndTest, NextWindowTakesTheGeometryOfTheLastOne)
{
    open();
    window->setBounds(100, 80, 900, 500);
    window.reset();
    EXPECT_EQ(KV::main_wnd, nullptr);
    EXPECT_EQ(KV::main_component, nullptr);
    EXPECT_TRUE(KV::config->get_string("MainWnd", "").isNotEmpty());

    open();
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(100, 80, 900, 500));
}

namespace
{
    /// Asks for the window's native window to become a near-empty one at the screen's corner, as
    /// another X client would (through the window manager when one runs), then returns the window's
    /// bounds once they have settled.
    juce::Rectangle<int> bounds_after_a_program_shrinks(juce::ResizableWindow& window)
    {
        auto settle = [&] {
            for (int i = 0; i < 10; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        };
        settle();
        const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window.getWindowHandle()));
        for (const std::vector<std::string>& request :
             {std::vector<std::string>{"windowsize", id, "126", "103"}, std::vector<std::string>{"windowmove", id, "0", "0"}})
        {
            KV::ChildProcess xdotool;
            EXPECT_EQ(xdotool.start_searching_path("xdotool", request), 0);
            EXPECT_EQ(xdotool.wait(), 0);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The change reaches the framework, and any putting back follows it.
        while (std::chrono::steady_clock::now() < end && window.getX() != 0 && window.getWidth() >= 126 * 2)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        settle();
        return window.getBounds();
    }
}

// Only the user sizes and places the main window: a near-empty size asked for by anything else does
// not stick. Without a window manager the window goes back where it was; under one, the window
// manager holds it to the window's least size.
TEST_F(MainWndTest, NoProgramShrinksTheWindowToNearNothing)
{
    open();
    window->setBounds(100, 80, 900, 500);
    EXPECT_EQ(bounds_after_a_program_shrinks(*window), juce::Rectangle<int>(100, 80, 900, 500));
}

TEST_F(MainWndTest, NoProgramShrinksTheWindowToNearNothingUnderAWindowManager)
{
    if (!KVTest::runs_under_window_manager())
        return;
    open();
    window->setBounds(100, 80, 900, 500);
    const auto after = bounds_after_a_program_shrinks(*window);
    EXPECT_GE(after.getWidth(), KV::MainWnd::least_width) << after.toString();
    EXPECT_GE(after.getHeight(), KV::MainWnd::least_height) << after.toString();
}

// A place stored smaller than the window's least size opens at that least size.
TEST_F(MainWndTest, AStoredNearEmptyPlaceOpensAtTheLeastSize)
{
    KV::config->set_string("MainWnd", "0 0 126 103");
    open();
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(0, 0, KV::MainWnd::least_width, KV::MainWnd::least_height));
}

TEST_F(MainWndTest, KeysOfTheWindowAreHandledAndOthersPassedOn)
{
    // A key not the window's goes to the order in front when the focus is outside it: the keys passed
    // on are pressed inside the new order, which needs the display's keyboard, and on the display all
    // tests share another test's window can have it.
    if (!KVTest::runs_on_screen("1280x800", false))
        return;
    // A new order's editor reads the default shift counts from the caches.
    db->load_all_lookup_tables();
    open();
    const auto& keys = KV::key_presses();

    EXPECT_EQ(modal_window_of(keys.f1), "AboutWnd");
    EXPECT_EQ(modal_window_of(keys.f9), "StatsWnd");
    EXPECT_EQ(modal_window_of(keys.f10), "ShortcutsWnd");

    // The chat window belongs to the main window and is only shown.
    ASSERT_NE(KV::chat_wnd, nullptr);
    EXPECT_FALSE(KV::chat_wnd->isVisible());
    EXPECT_TRUE(window->keyPressed(keys.f3, window.get()));
    EXPECT_TRUE(KV::chat_wnd->isVisible());

    EXPECT_TRUE(window->keyPressed(keys.ctrl_y, window.get()));
    ASSERT_NE(KV::history_wnd, nullptr);
    EXPECT_TRUE(KV::history_wnd->isVisible());
    KV::history_wnd->closeButtonPressed();

    {
        KVShellTest::LogCapture log;
        EXPECT_TRUE(window->keyPressed(keys.f8, window.get()));
        EXPECT_TRUE(window->keyPressed(keys.f7, window.get()));
        EXPECT_TRUE(window->keyPressed(keys.f6, window.get()));
        EXPECT_EQ(log.starting_with("info|welcome message: ").size(), 1u) << "F8 greets even when greetings are off";
        EXPECT_EQ(log.starting_with("info|User statistics over approximately ").size(), 1u) << log.text();
    }

    // CTRL+T shows the order list.
    boxes.clear();
    EXPECT_TRUE(window->keyPressed(keys.ctrl_t, window.get()));
    ASSERT_NE(KV::list_wnd, nullptr);
    EXPECT_TRUE(KV::list_wnd->isVisible());
    KV::list_wnd->closeButtonPressed();
    EXPECT_EQ(KV::list_wnd, nullptr);

    // CTRL+R runs the production schedule window until it is closed.
    bool schedule_shown = false;
    close_schedule_window_when_shown(schedule_shown);
    EXPECT_TRUE(window->keyPressed(keys.ctrl_r, window.get()));
    EXPECT_TRUE(schedule_shown);

    // CTRL+O opens the find box in a call-out box, without a box.
    boxes.clear();
    EXPECT_TRUE(window->keyPressed(keys.ctrl_o, window.get()));
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_TRUE(close_find_box());

    // CTRL+N opens a new order's editor in the document area, without a box.
    boxes.clear();
    auto& documents = window->get_main_component();
    const int before = documents.getNumDocuments();
    EXPECT_TRUE(window->keyPressed(keys.ctrl_n, window.get()));
    EXPECT_TRUE(boxes.requests().empty());
    ASSERT_EQ(documents.getNumDocuments(), before + 1);
    EXPECT_EQ(documents.getActiveDocument()->getName(), "#0");
    EXPECT_TRUE(documents.is_order_open(0));

    boxes.clear();
    for (const auto& other : {juce::KeyPress(juce::KeyPress::F5Key), juce::KeyPress(juce::KeyPress::F11Key),
                              juce::KeyPress('Q', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress('n'),
                              juce::KeyPress(juce::KeyPress::F4Key, juce::ModifierKeys::ctrlModifier, 0)})
        EXPECT_FALSE(window->keyPressed(other, window.get())) << other.getTextDescription();
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(MainWndTest, GreetsOnOpeningOnlyWhenAskedTo)
{
    {
        KVShellTest::LogCapture log;
        open();
        EXPECT_TRUE(log.starting_with("info|welcome message: ").empty());
        window.reset();
    }
    KV::config->set_bool(KV::key::ShowGreetingMessage, true);
    KVShellTest::LogCapture log;
    open();
    EXPECT_EQ(log.starting_with("info|welcome message: ").size(), 1u) << log.text();
}

TEST_F(MainWndTest, AFailedProblemSearchLeavesNoWindowBehind)
{
    db->exec("DROP TABLE kelvane.invoices CASCADE", "");
    EXPECT_THROW(open(), Vtl::Exception);
    EXPECT_EQ(KV::main_wnd, nullptr);
    EXPECT_EQ(KV::main_component, nullptr);
    EXPECT_EQ(KV::chat_wnd, nullptr);
    ASSERT_EQ(boxes.requests().size(), 1u) << "reported once";
    EXPECT_EQ(boxes.requests()[0].title, "Kelvane problem detected!");
}

TEST_F(MainWndTest, ButtonsDoWhatTheirKeysDo)
{
    // A new order's editor reads the default shift counts from the caches.
    db->load_all_lookup_tables();
    open();
    auto buttons = window->get_toolbar_buttons();
    window->buttonClicked(buttons[1]);
    EXPECT_TRUE(KV::chat_wnd->isVisible());

    // The list button shows the order list.
    window->buttonClicked(buttons[3]);
    ASSERT_NE(KV::list_wnd, nullptr);
    EXPECT_TRUE(KV::list_wnd->isVisible());
    KV::list_wnd->closeButtonPressed();

    // The schedule button runs the production schedule window.
    bool schedule_shown = false;
    close_schedule_window_when_shown(schedule_shown);
    window->buttonClicked(buttons[2]);
    EXPECT_TRUE(schedule_shown);

    // The find button opens the find box.
    boxes.clear();
    window->buttonClicked(buttons[4]);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_TRUE(close_find_box());

    // The new-order button opens a new order's editor in white, without a box.
    boxes.clear();
    window->buttonClicked(buttons[5]);
    EXPECT_TRUE(boxes.requests().empty());
    auto& documents = window->get_main_component();
    ASSERT_EQ(documents.getNumDocuments(), 1);
    EXPECT_EQ(documents.getDocument(0)->getName(), "#0");
    auto* tabs = documents.getCurrentTabbedComponent();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabBackgroundColour(0), juce::Colours::white);
}

TEST_F(MainWndTest, F4OpensTheLogAndCountsItsPresses)
{
    KVShellTest::FakeOpener opener;
    KVShellTest::LogCapture log;
    open();
    ASSERT_TRUE(window->keyPressed(KV::key_presses().f4, window.get()));
    ASSERT_TRUE(window->keyPressed(KV::key_presses().f4, window.get()));

    const auto lines = log.starting_with("trace|");
    std::vector<std::string> presses;
    for (const auto& line : lines)
        if (line.find(": detected F4 hotkey: displaying ") != std::string::npos)
            presses.push_back(line.substr(6));
    ASSERT_EQ(presses.size(), 2u) << log.text();
    const int first = std::stoi(presses[0]);
    EXPECT_GE(first, 1);
    EXPECT_EQ(std::stoi(presses[1]), first + 1);
    const auto tail = " log file " + KV::get_log_filename();
    for (const auto& p : presses)
        EXPECT_EQ(p.substr(p.size() - tail.size()), tail) << p;

    const juce::String log_path(KV::get_log_filename());
    EXPECT_EQ(opener.opened(2), juce::StringArray(log_path, log_path));
}

TEST_F(MainWndTest, F4OpensNoLogFromAFolderThatFailsTheCheck)
{
    KVShellTest::FakeOpener opener;
    KVShellTest::LogCapture log;
    open();
    {
        KVTest::PlantedLogFolder planted;
        boxes.clear();
        ASSERT_TRUE(window->keyPressed(KV::key_presses().f4, window.get()));
        const auto shown = boxes.requests();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith("There is no log file: ")) << shown[0].text;
        EXPECT_TRUE(shown[0].text.contains(planted.log_folder())) << shown[0].text;
        EXPECT_FALSE(shown[0].waits);
        EXPECT_EQ(log.starting_with("warning|").size(), 1u) << log.text();
    }
    // CTRL + M opens something after it: only that arrives, the planted log was never handed over.
    ASSERT_TRUE(window->keyPressed(KV::key_presses().ctrl_m, window.get()));
    EXPECT_EQ(opener.opened(), juce::StringArray(juce::String("http://" + KVTest::db_host() + "/munin/kv_events-day.html")));
}

TEST_F(MainWndTest, CtrlMOpensTheMonitoringPageOfTheDatabaseHost)
{
    KVShellTest::FakeOpener opener;
    open();
    ASSERT_TRUE(window->keyPressed(KV::key_presses().ctrl_m, window.get()));
    EXPECT_EQ(opener.opened(), juce::StringArray(juce::String("http://" + KVTest::db_host() + "/munin/kv_events-day.html")));

    EXPECT_EQ(KV::monitoring_page_address(""), "http:///munin/kv_events-day.html");
    EXPECT_EQ(KV::main_window_title(""), "Ostravik Kelvane v7.0.1-2382 - ");
}

TEST_F(MainWndTest, QuittingAsksOnlyWhenAnOpenOrderHasUnsavedChanges)
{
    open();
    auto& documents = window->get_main_component();
    auto saved = std::make_unique<FakeOrderEditor>(7);
    auto edited = std::make_unique<FakeOrderEditor>(42);
    auto* edited_order = edited.get();
    ASSERT_TRUE(documents.add_order_document(std::move(saved), juce::Colours::white));
    ASSERT_TRUE(documents.add_order_document(std::move(edited), juce::Colours::white));
    ASSERT_TRUE(documents.add_order_document(std::make_unique<Document>("#5"), juce::Colours::white));

    boxes.clear();
    EXPECT_TRUE(window->confirm_quit());
    EXPECT_TRUE(boxes.requests().empty()) << "nothing to lose, nothing to ask";

    edited_order->status.set_modified(true);
    EXPECT_EQ(documents.get_modified_document_names(), juce::StringArray("#42"));
    {
        KV::ScopedBoxResponder answer([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
        EXPECT_FALSE(window->confirm_quit());
        const auto asked = answer.requests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Unsaved changes to order #42 will be lost.\n\nQuit anyway?");
        EXPECT_EQ(asked[0].buttons, juce::StringArray("Quit", "Cancel"));
        EXPECT_EQ(asked[0].default_button, 1) << "Return keeps the unsaved orders";
        EXPECT_TRUE(asked[0].waits);
    }
    {
        KV::ScopedBoxResponder answer([](const KV::BoxRequest& box) { return box.button_index("Quit"); });
        EXPECT_TRUE(window->confirm_quit());
        EXPECT_EQ(answer.requests().size(), 1u);
    }
    // Closing the window without an application to quit only asks.
    {
        KV::ScopedBoxResponder answer([](const KV::BoxRequest& box) { return box.button_index("Cancel"); });
        window->closeButtonPressed();
        EXPECT_EQ(answer.requests().size(), 1u);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(MainWndTest, NotificationsArriveAndALostConnectionIsReportedOnce)
{
    auto& own = db;
    struct Receiver : pqxx::notification_receiver
    {
        using pqxx::notification_receiver::notification_receiver;
        void operator()(const std::string&, int) override { ++count; }
        int count = 0;
    } receiver(*own, "chat");
    own->exec("SELECT 1", "");  // the connection is opened and listens from now on

    KVShellTest::LogCapture log;
    open();
    {
        pqxx::connection other(scratch->conninfo());
        pqxx::nontransaction(other).exec("NOTIFY chat");
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver.count == 0 && std::chrono::steady_clock::now() < until)
    {
        window->timerCallback();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(receiver.count, 1);
    EXPECT_EQ(log.starting_with("trace|MainWnd: database notifications processed: 1").size(), 1u) << log.text();

    boxes.clear();
    const auto pid = own->backendpid();
    {
        pqxx::connection admin(scratch->admin_conninfo());
        pqxx::nontransaction(admin).exec("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    }
    const auto lost_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (boxes.requests().empty() && std::chrono::steady_clock::now() < lost_until)
    {
        window->timerCallback();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int second = 0; second < 5; ++second)
        window->timerCallback();
    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Connection to the database lost");
    EXPECT_EQ(shown[0].text,
              "The connection to the database was found lost while nothing was being written, so nothing was cut "
              "off: changes not yet saved are still in their editors, and the next save opens the connection again. "
              "Until the database can be reached, changes that other programs make to orders and the chat are not "
              "shown here.");
}

TEST_F(MainWndTest, AfterALostConnectionTheChatAndHistoryReadWhatCameMeanwhile)
{
    KV::config->set_string(KV::key::ChatHistoryInDays, "7");
    KV::config->set_string(KV::key::OrderHistoryInDays, "7");
    // What the lookup caches hold at start-up: the history window shows these events.
    KV::history_event_types.clear();
    for (const auto& row : db->exec("SELECT UNNEST(ENUM_RANGE(NULL::kelvane.history_event_type))", ""))
        KV::history_event_types.push_back(row[0].c_str());
    open();
    KV::show_history_window();
    ASSERT_NE(KV::chat_wnd, nullptr);
    ASSERT_NE(KV::history_wnd, nullptr);
    auto has_chat = [](const std::string& message) {
        for (const auto& row : KV::chat_wnd->get_component().rows())
            if (row["message"].c_str() == message)
                return true;
        return false;
    };
    auto has_history = [](const std::string& description) {
        for (const auto& row : KV::history_wnd->get_component().rows())
            if (row["description"].c_str() == description)
                return true;
        return false;
    };
    /// Runs the window's timer, as its second-ticks would, until `done` holds (30 s at most).
    auto tick_until = [this](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until)
        {
            window->timerCallback();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return done();
    };
    KVShellTest::LogCapture log;
    pqxx::connection other(scratch->conninfo());
    {
        pqxx::connection admin(scratch->admin_conninfo());
        pqxx::nontransaction(admin).exec("SELECT pg_terminate_backend(" + std::to_string(db->backendpid()) + ")");
    }
    // Sent while kv has no connection: its notifications never reach it.
    pqxx::nontransaction(other).exec(
        "INSERT INTO kelvane.chat (username, message) VALUES ('bob@shop', 'sent while you were away')");
    pqxx::nontransaction(other).exec("INSERT INTO kelvane.order_history (username, event, version, description) "
                                     "VALUES ('bob@shop', 'running', '7.0.1-2382', 'started while you were away')");
    EXPECT_TRUE(tick_until([&] { return has_chat("sent while you were away"); })) << log.text();
    EXPECT_TRUE(has_history("started while you were away")) << log.text();
    EXPECT_FALSE(log.starting_with("info|database notifications are received again").empty()) << log.text();
    EXPECT_EQ(boxes.requests().size(), 1u) << "the loss is reported once";

    // Listening again: a new row arrives through its notification.
    pqxx::nontransaction(other).exec(
        "INSERT INTO kelvane.chat (username, message) VALUES ('bob@shop', 'and now')");
    EXPECT_TRUE(tick_until([&] { return has_chat("and now"); })) << log.text();
    KV::history_wnd->closeButtonPressed();
    KV::history_event_types.clear();
}

// A write of an order that finds the connection lost opens it again before the poller notices: the
// timer then reads what was announced meanwhile, and a chat that brought nothing new stays hidden.
TEST_F(MainWndTest, AConnectionAWriteOpenedAgainIsReadAgainWithoutShowingTheChat)
{
    KV::config->set_string(KV::key::ChatHistoryInDays, "7");
    open();
    ASSERT_NE(KV::chat_wnd, nullptr);
    ASSERT_FALSE(KV::chat_wnd->isVisible());
    {
        pqxx::connection other(scratch->conninfo());
        pqxx::nontransaction(other).exec(
            "INSERT INTO kelvane.chat (username, message) VALUES ('bob@shop', 'read before the loss')");
    }
    KV::chat_wnd->get_component().reload();
    KV::chat_wnd->setVisible(false);
    {
        pqxx::connection admin(scratch->admin_conninfo());
        pqxx::nontransaction(admin).exec("SELECT pg_terminate_backend(" + std::to_string(db->backendpid()) + ")");
    }
    boxes.clear();
    KVShellTest::LogCapture log;
    ASSERT_TRUE(db->renew_if_lost());
    EXPECT_EQ(db->get_renewal_count(), 1);
    for (int second = 0; second < 3; ++second)
    {
        window->timerCallback();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    EXPECT_FALSE(log.starting_with("info|reloading the chat and history windows").empty()) << log.text();
    EXPECT_FALSE(KV::chat_wnd->isVisible()) << "nothing new came";
    EXPECT_TRUE(boxes.requests().empty());

    // A message of the meantime shows the window as its notification would have.
    {
        pqxx::connection admin(scratch->admin_conninfo());
        pqxx::nontransaction(admin).exec("SELECT pg_terminate_backend(" + std::to_string(db->backendpid()) + ")");
        pqxx::connection other(scratch->conninfo());
        pqxx::nontransaction(other).exec(
            "INSERT INTO kelvane.chat (username, message) VALUES ('bob@shop', 'sent while you were away')");
    }
    ASSERT_TRUE(db->renew_if_lost());
    window->timerCallback();
    EXPECT_TRUE(KV::chat_wnd->isVisible());
    EXPECT_TRUE(boxes.requests().empty());
}

// A statement that finds the connection lost has its failure told in a box; the notification timer
// then opens the connection again without a second box about the same loss.
TEST_F(MainWndTest, ALossAStatementHasToldIsNotToldAgainByTheNotifications)
{
    open();
    {
        pqxx::connection admin(scratch->admin_conninfo());
        pqxx::nontransaction(admin).exec("SELECT pg_terminate_backend(" + std::to_string(db->backendpid()) + ")");
    }
    boxes.clear();
    KVShellTest::LogCapture log;
    EXPECT_THROW(db->exec("SELECT 1", ""), Vtl::Exception);
    ASSERT_EQ(boxes.requests().size(), 1u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (log.starting_with("info|database notifications are received again").empty()
           && std::chrono::steady_clock::now() < until)
    {
        window->timerCallback();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    EXPECT_FALSE(log.starting_with("info|database notifications are received again").empty()) << log.text();
    EXPECT_EQ(boxes.requests().size(), 1u) << "one failure, one box";
    EXPECT_EQ(db->exec1("SELECT 1", "")[0][0].as<int>(), 1);
}

TEST_F(MainWndTest, NotificationsWaitWhileTheConnectionHoldsATransactionOpen)
{
    auto& own = db;
    // Like the chat window, the receiver runs a statement of its own on the connection.
    struct Receiver : pqxx::notification_receiver
    {
        Receiver(KV::DatabaseAccess& db) : pqxx::notification_receiver(db, "chat"), db(db) {}
        void operator()(const std::string&, int) override
        {
            db.exec("SELECT 1", "");
            ++count;
        }
        KV::DatabaseAccess& db;
        int count = 0;
    } receiver(*own);
    own->exec("SELECT 1", "");
    open();
    boxes.clear();
    {
        // A save's transaction, with a box inside it that runs the timer.
        KV::DBT transaction(*own, "save order");
        {
            pqxx::connection other(scratch->conninfo());
            pqxx::nontransaction(other).exec("NOTIFY chat");
        }
        for (int tick = 0; tick < 10; ++tick)
        {
            window->timerCallback();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(receiver.count, 0);
        transaction.exec("SELECT 1");
        transaction.commit();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver.count == 0 && std::chrono::steady_clock::now() < until)
    {
        window->timerCallback();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(receiver.count, 1) << "delivered at the next tick after the transaction";
    EXPECT_TRUE(boxes.requests().empty());
}

TEST(MainComponent, OrderIdsComeFromTheTabNames)
{
    KV::ScopedBoxResponder boxes;
    KV::MainComponent area;
    EXPECT_EQ(KV::main_component, &area);
    EXPECT_TRUE(area.get_open_order_ids().empty());
    EXPECT_FALSE(area.is_order_open(0));

    auto* fresh = new Document("#0");
    ASSERT_TRUE(area.add_order_document(std::unique_ptr<juce::Component>(fresh), juce::Colours::white));
    ASSERT_TRUE(area.add_order_document(std::make_unique<Document>("#0"), juce::Colours::white));
    EXPECT_EQ(area.get_open_order_ids(), (std::set<std::uint64_t>{0}));
    EXPECT_TRUE(area.is_order_open(0));
    EXPECT_EQ(area.getActiveDocument()->getName(), "#0");

    ASSERT_TRUE(area.add_order_document(std::make_unique<Document>("#42"), juce::Colours::white));
    ASSERT_TRUE(area.add_order_document(std::make_unique<Document>("#7"), juce::Colours::white));
    EXPECT_EQ(area.get_open_order_ids(), (std::set<std::uint64_t>{0, 7, 42}));

    // A new order saved for the first time is renamed, and its tab with it.
    fresh->setName("#1234");
    EXPECT_TRUE(area.is_order_open(1234));
    EXPECT_EQ(area.get_open_order_ids(), (std::set<std::uint64_t>{0, 7, 42, 1234}));
    EXPECT_FALSE(area.add_order_document(nullptr, juce::Colours::white));
    EXPECT_TRUE(boxes.requests().empty());
}

TEST(MainComponent, TheTwentyFirstDocumentIsRefusedAndDeleted)
{
    KV::ScopedBoxResponder boxes;
    KV::MainComponent area;
    for (int id = 1; id <= 20; ++id)
        ASSERT_TRUE(area.add_order_document(std::make_unique<Document>("#" + juce::String(id)), juce::Colours::white));
    EXPECT_TRUE(boxes.requests().empty());

    bool deleted = false;
    EXPECT_FALSE(area.add_order_document(std::make_unique<Document>("#21", &deleted), juce::Colours::white));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(area.getNumDocuments(), 20);
    EXPECT_FALSE(area.is_order_open(21));
    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No more than 20 orders can be open at the same time.\n\nClose an order before opening "
                             "another one.");

    // Room again once one is closed.
    area.closeDocumentAsync(area.getDocument(0), false, nullptr);
    EXPECT_TRUE(area.add_order_document(std::make_unique<Document>("#21"), juce::Colours::white));
}

TEST_F(MainWndTest, ANewOrderIsNotEvenMadeWhenTheAreaIsFull)
{
    open();
    for (int id = 1; id <= 20; ++id)
        ASSERT_TRUE(window->get_main_component().add_order_document(std::make_unique<Document>("#" + juce::String(id)),
                                                                    juce::Colours::white));
    boxes.clear();
    EXPECT_TRUE(window->keyPressed(KV::key_presses().ctrl_n, window.get()));
    const auto shown = boxes.requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("No more than 20 orders")) << shown[0].text;
}

TEST(MainComponent, DocumentNamesReadAsIds)
{
    struct
    {
        const char* name;
        std::uint64_t id;
    } cases[] = {{"#42", 42},        {"#0", 0},   {"#", 0}, {"", 0}, {"#12abc", 12}, {"x7", 7}, {"#-3", 0},
                 {"#18446744073709551615", 18446744073709551615ull}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::order_id_from_document_name(c.name), c.id) << '"' << c.name << '"';
}
