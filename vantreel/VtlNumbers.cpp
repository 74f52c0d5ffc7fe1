/*
 * Turns text typed into a field into a number, or into a refusal sentence that quotes the text as
 * it was typed. The four readers share one path: blanks are stripped, the helpers check the syntax
 * of the whole remaining text, the digits are converted, and the result is compared with the
 * caller's limits. A syntax failure and a range failure end in the same refusal, which is
 * therefore built once at the end of each reader. The C locale handle in readDecimalText is
 * created once and kept for later calls.
 */
#include "VtlNumbers.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>

#include "VtlCharacters.h"

namespace
{
    using Vtl::detail::isBlankChar;
    using Vtl::detail::isDigit;

    // The text without the blanks around it.
    std::string withoutBlanks(const std::string& text)
    {
        // The kept part is the half-open range [begin, end). For a text of blanks alone begin runs
        // up to end, so the result is empty and the readers refuse it.
        std::size_t begin = 0, end = text.size();
        while (begin < end && isBlankChar(text[begin]))
            ++begin;
        while (end > begin && isBlankChar(text[end - 1]))
            --end;
        return text.substr(begin, end - begin);
    }

    // The shortest plain decimal that reads back as x ("0.95", "1000", "-2.5").
    std::string shortestText(double x)
    {
        // In fixed notation the largest double takes 309 digits and the tiniest ones some 330
        // characters, so 400 are enough.
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
        return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
    }

    // Splits an optional '-' (only where negatives are allowed) from the rest; false for a sign
    // that is not allowed or stands alone.
    bool splitSign(const std::string& number, bool negatives_allowed, bool& negative, std::string& rest)
    {
        // The flag is set even when the sign is refused, so callers may use it only after a true
        // result. For "--5" the rest is "-5", which the later digit check rejects.
        negative = !number.empty() && number[0] == '-';
        if (negative && !negatives_allowed)
            return false;
        rest = negative ? number.substr(1) : number;
        return !rest.empty();
    }

    // An empty text counts as no digits at all, so callers need no separate check for it.
    bool allDigits(const std::string& text)
    {
        for (char c : text)
            if (!isDigit(c))
                return false;
        return !text.empty();
    }

    // The digits' value when it does not pass `limit`; false when it does (however many digits).
    bool digitsValue(const std::string& digits, unsigned long long limit, unsigned long long& value)
    {
        // Conversion stops at the first digit that passes the limit: with a limit of 9999,
        // "1234567" ends at 12345. Leading zeros add nothing, so "0007" is 7. The characters must
        // have passed allDigits.
        value = 0;
        for (char c : digits)
        {
            value = value * 10 + static_cast<unsigned long long>(c - '0');
            if (value > limit)
                return false;
        }
        return true;
    }

    // A decimal number as typed: digits, an optional '.', decimals, with at least one digit.
    bool readDecimalText(const std::string& number, bool negatives_allowed, double& value)
    {
        bool negative = false;
        std::string rest;
        if (!splitSign(number, negatives_allowed, negative, rest))
            return false;
        // Without a point, find gives npos and substr(0, npos) is the whole text. A second point
        // lands in the decimals, so "1.2.3" fails the digit check on "2.3".
        const auto point = rest.find('.');
        const std::string whole = rest.substr(0, point);
        const std::string decimals = point == std::string::npos ? std::string() : rest.substr(point + 1);
        if ((!whole.empty() && !allDigits(whole)) || (!decimals.empty() && !allDigits(decimals))
            || (whole.empty() && decimals.empty()))
            return false;
        // Only digits and one point are left, which strtod in the C locale reads exactly.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        // If the C locale could not be created, strtod reads with the current locale. Should that
        // locale use a comma, "12.5" is read only up to the point, and the check of end refuses it
        // instead of returning 12.
        char* end = nullptr;
        const double read = c_locale != static_cast<locale_t>(nullptr) ? strtod_l(rest.c_str(), &end, c_locale)
                                                                         : std::strtod(rest.c_str(), &end);
        if (end != rest.c_str() + rest.size())
            return false;
        value = negative ? -read : read;
        return true;
    }

