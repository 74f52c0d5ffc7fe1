#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The order tab: invoice number, cloning and linked orders.
    class OrderTab : public PlaceholderTab
    {
    public:
        explicit OrderTab(OrderEditor& owner) : PlaceholderTab(owner, "order") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrderTab)
    };
}
