#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// Shows `editor` in a modal call-out box in the program's look, inside the window it points into
    /// (find_call_out_host), pointing at `area` (screen coordinates), and returns when the box closes:
    /// with the result the editor gave `close_call_out`, or 0 when a click outside the box closed it.
    /// `shown` runs once the box is on screen, so that the editor can take the keyboard focus there.
    /// The editor stays the caller's: it is out of the box again when this returns, and may be shown
    /// once more. The keyboard focus is back where it was before the box opened, when that is still on
    /// screen. Message thread only.
    int run_call_out(juce::Component& editor, juce::Rectangle<int> area, const std::function<void()>& shown = {});

    /// As above, pointing at `target` as it is on screen.
    int run_call_out(juce::Component& editor, juce::Component& target, const std::function<void()>& shown = {});

    /// Where a call-out pointing at `area` (screen coordinates) is shown: inside the program's window
    /// at the area's centre, in front of everything the window shows, so that it takes no keyboard
    /// focus of its own from the display; null when no window of the program is there (the box is then
    /// a window of its own).
    juce::Component* find_call_out_host(juce::Rectangle<int> area);

    /// Closes the call-out box that holds `content` with `result`, the value `run_call_out` returns.
    /// Nothing happens when `content` is in no call-out box.
    void close_call_out(juce::Component& content, int result);
}
