#pragma once
#include <string>

// One kv per user and display. Two would lie exactly on each other, the keyboard with the hidden one,
// both writing into one log: a second start finds the first, says so and brings it forward instead.
namespace KV
{
    /// The lock a program holds while it runs for its user on one X display: a file lock on
    /// "<name>-<display>.lock" in the user's private folder (get_private_folder), which the system
    /// lets go when the process ends, however it ends. The file holds the holder's process id.
    class InstanceLock
    {
    public:
        /// Takes the lock for the program `name` ("kv") on the display named by $DISPLAY. Never
        /// throws: a folder or file that cannot be used is logged and leaves the program running as
        /// if it were alone.
        explicit InstanceLock(const std::string& name);
        ~InstanceLock();
        InstanceLock(const InstanceLock&) = delete;
        InstanceLock& operator=(const InstanceLock&) = delete;

        /// Whether another process holds the lock: the program runs already for this user on this
        /// display.
        bool held_elsewhere() const { return elsewhere; }
        /// The process id of that other process; 0 when it is not known (or none holds the lock).
        int holder() const { return other; }

        /// The display part of the lock's name for a $DISPLAY value: ":1" for ":1", ":1.0" and
        /// "unix:1.0"; the host kept for another host ("box:1"); "none" for an empty one. A '/' (a
        /// socket path) becomes '_'.
        static std::string display_key(const std::string& display);

    private:
        int fd = -1;
        bool elsewhere = false;
        int other = 0;
    };

    /// What became of bringing another process's window forward.
    enum class Forward
    {
        /// Its window is in front, with the keyboard.
        brought,
        /// The process shows no window on this display (or is not known, or there is no display).
        no_window,
        /// The process is stopped or ended, or its window did not come forward in time: it does not
        /// answer.
        not_answering
    };

    /// Brings the top-most window of the process `pid` on this display forward with the keyboard,
    /// whatever its state. Under a window manager: any window it manages for the process (minimised
    /// or on another desktop too); its desktop becomes the current one, a minimised window is shown
    /// again, and it is activated as a pager asks, then waited for (ten seconds at most) until it is
    /// the active window. Without one: the top-most window shown, raised and given the keyboard. A
    /// stopped process is not asked. Any thread; a connection of its own.
    Forward bring_forward_window_of(int pid);
}
