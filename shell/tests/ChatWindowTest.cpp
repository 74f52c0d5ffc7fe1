#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <pqxx/pqxx>

#include "ChatWnd.h"
#include "PrivateDisplay.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLookupCaches.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"
#include "WindowFlash.h"

// Xlib comes after everything else: its macros clash with the framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    /// Hands every pending notification of `connections` to its receivers until `done` holds; false
    /// when it still does not after 15 seconds.
    bool deliver_until(const std::vector<KV::DatabaseAccess*>& connections, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < end)
        {
            for (auto* connection : connections)
                connection->get_notifs();
            if (done())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return false;
    }

    int row_of(const KV::ChatComponent& chat, const std::string& message)
    {
        const auto& rows = chat.rows();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rows[i]["message"].c_str() == message)
                return i;
        return -1;
    }

    void insert_chat(KV::DatabaseAccess& db, const std::string& user, const std::string& message)
    {
        db.exec("INSERT INTO kelvane.chat (username, message) VALUES (" + db.quote(user) + ", " + db.quote(message) + ")",
                "");
    }

    class ChatWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = std::make_unique<KVShellTest::ScopedSettings>();
            KV::config->set_string(KV::key::ChatHistoryInDays, "7");
            // A database of the test's own: chat rows of tests running meanwhile would move the rows.
            database = std::make_unique<KVTest::ScratchDatabase>(true);
            first = KVShellTest::connect(database->name());
            second = KVShellTest::connect(database->name());
        }

        void TearDown() override
        {
            KV::database_access = nullptr;
            KV::employees.clear();
            first.reset();
            second.reset();
            database.reset();
            settings.reset();
        }

        /// The chat window's openings as kv has them: F3 shows the one window of the run, its close
        /// button hides it and F3 shows it again; after a restart a new window opens.
        static void expect_opens_where_it_was_left()
        {
            {
                KV::ChatWnd window;
                KVTest::expect_each_opening_where_the_last_left(
                    [&window]() -> juce::ResizableWindow& {
                        KV::show_chat_window();
                        return window;
                    },
                    [&window] { window.closeButtonPressed(); });
            }
            KVTest::expect_reopens_where_it_was_left([] { return std::make_unique<KV::ChatWnd>(); });
        }

        std::unique_ptr<KVShellTest::ScopedSettings> settings;
        std::unique_ptr<KVTest::ScratchDatabase> database;
        std::unique_ptr<KV::DatabaseAccess> first;
        std::unique_ptr<KV::DatabaseAccess> second;
        KV::ScopedBoxResponder boxes;
    };
}

TEST_F(ChatWindowTest, TwoProgramsChatThroughTheDatabase)
{
    // An earlier message, so that the first row is not also the newest one.
    insert_chat(*first, "early@bench", KVTest::unique_name("morning coffee"));
    KV::ChatComponent mine(*first);
    KV::ChatComponent theirs(*second);
    const auto text = KVTest::unique_name("Glue-up at three, bring clamps");

    mine.get_editor().setText(text);
    mine.send();
    EXPECT_TRUE(mine.get_editor().isEmpty());
    // The sender does not reload by itself: its row comes back through the notification as well.
    EXPECT_EQ(row_of(mine, text), -1);

    ASSERT_TRUE(deliver_until({first.get(), second.get()}, [&] { return row_of(theirs, text) >= 0 && row_of(mine, text) >= 0; }))
        << "no \"chat\" notification reached both connections";
    const int row = row_of(theirs, text);
    EXPECT_EQ(std::string(theirs.rows()[row]["username"].c_str()), KV::get_user_and_host());
    // Nothing was selected, so the selection follows the newest row.
    EXPECT_EQ(theirs.get_table().getSelectedRow(), theirs.getNumRows() - 1);

    // A selection elsewhere stays where the user put it.
    theirs.get_table().selectRow(0);
    insert_chat(*first, "other@bench", KVTest::unique_name("second message"));
    theirs.reload();
    EXPECT_EQ(theirs.get_table().getSelectedRow(), 0);

    // Rows are drawn, names and numbers coloured, without trouble.
    theirs.setSize(400, 300);
    EXPECT_TRUE(theirs.createComponentSnapshot(theirs.getLocalBounds()).isValid());
}

