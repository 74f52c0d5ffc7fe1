#pragma once

#include "KVXWindows.h"

// Drawing the user's attention to a window that is not in front: the X11 urgency hint on the
// window's native peer, which a window manager shows (a blinking task-bar entry, a marked title) until
// the window comes to the foreground. Without a window manager no one would show it, so nothing is
// done then. Message thread only.
namespace KV
{
    /// Sets the urgency hint of the window of `window` (a component on the desktop) when a window
    /// manager runs. False when nothing was set: no display, no window manager or no native window.
    bool flash_window(juce::Component& window);

    /// Clears the urgency hint again; for the window's coming to the foreground. Harmless when none is
    /// set or when there is no native window.
    void stop_flashing_window(juce::Component& window);

    /// Whether the urgency hint of the window of `window` is set; false without a native window.
    bool is_window_flashing(juce::Component& window);
}
