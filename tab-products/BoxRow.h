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
    class BoxGroup;

    /// One line of boxes: "Q:" quantity, "D:" depth and "W:" width, and the summary of its custom
    /// details against the tab's defaults. The labels start at 0 as changes, so a new row shows them
    /// invalid until the user types. Message thread only.
    class BoxRow : public ProductRow
    {
    public:
        /// A row over a copy of `record` in `group`.
        BoxRow(OrderEditor& order, BoxGroup& group, const BoxRec& record);
        ~BoxRow() override;

        /// Quantity, depth and width valid and the group's height above 1/4 inch.
        bool is_complete() override;
        bool has_custom_details() const override { return record.has_detail; }
        const RefusedTexts* refused_details() const override
        {
            return record.has_detail ? &record.detail.refused : nullptr;
        }
        std::vector<LineField> line_fields() override
        {
            return {quantity.line_field("quantity"), depth.line_field("depth"), width.line_field("width")};
        }
        std::vector<double> line_sizes() override { return {group_dimension(), record.depth_mm, record.width_mm}; }
        std::int32_t line_quantity() const override { return record.quantity; }
        std::string line_missing() override;
        /// A label's value goes to the record; the tab is modified.
        void labelTextChanged(juce::Label* label) override;
        /// What a load gives a row: its labels hold the values as saved (not changed).
        void set_saved_values(int quantity_value, double depth_mm, double width_mm);

        /// The line: quantity, depth and width follow the labels; the height is the group's.
        BoxRec record;

        juce::Label quantity_caption{"", "Q:"};
        NumericLabel quantity;
        juce::Label depth_caption{"", "D:"};
        MeasurementLabel depth;
        juce::Label width_caption{"", "W:"};
        MeasurementLabel width;

    protected:
        std::vector<TextLabel*> editable_labels() override { return {&quantity, &depth, &width}; }
        std::vector<std::string> build_summary() override;
        void edit_custom_details() override;
        void clear_custom_details() override { record.has_detail = false; }

    private:
        BoxGroup& box_group;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxRow)
    };
}