TEST_F(ChatWindowTest, AgeLimitFromTheSettings)
{
    const auto text = KVTest::unique_name("age limit");
    insert_chat(*first, "someone@bench", text);
    KV::ChatComponent chat(*first);
    EXPECT_GE(row_of(chat, text), 0);

    KV::config->set_string(KV::key::ChatHistoryInDays, "0");
    chat.reload();
    EXPECT_EQ(chat.getNumRows(), 0);

    // A setting that is not a whole number cannot reach the statement: the default week is used.
    KV::config->set_string(KV::key::ChatHistoryInDays, "1 days' OR true --");
    KVShellTest::LogCapture log;
    chat.reload();
    EXPECT_GE(row_of(chat, text), 0);
    EXPECT_EQ(log.starting_with("warning|the setting ChatHistoryInDays").size(), 1u);
}

TEST_F(ChatWindowTest, DoubleClickOpensOrdersOnceAndWebAddresses)
{
    KVTest::ScratchDatabase scratch(true);
    auto db = KVShellTest::connect(scratch.name());
    db->exec("INSERT INTO kelvane.orders (id) VALUES (12345)", "");
    KV::employees[1].first_name = "Mira";
    // A name that would be a broken pattern if it were not escaped.
    KV::employees[2].last_name = "(Halvorsen";

    KV::ChatComponent chat(*db);
    const std::string message = "#12345 and #12345 for (halvorsen, 23456 is new; see www.example.test/doors, "
                                "or HTTPS://b.test/x";
    insert_chat(*db, "mira@office", message);
    chat.reload();
    const int row = row_of(chat, message);
    ASSERT_GE(row, 0);

    KVShellTest::FakeOpener opener;
    KVShellTest::LogCapture log;
    boxes.clear();
    chat.cellDoubleClicked(row, 3, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                                       juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &chat,
                                                       &chat, juce::Time(), {}, juce::Time(), 2, false));

    EXPECT_EQ(log.starting_with("trace|chat: opening KV id #12345").size(), 1u) << log.text();
    std::vector<juce::String> missing;
    for (const auto& box : boxes.requests())
        if (box.title == "Cannot open order!")
            missing.push_back(box.text);
    EXPECT_EQ(missing, (std::vector<juce::String>{"Order #23456 does not yet exist and cannot be opened."}));
    auto opened = opener.opened(2);
    opened.sort(false);
    EXPECT_EQ(opened, juce::StringArray({"HTTPS://b.test/x", "http://www.example.test/doors"}));

    // Return on a row does the same.
    boxes.clear();
    chat.returnKeyPressed(row);
    EXPECT_FALSE(boxes.requests().empty());
    chat.setSize(500, 200);
    EXPECT_TRUE(chat.createComponentSnapshot(chat.getLocalBounds()).isValid());
}

