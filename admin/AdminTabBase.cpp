/*
 * Drives one tab of the admin window: a table over a held query result, its buttons, the row
 * editor's dialog and the deletion of rows. Data flows one way: a reload replaces the held result,
 * show_rows makes the table notice, and cells are read from the result when painted. Edits and
 * deletions go to the database and are followed by a reload, so the held rows are never changed in
 * place. Lost connections are caught around these actions and told according to whether the change
 * is certainly undone or in doubt.
 */
#include "AdminTabBase.h"

#include <optional>

#include <juce_gui_extra/juce_gui_extra.h>

#include "AdminStatements.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVConnectionLoss.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "KVXKeyboard.h"
#include "VtlException.h"
#include "WindowPlace.h"

// Set after a successful save, and when the handler of the delete or extra button returns without
// throwing.
bool KVAdmin::configuration_changed = false;

namespace
{
    /// The editor's dialog: the close button ends it with 0, Escape does nothing. Its native window is
    /// made only once it has its content, size and place (AdminTabBase::edit_id).
    class EditDialog : public juce::DialogWindow
    {
    public:
        explicit EditDialog(const juce::String& title)
            : juce::DialogWindow(title, KV::get_background_colour(), false, false)
        {
        }
        // Only the modal state ends here; the dialog itself is owned by edit_id, which deletes it.
        // A result other than edit_saved makes edit_id leave without saving.
        void closeButtonPressed() override { exitModalState(KVAdmin::edit_closed); }
    };

}

// Turns a rejection by the server into the same Refusal the editors throw for their own checks, so
// edit_id needs one handler for both. The catch object must exist before the save starts, or the
// database layer would show its own box.
void KVAdmin::save_refusing_values(AdminEditBase& editor, std::uint64_t db_id)
{
    const ServerRefusalCatch server;
    try
    {
        editor.save(db_id);
    }
    catch (const Refusal&)
    {
        // An editor's own refusal already names its field and passes unchanged; the handler below
        // might replace it.
        throw;
    }
    catch (...)
    {
        if (const auto& refused = server.caught())
        {
            // Read after the failure, while the editor still holds what was typed. refused_field
            // returns a pointer into this list, so the list must outlive the use of field.
            const auto fields = editor.bound_fields();
            Refusal refusal("KVAdmin::save_refusing_values", server_refusal_text(*refused, fields));
            // The id lets edit_id put the keyboard on the field; without one it falls back to the
            // editor's first field.
            if (const auto* field = refused_field(*refused, fields))
                refusal.field_id = field->id;
            throw refusal;
        }
        throw;
    }
}

// The stage is the step number edit_id had reached. An empty cause leaves its line out altogether.
juce::String KVAdmin::edit_failure_text(const std::string& tab_name, int stage, const std::string& cause)
{
    return "An error was detected while editing '" + juce::String::fromUTF8(tab_name.c_str()) + "'.\n"
           + (cause.empty() ? juce::String() : juce::String::fromUTF8(cause.c_str()) + "\n") + "Please see "
           + juce::String(KV::get_log_filename()) + " for details.\n(stage=" + juce::String(stage) + ")";
}

juce::String KVAdmin::row_lost_connection_text()
{
    return "The connection to the database was lost while the row was being saved, so nothing was saved. The editor "
           "opens again with what was typed: save again once the database can be reached.";
}

std::pair<juce::String, juce::String> KVAdmin::reload_lost_connection()
{
    return {"Rows not reloaded",
            "The connection to the database was lost while the rows were being read, so the list was not reloaded: "
            "it still shows the rows as they were before. Reload once the database can be reached."};
}

