#pragma once
#include <string>
#include <vector>

#include "KVOrderRecords.h"
#include "VtlMoney.h"

// The price of dovetail drawer boxes as plain arithmetic: the price list row of the customer, the
// wood multiplier against eastern maple, and one invoice row per box line. No window, no database.
namespace KV
{
    /// One row of kelvane.dtdb_prices.
    struct DtdbPrices
    {
        double minimum_height_mm = 0.0;  // H0
        double minimum_width_mm = 0.0;   // W0
        double minimum_depth_mm = 0.0;   // D0
        Vtl::Money build_cost;                          // B
        Vtl::Money base_cost_per_inch_over_minimum;     // P0
        Vtl::Money cost_increase_per_inch_over_minimum; // P1
        Vtl::Money cost_increase_per_inch_of_height;    // PH
        Vtl::Money adjustment_when_unfinished;          // U
    };

    /// The multiplier of box prices for the order's wood: its multiplier above eastern maple's plus 1
    /// when eastern maple's is not greater, else 1.
    double dtdb_wood_multiplier(double eastern_maple, double order_wood);

    /// What the pricing of one box line finds, with the steps the log tells.
    struct BoxPrice
    {
        /// The size priced: the height at least H0; depth and width at least D0 and W0, rounded up
        /// to the next half inch.
        double height_mm = 0.0;
        double depth_mm = 0.0;
        double width_mm = 0.0;
        /// Approximate square feet of one box (two sides, front, back, bottom), whole.
        int square_feet = 0;
        /// Whole inches of height over H0, halves away from zero.
        int inches_over = 0;
        Vtl::Money build_price;
        Vtl::Money rate;
        /// Inches of depth and of width over the minimums, in half-inch steps.
        double depth_over_inches = 0.0;
        double width_over_inches = 0.0;
        /// P before the wood and retail multipliers.
        Vtl::Money base_price;
        /// P, A and the row's texts.
        Vtl::Money unit_price;
        Vtl::Money adjustment;
        Vtl::Money subtotal;
        std::string unit_text;
        std::string note;
    };

    /// The price of one line of `line.quantity` boxes. `retail_multiplier` applies when `retail` is
    /// set; an unfinished order gets U per box; a line whose custom details say remake is credited
    /// its whole price (taking the place of the unfinished adjustment). A line length that is not
    /// priceable (is_priceable_length) or a minimum whose size is not throws a Vtl::Exception.
    BoxPrice price_box(const DtdbPrices& prices, const BoxRec& line, double wood_multiplier, bool retail,
                       double retail_multiplier, bool unfinished);

    /// Whether the order's finish type name means an unfinished order ("Unfinish" or "unfinish" in it).
    bool is_unfinished_finish(const std::string& finish_type_name);
}
