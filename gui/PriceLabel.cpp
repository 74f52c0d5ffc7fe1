#include "PriceLabel.h"

#include "VtlMoney.h"
#include "VtlText.h"

namespace KV
{
    PriceLabel::PriceLabel() : QuantityLabel(juce::String())
    {
        labelTextChanged(this);
    }

    void PriceLabel::focusLost(FocusChangeType)
    {
        // While the window has lost the keyboard to another one, the editor keeps what was typed.
        if (hasKeyboardFocus(true) || editor_waits_for_window())
            return;
        auto text = get_shown_text().toStdString();
        if (text.empty())
            text = "0";
        const auto formatted = Vtl::Money(text).to_string() + suffix;
        if (formatted == text)
            set_text(juce::String(formatted + " "));
        set_text(juce::String(formatted));
    }

    bool PriceLabel::is_valid()
    {
        return Vtl::Money::is_valid(get_shown_text().toStdString())
               && is_within_optional_limits(get_value(), min_value, max_value);
    }

    void PriceLabel::set_value(double value)
    {
        set_text(juce::String(Vtl::Money(value).to_string()));
    }

    void PriceLabel::set_default_value(double value)
    {
        set_default_text(juce::String(Vtl::Money(value).to_string()));
    }

    void PriceLabel::set_value(int value)
    {
        set_value(static_cast<double>(value));
    }

    void PriceLabel::set_default_value(int value)
    {
        set_default_value(static_cast<double>(value));
    }

    double PriceLabel::get_value()
    {
        return Vtl::roundToCents(Vtl::Money(get_shown_text().toStdString()).amount);
    }
}