// In doubt means that the loss fell into the commit, when the server may have finished the work
// without its answer arriving. Before that point nothing is stored, and the user can be told to
// try again.
std::pair<juce::String, juce::String> KVAdmin::delete_lost_connection(bool in_doubt)
{
    if (in_doubt)
        return {"Row may not be deleted",
                "The connection to the database was lost while the deletion was being committed, and the database "
                "cannot be reached to find out whether it arrived: the row may or may not be deleted. Reload the list "
                "once the database can be reached to see."};
    return {"Row not deleted", "The connection to the database was lost while the row was being deleted, so nothing "
                               "was deleted. Delete it again once the database can be reached."};
}

juce::String KVAdmin::row_in_doubt_text()
{
    return "The connection to the database was lost while the row was being committed, and the database cannot be "
           "reached to find out whether it arrived: the row may or may not have been saved. The list shows what is "
           "stored once the database can be reached: check the row there before you save it again.";
}

// Turns a missing connection into an exception that the callers' handlers can report, instead of a
// null pointer.
KV::DatabaseAccess& KVAdmin::admin_database()
{
    if (KV::database_access == nullptr)
        throw Vtl::Exception("KVAdmin::admin_database", __FILE__, __LINE__, "There is no database connection.");
    return *KV::database_access;
}

// Runs in the caller's transaction, so the change and its history row are stored together or not
// at all. It must therefore be called before the commit.
void KVAdmin::record_admin_change(KV::DBT& transaction, const std::string& text)
{
    transaction.exec(build_admin_history([&](const std::string& s) { return transaction.esc(s); },
                                         KV::get_user_and_host(), KV::get_version(), text),
                     "");
}

KVAdmin::AdminTabBase::AdminTabBase(const std::string& name) : tab_name(name)
{
    KV_LOG_TRACE << "creating admin tab \"" << tab_name << "\"";
    setName(tab_name);
    table.setName(tab_name);
    rows_label.setName(tab_name);

    table.setComponentID("table");
    rows_label.setComponentID("number of rows");
    extra_button.setComponentID("extra");
    delete_button.setComponentID("delete");
    add_button.setComponentID("add");
    reload_button.setComponentID("reload");

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &table, &rows_label, &extra_button, &delete_button, &add_button, &reload_button})
        addAndMakeVisible(c);

    table.setModel(this);
    table.setOutlineThickness(1);
    table.setColour(juce::ListBox::outlineColourId, juce::Colours::black);
    table.getHeader().setStretchToFitActive(true);
    table.getHeader().setPopupMenuActive(false);
    table.addComponentListener(&proportions);
    // Column ids start at 1. Before the first reload the held result has no columns, so every cell
    // gets an empty look instead of an index out of range.
    table_look.cell_look = [this](int row, int column) {
        if (column < 1 || column > static_cast<int>(held.columns()))
            return KV::CellLook{};
        return KV::CellLook{juce::String::fromUTF8(cell_text(row, column).c_str())};
    };

    juce::RelativeRectangle("0, 0, parent.width, parent.height - 35").applyToComponent(table);
    juce::RelativeRectangle("parent.left + 5, parent.bottom - 60, left + 200, top + 25").applyToComponent(rows_label);
    // The four buttons are 175 pixels wide and start 180 apart, which leaves 5 pixels between
    // them.
    juce::RelativeRectangle("parent.right - 720, parent.bottom - 60, left + 175, top + 25").applyToComponent(extra_button);
    juce::RelativeRectangle("parent.right - 540, parent.bottom - 60, left + 175, top + 25").applyToComponent(delete_button);
    juce::RelativeRectangle("parent.right - 360, parent.bottom - 60, left + 175, top + 25").applyToComponent(add_button);
    juce::RelativeRectangle("parent.right - 180, parent.bottom - 60, left + 175, top + 25").applyToComponent(reload_button);

    // These two stay hidden until a tab asks for them through show_extra_button or set_delete.
    // "Add" is visible but disabled until a reload by its button has succeeded.
    extra_button.setVisible(false);
    extra_button.setEnabled(false);
    delete_button.setVisible(false);
    delete_button.setEnabled(false);
    add_button.setEnabled(false);
    for (auto* b : {&extra_button, &delete_button, &add_button, &reload_button})
        b->addListener(this);
}

