/*
 * Fits a table's columns to its visible width in remembered proportions, or restores a stored
 * layout and leaves its widths alone. A resize or a change of visibility leads to follow_width,
 * which stretches when allowed and notes the header's state in seen. A finished drag replaces the
 * proportions, and the destructor writes seen to the settings.
 */
#include "ColumnLayout.h"

#include "KVConfig.h"

namespace
{
    std::vector<int> visible_widths(juce::TableHeaderComponent& header)
    {
        std::vector<int> widths;
        for (int i = 0; i < header.getNumColumns(true); ++i)
            widths.push_back(header.getColumnWidth(header.getColumnIdOfIndex(i, true)));
        return widths;
    }
}

KV::ColumnLayout::ColumnLayout(juce::TableListBox& table_, const juce::String& setting_)
    : juce::ComponentMovementWatcher(&table_), table(table_), setting(setting_)
{
    auto& header = table.getHeader();
    const auto layout = setting.isNotEmpty() && config != nullptr ? config->get_string(setting, "") : juce::String();
    if (layout.isNotEmpty())
    {
        header.restoreFromString(layout);
        // A restored layout keeps its own widths, so follow_width only records it from here on.
        stretching = false;
    }
    proportions = visible_widths(header);
    header.setStretchToFitActive(stretching);
    header.addMouseListener(this, true);
    follow_width();
}

KV::ColumnLayout::~ColumnLayout()
{
    table.getHeader().removeMouseListener(this);
    if (seen.isNotEmpty() && setting.isNotEmpty() && config != nullptr)
        config->set_string(setting, seen);
}

void KV::ColumnLayout::componentMovedOrResized(bool, bool was_resized)
{
    if (was_resized)
        follow_width();
}

void KV::ColumnLayout::componentVisibilityChanged()
{
    follow_width();
}

void KV::ColumnLayout::mouseUp(const juce::MouseEvent&)
{
    // A drag of a column's edge: its widths are the proportions now.
    proportions = visible_widths(table.getHeader());
    if (table.isShowing())
        seen = table.getHeader().toString();
}

void KV::ColumnLayout::follow_width()
{
    const int available = table.getVisibleContentWidth();
    if (!table.isShowing() || available <= 0)
        return;
    if (stretching)
        stretch(available);
    seen = table.getHeader().toString();
}

void KV::ColumnLayout::stretch(int available)
{
    auto& header = table.getHeader();
    const int count = header.getNumColumns(true);
    int sum = 0;
    for (const int w : proportions)
        sum += w;
    // Proportions go by position, so they no longer fit once the number of visible columns
    // changes; the sum check also prevents a division by zero.
    if (count == 0 || count != static_cast<int>(proportions.size()) || sum <= 0)
        return;
    // The framework's own stretching would share extra width out equally; it stays on for the moments
    // between two of these, such as a column's edge being dragged.
    header.setStretchToFitActive(false);
    int used = 0;
    for (int i = 0; i < count; ++i)
    {
        const int id = header.getColumnIdOfIndex(i, true);
        // Integer division rounds down and the last column takes the rest: proportions 100, 200,
        // 100 over 601 give 150, 300 and 151.
        const int wanted = i + 1 < count ? proportions[static_cast<std::size_t>(i)] * available / sum : available - used;
        header.setColumnWidth(id, wanted);
        // Read back, since the header may hold a column to its minimum or maximum width.
        used += header.getColumnWidth(id);
    }
    header.setStretchToFitActive(true);
}
