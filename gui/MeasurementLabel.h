#pragma once
#include <functional>
#include <string>
#include <vector>

#include "EditLabel.h"
#include "KVLineCheck.h"

namespace KV
{
    /// The field of a length. Any length text the utility library reads is accepted; when the focus
    /// leaves, typed text is rewritten in the order's display mode. A length in millimetres glows cyan
    /// whether changed or not; a changed length in inches glows green; text that is no length, or a
    /// length outside the limits, glows red.
    ///
    /// The saved length is kept in millimetres beside its text: while the field shows the saved text,
    /// its value is that length exactly, not the text read back (a formatted length is rounded to the
    /// display's fractions), so that a field the user did not type into changes nothing.
    ///
    /// With shortcuts_enabled, words typed after the length ("12 1/2 TN") are taken off when the focus
    /// leaves and kept in `shortcuts` for the row to interpret, when every one of them is a code the
    /// row knows (known_shortcut). Otherwise the text stays whole, as typed: it is no length, the field
    /// glows invalid and the save refuses it naming the text, rather than take the length before an
    /// unknown word ("15 1/2 1/4", "15 3/128", "30 X9") for what was typed.
    class MeasurementLabel : public EditLabel
    {
    public:
        /// An empty field without limits.
        MeasurementLabel();
        /// The same, saved and showing the length formatted by format_value.
        explicit MeasurementLabel(double mm);

        /// When the focus has left both the label and its editor: takes the shortcuts off (when
        /// enabled), rewrites a typed length in the order's display mode (the saved text stays as it
        /// is) and tells the listeners, also when nothing changed. Nothing while the field's window has
        /// lost the keyboard to another window with the editor open: the editor keeps what was typed.
        void focusLost(FocusChangeType cause) override;
        /// The measurement appearance rule (without touch).
        void labelTextChanged(juce::Label* label) override;
        /// is_valid(true).
        bool is_valid() override;

        /// The shown length in millimetres: the saved length exactly while the saved text is shown
        /// (compared trimmed), else the text read as a length; 0 when it does not parse.
        virtual double get_value();
        /// Makes `mm` the saved length, its text formatted by format_value, and shows it.
        void set_default_value(double mm) override;
        /// Makes the text the saved one, its length the text read as a length (0 when it is none).
        void set_default_text(const juce::String& text) override;
        /// Makes the shown text the saved one, with the length get_value gives for it now.
        void commit_text() override;
        /// The saved length in millimetres.
        double get_default_mm() const { return default_mm; }
        /// The shown text ends in " mm" (trimmed, at least 4 characters).
        virtual bool is_mm_text();
        /// The shown text ends in the inch mark (trimmed, at least 2 characters).
        virtual bool is_inches_text();
        /// The shown text is a length and, when asked, within the limits.
        virtual bool is_valid(bool check_limits);
        /// True without limits (both 0, or max below min), else min <= get_value() <= max.
        virtual bool is_within_limits();
        /// Stores the limits in millimetres; min > max or a negative limit removes both. Re-evaluates
        /// the glow.
        virtual void set_limits(double min, double max);
        /// The field as a line's check reads it, named `name`, its limits written as the order shows
        /// lengths with how a bare number is read (length_range_text); with shortcuts enabled, a
        /// length followed by a word that is no code names that word as the reason.
        virtual LineField line_field(const std::string& name);
        /// Why a form cannot take the field, named `name`: "The thickness \"1,5\" is not a length
        /// (type it as 1 1/2, 1.5\" or 38 mm)." or, outside the limits, "… is not a length from 1\"
        /// to 144\" (a bare number up to 120 is inches, above it millimetres)."; empty when it shows
        /// the saved text or a length it takes.
        virtual std::string refusal(const std::string& name);

        /// Set by the rows that interpret shortcut words.
        bool shortcuts_enabled = false;
        /// Whether a word is a code the row interprets; unset, no word is.
        std::function<bool(const std::string&)> known_shortcut;
        /// The words taken off the end of the text at the last focus loss, in typed order.
        std::vector<std::string> shortcuts;

    protected:
        double min_mm = 0.0;
        double max_mm = 0.0;

    private:
        /// For a text that is a length followed by words, those that known_shortcut does not know:
        /// "\"S1S11\" after the length is no code"; empty when every word is known or no start of the
        /// text is a length.
        std::string unknown_words_text(const std::string& text) const;
        /// Makes `text` the saved text and `mm` its length, then shows the text.
        void keep_saved(const juce::String& text, double mm);
        /// Whether the shown text is the saved one.
        bool shows_saved_text() const;

        /// The saved length that default_text shows.
        double default_mm = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MeasurementLabel)
    };
}
