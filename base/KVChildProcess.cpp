#include "KVChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>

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
            // The child inherits no open file of the program (the display connection, the log).
            posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        }
        ~SpawnSettings()
        {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
        SpawnSettings(const SpawnSettings&) = delete;
        SpawnSettings& operator=(const SpawnSettings&) = delete;
    };

    int spawn_child(const std::string& path, const std::vector<std::string>& arguments, bool search_path, pid_t& child)
    {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);

        SpawnSettings settings;
        return search_path
                   ? posix_spawnp(&child, path.c_str(), &settings.actions, &settings.attributes, argv.data(), environ)
                   : posix_spawn(&child, path.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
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
    }

    int ChildProcess::start(const std::string& path, const std::vector<std::string>& arguments)
    {
        return spawn(path, arguments, false);
    }

    int ChildProcess::start_searching_path(const std::string& program, const std::vector<std::string>& arguments)
    {
        return spawn(program, arguments, true);
    }

    int ChildProcess::spawn(const std::string& path, const std::vector<std::string>& arguments, bool search_path)
    {
        if (is_running())
            return EBUSY;
        pid_t child = -1;
        const int rc = spawn_child(path, arguments, search_path, child);
        if (rc == 0)
            pid = child;
        return rc;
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

    int ChildProcess::wait()
    {
        if (!is_running())
            return -1;
        int status = 0;
        pid_t rc;
        do
            rc = waitpid(pid, &status, 0);
        while (rc < 0 && errno == EINTR);
        pid = -1;
        return rc < 0 ? -1 : exit_code_of(status);
    }

    int ChildProcess::wait(const std::function<bool()>& should_stop)
    {
        if (!is_running())
            return -1;
        for (;;)
        {
            int status = 0;
            const pid_t rc = waitpid(pid, &status, WNOHANG);
            if (rc == pid)
            {
                pid = -1;
                return exit_code_of(status);
            }
            if (rc < 0 && errno != EINTR)
            {
                pid = -1;
                return -1;
            }
            if (rc == 0 && should_stop())
            {
                ::kill(pid, SIGTERM);
                return wait();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int open_with_desktop(const std::string& path)
    {
        pid_t opener = -1;
        const int rc = spawn_child("xdg-open", {path}, true, opener);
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
