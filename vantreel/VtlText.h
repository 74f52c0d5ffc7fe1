#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// The utility library's small text and number functions. None keeps state; all may be called on any
/// thread. Only makeLabel, readFile and number_to_string throw (a Vtl::Exception), as documented.
namespace Vtl
{
    // ------------------------------------------------------ human-readable texts

    /// How long ago (or how far ahead) `t`, in seconds since the epoch, lies from now: "0 seconds ago",
    /// "3 minutes ago", "2 hours ago", "in 5 days", "2 months ago", "3 years ago".
    std::string approximateTime(std::int64_t t);

    /// A byte count: "0 bytes", "1 byte", "767 bytes", "0.75 KiB", "2.00 MiB", up to "YiB".
    std::string approximateSize(std::uint64_t bytes);

    // ------------------------------------------------------------ numbers to text

    /// The number in decimal.
    std::string toString(int value);
    /// Six decimals, trailing zeros removed while one decimal digit stays: 12.5 → "12.5", 12 → "12.0".
    std::string toString(double value);
    /// Fixed notation with `precision` decimals.
    std::string toString(double value, int precision);

    // ---------------------------------------------------------- numbers from text

    /// A forgiving reader of numbers typed into fields: optional blanks, an optional '-', up to six
    /// digits, optionally '.' and up to six digits, read at the start of the text (the rest is ignored:
    /// "12 pcs" is 12). `whole` and `fraction` are set to 0 first; both carry the sign ("-3.5" gives -3
    /// and -0.5). False for "", "abc", "-", ".". Never throws.
    bool parseNumber(const std::string& text, double& whole, double& fraction);
    /// value := whole + fraction (0 when the text does not parse).
    bool toDouble(const std::string& text, double& value);
    /// value := whole + fraction + 0.5 cut towards zero ("2.5" → 3, "-3.5" → -3); 0 when the text does
    /// not parse.
    bool toInt(const std::string& text, int& value);
    /// Whether parseNumber accepts the text.
    bool isNumber(const std::string& text);
    /// A text that parses becomes toString(double) of its value ("007.50" → "7.5"); other texts unchanged.
    std::string normalizeNumber(const std::string& text);
    /// A text that parses becomes the decimal of its toInt value ("7.5" → "8"); other texts unchanged.
    std::string normalizeInteger(const std::string& text);

    // ------------------------------------------------- comparisons and rounding

    /// |a − b| < 0.005.
    bool approximatelyEqual(double a, double b);
    /// a ≤ b or approximately equal.
    bool lessOrApproximatelyEqual(double a, double b);
    /// (x × 100 + 0.0000005, rounded half away from zero) / 100: 0.125 → 0.13, -0.125 → -0.12.
    double roundToCents(double x);

    // ------------------------------------------------------------------------ text

    /// Tabs, carriage returns and line feeds become blanks, runs of blanks shrink to one, leading and
    /// trailing white space is removed. Changes the text in place and returns it.
    std::string& cleanWhitespace(std::string& text);
    /// The same, returning a cleaned copy.
    std::string cleanWhitespace(const std::string& text);
    /// A copy without leading and trailing white space (isspace in the C locale).
    std::string trimmed(const std::string& text);
    /// Removes leading and trailing white space in place and returns the text.
    std::string& trim(std::string& text);
    /// Whether the text ends with the suffix; with trim_first both are trimmed first. An empty suffix
    /// or one longer than the text gives false.
    bool endsWith(const std::string& text, const std::string& suffix, bool trim_first);
    /// Makes a name out of a text, in place: white space cleaned, each character after a blank upper
    /// case, every character outside A-Z a-z 0-9 '_' '.' removed, the first one upper case
    /// ("door  style - raised" → "DoorStyleRaised"). Throws Vtl::Exception("Cannot create a label with
    /// an empty text string.") when nothing remains.
    std::string& makeLabel(std::string& text);
    /// The whole file, read in binary mode. A file that cannot be opened gives "" (no exception); a
    /// hard read error throws Vtl::Exception("Failed to read <filename>.").
    std::string readFile(const std::string& filename);
    /// Cut at every CR LF pair, lone CR and lone LF; pieces trimmed; empty pieces dropped.
    std::vector<std::string> splitLines(const std::string& text);
    /// The white-space-cleaned text cut at its blanks.
    std::vector<std::string> splitWords(const std::string& text);
}

/// `x` in fixed notation with six decimals, '.' as decimal point whatever the locale, no grouping
/// ("12.500000"); the form in which numbers are written into SQL.
std::string double_to_fixed_text(double x);
/// The same as double_to_fixed_text for a finite number; a number that is not finite has no SQL
/// literal, so it throws a Vtl::Exception rather than write "nan" or "inf" into a statement.
std::string number_to_string(double x);
