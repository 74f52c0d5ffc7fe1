/*
 * Evaluates a sum in three steps: split the text, check every token, then add up in one pass from
 * left to right. Nothing is added until all tokens have passed, so an invalid input leaves the
 * lines empty and the totals at zero. In the pass an operator only sets the sign for the length
 * after it, and each length goes into three totals side by side. Comparing the two rounded totals
 * with the exact one at the end gives the closeness flags.
 */
#include "CalcEngine.h"

#include <algorithm>
#include <cctype>

#include "VtlMeasurement.h"
#include "VtlText.h"

namespace
{
    void trim_left(std::string& text)
    {
        std::size_t first = 0;
        // The cast matters for bytes of UTF-8 text: std::isspace is undefined for a negative char.
        while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
            ++first;
        text.erase(0, first);
    }

    // tokenize() does not split at a slash, so "/" gets here only when it stands alone between
    // operators or as the whole input.
    bool is_operator(const std::string& token)
    {
        return token == "+" || token == "-" || token == "/";
    }

    // The metric line's text of a length already rounded to 0.01 mm: millimetres at every size, as
    // the line promises ("1000000.00 mm", never centimetres or inches).
    std::string metric_text(double rounded_mm) { return Vtl::toString(rounded_mm, 2) + " mm"; }
}

namespace KVCalc
{
    std::vector<std::string> tokenize(const std::string& input)
    {
        std::vector<std::string> tokens;
        std::string rest = input;
        while (!rest.empty())
        {
            trim_left(rest);
            // npos is the largest value, so min gives the nearer sign and is npos only when
            // neither is found.
            const auto marker = std::min(rest.find("- "), rest.find("+ "));
            std::string token;
            if (marker == std::string::npos)
            {
                token.swap(rest);
            }
            else
            {
                // A sign at the front is taken with its blank, otherwise the text before the sign:
                // "5- 2" gives "5", then "- ", then "2". At least one character goes each round,
                // so the loop ends.
                const std::size_t length = marker == 0 ? 2 : marker;
                token = rest.substr(0, length);
                rest.erase(0, length);
            }
            tokens.push_back(Vtl::trim(token));
        }
        return tokens;
    }

    bool is_valid(const std::vector<std::string>& tokens)
    {
        // std::all_of is true for an empty range, so no tokens must be refused here.
        if (tokens.empty())
            return false;
        return std::all_of(tokens.begin(), tokens.end(), [](const std::string& token)
                           { return is_operator(token) || Vtl::isMeasurement(token); });
    }

    Calculation calculate(const std::string& input)
    {
        Calculation result;
        const auto tokens = tokenize(input);
        if (!is_valid(tokens))
        {
            // The first token that is no length says why; an input of blanks only has nothing to add.
            const auto wrong = std::find_if(tokens.begin(), tokens.end(), [](const std::string& token)
                                            { return !is_operator(token) && !Vtl::isMeasurement(token); });
            if (wrong == tokens.end() || wrong->empty())
            {
                result.problem = "Nothing to add up";
                result.hint = "type lengths such as 1/2\" + 0.5 mm";
            }
            else
            {
                result.problem = "\"" + *wrong + "\" is not a length";
                // The search starts at the second character, so a sign in front does not count as
                // glued, while the one in "1 +2" does.
                const bool glued = wrong->find_first_of("+-", 1) != std::string::npos;
                result.hint = glued ? "put a blank after each + and -" : "type 12, 1 1/2\", 305 mm or 30.5 cm";
            }
            return result;
        }

        result.valid = true;
        bool subtract = false;
        for (const auto& token : tokens)
        {
            if (is_operator(token))
            {
                result.metric_line += " " + token + " ";
                result.imperial_line += " " + token + " ";
                if (token == "-")
                    subtract = true;
                else if (token == "+")
                    subtract = false;
                continue;
            }
            double mm = 0.0;
            Vtl::measurementToMm(token, mm);
            // Each length is rounded before it is added, so errors can pile up: 0.2 mm is 0 in
            // 1/32 inch steps, and three of them total 0 against an exact 0.6 mm, more than 1/48
            // inch (about 0.53 mm) away.
            const double metric = Vtl::roundMm(mm, 3);
            const double imperial = Vtl::roundMm(mm, 1);
            const double sign = subtract ? -1.0 : 1.0;
            result.exact_mm += sign * mm;
            result.metric_mm += sign * metric;
            result.imperial_mm += sign * imperial;
            result.metric_line += metric_text(metric);
            result.imperial_line += Vtl::mmToText(imperial, 4);
        }

        // The totals are the rounded sums their texts show, so the colours judge what the user sees.
        result.metric_mm = Vtl::roundMm(result.metric_mm, 3);
        result.imperial_mm = Vtl::roundMm(result.imperial_mm, 1);
        // One length, "1 + " or "- 1/2" has fewer than three tokens and shows no total, though the
        // totals are still computed.
        if (tokens.size() >= 3)
        {
            result.metric_line += " = " + metric_text(result.metric_mm);
            result.imperial_line += " = " + Vtl::mmToText(result.imperial_mm, 4);
        }
        result.imperial_close = Vtl::mmApproximatelyEqual(result.exact_mm, result.imperial_mm);
        result.metric_close = Vtl::mmApproximatelyEqual(result.exact_mm, result.metric_mm);
        return result;
    }
}