KVAdmin::AdminTabBase::~AdminTabBase()
{
    KV_LOG_TRACE << "destroying admin tab \"" << tab_name << "\"";
    // The bubble may have deleted itself by now; the guarded pointer is then null and the delete
    // does nothing.
    delete sort_bubble.getComponent();
    // The listener and the model are taken off while the table still exists, so it cannot call
    // into a tab that is being destroyed.
    table.removeComponentListener(&proportions);
    table.setModel(nullptr);
}

// Ids run from 1 in the order given, and cell_text maps id n to result column n-1, so the captions
// must stand in the order of the query's columns. The declared widths are kept as proportions for
// later resizing.
void KVAdmin::AdminTabBase::add_columns(const std::vector<std::pair<std::string, int>>& columns)
{
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    int number = 0;
    for (const auto& [caption, width] : columns)
    {
        table.getHeader().addColumn(juce::String::fromUTF8(caption.c_str()), ++number, width, 30, -1, flags);
        declared_widths.push_back(width);
    }
}

void KVAdmin::AdminTabBase::ColumnProportions::componentMovedOrResized(juce::Component&, bool, bool was_resized)
{
    auto& header = tab.table.getHeader();
    const int available = tab.table.getVisibleContentWidth();
    const auto& widths = tab.declared_widths;
    int sum = 0;
    for (const int w : widths)
        sum += w;
    // A mere move needs no work, and a zero sum would divide by zero. The count check makes sure
    // that width i belongs to column id i+1.
    if (!was_resized || available <= 0 || sum <= 0 || header.getNumColumns(false) != static_cast<int>(widths.size()))
        return;
    // While stretching is on, the header would adjust the columns during the loop and undo the
    // widths already set.
    header.setStretchToFitActive(false);
    // Widths 10, 50, 50 and 50 add up to 160; in 800 pixels they become 50, 250, 250 and 250.
    // Small shares are raised to 30, the least width the columns were added with, and switching
    // stretching on again fits the total to the header.
    for (std::size_t i = 0; i < widths.size(); ++i)
        header.setColumnWidth(static_cast<int>(i) + 1, juce::jmax(30, widths[i] * available / sum));
    header.setStretchToFitActive(true);
}

void KVAdmin::AdminTabBase::set_delete(const DeleteDescription& description)
{
    deleting = description;
    delete_button.setVisible(description.kind != DeleteKind::none);
    // Starts disabled even with a rule set; selectedRowsChanged decides once a row is selected.
    delete_button.setEnabled(false);
}

void KVAdmin::AdminTabBase::hide_add_button()
{
    // Visibility is what handle_button checks after a reload, so hiding the button also keeps it
    // disabled.
    add_button.setVisible(false);
    add_button.setEnabled(false);
}

void KVAdmin::AdminTabBase::show_extra_button(const std::string& caption, bool enabled)
{
    extra_button.setButtonText(juce::String::fromUTF8(caption.c_str()));
    extra_button.setVisible(true);
    extra_button.setEnabled(enabled);
}

void KVAdmin::AdminTabBase::reload_from(const std::string& sql)
{
    // If the query throws, the assignment does not happen and the old rows stay, as
    // reload_lost_connection tells the user.
    held = admin_database().exec(sql, "");
}

void KVAdmin::AdminTabBase::reload_rotating(const std::string& sql, const std::vector<SortEntry>& entries,
                                            int& counter)
{
    // With three entries the counter values 0, 1, 2, 3 pick entries 0, 1, 2, 0. The list must not
    // be empty, as the modulo would divide by zero.
    const auto& entry = entries[static_cast<std::size_t>(counter) % entries.size()];
    // Moves on before the query runs, so after a failed reload the next try uses the next order.
    ++counter;
    reload_from(sql + " ORDER BY " + entry.clause);
    show_sort_bubble("Sorted by " + entry.label + ".");
}

