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
    class SolidGroup;

    /// One line of solid parts: a quantity and a length, the codes typed after the length (spray and
    /// profiled edges, see apply_solid_shortcuts) and the summary of its custom details. The labels
    /// start at 0 as changes, so a new row shows them invalid until the user types. Message thread
    /// only.
    class SolidRow : public ProductRow
    {
    public:
        /// A row over a copy of `record` in `group`.
        SolidRow(OrderEditor& order, SolidGroup& group, const SolidRec& record);
        ~SolidRow() override;

        /// A quantity of 1 to 9999 and a length of 1 to 144 inches.
        bool is_complete() override;
        bool has_custom_details() const override { return record.has_detail; }
        /// A label's value goes to the record; codes typed after the length set the line's details
        /// (an unknown word is named in a bubble at the length); the tab is modified.
        void labelTextChanged(juce::Label* label) override;
        /// What a load gives a row: its labels hold the values as saved (not changed).
        void set_saved_values(int quantity, double length_mm);

        /// The line: quantity and length follow the labels; type and width are the group's.
        SolidRec record;

        NumericLabel quantity_label;
        MeasurementLabel length_label;

    protected:
        std::vector<TextLabel*> editable_labels() override { return {&quantity_label, &length_label}; }
        std::vector<std::string> build_summary() override;
        void edit_custom_details() override;
        void clear_custom_details() override { record.has_detail = false; }

    private:
        /// Applies the words typed after the length.
        void apply_shortcuts(const std::vector<std::string>& words);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidRow)
    };
}
