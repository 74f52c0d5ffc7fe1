/*
 * Keeps an order's miscellaneous lines in memory and connects them to the table, the line editor,
 * the database and the invoice. Loading fills the list; adding, editing and deleting change only
 * that list, mark the tab modified and refresh the table. Saving replaces the stored rows with the
 * list, and invoicing and printing read the same list, so they see edits that are not yet saved. A
 * table row number is an index into the list, which is why the two must be kept in step.
 */
#include "MiscTab.h"

#include <cmath>

#include "CallOut.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNameMatching.h"
#include "KVNamedValues.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "MiscItemEditor.h"
#include "MiscPricing.h"
#include "MiscRules.h"
#include "MiscStatements.h"
#include "PlaceChildren.h"
#include "VtlException.h"

namespace
{
    constexpr const char* headers_setting = "MiscTabHeaders";

    struct Column
    {
        const char* caption;
        juce::Justification justification;
    };

    // Position gives the column id: the first entry is 1, the last 12. The two entries without
    // caption hold the quantity text and the unit text, right of the numbers they belong to.
    const Column columns[] = {
        {"Category", juce::Justification::centredLeft},      {"Description", juce::Justification::centredLeft},
        {"Notes", juce::Justification::centredLeft},         {"Quantity", juce::Justification::centredRight},
        {"", juce::Justification::centredLeft},              {"Unit Price", juce::Justification::centredRight},
        {"", juce::Justification::centredLeft},              {"Cost", juce::Justification::centredRight},
        {"Comment", juce::Justification::centred},           {"Schedule", juce::Justification::centred},
        {"Assembly Shifts", juce::Justification::centred},   {"Custom Shifts", juce::Justification::centred},
    };
    constexpr int column_count = static_cast<int>(std::size(columns));
}

// When set, its result takes the place of the choice made in the popup menu, and no menu is shown.
std::function<int(const juce::PopupMenu&)> KV::MiscTab::menu_answer;

KV::MiscTab::MiscTab(OrderEditor& owner)
    : BaseTab(owner, "misc"), picker(default_values.default_ids.misc_items_id), table("Misc Table", this)
{
    auto& header = table.getHeader();
    int id = 1;
    // The flags leave out sorting and dragging: rows stay in list order, and columns stay in the
    // order of the array. The -1 means no maximum width.
    for (const auto& column : columns)
        header.addColumn(column.caption, id++, 100, 30, -1,
                         juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    header.setPopupMenuActive(false);
    table_look = std::make_unique<TableLook>(table, headers_setting, TableStyle{4, 0, false});
    // The absolute value keeps a negative quantity such as -1 white, while 0.004 and -0.004 both
    // count as none. The row must be a valid index of the list.
    table_look->row_colour = [this](int row) {
        // A line without quantity stands out.
        return std::abs(lines[static_cast<std::size_t>(row)].quantity) < 0.005 ? juce::Colour(0xFFF08080)
                                                                               : juce::Colours::white;
    };
    table_look->cell_look = [this](int row, int column_id) {
        if (column_id < 1 || column_id > column_count)
            return CellLook{};
        const auto& line = lines[static_cast<std::size_t>(row)];
        // Item and category are looked up at each call, because the line itself stores only the
        // item's id.
        const auto item = find_misc_item(misc_items, line.misc_items_id);
        const auto text = misc_cell_text(line, item, find_misc_category(misc_categories, item), column_id);
        // The texts are UTF-8, which a juce::String made straight from a char pointer would not
        // decode.
        return CellLook{juce::String::fromUTF8(text.c_str()), juce::Colours::black,
                        columns[column_id - 1].justification};
    };

    // Nothing is selected yet; selectedRowsChanged enables the button later.
    pbdelete.setEnabled(false);
    pbadd.addListener(this);
    pbdelete.addListener(this);
    search.addListener(this);
    search.setColour(juce::TextEditor::outlineColourId, juce::Colours::black);

    juce::RelativeRectangle("0\t\t\t\t\t, 0\t\t\t\t, parent.right\t, parent.bottom").applyToComponent(canvas);
    // The letters name the components so that later formulas can refer to them. The search field
    // spans 10 to 110, so the picker runs from 115 to 415 and the add button from 420 to 520; the
    // table starts at 45, ten below the field's bottom edge at 35.
    place_children(canvas, {
        {search, "A", "10\t\t\t\t\t, 10\t\t\t, left + 100\t, top + 25", ""},
        {picker, "B", "A.right + 5\t\t, A.top\t\t\t, left + 300\t, top + 25", ""},
        {pbadd, "C", "B.right + 5\t\t, A.top\t\t\t, left + 100\t, top + 25", ""},
        {pbdelete, "D", "parent.width - 110\t, A.top\t\t\t, left + 100\t, top + 25", ""},
        {table, "E", "0\t\t\t\t\t, A.bottom + 10\t, parent.right\t, parent.bottom", ""},
    });
}

KV::MiscTab::~MiscTab()
{
    // The look was built on the table and its functions read this tab, so it goes first. Clearing
    // the model at the end stops the table from calling a tab that is being destroyed.
    table_look.reset();
    pbadd.removeListener(this);
    pbdelete.removeListener(this);
    search.removeListener(this);
    table.setModel(nullptr);
}

void KV::MiscTab::load_order(std::uint64_t order_id)
{
    // Emptied before the query, so a query that throws leaves no lines of the previous order
    // behind.
    lines.clear();
    for (const auto& row : KV::program_database("for the miscellaneous items").exec(MiscSql::select_lines(order_id), ""))
        lines.emplace_back(row);
    show_lines();
    set_needs_attention(lines.empty());
}

void KV::MiscTab::save_order(DBT& transaction)
{
    const auto order_id = order_component.get_order_id();
    // The table keeps no line without an item: the user is told why the order was not saved, and the
    // save rolls back whole.
    for (const auto& line : lines)
        if (line.misc_items_id == 0)
        {
            const std::string text = "A line of the misc tab has no item. Choose its item in the line's editor "
                                     "or delete the line, then save again.";
            show_message_box_async(BoxIcon::warning, "Order not saved", text);
            throw Vtl::Exception(VTL_HERE, text);
        }
    // Old rows are deleted and the whole list is inserted again, which also covers removed lines.
    // Both steps belong in the caller's transaction: if an insert fails, only its rollback brings
    // the deleted rows back.
    transaction.exec(MiscSql::delete_lines(order_id), "");
    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    auto* messages = order_component.get_order_messages();
    for (const auto& line : lines)
    {
        const auto category = find_misc_category(misc_categories, find_misc_item(misc_items, line.misc_items_id));
        // A warning does not hold the line back; it is still inserted. Without a message
        // collection the warning is dropped.
        if (const auto warning = misc_save_warning(line, category); warning && messages != nullptr)
            messages->insert(*warning);
        transaction.exec(MiscSql::insert_line(order_id, line, esc), "");
    }
}

// The lines live in their own table, written by the other overload, so nothing is added to the
// column map.
void KV::MiscTab::save_order(ColumnMap&) {}

void KV::MiscTab::refresh_order() {}

// Only inserts, one row per line: calling it twice for the same invoice adds the rows twice, so
// earlier ones have to be gone beforehand.
void KV::MiscTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool retail_sale)
{
    double multiplier = 1.0;
    if (retail_sale)
    {
        // Read once, so that all lines of the invoice share one factor. With 1.5, a line of 3 at
        // 10.00 is invoiced at 15.00 each and 45.00 in total.
        multiplier = get_named_value("retail sale multiplier");
        KV_LOG_DEBUG << order_component.get_order_id() << ": apply retail pricing multiplier of " << multiplier;
    }
    const auto esc = [&transaction](const std::string& text) { return transaction.esc(text); };
    for (const auto& line : lines)
        transaction.exec(MiscSql::insert_invoice_record(invoice_id, find_misc_item(misc_items, line.misc_items_id).name,
                                                        price_misc_line(line, multiplier), esc),
                         "");
}

