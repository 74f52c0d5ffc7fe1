/*
 * Turns millimetres into the text an order shows by translating the order's display mode into a
 * mode of Vtl::mmToText, with a separate unit-less form that ignores the display mode.
 */
#include "OrderLength.h"

#include "VtlMeasurement.h"

int KV::length_format_mode(int measurements)
{
    switch (measurements)
    {
        case 1:
            return 1;
        case 2:
            return 2;
        default:
            return 4;
    }
}

int KV::measurements_from_text(const std::string& choice)
{
    if (choice == "display imperial")
        return 2;
    if (choice == "display metric")
        return 1;
    return 0;
}

std::string KV::format_order_length(double mm, int measurements)
{
    return Vtl::mmToText(mm, length_format_mode(measurements));
}

std::string KV::strip_units(const std::string& text)
{
    std::string result = text;
    // The empty test comes first because back() on an empty string is undefined; a text of nothing
    // but unit characters ends up empty.
    while (!result.empty() && (result.back() == '"' || result.back() == 'c' || result.back() == 'm'))
        result.pop_back();
    return result;
}

std::string KV::format_rounded_length(double mm, int rounding_type)
{
    return strip_units(Vtl::mmToText(Vtl::roundMm(mm, rounding_type), 4));
}