void KVAdmin::AdminTabBase::show_sort_bubble(const std::string& text)
{
    // One bubble per tab: a new one replaces the last, and the tab takes its bubble with it.
    delete sort_bubble.getComponent();
    // The bubble points at the reload button and has no place while the tab is hidden.
    if (!reload_button.isShowing())
        return;
    auto* bubble = new juce::BubbleMessageComponent(150);
    sort_bubble = bubble;
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    bubble->setAlwaysOnTop(true);
    juce::AttributedString shown;
    shown.append(juce::String::fromUTF8(text.c_str()), juce::Font(15.0f), juce::Colours::black);
    // Stays for 12 seconds or until a mouse click and then deletes itself, which is why it is made
    // with a plain new and held only through a guarded pointer.
    bubble->showAt(&reload_button, shown, 12000, true, true);
}

// Relies on the query's shape: the first column must be called "id" and the second is taken as the
// name. Otherwise the id is 0, so a tab whose list has no ids passes 0 on to edit_id.
std::pair<std::uint64_t, std::string> KVAdmin::AdminTabBase::row_identity(int row) const
{
    if (row < 0 || row >= static_cast<int>(held.size()) || held.columns() == 0
        || std::string(held.column_name(0)) != "id")
        return {0, "unknown"};
    const auto r = held[row];
    const auto id = r[0].as<std::uint64_t>();
    const std::string name = held.columns() > 1 && !r[1].is_null() ? r[1].c_str() : "";
    return {id, name};
}

int KVAdmin::AdminTabBase::getColumnAutoSizeWidth(int column_id)
{
    return table_look.auto_size_width(column_id);
}

// Expects a valid row and a column id from 1 up. Percent columns are found by their name in the
// result, not by caption or position.
std::string KVAdmin::AdminTabBase::cell_text(int row, int column) const
{
    const auto index = static_cast<pqxx::row::size_type>(column - 1);
    auto shown = field_text(held[row][index]);
    if (percent_columns.count(held.column_name(index)) != 0)
        shown = fraction_as_percent(shown);
    KV::to_single_line(shown);
    return shown;
}

int KVAdmin::AdminTabBase::getNumRows()
{
    // Changes as soon as a reload replaces the result, while the table keeps its old count until
    // show_rows; the two calls belong together.
    return static_cast<int>(held.size());
}

void KVAdmin::AdminTabBase::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look.paint_row(g, row, width, height, selected);
}

void KVAdmin::AdminTabBase::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    table_look.paint_cell(g, row, column, width, height);
}

void KVAdmin::AdminTabBase::cellDoubleClicked(int row, int column, const juce::MouseEvent&)
{
    try
    {
        KV_LOG_TRACE << "tab \"" << tab_name << "\": double clicked on row #" << row << " of " << getNumRows()
                     << ", column #" << column;
        const auto [db_id, name] = row_identity(row);
        KV_LOG_INFO << "edit row id #" << db_id << " (" << name << ") for tab \"" << tab_name << "\"";
        edit_id(row, db_id);
    }
    catch (...)
    {
        // edit_id handles its own failures, so what arrives here comes mainly from reading the
        // row's id.
        KV::rethrow_reported("KVAdmin::AdminTabBase::cellDoubleClicked", __FILE__, __LINE__);
    }
}

void KVAdmin::AdminTabBase::selectedRowsChanged(int last_row_selected)
{
    const int count = getNumRows();
    // The rule is asked again at each change of selection. The callback tells it whether a column
    // of the selected row is null; a column the result does not have counts as null.
    delete_button.setEnabled(delete_enabled(deleting.rule, last_row_selected, count, [&](const std::string& column) {
        const auto r = held[last_row_selected];
        for (pqxx::row::size_type i = 0; i < r.size(); ++i)
            if (column == held.column_name(i))
                return r[i].is_null();
        return true;
    }));
}

