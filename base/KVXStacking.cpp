/*
 * Asks the X server how windows are nested and stacked, and which process owns them. The property
 * reader serves both the stacking list and the process filter, and the caller passes the stacking
 * result on to that filter. No state is kept between calls, so each answer may already be out of
 * date.
 */
#include "KVXStacking.h"

#include <X11/Xatom.h>

Window KV::X::top_level_of(Display* d, Window window)
{
    const Window root = DefaultRootWindow(d);
    // A framed window takes two passes: the first climbs to the frame, the second finds the root
    // as its parent and returns the frame. The root itself, or nesting deeper than 16, ends in 0.
    for (int depth = 0; window != 0 && depth < 16; ++depth)
    {
        Window root_of = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, window, &root_of, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

std::vector<unsigned long> KV::X::property_values(Display* d, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Xlib hands over format 32 items as unsigned longs, whatever their width. At most 4096 are
    // read; any further ones are dropped.
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &remaining, &data)
            == Success
        && data != nullptr && format == 32)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data != nullptr)
        XFree(data);
    return values;
}

KV::X::Stacking KV::X::stacking(Display* d)
{
    const Window root = DefaultRootWindow(d);
    Stacking stacked;
    const auto listed = property_values(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    stacked.windows.assign(listed.begin(), listed.end());
    // An empty list counts as none, so the root's children are used.
    stacked.managed = !stacked.windows.empty();
    if (!stacked.managed)
    {
        Window root_of = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, root, &root_of, &parent, &children, &count) != 0 && children != nullptr)
            stacked.windows.assign(children, children + count);
        if (children != nullptr)
            XFree(children);
    }
    return stacked;
}

bool KV::X::shown(Display* d, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(d, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::vector<Window> KV::X::windows_of_process(Display* d, const Stacking& stacking, int pid, bool shown_only)
{
    std::vector<Window> found;
    for (const Window window : stacking.windows)
    {
        XWindowAttributes attributes;
        const auto owner = property_values(d, window, "_NET_WM_PID", XA_CARDINAL);
        // The attributes are filled only if their request succeeds, so that test must precede the
        // reads.
        if (!owner.empty() && static_cast<int>(owner.front()) == pid
            && XGetWindowAttributes(d, window, &attributes) != 0 && !attributes.override_redirect
            && ((stacking.managed && !shown_only) || attributes.map_state == IsViewable))
            found.push_back(window);
    }
    return found;
}
