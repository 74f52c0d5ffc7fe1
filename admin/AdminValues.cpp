/*
 * Turns typed texts into SQL values and stored values back into texts. The numeric readers share
 * one path: the text is parsed, a failed parse or a value outside its limits throws a Refusal, and
 * the SQL is written from the parsed number instead of from what was typed. Whole numbers,
 * decimals and percents hand their span to the parser, while amounts and lengths are checked
 * afterwards by refuse_outside. One table of blanks serves both is_blank_only and
 * blank_run_pattern, so the two agree on what a blank is.
 */
#include "AdminValues.h"

#include <cctype>
#include <cstdio>
#include <utility>
#include <charconv>
#include <locale>
#include <sstream>

#include <juce_core/juce_core.h>

#include "VtlMeasurement.h"
#include "VtlMoney.h"
#include "VtlNumbers.h"
#include "VtlText.h"

namespace
{
    // Works byte by byte; the casts are needed because std::isspace is undefined for a negative
    // char, which a byte of a UTF-8 sequence can be.
    std::string trimmed(const std::string& text)
    {
        std::size_t begin = 0;
        std::size_t end = text.size();
        while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
            ++begin;
        while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
            --end;
        return text.substr(begin, end - begin);
    }

    /// The shortest decimal text that reads back as `value` (no exponent).
    std::string exact_text(double value)
    {
        // 400 characters hold any finite double in fixed notation: the largest has 309 digits, and
        // the tiniest need some 325 places after the point.
        char buffer[400];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return error == std::errc() ? std::string(buffer, end) : double_to_fixed_text(value);
    }

    // For people to read: the classic locale gives a point and no digit grouping, whatever the
    // global locale is. 1000000 stays "1000000", but a bound such as 9.2e18 comes out as
    // "9.2e+18".
    std::string number_text(double value)
    {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(15);
        out << value;
        return out.str();
    }

    /// The Unicode blanks (the White_Space characters), as ranges of code points.
    constexpr std::pair<char32_t, char32_t> blanks[] = {
        {0x09, 0x0D}, {0x20, 0x20}, {0x85, 0x85}, {0xA0, 0xA0}, {0x1680, 0x1680}, {0x2000, 0x200A},
        {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}};

    bool is_blank(char32_t c)
    {
        for (const auto& [first, last] : blanks)
            if (c >= first && c <= last)
                return true;
        return false;
    }

    /// The value a reader took, or its refusal thrown.
    template <typename T> T taken(const char* function, const Vtl::TypedNumber<T>& number)
    {
        if (!number)
            throw KVAdmin::Refusal(function, number.refusal);
        return number.value;
    }

    /// Refuses an amount or a length outside what a shop can mean, naming the field, the text and
    /// the span.
    void refuse_outside(const char* function, const std::string& caption, const std::string& text, double value,
                        const char* kind, const KVAdmin::NumberSpan& span)
    {
        // Asked as "inside" instead of "outside" so that a NaN, for which both comparisons are
        // false, is refused too.
        if (value >= span.least && value <= span.most)
            return;
        throw KVAdmin::Refusal(function, "The " + caption + " \"" + text + "\" is not " + kind + " from "
                                             + number_text(span.least) + " to " + number_text(span.most) + ".");
    }
}

// __FILE__ and __LINE__ name this constructor, not the place of the throw, so callers pass their
// own function name to tell the readers apart.
KVAdmin::Refusal::Refusal(const std::string& function, const std::string& text)
    : Vtl::Exception(function, __FILE__, __LINE__, text)
{
    needs_reporting = false;
}

std::string KVAdmin::quoted(const Escape& escape, const std::string& text)
{
    return "'" + escape(text) + "'";
}

// The text is not trimmed first: one of blanks only is quoted as it stands and does not become
// NULL.
std::string KVAdmin::quoted_or_null(const Escape& escape, const std::string& text)
{
    return text.empty() ? std::string("NULL") : quoted(escape, text);
}

