#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "KVOrderRecords.h"

// The statements with which a shape sub-tab loads and saves its lines. `kind` is "door" or "drawer";
// it names the tables: kelvane.<kind>_orders (one row per order and shape), kelvane.<kind>s (one row
// per piece, pointing to it by <kind>_orders_id), kelvane.<kind>_details (by <kind>s_id) and
// kelvane.rails_and_stiles. Ids are written by KV::id_or_null (0 is NULL), lengths by
// number_to_string. Plain code, no database.
//
// The save finds the rows it replaces by the order and the shape, not by a shape-order id it
// remembered from the last load: a remembered id that went stale (a save that rolled back, another
// editor's save) can then never leave an old copy of the shape's lines behind.
namespace KV
{
    namespace DSql
    {
        /// "SELECT id, rails_and_stiles_id FROM kelvane.door_orders WHERE orders_id=<o> AND shapes_id=<s>"
        std::string select_shape_order(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id);
        /// "SELECT id FROM kelvane.doors WHERE door_orders_id=<id> ORDER BY id"
        std::string select_pieces(const std::string& kind, std::uint64_t shape_order_id);
        /// "SELECT * FROM kelvane.doors WHERE id=<id>"
        std::string select_piece(const std::string& kind, std::uint64_t piece_id);
        /// Every piece of the shape order row with its custom rails and stiles and its detail, in one
        /// statement ordered by piece id: the piece's id, quantity, height_mm, width_mm and
        /// rails_and_stiles_id; "rails_and_stiles_found" (the joined row's id, NULL when the piece points
        /// to none or to a missing row) and the rail-and-stile columns; "detail_id" (NULL without a detail
        /// row; the lowest id should there be more) and the detail columns.
        std::string select_pieces_in_full(const std::string& kind, std::uint64_t shape_order_id);

        /// The rail-and-stile rows the order's lines of the shape use: those of the pieces and that of
        /// the shape order row ("SELECT rails_and_stiles_id FROM kelvane.doors WHERE rails_and_stiles_id
        /// IS NOT NULL AND door_orders_id IN (<shape order rows>) UNION SELECT rails_and_stiles_id FROM
        /// kelvane.door_orders WHERE orders_id=<o> AND shapes_id=<s>").
        std::string select_used_rails_and_stiles(const std::string& kind, std::uint64_t order_id,
                                                 std::uint64_t shape_id);
        /// "DELETE FROM kelvane.doors\t\t\tWHERE door_orders_id IN (SELECT id FROM kelvane.door_orders
        /// WHERE orders_id=<o> AND shapes_id=<s>)" (drawers: two tabs).
        std::string delete_pieces(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id);
        /// "DELETE FROM kelvane.door_orders\tWHERE orders_id=<o> AND shapes_id=<s>"
        std::string delete_shape_order(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id);
        /// "DELETE FROM kelvane.rails_and_stiles WHERE id=<id text>"
        std::string delete_rails_and_stiles(const std::string& id_text);

        /// "INSERT INTO kelvane.door_orders (orders_id, shapes_id, rails_and_stiles_id) VALUES (<o>, <s>,
        /// <r>) RETURNING id"
        std::string insert_shape_order(const std::string& kind, std::uint64_t order_id, std::uint64_t shape_id,
                                       std::uint64_t rails_and_stiles_id);
        /// "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) VALUES (<id>,
        /// <quantity>, <height>, <width>) RETURNING id"
        std::string insert_piece(const std::string& kind, std::uint64_t shape_order_id, std::int32_t quantity,
                                 double height_mm, double width_mm);
        /// "UPDATE kelvane.doors SET rails_and_stiles_id=<r> WHERE id=<piece>"
        std::string point_piece_to_rails_and_stiles(const std::string& kind, std::uint64_t piece_id,
                                                    std::uint64_t rails_and_stiles_id);
        /// "INSERT INTO kelvane.door_details (doors_id, sample, … detail_comment) VALUES (<piece>,
        /// 'TRUE', …, '<comment escaped by esc>' )"
        std::string insert_details(const std::string& kind, std::uint64_t piece_id, const FramedDetailFields& detail,
                                   const std::function<std::string(const std::string&)>& esc);

        /// "INSERT INTO kelvane.rails_and_stiles VALUES ( DEFAULT ) RETURNING id"
        std::string insert_rails_and_stiles();
        /// "UPDATE kelvane.rails_and_stiles SET top_rail_mm=… , prevent_auto_reduction=TRUE WHERE id=<id>"
        std::string update_rails_and_stiles(std::uint64_t id, const RailsStilesRec& r);
    }
}
