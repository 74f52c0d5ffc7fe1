#pragma once
#include "PlaceholderTab.h"
#include "ScheduleContent.h"

namespace KV
{
    /// The misc tab: the order's miscellaneous items.
    class MiscTab : public PlaceholderTab, public ScheduleContent
    {
    public:
        explicit MiscTab(OrderEditor& owner) : PlaceholderTab(owner, "misc") {}

        /// Whether the tab holds at least one item; never in this build.
        bool has_items() const { return false; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiscTab)
    };
}
