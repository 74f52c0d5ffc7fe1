#include "NumericLabel.h"

#include "FieldRules.h"

namespace KV
{
    NumericLabel::NumericLabel() : EditLabel()
    {
        update_appearance();
    }

    bool NumericLabel::is_valid()
    {
        if (!is_digits_only(get_trimmed_text(true).toStdString()))
            return false;
        const int value = get_value();
        return min_value <= value && value <= max_value;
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
        return get_trimmed_text(true).getIntValue();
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
        field.blank = field.shown.empty() || (number && get_value() == 0);
        field.as_loaded = field.shown == default_text.trim().toStdString();
        field.valid = is_valid();
        field.unreadable = !number;
        return field;
    }
}
