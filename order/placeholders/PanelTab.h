#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The panel cut-list tab: panels of the saved order.
    class PanelTab : public PlaceholderTab
    {
    public:
        explicit PanelTab(OrderEditor& owner) : PlaceholderTab(owner, "panel cl") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PanelTab)
    };
}
