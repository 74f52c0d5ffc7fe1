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
        while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
            ++first;
        text.erase(0, first);
    }

    bool is_operator(const std::string& token)
    {
        return token == "+" || token == "-" || token == "/";
    }

    // The length a formatted text stands for. The formatter writes negative lengths with a leading
    // '-', which the parser does not accept, so the sign is taken off and put back here.
    double signed_value_of(const std::string& text)
    {
        double mm = 0.0;
        if (!text.empty() && text[0] == '-')
        {
            Vtl::measurementToMm(text.substr(1), mm);
            return -mm;
        }
        Vtl::measurementToMm(text, mm);
        return mm;
    }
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
            const auto marker = std::min(rest.find("- "), rest.find("+ "));
            std::string token;
            if (marker == std::string::npos)
            {
                token.swap(rest);
            }
            else
            {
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
            return result;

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
            const std::string metric = Vtl::mmToRoundedText(mm, 3);
            const std::string imperial = Vtl::mmToRoundedText(mm, 1);
            const double sign = subtract ? -1.0 : 1.0;
            result.exact_mm += sign * mm;
            result.metric_mm += sign * signed_value_of(metric);
            result.imperial_mm += sign * signed_value_of(imperial);
            result.metric_line += metric;
            result.imperial_line += imperial;
        }

        const std::string metric_total = Vtl::mmToRoundedText(result.metric_mm, 3);
        const std::string imperial_total = Vtl::mmToRoundedText(result.imperial_mm, 1);
        if (tokens.size() >= 3)
        {
            result.metric_line += " = " + metric_total;
            result.imperial_line += " = " + imperial_total;
        }
        // The totals are what their texts say, so the colours judge what the user sees.
        result.metric_mm = signed_value_of(metric_total);
        result.imperial_mm = signed_value_of(imperial_total);
        result.imperial_close = Vtl::mmApproximatelyEqual(result.exact_mm, result.imperial_mm);
        result.metric_close = Vtl::mmApproximatelyEqual(result.exact_mm, result.metric_mm);
        return result;
    }
}
