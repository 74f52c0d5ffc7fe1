#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The plywood tab: the order's plywood parts.
    class PlywoodTab : public PlaceholderTab
    {
    public:
        explicit PlywoodTab(OrderEditor& owner) : PlaceholderTab(owner, "plywood") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodTab)
    };
}
