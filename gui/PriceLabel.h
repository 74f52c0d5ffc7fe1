#pragma once
#include <string>
#include <vector>

#include "QuantityLabel.h"

namespace KV
{
    /// The field of a money amount: a text that is an amount as a whole (Vtl::Money::read_typed) is
    /// accepted, and when the focus leaves it is rewritten as money text ("$1,234.50") followed by the
    /// suffix; any other text stays as typed and glows invalid, and its form refuses it (refusal). A
    /// whole-number amount is money too: it is saved and shown as money text, so a freshly loaded
    /// field never glows.
    class PriceLabel : public QuantityLabel
    {
    public:
        PriceLabel();

        /// When the focus has left both the label and its editor, rewrites the amount (an empty field
        /// becomes "$0.00", a text that is no amount stays as typed) and tells the listeners, also when
        /// nothing changed.
        void focusLost(FocusChangeType cause) override;
        /// An amount, within the limits when max > min.
        bool is_valid() override;
        /// The empty text (an amount of $0.00) or an amount.
        bool holds_amount() const;
        /// Why the form cannot take the field, named `name`: "The cost \"12abc\" is not an amount. …"
        /// while it holds text that is no amount; empty when it holds an amount or nothing.
        std::string refusal(const std::string& name) const override;
        /// Shows the amount as money text, without the suffix.
        void set_value(double value) override;
        /// Makes the amount's money text the saved and shown text, without the suffix.
        void set_default_value(double value) override;
        /// The shown amount in cents; 0 when it is empty or no amount.
        double get_value() override;

        /// The same for a whole-number amount.
        void set_value(int value) override;
        void set_default_value(int value) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PriceLabel)
    };

    /// The refusals of the number and amount fields of a form (each with its caption), one a line;
    /// empty when every field holds what it takes.
    std::string field_refusals(const std::vector<std::pair<std::string, const QuantityLabel*>>& fields);
}