TEST_F(ChatWindowTest, WindowShowsItselfForNewMessagesAndHidesOnClose)
{
    KV::database_access = first.get();
    {
        KV::ChatWnd window;
        EXPECT_EQ(KV::chat_wnd, &window);
        // Loading at start-up does not show the window.
        EXPECT_FALSE(window.isVisible());

        insert_chat(*second, "other@bench", KVTest::unique_name("are the doors ready"));
        ASSERT_TRUE(deliver_until({first.get()}, [&] { return window.isVisible(); }));

        window.closeButtonPressed();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(KV::chat_wnd, &window);
        EXPECT_TRUE(KV::config->get_string("ChatWnd", "").isNotEmpty());

        KV::show_chat_window();
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_EQ(KV::chat_wnd, nullptr);
    EXPECT_TRUE(KV::config->get_string("ChatWndHeaders", "").isNotEmpty());
}

// The user's own message comes back through the notification, on a busy machine after the user has
// closed the window on it: the window stays closed, and the keys typed next go where the user went. A
// message of someone else's that comes with it, or after it, shows the window.
TEST_F(ChatWindowTest, TheUsersOwnMessageHeardAfterTheWindowClosedLeavesItClosed)
{
    KV::database_access = first.get();
    KV::ChatWnd window;
    auto& chat = window.get_component();
    KV::show_chat_window();
    const auto mine = KVTest::unique_name("see the doors");
    chat.get_editor().setText(mine);
    chat.send();
    window.closeButtonPressed();
    ASSERT_TRUE(deliver_until({first.get()}, [&] { return row_of(chat, mine) >= 0; }));
    EXPECT_FALSE(window.isVisible()) << "the user's own message showed the closed window again";

    const auto both_mine = KVTest::unique_name("mine again");
    const auto theirs = KVTest::unique_name("are the doors ready");
    insert_chat(*second, "other@bench", theirs);
    insert_chat(*first, KV::get_user_and_host(), both_mine);
    ASSERT_TRUE(deliver_until({first.get()}, [&] { return row_of(chat, both_mine) >= 0; }));
    EXPECT_TRUE(window.isVisible()) << "someone else's message, heard with the user's own, did not show the window";
}

TEST_F(ChatWindowTest, EscapeClearsTheInputLineAndElsewhereHidesLikeTheCloseButton)
{
    KV::database_access = first.get();
    KV::ChatWnd window;
    auto& editor = window.get_component().get_editor();

    // In the input line Escape only throws away what was typed.
    window.setVisible(true);
    editor.setText("half a message", false);
    EXPECT_TRUE(KVShellTest::press_escape(editor));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!editor.isEmpty() && std::chrono::steady_clock::now() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(editor.isEmpty());
    EXPECT_TRUE(window.isVisible());

    // Anywhere else it hides the window and keeps its state, as the close button does.
    const struct
    {
        const char* focus;
        juce::Component& focused;
    } cases[] = {{"table", window.get_component().get_table()}, {"window", window}};
    for (const auto& c : cases)
    {
        window.setVisible(true);
        KV::config->set_string("ChatWnd", "");
        EXPECT_TRUE(KVShellTest::press_escape(c.focused)) << c.focus;
        EXPECT_FALSE(window.isVisible()) << c.focus;
        EXPECT_EQ(KV::chat_wnd, &window) << c.focus;
        EXPECT_TRUE(KV::config->get_string("ChatWnd", "").isNotEmpty()) << c.focus << ": the state was not kept";
    }
}

TEST_F(ChatWindowTest, AttentionOnlyWhereAWindowManagerRuns)
{
    ASSERT_GT(juce::Desktop::getInstance().getDisplays().displays.size(), 0) << "run under a (virtual) display";
    KV::database_access = first.get();
    KV::ChatWnd window;
    window.setVisible(true);
    ASSERT_NE(window.getPeer(), nullptr);

    // A bare X server: nobody would show the hint, so none is set.
    ASSERT_FALSE(KV::window_manager_running());
    EXPECT_FALSE(KV::flash_window(window));
    EXPECT_FALSE(KV::is_window_flashing(window));

    // A stand-in window manager announces itself the way real ones do.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom atom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window target : {root, check})
        XChangeProperty(display, target, atom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(display, False);

    EXPECT_TRUE(KV::window_manager_running());
    EXPECT_TRUE(KV::flash_window(window));
    EXPECT_TRUE(KV::is_window_flashing(window));
    KV::stop_flashing_window(window);
    EXPECT_FALSE(KV::is_window_flashing(window));

    XDeleteProperty(display, root, atom);
    XDestroyWindow(display, check);
    XCloseDisplay(display);
    EXPECT_FALSE(KV::window_manager_running());
}

namespace
{
    /// The window's place, without a window manager and under one.
    class ChatWindowPlace : public ChatWindowTest, public ::testing::WithParamInterface<bool>
    {
    };
}

TEST_P(ChatWindowPlace, TheWindowOpensWhereItWasLeft)
{
    if (!KVTest::runs_in_set_up(GetParam()))
        return;
    KV::database_access = first.get();
    expect_opens_where_it_was_left();
}

INSTANTIATE_TEST_SUITE_P(BothSetUps, ChatWindowPlace, KVTest::both_set_ups(), KVTest::set_up_test_name);
