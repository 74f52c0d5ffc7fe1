#pragma once
#include <string>

#include "EditLabel.h"

namespace KV
{
    /// The field of a number with optional decimals and a unit suffix (" %", " ea"). When the focus
    /// leaves, the number is rewritten without needless zeros (or rounded to a whole number when
    /// decimals are not allowed) followed by the suffix.
    class QuantityLabel : public EditLabel
    {
    public:
        /// A field showing `text`; decimals are allowed exactly when the text contains ".".
        explicit QuantityLabel(const juce::String& text);
        /// An empty field that allows decimals.
        QuantityLabel();

        /// When the focus has left both the label and its editor, rewrites the number (an empty field
        /// counts as "0") and tells the listeners, also when nothing changed; then the appearance rule.
        void focusLost(FocusChangeType cause) override;
        /// A number, within the limits when max > min.
        bool is_valid() override;
        /// Integer-only: set_value(int) of the value cut toward zero; else its shortest decimal text
        /// and the suffix.
        void set_value(double value) override;
        /// The same as the saved text, then the focus-loss rewriting.
        void set_default_value(double value) override;

        /// Decimals allowed: set_value(double); else the whole number and the suffix.
        virtual void set_value(int value);
        /// Decimals allowed: set_default_value(double); else the whole number and the suffix as the
        /// saved text, then the focus-loss rewriting.
        virtual void set_default_value(int value);
        /// The shown number; 0 when it does not parse.
        virtual double get_value();
        /// The shown number rounded to a whole number.
        virtual int get_int_value();
        /// Stores the limits as given (max <= min means none) and re-evaluates the glow.
        virtual void set_limits(double min, double max);
        virtual void set_suffix(const std::string& text);
        virtual bool allows_decimals();
        virtual bool is_integer_only();
        virtual void allow_decimals();
        virtual void integers_only();

    protected:
        double min_value = 0.0;
        double max_value = 0.0;
        std::string suffix;
        bool decimals_allowed = true;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuantityLabel)
    };
}
