#pragma once
#include <map>
#include <string>
#include <vector>

#include "PlaceholderTab.h"

namespace KV
{
    /// The drawers tab: the order's drawer lines in one sub-tab per shape.
    class DrawerTab : public PlaceholderTab
    {
    public:
        explicit DrawerTab(OrderEditor& owner) : PlaceholderTab(owner, "drawers") {}

        /// The notebook of shape sub-tabs; null while the tab holds none.
        TabbedComponent2* get_shape_notebook() { return nullptr; }

        /// Adds the tab's square feet and piece counts to the save's summary; this build holds none.
        void summarize_square_footage(std::map<std::string, double>&) {}
        /// Whether the tab holds at least one group of lines; never in this build.
        bool has_groups() const { return false; }

        /// Restricts the rail and stile widths of every line to `widths_mm` (empty: any width), as the
        /// frame and panel profiles allow. Nothing while the tab holds no shape pages.
        void restrict_rails_and_stiles(const std::vector<double>&) {}

        /// Turns the shape notebook to the page of the drawer style `style` (see KV::choose_drawer_page
        /// for which page). Nothing while the tab holds no shape pages.
        void show_drawer_style(const std::string&) {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawerTab)
    };
}
