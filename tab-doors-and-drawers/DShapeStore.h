#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DGroupModel.h"
#include "KVOrderRecords.h"

namespace KV
{
    class DBT;

    /// What the load found of one shape of one order.
    template <typename Rec>
    struct DShapeLoad
    {
        /// The order has a row in the shape order table for the shape.
        bool found = false;
        std::uint64_t shape_order_id = 0;
        /// The shape's default rails and stiles for the order (0 when the row holds none).
        std::uint64_t rails_and_stiles_id = 0;
        /// The pieces grouped as the sub-tab shows them, in the order of the stored piece ids: groups in
        /// the order their first piece came, rows likewise (not yet sorted).
        std::vector<DLineGroup<Rec>> groups;
    };

    /// Reads the order's lines of one shape through KV::database_access: the shape order row, then
    /// all its pieces (KV::DoorRec or KV::DrawerRec) with their custom rails and stiles and details in
    /// one statement ordered by piece id, grouped by KV::add_piece. Logs each step
    /// at trace level, beginning with the order id. A failing statement or conversion is thrown
    /// (already reported by the statement runner where it ran one).
    template <typename Rec>
    DShapeLoad<Rec> load_shape_lines(std::uint64_t order_id, std::uint64_t shape_id, const std::string& shape_name);

    /// What the save writes for one shape of one order.
    template <typename Rec>
    struct DShapeSave
    {
        std::uint64_t order_id = 0;
        std::uint64_t shape_id = 0;
        std::string shape_name;
        /// The shape order id held before the save; kept when nothing is written.
        std::uint64_t shape_order_id = 0;
        /// The shape's default rails and stiles.
        RailsStilesRec rails_and_stiles;
        /// Whether the sub-tab holds groups at all (also empty ones): only then is anything written.
        bool has_groups = false;
        /// The groups to write, in display order: only those that are not empty, each with its
        /// complete rows.
        std::vector<DLineGroup<Rec>> groups;
    };

    /// Replaces the order's lines of one shape inside `transaction`: the shape's rail-and-stile rows,
    /// pieces and shape order row (found by order and shape) are deleted; then, when the sub-tab holds
    /// groups, a new shape order row with a new default rail-and-stile row, and for every row its piece
    /// rows (DRowModel::pieces_to_write: one of quantity 1 for every unit of a typable quantity, else
    /// the stored pieces as they were; each stored piece at its stored height unless the group's height
    /// was changed), each with its own custom rail-and-stile row and detail row when the row has them. The rows' messages join `messages` (when given). Returns the new shape order id,
    /// or the old one when nothing was written. Throws what the statements throw.
    template <typename Rec>
    std::uint64_t save_shape_lines(DBT& transaction, const DShapeSave<Rec>& save, std::set<std::string>* messages);

    /// Writes the record into the rail-and-stile row `id`; 0 first inserts a new row with the
    /// server's defaults. Returns the id.
    std::uint64_t save_rails_and_stiles(DBT& transaction, std::uint64_t id, const RailsStilesRec& record);
}
