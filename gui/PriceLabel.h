#pragma once
#include "QuantityLabel.h"

namespace KV
{
    /// The field of a money amount: any text the money type reads is accepted, and when the focus
    /// leaves it is rewritten as money text ("$1,234.50") followed by the suffix. A whole-number amount
    /// is money too: it is saved and shown as money text, so a freshly loaded field never glows.
    class PriceLabel : public QuantityLabel
    {
    public:
        PriceLabel();

        /// When the focus has left both the label and its editor, rewrites the amount (an empty or
        /// unreadable field becomes "$0.00") and tells the listeners, also when nothing changed.
        void focusLost(FocusChangeType cause) override;
        /// Money text, within the limits when max > min.
        bool is_valid() override;
        /// Shows the amount as money text, without the suffix.
        void set_value(double value) override;
        /// Makes the amount's money text the saved and shown text, without the suffix.
        void set_default_value(double value) override;
        /// The shown amount rounded to cents; 0 when it does not read as money.
        double get_value() override;

        /// The same for a whole-number amount.
        void set_value(int value) override;
        void set_default_value(int value) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PriceLabel)
    };
}
