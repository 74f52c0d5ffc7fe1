#pragma once
#include "VtlMeasurement.h"

namespace product_test
{
    /// Sizes in the tests are written in inches: 24 * inch.
    constexpr double inch = Vtl::inches_to_mm;
}
