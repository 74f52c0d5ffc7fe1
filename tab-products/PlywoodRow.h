#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVOrderRecords.h"
#include "MeasurementLabel.h"
#include "NumericLabel.h"
#include "ProductRow.h"

namespace KV
{
    class PlywoodGroup;

    /// One line of plywood parts: a quantity and a length (the width and type are the group's), with
    /// the codes typed after the length (tape and spray) and the summary of its custom details against
    /// the tab's Tape and Spray. The labels start at 0 as changes, so a new row shows them invalid
    /// until the user types. Message thread only.
    class PlywoodRow : public ProductRow
    {
    public:
        /// A row over a copy of `record` in `group`.
        PlywoodRow(OrderEditor& order, PlywoodGroup& group, const PlywoodRec& record);
        ~PlywoodRow() override;

        /// Quantity and length valid and within their limits.
        bool is_complete() override;
        bool has_custom_details() const override { return record.has_detail; }
        /// The quantity or the length goes to the record; codes typed after the length set the tape and
        /// spray of the line's custom details (an unknown word shows a bubble); the tab is modified.
        void labelTextChanged(juce::Label* label) override;
        /// What a load gives a row: its labels hold the values as saved (not changed).
        void set_saved_values(int quantity, double length_mm);

        /// The line: quantity and length follow the labels; the width and type are the group's.
        PlywoodRec record;

        NumericLabel quantity_label;
        MeasurementLabel length_label;

    protected:
        std::vector<TextLabel*> editable_labels() override { return {&quantity_label, &length_label}; }
        std::vector<std::string> build_summary() override;
        void edit_custom_details() override;
        void clear_custom_details() override { record.has_detail = false; }

    private:
        PlywoodGroup& plywood_group;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodRow)
    };
}
