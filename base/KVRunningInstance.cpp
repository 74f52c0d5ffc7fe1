#include "KVRunningInstance.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "KVLogging.h"

// Xlib's macros clash with the framework's names: it comes last.
#include "KVXConnection.h"
#include "KVXStacking.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>

std::string KV::InstanceLock::display_key(const std::string& display)
{
    if (display.empty())
        return "none";
    std::string key = display;
    // The screen does not matter: every screen of a display shares its keyboard.
    const auto colon = key.rfind(':');
    if (const auto dot = key.find('.', colon == std::string::npos ? 0 : colon);
        colon != std::string::npos && dot != std::string::npos)
        key.erase(dot);
    if (key.rfind("unix:", 0) == 0)
        key.erase(0, 4);
    for (auto& c : key)
        if (c == '/')
            c = '_';
    return key;
}

KV::InstanceLock::InstanceLock(const std::string& name)
{
    const char* display = std::getenv("DISPLAY");
    std::string path;
    try
    {
        path = get_private_folder() + "/" + name + "-" + display_key(display != nullptr ? display : "") + ".lock";
    }
    catch (const std::exception& e)
    {
        KV_LOG_WARNING << "no check for another " << name << " on this display: " << e.what();
        return;
    }
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        KV_LOG_WARNING << "no check for another " << name << " on this display: " << path << ": "
                       << std::strerror(errno);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
            KV_LOG_WARNING << "cannot write the process id into " << path << ": " << std::strerror(errno);
        return;
    }
    const int lock_error = errno;
    if (lock_error != EWOULDBLOCK)
    {
        KV_LOG_WARNING << "no check for another " << name << " on this display: " << path << ": "
                       << std::strerror(lock_error);
        ::close(fd);
        fd = -1;
        return;
    }
    elsewhere = true;
    char text[32] = {};
    if (::pread(fd, text, sizeof text - 1, 0) > 0)
        other = std::atoi(text);
    ::close(fd);
    fd = -1;
    KV_LOG_WARNING << name << " runs already on this display for this user (process " << other << ", " << path
                   << ")";
}

KV::InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        ::close(fd);
}

namespace
{
    using KV::X::property_values;

    /// The top-most window of `pid` that a user sees as a window (no menu or tooltip): under a window
    /// manager any window it manages for the process, shown or not (minimised, on another desktop);
    /// without one the top-most shown child of the root.
    Window top_window_of(Display* d, int pid)
    {
        const auto windows = KV::X::windows_of_process(d, KV::X::stacking(d), pid, false);
        return windows.empty() ? 0 : windows.back();
    }

    /// Whether the process `pid` is stopped, traced or ended (a zombie): it answers nothing then.
    bool process_stopped(int pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
        const auto end = text.rfind(')');
        if (end == std::string::npos || end + 2 >= text.size())
            return false;
        const char state = text[end + 2];
        return state == 'T' || state == 't' || state == 'Z' || state == 'X';
    }

    /// Whether the window manager keeps `window` minimised (its WM_STATE is IconicState).
    bool iconic(Display* d, Window window)
    {
        const Atom wm_state = XInternAtom(d, "WM_STATE", False);
        const auto state = property_values(d, window, "WM_STATE", wm_state);
        return !state.empty() && state.front() == IconicState;
    }

    /// Asks the window manager to show `window` in front with the keyboard, and waits until it is the
    /// active window (ten seconds at most). False when it did not become so.
    bool activate_through_window_manager(Display* d, Window window)
    {
        const Window root = DefaultRootWindow(d);
        const auto desktop = property_values(d, window, "_NET_WM_DESKTOP", XA_CARDINAL);
        const auto current = property_values(d, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
        // 0xFFFFFFFF: on every desktop.
        if (!desktop.empty() && desktop.front() != 0xFFFFFFFFul && !current.empty() && desktop.front() != current.front())
        {
            XEvent event = KV::X::window_manager_request(d, root, "_NET_CURRENT_DESKTOP",
                                                         {static_cast<long>(desktop.front()), CurrentTime});
            KV::X::send_to_window_manager(d, event);
        }
        // A client shows its minimised window again by mapping it; the window manager decides how.
        if (iconic(d, window))
            XMapWindow(d, window);
        // Asked as a pager asks: the user's own request, which the window manager does not weigh
        // against the input the other window last had.
        XEvent event = KV::X::window_manager_request(d, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
        KV::X::send_to_window_manager(d, event);
        XFlush(d);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;)
        {
            const auto active = property_values(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
            if (!active.empty() && active.front() == window && KV::X::shown(d, window))
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

KV::Forward KV::bring_forward_window_of(int pid)
{
    if (pid <= 0)
        return Forward::no_window;
    if (process_stopped(pid))
    {
        KV_LOG_WARNING << "process " << pid << " is stopped: its window is not brought forward";
        return Forward::not_answering;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return Forward::no_window;
    Window window = 0;
    bool forward = false;
    {
        // A window may go while it is looked at.
        const KV::X::ErrorScope errors(d);
        window = top_window_of(d, pid);
        if (window != 0)
        {
            if (!property_values(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty())
                forward = activate_through_window_manager(d, window);
            else
            {
                XRaiseWindow(d, window);
                XSetInputFocus(d, window, RevertToParent, CurrentTime);
                forward = true;
            }
        }
    }
    XCloseDisplay(d);
    if (window == 0)
    {
        KV_LOG_INFO << "process " << pid << " shows no window on this display";
        return Forward::no_window;
    }
    if (!forward)
    {
        KV_LOG_WARNING << "the window of process " << pid << " did not come forward";
        return Forward::not_answering;
    }
    KV_LOG_INFO << "the window of process " << pid << " is brought forward";
    return Forward::brought;
}
