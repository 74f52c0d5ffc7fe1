#pragma once
#include "LabelPopup.h"

namespace KV
{
    /// The miscellaneous-item picker over kelvane.misc_items, its menu built from the lookup caches:
    /// one menu per item category, the items in name order. Two items of the same name are listed
    /// once, as the one with the lower id. Its menu has no "<none>", though it accepts the ids 0 and 1.
    class LabelMiscItem : public LabelPopup
    {
    public:
        explicit LabelMiscItem(std::uint64_t misc_item_id);

        /// Every cached category is listed in name order (one without items cannot be opened); items
        /// of a category that is not cached go into a menu with an empty name. The category that holds
        /// the current item is ticked.
        juce::PopupMenu build_popup_menu() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelMiscItem)
    };
}
