/*
 * Shows the box cut list of the saved order in a read-only table. Loading, refreshing and gaining
 * focus all go through load_order, which rebuilds the row map from the database; painting, sizing
 * and the HTML output then read that map. TableLook does the drawing and asks a callback for the
 * text and alignment of each cell.
 */
#include "BoxCutlistTab.h"

#include "KVDatabaseAccess.h"
#include "KVOrderIds.h"
#include "KVOrderRecords.h"
#include "KVUtilities.h"
#include "PlaceChildren.h"
#include "VtlException.h"

namespace
{
    constexpr const char* headers_setting = "BoxCutlistTabHeaders";

    juce::Justification justification(int column_id)
    {
        // Quantity is centred, the two square-foot columns are set to the right and the lengths to
        // the left.
        if (column_id == 1)
            return juce::Justification::centred;
        if (column_id == 8 || column_id == 11)
            return juce::Justification::centredRight;
        return juce::Justification::centredLeft;
    }
}

KV::BoxCutlistTab::BoxCutlistTab(OrderEditor& owner) : BaseTab(owner, "dtdb cl"), table("dtdb cl table", this)
{
    auto& header = table.getHeader();
    // JUCE column ids must not be 0, so they start at 1; the callback subtracts 1 to reach the
    // cell.
    int id = 1;
    for (const auto* caption : box_cutlist_headers)
        header.addColumn(caption, id++, 50, 30, -1,
                         juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    header.setPopupMenuActive(false);
    table_look = std::make_unique<TableLook>(table, headers_setting);
    // The callback holds this tab's pointer, so it must not outlive the tab. at() throws for a row
    // that isn't in the map instead of adding an empty one, as operator[] would.
    table_look->cell_look = [this](int row, int column_id) {
        const auto& cells = table_rows.at(row);
        if (column_id < 1 || column_id > static_cast<int>(cells.size()))
            return CellLook{};
        return CellLook{cells[static_cast<std::size_t>(column_id - 1)], juce::Colours::black, justification(column_id)};
    };

    juce::RelativeRectangle("0, 0, parent.width, parent.height").applyToComponent(canvas);
    place_children(canvas, {{table, "A", "0, 0, parent.width, parent.height", ""}});
}

KV::BoxCutlistTab::~BoxCutlistTab()
{
    // Goes first, while the table it was built on still exists. The table must then forget its
    // model, which is this object.
    table_look.reset();
    table.setModel(nullptr);
}

void KV::BoxCutlistTab::load_order(std::uint64_t)
{
    // Cleared before anything can throw, so a failed load leaves no rows of an earlier order
    // behind.
    table_rows.clear();
    if (database_access == nullptr)
        throw Vtl::Exception(VTL_HERE, "There is no database connection for the dovetail-box cut list.");
    const auto* ids = order_component.find_order_ids();
    const std::uint64_t box_orders_id = ids != nullptr ? ids->box_orders_id : 0;
    const auto boxes = database_access->exec(
        "SELECT id FROM kelvane.boxes WHERE box_orders_id=" + id_or_null(box_orders_id), "find all boxes");
    int index = 0;
    // Keys run from 0 without gaps, because the table's row numbers are used directly as keys.
    for (const auto& row : boxes)
        table_rows[index++] = box_cutlist_row(BoxRec(row["id"].as<std::uint64_t>()));
    table.updateContent();
    // updateContent picks up a changed row count; the repaint also covers new texts in the same
    // number of rows.
    table.repaint();
    set_needs_attention(table_rows.empty());
}

void KV::BoxCutlistTab::refresh_order()
{
    load_order(order_component.get_order_id());
}

void KV::BoxCutlistTab::tab_focus_gained()
{
    load_order(order_component.get_order_id());
}

void KV::BoxCutlistTab::write_html(std::ostream& stream)
{
    write_box_cutlist_html(stream, table_rows);
}

int KV::BoxCutlistTab::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::BoxCutlistTab::getNumRows()
{
    return static_cast<int>(table_rows.size());
}

void KV::BoxCutlistTab::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

void KV::BoxCutlistTab::paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool)
{
    table_look->paint_cell(g, row, column_id, width, height);
}
