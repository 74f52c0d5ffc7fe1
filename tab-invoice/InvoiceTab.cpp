/*
 * Shows an order's stored invoice in a table and lets the user generate, correct, recalculate,
 * print or remove it. load_order reads the database into two parallel lists, the raw result for
 * the cell texts and the parsed rows for state, ids and printing, and an index has to mean the
 * same row in both. User actions write through the invoice owner, which can refuse them, and then
 * load the order again rather than patch the lists. The actions run inside report_failure, which
 * ends a failed one without letting its exception reach the message loop.
 */
#include "InvoiceTab.h"

#include <algorithm>

#include "CallOut.h"
#include "InvoiceHtml.h"
#include "InvoiceRecordEditor.h"
#include "InvoiceRowActions.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVOrderIds.h"
#include "KVPictures.h"
#include "KVReport.h"
#include "KVRowFields.h"
#include "KVUtilities.h"
#include "KVXKeyboard.h"
#include "GroupFlow.h"
#include "PlaceChildren.h"
#include "VtlException.h"

namespace
{
    constexpr const char* headers_setting = "InvoiceTabHeaders";


    /// A text column of the order row as last read; empty without a row or for NULL.
    std::string order_column(const KV::OrderIds& ids, const char* column)
    {
        if (ids.orders_row.empty())
            return {};
        return KV::row_fields::text(ids.orders_row[0], column);
    }
}

// When set, it answers in place of the popup menu, so that choose_from_menu returns without
// waiting for a user.
std::function<int(const juce::PopupMenu&)> KV::InvoiceTab::menu_answer;

KV::InvoiceTab::InvoiceTab(OrderEditor& owner, InvoiceOwner& invoice_owner_)
    : BaseTab(owner, "invoice"), table("invoice table", this), invoice_owner(invoice_owner_)
{
    summary.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), static_cast<float>(font_height),
                               juce::Font::plain));

    struct Column
    {
        const char* caption;
        bool shown;
    };
    const Column columns[] = {{"Id", false},        {"Type", true},       {"Description", true},
                              {"Notes", true},      {"Quantity", true},   {"", true},
                              {"Unit Price", true}, {"", true},           {"Adjustment Per Unit", true},
                              {"Adjustment", true}, {"Cost", true}};
    auto& header = table.getHeader();
    int id = 1;
    // Column ids count from 1, because the table header does not accept 0 as an id. The cell code
    // relies on this order: column id 5, "Quantity", reads field 4 of the raw result, so the
    // captions have to stay in step with the columns of the rows query.
    for (const auto& column : columns)
        header.addColumn(column.caption, id++, 100, 30, -1,
                         column.shown ? juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                                      : 0);
    header.setPopupMenuActive(false);
    table_look = std::make_unique<TableLook>(table, headers_setting, TableStyle{4, 0, false});
    // The order of the tests decides the colour: a row both deleted and edited by hand shows as
    // deleted. The table may ask for rows past the last one, which are painted white.
    table_look->row_colour = [this](int row) {
        if (row >= static_cast<int>(invoice_rows.size()))
            return juce::Colours::white;
        const auto& r = invoice_rows[static_cast<std::size_t>(row)];
        if (r.manual_delete)
            return juce::Colour(0xFFFFB6C1);
        if (r.manual_edit)
            return juce::Colour(0xFF90EE90);
        return is_active_row(row) ? juce::Colours::white : juce::Colour(0xFFFFB6C1);
    };
    // The text comes from the raw result and the deleted state from the parsed rows, both under
    // the same row index. Column ids outside 1 to 11 give an empty look instead of reading a field
    // that does not exist.
    table_look->cell_look = [this](int row, int column_id) {
        if (column_id < 1 || column_id > 11)
            return CellLook{};
        const auto field = rows[row][column_id - 1];
        const auto look = invoice_cell_look(column_id, std::string(field.c_str(), field.size()));
        return CellLook{look.text, look.red ? juce::Colours::red : juce::Colours::black,
                        look.right_aligned ? juce::Justification::centredRight : juce::Justification::centredLeft,
                        row < static_cast<int>(invoice_rows.size())
                            && invoice_rows[static_cast<std::size_t>(row)].manual_delete};
    };

    juce::RelativeRectangle("0, 0, parent.right, parent.bottom").applyToComponent(canvas);
    place_children(canvas, {
        {pbgenerate, "generate", "10, 10, left + 150, top + 30", ""},
        {summary, "summary", "165, 10, parent.right - 10, top+30", ""},
    });
    // The table and the lower buttons follow the canvas's size (lay_out_lower_part).
    canvas.addAndMakeVisible(table);
    table.setComponentID("table");
    const char* const ids[] = {"A", "B", "C", "D", "E"};
    int next_id = 0;
    for (auto* button : {&pbadd, &pbrecalc_all, &pbrecalc_subtotal, &pbrecalc_total, &pbtoggle})
    {
        canvas.addAndMakeVisible(*button);
        button->setComponentID(ids[next_id++]);
    }
    // The first layout is called directly, since the listener reports only later changes of the
    // canvas.
    canvas_resized.on_resize = [this] { lay_out_lower_part(); };
    canvas.addComponentListener(&canvas_resized);
    lay_out_lower_part();

    // These stay disabled until load_order finds an invoice, except "toggle delete", which follows
    // the table's selection in selectedRowsChanged.
    for (auto* button : {&pbadd, &pbrecalc_all, &pbrecalc_subtotal, &pbrecalc_total, &pbtoggle})
        button->setEnabled(false);
    for (auto* button : {&pbgenerate, &pbadd, &pbrecalc_all, &pbrecalc_subtotal, &pbrecalc_total, &pbtoggle})
        button->addListener(this);
}

