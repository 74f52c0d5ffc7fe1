#include "TableLook.h"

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
    const int w = width - 2 * style.inset_x;
    const int h = height - 2 * style.inset_y;
    if (style.narrow_to_fit)
        g.drawFittedText(look.text, x, y, w, h, look.justification, 1, style.narrowest);
    else
        g.drawText(look.text, x, y, w, h, look.justification, true);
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
