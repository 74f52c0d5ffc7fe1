#include "AdminValues.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

#include "VtlMoney.h"
#include "VtlText.h"

namespace
{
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

    bool all_digits(const std::string& text, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    }

    [[noreturn]] void refuse(const char* function, const std::string& caption, const std::string& text)
    {
        throw KVAdmin::Refusal(function, "The " + caption + " \"" + text + "\" is not a number.");
    }
}

KVAdmin::Refusal::Refusal(const std::string& function, const std::string& text)
    : Vtl::Exception(function, __FILE__, __LINE__, text)
{
    needs_reporting = false;
}

std::int64_t KVAdmin::read_c_int(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const auto limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        const int digit = text[i] - '0';
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

double KVAdmin::read_c_double(const std::string& text)
{
    // strtod follows the process locale; the classic reader keeps "." the decimal point.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t end = i;
    if (end < text.size() && (text[end] == '+' || text[end] == '-'))
        ++end;
    bool digits = false;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end, digits = true;
    if (end < text.size() && text[end] == '.')
    {
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end, digits = true;
    }
    if (!digits)
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])))
        {
            while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])))
                ++e;
            end = e;
        }
    }
    std::istringstream in(text.substr(i, end - i));
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail())
    {
        // Out of range: the C reader gives the signed huge value.
        return text[i] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

std::string KVAdmin::quoted(const Escape& escape, const std::string& text)
{
    return "'" + escape(text) + "'";
}

std::string KVAdmin::quoted_or_null(const Escape& escape, const std::string& text)
{
    return text.empty() ? std::string("NULL") : quoted(escape, text);
}

std::string KVAdmin::typed_money(const std::string& text, const std::string& caption)
{
    Vtl::Money amount;
    if (!Vtl::Money::read_typed(text, amount))
        throw Refusal("KVAdmin::typed_money", Vtl::notAnAmountText(caption, text));
    return "'" + double_to_fixed_text(amount.amount) + "'";
}

std::string KVAdmin::money_or_zero(const std::string& text, const std::string& caption)
{
    return trimmed(text).empty() ? std::string("'$0'") : typed_money(text, caption);
}

std::string KVAdmin::money_or_null(const std::string& text, const std::string& caption)
{
    return trimmed(text).empty() ? std::string("NULL") : typed_money(text, caption);
}

std::string KVAdmin::whole_number_or_null(const std::string& text, const std::string& caption)
{
    const auto t = trimmed(text);
    if (t.empty())
        return "NULL";
    const std::size_t digits = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (t.size() == digits || !all_digits(t, digits, t.size()))
        refuse("KVAdmin::whole_number_or_null", caption, text);
    return std::to_string(read_c_int(t));
}

std::string KVAdmin::decimal_number(const std::string& text, const std::string& caption)
{
    // A decimal literal as SQL reads it: sign, digits with one optional point, an optional exponent.
    const auto t = trimmed(text);
    std::size_t i = t.size() > 0 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    std::size_t digits = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
        ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
            ++digits;
    if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            ++i;
        const std::size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        if (i == from)
            refuse("KVAdmin::decimal_number", caption, text);
    }
    if (digits == 0 || i != t.size())
        refuse("KVAdmin::decimal_number", caption, text);
    return t;
}

std::string KVAdmin::int_or_null(const std::string& text)
{
    const auto value = read_c_int(text);
    return value == 0 ? std::string("NULL") : std::to_string(value);
}

std::string KVAdmin::int_text(const std::string& text)
{
    return std::to_string(read_c_int(text));
}

std::string KVAdmin::number_or_null(const std::string& text)
{
    const double value = read_c_double(text);
    return std::fabs(value) < 0.005 ? std::string("NULL") : double_to_fixed_text(value);
}

std::string KVAdmin::number_text(const std::string& text)
{
    return double_to_fixed_text(read_c_double(text));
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
    return value ? "'true'" : "'false'";
}

std::string KVAdmin::field_text(const pqxx::field& field)
{
    return field.is_null() ? std::string() : std::string(field.c_str());
}

bool KVAdmin::read_bool(const pqxx::field& field)
{
    return field.as<bool>();
}

std::string KVAdmin::quoted_int(const std::string& text)
{
    return "'" + int_text(text) + "'";
}

std::string KVAdmin::quoted_number(const std::string& text)
{
    return "'" + number_text(text) + "'";
}
