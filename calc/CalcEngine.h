#pragma once
#include <string>
#include <vector>

/// The calculator's arithmetic, free of any window: a typed sum of lengths is split into tokens,
/// checked and added up three ways (exactly, rounded to 0.01 mm, rounded to 1/32 inch). Lengths are
/// read and written only through the utility library's measurement functions, so the calculator
/// understands exactly what the order entry understands. Nothing here throws.
namespace KVCalc
{
    /// Splits a sum into tokens: lengths and the operators "+" and "-". An operator is a plus or minus
    /// sign followed by a blank; no blank is needed before it ("5- 2" gives 5, -, 2 while "5 -2" stays
    /// one token). Every token is trimmed. Leading blanks are skipped before each search but trailing
    /// ones are kept, so that "1 + " (an operator still waiting for its operand) gives 1 and +.
    /// An input of blanks only gives one empty token; the empty input gives no token.
    std::vector<std::string> tokenize(const std::string& input);

    /// True when there is at least one token and every token is exactly "+", "-" or "/", or is a
    /// length; an empty token is no length.
    bool is_valid(const std::vector<std::string>& tokens);

    /// One evaluation of the input.
    struct Calculation
    {
        /// Whether the input could be evaluated; when false every other member but the two that say
        /// why is left at its default.
        bool valid = false;
        /// Why an input that is not valid is not: what is wrong ("\"12abc\" is not a length") and
        /// what to type instead. Empty for a valid input.
        std::string problem;
        std::string hint;
        /// The sum in inches rounded to 1/32 inch, with " = " and its total when it has three tokens or
        /// more ("1/2\" + 1/32\" = 17/32\"").
        std::string imperial_line;
        /// The same in millimetres with two decimals ("12.70 mm + 0.50 mm = 13.20 mm").
        std::string metric_line;
        /// The exact total in mm.
        double exact_mm = 0.0;
        /// The total of the values as rounded to 0.01 mm, itself rounded the same way.
        double metric_mm = 0.0;
        /// The total of the values as rounded to 1/32 inch, itself rounded the same way.
        double imperial_mm = 0.0;
        /// The imperial total lies within 1/48 inch of the exact total.
        bool imperial_close = false;
        /// The metric total lies within 1/48 inch of the exact total.
        bool metric_close = false;
    };

    /// Tokenizes, checks and adds up the input. Every token is read as kv reads a length (inches,
    /// fractions, millimetres, centimetres); a bare number by the utility library's metric limit,
    /// which the caller sets.
    Calculation calculate(const std::string& input);
}
