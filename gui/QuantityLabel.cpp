/*
 * Keeps the text of a number field and the number it stands for in step. Typed text goes through
 * read, which strips the unit suffix and applies the limits; validity, value, refusal and the
 * rewriting at focus loss build on it. A saved text is the exception: while it is shown,
 * default_number answers for it, so a loaded value keeps its precision and stays acceptable even
 * where the limits exclude it.
 */
#include "QuantityLabel.h"

#include <climits>
#include <cmath>

#include "FieldRules.h"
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
            const auto text = get_shown_text().toStdString();
            const std::string number_text = Vtl::trimmed(text).empty() ? std::string("0") : text;
            // A text that is no number stays as typed, for the user to mend: rewritten it would be taken.
            const auto number = read({}, number_text);
            // A saved text is left as it is, so that it still matches default_text and get_value
            // returns default_number: a saved "2.50" stays, while one typed over another value
            // becomes "2.5".
            const bool saved = default_text.trim().isNotEmpty() && juce::String(number_text).trim() == default_text.trim();
            std::string formatted = number_text;
            // With limits 1 to 10 an emptied field fails the reading: it shows a bare "0", without
            // the suffix, and is invalid unless "0" is the saved text.
            if (number && !saved)
                formatted = (decimals_allowed ? Vtl::toString(number.value)
                                              : std::to_string(static_cast<long long>(number.value)))
                            + suffix;
            if (formatted == text)
                set_text(juce::String(formatted + " "));
            set_text(juce::String(formatted));
        }
        EditLabel::focusLost(cause);
    }

    Vtl::TypedNumber<double> QuantityLabel::read(const std::string& name) const
    {
        return read(name, get_shown_text().toStdString());
    }

    Vtl::TypedNumber<double> QuantityLabel::read(const std::string& name, const std::string& shown) const
    {
        auto text = Vtl::trimmed(shown);
        // The field's own suffix, as it writes it, is no part of the number.
        const auto unit = Vtl::trimmed(suffix);
        // With the suffix " ea", "12 ea" leaves "12 " for the reader. A text that is the unit
        // alone is not cut.
        if (!unit.empty() && text.size() > unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0)
            text = text.substr(0, text.size() - unit.size());
        if (decimals_allowed)
        {
            auto number = Vtl::readDecimalNumber(name, text, lowest(), highest());
            // The second reading takes the uncut text, so that the refusal quotes what the user
            // sees, suffix included.
            if (!number)
                number.refusal = Vtl::readDecimalNumber(name, shown, lowest(), highest()).refusal;
            return number;
        }
        // Rounding inwards keeps fractional limits strict: 0.5 to 9.9 admits 1 to 9.
        const auto whole = Vtl::readWholeNumber(name, text, static_cast<long long>(std::ceil(lowest())),
                                                static_cast<long long>(std::floor(highest())));
        Vtl::TypedNumber<double> number;
        number.taken = whole.taken;
        number.value = static_cast<double>(whole.value);
        if (!whole)
            number.refusal = Vtl::readWholeNumber(name, shown, static_cast<long long>(std::ceil(lowest())),
                                                  static_cast<long long>(std::floor(highest())))
                                 .refusal;
        return number;
    }

    double QuantityLabel::lowest() const
    {
        return max_value <= min_value ? 0.0 : min_value;
    }

    double QuantityLabel::highest() const
    {
        if (max_value > min_value)
            return max_value;
        return decimals_allowed ? decimal_limit : static_cast<double>(Vtl::int_column_max);
    }

    bool QuantityLabel::is_valid()
    {
        return shows_saved_text() || read({}).taken;
    }

    std::string QuantityLabel::refusal(const std::string& name) const
    {
        if (shows_saved_text())
            return {};
        return read(name).refusal;
    }

    bool QuantityLabel::shows_saved_text() const
    {
        return get_shown_text().trim() == default_text.trim() && default_text.trim().isNotEmpty();
    }

    // The two overloads hand over to each other on opposite states of decimals_allowed, so a call
    // changes hands at most once. In a whole-number field 2.9 shows as 2, and the value must fit
    // an int.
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
        keep_saved(juce::String(Vtl::toString(value) + suffix), value);
        // While the field is without focus, this tells the listeners of the value; the text, now
        // the saved one, is not reformatted.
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
        keep_saved(juce::String(Vtl::toString(value) + suffix), value);
        focusLost(focusChangedDirectly);
    }

    // The text passes through the label silently, just to be read. A text such as "n/a" is saved
    // with the number 0 and counts as valid while it is shown.
    void QuantityLabel::set_default_text(const juce::String& text)
    {
        const auto shown = get_shown_text();
        setText(text, juce::dontSendNotification);
        const auto number = read({});
        setText(shown, juce::dontSendNotification);
        keep_saved(text, number ? number.value : 0.0);
    }

    void QuantityLabel::commit_text()
    {
        keep_saved(get_shown_text(), get_value());
        labelTextChanged(this);
    }

    void QuantityLabel::keep_saved(const juce::String& text, double value)
    {
        // The number first: the listeners told of the text read the value.
        default_number = value;
        // The qualified call is needed: the override in this class calls keep_saved and would
        // recurse.
        EditLabel::set_default_text(text);
    }

    double QuantityLabel::get_value()
    {
        if (shows_saved_text())
            return default_number;
        const auto number = read({});
        return number ? number.value : 0.0;
    }

    int QuantityLabel::get_int_value()
    {
        // Halves go away from zero, 2.5 to 3. The bounds are tested before the cast because
        // converting a double beyond the int range is undefined; 3e9 gives INT_MAX.
        const double value = std::round(get_value());
        if (value >= static_cast<double>(INT_MAX))
            return INT_MAX;
        if (value <= static_cast<double>(INT_MIN))
            return INT_MIN;
        return static_cast<int>(value);
    }

    void QuantityLabel::set_limits(double min, double max)
    {
        min_value = min;
        max_value = max;
        labelTextChanged(this);
    }

    void QuantityLabel::set_suffix(const std::string& text)
    {
        // The shown text is not rewritten: "5 ea" typed before a change to " %" no longer reads as
        // a number.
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

    // Neither the text nor the glow is touched here; the new kind counts from the next reading.
    void QuantityLabel::allow_decimals()
    {
        decimals_allowed = true;
    }

    void QuantityLabel::integers_only()
    {
        decimals_allowed = false;
    }
}
