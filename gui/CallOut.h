#pragma once
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVXKeyboard.h"

namespace KV
{
    /// Shows `editor` in a modal call-out box in the program's look, inside the window that holds
    /// `target` (find_call_out_host), pointing at `area` of `target` (in the target's own coordinates),
    /// and returns when the box closes: with the result the editor gave `close_call_out`, or 0 when a
    /// click outside the box closed it. `shown` runs once the box is on screen, so that the editor can
    /// take the keyboard focus there. The editor stays the caller's: it is out of the box again when
    /// this returns, and may be shown once more. The keyboard focus is back where it was before the box
    /// opened (or where `focus_back` was lent from, when given), or on the nearest component holding
    /// that which still shows and takes it, unless another program holds the keyboard. Message thread
    /// only.
    int run_call_out(juce::Component& editor, juce::Component& target, juce::Rectangle<int> area,
                     const std::function<void()>& shown = {}, const FocusOwner::Lent* focus_back = nullptr);

    /// As above, pointing at the whole of `target`.
    int run_call_out(juce::Component& editor, juce::Component& target, const std::function<void()>& shown = {});

    /// Where a call-out pointing at `target` is shown: inside the program's window that holds
    /// `target`, in front of everything the window shows, whatever other window lies over `target` on
    /// the screen, so that the box takes no keyboard focus of its own from the display; null when
    /// `target` is on no window (the box is then a window of its own).
    juce::Component* find_call_out_host(juce::Component& target);

    /// Closes the call-out box that holds `content` with `result`, the value `run_call_out` returns.
    /// Nothing happens when `content` is in no call-out box.
    void close_call_out(juce::Component& content, int result);
}
