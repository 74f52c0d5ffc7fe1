#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// Shows `editor` in a modal call-out box in the program's look, pointing at `area` (screen
    /// coordinates), and returns when the box closes: with the result the editor gave `close_call_out`,
    /// or 0 when a click outside the box closed it. `shown` runs once the box is on screen, so that the
    /// editor can take the keyboard focus there. The editor stays the caller's: it is out of the box
    /// again when this returns, and may be shown once more. Message thread only.
    int run_call_out(juce::Component& editor, juce::Rectangle<int> area, const std::function<void()>& shown = {});

    /// As above, pointing at `target` as it is on screen.
    int run_call_out(juce::Component& editor, juce::Component& target, const std::function<void()>& shown = {});

    /// Closes the call-out box that holds `content` with `result`, the value `run_call_out` returns.
    /// Nothing happens when `content` is in no call-out box.
    void close_call_out(juce::Component& content, int result);
}
