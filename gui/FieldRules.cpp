/*
 * Decides from plain strings and numbers what an editable field shows and accepts: its glow, the
 * shortcut words split off a typed length, digit and range checks, and the font height. The public
 * functions keep no state between calls and do not call one another. Validity, limits and text
 * widths are worked out by the caller and passed in.
 */
#include "FieldRules.h"

#include <algorithm>

#include <boost/log/trivial.hpp>

#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    bool ends_with(const std::string& text, const std::string& suffix)
    {
        // The size test comes first because the unsigned subtraction would wrap round for a text
        // shorter than the suffix.
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    bool has_decimal_comma(const std::string& word)
    {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // Starting at 1 and stopping one short gives every tested comma a neighbour on both sides;
        // writing i + 1 also keeps an empty word from wrapping size() - 1.
        for (std::size_t i = 1; i + 1 < word.size(); ++i)
            if (word[i] == ',' && digit(word[i - 1]) && digit(word[i + 1]))
                return true;
        return false;
    }

    std::string join_words(const std::vector<std::string>& words)
    {
        std::string text;
        for (const auto& word : words)
        {
            if (!text.empty())
                text += ' ';
            text += word;
        }
        return text;
    }
}

namespace KV
{
    Glow label_glow(const std::string& shown, const std::string& saved, bool valid)
    {
        if (shown == saved)
            return Glow::none;
        return valid ? Glow::changed : Glow::invalid;
    }

    Glow measurement_glow(const std::string& shown, const std::string& saved, bool enabled, bool is_measurement,
                          bool within_limits)
    {
        const bool metric = ends_with(shown, " mm");
        // Comes before the validity tests, so an unchanged or disabled field never turns red, even
        // when its text is no length.
        if (shown == saved || !enabled)
            return metric ? Glow::metric : Glow::none;
        if (!is_measurement || !within_limits)
            return Glow::invalid;
        return metric ? Glow::metric : Glow::changed;
    }

    ShortcutSplit split_shortcuts(const std::string& text)
    {
        ShortcutSplit result;
        result.text = text;
        auto words = Vtl::splitWords(text);
        // "15 x2 sh" loses "sh", then "x2", and stops at "15". The first test is on the text as
        // typed, so a length keeps its own spacing.
        while (!words.empty() && !Vtl::isMeasurement(result.text))
        {
            result.shortcuts.push_back(words.back());
            words.pop_back();
            BOOST_LOG_TRIVIAL(trace) << "storing \"" << result.shortcuts.back()
                                     << "\" as a shortcut (original text was \"" << result.text << "\")";
            result.text = join_words(words);
            if (result.text.empty())
                break;
        }
        // The words were collected from the last to the first; after this, front() is the first
        // word typed, which the comma test below relies on.
        std::reverse(result.shortcuts.begin(), result.shortcuts.end());
        // A length typed with a decimal comma ("381,5" from a keypad's decimal key) is no code: taken
        // for one, the field would be emptied and what was typed lost. It stays whole, to be mended.
        if (result.text.empty() && !result.shortcuts.empty() && has_decimal_comma(result.shortcuts.front()))
        {
            result.text = join_words(Vtl::splitWords(text));
            result.shortcuts.clear();
        }
        return result;
    }

    bool is_digits_only(const std::string& trimmed_text)
    {
        return trimmed_text.find_first_not_of("0123456789") == std::string::npos;
    }

    bool is_within_optional_limits(double value, double min, double max)
    {
        // Limits of 0 and 0 therefore accept every value.
        if (max <= min)
            return true;
        return min <= value && value <= max;
    }

    FontFit fit_font(const std::vector<std::string>& lines, int field_width, int field_height, int font_height,
                     const std::function<float(const std::string&, float)>& width_at)
    {
        FontFit fit;
        // The factor steps down in single precision, exactly nine times from 1.5 to 0.7.
        for (float factor = 1.5f; factor >= 0.6f; factor -= 0.1f)
        {
            const float candidate = static_cast<float>(font_height) * factor;
            // Starts at one per line, so with no lines at all the count is 0 and the first factor
            // is accepted.
            int count = static_cast<int>(lines.size());
            for (const auto& line : lines)
                if (width_at(line, candidate) > static_cast<float>(field_width))
                    ++count;
            fit.height = candidate;
            fit.line_count = count;
            // Set in advance for the case that no factor fits; an accepted one overwrites it. Two
            // short lines in a field 50 high with font height 20 fail at 1.2 (26 × 2 = 52) and fit
            // at 1.1 (24 × 2 = 48).
            fit.factor = factor - 0.1f;
            if (static_cast<float>(field_height) >= (candidate + 2.0f) * static_cast<float>(count))
            {
                fit.factor = factor;
                return fit;
            }
        }
        return fit;
    }
}
