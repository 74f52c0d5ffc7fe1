#pragma once
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "KVLookAndFeel.h"
#include "MeasurementLabel.h"
#include "NumericLabel.h"
#include "PlaceChildren.h"
#include "ProductGroup.h"
#include "ProductRow.h"

namespace KV
{
    /// A row of parts whose width and type are the group's: a quantity and a length over a copy of the
    /// product's record `Rec` (its quantity, length_mm and has_detail), with words typed after the
    /// length handed to the product. The labels start at 0 as changes, so a new row shows them invalid
    /// until the user types. Message thread only.
    template <typename Rec>
    class QuantityLengthRow : public ProductRow
    {
    public:
        /// A row of `width` pixels over a copy of `line` in `owner`.
        QuantityLengthRow(OrderEditor& order_editor, ProductGroup& owner, int width, const Rec& line)
            : ProductRow(order_editor, owner, width), record(line)
        {
            quantity_label.set_limits(1, 9999);
            length_label.set_limits(part_length_range.min_mm, part_length_range.max_mm);
            length_label.shortcuts_enabled = true;
            length_label.known_shortcut = [this](const std::string& word) { return knows_shortcut(word); };
            // The first texts are changes below the limits, so that the new row shows what it still needs.
            quantity_label.set_value(0);
            length_label.set_value(0.0);

            const std::string quantity_place = "5, 0, parent.width / 3, top + " + std::to_string(row_height);
            place_children(*this, {
                {quantity_label, "quantity", quantity_place.c_str(), "Quantity."},
                {length_label, "length", "quantity.right + 5, quantity.top, parent.width - 15, quantity.bottom",
                 "Length."},
            });
            listen_to_labels();
        }

        ~QuantityLengthRow() override
        {
            for (auto* label : editable_labels())
                label->removeListener(this);
        }

        /// A quantity of 1 to 9999 and a length of 1 to 144 inches.
        bool is_complete() override { return quantity_label.is_valid() && length_label.is_valid(true); }
        bool has_custom_details() const override { return record.has_detail; }
        std::vector<LineField> line_fields() override
        {
            return {quantity_label.line_field("quantity"), length_label.line_field("length")};
        }
        std::vector<double> line_sizes() override { return {group_dimension(), record.length_mm}; }
        std::int32_t line_quantity() const override { return record.quantity; }

        /// The quantity or the length goes to the record; words typed after the length go to
        /// apply_shortcuts, after which the summary is rebuilt and the group laid out; the tab is
        /// modified.
        void labelTextChanged(juce::Label* label) override
        {
            if (label == &quantity_label)
            {
                record.quantity = quantity_label.get_value();
                mark_modified();
                return;
            }
            if (label != &length_label)
                return;
            record.length_mm = length_label.get_value();
            // The label may tell its listeners more than once for one focus loss; the words it took off
            // are applied once, so that an unknown word is named once.
            if (!length_label.shortcuts.empty())
            {
                const std::vector<std::string> words = std::move(length_label.shortcuts);
                length_label.shortcuts.clear();
                apply_shortcuts(words);
                // The codes change the summary lines, and with them the row's height.
                update_summary();
                group.layout_rows();
            }
            mark_modified();
        }

        /// What a load gives a row: its labels hold the values as saved (not changed).
        void set_saved_values(int quantity, double length_mm)
        {
            quantity_label.set_default_value(quantity);
            length_label.set_default_value(length_mm);
            record.quantity = quantity;
            record.length_mm = length_mm;
        }

        /// The line: quantity and length follow the labels; the width and type are the group's.
        Rec record;

        NumericLabel quantity_label;
        MeasurementLabel length_label;

    protected:
        std::vector<TextLabel*> editable_labels() override { return {&quantity_label, &length_label}; }
        void clear_custom_details() override { record.has_detail = false; }
        /// The words typed after the length (never empty): the product sets the line's details from
        /// them and names an unknown word in a bubble at the length. The row then updates its summary
        /// and the group lays its rows out again.
        virtual void apply_shortcuts(const std::vector<std::string>& words) = 0;
        /// Whether apply_shortcuts knows the word: a length followed by any other word stays whole,
        /// and is refused.
        virtual bool knows_shortcut(const std::string& word) = 0;
    };
}
