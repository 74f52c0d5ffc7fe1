#include "VtlText.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include "VtlCharacters.h"
#include "VtlException.h"

namespace
{
    using Vtl::detail::isBlankChar;
    using Vtl::detail::isDigit;

    // Only ASCII letters change, whatever the locale; other bytes, such as those of UTF-8
    // characters, pass through.
    char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

    // printf("%.*f") without the locale's decimal point.
    std::string fixed(double x, int precision)
    {
        // A double has at most 309 digits before the point, so six decimals fit. A precision too
        // large for the buffer makes to_chars fail, and the stream, set to the classic locale,
        // writes the text instead.
        char buffer[400];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, precision);
        if (result.ec != std::errc())
        {
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out.setf(std::ios::fixed);
            out.precision(precision);
            out << x;
            return out.str();
        }
        return std::string(buffer, result.ptr);
    }

    // Whole number of a digit run (at most six digits, so it is exact).
    double digitsValue(const char* begin, const char* end)
    {
        double value = 0;
        for (const char* p = begin; p != end; ++p)
            value = value * 10 + (*p - '0');
        return value;
    }
}

std::string Vtl::approximateTime(std::int64_t t)
{
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const bool future = t > now;
    // Unsigned so that no pair of 64-bit times can overflow the difference.
    const std::uint64_t secs = future ? static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(now)
                                      : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(t);
    std::string text;
    // Each unit is kept well past the start of the next one, and the division cuts: 180 is "180
    // seconds", 181 is "3 minutes", 7199 is "119 minutes". Minutes thus start at 3, and hours,
    // days and weeks at 2, so only seconds need a singular form.
    if (secs <= 180)
        text = std::to_string(secs) + " second" + (secs == 1 ? "" : "s");
    else if (secs <= 7200)
        text = std::to_string(secs / 60) + " minutes";
    else if (secs <= 172800)
        text = std::to_string(secs / 3600) + " hours";
    else if (secs <= 1209600)
        text = std::to_string(secs / 86400) + " days";
    else if (secs <= 5443200)
        text = std::to_string(secs / 604800) + " weeks";
    else if (secs > 63113832)
        text = std::to_string(secs / 31556926) + " years";
    else
        text = std::to_string(secs / 2629743) + " months";
    return future ? "in " + text : text + " ago";
}

std::string Vtl::approximateSize(std::uint64_t bytes)
{
    double x = static_cast<double>(bytes);
    int i = 0;
    // The next unit starts at three quarters of it: 767 stays in bytes, 768 becomes 0.75 KiB. The
    // limit on i keeps the index inside prefixes.
    while (x >= 768 && i < 8)
    {
        x /= 1024;
        ++i;
    }
    // Plain bytes are printed from the integer, without decimals.
    if (i == 0)
        return std::to_string(bytes) + " byte" + (bytes == 1 ? "" : "s");
    static const char prefixes[] = " KMGTPEZY";
    return fixed(x, 2) + " " + prefixes[i] + "iB";
}

std::string Vtl::toString(int value) { return std::to_string(value); }

std::string Vtl::toString(double value)
{
    std::string text = fixed(value, 6);
    // Only a plain "-digits.digits" text is shortened (not "inf" or "nan").
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    const std::size_t int_start = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == int_start || i >= text.size() || text[i] != '.')
        return text;
    const std::size_t point = i++;
    const std::size_t frac_start = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == frac_start || i != text.size())
        return text;
    std::size_t end = text.size();
    // At least one decimal stays. For "12.000000" point is 2, so the loop stops at end = 4 and
    // leaves "12.0"; for "12.500000" it stops at the 5 and leaves "12.5".
    while (end > point + 2 && text[end - 1] == '0')
        --end;
    text.resize(end);
    return text;
}

std::string Vtl::toString(double value, int precision) { return fixed(value, precision); }

bool Vtl::parseNumber(const std::string& text, double& whole, double& fraction)
{
    whole = 0;
    fraction = 0;
    if (text.empty())
        return false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && isBlankChar(*p))
        ++p;
    bool negative = false;
    if (p != end && *p == '-')
    {
        negative = true;
        ++p;
    }
    const char* int_begin = p;
    // The cap of six digits keeps the value exact. In "1234567.5" reading stops before the 7, so
    // no point is found there and the result is 123456 without a fraction.
    while (p != end && isDigit(*p) && p - int_begin < 6)
        ++p;
    const char* int_end = p;
    const char* frac_begin = nullptr;
    const char* frac_end = nullptr;
    if (p != end && *p == '.')
    {
        frac_begin = ++p;
        while (p != end && isDigit(*p) && p - frac_begin < 6)
            ++p;
        frac_end = p;
    }
    // One side of the point is enough: "5." has only whole digits and ".5" only decimals, while
    // "." has neither and fails.
    const bool has_int = int_end != int_begin;
    const bool has_frac = frac_begin != nullptr && frac_end != frac_begin;
    if (!has_int && !has_frac)
        return false;
    whole = digitsValue(int_begin, int_end);
    // The digits are read as a whole number and scaled by their count: "3.25" gives 25 / 100 =
    // 0.25.
    if (has_frac)
        fraction = digitsValue(frac_begin, frac_end) / std::pow(10.0, static_cast<double>(frac_end - frac_begin));
    // Both parts take the sign so that their sum is right: -3 and -0.5 make -3.5. For "-0.5" the
    // sign survives in the fraction.
    if (negative)
    {
        whole = -whole;
        fraction = -fraction;
    }
    return true;
}

bool Vtl::toDouble(const std::string& text, double& value)
{
    // Left unset here, since parseNumber assigns both before it can return.
    double whole, fraction;
    const bool ok = parseNumber(text, whole, fraction);
    value = whole + fraction;
    return ok;
}

