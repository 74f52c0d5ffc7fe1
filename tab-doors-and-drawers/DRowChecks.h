#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DRowModel.h"
#include "KVOrderRecords.h"

namespace KV
{
    /// The flags of one profile that the row checks read. A profile id the cache does not hold reads as
    /// all false, without a related mini profile.
    struct DProfileFlags
    {
        bool allow_multiple_panels = false;
        bool is_flat_panel = false;
        bool is_mini = false;
        bool is_mitre_frame = false;
        bool is_grooved = false;
        /// 0 when the profile has no related mini profile.
        std::uint64_t related_mini_id = 0;
    };

    /// The flags of a profile from the profiles cache (KV::profiles); all false for 0 or an unknown id.
    DProfileFlags cached_profile_flags(std::uint64_t profile_id);

    /// Everything a row's recalculation reads besides the row: its group, its sub-tab and the order.
    struct DCheckInputs
    {
        /// The height of the row's group, in mm.
        double group_height_mm = 0.0;
        /// The sub-tab's rails and stiles, used when the row has no custom ones.
        RailsStilesRec setting;
        /// The sub-tab's shape name.
        std::string shape_name;
        /// The rail and stile widths (mm) the frame profile allows; empty for any.
        std::vector<double> allowed_widths;
        /// The order's frame and panel profile ids; 0 for none.
        std::uint64_t frame_profile_id = 0;
        std::uint64_t panel_profile_id = 0;
        /// The flags of a profile by id (KV::cached_profile_flags when empty).
        std::function<DProfileFlags(std::uint64_t)> profile;
        /// A named value of the shop (KV::get_named_value when empty); throws when it is missing.
        std::function<double(const std::string&)> named_value;

        DProfileFlags profile_flags(std::uint64_t id) const;
        double value(const std::string& name) const;
    };

    /// What a recalculation asks of the window besides the rebuilt summary.
    struct DRecalculation
    {
        /// Set while the row is too narrow: the width (mm) that would give the exposed panel its minimum,
        /// for the bubble at the width field.
        std::optional<double> width_needed_mm;
    };

    /// The recalculation of a door or drawer row, on its plain model; the window rebuilds the summary
    /// afterwards (DRowModel::update_summary). A missing named value throws (KV::get_named_value) and
    /// ends the recalculation where it stands. Message thread only, like the rows.
    template <typename Rec>
    struct DRowChecks
    {
        /// Clears the messages, then auto_mid_rails_and_stiles, auto_reduce_rails, check_exposed_panel
        /// and check_arch_frame, in this order.
        static DRecalculation recalculate(DRowModel<Rec>& row, const DCheckInputs& in);

        /// Doors without custom details that are wider or taller than the shop's thresholds get custom
        /// details with one panel per started threshold; a threshold of 0 or less adds no panels (and
        /// logs a warning). Both kinds: when the frame or the panel profile does not allow multiple
        /// panels, custom details go back to one panel each way. True when the details changed.
        static bool auto_mid_rails_and_stiles(DRowModel<Rec>& row, const DCheckInputs& in);

        /// Drawers only: narrows the top and bottom rails in steps of 1/32 inch (or down the allowed
        /// widths) until the exposed panel height reaches the preferred minimum, switching to the
        /// related mini profile when the rails reach the shop's minimum width. Writes the result as
        /// custom rails and stiles with is_auto_reduced. True when the row changed.
        static bool auto_reduce_rails(DRowModel<Rec>& row, const DCheckInputs& in);

        /// Adds "<kind> is too narrow", "... too short" or "... too small" when the exposed panel is
        /// below the minimum; returns the width that would suffice when too narrow.
        static std::optional<double> check_exposed_panel(DRowModel<Rec>& row, const DCheckInputs& in);

        /// Doors only: a complete row of a shape whose name contains "arch" in an order without a frame
        /// profile gets "<shape name> without a frame".
        static void check_arch_frame(DRowModel<Rec>& row, const DCheckInputs& in);
    };

    extern template struct DRowChecks<DoorRec>;
    extern template struct DRowChecks<DrawerRec>;
}
