#include "KVChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "VtlException.h"

extern char** environ;

namespace
{
    // Owns the spawn attributes and file actions so that every return path releases them.
    struct SpawnSettings
    {
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_t actions;

        SpawnSettings()
        {
            posix_spawnattr_init(&attributes);
            posix_spawn_file_actions_init(&actions);
            // Signals the program ignores or blocks are not the child's business.
            sigset_t all, none;
            sigfillset(&all);
            sigemptyset(&none);
            posix_spawnattr_setsigdefault(&attributes, &all);
            posix_spawnattr_setsigmask(&attributes, &none);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        }
        ~SpawnSettings()
        {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
        SpawnSettings(const SpawnSettings&) = delete;
        SpawnSettings& operator=(const SpawnSettings&) = delete;
    };

    /// The program's environment with `changes` made: each name with a text set to it, each name
    /// without one removed. Kept as texts, with the pointers the child's start takes.
    class ChangedEnvironment
    {
    public:
        explicit ChangedEnvironment(const std::vector<std::pair<std::string, std::optional<std::string>>>& changes)
        {
            for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            {
                const std::string text = *entry;
                const std::string name = text.substr(0, text.find('='));
                bool changed = false;
                for (const auto& change : changes)
                    changed = changed || change.first == name;
                if (!changed)
                    texts.push_back(text);
            }
            for (const auto& [name, value] : changes)
                if (value)
                    texts.push_back(name + "=" + *value);
            for (auto& text : texts)
                pointers.push_back(text.data());
            pointers.push_back(nullptr);
        }
        char** get() { return pointers.data(); }

    private:
        std::vector<std::string> texts;
        std::vector<char*> pointers;
    };

    /// Starts the child; `input` and `output` (when not -1) become its standard input and output. With
    /// `own_session` it leads a session (and a process group) of its own.
    int spawn_child(const std::string& path, const std::vector<std::string>& arguments, bool search_path, pid_t& child,
                    int input = -1, int output = -1, const std::string* error_file = nullptr,
                    const KV::ChildProcess::Streams* streams = nullptr, bool own_session = false)
    {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        SpawnSettings settings;
        if (input >= 0)
            posix_spawn_file_actions_adddup2(&settings.actions, input, STDIN_FILENO);
        if (output >= 0)
            posix_spawn_file_actions_adddup2(&settings.actions, output, STDOUT_FILENO);
        if (error_file != nullptr)
            posix_spawn_file_actions_addopen(&settings.actions, STDERR_FILENO, error_file->c_str(),
                                             O_WRONLY | O_TRUNC | O_NOFOLLOW, 0);
        // The child inherits no open file of the program (the display connection, the log).
        posix_spawn_file_actions_addclosefrom_np(&settings.actions, 3);
        std::optional<ChangedEnvironment> changed;
        char** environment = environ;
        if (streams != nullptr && !streams->environment.empty())
            environment = changed.emplace(streams->environment).get();
        if (streams != nullptr && streams->own_process_group)
        {
            // A group whose number is the child's own process id.
            posix_spawnattr_setpgroup(&settings.attributes, 0);
            short flags = 0;
            posix_spawnattr_getflags(&settings.attributes, &flags);
            posix_spawnattr_setflags(&settings.attributes, static_cast<short>(flags | POSIX_SPAWN_SETPGROUP));
        }
        if (own_session)
        {
            short flags = 0;
            posix_spawnattr_getflags(&settings.attributes, &flags);
            posix_spawnattr_setflags(&settings.attributes, static_cast<short>(flags | POSIX_SPAWN_SETSID));
        }
        return search_path
                   ? posix_spawnp(&child, path.c_str(), &settings.actions, &settings.attributes, argv.data(), environment)
                   : posix_spawn(&child, path.c_str(), &settings.actions, &settings.attributes, argv.data(), environment);
    }

