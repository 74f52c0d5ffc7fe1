#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The drawers tab: the order's drawer lines in one sub-tab per shape.
    class DrawerTab : public PlaceholderTab
    {
    public:
        explicit DrawerTab(OrderEditor& owner) : PlaceholderTab(owner, "drawers") {}

        /// The notebook of shape sub-tabs; null while the tab holds none.
        TabbedComponent2* get_shape_notebook() { return nullptr; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawerTab)
    };
}
