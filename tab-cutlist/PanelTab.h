#pragma once
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

#include <pqxx/pqxx>

#include "CutlistTab.h"

namespace KV
{
    /// The order editor's tab "panel cl": the panel cut list of the saved order. It computes the panel
    /// blank of every saved door and drawer (the builders of CutlistBuilders.h), names the pieces'
    /// assemblies and adds the blanks to the order's assembly list, and shows the blanks as rows of
    /// group boxes: door panels, drawer panels, glass and the mini profile's panels. Message thread
    /// only.
    class PanelTab : public CutlistTab
    {
    public:
        /// For the order editor, which is both the tabs' editor and the cut lists' owner.
        template <typename Owner,
                  typename = std::enable_if_t<std::is_base_of_v<OrderEditor, Owner> && std::is_base_of_v<CutlistOwner, Owner>>>
        explicit PanelTab(Owner& owner) : PanelTab(static_cast<OrderEditor&>(owner), static_cast<CutlistOwner&>(owner))
        {
        }
        /// An empty cut list named "panel cl", showing the not-found message until its first load.
        PanelTab(OrderEditor& editor, CutlistOwner& owner);

        /// As the frame tab: reads the saved door and drawer groups unless nothing was saved since the last
        /// recalculation; the maps change only when the whole recalculation succeeds.
        void recalculate(const OrderIds& order_ids) override;
        void rebuild_tab() override;
        /// One group as HTML: a rule, its name, one table per blank height with the widths and counts;
        /// nothing for an empty group.
        virtual void write_group_html(std::ostream& stream, const std::string& group_name, const CutlistMap& group);
        /// The four groups as HTML, named after the order's panel profile and its mini profile.
        virtual void write_html(std::ostream& stream);
        /// True when any of the four groups holds a blank.
        bool has_parts() const { return maps.has_parts(); }

        /// The name of the order's panel profile; empty when it is not in the profile cache.
        std::string panel_profile_name() const;
        /// The name of the panel profile's related mini profile, else of the panel profile itself.
        std::string mini_profile_name() const;

        void add_door_order_panels(const OrderIds& order_ids, int rounding_mode, const pqxx::row& door_order,
                                   PanelCutlistMaps& into, std::vector<CutlistAddition>& additions);
        void add_drawer_order_panels(const OrderIds& order_ids, int rounding_mode, const pqxx::row& drawer_order,
                                     PanelCutlistMaps& into, std::vector<CutlistAddition>& additions);

        /// door_panels, drawer_panels, glass, mini_panels: blank height → width → count.
        PanelCutlistMaps maps;

    private:
        void add_order_panels(const OrderIds& order_ids, int rounding_mode, const pqxx::row& group_row, bool doors,
                              PanelCutlistMaps& into, std::vector<CutlistAddition>& additions);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PanelTab)
    };
}
