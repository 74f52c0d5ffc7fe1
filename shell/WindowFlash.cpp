#include "WindowFlash.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's macros (None, Bool, Status ...) clash with the framework's names: it comes last.
#include "KVXConnection.h"
#include <X11/Xutil.h>

namespace
{
    using KV::X::questions;

    Window native_window(juce::Component& component)
    {
        auto* peer = component.getPeer();
        return peer == nullptr ? 0 : KV::X::window_of(*peer);
    }

    bool set_urgency(juce::Component& component, bool urgent)
    {
        Display* d = questions();
        const Window window = native_window(component);
        if (d == nullptr || window == 0)
            return false;
        const KV::X::ErrorScope errors(d);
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
    Display* d = questions();
    const Window native = native_window(window);
    if (d == nullptr || native == 0)
        return false;
    const KV::X::ErrorScope errors(d);
    XWMHints* hints = XGetWMHints(d, native);
    const bool urgent = hints != nullptr && (hints->flags & XUrgencyHint) != 0;
    if (hints != nullptr)
        XFree(hints);
    return urgent;
}
