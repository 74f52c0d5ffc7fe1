#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DetailFields.h"
#include "KVOrderRecords.h"
#include "QuantityLengthRow.h"

namespace KV
{
    class SolidGroup;

    /// One line of solid parts: a quantity and a length, the codes typed after the length (spray and
    /// profiled edges, see apply_solid_shortcuts) and the summary of its custom details. The labels
    /// start at 0 as changes, so a new row shows them invalid until the user types. Message thread
    /// only.
    class SolidRow : public QuantityLengthRow<SolidRec>
    {
    public:
        /// A row over a copy of `record` in `group`.
        SolidRow(OrderEditor& order, SolidGroup& group, const SolidRec& record);
        const RefusedTexts* refused_details() const override
        {
            return record.has_detail ? &record.detail.refused : nullptr;
        }

    protected:
        std::vector<std::string> build_summary() override;
        void edit_custom_details() override;
        /// Codes typed after the length set the line's details (an unknown word is named in a bubble
        /// at the length).
        void apply_shortcuts(const std::vector<std::string>& words) override;
        bool knows_shortcut(const std::string& word) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidRow)
    };
}
