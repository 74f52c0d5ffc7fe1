#pragma once
#include "LabelPopup.h"

namespace KV
{
    /// The finish-type picker over kelvane.finish_types: twelve fixed groups ("ACR ", "CC ", "IPS ",
    /// "MLC ", "Natural", "Other", "Painted", "Prime", "S/S", "Stain", "Unfinish", "Varathane"), each
    /// finish type in the first group whose text occurs in its name, "Other" for the rest. Its menu has
    /// no "<none>", though it accepts the ids 0 and 1.
    class LabelFinishType : public LabelPopup
    {
    public:
        explicit LabelFinishType(std::uint64_t finish_type_id);

        /// Every group is listed (one without finish types cannot be opened); the group that holds the
        /// current finish type is ticked.
        juce::PopupMenu build_popup_menu() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelFinishType)
    };
}
