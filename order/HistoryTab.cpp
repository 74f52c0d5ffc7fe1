/*
 * Shows an order's history rows and appends new ones. load_order keeps the query's result in
 * `rows`, and the table paints straight from that result through the `cell_look` callback, so
 * whatever replaces `rows` must also make the table update and repaint. Writing takes another
 * path: save_order calls add_history_event, which picks the order, and add_order_event counts the
 * pieces and inserts the row in the caller's transaction. A row written this way appears in the
 * table only after the next load_order.
 */
#include "HistoryTab.h"

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "OrderLock.h"
#include "OrderStatements.h"
#include "VtlException.h"

KV::HistoryTab::HistoryTab(OrderEditor& owner) : BaseTab(owner, "history"), table("history table", nullptr)
{
    struct Column
    {
        const char* caption;
        int width;
    };
    // The sequence must match the SELECT list in load_order, because `cell_look` shows field
    // column_id - 1 in column column_id. "Description" is column 12 and reads field 11,
    // `description`; a column added in one place only would shift the texts after it.
    const Column columns[] = {{"Timestamp", 150}, {"Address", 150}, {"Name", 200}, {"Version", 80},
                              {"Do", 60},         {"Dw", 60},       {"So", 60},    {"Pl", 60},
                              {"DTDB", 60},       {"BB", 60},       {"MI", 60},    {"Description", 150}};
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    auto& header = table.getHeader();
    // Ids start at 1 because JUCE keeps 0 for "no column".
    int id = 1;
    for (const auto& column : columns)
        header.addColumn(column.caption, id++, column.width, 30, -1, flags);
    header.setPopupMenuActive(false);
    juce::RelativeRectangle("0, 0, parent.width, parent.height").applyToComponent(table);
    table.setModel(this);
    table_look = std::make_unique<TableLook>(table, "HistoryTabHeaders");
    table_look->cell_look = [this](int row, int column_id) {
        // An empty result has no columns, so before the first load and for a new order this test
        // turns down each column id and `rows` is not indexed.
        if (column_id < 1 || column_id > static_cast<int>(rows.columns()))
            return CellLook{};
        const auto field = rows[row][column_id - 1];
        const std::string text = field.is_null() ? std::string() : field.c_str();
        return CellLook{juce::String::fromUTF8((column_id == 1 ? trim_timestamp(text) : text).c_str())};
    };

    canvas.addAndMakeVisible(table);
    juce::RelativeRectangle("0, 0, parent.width, parent.height").applyToComponent(canvas);
}

KV::HistoryTab::~HistoryTab()
{
    // The table look goes first, while the table whose header layout it stores is still whole.
    // Then the table lets go of its model, which is this object.
    table_look.reset();
    table.setModel(nullptr);
}

void KV::HistoryTab::load_order(std::uint64_t order_id)
{
    // No history row belongs to a new order (id 0).
    if (order_id == 0)
    {
        // Drops the rows of an order shown before, so that none of them stays visible under a new
        // order.
        rows = pqxx::result();
        table.updateContent();
        table.repaint();
        set_needs_attention(true);
        return;
    }
    if (database_access == nullptr)
        throw Vtl::Exception(VTL_HERE, "There is no database connection to read the order's history from.");
    auto result = database_access->exec(
        "SELECT event_timestamp, ip_address, username, version, number_of_doors, number_of_drawers, "
        "number_of_solids, number_of_plywood, number_of_boxes, number_of_butcher_blocks, number_of_misc_items, "
        "description FROM kelvane.order_history WHERE orders_id="
            + id_or_null(order_id) + " ORDER BY id DESC",
        "");
    rows = result;
    table.updateContent();
    table.repaint();
    set_needs_attention(rows.empty());
}

void KV::HistoryTab::save_order(DBT& transaction)
{
    add_history_event(transaction, "saved", "order saved");
}

void KV::HistoryTab::add_history_event(DBT& transaction, const std::string& event, const std::string& description,
                                       std::uint64_t order_id)
{
    const std::uint64_t own = order_component.get_order_id();
    add_order_event(transaction, order_id != 0 ? order_id : own, event, description);
    // A row about another order (a clone, a link) is this program's write to that order too; the
    // editor's own order had its revision raised by the write's lock check.
    if (order_id != 0 && order_id != own)
        raise_order_revision(transaction, order_id);
}

void KV::HistoryTab::add_order_event(DBT& transaction, std::uint64_t id, const std::string& event,
                                     const std::string& description)
{
    // The counts view keeps one row per order; an id it does not know has no row and fails here.
    const auto row = transaction.exec1("SELECT * FROM kelvane.count_all WHERE id=" + id_or_null(id), "")[0];
    PieceCounts counts{};
    // These names follow the sequence of PieceCounts, and the loop takes one name for each count,
    // so the two lengths must agree. A count that is null in the view becomes 0.
    const char* names[] = {"number_of_doors",   "number_of_drawers", "number_of_solids",    "number_of_plywood",
                           "number_of_dtdb",    "number_of_bblocks", "number_of_misc_items"};
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = row[names[i]].as<long long>(0);
    // The transaction does the escaping itself, so the texts are quoted by the rules of the
    // connection that runs the statement.
    transaction.exec(history_insert_statement(id, get_user_and_host(), get_version(), event, counts, description,
                                              [&transaction](const std::string& text) { return transaction.esc(text); }),
                     "");
}

int KV::HistoryTab::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::HistoryTab::getNumRows()
{
    return static_cast<int>(rows.size());
}

void KV::HistoryTab::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

void KV::HistoryTab::paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool)
{
    table_look->paint_cell(g, row, column_id, width, height);
}