KV::InvoiceTab::~InvoiceTab()
{
    // The listeners and the table's model are detached by hand so that neither the canvas, the
    // buttons nor the table can call into a half-destroyed tab. The look goes while the table it
    // was built on still exists.
    canvas.removeComponentListener(&canvas_resized);
    table_look.reset();
    for (auto* button : {&pbgenerate, &pbadd, &pbrecalc_all, &pbrecalc_subtotal, &pbrecalc_total, &pbtoggle})
        button->removeListener(this);
    table.setModel(nullptr);
}

void KV::InvoiceTab::lay_out_lower_part()
{
    // The lower buttons in one line 20 apart from the left, "toggle delete" at the right edge, the
    // table between the upper line and them; where the canvas is too narrow for that line, the
    // buttons go on in further lines, each whole, and the table ends above the first.
    juce::Button* const lower[] = {&pbadd, &pbrecalc_all, &pbrecalc_subtotal, &pbrecalc_total, &pbtoggle};
    const std::vector<int> widths{100, 325, 235, 125, 115};
    constexpr int left = 10, gap = 20, height = 25, line_step = 30;
    const int width = canvas.getWidth();
    auto places = place_in_lines({widths.begin(), widths.end() - 1}, left, width, gap);
    const int last_right = places.back().x + widths[widths.size() - 2];
    // The first four buttons end at 10 + 785 + 3 × 20 = 855 when they fit in one line, so "toggle
    // delete" gets its place at the right edge from a width of 995 on: 855 + 20 = 875 = 995 - 120.
    // Below that all five are placed anew as one sequence.
    if (line_count(places) == 1 && last_right + gap <= width - 120)
        places.push_back({0, width - 120});
    else
        places = place_in_lines(widths, left, width - 5, gap);
    const int lines = line_count(places);
    // Counted up from the bottom: with a canvas 600 high and two lines, the first line starts at
    // 600 - 30 - 30 = 540 and the table is 540 - 55 = 485 high, ending 5 above the buttons. The
    // maximum with 0 below keeps a very low canvas from giving a negative height.
    const int first_top = canvas.getHeight() - 30 - (lines - 1) * line_step;
    for (std::size_t i = 0; i < places.size(); ++i)
        lower[i]->setBounds(places[i].x, first_top + places[i].line * line_step, widths[i], height);
    table.setBounds(0, 50, width, std::max(0, first_top - 5 - 50));
}

