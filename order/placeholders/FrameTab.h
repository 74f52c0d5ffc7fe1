#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The frame cut-list tab: rails and stiles of the saved order.
    class FrameTab : public PlaceholderTab
    {
    public:
        explicit FrameTab(OrderEditor& owner) : PlaceholderTab(owner, "frame cl") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FrameTab)
    };
}
