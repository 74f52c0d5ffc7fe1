#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The solid tab: the order's solid-wood parts.
    class SolidTab : public PlaceholderTab
    {
    public:
        explicit SolidTab(OrderEditor& owner) : PlaceholderTab(owner, "solid") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidTab)
    };
}