void KV::MiscTab::tab_name_right_clicked()
{
    if (lines.empty())
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "remove all " + tab_name);
    // A menu closed without a choice returns 0, so the entry's id must not be 0.
    const int chosen = menu_answer ? menu_answer(menu) : menu.showMenu(juce::PopupMenu::Options());
    if (chosen != 1)
        return;
    KV_LOG_INFO << "removing all " << tab_name << " entries";
    // Clears the list in memory; the stored rows stay until the next save.
    lines.clear();
    set_modified(true);
    show_lines();
}

void KV::MiscTab::write_html(std::ostream& stream)
{
    if (lines.empty())
        return;
    std::string text;
    append_misc_items_html(text);
    stream << text;
}

void KV::MiscTab::append_misc_items_html(std::string& text)
{
    append_misc_list_html(text, lines, misc_items);
}

// Opens the editor on one line and returns after the box has closed. With at_item the focus starts
// in the item field, otherwise in the quantity. A read-only tab or a row outside the list does
// nothing.
void KV::MiscTab::edit_row(int row, juce::Point<int> screen_point, bool at_item)
{
    if (is_read_only() || row < 0 || row >= static_cast<int>(lines.size()))
        return;
    {
        // The editor keeps a reference to this element, so the list must not grow, shrink or be
        // reloaded while the box is open. The surrounding block ends the editor before the table
        // is refreshed.
        MiscItemEditor editor(lines[static_cast<std::size_t>(row)]);
        // The box needs an area within the table to point at, so the screen position becomes a
        // rectangle of one by one pixel in table coordinates.
        const auto point = table.getLocalPoint(nullptr, screen_point);
        const FocusOwner::Lent back_to_table(&table);
        // The typing goes into the quantity at once.
        run_call_out(
            editor, table, {point.x, point.y, 1, 1},
            [&editor, at_item] {
                if (at_item)
                    FocusOwner::move_to(editor.item, "the line has no item: the focus goes to its item");
                else
                    edit_with_keyboard(editor.quantity);
            },
            at_item ? &back_to_table : nullptr);
    }
    set_modified(true);
    show_lines();
}

