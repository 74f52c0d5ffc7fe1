#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <pqxx/pqxx>

#include "VtlMoney.h"

// Read-only snapshots of an order's saved lines and their custom details, as the product tabs, their
// pricing and the cut-list builders read them back.
//
// Every record is a plain value type. Its default constructor gives the values of a new, empty line;
// its constructor from a row id reads that row through KV::database_access (id 0 gives the new-line
// values and runs no statement). A line record also reads its detail row, when there is one, and a
// door or drawer line its custom rail and stile widths. Lengths are millimetres.
//
// Failures are not caught here: a failing statement (no row for a non-zero id included) reaches the
// caller already reported by the database layer; a NULL in a column that has no value for NULL, a
// text that is not a number or a boolean and a column the row lacks reach the caller as the database
// library's own exceptions, for the caller's guarded step to report.
namespace KV
{
    /// Grain direction of a door or drawer panel; the numbers are fixed.
    enum class GrainDirection : int
    {
        unknown = 0,
        vertical = 100,
        horizontal = 101
    };

    /// Which panels of a door or drawer are glass; the numbers are fixed.
    enum class GlassPanels : int
    {
        unknown = 0,
        none = 100,
        all = 101,
        left = 102,
        right = 103,
        top = 104,
        bottom = 105
    };

    /// The stored text "vertical" gives vertical; every other text (compared exactly) gives horizontal.
    GrainDirection to_grain_direction(const std::string& text);
    /// "all", "left", "right", "top" and "bottom" (compared exactly) give their value; any other text,
    /// "none" included, gives none.
    GlassPanels to_glass_panels(const std::string& text);

    /// A text typed into a detail field that the field's reader refused: what was typed, and the
    /// refusal naming the field and the text.
    struct RefusedText
    {
        std::string typed;
        std::string refusal;
    };
    /// The refused texts of a line's detail fields by field name. The record keeps the last value
    /// each field took; a line that holds a refused text is not saved, and its editor shows the text
    /// again. Never read from or written to the database.
    using RefusedTexts = std::map<std::string, RefusedText>;

    /// The custom frame widths of one door or drawer line (kelvane.rails_and_stiles). Every width is
    /// 55.5625 mm (2 3/16") unless its column holds one; a NULL flag reads as false.
    struct RailsStilesRec
    {
        static constexpr double standard_width_mm = 55.5625;

        double top_rail_mm = standard_width_mm;
        double bottom_rail_mm = standard_width_mm;
        double mid_rail_mm = standard_width_mm;
        double left_stile_mm = standard_width_mm;
        double right_stile_mm = standard_width_mm;
        double mid_stile_mm = standard_width_mm;
        bool is_auto_reduced = false;
        bool prevent_auto_reduction = false;
        RefusedTexts refused;

        RailsStilesRec() = default;
        explicit RailsStilesRec(std::uint64_t id);

        /// True when all six widths are within 1/48 inch of 0: the piece has no frame at all.
        bool is_zero() const;
        /// From any row that holds the eight columns among others (the pricing's summary view); a row
        /// without columns leaves the new-line values.
        explicit RailsStilesRec(const pqxx::row& row);
    };

    /// The custom details of a door or drawer line; the two kinds differ only in the grain direction
    /// of a new line. NULL counts, flags and the mullion width fail; NULL texts read as described.
    struct FramedDetailFields
    {
        std::int32_t vertical_panels = 1;
        std::int32_t horizontal_panels = 1;
        bool sample = false;
        bool reframe = false;
        bool remake = false;
        bool no_charge = false;
        bool use_mini_profile = false;
        GrainDirection grain_direction = GrainDirection::vertical;
        GlassPanels glass_panels = GlassPanels::none;
        std::int32_t mullions_count = 0;
        double mullions_width_mm = 31.75;
        std::string detail_comment;
        RefusedTexts refused;

    protected:
        explicit FramedDetailFields(GrainDirection new_line_grain) : grain_direction(new_line_grain) {}
        void read(const std::string& table, const std::string& description, std::uint64_t id);
        /// From any row that holds the detail columns among others.
        void read(const pqxx::row& row);
    };

    /// kelvane.door_details; a new door panel runs vertically.
    struct DoorDetailRec : FramedDetailFields
    {
        DoorDetailRec();
        explicit DoorDetailRec(std::uint64_t id);
        /// From any row that holds the detail columns among others (the shape load's joined row).
        explicit DoorDetailRec(const pqxx::row& row);
    };

    /// kelvane.drawer_details; a new drawer panel runs horizontally.
    struct DrawerDetailRec : FramedDetailFields
    {
        DrawerDetailRec();
        explicit DrawerDetailRec(std::uint64_t id);
        /// From any row that holds the detail columns among others (the shape load's joined row).
        explicit DrawerDetailRec(const pqxx::row& row);
    };

    /// The one layout of door and drawer lines; `Detail` is the matching detail record.
    template <typename Detail>
    struct FramedLineFields
    {
        double height_mm = 0.0;
        double width_mm = 0.0;
        std::int32_t quantity = 1;
        /// Set when the line points to a row of custom rail and stile widths.
        bool has_rails_and_stiles = false;
        RailsStilesRec rails_and_stiles;
        /// Set when the line has a detail row; otherwise `detail` keeps its new-line values.
        bool has_detail = false;
        Detail detail;
    };

