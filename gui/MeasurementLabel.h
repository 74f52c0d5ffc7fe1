#pragma once
#include <string>
#include <vector>

#include "EditLabel.h"
#include "KVLineCheck.h"

namespace KV
{
    /// The field of a length. Any length text the utility library reads is accepted; when the focus
    /// leaves, the text is rewritten in the order's display mode. A length in millimetres glows cyan
    /// whether changed or not; a changed length in inches glows green; text that is no length, or a
    /// length outside the limits, glows red.
    ///
    /// With shortcuts_enabled, words typed after the length ("12 1/2 TN") are taken off when the focus
    /// leaves and kept in `shortcuts` for the row to interpret.
    class MeasurementLabel : public EditLabel
    {
    public:
        /// An empty field without limits.
        MeasurementLabel();
        /// The same, saved and showing the length formatted by format_value.
        explicit MeasurementLabel(double mm);

        /// When the focus has left both the label and its editor: takes the shortcuts off (when
        /// enabled), rewrites the length in the order's display mode and tells the listeners, also when
        /// nothing changed.
        void focusLost(FocusChangeType cause) override;
        /// The measurement appearance rule (without touch).
        void labelTextChanged(juce::Label* label) override;
        /// is_valid(true).
        bool is_valid() override;

        /// The shown length in millimetres; 0 when it does not parse.
        virtual double get_value();
        /// The shown text ends in " mm" (trimmed, at least 4 characters).
        virtual bool is_mm_text();
        /// The shown text ends in the inch mark (trimmed, at least 2 characters).
        virtual bool is_inches_text();
        /// The shown text is a length and, when asked, within the limits.
        virtual bool is_valid(bool check_limits);
        /// True without limits (both 0, or max below min), else min <= get_value() <= max.
        virtual bool is_within_limits();
        /// Stores the limits in millimetres; min > max or a negative limit removes both. Re-evaluates
        /// the glow.
        virtual void set_limits(double min, double max);
        /// The field as a line's check reads it, named `name`, its limits written as the order shows
        /// lengths ("1\" to 144\"").
        virtual LineField line_field(const std::string& name);

        /// Set by the rows that interpret shortcut words.
        bool shortcuts_enabled = false;
        /// The words taken off the end of the text at the last focus loss, in typed order.
        std::vector<std::string> shortcuts;

    protected:
        double min_mm = 0.0;
        double max_mm = 0.0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MeasurementLabel)
    };
}
