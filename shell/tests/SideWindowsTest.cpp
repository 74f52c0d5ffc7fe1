// The shortcuts, about and database statistics windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include <pqxx/pqxx>

#include "AboutWnd.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "ScratchDatabase.h"
#include "ShellTestSupport.h"
#include "ShortcutsWnd.h"
#include "StatsWnd.h"
#include "VtlException.h"

namespace
{
    juce::Point<int> screen_centre()
    {
        // The user area leaves out task bars and docks, so this can differ from the centre of the
        // whole screen.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();
    }

    // The press and the release share one position and one time, so only `dragged` tells the
    // window whether this was a click or the end of a drag.
    juce::MouseEvent mouse_up(juce::Component& c, bool dragged)
    {
        const juce::Point<float> at(100.0f, 100.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, &c, &c, now, at, now, 1, dragged);
    }
}

TEST(ShortcutsWnd, CopyPutsTheListOnTheClipboardAndIntoANewFileEachTime)
{
    KVShellTest::FakeOpener opener;
    KV::ShortcutsWnd window;
    EXPECT_EQ(window.getName(), "Ostravik Kelvane v7.0.1-2382");
    EXPECT_EQ(window.getWidth(), 800);
    EXPECT_EQ(window.getHeight(), 450);
    EXPECT_EQ(window.getBounds().getCentre(), screen_centre());
    auto& copy = window.get_copy_button();
    EXPECT_EQ(copy.getComponentID(), "export");
    EXPECT_EQ(copy.getButtonText(), "copy");
    EXPECT_EQ(copy.getBounds(), juce::Rectangle<int>(720, 410, 70, 30));
    window.setSize(900, 500);
    // The button keeps its distance from the right and bottom edges: 800 - 720 = 80 and 450 - 410
    // = 40 before, 900 - 820 = 80 and 500 - 460 = 40 after.
    EXPECT_EQ(copy.getBounds(), juce::Rectangle<int>(820, 460, 70, 30)) << "it follows the corner";

    copy.triggerClick();
    // A triggered click is only posted as a message, so the loop has to run before the button's
    // handler is called. Running it after each click keeps the two copies apart.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    copy.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    // The copied text has one more line end than shortcuts_text gives, so it closes with an empty
    // line.
    const auto expected = KV::shortcuts_text(KV::keyboard_shortcuts) + "\n";
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard().toStdString(), expected);

    const auto opened = opener.opened(2);
    ASSERT_EQ(opened.size(), 2);
    // The second copy must not overwrite the first, which may still be open in another program.
    EXPECT_NE(opened[0], opened[1]);
    for (const auto& path : opened)
    {
        const juce::File file(path);
        EXPECT_EQ(file.getFileExtension(), ".txt");
        EXPECT_EQ(file.getParentDirectory(), juce::File(KV::get_log_filename()).getParentDirectory());
        // The file is read as raw bytes, so that its line ends and anything written before the
        // text count in the comparison.
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes)) << path;
        const auto text = bytes.toString().toStdString();
        EXPECT_EQ(text, juce::String(expected).replace("\n", "\r\n").toStdString()) << "CR LF, no byte-order mark";
        // The copies lie beside the log, outside any folder this test made, so each is removed by
        // hand.
        file.deleteFile();
    }
}

