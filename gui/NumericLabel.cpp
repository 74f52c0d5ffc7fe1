/*
 * Reads the trimmed text as a whole number through one function, read, on which validity, value
 * and glow all depend, so they cannot disagree about a text. The limits take part in that reading,
 * so changing them can change the verdict on text already shown.
 */
#include "NumericLabel.h"

#include "FieldRules.h"

namespace KV
{
    NumericLabel::NumericLabel() : EditLabel()
    {
        update_appearance();
    }

    Vtl::TypedNumber<long long> NumericLabel::read(const std::string& name)
    {
        return Vtl::readWholeNumber(name, get_trimmed_text(true).toStdString(), min_value, max_value);
    }

    bool NumericLabel::is_valid()
    {
        // The name serves only the wording of a refusal, which is not used here.
        return read({}).taken;
    }

    void NumericLabel::update_appearance()
    {
        const auto trimmed = get_trimmed_text(true);
        show_glow(label_glow(trimmed.toStdString(), default_text.toStdString(), is_valid()));
        update_background(trimmed);
    }

    void NumericLabel::labelTextChanged(juce::Label*)
    {
        update_appearance();
    }

    int NumericLabel::get_value()
    {
        // Past the limits the text is refused whole: no part of it is a value.
        const auto number = read({});
        // The cast loses nothing: a number that is taken lies between two limits that are ints
        // themselves.
        return number ? static_cast<int>(number.value) : 0;
    }

    void NumericLabel::set_value(int value)
    {
        set_text(juce::String(value));
    }

    void NumericLabel::set_default_value(int value)
    {
        set_default_text(juce::String(value));
    }

    juce::String NumericLabel::get_trimmed_text(bool editor_contents)
    {
        return getText(editor_contents).trim();
    }

    void NumericLabel::set_limits(int min, int max)
    {
        min_value = min;
        max_value = max;
        update_appearance();
    }

    LineField NumericLabel::line_field(const std::string& name)
    {
        LineField field;
        field.name = name;
        field.shown = get_trimmed_text(true).toStdString();
        field.limits = std::to_string(min_value) + " to " + std::to_string(max_value);
        const bool number = !field.shown.empty() && is_digits_only(field.shown);
        // "0" and "000" count as blank just as an empty field does; "010" does not.
        field.blank = field.shown.empty() || (number && field.shown.find_first_not_of('0') == std::string::npos);
        field.as_loaded = field.shown == default_text.trim().toStdString();
        field.valid = is_valid();
        // With the limits 0 to 9999, "12000" is readable but not valid, while "12a" is neither, so
        // the line's check can tell a wrong range from wrong text.
        field.unreadable = !number;
        return field;
    }
}
