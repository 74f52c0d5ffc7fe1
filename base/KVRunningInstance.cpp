#include "KVRunningInstance.h"

#include <cerrno>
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
#include <X11/Xatom.h>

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
    std::vector<unsigned long> cardinals(Display* d, Window window, const char* name, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count,
                               &remaining, &data)
                == Success
            && data != nullptr && format == 32)
            values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        if (data != nullptr)
            XFree(data);
        return values;
    }

    /// The top-most mapped window of `pid` that a user sees as a window (no menu or tooltip): from
    /// the window manager's stacking list when it keeps one, else from the root's children.
    Window top_window_of(Display* d, int pid)
    {
        const Window root = DefaultRootWindow(d);
        std::vector<unsigned long> windows = cardinals(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        if (windows.empty())
        {
            Window root_of = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(d, root, &root_of, &parent, &children, &count) != 0 && children != nullptr)
                windows.assign(children, children + count);
            if (children != nullptr)
                XFree(children);
        }
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        {
            XWindowAttributes attributes;
            const auto owner = cardinals(d, *window, "_NET_WM_PID", XA_CARDINAL);
            if (!owner.empty() && static_cast<int>(owner.front()) == pid
                && XGetWindowAttributes(d, *window, &attributes) != 0 && attributes.map_state == IsViewable
                && !attributes.override_redirect)
                return *window;
        }
        return 0;
    }
}

bool KV::bring_forward_window_of(int pid)
{
    if (pid <= 0)
        return false;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return false;
    Window window = 0;
    {
        // A window may go while it is looked at.
        const KV::X::ErrorScope errors(d);
        window = top_window_of(d, pid);
        if (window != 0)
        {
            if (!cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty())
            {
                // Asked as a pager asks: the user's own request, which the window manager does not
                // weigh against the input the other window last had.
                XEvent event = KV::X::window_manager_request(d, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
                KV::X::send_to_window_manager(d, event);
            }
            else
            {
                XRaiseWindow(d, window);
                XSetInputFocus(d, window, RevertToParent, CurrentTime);
            }
        }
    }
    XCloseDisplay(d);
    KV_LOG_INFO << (window != 0 ? "the window of process " + std::to_string(pid) + " is brought forward"
                                : "process " + std::to_string(pid) + " shows no window on this display");
    return window != 0;
}