    /// Closes a descriptor when it is open and marks it closed.
    void close_fd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    /// Hands `bytes` to the child's end of a stream socket. A socket, not a pipe: a child that has already
    /// ended makes the send fail instead of raising SIGPIPE in the program.
    void send_all(int fd, const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size())
        {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    /// Whether a process of the group `group` is still alive: one that has not ended (a process that has
    /// ended and not been waited for, as the group's leader is kept until it is, does not count). Read
    /// from /proc/<pid>/stat ("pid (name) state ppid pgrp ...").
    bool group_has_living_member(pid_t group)
    {
        DIR* processes = ::opendir("/proc");
        if (processes == nullptr)
            return false;
        bool found = false;
        char path[64];
        char text[512];
        while (!found)
        {
            const dirent* entry = ::readdir(processes);
            if (entry == nullptr)
                break;
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
                continue;
            std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t got = ::read(fd, text, sizeof text - 1);
            ::close(fd);
            if (got <= 0)
                continue;
            text[got] = '\0';
            // The name may hold blanks and parentheses: the fields start after its last ')'.
            const char* rest = std::strrchr(text, ')');
            char state = 0;
            long parent = 0, process_group = 0;
            if (rest != nullptr && std::sscanf(rest + 1, " %c %ld %ld", &state, &parent, &process_group) == 3)
                found = process_group == group && state != 'Z' && state != 'X';
        }
        ::closedir(processes);
        return found;
    }

    void reap(pid_t child)
    {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
}

namespace KV
{
    ChildProcess::~ChildProcess()
    {
        if (is_running())
            wait();
        close_output();
    }

    int ChildProcess::start(const std::string& path, const std::vector<std::string>& arguments)
    {
        return spawn(path, arguments, false, {});
    }

    int ChildProcess::start_searching_path(const std::string& program, const std::vector<std::string>& arguments)
    {
        return spawn(program, arguments, true, {});
    }

    int ChildProcess::start_searching_path(const std::string& program, const std::vector<std::string>& arguments,
                                           const Streams& streams)
    {
        return spawn(program, arguments, true, streams);
    }

    int ChildProcess::spawn(const std::string& path, const std::vector<std::string>& arguments, bool search_path,
                            const Streams& streams)
    {
        if (is_running())
            return EBUSY;
        close_output();
        collected_output.clear();

        // [0] is the program's end, [1] the child's; every descriptor is closed on exec, so only the
        // duplicates the child gets as its standard streams reach it.
        int input[2] = {-1, -1};
        int output[2] = {-1, -1};
        if (streams.input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
            return errno;
        if (streams.capture_output && ::pipe2(output, O_CLOEXEC) != 0)
        {
            const int error = errno;
            close_fd(input[0]);
            close_fd(input[1]);
            return error;
        }
        pid_t child = -1;
        const int rc = spawn_child(path, arguments, search_path, child, input[1], output[1],
                                   streams.error_file ? &*streams.error_file : nullptr, &streams);
        close_fd(input[1]);
        close_fd(output[1]);
        if (rc != 0)
        {
            close_fd(input[0]);
            close_fd(output[0]);
            return rc;
        }
        pid = child;
        own_group = streams.own_process_group;
        output_fd = output[0];
        if (streams.input)
        {
            send_all(input[0], *streams.input);
            close_fd(input[0]);
        }
        return 0;
    }

    void ChildProcess::close_output()
    {
        close_fd(output_fd);
    }

    bool ChildProcess::collect_output(const std::function<bool()>& should_stop)
    {
        char buffer[4096];
        while (output_fd >= 0)
        {
            pollfd ready{output_fd, POLLIN, 0};
            const int n = ::poll(&ready, 1, should_stop ? 50 : -1);
            if (n < 0 && errno != EINTR)
                break;
            if (n > 0)
            {
                const ssize_t got = ::read(output_fd, buffer, sizeof buffer);
                if (got > 0)
                    collected_output.append(buffer, static_cast<std::size_t>(got));
                else if (got == 0 || errno != EINTR)
                    break; // the child has closed its output (it ends, as a rule)
            }
            if (should_stop && should_stop())
            {
                close_output();
                return false;
            }
        }
        close_output();
        return true;
    }

    namespace
    {
        int exit_code_of(int status)
        {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            if (WIFSIGNALED(status))
                return 128 + WTERMSIG(status);
            return -1;
        }
    }

    ChildProcess::LeaderState ChildProcess::await_leader(bool block)
    {
        for (;;)
        {
            // WNOWAIT: the ended child stays unreaped, so that its process id, and the number of its
            // group, cannot go to another process while what it left in the group is stopped.
            siginfo_t info{};
            const int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG));
            if (rc == 0)
                return info.si_pid == pid ? LeaderState::ended : LeaderState::running;
            if (errno != EINTR)
                return LeaderState::lost;
        }
    }

    int ChildProcess::reap()
    {
        int status = 0;
        pid_t rc;
        do
            rc = waitpid(pid, &status, 0);
        while (rc < 0 && errno == EINTR);
        pid = -1;
        return rc < 0 ? -1 : exit_code_of(status);
    }

    int ChildProcess::finish_ended_leader()
    {
        // A helper the command started in the background (and so left in its group) must not outlive
        // the command: it gets the stop a stopped command gets. The command's own exit code stands.
        if (own_group && group_has_living_member(pid))
            return stop_and_wait();
        return reap();
    }

    int ChildProcess::wait()
    {
        if (!is_running())
            return -1;
        collect_output({});
        if (await_leader(true) == LeaderState::lost)
        {
            pid = -1;
            return -1;
        }
        return finish_ended_leader();
    }

    int ChildProcess::wait(const std::function<bool()>& should_stop)
    {
        if (!is_running())
            return -1;
        if (!collect_output(should_stop))
            return stop_and_wait();
        for (;;)
        {
            const auto state = await_leader(false);
            if (state == LeaderState::ended)
                return finish_ended_leader();
            if (state == LeaderState::lost)
            {
                pid = -1;
                return -1;
            }
            if (should_stop())
                return stop_and_wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int ChildProcess::stop_and_wait()
    {
        const pid_t target = own_group ? -pid : pid;
        ::kill(target, SIGTERM);
        // The child is not waited for before the end: until then its process id (and so its group's
        // number) cannot be given to another process, and the signals below reach only what it left.
        // With a group of its own, the grace is the whole group's: a program the child started may
        // still be finishing its work after the child itself has ended.
        const auto end = std::chrono::steady_clock::now() + stop_grace;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < end)
        {
            const auto state = await_leader(false);
            if (state == LeaderState::lost)
                break;
            ended = state == LeaderState::ended && (!own_group || !group_has_living_member(pid));
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A child that ignores the request is killed, and so is whatever is left of its group (a
        // program it started that outlives it).
        if (!ended || own_group)
            ::kill(target, SIGKILL);
        return reap();
    }

    int open_with_desktop(const std::string& path)
    {
        pid_t opener = -1;
        // A session of its own: what the desktop opens belongs to the user, not to the program, and
        // nothing that stops the program's commands or its terminal's session reaches it.
        const int rc = spawn_child("xdg-open", {path}, true, opener, -1, -1, nullptr, nullptr, true);
        if (rc != 0)
            return rc;
        // Without a desktop it knows, the opener runs the editor or browser itself and returns only when
        // that ends; the caller (the message thread, as a rule) must not wait that long. A thread of its
        // own collects the opener's end so that no zombie is left behind.
        try
        {
            std::thread(reap, opener).detach();
        }
        catch (const std::system_error&)
        {
            reap(opener);
        }
        return 0;
    }

    std::string get_error_text(int code)
    {
        return Vtl::errnoText(code == 0 ? errno : code);
    }
}
