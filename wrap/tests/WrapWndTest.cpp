/*
 * Runs the real launcher window against small shell scripts and checks what ran, what the user was
 * asked and what was opened. The fixture builds a scratch folder, points the environment into it
 * and pumps the message loop until the launcher reports that it has finished. Scripts leave their
 * traces in files there, and a box responder answers the dialogs and keeps the requests for
 * checking. The window outlives each run, so a test can read its final status and visibility.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVDialogs.h"
#include "KVLogging.h"
#include "WrapPaths.h"
#include "WrapWnd.h"

namespace
{
    // A file that cannot be opened gives an empty string, which the tests rely on to mean that no
    // script has written to it.
    std::string read_all(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The whole lines of `path`, sorted, once there are at least `count`: the desktop's opener runs on
    // its own after the launcher has handed it a path, and two run side by side. What there is after a
    // minute otherwise.
    std::vector<std::string> sorted_lines(const std::string& path, std::size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;)
        {
            std::vector<std::string> lines;
            std::istringstream in(read_all(path));
            // getline reaches the end of the stream when the last line has no newline yet. Such a
            // line is still being written and is skipped: "a\nb" yields just "a".
            for (std::string line; std::getline(in, line);)
                if (!in.eof())
                    lines.push_back(line);
            if (lines.size() >= count || std::chrono::steady_clock::now() >= end)
            {
                // The two openers may write in either order, so sorting makes the result
                // comparable.
                std::sort(lines.begin(), lines.end());
                return lines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void write_script(const std::string& path, const std::string& body)
    {
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        // The scripts are started directly by path, which needs the execute permission.
        chmod(path.c_str(), 0755);
    }

    // Sets an environment variable for as long as it lives.
    class ScopedVariable
    {
    public:
        // Keeps the pointer to the name, not a copy, so the name must outlive the object; the
        // callers pass string literals.
        ScopedVariable(const char* name, const std::string& value) : name(name)
        {
            // An absent variable is remembered as no value, distinct from an empty one, so that
            // the destructor can remove it again.
            if (const char* old = std::getenv(name))
                previous = old;
            setenv(name, value.c_str(), 1);
        }
        ~ScopedVariable()
        {
            if (previous)
                setenv(name, previous->c_str(), 1);
            else
                unsetenv(name);
        }
        ScopedVariable(const ScopedVariable&) = delete;
        ScopedVariable& operator=(const ScopedVariable&) = delete;

    private:
        const char* name;
        std::optional<std::string> previous;
    };

    // Stand-in programs in a scratch folder, a log file where the launcher expects it (the temporary
    // folder is pointed into the scratch folder) and a browser that records what it was asked to open.
    class WrapWndTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal assertion ends the set-up here, before the scratch folder exists; TearDown
            // allows for that by checking for an empty path.
            ASSERT_GT(juce::Desktop::getInstance().getDisplays().displays.size(), 0)
                << "the launcher's window needs a display: run under xvfb-run";
            char name[] = "/tmp/kvwrap-wnd-test.XXXXXX";
            // mkdtemp replaces the X characters in the array itself, which is why the name is a
            // writable local array.
            scratch = mkdtemp(name);
            programs = scratch + "/bin";
            mkdir(programs.c_str(), 0700);
            // Appends its name to "ran" and exits with KV_STAND_IN_EXIT, or 0 when that is unset.
            // The kv-admin script does not read the variable and exits with 0.
            write_script(programs + "/kv", "echo kv >> '" + scratch + "/ran'; exit ${KV_STAND_IN_EXIT:-0}");
            write_script(programs + "/kv-admin", "echo kv-admin >> '" + scratch + "/ran'; exit 0");
            write_script(scratch + "/browser", "echo \"$1\" >> '" + scratch + "/opened'");

            // Must come before the log file name is asked for, so that the name falls inside the
            // scratch folder.
            variables.push_back(std::make_unique<ScopedVariable>("TMPDIR", scratch));
            log_file = KV::get_log_filename();
            // The folder is made accessible to its owner alone, so that the launcher's
            // private-folder check accepts it and offers the log.
            mkdir(KVWrap::log_folder_of(log_file).c_str(), 0700);
            std::ofstream(log_file) << "log\n";
            // No desktop's file associations: the opener falls back to the browser.
            for (const char* variable : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
                variables.push_back(std::make_unique<ScopedVariable>(variable, scratch + "/empty"));
            variables.push_back(std::make_unique<ScopedVariable>("BROWSER", scratch + "/browser"));
        }

        void TearDown() override
        {
            // The window goes first: its destructor joins the launcher thread, which may still use
            // the environment and the scratch folder restored and deleted below.
            wnd.reset();
            variables.clear();
            if (!scratch.empty())
                std::system(("rm -rf '" + scratch + "'").c_str());
        }

        void stand_in_exits_with(int code)
        {
            // The child inherits the environment, so this must be called before run. The fixture
            // restores the variable at the end of the test.
            variables.push_back(std::make_unique<ScopedVariable>("KV_STAND_IN_EXIT", std::to_string(code)));
        }

        // Runs the launcher until it has finished; false when it did not within a minute.
        bool run(const juce::StringArray& parameters, const std::vector<std::string>& folders)
        {
            // A plain bool is enough, because the callback runs on the message thread, inside the
            // dispatch loop below.
            bool finished = false;
            wnd = std::make_unique<KVWrap::Wnd>(parameters, folders, [&finished] { finished = true; });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            // The launcher's status updates and questions need this thread's message loop, so it
            // is pumped in slices of 20 milliseconds instead of sleeping. The finishing callback
            // is posted last, after the final status text, so the label is up to date when this
            // loop sees the flag.
            while (!finished && std::chrono::steady_clock::now() < deadline)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            return finished;
        }

        std::string scratch;
        std::string programs;
        std::vector<std::unique_ptr<ScopedVariable>> variables;
        std::string log_file;
        std::unique_ptr<KVWrap::Wnd> wnd;
    };
}

TEST_F(WrapWndTest, ProgramEndingNormallyLeavesNoTrace)
{
    const struct
    {
        juce::StringArray parameters;
        const char* ran;
    } cases[] = {
        {{}, "kv\n"},
        {{"admin"}, "kv-admin\n"},
        {{"x", "kvadmin"}, "kv-admin\n"},
        {{"Admin"}, "kv\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("parameters: " + c.parameters.joinIntoString(" ").toStdString());
        // Created anew for each case, so its list of requests starts empty.
        KV::ScopedBoxResponder boxes(1);
        ASSERT_TRUE(run(c.parameters, {programs}));
        EXPECT_EQ(read_all(scratch + "/ran"), c.ran);
        EXPECT_TRUE(boxes.requests().empty());
        EXPECT_FALSE(wnd->isOnDesktop());
        EXPECT_TRUE(wnd->get_status_text().contains("\tprocess has exited:\n\trc: 0\n"));
        wnd.reset();
        // The scripts append, so without this the second case would read "kv\nkv-admin\n" instead
        // of its own line.
        unlink((scratch + "/ran").c_str());
    }
}

TEST_F(WrapWndTest, AbnormalEndShowsEveryStepAndOffersTheLog)
{
    stand_in_exits_with(3);
    const std::string missing = scratch + "/missing";
    KV::ScopedBoxResponder boxes([](const KV::BoxRequest& box) { return box.button_index("No"); });
    ASSERT_TRUE(run({}, {missing, programs}));

    const std::string status = wnd->get_status_text().toStdString();
    // One unbroken block, which checks the order of the steps as well as their text. The result
    // shown last is the program's 3, not the 2 of the failed attempt.
    const std::string expected_steps = "\n"
                                       "Starting application:\n"
                                       "\ttrying: " + missing + "/kv\n"
                                       "\trc: 2: No such file or directory\n"
                                       "\ttrying: " + programs + "/kv\n"
                                       "\tstarted " + programs + "/kv\n"
                                       "\tprocess has exited:\n"
                                       "\trc: 3\n";
    EXPECT_NE(status.find(expected_steps), std::string::npos) << status;
    EXPECT_NE(status.find("Log file: " + log_file + "\n"), std::string::npos) << status;
    EXPECT_NE(status.find("Log dir: " + KVWrap::log_folder_of(log_file) + "\n"), std::string::npos) << status;

    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& box = requests[0];
    EXPECT_EQ(box.title, "View error log?");
    EXPECT_EQ(box.buttons, juce::StringArray("Yes", "No"));
    EXPECT_EQ(box.text, "The Kelvane application has terminated abnormally. There may be some additional error "
                        "information at the bottom of the log file " + juce::String(log_file)
                            + ".\r\n\r\nWould you like to view the log file?");
    // The window is still up after the answer; it goes away when it is destroyed.
    EXPECT_TRUE(wnd->isOnDesktop());
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_TRUE(wnd->isAlwaysOnTop());
    EXPECT_EQ(read_all(scratch + "/opened"), "") << "No opens nothing";
}

TEST_F(WrapWndTest, YesOpensTheLogFileAndItsFolder)
{
    stand_in_exits_with(3);
    KV::ScopedBoxResponder boxes([](const KV::BoxRequest& box) { return box.button_index("Yes"); });
    ASSERT_TRUE(run({}, {programs}));

    // The folder is a prefix of the log file's path and therefore sorts before it.
    EXPECT_EQ(sorted_lines(scratch + "/opened", 2),
              (std::vector<std::string>{KVWrap::log_folder_of(log_file), log_file}));
    // Ending with this line shows that nothing was added to the status after the log was opened.
    EXPECT_TRUE(wnd->get_status_text().endsWith(juce::String("opening log file ") + log_file + "\n"));
}

TEST_F(WrapWndTest, ALogFolderThatFailsTheCheckIsNotOffered)
{
    // Someone else's folder of that name (here a link to a folder with a log in it) in the shared
    // temporary folder: the user is told there is no log and nothing is opened.
    stand_in_exits_with(3);
    const std::string folder = KVWrap::log_folder_of(log_file);
    const std::string elsewhere = scratch + "/elsewhere";
    // SetUp made a real folder here; it has to go before a link can take its name.
    std::system(("rm -rf '" + folder + "'").c_str());
    mkdir(elsewhere.c_str(), 0755);
    // With a log present behind the link, it is the folder that is refused and not a missing file.
    std::ofstream(elsewhere + "/kv.log") << "someone else's log\n";
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    KV::ScopedBoxResponder boxes([](const KV::BoxRequest& box) { return box.button_index("Yes"); });
    ASSERT_TRUE(run({}, {programs}));

    const auto requests = boxes.requests();
    ASSERT_EQ(requests.size(), 1u);
    // This box has a single button and a different title, so it cannot be mistaken for the
    // question about viewing the log.
    EXPECT_EQ(requests[0].title, "No error log");
    EXPECT_EQ(requests[0].buttons, juce::StringArray("OK"));
    EXPECT_TRUE(requests[0].text.startsWith("The Kelvane application has terminated abnormally. There is no log file "
                                            "to view: "))
        << requests[0].text;
    // The reason passed on from the check names the folder concerned.
    EXPECT_TRUE(requests[0].text.contains(folder)) << requests[0].text;
    const auto status = wnd->get_status_text();
    EXPECT_TRUE(status.contains("no log file: ")) << status;
    EXPECT_FALSE(status.contains("opening log file")) << status;
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(read_all(scratch + "/opened"), "");
}

TEST_F(WrapWndTest, NoProgramFoundListsEveryAttemptAndAsks)
{
    KV::ScopedBoxResponder boxes(1);
    // Neither folder exists, so both starts fail with 2. That last error becomes the result, and
    // the user is asked just as after an abnormal exit.
    ASSERT_TRUE(run({"admin"}, {scratch + "/a", scratch + "/b"}));

    const std::string status = wnd->get_status_text().toStdString();
    for (const char* folder : {"/a", "/b"})
        EXPECT_NE(status.find("\ttrying: " + scratch + folder + "/kv-admin\n\trc: 2: No such file or directory\n"),
                  std::string::npos)
            << status;
    // The word appears in the status once a candidate has been launched, so its absence shows that
    // neither was.
    EXPECT_EQ(status.find("started"), std::string::npos) << status;
    EXPECT_EQ(boxes.requests().size(), 1u);
}
