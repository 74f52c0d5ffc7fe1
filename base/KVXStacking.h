#pragma once
// The top-level windows of the X display as the window manager or the X server stacks them, and the
// 32-bit properties that name and describe them. For the program's own files and its tests that speak
// to the X server: included after every other header (Xlib's macros clash with the framework's names).
// Each function asks on the connection it is given; a window that goes meanwhile is for the caller's
// error handling (KV::X::ErrorScope).
#include <vector>

#include <X11/Xlib.h>

namespace KV::X
{
    /// The child of the root window that holds `window`: the window itself, or the frame a window
    /// manager put around it. 0 when the window is gone.
    Window top_level_of(Display* d, Window window);

    /// The values of the 32-bit property `name` of `window` of the type `type` (XA_CARDINAL,
    /// XA_WINDOW, XA_ATOM ...); empty when the window has no such property.
    std::vector<unsigned long> property_values(Display* d, Window window, const char* name, Atom type);

    /// The top-level windows of the display, bottom first.
    struct Stacking
    {
        /// The window manager's stacking list (_NET_CLIENT_LIST_STACKING: the windows it manages, shown
        /// or not) when one keeps it; else the root window's children, shown or not.
        std::vector<Window> windows;
        /// Whether `windows` is the window manager's list.
        bool managed = false;
    };
    Stacking stacking(Display* d);

    /// Whether `window` is mapped and every window holding it too: it shows on the display.
    bool shown(Display* d, Window window);

    /// The windows of `stacking` that the process `pid` names as its own (_NET_WM_PID) and that a user
    /// sees as windows (no menu or tooltip), bottom first. From the window manager's list every one
    /// it manages, shown or not (minimised, on another desktop), unless `shown_only`; from the root's
    /// children the shown ones only.
    std::vector<Window> windows_of_process(Display* d, const Stacking& stacking, int pid, bool shown_only);
}
