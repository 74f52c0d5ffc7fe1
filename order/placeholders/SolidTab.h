#pragma once
#include <map>
#include <ostream>
#include <string>

#include "PlaceholderTab.h"

namespace KV
{
    /// The solid tab: the order's solid-wood parts.
    class SolidTab : public PlaceholderTab
    {
    public:
        explicit SolidTab(OrderEditor& owner) : PlaceholderTab(owner, "solid") {}

        /// Adds the tab's square feet and piece counts to the save's summary; this build holds none.
        void summarize_square_footage(std::map<std::string, double>&) {}
        /// Whether the tab holds at least one group of lines; never in this build.
        bool has_groups() const { return false; }
        /// Writes the tab's lines into the order pages; this build holds none.
        void write_html(std::ostream&) {}

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SolidTab)
    };
}
