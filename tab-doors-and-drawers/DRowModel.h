#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DKind.h"
#include "KVOrderRecords.h"
#include "VtlMeasurement.h"

namespace KV
{
    /// What a row's summary needs besides the row itself.
    struct DSummaryInputs
    {
        /// The height of the row's group.
        double group_height_mm = 0.0;
        /// The shape's rails and stiles, which custom rails and stiles are compared with.
        RailsStilesRec setting;
        /// A length in the order's display mode (KV::OrderEditor::format_length).
        std::function<std::string(double)> format_length;
        /// A named value of the shop (KV::get_named_value); asked only when a panel line depends on it.
        std::function<double(const std::string&)> named_value;
        /// The name of the related mini profile of the order's panel profile; empty when it has none.
        std::string mini_profile_name;
    };

    /// The typed codes of a width field, applied to a line's custom details; the codes that are not
    /// known come back in typed order. Codes are compared exactly ("h2" and "H2", not "Hg").
    std::vector<std::string> apply_typed_codes(FramedDetailFields& detail, const std::vector<std::string>& codes);
    /// Whether apply_typed_codes knows the code.
    bool is_typed_code(const std::string& code);

    /// The summary lines of a line (see DRowModel::update_summary); `custom_rs` and `detail` are null
    /// when the line has none.
    std::vector<std::string> summary_lines(bool is_door, std::int32_t quantity, double width_mm,
                                           const RailsStilesRec* custom_rs, const FramedDetailFields* detail,
                                           const std::set<std::string>& messages, const DSummaryInputs& inputs);

    /// A quantity field's text is valid: only the digits 0 to 9 (blanks around them allowed) and a
    /// whole number within 1 to 9999.
    bool quantity_text_valid(const std::string& text);
    /// A width field's text is valid: a length within 25.4 to 3657.6 mm (1" to 144"), limits included.
    bool width_text_valid(const std::string& text);

    /// The plain model of one door or drawer row: one quantity of pieces at one width, at the height of
    /// its group. `Rec` is KV::DoorRec or KV::DrawerRec. The row window holds one and forwards to it;
    /// the load and the save pass copies around. No window, no database.
    template <typename Rec>
    class DRowModel
    {
    public:
        using Kind = DKind<Rec>;
        using Detail = typename Kind::Detail;

        /// The smallest and greatest quantity and width of a complete row.
        static constexpr int min_quantity = 1;
        static constexpr int max_quantity = 9999;
        static constexpr double min_width_mm = 25.4;
        static constexpr double max_width_mm = 3657.6;

        DRowModel() = default;
        explicit DRowModel(const Rec& rec) : record(rec) {}

        /// The ids of the stored lines this row stands for (identical pieces load into one row).
        std::set<std::uint64_t> line_ids;
        /// The quantities of those stored lines, in the order they loaded (their sum is the loaded
        /// quantity); empty for a row the user made.
        std::vector<std::int32_t> stored_quantities;
        /// The heights of those stored lines, in the same order: a group holds every piece within 1/48
        /// inch of its height, and each piece keeps its own until the group's height is changed.
        std::vector<double> stored_heights;
        /// The line: width and quantity follow the fields; the height is the group's, not this one.
        Rec record;
        /// The texts the two fields show (the quantity's and the width's).
        std::string quantity_text = "0";
        std::string width_text = "0";
        /// The words typed after the width when the width field last split them off.
        std::vector<std::string> typed_codes;
        /// The warnings of the checks, sorted, each once.
        std::set<std::string> messages;
        /// What the row lists below its fields, rebuilt by update_summary.
        std::vector<std::string> summary;

        /// Quantity and width texts valid and the group's height set (above 0 by more than 1/48").
        bool is_complete(double group_height_mm) const;
        /// The quantities of the piece rows a save writes for the row: one piece of 1 for every unit of a
        /// quantity within 1 to 9999. Any other quantity only a stored line carries: it goes back as
        /// the stored pieces were, their quantities unchanged, or as one piece of that quantity when
        /// the row does not stand for them (no piece is ever dropped, and no quantity unrolled beyond
        /// what can be typed).
        std::vector<std::int32_t> piece_quantities() const
        {
            if (record.quantity >= min_quantity && record.quantity <= max_quantity)
                return std::vector<std::int32_t>(static_cast<std::size_t>(record.quantity), 1);
            std::int64_t stored = 0;
            for (const std::int32_t quantity : stored_quantities)
                stored += quantity;
            if (!stored_quantities.empty() && stored == record.quantity)
                return stored_quantities;
            return {record.quantity};
        }
        /// One piece row a save writes.
        struct Piece
        {
            std::int32_t quantity = 0;
            double height_mm = 0.0;
        };
        /// The piece rows a save writes for the row in a group of `group_height_mm`: the quantities of
        /// piece_quantities, each piece at the height of the stored piece it stands for, in load order
        /// (a piece of 1 unrolled from a typed quantity stands for the stored piece that held that
        /// unit), while `keep_stored_heights`; at the group's height when it stands for no stored piece
        /// or the group's height was changed.
        std::vector<Piece> pieces_to_write(double group_height_mm, bool keep_stored_heights) const
        {
            const std::vector<std::int32_t> quantities = piece_quantities();
            std::vector<Piece> pieces;
            for (const std::int32_t quantity : quantities)
                pieces.push_back({quantity, group_height_mm});
            if (!keep_stored_heights)
                return pieces;
            const auto stored_height = [this, group_height_mm](std::size_t i) {
                return i < stored_heights.size() ? stored_heights[i] : group_height_mm;
            };
            if (quantities == stored_quantities)
            {
                for (std::size_t i = 0; i < pieces.size(); ++i)
                    pieces[i].height_mm = stored_height(i);
                return pieces;
            }
            // Pieces of 1: the units of the stored pieces, in load order, until they run out.
            std::size_t stored = 0;
            std::int64_t units_left = 0;
            for (Piece& piece : pieces)
            {
                if (piece.quantity != 1)
                    break;
                while (units_left <= 0 && stored < stored_quantities.size())
                    units_left = stored_quantities[stored++];
                if (units_left <= 0)
                    break;
                piece.height_mm = stored_height(stored - 1);
                --units_left;
            }
            return pieces;
        }
        /// Custom details with a mullion count other than 0.
        bool has_mullions() const { return record.has_detail && record.detail.mullions_count != 0; }
        /// Gives the line the default custom details of its kind (one panel each way, no flags, the
        /// kind's grain, no glass, no mullions of 31.75 mm, no comment) and sets its flag.
        void set_default_details()
        {
            record.detail = Detail();
            record.has_detail = true;
        }
        /// A row without custom details first gets the default ones (also when no code is known),
        /// then every code is applied in typed order. Returns the codes that are not known.
        std::vector<std::string> apply_codes(const std::vector<std::string>& codes)
        {
            if (!record.has_detail)
                set_default_details();
            return apply_typed_codes(record.detail, codes);
        }
        /// The panel, rail and stile, grain, glass, mullion, flag, mini-profile and comment lines of the
        /// row, then its messages in text order.
        void update_summary(const DSummaryInputs& inputs)
        {
            summary = summary_lines(Kind::is_door, record.quantity, record.width_mm,
                                    record.has_rails_and_stiles ? &record.rails_and_stiles : nullptr,
                                    record.has_detail ? &record.detail : nullptr, messages, inputs);
        }
    };

    template <typename Rec>
    bool DRowModel<Rec>::is_complete(double group_height_mm) const
    {
        return quantity_text_valid(quantity_text) && width_text_valid(width_text)
               && Vtl::mmGreaterThan(group_height_mm, 0.0);
    }
}
