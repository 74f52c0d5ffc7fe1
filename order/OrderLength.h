#pragma once
#include <string>

// How an order shows its lengths: the order's display mode (0 auto-detect, 1 display metric,
// 2 display imperial) chooses the mode of Vtl::mmToText. The order editor's formatting members are
// these functions over its own mode; they need no window and no database.
namespace KV
{
    /// The Vtl::mmToText mode of an order's length display mode: 1 gives 1 (millimetres), 2 gives 2
    /// (inches and 32nds), 0 and every other value 4 (inches when exact, else millimetres).
    int length_format_mode(int measurements);

    /// The display mode of the text of the order row's "measurements" choice: "display imperial" 2,
    /// "display metric" 1, anything else (also "auto-detect") 0.
    int measurements_from_text(const std::string& choice);

    /// A length in millimetres as the order with that display mode shows it. Never throws.
    std::string format_order_length(double mm, int measurements);

    /// The text without the unit characters at its end: while the last character is a double quote,
    /// 'c' or 'm' it is dropped. The blank before "mm" stays ("500 mm" gives "500 ").
    std::string strip_units(const std::string& text);

    /// The length rounded by Vtl::roundMm with `rounding_type`, written in the auto-detect form and
    /// stripped of its units, whatever the order's display mode.
    std::string format_rounded_length(double mm, int rounding_type);
}
