/*
 * Reaches the X11 window behind a component to switch its urgency hint and to read it back from
 * the X server; no flashing state is kept here.
 */
#include "WindowFlash.h"

#include "KVXKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's macros (None, Bool, Status ...) clash with the framework's names: it comes last.
#include "KVXConnection.h"
#include <X11/Xutil.h>

namespace
{
    using KV::X::questions;

    Window native_window(juce::Component& component)
    {
        // A component has a peer only while it is on the desktop; 0 stands for no native window.
        auto* peer = component.getPeer();
        return peer == nullptr ? 0 : KV::X::window_of(*peer);
    }
}

bool KV::flash_window(juce::Component& window)
{
    return ask_for_attention(window, true);
}

void KV::stop_flashing_window(juce::Component& window)
{
    ask_for_attention(window, false);
}

bool KV::is_window_flashing(juce::Component& window)
{
    Display* d = questions();
    const Window native = native_window(window);
    if (d == nullptr || native == 0)
        return false;
    const KV::X::ErrorScope errors(d);
    // Null when the window has no hints. Otherwise the block belongs to the caller, so the flag is
    // read out before XFree releases it.
    XWMHints* hints = XGetWMHints(d, native);
    const bool urgent = hints != nullptr && (hints->flags & XUrgencyHint) != 0;
    if (hints != nullptr)
        XFree(hints);
    return urgent;
}
