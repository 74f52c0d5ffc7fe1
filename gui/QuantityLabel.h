#pragma once
#include <string>

#include "EditLabel.h"
#include "VtlNumbers.h"

namespace KV
{
    /// The field of a number with optional decimals and a unit suffix (" %", " ea"): a whole number
    /// (Vtl::readWholeNumber) or, where decimals are allowed, a decimal number
    /// (Vtl::readDecimalNumber), the suffix aside, within the limits. When the focus leaves, a number
    /// is rewritten without needless zeros and followed by the suffix; any other text stays as typed,
    /// glows invalid and is refused by its form (refusal), never read as part of it.
    class QuantityLabel : public EditLabel
    {
    public:
        /// The largest decimal number a field takes without limits of its own.
        static constexpr double decimal_limit = 1e9;

        /// A field showing `text`; decimals are allowed exactly when the text contains ".".
        explicit QuantityLabel(const juce::String& text);
        /// An empty field that allows decimals.
        QuantityLabel();

        /// When the focus has left both the label and its editor, rewrites a number (an empty field
        /// counts as "0") and tells the listeners, also when nothing changed; then the appearance rule.
        void focusLost(FocusChangeType cause) override;
        /// The text is a number of the field's kind within the limits.
        bool is_valid() override;
        /// Integer-only: set_value(int) of the value cut toward zero; else its shortest decimal text
        /// and the suffix.
        void set_value(double value) override;
        /// The same as the saved text, then the focus-loss rewriting.
        void set_default_value(double value) override;
        /// Makes the text the saved one, its value the text read (0 when it is no number).
        void set_default_text(const juce::String& text) override;
        /// Makes the shown text the saved one, with the value get_value gives for it now.
        void commit_text() override;

        /// Decimals allowed: set_value(double); else the whole number and the suffix.
        virtual void set_value(int value);
        /// Decimals allowed: set_default_value(double); else the whole number and the suffix as the
        /// saved text, then the focus-loss rewriting.
        virtual void set_default_value(int value);
        /// The saved value exactly while the saved text is shown; else the shown number; 0 when the
        /// text is no number of the field's kind (is_valid tells).
        virtual double get_value();
        /// get_value rounded to a whole number (within the int range).
        virtual int get_int_value();
        /// Stores the limits (max <= min means the default ones: from 0 to the largest value of an
        /// integer column, or to a billion with decimals) and re-evaluates the glow.
        virtual void set_limits(double min, double max);
        virtual void set_suffix(const std::string& text);
        virtual bool allows_decimals();
        virtual bool is_integer_only();
        virtual void allow_decimals();
        virtual void integers_only();
        /// Why the form cannot take the field, named `name` ("The round corners \"2.5\" is not a
        /// whole number from 0 to 2147483647."); empty when the field holds a number it takes.
        virtual std::string refusal(const std::string& name) const;

    protected:
        /// The shown text read by the reader of the field's kind, named `name` in the refusal.
        Vtl::TypedNumber<double> read(const std::string& name) const;
        /// The same for `text` in place of the shown text.
        Vtl::TypedNumber<double> read(const std::string& name, const std::string& text) const;
        /// The limits in force: the set ones, or the default ones.
        double lowest() const;
        double highest() const;

        double min_value = 0.0;
        double max_value = 0.0;
        std::string suffix;
        bool decimals_allowed = true;
        /// The value the saved text stands for.
        double default_number = 0.0;

    private:
        /// Makes `text` the saved text and `value` its number, then shows the text.
        void keep_saved(const juce::String& text, double value);
        /// Whether the shown text is the saved one.
        bool shows_saved_text() const;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuantityLabel)
    };
}
