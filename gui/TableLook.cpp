/*
 * Paints the rows and cells of a table from colour and text rules that the owner supplies, and
 * measures columns by the same cell rule. Each painting call first checks the row against the
 * table's model, then asks the rule that applies, then draws in layers: fill, text, lines. No
 * answer of a rule is kept here, so changed data shows at the next repaint.
 */
#include "TableLook.h"

#include <algorithm>

#include "KVPictures.h"

KV::TableLook::TableLook(juce::TableListBox& table_, const juce::String& setting, TableStyle style_)
    : table(table_), style(style_), layout(std::make_unique<ColumnLayout>(table_, setting))
{
}

KV::TableLook::TableLook(juce::TableListBox& table_, TableStyle style_) : table(table_), style(style_)
{
}

bool KV::TableLook::has_row(int row) const
{
    auto* model = table.getModel();
    return model != nullptr && row >= 0 && row < model->getNumRows();
}

void KV::TableLook::paint_row(juce::Graphics& g, int row, int width, int height, bool selected) const
{
    if (!has_row(row))
        return;
    g.fillAll(selected ? get_background_colour() : row_colour ? row_colour(row) : juce::Colours::white);
    if (style.ruled)
    {
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.drawLine(0.0f, static_cast<float>(height), static_cast<float>(width), static_cast<float>(height));
    }
}

void KV::TableLook::paint_cell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected) const
{
    // Both branches name members of the same type, so this binds a reference and copies no
    // std::function for each cell.
    const auto& look_of = selected && selected_cell_look ? selected_cell_look : cell_look;
    if (!has_row(row) || !look_of)
        return;
    const auto look = look_of(row, column_id);
    if (!look.fill.isTransparent())
    {
        g.setColour(look.fill);
        g.fillRect(0, 0, width, height);
    }
    g.setColour(look.colour);
    const int x = style.inset_x;
    const int y = style.inset_y;
    // The inset counts twice: a cell 100 wide with an inset of 4 leaves 92 for the text.
    const int w = width - 2 * style.inset_x;
    const int h = height - 2 * style.inset_y;
    if (style.narrow_to_fit)
        g.drawFittedText(look.text, x, y, w, h, look.justification, 1, style.narrowest);
    else
        g.drawText(look.text, x, y, w, h, look.justification, true);
    // Drawn after the text so that the line lies over it.
    if (look.crossed_out)
    {
        g.setColour(juce::Colours::red.withAlpha(0.5f));
        g.drawLine(0.0f, height / 2.0f, static_cast<float>(width), height / 2.0f);
    }
    if (style.ruled)
    {
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.drawLine(static_cast<float>(width), 0.0f, static_cast<float>(width), static_cast<float>(height));
    }
}

int KV::TableLook::auto_size_width(int column_id) const
{
    auto& header = table.getHeader();
    // The false makes hidden columns count too, so they can be measured as well.
    if (header.getIndexOfColumnId(column_id, false) < 0)
        return 0;
    // The header draws its titles bold at half its height, the sort arrow beside them.
    const int header_height = std::max(header.getHeight(), 20);
    const juce::Font title_font(static_cast<float>(header_height) * 0.5f, juce::Font::bold);
    int width = title_font.getStringWidth(header.getColumnName(column_id)) + header_height + 8;
    if (cell_look)
    {
        // The cells' text in the font the table paints them with.
        const juce::Font cell_font;
        const int rows = table.getModel() != nullptr ? table.getModel()->getNumRows() : 0;
        // A text 60 wide asks for 72 at an inset of 4; paint_cell then has 64 to draw it in, so it
        // is neither narrowed nor cut. Texts from selected_cell_look are not measured.
        for (int row = 0; row < rows; ++row)
            width = std::max(width, cell_font.getStringWidth(cell_look(row, column_id).text) + 2 * style.inset_x + 4);
    }
    return width;
}
