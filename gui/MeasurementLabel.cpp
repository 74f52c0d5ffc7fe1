#include "MeasurementLabel.h"

#include "KVLogging.h"
#include "VtlMeasurement.h"

namespace KV
{
    MeasurementLabel::MeasurementLabel() : EditLabel()
    {
        labelTextChanged(this);
    }

    MeasurementLabel::MeasurementLabel(double mm) : MeasurementLabel()
    {
        set_default_text(juce::String(format_value(mm)));
    }

    void MeasurementLabel::focusLost(FocusChangeType)
    {
        if (hasKeyboardFocus(true))
            return;

        std::string text = get_shown_text().toStdString();
        if (shortcuts_enabled)
        {
            KV_LOG_TRACE << "clearing all shortcuts from a measurement label containing \"" << text << "\"";
            shortcuts.clear();
            auto split = split_shortcuts(text);
            shortcuts = std::move(split.shortcuts);
            text = std::move(split.text);
        }

        const auto formatted = format_text(text);
        if (formatted == text)
            set_text(juce::String(formatted + " "));
        set_text(juce::String(formatted));
    }

    void MeasurementLabel::labelTextChanged(juce::Label*)
    {
        const auto shown = get_shown_text();
        const auto text = shown.toStdString();
        show_glow(measurement_glow(text, default_text.toStdString(), isEnabled(), Vtl::isMeasurement(text),
                                   is_within_limits()));
        update_background(shown);
    }

    bool MeasurementLabel::is_valid()
    {
        return is_valid(true);
    }

    double MeasurementLabel::get_value()
    {
        double mm = 0.0;
        Vtl::measurementToMm(get_shown_text().toStdString(), mm);
        return mm;
    }

    bool MeasurementLabel::is_mm_text()
    {
        return Vtl::isMmText(get_shown_text().toStdString());
    }

    bool MeasurementLabel::is_inches_text()
    {
        return Vtl::isInchesText(get_shown_text().toStdString());
    }

    bool MeasurementLabel::is_valid(bool check_limits)
    {
        if (!Vtl::isMeasurement(get_shown_text().toStdString()))
            return false;
        return !check_limits || is_within_limits();
    }

    bool MeasurementLabel::is_within_limits()
    {
        if ((min_mm == 0.0 && max_mm == 0.0) || max_mm < min_mm)
            return true;
        const double value = get_value();
        return min_mm <= value && value <= max_mm;
    }

    void MeasurementLabel::set_limits(double min, double max)
    {
        if (min > max || min < 0.0 || max < 0.0)
        {
            min_mm = 0.0;
            max_mm = 0.0;
        }
        else
        {
            min_mm = min;
            max_mm = max;
        }
        labelTextChanged(this);
    }

    LineField MeasurementLabel::line_field(const std::string& name)
    {
        LineField field;
        field.name = name;
        field.shown = get_shown_text().trim().toStdString();
        if (!(min_mm == 0.0 && max_mm == 0.0))
            field.limits = format_value(min_mm) + " to " + format_value(max_mm);
        const bool length = Vtl::isMeasurement(field.shown);
        field.blank = field.shown.empty() || (length && get_value() == 0.0);
        field.as_loaded = field.shown == default_text.trim().toStdString();
        field.valid = is_valid(true);
        field.unreadable = !length;
        return field;
    }
}