bool Vtl::toInt(const std::string& text, int& value)
{
    double whole, fraction;
    const bool ok = parseNumber(text, whole, fraction);
    // Halves round up, for negative numbers too ("-3.5" is -3, "-5" stays -5); at most six digits
    // are read, so the result is always within the int range.
    value = static_cast<int>(std::floor(whole + fraction + 0.5));
    return ok;
}

bool Vtl::isNumber(const std::string& text)
{
    double whole, fraction;
    return parseNumber(text, whole, fraction);
}

std::string Vtl::normalizeNumber(const std::string& text)
{
    double value;
    // Whatever follows the number is dropped with it: "12 pcs" becomes "12.0".
    return toDouble(text, value) ? toString(value) : text;
}

std::string Vtl::normalizeInteger(const std::string& text)
{
    int value;
    return toInt(text, value) ? toString(value) : text;
}

bool Vtl::approximatelyEqual(double a, double b) { return std::fabs(a - b) < 0.005; }

bool Vtl::lessOrApproximatelyEqual(double a, double b) { return a <= b || approximatelyEqual(a, b); }

// The small addend lifts values that binary storage leaves just below a half: 1.005 * 100 is
// slightly under 100.5 and would round to 100, but with the addend it gives 1.01.
double Vtl::roundToCents(double x) { return std::round(x * 100.0 + 0.0000005) / 100.0; }

std::string& Vtl::cleanWhitespace(std::string& text)
{
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text)
    {
        // Converted before the comparison, so a mixed run such as tab, line feed, blank also
        // shrinks to one blank.
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        if (c == ' ' && !cleaned.empty() && cleaned.back() == ' ')
            continue;
        cleaned += c;
    }
    text.swap(cleaned);
    return trim(text);
}

std::string Vtl::cleanWhitespace(const std::string& text)
{
    std::string copy = text;
    // The copy is not const, so this picks the overload that works in place and does not call
    // itself.
    cleanWhitespace(copy);
    return copy;
}

std::string Vtl::trimmed(const std::string& text)
{
    std::string copy = text;
    return trim(copy);
}

std::string& Vtl::trim(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && isBlankChar(text[end - 1]))
        --end;
    text.erase(end);
    std::size_t begin = 0;
    while (begin < text.size() && isBlankChar(text[begin]))
        ++begin;
    text.erase(0, begin);
    return text;
}

bool Vtl::endsWith(const std::string& text, const std::string& suffix, bool trim_first)
{
    // Trimming happens once, then the plain comparison runs. A suffix of blanks alone is empty by
    // then and gives false.
    if (trim_first)
        return endsWith(trimmed(text), trimmed(suffix), false);
    if (suffix.empty() || suffix.size() > text.size())
        return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string& Vtl::makeLabel(std::string& text)
{
    static const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
    cleanWhitespace(text);
    std::string label;
    bool after_blank = false;
    for (char c : text)
    {
        if (after_blank)
            c = upper(c);
        // Set for removed characters too, so a dropped one uses up the upper case: "a -b" becomes
        // "Ab", while "a - b" becomes "AB".
        after_blank = c == ' ';
        if (allowed.find(c) != std::string::npos)
            label += c;
    }
    // Must come before label[0] is touched. A text like "---" ends here as well, since none of its
    // characters is allowed.
    if (label.empty())
        throw Exception("Vtl::makeLabel", "src-base/VtlString", __LINE__,
                        "Cannot create a label with an empty text string.");
    label[0] = upper(label[0]);
    text.swap(label);
    return text;
}

std::string Vtl::readFile(const std::string& filename)
{
    std::ifstream in(filename, std::ios::in | std::ios::binary);
    if (!in.is_open())
        return std::string();
    // read() turns a failing read into the bad state instead of letting the buffer's exception out.
    std::string content;
    char buffer[65536];
    for (;;)
    {
        in.read(buffer, sizeof buffer);
        // Appended before the stream state is tested, because the last, shorter read fails at the
        // end of the file and still delivers gcount() bytes.
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (!in)
            break;
    }
    // Reaching the end sets only the eof and fail bits; the bad bit marks a real read error.
    if (in.bad())
        throw Exception("Vtl::readFile", "src-base/VtlString", __LINE__, "Failed to read " + filename + ".");
    return content;
}

std::vector<std::string> Vtl::splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Reads start by reference, so start may move on only after the piece before the break has
    // been taken.
    auto take = [&](std::size_t end) {
        std::string line = text.substr(start, end - start);
        trim(line);
        if (!line.empty())
            lines.push_back(std::move(line));
    };
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        take(i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The last line may have no break after it. When the text ends with one, start equals the
    // size, substr gives an empty piece and it is dropped.
    take(text.size());
    return lines;
}

std::vector<std::string> Vtl::splitWords(const std::string& text)
{
    // Cleaning leaves single blanks and none at the ends, so no empty word can arise; a text of
    // blanks gives an empty list.
    const std::string cleaned = cleanWhitespace(text);
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < cleaned.size())
    {
        std::size_t blank = cleaned.find(' ', start);
        if (blank == std::string::npos)
            blank = cleaned.size();
        words.push_back(cleaned.substr(start, blank - start));
        // After the last word this passes the size, which ends the loop.
        start = blank + 1;
    }
    return words;
}

std::string double_to_fixed_text(double x) { return fixed(x, 6); }

std::string number_to_string(double x)
{
    // The check precedes the conversion because fixed would write "nan" or "inf" without
    // complaint.
    if (!std::isfinite(x))
        throw Vtl::Exception(VTL_HERE, "The number " + fixed(x, 6) + " is not finite and cannot be written as a value.");
    return fixed(x, 6);
}
