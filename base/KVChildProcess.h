#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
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

        /// What the child reads on its standard input and whether its standard output is collected;
        /// by default it shares the program's.
        struct Streams
        {
            /// Bytes the child reads on its standard input, which then ends. For a few kilobytes
            /// (settings, credentials, anything that must not appear on a command line, where every user
            /// of the machine can read it): they are handed over before the start returns, and a child
            /// that never reads them leaves them unread without harm.
            std::optional<std::string> input;
            /// Collect what the child writes on its standard output; output() gives it once waited for.
            bool capture_output = false;
            /// A file that receives what the child writes on its standard error: opened in the child
            /// for writing, never through a link, and cut to nothing. A file that cannot be opened so
            /// fails the start with its error number. A file, not a pipe: a program the child leaves
            /// running with the stream open does not keep the waiting caller waiting.
            std::optional<std::string> error_file;
            /// Variables of the environment changed for the child only: a name with a text is set to
            /// it, a name without one is removed. The rest of the program's environment is passed on.
            std::vector<std::pair<std::string, std::optional<std::string>>> environment;
            /// Runs the child in a process group of its own, so that stopping it (wait with
            /// `should_stop`) also stops whatever it has started meanwhile.
            bool own_process_group = false;
        };

        /// Like start_searching_path, with the child's standard input and output as `streams` says.
        int start_searching_path(const std::string& program, const std::vector<std::string>& arguments,
                                 const Streams& streams);

        /// What the last child wrote on its standard output while it was waited for, when that was
        /// collected (see Streams); empty otherwise.
        const std::string& output() const { return collected_output; }

        /// Waits without a time limit for the started child to end and returns its exit code; a child
        /// ended by a signal gives 128 plus the signal number, as shells report it. -1 when no child was
        /// started or it has been waited for already. A child with its own process group that ends
        /// by itself and leaves processes in its group (a helper started in the background): those
        /// get the stop described at wait(should_stop), and the child's own exit code is returned.
        int wait();

        /// Like wait, but asks `should_stop` every 50 ms while the child runs; once it says so the
        /// child (with its own process group: the whole group) is sent SIGTERM, given stop_grace to
        /// end (with its own group: until every process of the group has ended, the child first or
        /// not), then sent SIGKILL, and its exit code (143 as a rule, 137 when it had to be killed) is
        /// returned. What is left of its own process group is killed in any case: also when the
        /// child ends by itself (as wait says).
        int wait(const std::function<bool()>& should_stop);

        /// How long a child that was asked to stop has before it is killed.
        static constexpr std::chrono::milliseconds stop_grace{2000};

        /// A child has been started and not yet waited for.
        bool is_running() const { return pid > 0; }

        /// The running child's process id, -1 when none runs.
        pid_t process_id() const { return pid; }

    private:
        int spawn(const std::string& path, const std::vector<std::string>& arguments, bool search_path,
                  const Streams& streams);
        /// Reads the child's output until it ends it; false when `should_stop` asked to stop first.
        bool collect_output(const std::function<bool()>& should_stop);
        void close_output();
        /// Ends the running child as wait(should_stop) describes and waits for it.
        int stop_and_wait();
        enum class LeaderState
        {
            running,
            /// Ended and not yet reaped.
            ended,
            /// Not this program's child to wait for (already collected elsewhere).
            lost
        };
        /// Whether the child has ended, without collecting it; `block` waits for its end.
        LeaderState await_leader(bool block);
        /// Collects the ended child and gives its exit code (-1 when it cannot be collected).
        int reap();
        /// After the child ended by itself: stops what it left in its own group, then collects it.
        int finish_ended_leader();

        pid_t pid = -1;
        bool own_group = false;
        int output_fd = -1;
        std::string collected_output;
    };

    /// Opens a file, a folder or a web address in the desktop's program for it ("xdg-open", searched on
    /// the PATH, with `path` as its one argument, never through a shell) and returns at once, without
    /// waiting for the opener or the program it runs. Returns 0 when the opener was started, else the
    /// system error number (ENOENT when there is no xdg-open); whether it then found a program is not
    /// known to the caller. The opener's end is collected in the background. The opener leads a
    /// session of its own: it and the program it runs are the user's, and outlive the program's end and
    /// any stop of the program's commands. Safe on any thread.
    int open_with_desktop(const std::string& path);

    /// The system's message for an error number; 0 means the calling thread's last error (errno).
    std::string get_error_text(int code);
}
