#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "DCostRates.h"
#include "VtlMoney.h"

// The invoice rows of one shape page of doors or drawers, from the sums of its priced pieces: the
// sums statement, reading its row, and the rows to write, without a window.
namespace KV
{
    /// The sums of a shape page's priced pieces (one row of door_sums_sql).
    struct DSums
    {
        double sq_ft_msf_and_round_up = 0.0;
        double sq_ft_wood = 0.0;
        double sq_ft_glass = 0.0;
        double sq_ft_slab = 0.0;
        double sq_ft_rs_below_2_3_16 = 0.0;
        double sq_ft_rs_above_2_3_16 = 0.0;
        double sq_ft_rs_above_3 = 0.0;
        double sq_ft_finish_type = 0.0;
        double sq_ft_finish_detail = 0.0;
        double sq_ft_multiple_width_frame = 0.0;
        std::uint64_t number_of_2_6_mullions = 0;
        std::uint64_t number_of_8_mullions = 0;
        std::uint64_t number_of_9_mullions = 0;
        std::uint64_t number_of_reframes = 0;
        std::uint64_t number_of_remakes = 0;
        std::uint64_t number_of_samples = 0;
        std::uint64_t number_of_other = 0;
        Vtl::Money cost_extra_rail;
        Vtl::Money cost_extra_stile;
        Vtl::Money cost_of_multiple_width_frame;
        Vtl::Money cost_discount_reframe;
        Vtl::Money cost_discount_remake;
        Vtl::Money cost_discount_sample;
        Vtl::Money cost_discount_other;
    };

    /// The one statement that sums the pieces of a shape page: "SELECT SUM( sq_ft_msf_and_round_up ) AS
    /// sq_ft_msf_and_round_up, … FROM kelvane.doors WHERE door_orders_id=<id>" (drawers alike). A
    /// square-foot sum counts the pieces whose cost of that kind is not '$0.00'; a count the pieces
    /// with such a cost. Throws Vtl::Exception for a kind other than "door" or "drawer".
    std::string door_sums_sql(const std::string& kind, std::uint64_t shape_order_id);

    /// The 24 columns of the sums row by name. A page without pieces sums to NULL everywhere, which
    /// reads as 0 and $0.00. A column the row lacks throws the database library's error.
    DSums read_door_sums(const pqxx::row& row);

    /// One row for KV::InvoiceTab::add_invoice_record (which makes quantity texts plural and computes
    /// the subtotal unit price × quantity + adjustment).
    struct DInvoiceRow
    {
        std::string type;
        std::string description;
        double quantity = 0.0;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        std::string additional_notes;
        Vtl::Money adjustment;
    };

    /// The names the rows carry in their notes; empty when the order has none.
    struct DInvoiceNames
    {
        std::string shape_name;
        std::string onlay_moulding;
        std::string normal_moulding;
        std::string finish_type;
        std::string finish_detail;
    };

    /// The page's rows in their fixed order, each only when it applies: wood, glass and slab square
    /// feet, the three frame-width bands, the three mullion counts, onlay and normal moulding over all
    /// square feet, extra rails and stiles, the multi-width frame, the finish (always), the finish
    /// detail, then the reframe, remake, sample and other discounts as adjustments. Every row is of
    /// type `rates.kind` and described "<shape> <kind>" and a suffix. Never throws.
    std::vector<DInvoiceRow> door_invoice_rows(const DCostRates& rates, const DSums& sums, const DInvoiceNames& names);
}
