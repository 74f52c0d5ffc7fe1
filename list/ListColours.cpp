#include "ListColours.h"

KV::ListCellColours KV::list_cell_colours(bool is_open, bool selected, int column_id, juce::Colour corner,
                                          juce::Colour selection)
{
    constexpr int late_column = 5;
    ListCellColours colours;
    if (selected)
        colours.row = selection;
    else
        colours.row = is_open ? corner : juce::Colours::white;
    const bool light_row = selected || !is_open;
    colours.text = light_row ? juce::Colours::black : juce::Colours::white;
    if (column_id == late_column)
    {
        if (light_row)
            colours.text = list_late_red;
        else
            colours.cell = list_late_red;
    }
    return colours;
}
