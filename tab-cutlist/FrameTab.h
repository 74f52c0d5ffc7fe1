#pragma once
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

#include <pqxx/pqxx>

#include "CutlistTab.h"
#include "CutlistTexts.h"

namespace KV
{
    /// The order editor's tab "frame cl": the rails-and-stiles cut list of the saved order. It counts
    /// the frame parts of every saved door and drawer into nine groups (the builders of
    /// CutlistBuilders.h), adds them to the order's assembly list, shows them as group boxes per part
    /// kind and width (combined as the setting CutlistCombined says) and writes the totals of the
    /// printed frame cut list. Message thread only.
    class FrameTab : public CutlistTab
    {
    public:
        /// For the order editor, which is both the tabs' editor and the cut lists' owner.
        template <typename Owner,
                  typename = std::enable_if_t<std::is_base_of_v<OrderEditor, Owner> && std::is_base_of_v<CutlistOwner, Owner>>>
        explicit FrameTab(Owner& owner) : FrameTab(static_cast<OrderEditor&>(owner), static_cast<CutlistOwner&>(owner))
        {
        }
        /// An empty cut list named "frame cl", showing the not-found message until its first load.
        FrameTab(OrderEditor& editor, CutlistOwner& owner);

        /// Reads the saved door and drawer groups of the order and counts their frames, unless the order
        /// is new (id 0) or its saved timestamp is the one of the last recalculation. The maps change
        /// only when the whole recalculation succeeds.
        void recalculate(const OrderIds& order_ids) override;
        void rebuild_tab() override;
        /// Adds the group's linear length per rounded width to the totals; writes nothing itself.
        virtual void write_group_html(std::ostream& stream, const std::string& group_name, const CutlistMap& group,
                                      FrameTotals& totals);
        /// The totals block of the printed frame cut-list page; nothing when there are no frame parts.
        virtual void write_html(std::ostream& stream);
        /// True when any of the nine groups holds a part: the frame cut-list page has content.
        bool has_parts() const { return maps.has_parts(); }

        /// One door group (a kelvane.door_orders row): its doors' frames into `into`, their parts into
        /// `additions`.
        void add_door_order_frames(const OrderIds& order_ids, int rounding_mode, const pqxx::row& door_order,
                                   FrameCutlistMaps& into, std::vector<CutlistAddition>& additions);
        /// One drawer group (a kelvane.drawer_orders row).
        void add_drawer_order_frames(const OrderIds& order_ids, int rounding_mode, const pqxx::row& drawer_order,
                                     FrameCutlistMaps& into, std::vector<CutlistAddition>& additions);

        /// The nine groups: stiles, rails, mid stiles, mid rails, their glass forms, and mullions.
        FrameCutlistMaps maps;

    private:
        void add_order_frames(const OrderIds& order_ids, int rounding_mode, const pqxx::row& group_row, bool doors,
                              FrameCutlistMaps& into, std::vector<CutlistAddition>& additions);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FrameTab)
    };
}
