#pragma once
#include <functional>
#include <string>
#include <vector>

// The decisions behind the editable widgets, kept apart from the components so that they can be
// checked without a window: which glow a field shows, how typed shortcut words are taken off the end
// of a length, which texts a whole-number field accepts and how a multi-line field picks its font.
namespace KV
{
    /// The state a widget shows by its glow; `none` means no component effect.
    enum class Glow
    {
        none,
        metric,
        focus,
        changed,
        invalid,
    };

    /// The generic rule of the text labels, check boxes and drop-downs: no glow while the shown text
    /// equals the saved one (even when it is invalid), else green when valid and red when not.
    Glow label_glow(const std::string& shown, const std::string& saved, bool valid);

    /// The rule of the length fields. Unchanged or disabled: cyan for a text ending in " mm", else
    /// none. Changed: red when the text is no length or is out of limits, else cyan for " mm" and
    /// green for anything else (inches).
    Glow measurement_glow(const std::string& shown, const std::string& saved, bool enabled,
                          bool is_measurement, bool within_limits);

    /// A length field's text with the shortcut words split off.
    struct ShortcutSplit
    {
        /// What remains of the text: a length, or empty when no prefix of the words is one.
        std::string text;
        /// The words taken off the end, in the order they were typed.
        std::vector<std::string> shortcuts;
    };

    /// While the text is no length, takes its last word off and keeps it as a shortcut: "12 1/2 TN"
    /// leaves "12 1/2" and ["TN"], "15 x2 sh" leaves "15" and ["x2", "sh"], "TN" leaves "" and
    /// ["TN"]. A text that is a length comes back unchanged with no shortcuts. A text that holds no
    /// length and whose first word has a decimal comma ("381,5", "381,5 TN") is no code either: it
    /// comes back whole (its words joined by single blanks) with no shortcuts. Logs each word kept.
    ShortcutSplit split_shortcuts(const std::string& text);

    /// Whether a whole-number field's trimmed text holds only the digits 0 to 9 (the empty text does).
    bool is_digits_only(const std::string& trimmed_text);

    /// Whether `value` lies within [min, max], where max <= min means there are no limits.
    bool is_within_optional_limits(double value, double min, double max);

    /// The font a multi-line field chooses for its text.
    struct FontFit
    {
        /// The factor written to the log: the accepted one, or the one below the last tried when
        /// none was accepted.
        float factor = 0.0f;
        /// The chosen font height: `font_height` × the accepted factor, or × 0.7 when none fits.
        float height = 0.0f;
        /// Lines counted at the chosen height; a line wider than the field counts twice.
        int line_count = 0;
    };

    /// Tries the factors 1.5, 1.4 … 0.7 of `font_height` and accepts the first for which the lines
    /// fit the field's height with 2 pixels of leading each. `width_at(line, height)` measures a line
    /// in the field's font at a height.
    FontFit fit_font(const std::vector<std::string>& lines, int field_width, int field_height, int font_height,
                     const std::function<float(const std::string&, float)>& width_at);
}
