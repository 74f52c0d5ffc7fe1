#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVOrderRecords.h"
#include "QuantityLengthRow.h"

namespace KV
{
    class PlywoodGroup;

    /// One line of plywood parts: a quantity and a length (the width and type are the group's), with
    /// the codes typed after the length (tape and spray) and the summary of its custom details against
    /// the tab's Tape and Spray. The labels start at 0 as changes, so a new row shows them invalid
    /// until the user types. Message thread only.
    class PlywoodRow : public QuantityLengthRow<PlywoodRec>
    {
    public:
        /// A row over a copy of `record` in `group`.
        PlywoodRow(OrderEditor& order, PlywoodGroup& group, const PlywoodRec& record);

    protected:
        std::vector<std::string> build_summary() override;
        void edit_custom_details() override;
        /// Codes typed after the length set the tape and spray of the line's custom details (an
        /// unknown word shows a bubble).
        void apply_shortcuts(const std::vector<std::string>& words) override;
        bool knows_shortcut(const std::string& word) override;

    private:
        PlywoodGroup& plywood_group;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodRow)
    };
}
