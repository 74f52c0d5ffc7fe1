#pragma once
#include "PlaceholderTab.h"

namespace KV
{
    /// The doors tab: the order's door lines in one sub-tab per shape.
    class DoorTab : public PlaceholderTab
    {
    public:
        explicit DoorTab(OrderEditor& owner) : PlaceholderTab(owner, "doors") {}

        /// The notebook of shape sub-tabs; null while the tab holds none.
        TabbedComponent2* get_shape_notebook() { return nullptr; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DoorTab)
    };
}
