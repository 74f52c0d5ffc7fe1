#include "VtlMeasurement.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "VtlCharacters.h"
#include "VtlText.h"

double Vtl::metric_limit = 120.0;

namespace
{
    using Vtl::detail::isBlankChar;
    using Vtl::detail::isDigit;

    const char* skipBlanks(const char* p, const char* end)
    {
        while (p != end && isBlankChar(*p))
            ++p;
        return p;
    }

    const char* skipDigits(const char* p, const char* end)
    {
        while (p != end && isDigit(*p))
            ++p;
        return p;
    }

    int digitsToInt(const char* begin, const char* end)
    {
        int value = 0;
        for (const char* p = begin; p != end; ++p)
            value = value * 10 + (*p - '0');
        return value;
    }

    bool isDenominator(const char* begin, const char* end)
    {
        static const char* const allowed[] = {"2", "4", "8", "16", "32", "64"};
        const std::size_t length = static_cast<std::size_t>(end - begin);
        for (const char* d : allowed)
            if (std::strlen(d) == length && std::memcmp(d, begin, length) == 0)
                return true;
        return false;
    }

    // What may stand between a number and the end: blanks, optionally one unit, blanks. Returns
    // false for anything else; `unit` gets the unit's first character, or 0 when there is none.
    bool readUnitToEnd(const char* p, const char* end, bool metric_allowed, char& unit)
    {
        p = skipBlanks(p, end);
        while (end != p && isBlankChar(end[-1]))
            --end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        unit = 0;
        if (length == 0)
            return true;
        static const char* const inch_units[] = {"i", "in", "\""};
        static const char* const metric_units[] = {"c", "cm", "m", "mm"};
        for (const char* u : inch_units)
            if (std::strlen(u) == length && std::memcmp(u, p, length) == 0)
                return (unit = *p), true;
        if (metric_allowed)
            for (const char* u : metric_units)
                if (std::strlen(u) == length && std::memcmp(u, p, length) == 0)
                    return (unit = *p), true;
        return false;
    }

    // The pieces that the two length patterns capture: the whole number, its decimal digits, the
    // unit after a decimal number and the fraction.
    struct LengthText
    {
        const char* whole_begin = nullptr;
        const char* whole_end = nullptr;
        const char* decimals_begin = nullptr;
        const char* decimals_end = nullptr;
        char unit = 0;
        int numerator = 0;
        int denominator = 0;
    };

    // A numerator already read (begin to end), then "/<d>[inch unit]" up to the end of the text,
    // d one of 2, 4, 8, 16, 32, 64.
    bool matchFractionRest(const char* numerator_begin, const char* numerator_end, const char* end, LengthText& out)
    {
        if (numerator_end == end || *numerator_end != '/')
            return false;
        const char* denominator_begin = numerator_end + 1;
        const char* denominator_end = skipDigits(denominator_begin, end);
        char ignored_unit;
        if (!isDenominator(denominator_begin, denominator_end)
            || !readUnitToEnd(denominator_end, end, false, ignored_unit))
            return false;
        out.numerator = digitsToInt(numerator_begin, numerator_end);
        out.denominator = digitsToInt(denominator_begin, denominator_end);
        return true;
    }

    // "<whole>[.<decimals>][unit]" or "<whole> <n>/<d>[inch unit]": whole 1 to 6 digits, decimals
    // 1 to 6 digits, n 1 to 99 without a leading zero.
    bool matchNumberWithOptionalFraction(const char* p, const char* end, LengthText& out)
    {
        p = skipBlanks(p, end);
        const char* whole_end = skipDigits(p, end);
        if (whole_end == p || whole_end - p > 6)
            return false;
        out.whole_begin = p;
        out.whole_end = whole_end;
        p = whole_end;
        if (p != end && *p == '.')
        {
            const char* decimals_end = skipDigits(p + 1, end);
            if (decimals_end == p + 1 || decimals_end - (p + 1) > 6)
                return false;
            out.decimals_begin = p + 1;
            out.decimals_end = decimals_end;
            return readUnitToEnd(decimals_end, end, true, out.unit);
        }
        const char* numerator = skipBlanks(p, end);
        if (numerator == end || !isDigit(*numerator))
            return readUnitToEnd(p, end, true, out.unit);
        if (numerator == p)
            return false;
        const char* numerator_end = skipDigits(numerator, end);
        if (numerator_end - numerator > 2 || *numerator == '0')
            return false;
        return matchFractionRest(numerator, numerator_end, end, out);
    }

