/*
 * Turns typed text into money text and back for the amount fields of a form. The shown text is the
 * one source of the amount: validity, refusal and value each read it afresh through
 * Vtl::Money::read_typed. Amounts set from code are written as money text too, and field_refusals
 * gathers what the fields of a form object to.
 */
#include "PriceLabel.h"

#include "VtlMoney.h"
#include "VtlText.h"

namespace KV
{
    // While the base constructors run, virtual calls do not reach this class, so the text is
    // evaluated again here.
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
        // A text that is no amount stays as typed, for the user to mend: rewritten it would be taken.
        Vtl::Money amount;
        const auto formatted = Vtl::Money::read_typed(text, amount) ? amount.to_string() + suffix : text;
        // The extra space makes the next set_text a change even when the text already had its
        // final form, such as "$0.00".
        if (formatted == text)
            set_text(juce::String(formatted + " "));
        set_text(juce::String(formatted));
    }

    bool PriceLabel::is_valid()
    {
        Vtl::Money amount;
        return Vtl::Money::read_typed(get_shown_text().toStdString(), amount)
               && is_within_optional_limits(amount.amount, min_value, max_value);
    }

    bool PriceLabel::holds_amount() const
    {
        const auto text = get_shown_text().trim().toStdString();
        Vtl::Money amount;
        return text.empty() || Vtl::Money::read_typed(text, amount);
    }

    std::string PriceLabel::refusal(const std::string& name) const
    {
        // The limits play no part here: an amount outside them fails is_valid but gives no
        // refusal.
        if (holds_amount())
            return {};
        return Vtl::notAnAmountText(name, get_shown_text().toStdString());
    }

    std::string field_refusals(const std::vector<std::pair<std::string, const QuantityLabel*>>& fields)
    {
        std::string text;
        for (const auto& [name, field] : fields)
        {
            const auto refused = field->refusal(name);
            if (!refused.empty())
                text += (text.empty() ? "" : "\n") + refused;
        }
        return text;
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
        // The cast selects the double overload; without it this method would call itself without
        // end.
        set_value(static_cast<double>(value));
    }

    void PriceLabel::set_default_value(int value)
    {
        set_default_value(static_cast<double>(value));
    }

    double PriceLabel::get_value()
    {
        Vtl::Money amount;
        Vtl::Money::read_typed(get_shown_text().toStdString(), amount);
        return amount.amount;
    }
}
