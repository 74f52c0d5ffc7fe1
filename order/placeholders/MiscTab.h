#pragma once
#include <ostream>
#include <string>

#include "PlaceholderTab.h"
#include "ScheduleContent.h"

namespace KV
{
    /// The misc tab: the order's miscellaneous items.
    class MiscTab : public PlaceholderTab, public ScheduleContent
    {
    public:
        explicit MiscTab(OrderEditor& owner) : PlaceholderTab(owner, "misc") {}

        /// Whether the tab holds at least one item; never in this build.
        bool has_items() const { return false; }
        /// Writes the order's misc items as an HTML list; this build holds none.
        void write_html(std::ostream&) {}
        /// Appends the HTML list of the items shown in the comment box; this build holds none.
        void append_misc_items_html(std::string&) {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiscTab)
    };
}
