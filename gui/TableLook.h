#pragma once
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ColumnLayout.h"

namespace KV
{
    /// What a cell shows: its text, the text's colour and place, whether a red line crosses it out, and
    /// what fills the cell behind the text (transparent: the row's fill shows through).
    struct CellLook
    {
        juce::String text;
        juce::Colour colour = juce::Colours::black;
        juce::Justification justification = juce::Justification::centredLeft;
        bool crossed_out = false;
        juce::Colour fill = juce::Colours::transparentBlack;
    };

    /// How a table draws its cells' text.
    struct TableStyle
    {
        /// Space between a cell's edges and its text, at the left and right, and at the top and bottom.
        int inset_x = 4;
        int inset_y = 0;
        /// A text too wide for its cell: true narrows it down to `narrowest` of its width first (0 is the
        /// framework's default share), then cuts it with an ellipsis; false cuts it at once.
        bool narrow_to_fit = true;
        float narrowest = 0.0f;
        /// A thin line under each row and at the right of each cell.
        bool ruled = true;
    };

    /// The parts of a table list box that every table of the programs shares: the column layout kept
    /// under a setting and stretched to fit (see ColumnLayout), and the painting of rows and cells by
    /// the table's own colour rules. A table that keeps its header state itself takes the painting only.
    ///
    /// The table's model forwards its paintRowBackground and paintCell to `paint_row` and `paint_cell`;
    /// rows that the model does not have (the framework paints empty rows below the last one) are left
    /// unpainted, so that the rules are asked about real rows only. Make it after the table's columns
    /// were added; it must not outlive the table. Message thread.
    class TableLook
    {
    public:
        /// The fill of an unselected row; white where it is not set.
        std::function<juce::Colour(int row)> row_colour;
        /// What a cell shows; nothing is drawn where it is not set.
        std::function<CellLook(int row, int column_id)> cell_look;
        /// What a cell of a selected row shows; cell_look where it is not set.
        std::function<CellLook(int row, int column_id)> selected_cell_look;

        /// `setting` as for ColumnLayout: the settings key of the stored layout, or empty.
        TableLook(juce::TableListBox& table, const juce::String& setting, TableStyle style = {});
        /// Paints only: the owner keeps the header's state and widths.
        TableLook(juce::TableListBox& table, TableStyle style);

        /// Fills the row in the selection colour or in its `row_colour`, and rules the line under it.
        void paint_row(juce::Graphics& g, int row, int width, int height, bool selected) const;
        /// Draws the cell as its `cell_look` (or, in a `selected` row, its `selected_cell_look`) says,
        /// and rules the line at its right.
        void paint_cell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected = false) const;

        /// The width that shows the column's title and each of its cells' text whole, as the table
        /// draws them: the width for the header menu's "Auto-size this column" (the model's
        /// getColumnAutoSizeWidth); 0, which leaves the width alone, for a column the table does not have.
        int auto_size_width(int column_id) const;

        /// Whether the table's model has this row.
        bool has_row(int row) const;

    private:
        juce::TableListBox& table;
        TableStyle style;
        /// Null for a table that keeps its header itself.
        std::unique_ptr<ColumnLayout> layout;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TableLook)
    };
}
