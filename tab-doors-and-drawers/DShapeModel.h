#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "KVOrderRecords.h"

namespace KV
{
    /// The plain model of a shape sub-tab: which shape of which kind it holds, its row in the shape
    /// order table and the rules for its default rails and stiles. The sub-tab holds one; the rail and
    /// stile record itself belongs to the sub-tab's label. No window, no database.
    class DShapeModel
    {
    public:
        /// A door shape (`is_door`) or a drawer shape with its has_rails and has_stiles.
        DShapeModel(bool is_door, std::string shape_name, std::uint64_t shape_id, bool has_rails = true,
                    bool has_stiles = true);

        bool is_door;
        std::string shape_name;
        std::uint64_t shape_id;
        /// The shape order row of the loaded order; 0 when none.
        std::uint64_t shape_order_id = 0;
        bool has_rails;
        bool has_stiles;
        /// The widths (mm) the order's frame profile allows; empty for any.
        std::vector<double> allowed_widths;

        /// A drawer shape with neither rails nor stiles: its frame does not apply.
        bool frame_not_applicable() const { return !is_door && !has_rails && !has_stiles; }

        /// What a new drawer sub-tab does to its default record: no rails gives rail widths of 0, no
        /// stiles stile widths of 0. Nothing for doors.
        void apply_shape_rules(RailsStilesRec& rec) const;

        /// Keeps `widths` as the allowed widths ({0} for a drawer shape without a frame) and, when they
        /// are not empty and the top rail matches none of them within 1/48 inch, sets the record to the
        /// first: all six widths for doors; for drawers the rails when the shape has rails and the
        /// stiles when it has stiles, the others 0. True when the record was set.
        bool restrict_rails_and_stiles(const std::vector<double>& widths, RailsStilesRec& rec);

        /// Adopts a new default: unless the record equals `other` (KV::rails_and_stiles_equal), each
        /// width above 0 in both takes the width of `other`; the flags are not copied. True when at
        /// least one width moved by 1/48 inch or more.
        static bool set_default_rails_and_stiles(const RailsStilesRec& other, RailsStilesRec& rec);
    };
}
