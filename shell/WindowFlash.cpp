#include "WindowFlash.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's macros (None, Bool, Status ...) clash with the framework's names: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    /// A connection of our own: any client may change the hints of any window of the display, and the
    /// framework keeps its own connection to itself.
    Display* display()
    {
        static Display* const connection = XOpenDisplay(nullptr);
        return connection;
    }

    Window native_window(juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer == nullptr ? 0 : static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
    }

    /// Requests that may fail with a protocol error (a check window that has just gone) must not reach
    /// Xlib's default handler, which ends the process.
    int ignore_error(Display*, XErrorEvent*)
    {
        return 0;
    }

    bool set_urgency(juce::Component& component, bool urgent)
    {
        Display* d = display();
        const Window window = native_window(component);
        if (d == nullptr || window == 0)
            return false;
        auto* const previous = XSetErrorHandler(ignore_error);
        XWMHints* hints = XGetWMHints(d, window);
        XWMHints fresh{};
        XWMHints* use = hints != nullptr ? hints : &fresh;
        if (hints != nullptr || urgent)
        {
            use->flags = urgent ? (use->flags | XUrgencyHint) : (use->flags & ~XUrgencyHint);
            XSetWMHints(d, window, use);
        }
        if (hints != nullptr)
            XFree(hints);
        XSync(d, False);
        XSetErrorHandler(previous);
        return true;
    }
}

bool KV::flash_window(juce::Component& window)
{
    return window_manager_running() && set_urgency(window, true);
}

void KV::stop_flashing_window(juce::Component& window)
{
    set_urgency(window, false);
}

bool KV::is_window_flashing(juce::Component& window)
{
    Display* d = display();
    const Window native = native_window(window);
    if (d == nullptr || native == 0)
        return false;
    auto* const previous = XSetErrorHandler(ignore_error);
    XWMHints* hints = XGetWMHints(d, native);
    const bool urgent = hints != nullptr && (hints->flags & XUrgencyHint) != 0;
    if (hints != nullptr)
        XFree(hints);
    XSync(d, False);
    XSetErrorHandler(previous);
    return urgent;
}
