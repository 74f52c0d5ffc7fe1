#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The dtdb cut-list tab: parts of the saved order's dovetail drawer boxes.
    class BoxCutlistTab : public PlaceholderTab
    {
    public:
        explicit BoxCutlistTab(OrderEditor& owner) : PlaceholderTab(owner, "dtdb cl") {}

        /// Whether the tab holds at least one row; never in this build.
        bool has_rows() const { return false; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxCutlistTab)
    };
}