    // "<n>/<d>[inch unit]": n 1 to 6 digits, 0 allowed.
    bool matchFractionAlone(const char* p, const char* end, LengthText& out)
    {
        p = skipBlanks(p, end);
        const char* numerator_end = skipDigits(p, end);
        if (numerator_end == p || numerator_end - p > 6)
            return false;
        return matchFractionRest(p, numerator_end, end, out);
    }

    // The length in millimetres of parsed pieces.
    double piecesToMm(double value, int numerator, int denominator, int units)
    {
        if (numerator > 0 && denominator > 0)
            value += static_cast<double>(numerator) / denominator;
        return units == Vtl::units_imperial ? value * Vtl::inches_to_mm : value;
    }

    // Six decimals without trailing zeros or a trailing point: "12.5", "100".
    std::string plainNumberText(double x)
    {
        std::string text = Vtl::toString(x);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0)
            text.resize(text.size() - 2);
        if (text == "-0")
            text = "0";
        return text;
    }

    bool readsBackAs(const std::string& text, double mm)
    {
        double back = 0;
        return Vtl::measurementToMm(text, back) && std::fabs(back - mm) < 0.0001;
    }

    // The millimetre text, "12.5 mm", "100 mm". A length reads with at most six whole digits: from
    // 1,000,000 mm on it is written in centimetres ("100000 cm"), and from 10,000,000 mm in decimal
    // inches ("393700.787402""), each kept only when it reads back. Past 999,999.999999 inches no
    // text reads back and the millimetre text stays.
    std::string millimetreText(double mm)
    {
        std::string text = plainNumberText(mm) + " mm";
        if (!(mm >= 999999.0) || !std::isfinite(mm) || readsBackAs(text, mm))
            return text;
        for (std::string other : {plainNumberText(mm / 10) + " cm", plainNumberText(mm * Vtl::mm_to_inches) + "\""})
            if (readsBackAs(other, mm))
                return other;
        return text;
    }

    // Millimetres with a fixed number of decimals, "12.35 mm"; past six whole digits the same length
    // in centimetres with one decimal more, then in inches with six decimals, when that reads back.
    std::string fixedMillimetreText(double mm, int decimals)
    {
        const std::string text = Vtl::toString(mm, decimals) + " mm";
        if (!(mm >= 999999.0) || !std::isfinite(mm) || readsBackAs(text, mm))
            return text;
        for (std::string other : {Vtl::toString(mm / 10, decimals + 1) + " cm",
                                  Vtl::toString(mm * Vtl::mm_to_inches, 6) + "\""})
            if (readsBackAs(other, mm))
                return other;
        return text;
    }

    // Lengths are typed as millimetres or inches with at most six decimals, or as 64ths of an inch;
    // their doubles lie a few units in the last place off the typed value, often on the wrong side
    // of a rounding edge (1/64 inch × 32 is 0.49999999999999994). A length this close to an edge, in
    // millimetres, is taken as lying on it: far below the smallest typed step (a millionth of a
    // millimetre) and far above the binary error, also at a million inches.
    double edgeToleranceMm(double mm) { return 1e-8 + std::fabs(mm) * 1e-14; }

    // The nearest whole number of steps of `step_mm` millimetres each, an exact half away from zero.
    double nearestSteps(double steps, double step_mm)
    {
        const double magnitude = std::fabs(steps);
        double whole = std::floor(magnitude);
        if (magnitude - whole >= 0.5 - edgeToleranceMm(steps * step_mm) / step_mm)
            whole += 1;
        // "+ 0.0" keeps a negative length that rounds to nothing from becoming -0.
        return std::copysign(whole, steps) + 0.0;
    }

    // Reads the integer at the start of a text, clamped to the int range.
    int leadingInt(const char* text)
    {
        const long value = std::strtol(text, nullptr, 10);
        return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    }
}

void Vtl::setMetricLimit(double limit) { metric_limit = limit; }

