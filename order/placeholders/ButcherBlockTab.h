#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The b. blocks tab: the order's butcher blocks.
    class ButcherBlockTab : public PlaceholderTab
    {
    public:
        explicit ButcherBlockTab(OrderEditor& owner) : PlaceholderTab(owner, "b. blocks") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButcherBlockTab)
    };
}
