#include "QuantityLabel.h"

#include <cmath>

#include "VtlText.h"

namespace KV
{
    QuantityLabel::QuantityLabel(const juce::String& text)
        : EditLabel(text),
          decimals_allowed(text.contains("."))
    {
        labelTextChanged(this);
    }

    QuantityLabel::QuantityLabel() : EditLabel()
    {
        labelTextChanged(this);
    }

    void QuantityLabel::focusLost(FocusChangeType cause)
    {
        // While the window has lost the keyboard to another one, the editor keeps what was typed.
        if (!hasKeyboardFocus(true) && !editor_waits_for_window())
        {
            auto text = get_shown_text().toStdString();
            if (text.empty())
                text = "0";
            const auto formatted =
                (decimals_allowed ? Vtl::normalizeNumber(text) : Vtl::normalizeInteger(text)) + suffix;
            if (formatted == text)
                set_text(juce::String(formatted + " "));
            set_text(juce::String(formatted));
        }
        EditLabel::focusLost(cause);
    }

    bool QuantityLabel::is_valid()
    {
        const auto text = get_shown_text().toStdString();
        return Vtl::isNumber(text) && is_within_optional_limits(get_value(), min_value, max_value);
    }

    void QuantityLabel::set_value(double value)
    {
        if (!decimals_allowed)
            set_value(static_cast<int>(std::trunc(value)));
        else
            set_text(juce::String(Vtl::toString(value) + suffix));
    }

    void QuantityLabel::set_default_value(double value)
    {
        if (!decimals_allowed)
        {
            set_default_value(static_cast<int>(std::trunc(value)));
            return;
        }
        set_default_text(juce::String(Vtl::toString(value) + suffix));
        focusLost(focusChangedDirectly);
    }

    void QuantityLabel::set_value(int value)
    {
        if (decimals_allowed)
            set_value(static_cast<double>(value));
        else
            set_text(juce::String(Vtl::toString(value) + suffix));
    }

    void QuantityLabel::set_default_value(int value)
    {
        if (decimals_allowed)
        {
            set_default_value(static_cast<double>(value));
            return;
        }
        set_default_text(juce::String(Vtl::toString(value) + suffix));
        focusLost(focusChangedDirectly);
    }

    double QuantityLabel::get_value()
    {
        double value = 0.0;
        Vtl::toDouble(get_shown_text().toStdString(), value);
        return value;
    }

    int QuantityLabel::get_int_value()
    {
        int value = 0;
        Vtl::toInt(get_shown_text().toStdString(), value);
        return value;
    }

    void QuantityLabel::set_limits(double min, double max)
    {
        min_value = min;
        max_value = max;
        labelTextChanged(this);
    }

    void QuantityLabel::set_suffix(const std::string& text)
    {
        suffix = text;
        labelTextChanged(this);
    }

    bool QuantityLabel::allows_decimals()
    {
        return decimals_allowed;
    }

    bool QuantityLabel::is_integer_only()
    {
        return !decimals_allowed;
    }

    void QuantityLabel::allow_decimals()
    {
        decimals_allowed = true;
    }

    void QuantityLabel::integers_only()
    {
        decimals_allowed = false;
    }
}
