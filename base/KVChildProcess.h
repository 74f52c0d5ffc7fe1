#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace KV
{
    /// A program run as a child process and waited for. The program's path and its arguments reach the
    /// system as they are, one argument each, never through a shell, so no character in them has a
    /// meaning of its own. The child gets the program's environment and working directory, default
    /// signal handling, and none of the program's open files besides standard input, output and error.
    /// Not copyable; used by one thread.
    class ChildProcess
    {
    public:
        ChildProcess() = default;
        ChildProcess(const ChildProcess&) = delete;
        ChildProcess& operator=(const ChildProcess&) = delete;
        /// Waits for a child that was started and not yet waited for, so that none is left behind.
        ~ChildProcess();

        /// Starts the program at `path` (not searched on the PATH) with `arguments` after the program's
        /// own name. Returns 0 when the child runs, else the system error number of the failed start
        /// (ENOENT for a missing file, EACCES for one that may not be run). A second start is refused
        /// with EBUSY while a child is running.
        int start(const std::string& path, const std::vector<std::string>& arguments = {});

        /// Like start, but a program name without a '/' is searched on the PATH.
        int start_searching_path(const std::string& program, const std::vector<std::string>& arguments = {});

        /// Waits without a time limit for the started child to end and returns its exit code; a child
        /// ended by a signal gives 128 plus the signal number, as shells report it. -1 when no child was
        /// started or it has been waited for already.
        int wait();

        /// Like wait, but asks `should_stop` every 50 ms while the child runs; once it says so the
        /// child is sent SIGTERM and waited for, and its exit code (143 as a rule) is returned.
        int wait(const std::function<bool()>& should_stop);

        /// A child has been started and not yet waited for.
        bool is_running() const { return pid > 0; }

        /// The running child's process id, -1 when none runs.
        pid_t process_id() const { return pid; }

    private:
        int spawn(const std::string& path, const std::vector<std::string>& arguments, bool search_path);

        pid_t pid = -1;
    };

    /// Opens a file, a folder or a web address in the desktop's program for it ("xdg-open", searched on
    /// the PATH, with `path` as its one argument, never through a shell) and returns at once, without
    /// waiting for the opener or the program it runs. Returns 0 when the opener was started, else the
    /// system error number (ENOENT when there is no xdg-open); whether it then found a program is not
    /// known to the caller. The opener's end is collected in the background. Safe on any thread.
    int open_with_desktop(const std::string& path);

    /// The system's message for an error number; 0 means the calling thread's last error (errno).
    std::string get_error_text(int code);
}
