#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The schedule tab: the order's production plan and ship date.
    class ScheduleTab : public PlaceholderTab
    {
    public:
        explicit ScheduleTab(OrderEditor& owner) : PlaceholderTab(owner, "schedule") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScheduleTab)
    };
}