TEST(ShortcutsWnd, CopyWritesNoFileIntoAFolderThatMayBeSomeoneElses)
{
    // The user's folder of the shared temporary directory is a link that someone could have planted:
    // the copy is not written through it, and nothing is opened.
    char name[] = "/tmp/kvshortcuts-test.XXXXXX";
    // mkdtemp writes the final name over the X's in place, which is why the template is a writable
    // array.
    const std::string tmp = mkdtemp(name);
    const std::string elsewhere = tmp + "/elsewhere";
    mkdir(elsewhere.c_str(), 0700);
    // The link carries the effective user's id in its name and sits where the user's own folder
    // would be looked for once TMPDIR points here.
    symlink(elsewhere.c_str(), (tmp + "/kelvane-" + std::to_string(geteuid())).c_str());
    const char* previous = std::getenv("TMPDIR");
    // The value is copied because a later setenv may invalidate what getenv returned. After that,
    // the pointer is used only to tell whether the variable was set.
    const std::string previous_tmpdir = previous != nullptr ? previous : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    {
        KVShellTest::FakeOpener opener;
        KVShellTest::LogCapture log;
        KV::ShortcutsWnd window;
        // Calling the handler directly runs the copy before the next line, with no message loop
        // needed.
        window.buttonClicked(&window.get_copy_button());
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        EXPECT_EQ(log.starting_with("warning|could not write the keyboard shortcuts to a file: ").size(), 1u)
            << log.text();
        EXPECT_TRUE(opener.opened(0).isEmpty());
    }
    // A variable that was not set is removed again: setting it to an empty text would leave later
    // tests a different environment.
    if (previous != nullptr)
        setenv("TMPDIR", previous_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp);
}

TEST(ShortcutsWnd, EscapeHidesIt)
{
    KV::ShortcutsWnd window;
    window.setVisible(true);
    // The call goes through the base class, whose keyPressed is public and takes just the key;
    // being virtual, it still reaches any override in the window.
    EXPECT_TRUE(static_cast<juce::Component&>(window).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window.isVisible());
}

TEST(AboutWnd, TellsTheBuildAndLogsItOncePerOpening)
{
    const auto text = KV::make_about_text();
    juce::StringArray lines;
    lines.addLines(text);
    // One expression for each line, in order, and each must match its whole line. The empty one
    // therefore accepts only an empty line, the gap between the program's own facts and the
    // library versions.
    const char* patterns[] = {
        R"(Type: Linux, (AMD64|ARM64|other) build)",
        "User: .+@.+",
        R"(O/S: (64|32)-bit .+, .*-.*)",
        "Log: /.*/kv\\.log",
        "",
        R"(Juce: v\d+\.\d+\.\d+)",
        R"(PQXX: v\d+\.\d+\.\d+)",
        R"(libpq: v\d+\.\d+)",
        R"(Boost: v1\.\d+\.\d+)",
        R"(OpenSSL: v\d+\.\d+\.\d+.*)",
        R"(Compiler: (GCC|Clang) \d+\.\d+\.\d+)",
        R"(Vantreel: v0\.0\.1-2310)",
        "Kelvane DB: revision 99",
    };
    // The loop below indexes the patterns by line number, so a differing count has to stop the
    // test here.
    ASSERT_EQ(lines.size(), static_cast<int>(std::size(patterns))) << text;
    EXPECT_NE(text.back(), '\n');
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i].toStdString(), std::regex(patterns[i]))) << lines[i];
    // The pattern accepts any folder; this pins the line to the log file actually in use.
    EXPECT_EQ(lines[3].toStdString(), "Log: " + KV::get_log_filename());

    KVShellTest::LogCapture log;
    {
        KV::AboutWnd window;
        EXPECT_EQ(window.getName(), "Ostravik Kelvane v7.0.1-2382");
        EXPECT_EQ(window.getWidth(), 575);
        EXPECT_EQ(window.getHeight(), 250);
        EXPECT_EQ(window.getBounds().getCentre(), screen_centre());
        EXPECT_EQ(window.get_about_text(), text);
    }
    { KV::AboutWnd again; }
    // The capture began after the text was made above, so the two entries come from the two
    // windows, one each.
    EXPECT_EQ(log.starting_with("info|\"About\" dialog information:").size(), 2u) << log.text();
}