// Reports the first line without an item, so several such lines surface one after another as each
// is corrected. This is the condition on which save_order throws; here the problem also carries an
// action that selects the row and opens its editor at the item field.
std::optional<KV::LineProblem> KV::MiscTab::check_lines()
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].misc_items_id == 0)
        {
            const int row = static_cast<int>(i);
            return LineProblem{tab_name.toStdString() + ": line " + std::to_string(i + 1)
                                   + " has no item: choose its item under \"description\" in the line's editor, "
                                     "or delete the line.",
                               [this, row] {
                                   table.selectRow(row);
                                   edit_row(row, table.localPointToGlobal(table.getRowPosition(row, true).getCentre()),
                                            true);
                               }};
        }
    return std::nullopt;
}

// One id per line in list order; repeated ids and the 0 of a line without an item are kept.
std::vector<std::uint64_t> KV::MiscTab::get_misc_item_ids()
{
    std::vector<std::uint64_t> ids;
    for (const auto& line : lines)
        ids.push_back(line.misc_items_id);
    return ids;
}

void KV::MiscTab::buttonClicked(juce::Button* button)
{
    if (button == &pbadd)
        run_reported("KV::MiscTab::buttonClicked", __FILE__, __LINE__, [this] { add_item(); });
    else if (button == &pbdelete)
    {
        // The first selected row, or -1 without a selection, hence the range check before erasing.
        // One click removes one line.
        const int row = table.getSelectedRow(0);
        if (row >= 0 && row < static_cast<int>(lines.size()))
            lines.erase(lines.begin() + row);
        set_modified(true);
        show_lines();
    }
}

void KV::MiscTab::add_item()
{
    // An id that the catalogue does not hold gives an empty record, so the line starts without
    // price and unit text.
    const auto item = find_misc_item(misc_items, picker.get_current_id());
    MiscOrderRec line;
    line.orders_id = order_component.get_order_id();
    line.misc_items_id = picker.get_current_id();
    line.unit_price = item.unit_price;
    line.unit_text = item.unit_text;
    line.quantity_text = misc_quantity_text_from_unit(item.unit_text);
    // The finish name is copied once; a later change of the order's finish does not reach this
    // line.
    if (misc_category_takes_finish(find_misc_category(misc_categories, item)))
        line.comments = order_component.get_header_text("finishtype");
    lines.push_back(line);
    set_modified(true);
    // The table must learn of the new row before it can scroll to it. Scrolling comes before the
    // position is taken, since it moves the row that the box points at.
    show_lines();

    const int row = static_cast<int>(lines.size()) - 1;
    table.scrollToEnsureRowIsOnscreen(row);
    edit_row(row, table.localPointToGlobal(table.getRowPosition(row, true).getCentre()));
    set_modified(true);
    show_lines();
}

void KV::MiscTab::textEditorTextChanged(juce::TextEditor& editor)
{
    const auto text = editor.getText().toStdString();
    if (text.empty())
        return;
    // 0 means no match: the picker then keeps its last choice, as it does for an empty search
    // text.
    if (const auto id = find_misc_item_id(text); id != 0)
        picker.set_id(id);
}

void KV::MiscTab::textEditorFocusLost(juce::TextEditor& editor)
{
    // The false suppresses the change notification; clearing the search leaves the picked item as
    // it is.
    editor.setText({}, false);
}

void KV::MiscTab::show_lines()
{
    // updateContent makes the table ask for the row count again and must follow a change in the
    // number of lines. The repaint covers edits that leave the count the same.
    table.updateContent();
    table.repaint();
}

int KV::MiscTab::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::MiscTab::getNumRows()
{
    return static_cast<int>(lines.size());
}

void KV::MiscTab::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

void KV::MiscTab::paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool)
{
    table_look->paint_cell(g, row, column_id, width, height);
}

void KV::MiscTab::cellDoubleClicked(int row, int, const juce::MouseEvent& event)
{
    // The box points at the spot that was clicked; the Return key has no such spot and uses the
    // centre of the row.
    const auto point = event.getScreenPosition();
    run_reported("KV::MiscTab::cellDoubleClicked", __FILE__, __LINE__, [&] { edit_row(row, point); });
}

void KV::MiscTab::returnKeyPressed(int row)
{
    if (row < 0 || row >= static_cast<int>(lines.size()))
        return;
    const auto point = table.localPointToGlobal(table.getRowPosition(row, true).getCentre());
    run_reported("KV::MiscTab::returnKeyPressed", __FILE__, __LINE__, [&] { edit_row(row, point); });
}

void KV::MiscTab::selectedRowsChanged(int last_row_selected)
{
    // With no selection the index is -1, which disables the button, as does an index past the end
    // of the list.
    pbdelete.setEnabled(last_row_selected >= 0 && last_row_selected < static_cast<int>(lines.size()));
}
