#pragma once
#include <string>

#include "EditLabel.h"
#include "KVLineCheck.h"
#include "VtlNumbers.h"

namespace KV
{
    /// The field of a whole number such as a piece count, read by Vtl::readWholeNumber: only the digits
    /// 0 to 9 are accepted, within the limits, 0 and 9999 unless set otherwise.
    class NumericLabel : public EditLabel
    {
    public:
        NumericLabel();

        /// Digits only and within the limits.
        bool is_valid() override;
        /// The generic appearance rule with the trimmed text compared with the saved one.
        void update_appearance() override;
        /// The appearance rule only (no touch).
        void labelTextChanged(juce::Label* label) override;

        /// The trimmed shown text read as a whole number within the limits; 0 for any other text
        /// (is_valid tells).
        virtual int get_value();
        /// Shows the number, telling the listeners.
        virtual void set_value(int value);
        /// Makes the number the saved and shown text.
        virtual void set_default_value(int value);
        /// The text without surrounding white space; the editor's contents when asked and open.
        virtual juce::String get_trimmed_text(bool editor_contents);
        /// Stores the limits as given and re-evaluates the glow.
        virtual void set_limits(int min, int max);
        /// The field as a line's check reads it, named `name`, its limits written "1 to 9999".
        virtual LineField line_field(const std::string& name);

    protected:
        /// The trimmed shown text read as a whole number within the limits, `name` in the refusal.
        Vtl::TypedNumber<long long> read(const std::string& name);

        int min_value = 0;
        int max_value = 9999;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NumericLabel)
    };
}
