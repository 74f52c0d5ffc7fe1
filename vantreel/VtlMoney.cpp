#include "VtlMoney.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "VtlCharacters.h"
#include "VtlText.h"

namespace
{
    using Vtl::detail::isBlankChar;
    using Vtl::detail::isDigit;

    // strtod in the C locale: money text always has '.' as its decimal point.
    double readLeadingNumber(const char* text, char** end)
    {
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c_locale != static_cast<locale_t>(nullptr) ? strtod_l(text, end, c_locale) : std::strtod(text, end);
    }

    // Reads a money text: after dropping every ',' it is optional blanks, '-', '$', blanks, '-', up
    // to 19 digits and an optional point with up to 19 digits (at least one of the two digit groups
    // non-empty), then anything but a line break. The amount is the number that starts at the digits
    // (an exponent included: "1e3" is 1000), negative when a minus sign stood before it. A text whose
    // number cannot be read is refused rather than taken as zero: two minus signs ("-$-5"), a point
    // without digits (".e5") or a hexadecimal form ("0x10").
    bool readMoneyText(const std::string& text, double& value)
    {
        value = 0;
        bool has_digit = false;
        for (char c : text)
            has_digit = has_digit || isDigit(c);
        if (!has_digit)
            return false;
        std::string s;
        s.reserve(text.size());
        for (char c : text)
            if (c != ',')
                s += c;
        std::size_t i = 0;
        int minus_signs = 0;
        while (i < s.size() && isBlankChar(s[i]))
            ++i;
        if (i < s.size() && s[i] == '-')
        {
            ++i;
            ++minus_signs;
        }
        if (i < s.size() && s[i] == '$')
            ++i;
        while (i < s.size() && isBlankChar(s[i]))
            ++i;
        if (i < s.size() && s[i] == '-')
        {
            ++i;
            ++minus_signs;
        }
        const std::size_t number_start = i;
        std::size_t digits = 0;
        while (i < s.size() && isDigit(s[i]) && digits < 19)
        {
            ++i;
            ++digits;
        }
        const bool has_fraction_group = i < s.size() && s[i] == '.';
        if (s.find_first_of("\r\n", i) != std::string::npos)
            return false;
        if (digits == 0 && !has_fraction_group)
            return false;
        if (minus_signs > 1)
            return false;
        if (s[number_start] == '0' && number_start + 1 < s.size()
            && (s[number_start + 1] == 'x' || s[number_start + 1] == 'X'))
            return false;
        const std::string number = s.substr(number_start);
        const char* begin = number.c_str();
        char* end = nullptr;
        const double read = readLeadingNumber(begin, &end);
        if (end == begin)
            return false;
        value = minus_signs > 0 ? -read : read;
        return true;
    }

    // What a typed text holds: an amount of whole cents, an amount that would need a fraction of a
    // cent ("12.345"), or no amount at all.
    enum class TypedAmount
    {
        none,
        sub_cent,
        cents
    };

    // Reads a typed amount (the grammar of Money::read_typed); `cents` is set only for whole cents.
    // Decimals past the second count only when one of them is not 0: "12.340" is 12.34 exactly.
    TypedAmount readTypedCents(const std::string& text, long long& cents)
    {
        std::size_t begin = 0, end = text.size();
        while (begin < end && isBlankChar(text[begin]))
            ++begin;
        while (end > begin && isBlankChar(text[end - 1]))
            --end;
        std::size_t i = begin;
        bool negative = false, dollar = false;
        for (int sign_places = 0; sign_places < 2 && i < end; ++sign_places)
        {
            if (text[i] == '-' && !negative)
                negative = true;
            else if (text[i] == '$' && !dollar)
                dollar = true;
            else
                break;
            ++i;
        }
        // The whole part: plain digits, or groups of three after a first group of one to three.
        std::string whole;
        std::size_t group = 0;
        bool grouped = false;
        for (; i < end && (isDigit(text[i]) || text[i] == ','); ++i)
        {
            if (text[i] == ',')
            {
                // A first group that starts with 0 ("0,500", "000,001") is no group of thousands.
                if (whole.empty() || whole[0] == '0' || (grouped ? group != 3 : group > 3))
                    return TypedAmount::none;
                grouped = true;
                group = 0;
                continue;
            }
            whole += text[i];
            ++group;
        }
        if (grouped && group != 3)
            return TypedAmount::none;
        std::string decimals;
        if (i < end && text[i] == '.')
            for (++i; i < end && isDigit(text[i]); ++i)
                decimals += text[i];
        if (i != end || (whole.empty() && decimals.empty()) || whole.size() > 13)
            return TypedAmount::none;
        if (decimals.size() > 2 && decimals.find_first_not_of('0', 2) != std::string::npos)
            return TypedAmount::sub_cent;
        long long read = 0;
        for (char c : whole)
            read = read * 10 + (c - '0');
        for (std::size_t d = 0; d < 2; ++d)
            read = read * 10 + (d < decimals.size() ? decimals[d] - '0' : 0);
        cents = negative ? -read : read;
        return TypedAmount::cents;
    }

