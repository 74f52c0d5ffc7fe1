#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The misc tab: the order's miscellaneous items.
    class MiscTab : public PlaceholderTab
    {
    public:
        explicit MiscTab(OrderEditor& owner) : PlaceholderTab(owner, "misc") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiscTab)
    };
}