std::string KVAdmin::typed_amount(const std::string& text, const std::string& caption, const NumberSpan& span,
                                  const std::string& empty)
{
    if (trimmed(text).empty())
    {
        if (empty.empty())
            throw Refusal("KVAdmin::typed_amount", Vtl::notAnAmountText(caption, text));
        // Goes into the statement unchanged, so the caller must pass finished SQL, with its own
        // apostrophes where a literal needs them.
        return empty;
    }
    Vtl::Money amount;
    if (!Vtl::Money::read_typed(text, amount))
        throw Refusal("KVAdmin::typed_amount", Vtl::notAnAmountText(caption, text));
    refuse_outside("KVAdmin::typed_amount", caption, text, amount.amount, "an amount", span);
    return "'" + double_to_fixed_text(amount.amount) + "'";
}

std::string KVAdmin::typed_whole(const std::string& text, const std::string& caption, const NumberSpan& span)
{
    // The casts drop any fraction of a bound, and a bound must fit a long long; the widest span
    // declared, 9.2e18, lies just under that type's limit of about 9.223e18.
    return std::to_string(taken("KVAdmin::typed_whole",
                                Vtl::readWholeNumber(caption, text, static_cast<long long>(span.least),
                                                     static_cast<long long>(span.most))));
}

std::string KVAdmin::typed_id(const std::string& text, const std::string& caption, bool may_be_empty)
{
    // Blank is tested before parsing, since readId is only asked about texts that should hold an
    // id.
    if (may_be_empty && trimmed(text).empty())
        return "NULL";
    return std::to_string(taken("KVAdmin::typed_id", Vtl::readId(caption, text)));
}

std::string KVAdmin::typed_decimal(const std::string& text, const std::string& caption, const NumberSpan& span)
{
    // The shortest exact digits are sent, so 0.1 goes out as 0.1 and a small rate is not cut to a
    // set number of places.
    return exact_text(taken("KVAdmin::typed_decimal", Vtl::readDecimalNumber(caption, text, span.least, span.most)));
}

std::string KVAdmin::typed_percent(const std::string& text, const std::string& caption, const NumberSpan& span,
                                   bool as_fraction)
{
    // The span is compared with the percent as typed, before any division: 5.5 is checked as 5.5
    // and then sent as (5.5::numeric / 100). The parentheses keep the division together inside a
    // larger expression.
    const auto percent = exact_text(taken("KVAdmin::typed_percent", Vtl::readPercent(caption, text, span.least, span.most)));
    // The server divides in decimal: 5.5 gives the number nearest 0.055, as the text "0.055" would.
    return as_fraction ? "(" + percent + "::numeric / 100)" : percent;
}

std::string KVAdmin::fraction_as_percent(const std::string& stored)
{
    // The span covers nearly every double, so in practice a refusal here means that the text is no
    // number.
    const auto fraction = Vtl::readDecimalNumber("fraction", stored, -1e308, 1e308);
    if (!fraction)
        return stored;
    // Fifteen digits: the product's last bits (0.07 * 100 gives 7.000000000000001) are no part of it.
    return number_text(fraction.value * 100.0);
}

std::string KVAdmin::typed_lengths_mm_or_null(const std::string& text, const std::string& caption,
                                              const NumberSpan& span)
{
    auto list = trimmed(text);
    if (list.empty())
        return "NULL";
    // The braces of the server's array form come off, so both ways of typing go through the same
    // loop. "{}" leaves an empty list, which the loop refuses; it does not become NULL.
    if (list.size() >= 2 && list.front() == '{' && list.back() == '}')
        list = list.substr(1, list.size() - 2);
    std::string array;
    std::size_t from = 0;
    // `comma` starts at 0 only to let the first pass in. For "19.05, 22.225" the first pass finds
    // the comma at 5 and takes "19.05"; the second starts at 6, finds none, takes the rest and
    // ends the loop.
    for (std::size_t comma = 0; comma != std::string::npos; from = comma + 1)
    {
        comma = list.find(',', from);
        const auto one = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // Catches a doubled, leading or trailing comma here, where the message can still quote the
        // whole list instead of an empty piece.
        if (trimmed(one).empty())
            throw Refusal("KVAdmin::typed_lengths_mm_or_null",
                          "The " + caption + " \"" + text + "\" is not a list of lengths: type them as 19.05, 22.225.");
        array += (array.empty() ? "" : ",") + typed_length_mm(one, caption, span);
    }
    return "'{" + array + "}'";
}

