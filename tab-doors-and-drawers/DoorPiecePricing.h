#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DCostRates.h"
#include "KVOrderRecords.h"
#include "VtlMoney.h"

// The price of one door or drawer piece and the statement that stores it: plain arithmetic over the
// page's rates and the piece as read from kelvane.door_everything / drawer_everything.
namespace KV
{
    /// The shape page a piece belongs to.
    struct DPieceContext
    {
        /// "door" or "drawer".
        std::string kind = "door";
        /// For log lines only.
        std::uint64_t order_id = 0;
        std::string shape_name;
        /// Drawers only: which frame members the drawer shape has (doors have both).
        bool drawer_has_rails = true;
        bool drawer_has_stiles = true;
    };

    /// One stored piece as pricing reads it.
    struct DPiece
    {
        std::uint64_t id = 0;
        double quantity = 1.0;
        double height_mm = 0.0;
        double width_mm = 0.0;
        bool has_custom_details = false;
        /// The piece's own widths, or the shape's defaults when it has none.
        RailsStilesRec rails_and_stiles;
        std::uint64_t horizontal_panels = 1;
        std::uint64_t vertical_panels = 1;
        bool sample = false;
        bool reframe = false;
        bool remake = false;
        bool no_charge = false;
        /// The stored text; any text but "none" makes a framed piece with details a glass piece.
        std::string glass_panels = "none";
        std::uint64_t mullions_count = 0;
    };

    /// The costs of one piece, each in whole cents, in the order the piece's row stores them.
    struct DPieceCosts
    {
        Vtl::Money cost_wood;
        Vtl::Money cost_glass;
        Vtl::Money cost_slab;
        Vtl::Money cost_finish_type;
        Vtl::Money cost_finish_detail;
        Vtl::Money cost_rs_below_2_3_16;
        Vtl::Money cost_rs_above_2_3_16;
        Vtl::Money cost_rs_above_3;
        Vtl::Money cost_extra_rail;
        Vtl::Money cost_extra_stile;
        Vtl::Money cost_of_multiple_width_frame;
        Vtl::Money cost_of_2_to_6_mullions;
        Vtl::Money cost_of_8_mullions;
        Vtl::Money cost_of_9_mullions;
        Vtl::Money cost_of_onlay_moulding;
        Vtl::Money cost_of_normal_moulding;
        Vtl::Money cost_discount_reframe;
        Vtl::Money cost_discount_remake;
        Vtl::Money cost_discount_sample;
        Vtl::Money cost_discount_other;
        /// Height × width in square feet, at least 0.01.
        double sq_ft_exact = 0.0;
        /// Both sides raised to the next half inch, raised to the customer's minimum, two decimals:
        /// what every per-square-foot cost is charged on.
        double sq_ft_msf_and_round_up = 0.0;
        /// Extra mid rails and stiles of this piece (already times its quantity).
        std::uint64_t extra_rails = 0;
        std::uint64_t extra_stiles = 0;

        /// Costs 1 to 16 (wood to normal moulding) added in column order.
        Vtl::Money total() const;
        /// The four discounts (zero or negative).
        Vtl::Money discount() const;
    };

    /// Prices one piece at the page's rates. The piece is a slab when all six widths are zero, else
    /// glass when it has details whose glass_panels is not "none", else a wood-panel frame. The extra
    /// mid rails and stiles are returned, not added to `rates`: a piece is expected to need
    /// ceil(width ÷ width_add_panel_mm) panels across, at least one, and the like in height; a panel
    /// threshold of 0 or less charges no extra rails (height) or stiles (width).
    /// When `log` is given the trace lines are appended to it. Never throws.
    DPieceCosts price_piece(const DCostRates& rates, const DPieceContext& page, const DPiece& piece,
                            std::vector<std::string>* log = nullptr);

    /// "UPDATE kelvane.doors SET cost_wood='$20.83', cost_glass='$0.00', … cost_discount_other='$0.00',
    /// sq_ft_exact=1.041667, sq_ft_msf_and_round_up=1.040000 WHERE id=17" (drawers alike). Each money
    /// text goes through `escape` (the transaction's escaping; the texts hold no quote, so the default
    /// leaves them as they are). Throws Vtl::Exception for a kind other than "door" or "drawer".
    std::string piece_update_sql(const std::string& kind, std::uint64_t piece_id, const DPieceCosts& costs,
                                 const std::function<std::string(const std::string&)>& escape = {});

    /// The rails and stiles a shape page's pieces without their own use, as one row of the columns of
    /// kelvane.rails_and_stiles: "SELECT rs.* FROM kelvane.door_orders AS q LEFT JOIN
    /// kelvane.rails_and_stiles AS rs ON rs.id=q.rails_and_stiles_id WHERE q.id=<id>" (drawers alike).
    /// A shape order row without rails and stiles of its own gives one row of NULLs, which
    /// RailsStilesRec reads as the default widths; a missing shape order row gives no row. Throws
    /// Vtl::Exception for a kind other than "door" or "drawer".
    std::string shape_order_rails_and_stiles_sql(const std::string& kind, std::uint64_t shape_order_id);

    /// "doors" or "drawers" for "door" or "drawer"; any other kind throws Vtl::Exception, so that no
    /// other text becomes part of a table name.
    std::string door_table_of(const std::string& kind);
}
