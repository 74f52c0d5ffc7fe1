#pragma once
#include "DTab.h"

namespace KV
{
    /// The tab "doors": the order's door lines in one sub-tab per door shape.
    class DoorTab : public DTab<DoorRec, DoorDetailRec>
    {
    public:
        explicit DoorTab(OrderEditor& owner) : DTab(owner, "doors") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DoorTab)
    };
}
