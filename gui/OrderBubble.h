#pragma once
#include <functional>

#include <juce_gui_extra/juce_gui_extra.h>

// The short notices of the order editor and its tabs: a balloon on the desktop that points at a
// control, fades out after its time, goes at a mouse click and deletes itself.
namespace KV
{
    /// Shows `text` for `milliseconds` in a balloon pointing at `target`'s screen bounds. While a
    /// bubble recorder is set, the recorder gets the notice instead and nothing is shown.
    void show_order_bubble(juce::Component& target, const juce::String& text, int milliseconds = 10000);

    /// Deletes at once, without fading, every balloon still shown for `owner` or a component inside
    /// it; a window calls it as it goes, so that no balloon outlives what it points at.
    void delete_order_bubbles(juce::Component& owner);

    /// Takes every later notice in place of the balloon (tests and the probe program); an empty one
    /// shows balloons again. Returns the previous recorder.
    using BubbleRecorder = std::function<void(juce::Component& target, const juce::String& text)>;
    BubbleRecorder set_bubble_recorder(BubbleRecorder recorder);
}
