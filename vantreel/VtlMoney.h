#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

namespace Vtl
{
    /// An amount of money in dollars, held as a double that is rounded to whole cents
    /// (`Vtl::roundToCents`) whenever a value is made or changed, so that sums of rounded line amounts
    /// stay exact to the cent. Reads and writes PostgreSQL's money text ("$1,234.56", "-$1,234.56")
    /// and compares with a half-cent tolerance. A plain value type; no operation throws.
    class Money
    {
    public:
        /// The amount in dollars, always rounded to cents.
        double amount = 0.0;
        /// Filled only by c_str(); no other operation reads it.
        std::string text;

        Money() = default;
        Money(int value);
        Money(double value);
        /// 0 unless is_valid(text); then the amount the text shows: the number after the signs and
        /// blanks, read with strtod ("1e3" is 1000), negative after a minus sign ("- 5" and "-$ 5"
        /// are -5), rounded to cents.
        Money(const std::string& text);
        Money(const char* text);
        /// Copies the amount only.
        Money(const Money& other);
        /// Copies amount and text.
        Money& operator=(const Money& other);

        /// The amount rounded to cents once more.
        double to_double() const;
        /// Whole dollars, the fraction cut off towards zero; clamped to the int range.
        int dollars() const;
        /// The money text: "$0.00", "$1,234.56", "-$0.05". Amounts of any size are written with
        /// all their dollars grouped ("$12,345,678,901.00"); a non-finite amount is written
        /// "$NaN", "$Infinity" or "-$Infinity".
        std::string to_string() const;
        /// Stores to_string() in `text` and returns it; valid until this object changes or dies.
        const char* c_str();

        /// True when the amounts differ by less than 0.005.
        bool operator==(const Money& other) const;
        bool operator!=(const Money& other) const;
        /// Ordering of the held amounts.
        bool operator<(const Money& other) const { return amount < other.amount; }
        bool operator>(const Money& other) const { return amount > other.amount; }
        bool operator<=(const Money& other) const { return amount <= other.amount; }
        bool operator>=(const Money& other) const { return amount >= other.amount; }
        /// The amount's magnitude is below 0.005.
        bool is_zero() const;
        bool is_non_zero() const;

        /// Whether a text holds a money amount: at least one digit, and after dropping every ',' it
        /// matches optional blanks, '-', '$', blanks, '-', up to 19 digits and an optional point with
        /// up to 19 digits, with at least one of those two digit groups non-empty; then anything but a
        /// line break; and that number must be readable: at most one minus sign, no hexadecimal form,
        /// at least one digit in it.
        /// "$1,234.56", "-$5.00", "$-5", "12" and "5 dollars" are valid; "abc5", "$", "-$-5" and
        /// "0x10" are not.
        static bool is_valid(const std::string& text);

        /// Reads an amount a person typed, which is taken only when the whole text is one: blanks
        /// around it, then an optional '-' and '$' in either order ("-$5", "$-5"), digits with ','
        /// only between groups of three after a first group that does not start with 0 ("1,234",
        /// not "1,5", "12,34" or "0,500"), and an optional '.' with decimals that make whole cents: past
        /// the second only zeros ("12.340" is 12.34; "12.345" and "-2.675" are refused, never
        /// rounded). At most 13 digits before the point. True and `amount` set when taken; false and
        /// `amount` untouched for anything else ("abc", "12abc", "7 dollars", "1.234,56", the empty
        /// text). Unlike is_valid, which reads the database's own text.
        static bool read_typed(const std::string& text, Money& amount);

        void clear();

        Money operator+(const Money& other) const;
        Money operator-(const Money& other) const;
        Money operator-() const;
        Money operator*(double factor) const;
        Money operator*(std::uint64_t count) const;
        /// Any other whole-number factor (int, long, unsigned) as a count converted to double; without
        /// it such a factor would be ambiguous between the two above.
        template <typename I, typename std::enable_if<std::is_integral<I>::value, int>::type = 0>
        Money operator*(I count) const
        {
            return *this * static_cast<double>(count);
        }
        Money operator/(double divisor) const;
        Money& operator+=(const Money& other);
        Money& operator*=(int factor);
        Money& operator*=(double factor);
    };

    Money operator*(double factor, const Money& money);

    /// The refusal of a typed text that Money::read_typed does not take, naming the field and the
    /// text: "The cost \"1,5\" is not an amount: type it as 1234.56 or $1,234.56.", or for an amount
    /// with a fraction of a cent "The cost \"12.345\" is not whole cents: type at most two decimals,
    /// as 1234.56."
    std::string notAnAmountText(const std::string& field, const std::string& text);
}