TEST(AboutWnd, FirstClickFreezesThePictureAndLaterClicksMoveItOn)
{
    KV::AboutWnd window;
    ASSERT_TRUE(window.get_picture().isValid());
    ASSERT_EQ(window.get_pictures().size(), 1u);
    EXPECT_TRUE(window.get_pictures().front() == window.get_picture());
    EXPECT_TRUE(window.is_rotating());

    // This comes before any click, while the picture still rotates, so a drag wrongly taken for a
    // click would show as a freeze.
    window.mouseUp(mouse_up(window, true));
    EXPECT_TRUE(window.is_rotating()) << "a drag is no click";
    EXPECT_EQ(window.get_pictures().size(), 1u);

    // `auto` takes a copy, so the comparison after the click is with the earlier picture and not
    // with whatever the window holds by then.
    const auto first = window.get_picture();
    window.mouseUp(mouse_up(window, false));
    EXPECT_FALSE(window.is_rotating());
    EXPECT_TRUE(window.get_picture() == first) << "the first click only freezes";

    for (int click = 0; click < 5; ++click)
    {
        window.mouseUp(mouse_up(window, false));
        EXPECT_TRUE(window.get_pictures().front() == window.get_picture());
        // The queue starts with one picture and may grow by at most one a click: no more than 2
        // after the first of these clicks and 6 after the fifth. It is an upper bound, so a click
        // that adds nothing also passes.
        EXPECT_LE(window.get_pictures().size(), static_cast<std::size_t>(click + 2));
    }
    // Every picture in the queue is a different one.
    const auto& pictures = window.get_pictures();
    // The inner loop starts after i, so each pair is compared once and no picture with itself.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_FALSE(pictures[i] == pictures[j]);
}

namespace
{
    // Gives each test a scratch database of its own, scoped settings and an open program
    // connection, with one row already in the order history.
    class StatsWndTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The database has to exist first, since both connections below are opened by its name
            // or connection string.
            scratch = std::make_unique<KVTest::ScratchDatabase>(true);
            settings = std::make_unique<KVShellTest::ScopedSettings>();
            db = KVShellTest::connect(scratch->name());
            pqxx::connection c(scratch->conninfo());
            // A nontransaction sends the statement without opening a transaction, so the row is
            // stored at once with no commit and the program's connection can see it.
            pqxx::nontransaction(c).exec("INSERT INTO kelvane.order_history (username, event, version, description) "
                                         "VALUES ('anna@office-2', 'running', '7.0.1-2382', 'starting KV v7.0.1-2382')");
        }
        void TearDown() override
        {
            // The reverse of the order in SetUp. The connection goes first, because PostgreSQL
            // refuses to drop a database that still has sessions.
            db.reset();
            settings.reset();
            scratch.reset();
        }

        std::unique_ptr<KVTest::ScratchDatabase> scratch;
        std::unique_ptr<KVShellTest::ScopedSettings> settings;
        std::unique_ptr<KV::DatabaseAccess> db;
    };
}

TEST_F(StatsWndTest, HeightFollowsTheLongerColumn)
{
    KV::StatsWnd window(*db);
    const int lines = std::max(KV::count_line_ends(window.get_server_text()), KV::count_line_ends(window.get_counts_text()));
    // Guards the height check below against passing on nearly empty texts.
    EXPECT_GT(lines, 20);
    EXPECT_EQ(window.getName(), "Ostravik Kelvane v7.0.1-2382");
    EXPECT_EQ(window.getWidth(), 800);
    // Each line of the longer column takes 14 pixels, and 50 are added once: 30 lines would give
    // 470.
    EXPECT_EQ(window.getHeight(), lines * 14 + 50);
    EXPECT_EQ(window.getBounds().getCentre(), screen_centre());
    EXPECT_TRUE(window.isOnDesktop());
}

TEST_F(StatsWndTest, AFailedFigureShowsNoWindow)
{
    pqxx::connection c(scratch->conninfo());
    // With this table empty, a figure that needs a row from it cannot be read, which makes the
    // constructor fail.
    pqxx::nontransaction(c).exec("DELETE FROM kelvane.history");
    KV::ScopedBoxResponder boxes;
    const int windows = juce::Desktop::getInstance().getNumComponents();
    EXPECT_THROW(KV::StatsWnd window(*db), Vtl::Exception);
    // The count was taken just before the attempt, so a window left on the desktop by the failed
    // constructor would raise it by one.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows);
}