    // The text goes in with its blanks, since callers pass what was typed and not the stripped
    // copy.
    std::string refusalStart(const std::string& field, const std::string& text)
    {
        return "The " + field + " \"" + text + "\" is not ";
    }
}

Vtl::TypedNumber<long long> Vtl::readWholeNumber(const std::string& field, const std::string& text, long long min,
                                                 long long max)
{
    TypedNumber<long long> result;
    bool negative = false;
    std::string digits;
    unsigned long long magnitude = 0;
    // The sign is accepted only when min is negative, so a range from 0 refuses "-0" as well.
    if (splitSign(withoutBlanks(text), min < 0, negative, digits) && allDigits(digits))
    {
        // The magnitude is bounded by the side of the range the sign points to.
        const unsigned long long bound = negative ? (min < 0 ? 0ULL - static_cast<unsigned long long>(min) : 0ULL)
                                                  : (max > 0 ? static_cast<unsigned long long>(max) : 0ULL);
        // For min = -5 the bound of a negative number is 0 - (unsigned)(-5) = 5. Negating in
        // unsigned arithmetic also covers the smallest long long, whose magnitude has no positive
        // long long.
        if (digitsValue(digits, bound, magnitude))
        {
            const long long value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
            // The bound covers only one side of the range: with limits 10 to 20, "3" passes the
            // bound of 20 and is refused here.
            if (min <= value && value <= max)
            {
                result.taken = true;
                result.value = value;
                return result;
            }
        }
    }
    result.refusal = refusalStart(field, text) + "a whole number from " + std::to_string(min) + " to "
                     + std::to_string(max) + ".";
    return result;
}

Vtl::TypedNumber<double> Vtl::readDecimalNumber(const std::string& field, const std::string& text, double min,
                                                double max)
{
    TypedNumber<double> result;
    double value = 0;
    // A digit run too long for a double is read as infinity, which fails against a finite max.
    if (readDecimalText(withoutBlanks(text), min < 0, value) && min <= value && value <= max)
    {
        result.taken = true;
        result.value = value;
        return result;
    }
    result.refusal = refusalStart(field, text) + "a number from " + shortestText(min) + " to " + shortestText(max)
                     + ": type it as 12 or 12.5.";
    return result;
}

Vtl::TypedNumber<double> Vtl::readPercent(const std::string& field, const std::string& text, double min, double max)
{
    TypedNumber<double> result;
    std::string number = withoutBlanks(text);
    // One percent sign is removed, then the blanks before it, so "5 %" becomes "5". "5%%" keeps a
    // sign and is refused, and "%" alone leaves an empty text, refused too.
    if (!number.empty() && number.back() == '%')
        number = withoutBlanks(number.substr(0, number.size() - 1));
    double value = 0;
    if (readDecimalText(number, min < 0, value) && min <= value && value <= max)
    {
        result.taken = true;
        result.value = value;
        return result;
    }
    result.refusal = refusalStart(field, text) + "a percentage from " + shortestText(min) + " to "
                     + shortestText(max) + ": type it as 5 or 5.5.";
    return result;
}

Vtl::TypedNumber<long long> Vtl::readId(const std::string& field, const std::string& text, long long min)
{
    TypedNumber<long long> result;
    const std::string digits = withoutBlanks(text);
    unsigned long long value = 0;
    // No sign is split off, so "-1" already fails allDigits. The value is at most 2147483647 when
    // it is cast, so the comparison with min can be made in signed numbers.
    if (allDigits(digits) && digitsValue(digits, int_column_max, value) && static_cast<long long>(value) >= min)
    {
        result.taken = true;
        result.value = static_cast<long long>(value);
        return result;
    }
    result.refusal = refusalStart(field, text) + "an id: type a whole number from " + std::to_string(min) + " to "
                     + std::to_string(int_column_max) + ".";
    return result;
}
