#pragma once
#include <string>
#include <utility>

#include "PlaceholderTab.h"

namespace KV
{
    /// The status tab: the order's status and its barcode scans.
    class StatusTab : public PlaceholderTab
    {
    public:
        explicit StatusTab(OrderEditor& owner) : PlaceholderTab(owner, "status") {}

        /// The status shown and the status chosen to replace it (the shown one when none is chosen);
        /// both empty while the tab shows no status.
        std::pair<std::string, std::string> get_old_and_new_status() { return {}; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StatusTab)
    };
}
