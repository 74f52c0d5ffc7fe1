#pragma once
#include <string>
#include <vector>
#include <sys/types.h>

namespace KVTest
{
    /// An X server of one test's own (Xvfb, 1280 × 800 unless `screen` says another size as "800x600",
    /// no TCP), optionally with the openbox window manager on it, for tests whose keys must not meet
    /// another test's windows (the keyboard focus of a display is one for all its windows) or that
    /// need a screen of another size. The constructor sets DISPLAY to it for this process
    /// and the programs it starts, and returns once the server (and the window manager) is ready;
    /// the destructor ends both and puts DISPLAY back. Throws std::runtime_error when either cannot
    /// be started.
    class OwnDisplay
    {
    public:
        explicit OwnDisplay(bool window_manager, const std::string& screen = "1280x800");
        ~OwnDisplay();
        OwnDisplay(const OwnDisplay&) = delete;
        OwnDisplay& operator=(const OwnDisplay&) = delete;

        /// ":N".
        const std::string& name() const { return display; }

        /// Ends the window manager as a user's kill does (SIGTERM) and returns once it has gone.
        void end_window_manager();
        /// Starts another openbox that takes the screen over from the one running (--replace), and
        /// returns once it manages the screen and the one before has ended. Throws std::runtime_error
        /// when it cannot be started.
        void replace_window_manager();
        /// Starts openbox with `arguments` and waits until it manages the screen (after the one
        /// before has ended: none).
        void start_window_manager(std::vector<std::string> arguments);
        /// Whether the openbox started last is running: not after end_window_manager.
        bool window_manager_running() const { return manager > 0; }

    private:
        void stop();

        pid_t server = -1;
        pid_t manager = -1;
        std::string display;
        std::string previous;
        bool had_previous = false;
        std::string ready_file;
    };
}
