#pragma once
#include "DTab.h"

namespace KV
{
    /// The tab "drawers": the order's drawer lines in one sub-tab per drawer shape.
    class DrawerTab : public DTab<DrawerRec, DrawerDetailRec>
    {
    public:
        explicit DrawerTab(OrderEditor& owner) : DTab(owner, "drawers") {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawerTab)
    };
}
