#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The dtdb tab: the order's dovetail drawer boxes.
    class BoxTab : public PlaceholderTab
    {
    public:
        explicit BoxTab(OrderEditor& owner) : PlaceholderTab(owner, "dtdb") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxTab)
    };
}
