#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The status tab: the order's status and its barcode scans.
    class StatusTab : public PlaceholderTab
    {
    public:
        explicit StatusTab(OrderEditor& owner) : PlaceholderTab(owner, "status") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StatusTab)
    };
}
