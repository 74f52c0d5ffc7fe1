#pragma once
#include <string>

/// The readers of numbers a person types into a field, one for each kind of number: whole numbers
/// (quantities, counts, shifts, sort indexes), decimal numbers (hours, multipliers, rates),
/// percentages and ids. Lengths have their own reader (VtlMeasurement.h) and amounts theirs
/// (Vtl::Money::read_typed). Each reader takes a text only when the whole text, blanks around it
/// aside, is one number of its kind within the limits the caller gives (the range of the column the
/// value goes to); anything else is refused with a text that names the field and what was typed.
/// A text is never read in part ("2x" is no 2), cut ("1234567" is no 123456) or guessed ("1,5" is
/// neither 1.5 nor 15). Only ASCII digits are digits and only '-' is a minus sign. No reader throws
/// or keeps state.
namespace Vtl
{
    /// What a reader made of a text: taken with its value, or refused with the text that says why.
    template <typename T>
    struct TypedNumber
    {
        bool taken = false;
        /// The number when taken; T{} when refused.
        T value{};
        /// Empty when taken; else "The <field> \"<text>\" is not …", naming the field and the text.
        std::string refusal;

        explicit operator bool() const { return taken; }
    };

    /// The largest value of a PostgreSQL integer column.
    constexpr long long int_column_max = 2147483647;

    /// A whole number: ASCII digits only, led by '-' only when `min` is negative; blanks around it
    /// are allowed, nothing else ("+5", "1.0", "1e2", "1,000" and "" are refused). Taken when
    /// min <= value <= max. Refusal: "The quantity \"1,5\" is not a whole number from 0 to 9999."
    TypedNumber<long long> readWholeNumber(const std::string& field, const std::string& text, long long min,
                                           long long max);

    /// A decimal number: digits with an optional '.' and decimals (".5" and "5." are numbers), led by
    /// '-' only when `min` is negative; blanks around it allowed. Refused: a comma ("1,5"), an
    /// exponent ("1e2"), "inf", "nan", brackets, a unit or sign after it ("95%", "2 in"). The value
    /// is the double nearest to the decimal typed; taken when min <= value <= max.
    /// Refusal: "The hours \"1,5\" is not a number from 0 to 1000: type it as 12 or 12.5."
    TypedNumber<double> readDecimalNumber(const std::string& field, const std::string& text, double min,
                                          double max);

    /// A percentage as typed: a decimal number as readDecimalNumber reads it, optionally followed by
    /// '%' (blanks between allowed: "5", "5.5%", "5 %"). The value is the percentage itself (5 for
    /// "5"); a column that holds fractions stores value / 100. Taken when min <= value <= max.
    /// Refusal: "The discount \"5,5\" is not a percentage from 0 to 100: type it as 5 or 5.5."
    TypedNumber<double> readPercent(const std::string& field, const std::string& text, double min = 0,
                                    double max = 100);

    /// A record's id: ASCII digits only, no sign, blanks around allowed, from `min` (1 unless given)
    /// to the integer column's largest value.
    /// Refusal: "The wood id \"1.9\" is not an id: type a whole number from 1 to 2147483647."
    TypedNumber<long long> readId(const std::string& field, const std::string& text, long long min = 1);
}
