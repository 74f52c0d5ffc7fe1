#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The customer tab: customer, purchase order, shipping and the order's length display.
    class CustomerTab : public PlaceholderTab
    {
    public:
        explicit CustomerTab(OrderEditor& owner) : PlaceholderTab(owner, "customer") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomerTab)
    };
}
