#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The history tab: the order's history rows.
    class HistoryTab : public PlaceholderTab
    {
    public:
        explicit HistoryTab(OrderEditor& owner) : PlaceholderTab(owner, "history") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HistoryTab)
    };
}