bool Vtl::parseMeasurement(const std::string& text, double& value, int& numerator, int& denominator, int& units)
{
    value = 0;
    numerator = 0;
    denominator = 0;
    units = units_none;
    const char* begin = text.data();
    const char* end = begin + text.size();
    LengthText parts;
    if (!matchNumberWithOptionalFraction(begin, end, parts))
    {
        parts = LengthText();
        if (!matchFractionAlone(begin, end, parts))
            return false;
    }
    denominator = parts.denominator;
    numerator = parts.numerator;
    if (numerator > 0 && denominator > 0)
        units = units_imperial;
    double factor = 1;
    if (parts.unit == '"' || parts.unit == 'i')
        units = units_imperial;
    else if (parts.unit == 'c')
    {
        units = units_metric;
        factor = 10;
    }
    else if (parts.unit == 'm')
        units = units_metric;

    // Whole digits and decimals read as one integer over a power of ten: one rounding, as strtod.
    double digits = 0;
    for (const char* p = parts.whole_begin; p != parts.whole_end; ++p)
        digits = digits * 10 + (*p - '0');
    double scale = 1;
    for (const char* p = parts.decimals_begin; p != parts.decimals_end; ++p)
    {
        digits = digits * 10 + (*p - '0');
        scale *= 10;
    }
    value = digits / scale * factor;

    if (units == units_none)
    {
        const bool inches = value <= metric_limit || std::fabs(value - metric_limit) < length_tolerance_mm;
        units = inches ? units_imperial : units_metric;
    }
    return true;
}

bool Vtl::measurementToMm(const std::string& text, double& mm)
{
    double value;
    int numerator, denominator, units;
    mm = 0;
    if (!parseMeasurement(text, value, numerator, denominator, units))
        return false;
    mm = piecesToMm(value, numerator, denominator, units);
    return true;
}

bool Vtl::isMeasurement(const std::string& text)
{
    double value;
    int numerator, denominator, units;
    return parseMeasurement(text, value, numerator, denominator, units);
}

std::string Vtl::normalizeMeasurement(const std::string& text)
{
    double mm;
    return measurementToMm(text, mm) ? mmToText(mm, 4) : text;
}

std::string Vtl::mmToText(double mm, int mode)
{
    if (mode != 2 && mode != 3 && mode != 4)
        return millimetreText(mm);
    const double inches = mm * mm_to_inches;
    // Whole inches are counted in an int: anything as long as that, or not finite, is millimetres.
    if (!std::isfinite(inches) || std::fabs(inches) >= 1e9)
        return millimetreText(mm);
    if (mm < 0 && mode != 4)
    {
        const std::string text = mmToText(-mm, mode);
        return text == "0\"" ? text : "-" + text;
    }

    double whole = 0;
    const double fraction = std::modf(inches, &whole);
    int a = static_cast<int>(whole);
    double b = 0;
    double r = std::modf(fraction * 32, &b);
    while (r >= 1 || 1 - r < length_tolerance_mm)
    {
        b += 1;
        r -= 1;
    }
    while (b >= 32 || std::fabs(b - 32) < 0.005)
    {
        a += 1;
        b -= 32;
    }
    if (mode != 2 && !(std::fabs(r) < 0.005))
        return millimetreText(mm);

    std::string text = std::to_string(a);
    int c = static_cast<int>(std::floor(b + 0.5));
    int d = 32;
    while (c > 1 && c % 2 == 0 && d > 2)
    {
        c /= 2;
        d /= 2;
    }
    if (c > 0)
    {
        if (text == "0")
            text.clear();
        else
            text += ' ';
        text += std::to_string(c) + "/" + std::to_string(d);
    }
    text += '"';

    if (mode == 3 && c > 0 && d > 8)
        return millimetreText(mm);
    if (mode == 4)
    {
        double value;
        int numerator, denominator, units;
        const double back = parseMeasurement(text, value, numerator, denominator, units)
                                ? piecesToMm(value, numerator, denominator, units)
                                : 0.0;
        if (!(std::fabs(back - mm) < length_tolerance_mm))
            return millimetreText(mm);
    }
    return text;
}

std::string Vtl::inchesToText(double inches) { return mmToText(inches * inches_to_mm, 4); }

std::string Vtl::mmToRoundedText(double mm, int mode)
{
    const double rounded = roundMm(mm, mode);
    switch (mode)
    {
    case 2:
        return toString(rounded * mm_to_inches, 2) + "\"";
    case 3:
        return fixedMillimetreText(rounded, 2);
    case 4:
    case 5:
        return fixedMillimetreText(rounded, 1);
    case 6:
        // The whole millimetres, cut towards zero; "+ 0.0" turns a negative zero into "0".
        return fixedMillimetreText(std::trunc(rounded) + 0.0, 0);
    default:
        return mode > 8 ? std::string() : mmToText(rounded, 4);
    }
}

