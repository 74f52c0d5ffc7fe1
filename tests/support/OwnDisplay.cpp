#include "OwnDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    pid_t spawn(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions)
    {
        std::vector<std::string> args = arguments;
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + arguments.front());
        return pid;
    }

    void end(pid_t& pid)
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        pid = -1;
    }
}

KVTest::OwnDisplay::OwnDisplay(bool window_manager, const std::string& screen)
{
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
    // Both ends close in the child but for the copy of the writing end as its descriptor 3; that end
    // is moved above 3 first, so that the copy is never the descriptor itself.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    const int writing = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    fds[1] = writing;
    if (writing < 0)
    {
        ::close(fds[0]);
        throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // No key repeats on its own ("-r"): a test program held up between a key's press and its release
    // on a loaded machine would otherwise type the key twice. No reset when the last client leaves
    // ("-noreset"): the server refuses connections while it resets, so a program started just after
    // another ended could not open the display.
    try
    {
        server = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen + "x24", "-nolisten", "tcp", "-r", "-noreset"},
                       &actions);
    }
    catch (...)
    {
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (number.empty() || number.back() != '\n')
    {
        pollfd p{fds[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline || ::poll(&p, 1, 200) < 0)
            break;
        char c = 0;
        if ((p.revents & (POLLIN | POLLHUP)) != 0)
        {
            if (::read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
    }
    ::close(fds[0]);
    if (number.empty() || number.back() != '\n')
    {
        end(server);
        throw std::runtime_error("Xvfb did not say its display");
    }
    number.pop_back();
    display = ":" + number;

    if (const char* old = std::getenv("DISPLAY"))
    {
        had_previous = true;
        previous = old;
    }
    setenv("DISPLAY", display.c_str(), 1);

    if (window_manager)
        start_window_manager({});
}

void KVTest::OwnDisplay::start_window_manager(std::vector<std::string> arguments)
{
    // openbox runs its start-up command once it manages the screen.
    if (ready_file.empty())
    {
        char name[] = "/tmp/kvopenbox.XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
        {
            stop();
            throw std::runtime_error("cannot make a temporary file");
        }
        ::close(fd);
        ready_file = name;
    }
    ::unlink(ready_file.c_str());
    arguments.insert(arguments.begin(), "openbox");
    arguments.insert(arguments.end(), {"--startup", "touch " + ready_file});
    manager = spawn(arguments, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    struct stat st;
    while (::stat(ready_file.c_str(), &st) != 0)
    {
        int status = 0;
        // An openbox that has ended is reaped here, and its process id, free again, is never signalled.
        const bool ended = waitpid(manager, &status, WNOHANG) == manager;
        if (ended || std::chrono::steady_clock::now() > deadline)
        {
            if (ended)
                manager = -1;
            stop();
            throw std::runtime_error("openbox did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void KVTest::OwnDisplay::end_window_manager()
{
    end(manager);
}

void KVTest::OwnDisplay::replace_window_manager()
{
    pid_t before = manager;
    manager = -1;
    try
    {
        start_window_manager({"--replace"});
    }
    catch (...)
    {
        end(before);
        throw;
    }
    // The one before gives the screen up to the new one and ends on its own; one that stays is ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(before, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            end(before);
            throw std::runtime_error("the openbox replaced did not end");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

KVTest::OwnDisplay::~OwnDisplay()
{
    stop();
}

void KVTest::OwnDisplay::stop()
{
    end(manager);
    end(server);
    if (!ready_file.empty())
        ::unlink(ready_file.c_str());
    if (had_previous)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
