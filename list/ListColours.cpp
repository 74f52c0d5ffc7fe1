/*
 * Picks the row, cell and text colours for one cell of the order list; the ListRow overload reads
 * the flags from the row and hands them on.
 */
#include "ListColours.h"

KV::ListCellColours KV::list_cell_colours(bool is_open, bool selected, int column_id, bool late,
                                          juce::Colour corner, juce::Colour selection)
{
    ListCellColours colours;
    if (selected)
        colours.row = selection;
    else
        colours.row = is_open ? corner : juce::Colours::white;
    // Selection outranks open: a selected open row counts as light, so its late text is red
    // instead of white on red.
    const bool light_row = selected || !is_open;
    colours.text = light_row ? juce::Colours::black : juce::Colours::white;
    if (column_id == list_late_column)
    {
        if (light_row)
            colours.text = list_late_red;
        else if (late)
            colours.cell = list_late_red;
    }
    return colours;
}

KV::ListCellColours KV::list_cell_colours(const ListRow& row, bool selected, int column_id, juce::Colour corner,
                                          juce::Colour selection)
{
    return list_cell_colours(row.is_open, selected, column_id, !row.cells[list_late_column].empty(), corner,
                             selection);
}
