#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "KVChildProcess.h"
#include "KvProcessSupport.h"

namespace
{
    // A fresh folder for files the children write; removed with its content.
    class ScratchFolder
    {
    public:
        ScratchFolder()
        {
            char name[] = "/tmp/kvwrap-test.XXXXXX";
            path = mkdtemp(name);
        }
        ~ScratchFolder() { std::filesystem::remove_all(path); }
        std::string file(const std::string& name) const { return path + "/" + name; }
        std::string path;
    };

    std::string read_all(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void write_script(const std::string& path, const std::string& body)
    {
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
    }

    bool exists(const std::string& path)
    {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0;
    }

    /// Whether `pid` is a child of this process that has ended and not been waited for. Read from
    /// /proc/<pid>/stat ("pid (name) state ppid ..."); on a busy machine the number may already belong to
    /// another process, which is then not ours.
    bool is_zombie_child(int pid)
    {
        const auto stat = read_all("/proc/" + std::to_string(pid) + "/stat");
        const auto name_end = stat.rfind(')');
        if (name_end == std::string::npos)
            return false;
        std::istringstream rest(stat.substr(name_end + 1));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        return state == 'Z' && parent == getpid();
    }

    // Asks `done` until it holds; false when it still does not after a minute.
    bool eventually(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    int run(const std::string& path, const std::vector<std::string>& arguments)
    {
        KV::ChildProcess child;
        const int rc = child.start(path, arguments);
        if (rc != 0)
            return -1000 - rc;
        return child.wait();
    }
}

TEST(ChildProcessTest, ReportsTheChildsExitCode)
{
    // An fd the launcher holds open without close-on-exec must not reach the child.
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    setenv("KVWRAP_TEST_VALUE", "from the launcher", 1);

    const struct
    {
        std::string script;
        int exit_code;
    } cases[] = {
        {"exit 0", 0},
        {"exit 1", 1},
        {"exit 3", 3},
        {"kill -TERM $$", 128 + 15},
        {"test \"$KVWRAP_TEST_VALUE\" = 'from the launcher'", 0},
        {"test -e /proc/self/fd/" + std::to_string(fd), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run("/bin/sh", {"-c", c.script}), c.exit_code) << "script: " << c.script;
    close(fd);
}

TEST(ChildProcessTest, FailedStartsGiveTheSystemErrorNumber)
{
    ScratchFolder scratch;
    std::ofstream(scratch.file("not-executable")) << "#!/bin/sh\n";

    KV::ChildProcess child;
    EXPECT_EQ(child.start(scratch.file("missing")), ENOENT);
    EXPECT_EQ(child.start(scratch.file("not-executable")), EACCES);
    EXPECT_EQ(child.start("sh", {"-c", "exit 0"}), ENOENT) << "a bare name must not be looked up on the PATH";
    EXPECT_FALSE(child.is_running());
    EXPECT_EQ(child.wait(), -1);
    EXPECT_EQ(KV::get_error_text(ENOENT), "No such file or directory");
    errno = EACCES;
    EXPECT_EQ(KV::get_error_text(0), "Permission denied");
}

TEST(ChildProcessTest, ArgumentsReachTheChildUnchanged)
{
    ScratchFolder scratch;
    const std::string tricky = "a b;  \"c\" 'd' $HOME `false` | > *";
    const std::string out = scratch.file("out");
    ASSERT_EQ(run("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out}), 0);
    EXPECT_EQ(read_all(out), tricky);

    KV::ChildProcess child;
    ASSERT_EQ(child.start_searching_path("sh", {"-c", "exit 4"}), 0);
    EXPECT_TRUE(child.is_running());
    EXPECT_EQ(child.start("/bin/true"), EBUSY);
    EXPECT_EQ(child.wait(), 4);
}

TEST(ChildProcessTest, OpensAPathWithTheDesktopAsOneArgument)
{
    ScratchFolder scratch;
    const std::string target = scratch.file("kv $(touch x) `y` \"z\".log");
    std::ofstream(target) << "log\n";
    const std::string browser = scratch.file("browser");
    write_script(browser, "printf '%s' \"$1\" > '" + scratch.file("opening") + "' && mv '" + scratch.file("opening")
                              + "' '" + scratch.file("opened") + "'");

    // Without a desktop the opener falls back to $BROWSER; with a display it would look for a program
    // for the file's type among whatever the machine has installed.
    const char* display = std::getenv("DISPLAY");
    const std::string saved_display = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    setenv("BROWSER", browser.c_str(), 1);
    EXPECT_EQ(KV::open_with_desktop(target), 0);
    unsetenv("BROWSER");
    if (display != nullptr)
        setenv("DISPLAY", saved_display.c_str(), 1);
    ASSERT_TRUE(eventually([&] { return exists(scratch.file("opened")); })) << "the browser was not run";
    EXPECT_EQ(read_all(scratch.file("opened")), target);
    EXPECT_FALSE(exists(scratch.file("x"))) << "the path was run through a shell";
}

TEST(ChildProcessTest, OpeningWithTheDesktopDoesNotWaitForTheOpenedProgram)
{
    // The stand-in opener plays one that runs an editor in the foreground: it ends only once the test
    // lets it, which the test does only after open_with_desktop has returned. Waited for, it would give
    // up after 30 seconds and say so.
    ScratchFolder scratch;
    const auto go = scratch.file("go");
    write_script(scratch.file("xdg-open"),
                 "echo $$ > '" + scratch.file("pid") + "'\n"
                 "printf '%s' \"$1\" > '" + scratch.file("argument") + "'\n"
                 "i=0\n"
                 "while [ ! -e '" + go + "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done\n"
                 "if [ -e '" + go + "' ]; then echo let go; else echo gave up; fi > '" + scratch.file("ending") + "'\n"
                 "mv '" + scratch.file("ending") + "' '" + scratch.file("ended") + "'");
    const std::string saved_path = std::getenv("PATH");
    const std::string tricky = "-a b;  \"c\" 'd' $HOME `false` | > *";

    setenv("PATH", (scratch.path + ":" + saved_path).c_str(), 1);
    const int rc = KV::open_with_desktop(tricky);
    setenv("PATH", saved_path.c_str(), 1);
    ASSERT_EQ(rc, 0);
    std::ofstream(go).close();

    ASSERT_TRUE(eventually([&] { return exists(scratch.file("ended")); }));
    EXPECT_EQ(read_all(scratch.file("ended")), "let go\n") << "open_with_desktop waited for the opened program";
    EXPECT_EQ(read_all(scratch.file("argument")), tricky);
    // Its end is collected: no zombie stays behind.
    const int opener = std::stoi(read_all(scratch.file("pid")));
    EXPECT_TRUE(eventually([&] { return !is_zombie_child(opener); })) << "the opener was not waited for";

    setenv("PATH", scratch.file("nothing").c_str(), 1);
    EXPECT_EQ(KV::open_with_desktop(tricky), ENOENT);
    setenv("PATH", saved_path.c_str(), 1);
}

TEST(ChildProcessTest, AStopRequestEndsAChildThatWouldRunOn)
{
    KV::ChildProcess child;
    ASSERT_EQ(child.start("/bin/sleep", {"600"}), 0);
    int asked = 0;
    EXPECT_EQ(child.wait([&asked] { return ++asked == 3; }), 128 + SIGTERM);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(child.is_running());

    // A child that ends by itself gives its own code; nobody asks it to stop.
    ASSERT_EQ(child.start("/bin/sh", {"-c", "exit 7"}), 0);
    EXPECT_EQ(child.wait([] { return false; }), 7);
}

TEST(ChildProcessTest, StandardInputAndOutputCanBeGivenAndCollected)
{
    const std::string secret = "user = \"tok:X\"\nsecond line with \"quotes\" and $HOME\n";
    const struct
    {
        const char* what;
        std::string script;
        std::optional<std::string> input;
        std::string output;
        int exit_code;
    } cases[] = {
        {"input read back", "cat", secret, secret, 0},
        {"no input: an empty stream", "cat; echo end", std::string(), "end\n", 0},
        {"output without input", "printf 201", std::nullopt, "201", 0},
        // A child that ends before reading its input must not take the program down with SIGPIPE.
        {"input never read", "exit 5", std::string(300000, 'x'), "", 5},
        {"a lot of output", "head -c 200000 /dev/zero | tr '\\0' y", std::nullopt, std::string(200000, 'y'), 0},
    };
    for (const auto& c : cases)
    {
        KV::ChildProcess child;
        KV::ChildProcess::Streams streams;
        streams.input = c.input;
        streams.capture_output = true;
        ASSERT_EQ(child.start_searching_path("sh", {"-c", c.script}, streams), 0) << c.what;
        EXPECT_EQ(child.wait(), c.exit_code) << c.what;
        EXPECT_EQ(child.output(), c.output) << c.what;
    }

    // The stop request still ends a child whose output is being collected.
    KV::ChildProcess child;
    KV::ChildProcess::Streams streams;
    streams.capture_output = true;
    ASSERT_EQ(child.start_searching_path("sh", {"-c", "echo started; exec sleep 600"}, streams), 0);
    EXPECT_EQ(child.wait([&child] { return child.output() == "started\n"; }), 128 + SIGTERM);
    EXPECT_EQ(child.output(), "started\n");
}

TEST(ChildProcessTest, AStopEndsAChildThatIgnoresItAndWhatItStarted)
{
    ScratchFolder scratch;
    // The child ignores SIGTERM, and so does the program it starts (the ignoring is inherited); both
    // note their process ids.
    const std::string script = "trap '' TERM; echo $$ > '" + scratch.file("child") + "'; sleep 600 & echo $! > '"
                               + scratch.file("grandchild") + "'; wait; wait";
    for (const bool own_group : {true, false})
    {
        std::filesystem::remove(scratch.file("grandchild"));
        KV::ChildProcess child;
        KV::ChildProcess::Streams streams;
        streams.own_process_group = own_group;
        ASSERT_EQ(child.start_searching_path("sh", {"-c", script}, streams), 0);
        ASSERT_TRUE(eventually([&] { return !read_all(scratch.file("grandchild")).empty(); }));
        const int grandchild = std::stoi(read_all(scratch.file("grandchild")));
        // A wait that the child could hold up for ever ends it by force after a minute, and fails.
        std::atomic<bool> done{false}, forced{false};
        const int pid = child.process_id();
        std::thread watchdog([&done, &forced, pid] {
            if (!eventually([&done] { return done.load(); }))
            {
                forced = true;
                ::kill(pid, SIGKILL);
            }
        });
        const int code = child.wait([] { return true; });
        done = true;
        watchdog.join();
        EXPECT_EQ(code, 128 + SIGKILL) << own_group;
        EXPECT_FALSE(forced) << own_group << ": the child was not stopped";
        // A process killed is gone only once the kernel has run it again: on a busy machine that can
        // be after the wait has returned.
        if (own_group)
            EXPECT_TRUE(eventually([grandchild] { return KVTest::has_ended(grandchild); }))
                << "what the child started goes with its own group";
        else
            EXPECT_FALSE(KVTest::has_ended(grandchild)) << "what the child started outside its own group stays";
        if (!KVTest::has_ended(grandchild))
            ::kill(grandchild, SIGKILL);
    }
}

TEST(ChildProcessTest, AStopGivesTheWholeGroupItsGraceWhenTheChildEndsFirst)
{
    // The child ends at once on SIGTERM; the program it started (a viewer, a helper of a renderer)
    // takes half a second to finish its work on SIGTERM and notes that it did. Killed as soon as the
    // child has ended, it would never note it.
    ScratchFolder scratch;
    write_script(scratch.file("helper"), "trap 'sleep 0.5; echo finished > \"" + scratch.file("finished")
                                             + "\"; exit 0' TERM\necho $$ > '" + scratch.file("helper-pid")
                                             + "'\nsleep 600 & wait");
    KV::ChildProcess child;
    KV::ChildProcess::Streams streams;
    streams.own_process_group = true;
    ASSERT_EQ(child.start_searching_path("sh", {"-c", "'" + scratch.file("helper") + "' & wait"}, streams), 0);
    ASSERT_TRUE(eventually([&] { return !read_all(scratch.file("helper-pid")).empty(); }));
    const int helper_pid = std::stoi(read_all(scratch.file("helper-pid")));
    EXPECT_EQ(child.wait([] { return true; }), 128 + SIGTERM) << "the child ended on the request";
    EXPECT_EQ(read_all(scratch.file("finished")), "finished\n") << "the helper was killed before the grace was over";
    EXPECT_TRUE(eventually([&] { return KVTest::has_ended(helper_pid); }));

    // A helper that ignores the request is still killed once the grace is over.
    write_script(scratch.file("stubborn"), "trap '' TERM\necho $$ > '" + scratch.file("stubborn-pid")
                                               + "'\nsleep 600 & wait");
    ASSERT_EQ(child.start_searching_path("sh", {"-c", "'" + scratch.file("stubborn") + "' & wait"}, streams), 0);
    ASSERT_TRUE(eventually([&] { return !read_all(scratch.file("stubborn-pid")).empty(); }));
    const int stubborn_pid = std::stoi(read_all(scratch.file("stubborn-pid")));
    EXPECT_EQ(child.wait([] { return true; }), 128 + SIGTERM);
    EXPECT_TRUE(eventually([&] { return KVTest::has_ended(stubborn_pid); })) << "the helper outlived the stop";
    if (!KVTest::has_ended(stubborn_pid))
        ::kill(stubborn_pid, SIGKILL);
}

TEST(ChildProcessTest, WhatACommandLeavesInItsOwnGroupIsStoppedWhenTheCommandEnds)
{
    // The command starts a helper in the background and ends by itself, with a code of its own. With
    // a group of its own, the helper gets the stop a stopped command gets, whichever wait is used;
    // without one, it is not the program's to stop.
    ScratchFolder scratch;
    const std::string script = "sleep 600 & echo $! > '" + scratch.file("helper") + "'; exit 3";
    const struct
    {
        const char* what;
        bool own_group;
        bool with_stop_question;
    } cases[] = {
        {"own group, wait()", true, false},
        {"own group, wait(should_stop)", true, true},
        {"program's group, wait(should_stop)", false, true},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove(scratch.file("helper"));
        KV::ChildProcess child;
        KV::ChildProcess::Streams streams;
        streams.own_process_group = c.own_group;
        ASSERT_EQ(child.start_searching_path("sh", {"-c", script}, streams), 0) << c.what;
        int asked = 0;
        const int code = c.with_stop_question ? child.wait([&asked] {
            ++asked;
            return false;
        })
                                              : child.wait();
        ASSERT_TRUE(eventually([&] { return !read_all(scratch.file("helper")).empty(); })) << c.what;
        const int helper = std::stoi(read_all(scratch.file("helper")));
        EXPECT_EQ(code, 3) << c.what << ": the command's own code stands";
        EXPECT_FALSE(child.is_running()) << c.what;
        EXPECT_EQ(KVTest::has_ended(helper), c.own_group) << c.what << ": helper " << helper;
        if (!KVTest::has_ended(helper))
            ::kill(helper, SIGKILL);
    }

    // A helper that finishes its work on SIGTERM gets the grace to do so.
    write_script(scratch.file("finisher"), "trap 'sleep 0.5; echo finished > \"" + scratch.file("finished")
                                               + "\"; exit 0' TERM\necho $$ > '" + scratch.file("finisher-pid")
                                               + "'\nsleep 600 & wait");
    KV::ChildProcess child;
    KV::ChildProcess::Streams streams;
    streams.own_process_group = true;
    ASSERT_EQ(child.start_searching_path("sh", {"-c", "'" + scratch.file("finisher") + "' & while [ ! -s '"
                                                         + scratch.file("finisher-pid") + "' ]; do sleep 0.01; done"},
                                         streams),
              0);
    EXPECT_EQ(child.wait([] { return false; }), 0);
    EXPECT_EQ(read_all(scratch.file("finished")), "finished\n") << "the helper was killed before the grace was over";
}

TEST(ChildProcessTest, WhatTheDesktopOpensIsApartFromTheProgramsCommands)
{
    // The stand-in opener runs its viewer in the foreground, as xdg-open does on a desktop it does not
    // know; both note their process ids.
    ScratchFolder scratch;
    write_script(scratch.file("xdg-open"), "echo $$ > '" + scratch.file("opener") + "'; sleep 600 & echo $! > '"
                                               + scratch.file("viewer") + "'; wait");
    const std::string saved_path = std::getenv("PATH");
    setenv("PATH", (scratch.path + ":" + saved_path).c_str(), 1);
    const int rc = KV::open_with_desktop(scratch.file("page.html"));
    setenv("PATH", saved_path.c_str(), 1);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(eventually([&] { return !read_all(scratch.file("viewer")).empty(); }));
    const int opener = std::stoi(read_all(scratch.file("opener")));
    const int viewer = std::stoi(read_all(scratch.file("viewer")));
    // A session of its own, so neither the program's group, nor its session, nor a stop of a group of
    // its commands reaches it.
    EXPECT_EQ(getsid(opener), opener);
    EXPECT_NE(getsid(opener), getsid(0));
    EXPECT_EQ(getpgid(viewer), opener);
    ::kill(-opener, SIGKILL);
    ::kill(viewer, SIGKILL);
    EXPECT_TRUE(eventually([&] { return KVTest::has_ended(viewer) && !is_zombie_child(opener); }));
}

TEST(ChildProcessTest, TheEnvironmentCanBeChangedForTheChildAlone)
{
    setenv("KV_TEST_KEPT", "kept", 1);
    setenv("KV_TEST_CHANGED", "before", 1);
    setenv("KV_TEST_REMOVED", "there", 1);
    KV::ChildProcess child;
    KV::ChildProcess::Streams streams;
    streams.capture_output = true;
    streams.environment = {{"KV_TEST_CHANGED", "after"}, {"KV_TEST_REMOVED", std::nullopt}, {"KV_TEST_NEW", "new"}};
    ASSERT_EQ(child.start_searching_path(
                  "sh", {"-c", "echo \"$KV_TEST_KEPT ${KV_TEST_CHANGED} ${KV_TEST_REMOVED-unset} $KV_TEST_NEW\""}, streams),
              0);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(child.output(), "kept after unset new\n");
    EXPECT_STREQ(std::getenv("KV_TEST_CHANGED"), "before") << "the program's own environment stays";
    EXPECT_STREQ(std::getenv("KV_TEST_REMOVED"), "there");
    for (const char* name : {"KV_TEST_KEPT", "KV_TEST_CHANGED", "KV_TEST_REMOVED"})
        unsetenv(name);
}