void KVAdmin::AdminTabBase::buttonClicked(juce::Button* button)
{
    // A lost connection cuts off a reload or a delete: one box says what became of it.
    const bool reloading = button == &reload_button;
    // Stays empty for the other buttons, whose failures are reported as usual; "Add" goes through
    // edit_id, which watches for a lost connection itself.
    std::optional<KV::ConnectionLossCatch> loss;
    if (reloading || button == &delete_button)
        loss.emplace();
    try
    {
        handle_button(button);
    }
    catch (...)
    {
        const auto failure = KV::current_failure("KVAdmin::AdminTabBase::buttonClicked", __FILE__, __LINE__);
        // The loss may have been noticed by the catch object or be the failure itself; either is
        // enough. Anything else is passed on as an ordinary error.
        if (!loss || (!loss->lost() && !KV::is_connection_loss(failure)))
            KV::rethrow_reported("KVAdmin::AdminTabBase::buttonClicked", __FILE__, __LINE__);
        // Read before the reset below, which destroys the object holding the answer. The catch
        // then ends before the box opens and covers only the work that was cut off.
        const bool in_doubt = loss->in_doubt() || KV::is_commit_in_doubt(failure);
        loss.reset();
        const auto told = reloading ? reload_lost_connection() : delete_lost_connection(in_doubt);
        KV_LOG_ERROR << "tab \"" << tab_name << "\": " << told.first << ": the connection to the database was lost";
        KV::show_message_box(KV::BoxIcon::warning, told.first, told.second, this);
    }
}

void KVAdmin::AdminTabBase::handle_button(juce::Button* button)
{
    if (button == &reload_button)
    {
        // A reload that throws skips the lines after it, so the table and the row count stay as
        // they were.
        KV_LOG_INFO << "reloading data for admin tab \"" << tab_name << "\"";
        reload();
        show_rows();
        // A tab that adds no rows keeps its hidden "Add" disabled.
        add_button.setEnabled(add_button.isVisible());
    }
    else if (button == &add_button)
    {
        // Row -1 and id 0 stand for a new row.
        edit_id(-1, 0);
        // Shows the end of the list after adding; jmax keeps the row at 0 when the list is empty.
        table.scrollToEnsureRowIsOnscreen(juce::jmax(0, getNumRows() - 1));
    }
    else if (button == &delete_button)
    {
        const int row = table.getSelectedRow(0);
        if (row < 0)
            return;
        const auto [db_id, name] = row_identity(row);
        KV_LOG_INFO << "delete row id #" << db_id << " (" << name << ") for tab \"" << tab_name << "\"";
        delete_id(row, db_id);
        // Reached only when delete_id returns; a failure thrown out of it leaves the flag alone.
        configuration_changed = true;
    }
    else if (button == &extra_button)
    {
        extra_button_clicked();
        configuration_changed = true;
    }
}

void KVAdmin::AdminTabBase::show_rows()
{
    // The table must learn the new row count first. The repaint is needed too, since the cells may
    // differ while the count is the same.
    table.updateContent();
    table.repaint();
    rows_label.setText("Number of rows: " + juce::String(getNumRows()), juce::dontSendNotification);
}

void KVAdmin::AdminTabBase::extra_button_clicked()
{
    KV::show_message_box(KV::BoxIcon::info, "Extra Button", "This feature is not fully implemented.", this);
}

void KVAdmin::AdminTabBase::delete_id(int row, std::uint64_t db_id)
{
    switch (deleting.kind)
    {
    case DeleteKind::guarded:
        guarded_delete(row, db_id);
        return;
    case DeleteKind::plain:
        plain_delete(row, db_id);
        return;
    case DeleteKind::none:
        break;
    }
    KV::show_message_box(KV::BoxIcon::info, "Delete Row",
                         "Cannot delete row #" + juce::String(row) + " (db id #" + juce::String(db_id) + ") from \""
                             + juce::String::fromUTF8(tab_name.c_str()) + "\".",
                         this);
}

