#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace KV
{
    /// One box of a cut-list tab: a framed box titled with the group's name and first dimension, listing
    /// every second dimension with its count in a fixed-width font, the largest first. 160 pixels wide
    /// and (font height + 2) × lines + 30 high, placed at (15, 15) until its tab moves it.
    class GroupboxLabel : public juce::GroupComponent
    {
    public:
        GroupboxLabel(const std::string& caption, double first_mm, const std::map<double, std::uint64_t>& lines,
                      int rounding_mode);

        juce::Label label;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GroupboxLabel)
    };
}
