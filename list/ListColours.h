#pragma once
#include <juce_graphics/juce_graphics.h>

#include "ListRow.h"

// The colours of the order list's rows and texts. Plain functions; any thread.
namespace KV
{
    /// The red of the "Late" column: dark enough for 4.5 : 1 against white and against every light
    /// selection colour, and behind white text.
    inline const juce::Colour list_late_red{0xffb00000};

    /// The column id of "Late", whose cell has a text only when the order is late.
    inline constexpr int list_late_column = 5;

    /// How one cell of the order list is painted: the fill of its row, the fill of the cell over it
    /// (transparent where the row's fill shows through) and the colour of its text.
    struct ListCellColours
    {
        juce::Colour row;
        juce::Colour cell = juce::Colours::transparentBlack;
        juce::Colour text;

        /// What the text is read against: the cell's fill where it has one, else the row's.
        juce::Colour behind_text() const { return cell.isTransparent() ? row : cell; }
    };

    /// The colours of the cell in column `column_id` of a row, from the logo's corner colour `corner`
    /// (which fills open rows, under white text) and the selection colour `selection` (which fills
    /// selected rows, under black text); other rows are white with black text. The "Late" column
    /// (5) writes in list_late_red, except on an open row that is not selected, where the cell of a
    /// `late` order (one whose "Late" cell has a text) is filled with that red under white text; the
    /// cell of an order that is not late shows the row's own fill.
    ListCellColours list_cell_colours(bool is_open, bool selected, int column_id, bool late, juce::Colour corner,
                                      juce::Colour selection);

    /// The same for a row of the list: open as it says, late when its "Late" cell has a text.
    ListCellColours list_cell_colours(const ListRow& row, bool selected, int column_id, juce::Colour corner,
                                      juce::Colour selection);
}
