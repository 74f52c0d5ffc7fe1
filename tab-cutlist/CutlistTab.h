#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BaseTab.h"
#include "CutlistBuilders.h"
#include "CutlistMap.h"
#include "CutlistOwner.h"

namespace KV
{
    /// The base of the read-only frame and panel cut-list tabs. Every load, refresh and focus brings
    /// the cut list up to date with the saved order (recalculate) and shows it again (rebuild_tab); a
    /// resize only shows it again. The tab saves nothing. Message thread only.
    ///
    /// A recalculation reads the saved order and runs only when the order row's last_updated text has
    /// changed since the last successful one (always when the row has none). Its parts are handed to
    /// the order's assembly list, and handed again after every clearing of that list, so a load that
    /// finds nothing to recalculate still leaves the list complete.
    class CutlistTab : public BaseTab
    {
    public:
        CutlistTab(OrderEditor& editor, CutlistOwner& owner, const juce::String& name);
        /// Deletes the boxes and messages on the canvas.
        ~CutlistTab() override;

        /// Marks the tab as needing attention, recalculates from the owner's order ids, hands the parts
        /// to the assembly list and rebuilds. The argument is not used. A failing recalculation leaves
        /// the maps, the parts and the remembered timestamp as they were and throws on.
        void load_order(std::uint64_t order_id) override;
        void save_order(DBT&) override {}
        void save_order(ColumnMap&) override {}
        void refresh_order() override;
        void tab_focus_gained() override;
        void tab_resized() override;

        /// Brings the tab's maps up to date with the saved order.
        virtual void recalculate(const OrderIds& order_ids) = 0;
        /// Replaces what the canvas shows by the message or the group boxes the maps call for.
        virtual void rebuild_tab() = 0;

        /// The last_updated text of the last successful recalculation.
        const std::string& get_last_update() const { return last_update; }
        /// True once a recalculation has succeeded: the order was found.
        bool was_recalculated() const { return recalculated; }

    protected:
        /// The order row's last_updated text; empty for no row or NULL.
        static std::string last_updated_text(const OrderIds& order_ids);
        /// The rails and stiles of a shape order row (kelvane.door_orders or drawer_orders): its own, or
        /// the default widths when the row has none (rails_and_stiles_id NULL), as the shape's tab shows.
        static RailsStilesRec group_rails_and_stiles(const pqxx::row& group_row);
        /// Whether the saved order has to be read again; logs the "nothing has changed" line when not.
        bool needs_recalculation(const OrderIds& order_ids, const std::string& stamp) const;
        /// Records a successful recalculation: its timestamp and the parts it made for the list.
        void recalculated_at(const std::string& stamp, std::vector<CutlistAddition> additions);

        /// Lays out one group as a row of boxes that wraps to the tab's width (see the frame and panel
        /// tabs), the largest first dimension first; each box clears the needs-attention flag.
        void add_group_labels(const CutlistMap& group, const std::string& group_name, int rounding_mode, int& x, int& y,
                              int& row_bottom, bool new_row_after);
        /// Deletes what the canvas shows; x, y and the row bottom start at 10.
        void clear_canvas(int& x, int& y, int& row_bottom);
        /// Shows a message label at (x, y) over the canvas width, two rows high; moves y and the row bottom
        /// below it.
        void show_message(const std::string& message, int x, int& y, int& row_bottom);
        /// The canvas as wide as the view and as high as the row bottom.
        void fit_canvas(int row_bottom);

        CutlistOwner& owner;
        std::string last_update;

    private:
        /// Gives the recalculated parts to the assembly list unless it holds them already.
        void hand_over_parts();

        bool recalculated = false;
        std::vector<CutlistAddition> additions;
        bool handed_over = false;
        std::uint64_t handed_at_clear_count = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CutlistTab)
    };
}
