#include "AdminValues.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

#include "VtlText.h"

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

std::string KVAdmin::money_or_zero(const Escape& escape, const std::string& text)
{
    return quoted(escape, text.empty() ? std::string("$0") : text);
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