// Deletes the row and records the deletion with its name in one transaction. Failures are told
// here in the tab's own words, apart from a lost connection, which buttonClicked explains.
void KVAdmin::AdminTabBase::guarded_delete(int row, std::uint64_t db_id)
{
    // The failure box names the row also when the statement failed before the name was read.
    std::string name;
    if (row >= 0 && row < getNumRows() && held.columns() > 0)
    {
        for (pqxx::row::size_type i = 0; i < held.columns(); ++i)
            if (held.column_name(i) == deleting.name_column && !held[row][i].is_null())
                name = held[row][i].c_str();
    }
    try
    {
        KV::DBT t(admin_database(), deleting.transaction_name());
        // Nothing was deleted in this case and deleted has told the user, so leaving without a
        // commit loses nothing.
        if (!deleted(t, db_id))
            return;
        // A row out of range or a missing name column throws here, before the commit, so the
        // deletion is not stored without its history text.
        const auto& field = held.at(static_cast<pqxx::result::size_type>(row))[deleting.name_column];
        name = field.is_null() ? std::string() : std::string(field.c_str());
        record_admin_change(t, deleting.history_text(db_id, name));
        t.commit();
    }
    catch (...)
    {
        // Turns whatever was thrown into one value that can be both examined and described.
        const auto e = KV::current_failure(deleting.function.c_str(), __FILE__, __LINE__);
        // Told by the button, which says what became of the row.
        if (KV::is_connection_loss(e))
            throw;
        KV_LOG_ERROR << e.describe();
        KV::show_message_box_async(KV::BoxIcon::warning, "Error detected!",
                                   deleting.failure_text(db_id, name, KV::get_log_filename()), this);
        return;
    }
    // The click is only posted and runs after this handler has returned; the reload then goes
    // through buttonClicked with its own handling of a lost connection.
    reload_button.triggerClick();
}

// Tells by the number of affected rows whether this user's deletion took place. On false the user
// has been told and a reload is on its way, so callers just return.
bool KVAdmin::AdminTabBase::deleted(KV::DBT& t, std::uint64_t db_id)
{
    if (t.exec(build_delete(deleting.table, db_id), "").affected_rows() > 0)
        return true;
    // Another user deleted the row first: this user deleted nothing, and the history says nothing.
    KV_LOG_WARNING << "row #" << db_id << " of tab \"" << tab_name << "\" was gone when it was to be deleted";
    KV::show_message_box_async(KV::BoxIcon::warning, "Error detected!",
                               "Row #" + juce::String(db_id) + " no longer exists: another user deleted it.", this);
    reload_button.triggerClick();
    return false;
}

// Has no handler of its own: every failure goes up to buttonClicked. The history text gets an
// empty name, because this kind of deletion does not read one.
void KVAdmin::AdminTabBase::plain_delete(int, std::uint64_t db_id)
{
    KV::DBT t(admin_database(), deleting.transaction_name());
    if (!deleted(t, db_id))
        return;
    record_admin_change(t, deleting.history_text(db_id, ""));
    t.commit();
    reload_button.triggerClick();
}

std::string KVAdmin::AdminTabBase::editor_title(int row, std::uint64_t db_id)
{
    if (db_id == 0)
        return tab_name + ": adding a new row";
    // The second column serves as the row's name in the title, as in row_identity; when it is null
    // or absent the title ends after "editing".
    std::string shown;
    if (row >= 0 && row < getNumRows() && held.columns() > 1 && !held[row][1].is_null())
        shown = held[row][1].c_str();
    return tab_name + ": editing " + shown;
}