void Vtl::inchesToFraction(double inches, int& whole, int& numerator, int& denominator)
{
    // The text form has no sign for fractions: split the magnitude and give the sign to the first
    // non-zero part.
    if (inches < 0)
    {
        inchesToFraction(-inches, whole, numerator, denominator);
        if (whole != 0)
            whole = -whole;
        else
            numerator = -numerator;
        return;
    }
    const std::string text = mmToRoundedText(inches * inches_to_mm, 1);
    if (!isInchesText(text) || text.find('.') != std::string::npos)
    {
        // Beyond the inch texts (a million inches and more): split the nearest 32nd directly.
        const double rounded = roundMm(inches * inches_to_mm, 1) * mm_to_inches;
        if (std::isnan(rounded))
        {
            whole = numerator = 0;
            denominator = 1;
            return;
        }
        double whole_inches = 0;
        const double fraction = std::modf(rounded, &whole_inches);
        long long c = std::llround(fraction * 32);
        if (c >= 32)
        {
            whole_inches += 1;
            c -= 32;
        }
        long long d = 32;
        while (c > 1 && c % 2 == 0)
        {
            c /= 2;
            d /= 2;
        }
        whole = whole_inches >= INT_MAX ? INT_MAX : static_cast<int>(whole_inches);
        numerator = c > 0 && whole_inches < INT_MAX ? static_cast<int>(c) : 0;
        denominator = numerator > 0 ? static_cast<int>(d) : 1;
        return;
    }
    const std::size_t slash = text.find('/');
    const std::size_t blank = text.find(' ');
    whole = (slash != std::string::npos && blank == std::string::npos) ? 0 : leadingInt(text.c_str());
    if (slash != std::string::npos)
    {
        numerator = leadingInt(text.c_str() + (blank == std::string::npos ? 0 : blank + 1));
        denominator = leadingInt(text.c_str() + slash + 1);
    }
    else
    {
        numerator = 0;
        denominator = 1;
    }
}

bool Vtl::isInchesText(const std::string& text)
{
    const std::string t = trimmed(text);
    return t.size() >= 2 && t.back() == '"';
}

bool Vtl::isMmText(const std::string& text)
{
    const std::string t = trimmed(text);
    return t.size() >= 4 && t.compare(t.size() - 3, 3, " mm") == 0;
}

// Nearest rounds halves away from zero, and the edges (halves; 0.3 and 0.7 of mode 5) are judged on
// the typed value, not on its binary error: 1/64 inch gives 1/32 inch and 1.005 mm gives 1.01 mm,
// while 0.396874 mm (a millionth below 1/64 inch) gives 0.
double Vtl::roundMm(double mm, int mode)
{
    const double inches = mm * mm_to_inches;
    switch (mode)
    {
    case 1:
        return nearestSteps(inches * 32, inches_to_mm / 32) * 0.03125 * inches_to_mm;
    case 2:
        return nearestSteps(inches * 100, inches_to_mm / 100) / 100 * inches_to_mm;
    case 3:
        return nearestSteps(mm * 100, 0.01) / 100;
    case 4:
        return nearestSteps(mm * 10, 0.1) / 10;
    case 5:
    {
        const double whole = std::floor(mm);
        const double fraction = mm - whole;
        const double tolerance = edgeToleranceMm(mm);
        if (fraction < 0.3 - tolerance)
            return whole;
        if (fraction > 0.7 + tolerance)
            return whole + 1;
        return whole + 0.5;
    }
    case 6:
        return nearestSteps(mm, 1);
    case 7:
        return std::ceil(inches * 4) / 4 * inches_to_mm;
    case 8:
        return std::ceil(inches * 2) * 0.5 * inches_to_mm;
    default:
        return mm;
    }
}

double Vtl::roundToThirtySecond(double mm) { return roundMm(mm, 1); }

double Vtl::ceilToHalfInch(double mm) { return roundMm(mm, 8); }

double Vtl::ceilToQuarter(double x) { return std::ceil(4 * x) / 4; }

bool Vtl::mmApproximatelyEqual(double a, double b) { return std::fabs(a - b) < length_tolerance_mm; }

bool Vtl::mmGreaterThan(double a, double b) { return a > b && !mmApproximatelyEqual(a, b); }

bool Vtl::mmLessThan(double a, double b) { return a < b && !mmApproximatelyEqual(a, b); }

bool Vtl::mmGreaterOrEqual(double a, double b) { return a >= b || mmApproximatelyEqual(a, b); }

bool Vtl::inchesApproximatelyEqual(double a, double b) { return std::fabs(a - b) < length_tolerance_inches; }
