#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The wood tab: wood type, finish type and finish details.
    class WoodTab : public PlaceholderTab
    {
    public:
        explicit WoodTab(OrderEditor& owner) : PlaceholderTab(owner, "wood") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WoodTab)
    };
}
