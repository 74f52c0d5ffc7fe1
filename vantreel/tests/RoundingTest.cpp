#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "VtlMeasurement.h"

// Every length here is typed as the shop types it (a fraction of 64ths, decimal inches, millimetres
// with up to six decimals) and rounded from what the parser made of that text, since the rounding
// edges must be judged on the typed value and not on its binary error.
namespace
{
    constexpr double mm_per_32nd = 25.4 / 32;

    // A decimal text of a whole number of millionths: 396875 → "0.396875", -1 → "-0.000001".
    std::string millionthsText(long long millionths)
    {
        const bool negative = millionths < 0;
        const long long magnitude = negative ? -millionths : millionths;
        char text[40];
        std::snprintf(text, sizeof text, "%s%lld.%06lld", negative ? "-" : "", magnitude / 1000000,
                      magnitude % 1000000);
        return text;
    }

    // Collects the cases that round wrongly and reports the count and the first few, so that a broken
    // rounding does not print thousands of lines.
    class Failures
    {
    public:
        explicit Failures(std::string what) : what(std::move(what)) {}

        ~Failures()
        {
            if (count == 0)
                return;
            std::string report = what + ": " + std::to_string(count) + " of " + std::to_string(checked) + " wrong";
            for (const auto& line : first)
                report += "\n  " + line;
            ADD_FAILURE() << report;
        }

        // Rounds the typed text (or its negation) in the mode and compares with the expected mm.
        void check(const std::string& text, int mode, double expected_mm, bool negate = false)
        {
            ++checked;
            double mm = 0;
            if (!Vtl::measurementToMm(text, mm))
            {
                note("'" + text + "' does not parse");
                return;
            }
            if (negate)
            {
                mm = -mm;
                expected_mm = -expected_mm;
            }
            const double rounded = mode == 1 && !negate ? Vtl::roundToThirtySecond(mm) : Vtl::roundMm(mm, mode);
            if (!(std::fabs(rounded - expected_mm) < 1e-7))
            {
                char line[200];
                std::snprintf(line, sizeof line, "%s'%s' (%.17g mm) mode %d: %.10f mm, expected %.10f mm",
                              negate ? "minus " : "", text.c_str(), mm, mode, rounded, expected_mm);
                note(line);
            }
        }

    private:
        void note(const std::string& line)
        {
            if (++count <= 12)
                first.push_back(line);
        }

        std::string what;
        int checked = 0;
        int count = 0;
        std::vector<std::string> first;
    };
}

TEST(VtlRounding, EveryOddSixtyFourthRoundsAwayFromZeroAndItsNeighboursToTheNearest)
{
    Failures failures("nearest 1/32 inch");
    for (long long n = 1; n < 120 * 64; n += 2)
    {
        const double up = static_cast<double>((n + 1) / 2) * mm_per_32nd;
        const double down = static_cast<double>((n - 1) / 2) * mm_per_32nd;
        const std::string fraction = std::to_string(n / 64) + " " + std::to_string(n % 64) + "/64";
        const std::string forms[] = {
            fraction,
            std::to_string(n) + "/64\"",
            millionthsText(n * 15625) + "\"", // decimal inches: n/64 has six decimals
            millionthsText(n * 396875) + " mm", // and so has n/64 inch in millimetres
        };
        for (const auto& text : forms)
        {
            failures.check(text, 1, up);
            failures.check(text, 1, up, true);
        }
        // A millionth of a millimetre either side of the half, and the exact 32nds beside it.
        failures.check(millionthsText(n * 396875 - 1) + " mm", 1, down);
        failures.check(millionthsText(n * 396875 + 1) + " mm", 1, up);
        failures.check(millionthsText(n * 396875 - 1) + " mm", 1, down, true);
        failures.check(std::to_string(n - 1) + "/64", 1, down);
        failures.check(std::to_string(n + 1) + "/64", 1, up);
    }
}

TEST(VtlRounding, DecimalHalvesRoundAwayFromZeroInEveryNearestMode)
{
    // Mode, the step and the half step in millionths of the typed unit, the typed unit, the step in mm.
    const struct
    {
        int mode;
        long long half;
        const char* unit;
        double step_mm;
        long long last;
    } modes[] = {
        {3, 5000, " mm", 0.01, 3048000000},   // 0.01 mm, halves typed in mm up to 120 inches
        {4, 50000, " mm", 0.1, 3048000000},   // 0.1 mm
        {6, 500000, " mm", 1.0, 3048000000},  // whole mm
        {2, 5000, "\"", 0.254, 120000000},    // 0.01 inch, halves typed in inches
        {2, 127000, " mm", 0.254, 3048000000}, // 0.01 inch, halves typed in mm (0.005" is 0.127 mm)
    };
    for (const auto& m : modes)
    {
        Failures failures("mode " + std::to_string(m.mode) + " typed in" + m.unit);
        for (long long k = 1; k * m.half < m.last; k += 2)
        {
            const long long typed = k * m.half;
            const double up = static_cast<double>((k + 1) / 2) * m.step_mm;
            const double down = static_cast<double>((k - 1) / 2) * m.step_mm;
            failures.check(millionthsText(typed) + m.unit, m.mode, up);
            failures.check(millionthsText(typed) + m.unit, m.mode, up, true);
            failures.check(millionthsText(typed - 1) + m.unit, m.mode, down);
            failures.check(millionthsText(typed + 1) + m.unit, m.mode, up);
        }
    }

    // The cases seen in the calculator and the cut lists.
    Failures seen("named cases");
    seen.check("1.005 mm", 3, 1.01);
    seen.check("1.004999 mm", 3, 1.0);
    seen.check("2.675 mm", 3, 2.68);
    seen.check("0.05 mm", 4, 0.1);
    seen.check("2.5 mm", 6, 3);
}

TEST(VtlRounding, HalfMillimetresTakeThePointThreeAndPointSevenEdgesAsTyped)
{
    Failures failures("half millimetres");
    for (long long whole = 0; whole < 3048; ++whole)
    {
        const long long base = whole * 1000000;
        const double w = static_cast<double>(whole);
        const struct
        {
            long long fraction;
            double expected;
        } edges[] = {
            {299999, w}, {300000, w + 0.5}, {500000, w + 0.5}, {700000, w + 0.5}, {700001, w + 1}, {0, w},
        };
        for (const auto& e : edges)
            failures.check(millionthsText(base + e.fraction) + " mm", 5, e.expected);
    }
}

TEST(VtlRounding, LengthsOnAQuarterOrHalfInchStayAndAHairAboveGoesUp)
{
    Failures failures("up to 1/4 and 1/2 inch");
    for (long long n = 1; n <= 120 * 64; ++n)
    {
        const long long quarters_up = (n + 15) / 16;
        const long long halves_up = (n + 31) / 32;
        for (const auto& text : {std::to_string(n) + "/64", millionthsText(n * 396875) + " mm"})
        {
            failures.check(text, 7, static_cast<double>(quarters_up) * 6.35);
            failures.check(text, 8, static_cast<double>(halves_up) * 12.7);
        }
        const std::string above = millionthsText(n * 396875 + 1) + " mm";
        failures.check(above, 7, static_cast<double>((n + 16) / 16) * 6.35);
        failures.check(above, 8, static_cast<double>((n + 32) / 32) * 12.7);
    }
}