    // The digits of a whole, non-negative number with a ',' between groups of three.
    std::string groupedDigits(double whole)
    {
        char buffer[400];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
        const std::string digits(buffer, result.ec == std::errc() ? result.ptr : buffer);
        std::string grouped;
        for (std::size_t i = 0; i < digits.size(); ++i)
        {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += ',';
            grouped += digits[i];
        }
        return grouped;
    }
}

Vtl::Money::Money(int value) : amount(roundToCents(value)) {}

Vtl::Money::Money(double value) : amount(roundToCents(value)) {}

Vtl::Money::Money(const std::string& text)
{
    double value = 0;
    if (readMoneyText(text, value))
        amount = roundToCents(value);
}

Vtl::Money::Money(const char* text) : Money(std::string(text != nullptr ? text : "")) {}

Vtl::Money::Money(const Money& other) : amount(other.amount) {}

Vtl::Money& Vtl::Money::operator=(const Money& other)
{
    amount = other.amount;
    text = other.text;
    return *this;
}

double Vtl::Money::to_double() const { return roundToCents(amount); }

int Vtl::Money::dollars() const
{
    const double whole = std::trunc(amount);
    if (std::isnan(whole))
        return 0;
    if (whole >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(whole);
}

std::string Vtl::Money::to_string() const
{
    if (std::isnan(amount))
        return "$NaN";
    if (std::isinf(amount))
        return amount < 0 ? "-$Infinity" : "$Infinity";
    double whole = 0;
    const double fraction = std::modf(amount, &whole);
    long long cents = std::llround(fraction * 100.0);
    // A fraction a hair below a whole dollar cannot show 100 cents.
    if (cents >= 100 || cents <= -100)
    {
        whole += cents > 0 ? 1.0 : -1.0;
        cents = 0;
    }
    const bool negative = whole < 0 || cents < 0;
    const long long abs_cents = cents < 0 ? -cents : cents;
    return std::string(negative ? "-" : "") + "$" + groupedDigits(std::fabs(whole)) + "."
           + (abs_cents < 10 ? "0" : "") + std::to_string(abs_cents);
}

const char* Vtl::Money::c_str()
{
    text = to_string();
    return text.c_str();
}

bool Vtl::Money::operator==(const Money& other) const { return std::fabs(amount - other.amount) < 0.005; }

bool Vtl::Money::operator!=(const Money& other) const { return !(*this == other); }

bool Vtl::Money::is_zero() const { return *this == Money(); }

bool Vtl::Money::is_non_zero() const { return !is_zero(); }

bool Vtl::Money::is_valid(const std::string& text)
{
    double ignored = 0;
    return readMoneyText(text, ignored);
}

bool Vtl::Money::read_typed(const std::string& text, Money& amount)
{
    long long cents = 0;
    if (readTypedCents(text, cents) != TypedAmount::cents)
        return false;
    amount = Money(static_cast<double>(cents) / 100.0);
    return true;
}

void Vtl::Money::clear() { amount = 0.0; }

Vtl::Money Vtl::Money::operator+(const Money& other) const { return Money(amount + other.amount); }

Vtl::Money Vtl::Money::operator-(const Money& other) const { return Money(amount - other.amount); }

Vtl::Money Vtl::Money::operator-() const { return Money(0.0 - amount); }

Vtl::Money Vtl::Money::operator*(double factor) const { return Money(amount * factor); }

Vtl::Money Vtl::Money::operator*(std::uint64_t count) const { return Money(amount * static_cast<double>(count)); }

Vtl::Money Vtl::Money::operator/(double divisor) const { return Money(amount / divisor); }

Vtl::Money& Vtl::Money::operator+=(const Money& other)
{
    amount = roundToCents(amount + other.amount);
    return *this;
}

Vtl::Money& Vtl::Money::operator*=(int factor)
{
    amount = roundToCents(amount * factor);
    return *this;
}

Vtl::Money& Vtl::Money::operator*=(double factor)
{
    amount = roundToCents(amount * factor);
    return *this;
}

Vtl::Money Vtl::operator*(double factor, const Money& money) { return money * factor; }

std::string Vtl::notAnAmountText(const std::string& field, const std::string& text)
{
    long long cents = 0;
    if (readTypedCents(text, cents) == TypedAmount::sub_cent)
        return "The " + field + " \"" + text + "\" is not whole cents: type at most two decimals, as 1234.56.";
    return "The " + field + " \"" + text + "\" is not an amount: type it as 1234.56 or $1,234.56.";
}
