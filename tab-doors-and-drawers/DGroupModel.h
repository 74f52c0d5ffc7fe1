#pragma once
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "DRowModel.h"
#include "GroupFlow.h"
#include "KVLineCheck.h"
#include "VtlMeasurement.h"

namespace KV
{
    /// The plain model of a group: the lines of one height inside a shape sub-tab. The group window
    /// holds one; its rows hold their own DRowModel. No window, no database.
    struct DGroupModel
    {
        /// The fixed width of a group in pixels.
        static constexpr int width = 130;
        /// How a shape page places its groups: lines from y 45 under the rail and stile label, a canvas
        /// at least 520 wide.
        static constexpr GroupFlowSizes flow{width, 45, 520};

        /// The height of every row of the group; 0 while not set.
        double height_mm = 0.0;
        /// Set by Erase on a group without rows: titled "removed", disabled, contributing nothing.
        bool removed = false;
        /// The height the group was made with: a loaded group's stored one; 0 for a group the user adds,
        /// whose lines show no stored values but blank ones.
        double stored_height_mm = 0.0;

        DGroupModel() = default;
        explicit DGroupModel(double height) : height_mm(height), stored_height_mm(height) {}

        /// The heights a group takes: those of a door's width, 1" to 144".
        static constexpr LengthRange height_range = part_length_range;

        /// The height is above 0 by more than 1/48 inch.
        bool is_height_set() const { return Vtl::mmGreaterThan(height_mm, 0.0); }
        /// The height is still the one the group was made with.
        bool shows_stored_height() const { return is_same_size(height_mm, stored_height_mm); }
        /// True when the height is not set or no row is complete.
        template <typename Rec>
        bool is_empty(const std::vector<const DRowModel<Rec>*>& rows) const
        {
            if (!is_height_set())
                return true;
            for (const auto* row : rows)
                if (row->is_complete(height_mm))
                    return false;
            return true;
        }

        /// The display order of rows of these widths: widest first by plain comparison, rows of equal
        /// width in their current order.
        static std::vector<std::size_t> width_order(const std::vector<double>& widths)
        {
            std::vector<std::size_t> order(widths.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return widths[a] > widths[b]; });
            return order;
        }
    };

    /// A group as plain data: a height and its rows. What the load builds from the stored pieces and
    /// what the save writes.
    template <typename Rec>
    struct DLineGroup
    {
        double height_mm = 0.0;
        std::vector<DRowModel<Rec>> rows;
        /// The height was changed since the load: every piece is written at it. Otherwise each stored
        /// piece goes back at its own stored height (DRowModel::pieces_to_write).
        bool height_changed = false;
    };

    /// Where a stored piece went when it was added to groups by add_piece.
    struct DPiecePlace
    {
        std::size_t group = 0;
        std::size_t row = 0;
        bool new_group = false;
        bool new_row = false;
    };

    /// Adds one stored piece as the load does: to the first group whose height is within 1/48 inch of
    /// the piece's (else a new group of the piece's height at the end), there to the first row whose
    /// record matches the piece (KV::pieces_equal) and whose quantity can take the piece's
    /// (KV::quantity_can_take; its quantity grows by the piece's) or else to a new row of the piece's
    /// record at the end. The piece id joins the row's line ids, its quantity the row's stored
    /// quantities and its height the row's stored heights; the quantity and width texts follow the
    /// row's record.
    template <typename Rec>
    DPiecePlace add_piece(std::vector<DLineGroup<Rec>>& groups, std::uint64_t piece_id, const Rec& piece);
}

#include <string>

#include "DPieces.h"

template <typename Rec>
KV::DPiecePlace KV::add_piece(std::vector<DLineGroup<Rec>>& groups, std::uint64_t piece_id, const Rec& piece)
{
    DPiecePlace place;
    place.group = groups.size();
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (Vtl::mmApproximatelyEqual(groups[g].height_mm, piece.height_mm))
        {
            place.group = g;
            break;
        }
    if (place.group == groups.size())
    {
        groups.push_back(DLineGroup<Rec>{piece.height_mm, {}});
        place.new_group = true;
    }
    auto& rows = groups[place.group].rows;
    place.row = rows.size();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (pieces_equal(rows[r].record, piece) && quantity_can_take(rows[r].record.quantity, piece.quantity))
        {
            place.row = r;
            break;
        }
    if (place.row == rows.size())
    {
        rows.emplace_back(piece);
        place.new_row = true;
        rows.back().width_text = Vtl::mmToText(piece.width_mm, 4);
    }
    else
        rows[place.row].record.quantity += piece.quantity;
    auto& row = rows[place.row];
    row.line_ids.insert(piece_id);
    row.stored_quantities.push_back(piece.quantity);
    row.stored_heights.push_back(piece.height_mm);
    row.quantity_text = std::to_string(row.record.quantity);
    return place;
}
