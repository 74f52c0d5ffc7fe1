/*
 * Keeps a length as two things side by side, the text shown and the saved millimetres, and decides
 * which of them counts. While the shown text matches the saved one, the value comes from the
 * stored number; otherwise the text is parsed on each request. Validity, limits, glow and refusals
 * all rest on that choice. Losing the focus is the point where typed text is split from its codes
 * and rewritten.
 */
#include "MeasurementLabel.h"

#include <algorithm>

#include "KVLogging.h"
#include "VtlMeasurement.h"
#include "VtlText.h"

namespace KV
{
    MeasurementLabel::MeasurementLabel() : EditLabel()
    {
        // Inside a constructor this reaches this class's own version, even when a derived field is
        // being built.
        labelTextChanged(this);
    }

    MeasurementLabel::MeasurementLabel(double mm) : MeasurementLabel()
    {
        set_default_value(mm);
    }

    void MeasurementLabel::focusLost(FocusChangeType)
    {
        // Asking with true counts the editor, a child of the label, so moving from the label into
        // its editor is not a loss of focus.
        if (hasKeyboardFocus(true))
            return;
        // The window lost the keyboard to another one: rewriting the text would close the editor, and
        // the keys typed once the window is back would find no field open.
        if (editor_waits_for_window())
            return;

        // The saved text is neither read back nor split: rewritten, a length rounded for the display
        // would replace the stored one, and a stored text such as a negative length would be taken for
        // words. Only typed text is.
        const bool saved_shown = shows_saved_text();
        std::string text = get_shown_text().toStdString();
        if (shortcuts_enabled)
        {
            // Cleared even when the saved text is shown, so that codes from an earlier loss of
            // focus are not applied again.
            KV_LOG_TRACE << "clearing all shortcuts from a measurement label containing \"" << text << "\"";
            shortcuts.clear();
            if (!saved_shown)
            {
                // "12 1/2 TN" splits into the text "12 1/2" and the word "TN". When no word is
                // split off, the test below holds for the empty list and the text goes on as
                // split.
                auto split = split_shortcuts(text);
                // One word that is no code keeps the whole text: taken off, it would be lost, and the
                // length before it taken for what was typed.
                const bool known = std::all_of(split.shortcuts.begin(), split.shortcuts.end(),
                                               [this](const std::string& word)
                                               { return known_shortcut && known_shortcut(word); });
                if (known)
                {
                    shortcuts = std::move(split.shortcuts);
                    text = std::move(split.text);
                }
                else
                    KV_LOG_TRACE << "keeping \"" << text << "\" whole: it holds a word that is no code";
            }
        }

        // The second comparison catches a text that equals the saved one only once its codes are
        // off: "12 1/2 TN" typed over a saved "12 1/2" brings back the saved text and with it the
        // exact saved length.
        const bool saved = saved_shown || juce::String(text).trim() == default_text.trim();
        const auto formatted = saved ? default_text.toStdString() : format_text(text);
        // A text set to what it already is would count as no change. The added space makes the
        // next call a real change, so the listeners are told even when the length stayed the same.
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
        // A saved 10 mm shown as 3/8" would read back as 9.525 mm, so the stored number is
        // returned instead.
        if (shows_saved_text())
            return default_mm;
        double mm = 0.0;
        Vtl::measurementToMm(get_shown_text().toStdString(), mm);
        return mm;
    }

    void MeasurementLabel::set_default_value(double mm)
    {
        keep_saved(juce::String(format_value(mm)), mm);
    }

    void MeasurementLabel::set_default_text(const juce::String& text)
    {
        double mm = 0.0;
        Vtl::measurementToMm(text.toStdString(), mm);
        keep_saved(text, mm);
    }

    void MeasurementLabel::commit_text()
    {
        // Both arguments are worked out before anything is saved, so an unchanged text keeps its
        // exact length and a typed one gets its parsed length.
        keep_saved(get_shown_text(), get_value());
        // The shown text may be the same as before, but the saved text it is compared with has
        // moved, so the glow is judged anew.
        labelTextChanged(this);
    }

    void MeasurementLabel::keep_saved(const juce::String& text, double mm)
    {
        // The length first: the listeners told of the text read the value.
        default_mm = mm;
        EditLabel::set_default_text(text);
    }

    bool MeasurementLabel::shows_saved_text() const
    {
        // Reads the contents of an open editor too, so the first key that changes the text already
        // ends the use of the saved length.
        return getText(true).trim() == default_text.trim();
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
            // Two zeros are the mark for no limits, which the range texts test for as well.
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
            field.limits = length_range_text(format_value(min_mm), format_value(max_mm));
        const bool length = Vtl::isMeasurement(field.shown);
        if (!length && shortcuts_enabled)
            field.reason = unknown_words_text(field.shown);
        // A length of zero counts as blank. The check for a length is needed because get_value
        // also gives 0 for text that does not parse, and such text is not blank.
        field.blank = field.shown.empty() || (length && get_value() == 0.0);
        field.as_loaded = field.shown == default_text.trim().toStdString();
        field.valid = is_valid(true);
        field.unreadable = !length;
        return field;
    }

    std::string MeasurementLabel::unknown_words_text(const std::string& text) const
    {
        // The words after the longest start of the text that is a length; none when no start is.
        const auto words = Vtl::splitWords(text);
        // For "12 1/2 X9" the starts tried are "12" and "12 1/2"; both are lengths, so `after`
        // ends at 2 and only "X9" is looked up. The whole text is not tried, since the caller has
        // already found that it is no length.
        std::string start;
        std::size_t after = 0;
        for (std::size_t i = 0; i + 1 < words.size(); ++i)
        {
            start += (i == 0 ? "" : " ") + words[i];
            if (Vtl::isMeasurement(start))
                after = i + 1;
        }
        std::vector<std::string> unknown;
        for (std::size_t i = after; after > 0 && i < words.size(); ++i)
            if (!known_shortcut || !known_shortcut(words[i]))
                unknown.push_back("\"" + words[i] + "\"");
        if (unknown.empty())
            return {};
        std::string named;
        for (const auto& word : unknown)
            named += (named.empty() ? "" : ", ") + word;
        return named + " after the length " + (unknown.size() == 1 ? "is no code" : "are no codes");
    }

    std::string MeasurementLabel::refusal(const std::string& name)
    {
        // Saved text passes even outside the limits, so a form is not blocked by a value the user
        // did not touch.
        if (shows_saved_text() || is_valid(true))
            return {};
        const std::string text = "The " + name + " \"" + get_shown_text().toStdString() + "\" is not a length";
        // The text has already failed the full check, so if it is a length at all, the limits are
        // what it broke.
        if (is_valid(false) && !(min_mm == 0.0 && max_mm == 0.0))
            return text + " from " + length_range_text(format_value(min_mm), format_value(max_mm)) + ".";
        return text + " (type it as 1 1/2, 1.5\" or 38 mm).";
    }
}