void KV::InvoiceTab::load_order(std::uint64_t order_id)
{
    // Cleared before the first query, so that a failed read or an order without an invoice does
    // not leave the previous order's summary standing.
    summary.setText({}, juce::dontSendNotification);
    const auto order = id_or_null(order_id);
    auto result = KV::program_database("for the invoice").exec(invoice_rows_sql(order_id), "");
    // Parsed into a local first: if this throws, the raw and the parsed rows both keep their
    // earlier contents and still match.
    auto parsed = invoice_rows_of(result);
    rows = result;
    invoice_rows = std::move(parsed);

    const auto verdict = check_invoice(invoice_rows);
    problem = verdict.problem;
    std::string message = verdict.message;

    // The order is newer than its invoice when it was saved after the invoice was made: the two times
    // are compared as times by the server, whatever form their texts take.
    const auto& ids = invoice_owner.get_order_ids();
    const auto last_updated = order_column(ids, "last_updated");
    // Without a save time the comparison is with NULL and gives NULL, which the reading below
    // takes as false: such an order does not count as newer than its invoice.
    const auto saved = last_updated.empty() ? std::string("NULL") : "'" + KV::program_database("for the invoice").esc(last_updated) + "'";
    const auto invoice = KV::program_database("for the invoice").exec("SELECT *, created < " + saved
                                       + "::timestamptz AS order_is_newer FROM kelvane.invoices WHERE orders_id=" + order,
                                   "");
    if (!invoice.empty())
    {
        const auto& row = invoice[0];
        const bool newer = row["order_is_newer"].as<bool>(false);
        const auto information =
            invoice_information_text(trim_timestamp(row_fields::text(row, "created")),
                                     row_fields::text(row, "username"), trim_timestamp(last_updated), newer);
        // An outdated invoice outranks what the check found: its message replaces the check's and
        // the summary turns red. The check's message is shown when the invoice is not outdated but
        // has a problem, and the plain information when there is neither.
        if (newer)
        {
            message = information;
            problem = true;
        }
        if (problem)
            summary.setColour(juce::Label::textColourId, juce::Colour(0xFFFF0000));
        else
        {
            summary.removeColour(juce::Label::textColourId);
            message = information;
        }
        summary.setText(message, juce::dontSendNotification);
        for (auto* button : {&pbadd, &pbrecalc_all, &pbrecalc_subtotal, &pbrecalc_total})
            button->setEnabled(true);
    }

    table.updateContent();
    table.repaint();
    colour_tab();
}

void KV::InvoiceTab::colour_tab()
{
    needs_attention = false;
    if (problem)
    {
        // The modified colour marks the problem; the tab holds nothing to save.
        show_modified = true;
        update_tab_colour();
        show_modified = false;
    }
    else
        update_tab_colour();
}

// The buttons and the row editor write the invoice at the moment the user acts, so saving the
// order has nothing to add for this tab.
void KV::InvoiceTab::save_order(DBT&) {}

void KV::InvoiceTab::save_order(ColumnMap&) {}

void KV::InvoiceTab::refresh_order() {}

// Rewrites the 'total' row alone; the retail flag that recalculate passes makes no difference
// here.
void KV::InvoiceTab::rebuild_invoice(DBT& transaction, std::uint64_t invoice_id, bool)
{
    write_invoice_total(transaction, invoice_id);
}

void KV::InvoiceTab::tab_name_right_clicked()
{
    // A read-only order belongs to whoever holds its lock: its invoice is not removed from here.
    if (rows.empty() || is_read_only())
        return;
    juce::PopupMenu menu;
    menu.addItem(1, "remove the invoice");
    if (choose_from_menu(menu) != 1)
        return;
    report_failure("KV::InvoiceTab::tab_name_right_clicked", [this] {
        // Asked after the menu has closed, since the right to write may have changed while it was
        // open.
        if (!invoice_owner.may_write_order())
            return;
        KV_LOG_INFO << "removing all " << tab_name << " entries";
        invoice_owner.write_at_once("delete the invoice", [this](DBT& transaction) {
            transaction.exec(
                "DELETE FROM kelvane.invoices WHERE orders_id=" + id_or_null(get_order_component().get_order_id()), "");
        });
        load_order(get_order_component().get_order_id());
    });
}

int KV::InvoiceTab::choose_from_menu(const juce::PopupMenu& menu)
{
    if (menu_answer)
        return menu_answer(menu);
    // Copied because showing a menu needs a non-const object. A menu dismissed without a choice
    // returns 0, which is why the item ids start at 1.
    juce::PopupMenu shown(menu);
    return shown.showMenu(juce::PopupMenu::Options());
}

void KV::InvoiceTab::edit_row(int row, juce::Point<int> screen_point)
{
    if (is_read_only() || row < 0 || row >= static_cast<int>(invoice_rows.size()))
        return;
    {
        // The editor lives on the stack, so run_call_out must not return before the box has
        // closed. The inner block destroys the editor before the table is loaded again.
        InvoiceRecordEditor editor(invoice_rows[static_cast<std::size_t>(row)].id);
        // The editor knows nothing of the order's lock; these two functions lend it the owner's
        // check and the owner's transaction. They capture the tab, which therefore has to outlive
        // the box.
        editor.write_check = [this] { return invoice_owner.may_write_order(); };
        editor.write_at_once = [this](const std::string& name, const std::function<void(DBT&)>& write) {
            return invoice_owner.write_at_once(name, write);
        };
        // The box points at a rectangle of one pixel where the user clicked, given in the table's
        // own coordinates.
        const auto point = table.getLocalPoint(nullptr, screen_point);
        run_call_out(editor, table, {point.x, point.y, 1, 1},
                     [&editor] { FocusOwner::move_to(editor.quantity, "the row editor opens on its quantity"); });
    }
    // Loaded again after "cancel" too, because the call-out does not tell whether the row was
    // written.
    load_order(get_order_component().get_order_id());
}

