#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The profile tab: outside, frame and panel profiles and mouldings.
    class ProfileTab : public PlaceholderTab
    {
    public:
        explicit ProfileTab(OrderEditor& owner) : PlaceholderTab(owner, "profile") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProfileTab)
    };
}
