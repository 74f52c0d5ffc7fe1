#pragma once
#include <map>
#include <ostream>
#include <string>

#include "PlaceholderTab.h"
#include "ScheduleContent.h"

namespace KV
{
    /// The plywood tab: the order's plywood parts.
    class PlywoodTab : public PlaceholderTab, public ScheduleContent
    {
    public:
        explicit PlywoodTab(OrderEditor& owner) : PlaceholderTab(owner, "plywood") {}

        /// Adds the tab's square feet and piece counts to the save's summary; this build holds none.
        void summarize_square_footage(std::map<std::string, double>&) {}
        /// Whether the tab holds at least one group of lines; never in this build.
        bool has_groups() const { return false; }
        /// Writes the tab's lines into the order pages; this build holds none.
        void write_html(std::ostream&) {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlywoodTab)
    };
}
