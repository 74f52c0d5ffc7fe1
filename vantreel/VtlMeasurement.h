#pragma once
#include <string>

/// Lengths: every length is a double in millimetres. These functions turn the shop's length texts
/// (inches with fractions down to 1/64, decimal inches, millimetres, centimetres) into millimetres and
/// back, round lengths and compare them with the shop's tolerance of 1/48 inch. In the texts, the
/// inch mark is a double-quote character. No function here throws.
namespace Vtl
{
    /// Millimetres to inches (1/25.4).
    constexpr double mm_to_inches = 0.03937007874015748;
    /// Inches to millimetres.
    constexpr double inches_to_mm = 25.4;
    /// The length tolerance, 1/48 inch, in millimetres.
    constexpr double length_tolerance_mm = 0.5291666666666667;
    /// The length tolerance, 1/48 inch, in inches.
    constexpr double length_tolerance_inches = 0.020833333333333332;

    /// Units codes of parseMeasurement.
    enum MeasurementUnits : int
    {
        units_none = 0,
        units_metric = 1,
        units_imperial = 2,
    };

    /// A bare number up to this value (or within 1/48 inch of it) is read as inches, a larger one as
    /// millimetres. Initially 120.0; changed only by setMetricLimit. Set at start-up, before other
    /// threads parse lengths.
    extern double metric_limit;

    /// Sets metric_limit.
    void setMetricLimit(double limit);

    // ---------------------------------------------------------------- parsing

    /// Parses a length text. All out-parameters are set to 0 first. `value` is the whole or decimal
    /// part in the text's unit (centimetres already multiplied by 10), `numerator`/`denominator` the
    /// fraction (0 when none), `units` a MeasurementUnits code. False when the text is not a length.
    /// Accepted: "12", "12.5", "12 mm", "2.5cm", "12c", "1.5 m", "12 i", "12\"", "1 1/2", "1 1/2 in",
    /// "3/4", "65/64" (denominators 2, 4, 8, 16, 32, 64; leading and trailing blanks allowed).
    bool parseMeasurement(const std::string& text, double& value, int& numerator, int& denominator, int& units);

    /// Parses and sets `mm` to the length in millimetres; `mm` is 0 when the text does not parse.
    bool measurementToMm(const std::string& text, double& mm);

    /// Whether the text parses as a length.
    bool isMeasurement(const std::string& text);

    /// A text that parses becomes mmToText(its millimetres, 4); any other text comes back unchanged.
    std::string normalizeMeasurement(const std::string& text);

    // ------------------------------------------------------------- formatting

    /// The shop's length text. Mode 2: always inches to the nearest 32nd with a reduced fraction
    /// ("1 1/2\"", "13/32\""). Mode 3: inches only for exact 32nds whose reduced denominator is at most
    /// 8, else millimetres. Mode 4: inches for exact 32nds that read back within 1/48 inch, else
    /// millimetres ("10 mm"). Every other mode: millimetres with trailing zeros dropped
    /// ("12.5 mm", "100 mm"). From 1,000,000 mm on, where the millimetres would need more than six
    /// whole digits, the millimetre text becomes centimetres ("100000 cm") and from 10,000,000 mm
    /// decimal inches ("393700.787402\""), so that the text still reads back; past 999,999.999999
    /// inches no text reads back and millimetres stay. A negative length in modes 2 and 3 is written
    /// as the text of its magnitude with a leading '-' ("-1 1/2\"", "-10 mm"); in mode 4 it is
    /// written in millimetres. A length of a billion inches or more, or one that is not finite, is
    /// written in millimetres in every mode.
    std::string mmToText(double mm, int mode);

    /// mmToText(inches × 25.4, 4).
    std::string inchesToText(double inches);

    /// Rounds with roundMm(mm, mode), then: 2: inches with 2 decimals and the inch mark ("1.50\"");
    /// 3: mm with 2 decimals and " mm"; 4 and 5: mm with 1 decimal and " mm"; 6: whole mm (cut to an
    /// integer) and " mm"; 0, 1, 7, 8: mmToText(rounded, 4); any other mode: "". Millimetres that
    /// would need more than six whole digits are written in centimetres with one decimal more, or
    /// in inches with six decimals, when that reads back.
    std::string mmToRoundedText(double mm, int mode);

    /// Splits a length in inches, taken to the nearest 32nd with a reduced fraction, into whole inches,
    /// numerator and denominator; numerator 0 and denominator 1 when there is no fraction, whole 0 when
    /// there is only a fraction. A negative length gives its sign to the whole inches, or to the
    /// numerator when there are no whole inches (-1.5 gives -1 1/2, -0.5 gives 0 -1/2).
    void inchesToFraction(double inches, int& whole, int& numerator, int& denominator);

    /// The trimmed text has at least 2 characters and ends with the inch mark.
    bool isInchesText(const std::string& text);

    /// The trimmed text has at least 4 characters and ends with " mm".
    bool isMmText(const std::string& text);

    // --------------------------------------------------------------- rounding

    /// Rounds a length by mode: 1 nearest 1/32 inch, 2 nearest 0.01 inch, 3 nearest 0.01 mm, 4 nearest
    /// 0.1 mm, 5 half millimetres (fraction below 0.3 down, above 0.7 up, else .5), 6 nearest whole mm,
    /// 7 up to the next 1/4 inch, 8 up to the next 1/2 inch; any other mode unchanged. Nearest rounds
    /// halves away from zero.
    double roundMm(double mm, int mode);

    /// The length rounded to the nearest 1/32 inch (mode 1 of roundMm).
    double roundToThirtySecond(double mm);

    /// The length rounded up to a multiple of 1/2 inch (mode 8 of roundMm).
    double ceilToHalfInch(double mm);

    /// ceil(4x) / 4 of a plain number.
    double ceilToQuarter(double x);

    // ------------------------------------------------------------ comparisons

    /// |a − b| < 1/48 inch (lengths in mm).
    bool mmApproximatelyEqual(double a, double b);
    /// a > b and not approximately equal.
    bool mmGreaterThan(double a, double b);
    /// a < b and not approximately equal.
    bool mmLessThan(double a, double b);
    /// a ≥ b or approximately equal.
    bool mmGreaterOrEqual(double a, double b);
    /// |a − b| < 1/48 (lengths in inches).
    bool inchesApproximatelyEqual(double a, double b);
}