void KVAdmin::AdminTabBase::edit_id(int row, std::uint64_t db_id)
{
    // Counts the steps, so the failure box can say how far the edit came: 1 makes the dialog, 2
    // the editor, 3 waits for the user, 4 saves, 6 reloads, 7 shows the rows. Only 8 means that
    // all went through.
    int stage = 0;
    std::unique_ptr<EditDialog> dialog;
    try
    {
        KV_LOG_TRACE << "editing row #" << row << " of " << getNumRows() << ", db id #" << db_id;
        const std::string title = editor_title(row, db_id);

        stage = 1;
        dialog = std::make_unique<EditDialog>(juce::String::fromUTF8(title.c_str()));
        dialog->setUsingNativeTitleBar(true);
        dialog->setResizable(true, true);

        stage = 2;
        auto editor = create_editor(row, db_id);
        // The tab has nothing to edit. This returns past the check at the end, so no failure is
        // shown, and the unused dialog is freed.
        if (editor == nullptr)
            return;
        // What the editor loaded is what a save leaves alone unless it is typed over.
        editor->note_loaded();
        // The dialog takes over the editor and deletes it with itself, so this pointer is valid
        // only until dialog.reset().
        auto* shown_editor = editor.release();
        dialog->setContentOwned(shown_editor, true);
        // The dialog has just taken its size from the editor, so it can be centred only after the
        // content is set.
        KV::centre_on_screen(*dialog, dialog->getWidth(), dialog->getHeight());
        // Each style given to a native window makes a new one, and each size and place asked of it
        // before it is shown is reported back later. A window manager slow to grant the requests
        // leaves the window at an earlier size meanwhile, and the framework, reading it there, lays
        // the editor out at it (and the window manager keeps the window's least size). Made now, the
        // window asks for its one size and place.
        dialog->addToDesktop();
        dialog->setVisible(true);
        // The dialog holds the program's input from now on, and the first keys typed go into the
        // editor's first field rather than to the bare window.
        dialog->enterModalState(true);
        if (auto* first = shown_editor->first_field())
            KV::FocusOwner::move_to(*first, "the row editor opens on its first field");

        // A typed value the editor refuses is told, and the dialog opens again with what was typed.
        bool told_loss = false;
        for (bool saved_or_left = false; !saved_or_left;)
        {
            stage = 3;
            const int result = KV::run_modal_loop(*dialog);

            stage = 4;
            // Assumes the end; only a refusal or a connection lost before the commit sets it back
            // to false and repeats the loop.
            saved_or_left = true;
            if (result == edit_saved)
            {
                // A connection lost during the save is told here, where the editor can open again.
                std::optional<KV::ConnectionLossCatch> loss(std::in_place);
                try
                {
                    // Throws for anything that kept the row from being saved, so the flag below is
                    // set only after success.
                    save_refusing_values(*shown_editor, db_id);
                    configuration_changed = true;
                }
                catch (const RowGone& gone)
                {
                    // No save of the editor could succeed: it closes, and the list shows the row gone.
                    KV_LOG_ERROR << gone.describe();
                    KV::show_message_box(KV::BoxIcon::warning, "Error detected!",
                                         edit_failure_text(tab_name, stage, gone.text), dialog.get());
                }
                catch (const Refusal& refusal)
                {
                    // One box that names the field and the text; the editor opens again with it.
                    KV_LOG_ERROR << refusal.describe();
                    KV::show_message_box(KV::BoxIcon::warning, "Error detected!",
                                         juce::String::fromUTF8(refusal.text.c_str()), dialog.get());
                    // The modal loop ended with the button that saved, so the dialog must enter
                    // its modal state again before the next round, or the loop would have nothing
                    // to wait for.
                    saved_or_left = false;
                    // The dialog takes the program's input again, and the keyboard goes to the field the
                    // box named (entering the modal state would give it to the first field).
                    dialog->enterModalState(true);
                    auto* named = shown_editor->find(refusal.field_id);
                    if (named == nullptr)
                        named = shown_editor->first_field();
                    if (named != nullptr)
                        KV::FocusOwner::move_to(*named, "the editor opens again on the field its refusal named");
                }
                catch (...)
                {
                    const auto failure = KV::current_failure("KVAdmin::AdminTabBase::edit_id", __FILE__, __LINE__);
                    // Any other failure goes to the outer handler, which closes the dialog and
                    // reports stage 4.
                    if (!loss->lost() && !KV::is_connection_loss(failure))
                        throw;
                    // Asked before the reset, as in buttonClicked, so that the catch does not stay
                    // in force while the box is open.
                    const bool in_doubt = loss->in_doubt() || KV::is_commit_in_doubt(failure);
                    loss.reset();
                    if (in_doubt)
                    {
                        // It may be stored: saved again, a new row would be stored twice. The editor
                        // closes, and the list shows what is stored.
                        KV_LOG_ERROR << "editing row #" << row << " of tab \"" << tab_name
                                     << "\": the connection to the database was lost during the commit; unknown "
                                        "whether the row was saved";
                        KV::show_message_box(KV::BoxIcon::warning, "Error detected!", row_in_doubt_text(),
                                             dialog.get());
                        // Leaves saved_or_left true, so the continue ends the loop; the flag makes
                        // the reload below quiet about the same loss.
                        told_loss = true;
                        continue;
                    }
                    // Nothing was saved: the editor opens again with what was typed.
                    KV_LOG_ERROR << "editing row #" << row << " of tab \"" << tab_name
                                 << "\": the connection to the database was lost while the row was saved";
                    KV::show_message_box(KV::BoxIcon::warning, "Error detected!", row_lost_connection_text(),
                                         dialog.get());
                    // Unlike after a refusal, no field is to blame, so the keyboard is not sent to
                    // a particular one.
                    saved_or_left = false;
                }
            }
            else
            {
                KV_LOG_TRACE << "abort editing row #" << row << ", db id #" << db_id << " (" << result << ")";
            }
        }
        // Deletes the editor too; nothing below may use shown_editor.
        dialog.reset();

        stage = 6;
        if (told_loss)
        {
            // The user has been told that the list shows what is stored once the database can be
            // reached: a reload the lost connection cuts off again is only logged.
            std::optional<KV::ConnectionLossCatch> loss(std::in_place);
            try
            {
                // Runs after closing without a save as well, like the plain reload below, so the
                // list also picks up changes made by others meanwhile.
                reload();
            }
            catch (...)
            {
                // Only the loss already told is kept quiet; other errors still reach the outer
                // handler and end at stage 6.
                if (!loss->lost())
                    throw;
                KV_LOG_WARNING << "tab \"" << tab_name << "\": not reloaded: the connection to the database is lost";
            }
        }
        else
            reload();

        stage = 7;
        // After a reload that was cut off this shows the old rows again, which is harmless.
        show_rows();

        stage = 8;
    }
    catch (...)
    {
        const auto e = KV::current_failure("KVAdmin::AdminTabBase::edit_id", __FILE__, __LINE__);
        KV_LOG_ERROR << e.describe();
        // The dialog goes before the failure box, which is opened over the tab and should not
        // compete with a modal window.
        dialog.reset();
    }
    // Exceptions end here and do not reach the caller, so the stage is what tells success from
    // failure. The cause is passed empty and stands only in the log.
    if (stage != 8)
    {
        KV_LOG_ERROR << "editing row #" << row << " of tab \"" << tab_name << "\" ended at stage " << stage;
        KV::show_message_box_async(KV::BoxIcon::warning, "Error detected!", edit_failure_text(tab_name, stage, ""),
                                   this);
    }
}

// Stands in for a tab with no table of its own; the notice is built once and only drawn in paint.
KVAdmin::AdminTabNotBuilt::AdminTabNotBuilt(const std::string& caption)
    : notice("The tab \"" + juce::String::fromUTF8(caption.c_str()) + "\" is not built yet.")
{
    setName(juce::String::fromUTF8(caption.c_str()));
}

void KVAdmin::AdminTabNotBuilt::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    g.setFont(16.0f);
    // The last argument shortens the notice with dots when the tab is too narrow for it.
    g.drawText(notice, getLocalBounds(), juce::Justification::centred, true);
}