void KV::InvoiceTab::generate_invoice()
{
    // Generation reaches the order's other tabs, so the order editor runs it.
    invoice_owner.generate_invoice();
}

void KV::InvoiceTab::write_html(std::ostream& out)
{
    // The page is made from the rows of the last load_order, without asking the database again, so
    // it matches what the table shows.
    const auto& ids = invoice_owner.get_order_ids();
    InvoicePageFacts facts;
    facts.gst_number = default_values.gst_number;
    facts.hst_number = default_values.hst_number;
    facts.pst_number = default_values.pst_number;
    facts.purchase_order = order_column(ids, "purchase_order");
    facts.ship_via = order_column(ids, "ship_via");
    write_invoice_html(out, invoice_rows, facts);
}

void KV::InvoiceTab::toggle_delete(DBT& transaction, std::uint64_t row_id)
{
    toggle_invoice_record_delete(transaction, row_id);
}

void KV::InvoiceTab::buttonClicked(juce::Button* button)
{
    // Handled before the invoice is looked up, because generating has to work for an order that
    // has none yet.
    if (button == &pbgenerate)
    {
        generate();
        return;
    }
    report_failure("KV::InvoiceTab::buttonClicked", [this, button] {
        const auto order_id = get_order_component().get_order_id();
        // The invoice id is looked up on each click instead of being kept, since generating or
        // removing an invoice can change it. Without an invoice the click does nothing.
        const auto invoice = KV::program_database("for the invoice").exec("SELECT id FROM kelvane.invoices WHERE orders_id=" + id_or_null(order_id), "");
        if (invoice.empty())
            return;
        run_lower_button(button, invoice[0]["id"].as<std::uint64_t>());
    });
}

void KV::InvoiceTab::generate()
{
    report_failure("KV::InvoiceTab::generate", [this] {
        // Taken before generation runs, so that the reload is for the order the click was meant
        // for. If generation throws, the reload is skipped and the table keeps its rows.
        const auto order_id = get_order_component().get_order_id();
        generate_invoice();
        load_order(order_id);
    });
}

void KV::InvoiceTab::run_lower_button(juce::Button* button, std::uint64_t invoice_id)
{
    const int selected = table.getSelectedRow();
    // The selection is tested before the owner is asked, so a toggle without a valid row ends
    // without that question.
    const bool toggles = button == &pbtoggle && selected >= 0 && selected < static_cast<int>(invoice_rows.size());
    const bool writes = button == &pbadd || button == &pbrecalc_all || button == &pbrecalc_subtotal
                        || button == &pbrecalc_total || toggles;
    if (!writes || !invoice_owner.may_write_order())
        return;
    const auto id = id_or_null(invoice_id);
    if (button == &pbadd)
    {
        invoice_owner.write_at_once("add new record (invalidates ship/tax/total)", [&id](DBT& transaction) {
            // By the order of the enum this removes 'ship', 'subtotal', 'tax' and 'total', which
            // the new row would make wrong. Product, 'discount' and 'other' rows stay. The removed
            // rows come back when the user recalculates.
            transaction.exec("DELETE from kelvane.invoice_records WHERE invoices_id=" + id
                                 + " AND invoice_record_type >= 'ship'",
                             "");
            transaction.exec("INSERT INTO kelvane.invoice_records (invoices_id, invoice_record_type, description) "
                             "VALUES (" + id + ", 'other', '')",
                             "");
        });
    }
    else if (button == &pbrecalc_all)
        recalculate(invoice_id, true, true);
    else if (button == &pbrecalc_subtotal)
        recalculate(invoice_id, false, true);
    else if (button == &pbrecalc_total)
        recalculate(invoice_id, false, false);
    else
    {
        // Only a toggle with a valid selection reaches this branch, so the index is in range.
        const auto row_id = invoice_rows[static_cast<std::size_t>(selected)].id;
        // The summary rows follow the row: rebuilt by a click of their own once this one is over.
        if (invoice_owner.write_at_once("toggle invoice row",
                                        [this, row_id](DBT& transaction) { toggle_delete(transaction, row_id); }))
            pbrecalc_all.triggerClick();
    }
    // Runs even when the write was refused, so the table shows what the database holds.
    load_order(get_order_component().get_order_id());
}

