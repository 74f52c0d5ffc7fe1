#pragma once
#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "EdgeSet.h"

namespace KV
{
    /// The six toggle buttons of one edge set ("none", "all", "1L", "2L", "1W", "2W") on a parent
    /// component, kept consistent by an `EdgeSet`. The detail editor that owns them listens to the
    /// buttons and hands every click to `clicked`. Message thread only.
    class EdgeSetToggles
    {
    public:
        /// Makes the buttons (named and captioned by their texts, component ids "A" to "F" in toggle
        /// order), adds them to `parent` and attaches `listener`; all start off.
        EdgeSetToggles(juce::Component& parent, juce::Button::Listener& listener);
        ~EdgeSetToggles();

        /// Places the set in the parent's rows from `top`: "none" and "all" a full row each, then "1L"
        /// and "2L", then "1W" and "2W" in the left and right halves; rows 20 high and 5 apart, 10
        /// pixels in from both sides. Gives the bottom of the last row.
        int place(int top, int parent_width);

        /// Whether `button` is one of this set's buttons.
        bool owns(const juce::Button* button) const;

        /// A click of one of the set's buttons, whose state the button has already flipped: applies
        /// the rules, shows the result silently and queues the click the rules ask for ("all" after
        /// "none" went off, "none" after "all" went off) as a click of its own. Gives the toggle,
        /// or nothing for a button of another set.
        std::optional<EdgeToggle> clicked(const juce::Button* button);

        /// Shows a record's counts silently (`EdgeSet::with_counts`).
        void show_counts(int long_count, int wide_count);

        int long_count() const { return set.long_count(); }
        int wide_count() const { return set.wide_count(); }
        const EdgeSet& state() const { return set; }
        juce::ToggleButton& button(EdgeToggle toggle) { return *buttons[static_cast<std::size_t>(toggle)]; }

    private:
        void show();

        juce::Button::Listener& listener;
        std::array<std::unique_ptr<juce::ToggleButton>, 6> buttons;
        EdgeSet set;

        JUCE_DECLARE_NON_COPYABLE(EdgeSetToggles)
    };
}
