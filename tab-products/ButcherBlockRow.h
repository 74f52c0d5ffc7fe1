#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "DetailFields.h"
#include "KVOrderRecords.h"
#include "MeasurementLabel.h"
#include "NumericLabel.h"
#include "ProductRow.h"

namespace KV
{
    class ButcherBlockGroup;

    /// One line of butcher blocks: "Q:" quantity and "L:" length, and the summary of its custom
    /// details. The labels start at 0 as changes, so a new row shows them invalid until the user
    /// types. Message thread only.
    class ButcherBlockRow : public ProductRow
    {
    public:
        /// A row over a copy of `record` in `group`.
        ButcherBlockRow(OrderEditor& order, ButcherBlockGroup& group, const ButcherBlockRec& record);
        ~ButcherBlockRow() override;

        /// Quantity from 1 to 9999 and length from 1 to 600 inches; the group's width is not looked at.
        bool is_complete() override;
        bool has_custom_details() const override { return record.has_detail; }
        const RefusedTexts* refused_details() const override
        {
            return record.has_detail ? &record.detail.refused : nullptr;
        }
        std::vector<LineField> line_fields() override
        {
            return {quantity.line_field("quantity"), length.line_field("length")};
        }
        std::vector<double> line_sizes() override { return {group_dimension(), record.length_mm}; }
        std::int32_t line_quantity() const override { return record.quantity; }
        /// A label's value goes to the record; the tab is modified.
        void labelTextChanged(juce::Label* label) override;
        /// What a load gives a row: its labels hold the values as saved (not changed).
        void set_saved_values(int quantity_value, double length_mm);

        /// The line: quantity and length follow the labels; the width is the one it was made or
        /// loaded with.
        ButcherBlockRec record;

        juce::Label quantity_caption{"", "Q:"};
        NumericLabel quantity;
        juce::Label length_caption{"", "L:"};
        MeasurementLabel length;

    protected:
        std::vector<TextLabel*> editable_labels() override { return {&quantity, &length}; }
        std::vector<std::string> build_summary() override;
        void edit_custom_details() override;
        void clear_custom_details() override { record.has_detail = false; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ButcherBlockRow)
    };
}