// Rebuilds the summary rows from a chosen point to the end: both flags set start at the discount,
// from_subtotal alone at the subtotal, neither at the total. The order of the steps matters,
// because the total adds up the stored 'subtotal' and 'tax' rows and these must be in place before
// rebuild_invoice runs.
void KV::InvoiceTab::recalculate(std::uint64_t invoice_id, bool from_discount, bool from_subtotal)
{
    const auto id = id_or_null(invoice_id);
    // All steps in one transaction, so that a failure in any of them leaves the invoice as it was.
    const bool written = invoice_owner.write_at_once("recalculate invoice", [&](DBT& transaction) {
        if (from_discount)
        {
            // Two conditions are needed because 'other' also sorts before 'ship': rows added by
            // hand under that type have to survive the recalculation.
            transaction.exec("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + id
                                 + " AND (invoice_record_type = 'discount' OR invoice_record_type >= 'ship')",
                             "");
            invoice_owner.add_discount_record(transaction, invoice_id);
            invoice_owner.add_packaging_fee_record(transaction, invoice_id);
        }
        if (from_subtotal)
        {
            transaction.exec("DELETE FROM kelvane.invoice_records WHERE invoices_id=" + id
                                 + " AND invoice_record_type >= 'subtotal'",
                             "");
            invoice_owner.add_subtotal_record(transaction, invoice_id);
            invoice_owner.add_tax_records(transaction, invoice_id);
        }
        transaction.exec(
            "DELETE FROM kelvane.invoice_records WHERE invoices_id=" + id + " AND invoice_record_type >= 'total'", "");
        // Adding a row by hand removes the subtotal, so a recalculation of the total alone may
        // find none. One is added then, since otherwise the total would lack it.
        if (transaction
                .exec("SELECT * FROM kelvane.invoice_records WHERE invoices_id=" + id
                          + " AND invoice_record_type='subtotal'",
                      "")
                .empty())
            invoice_owner.add_subtotal_record(transaction, invoice_id);
        rebuild_invoice(transaction, invoice_id, invoice_owner.is_retail_sale());
    });
    // The history is reloaded only for a write that took place.
    if (written)
        invoice_owner.reload_history();
}

int KV::InvoiceTab::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::InvoiceTab::getNumRows()
{
    return static_cast<int>(rows.size());
}

// False for an index outside the parsed rows, so callers need no range check of their own.
bool KV::InvoiceTab::is_active_row(int row) const
{
    return row >= 0 && row < static_cast<int>(invoice_rows.size())
           && is_active_invoice_row(invoice_rows[static_cast<std::size_t>(row)]);
}

void KV::InvoiceTab::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

void KV::InvoiceTab::paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool)
{
    table_look->paint_cell(g, row, column_id, width, height);
}

void KV::InvoiceTab::cellDoubleClicked(int row, int, const juce::MouseEvent& event)
{
    // edit_row expects screen coordinates and converts them itself. A double click gives the
    // pointer's position, the return key the centre of the row.
    const auto point = event.getScreenPosition();
    report_failure("KV::InvoiceTab::cellDoubleClicked", [&] { edit_row(row, point); });
}

void KV::InvoiceTab::returnKeyPressed(int row)
{
    // Checked before the row's position is asked for, as the key can be pressed with no row
    // selected, which arrives as -1.
    if (row < 0 || row >= static_cast<int>(invoice_rows.size()))
        return;
    const auto point = table.localPointToGlobal(table.getRowPosition(row, true).getCentre());
    report_failure("KV::InvoiceTab::returnKeyPressed", [&] { edit_row(row, point); });
}

// Runs one user action and stops its failure here. The inner handler reports whatever was thrown
// and passes it on as a Vtl::Exception, which the outer one swallows. Callers are not told of the
// failure, so steps that depend on success belong inside the function passed in, as the reload
// after generating does.
void KV::InvoiceTab::report_failure(const char* function, const std::function<void()>& step)
{
    try
    {
        try
        {
            step();
        }
        catch (...)
        {
            rethrow_reported(function, __FILE__, __LINE__);
        }
    }
    catch (const Vtl::Exception&)
    {
        // Reported once above; the user's action ends here rather than in the framework's message loop.
    }
}

void KV::InvoiceTab::selectedRowsChanged(int last_row_selected)
{
    // With nothing selected the table passes -1, which disables the button. Whether the user may
    // write is asked at the click, not here.
    pbtoggle.setEnabled(last_row_selected >= 0 && last_row_selected < static_cast<int>(invoice_rows.size()));
}