std::string KVAdmin::typed_length_mm(const std::string& text, const std::string& caption, const NumberSpan& span)
{
    // A bare number is the millimetres the caption asks for; a length with its unit is read as the
    // shop reads lengths, but a bare fraction, which the shop reads as inches, is no millimetres.
    double mm = 0.0;
    double whole = 0.0;
    int numerator = 0;
    int denominator = 0;
    int units = Vtl::units_none;
    const auto t = trimmed(text);
    const bool unit_given = t.find_first_of("\"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
    // The order matters: a bare number is taken as millimetres first. Otherwise a letter or inch
    // mark must be there, the parser must report a unit, and only then does measurementToMm fill
    // `mm`. So 1/2" gives 12.7, while 1/2 alone is refused.
    if (const auto bare = Vtl::readDecimalNumber(caption, text, -1e308, 1e308))
        mm = bare.value;
    else if (!unit_given || !Vtl::parseMeasurement(t, whole, numerator, denominator, units)
             || units == Vtl::units_none || !Vtl::measurementToMm(t, mm))
        throw Refusal("KVAdmin::typed_length_mm", "The " + caption + " \"" + text
                                                      + "\" is not a length: type millimetres, such as 12.7, or "
                                                        "a length with its unit, such as 1/2\".");
    refuse_outside("KVAdmin::typed_length_mm", caption, text, mm, "a length in millimetres", span);
    return exact_text(mm);
}

bool KVAdmin::is_blank_only(const std::string& text)
{
    // A text that is no UTF-8 holds something that is no blank.
    if (!juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size())))
        return false;
    // Steps by code point, not by byte, so a no-break space, two bytes in UTF-8, is compared as
    // one character. The empty text never enters the loop.
    for (auto p = juce::CharPointer_UTF8(text.c_str()); !p.isEmpty(); ++p)
        if (!is_blank(static_cast<char32_t>(*p)))
            return false;
    return true;
}

std::string KVAdmin::blank_run_pattern()
{
    const auto code = [](char32_t c) {
        // Four hex digits are enough because the table ends at U+3000; the six characters and the
        // closing zero take 7 of the 8 bytes.
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
        return std::string(buffer);
    };
    std::string pattern = "[";
    for (const auto& [first, last] : blanks)
        pattern += code(first) + (last != first ? "-" + code(last) : std::string());
    return pattern + "]+";
}

KVAdmin::NamedValueKind KVAdmin::named_value_kind(const std::string& name)
{
    const auto ends_with = [&](const std::string& end) {
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the ending.
        return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    // The first match wins, so a name that starts with "shifts " is a count even if it also ends
    // in "(mm)" or holds "multiplier". The blank in the prefix keeps out longer words that merely
    // begin with "shifts".
    if (name.rfind("shifts ", 0) == 0 || name == "shifts")
        return NamedValueKind::shift_count;
    if (ends_with("(mm)"))
        return NamedValueKind::size_mm;
    if (name.find("multiplier") != std::string::npos)
        return NamedValueKind::multiplier;
    return NamedValueKind::number;
}

std::string KVAdmin::bool_text(bool value, BoolSpelling spelling)
{
    switch (spelling)
    {
    case BoolSpelling::bare_upper:
        return value ? "TRUE" : "FALSE";
    case BoolSpelling::bare_lower:
        return value ? "true" : "false";
    case BoolSpelling::quoted_upper:
        return value ? "'TRUE'" : "'FALSE'";
    case BoolSpelling::quoted_lower:
        break;
    }
    // Reached by quoted_lower through its break, and by a value outside the enum, so that every
    // path returns a text.
    return value ? "'true'" : "'false'";
}

std::string KVAdmin::field_text(const pqxx::field& field)
{
    // NULL and a stored empty text look the same afterwards; a caller that must tell them apart
    // has to ask the field itself.
    return field.is_null() ? std::string() : std::string(field.c_str());
}

bool KVAdmin::read_bool(const pqxx::field& field)
{
    return field.as<bool>();
}