    /// The first refusal of a text typed into a door or drawer line's own rails and stiles or its
    /// details (KV::RefusedTexts); empty when there is none.
    template <typename Detail>
    std::string line_refusal(const FramedLineFields<Detail>& line)
    {
        for (const RefusedTexts* texts : {line.has_rails_and_stiles ? &line.rails_and_stiles.refused : nullptr,
                                          line.has_detail ? &line.detail.refused : nullptr})
            if (texts != nullptr && !texts->empty())
                return texts->begin()->second.refusal;
        return {};
    }

    /// A line of kelvane.doors with its rails and stiles and its detail.
    struct DoorRec : FramedLineFields<DoorDetailRec>
    {
        DoorRec() = default;
        explicit DoorRec(std::uint64_t id);
    };

    /// A line of kelvane.drawers with its rails and stiles and its detail.
    struct DrawerRec : FramedLineFields<DrawerDetailRec>
    {
        DrawerRec() = default;
        explicit DrawerRec(std::uint64_t id);
    };

    /// kelvane.box_details: the custom details of one dovetail box.
    struct BoxDetailRec
    {
        bool scoop = false;
        bool remake = false;
        /// NULL reads as "none".
        std::string notch = "none";
        double back_notch_mm = 31.75;
        double front_notch_mm = 31.75;
        std::string detail_comment;
        RefusedTexts refused;

        BoxDetailRec() = default;
        explicit BoxDetailRec(std::uint64_t id);
    };

    /// A line of kelvane.boxes with its detail.
    struct BoxRec
    {
        double height_mm = 0.0;
        double depth_mm = 0.0;
        double width_mm = 0.0;
        std::int32_t quantity = 1;
        bool has_detail = false;
        BoxDetailRec detail;

        BoxRec() = default;
        explicit BoxRec(std::uint64_t id);
    };

    /// kelvane.butcher_block_details. Every NULL reads as 0, false or ""; note that the two profile
    /// counts of a new line are 2, while a stored NULL reads as 0.
    struct ButcherBlockDetailRec
    {
        std::int32_t profile_long = 2;
        std::int32_t profile_wide = 2;
        std::int32_t round_corners = 0;
        double round_corners_hours = 0.0;
        bool angle_cuts = false;
        double angle_cuts_hours = 0.0;
        std::int32_t build_down_long = 0;
        std::int32_t build_down_wide = 0;
        double build_down_add_mm = 0.0;
        double build_down_hours = 0.0;
        std::string detail_comment;
        RefusedTexts refused;

        ButcherBlockDetailRec() = default;
        explicit ButcherBlockDetailRec(std::uint64_t id);
    };

    /// A line of kelvane.butcher_blocks with its detail.
    struct ButcherBlockRec
    {
        double width_mm = 0.0;
        std::int32_t quantity = 1;
        double length_mm = 0.0;
        bool has_detail = false;
        ButcherBlockDetailRec detail;

        ButcherBlockRec() = default;
        explicit ButcherBlockRec(std::uint64_t id);
    };

    /// kelvane.solid_details. Every NULL reads as its new-line value.
    struct SolidDetailRec
    {
        std::string spray_type = "S2S";
        std::int32_t profile_long = 0;
        std::int32_t profile_wide = 0;
        std::int32_t round_corners = 0;
        double round_corners_hours = 0.0;
        bool angle_cuts = false;
        double angle_cuts_hours = 0.0;
        std::string detail_comment;
        RefusedTexts refused;

        SolidDetailRec() = default;
        explicit SolidDetailRec(std::uint64_t id);
    };

    /// A line of kelvane.solid with its detail. A NULL type reads as "", not as the new-line 3/4".
    struct SolidRec
    {
        std::string solid_type = "3/4\"";
        double width_mm = 0.0;
        double length_mm = 0.0;
        std::int32_t quantity = 1;
        bool has_detail = false;
        SolidDetailRec detail;

        SolidRec() = default;
        explicit SolidRec(std::uint64_t id);
    };

    /// kelvane.plywood_details. A new line shows "see detail" in both types; a stored NULL reads as
    /// "none" (tape) and "S2S" (spray).
    struct PlywoodDetailRec
    {
        std::string tape_type = "see detail";
        std::string spray_type = "see detail";
        std::string detail_comment;

        PlywoodDetailRec() = default;
        explicit PlywoodDetailRec(std::uint64_t id);
    };

    /// A line of kelvane.plywood with its detail. A NULL type reads as "", not as the new-line 5/8".
    struct PlywoodRec
    {
        std::string plywood_type = "5/8\"";
        double width_mm = 0.0;
        double length_mm = 0.0;
        std::int32_t quantity = 1;
        bool has_detail = false;
        PlywoodDetailRec detail;

        PlywoodRec() = default;
        explicit PlywoodRec(std::uint64_t id);
    };

    /// One miscellaneous-item line of an order, from a kelvane.misc_orders row the caller selected.
    /// Keeps its own and its order's id. The three free texts are made single-line as they are read;
    /// NULL texts read as "", NULL amounts as $0.00; NULL ids and quantity fail.
    struct MiscOrderRec
    {
        std::uint64_t id = 0;
        std::uint64_t orders_id = 0;
        std::uint64_t misc_items_id = 0;
        std::string comments;
        double quantity = 0.0;
        std::string quantity_text;
        Vtl::Money unit_price;
        std::string unit_text;
        Vtl::Money subtotal;

        MiscOrderRec() = default;
        explicit MiscOrderRec(const pqxx::row& row);
    };
}
