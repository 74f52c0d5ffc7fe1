/*
 * Shows an order's status, comment and activity, and turns a chosen toggle into database writes
 * and a CRM note. After load_order has filled the widgets and rows, get_old_and_new_status
 * compares the shown status with the chosen toggle, and the saves and the immediate button work
 * from that pair. The column version of save_order collects a note in pending_note;
 * send_status_note delivers it after the commit, and restore_save_ids drops it after a rollback.
 * The loading flag keeps the tab's own changes to its widgets from marking the order as modified.
 */
#include "StatusTab.h"

#include <algorithm>

#include "HighriseThreads.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVPictures.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "OrderComponent.h"
#include "PlaceChildren.h"
#include "StatusTabTexts.h"
#include "VtlException.h"
#include "VtlText.h"

namespace
{
    // The schedule tab's estimated ship date (seconds since the epoch, 0 for none), whether the tab keeps
    // it as a value or hands it out through a function; a schedule tab that keeps none gives 0.
    template <typename Tab>
    auto ship_date_of(Tab& tab, int) -> decltype(static_cast<std::int64_t>(tab.estimated_ship_date))
    {
        return static_cast<std::int64_t>(tab.estimated_ship_date);
    }

    // The caller passes 0, an int, so the overload above matches exactly and wins whenever its
    // return type compiles; this one needs a conversion to long and comes second. A cast that does
    // not compile in the return type drops its overload instead of failing the build.
    template <typename Tab>
    auto ship_date_of(Tab& tab, long) -> decltype(static_cast<std::int64_t>(tab.estimated_ship_date()))
    {
        return static_cast<std::int64_t>(tab.estimated_ship_date());
    }

    // The ellipsis ranks below the other two overloads, so this one is chosen only when both have
    // dropped out.
    template <typename Tab>
    std::int64_t ship_date_of(Tab&, ...)
    {
        return 0;
    }

    // Null and empty text give the same empty string; a caller that must tell them apart tests the
    // field itself, as load_order does for the change time.
    std::string text_of(const pqxx::field& field)
    {
        return field.is_null() ? std::string() : std::string(field.c_str());
    }

    /// Sets a flag for as long as it lives.
    class ScopedFlag
    {
    public:
        // Remembers the earlier value rather than assuming false, so a scope nested in another
        // does not clear the flag too early.
        explicit ScopedFlag(bool& flag) : flag(flag), before(flag) { flag = true; }
        ~ScopedFlag() { flag = before; }
        ScopedFlag(const ScopedFlag&) = delete;
        ScopedFlag& operator=(const ScopedFlag&) = delete;

    private:
        bool& flag;
        bool before;
    };
}

KV::StatusTab::StatusTab(OrderComponent& owner)
    : BaseTab(owner, "status"),
      status_txt("status_txt", "Current status:"),
      status_change_txt("status_change_txt", "Status change:"),
      comment_txt("comment_txt", "Comment:"),
      status_new_txt("status_new_txt", "New status:"),
      update_now("Set status now!"),
      table("table", nullptr),
      refresh("Refresh"),
      note_sender(&KV::Highrise::publish_status_change),
      editor(owner)
{
    status_ef.set_outline(true);
    status_change_ef.set_outline(true);
    status_change_ef.setJustificationType(juce::Justification::topLeft);
    status_ef.set_default_text({});
    status_change_ef.set_default_text({});
    comment_ef.set_default_text({});

    place_children(canvas, {
        {status_txt, "status_txt", "10, 10, left + 110, top + 20", nullptr},
        {status_ef, "status_ef", "120, 10, left + 200, top + 20", "Most recent status or barcode scan."},
        {status_change_txt, "status_change_txt", "10, 35, left + 110, top + 20", nullptr},
        {status_change_ef, "status_change_ef", "120, 35, left + 200, top + 40", "When the status was last modified."},
        {comment_txt, "comment_txt", "10, 80, left + 110, top + 20", nullptr},
        {comment_ef, "comment_ef", "120, 80, left + 720, top + 40",
         "Instructions or notes related to this order's status."},
        {status_new_txt, "status_new_txt", "10, 125, left + 110, top + 20", nullptr},
    });

    const auto layout = toggle_layout(status_types.size());
    for (std::size_t i = 0; i < status_types.size(); ++i)
    {
        auto toggle = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(status_types[i].c_str()));
        // In one radio group, turning a toggle on turns the others off, so get_old_and_new_status
        // can stop at the first that is on.
        toggle->setRadioGroupId(1);
        canvas.addAndMakeVisible(*toggle);
        toggle->setBounds(layout.toggles[i].x, layout.toggles[i].y, 140, 20);
        toggle->addListener(this);
        toggles.push_back(std::move(toggle));
    }
    // Preselects a status so that a new order has one to save. It is done silently because the
    // listener is already attached and would mark the untouched order as modified.
    if (!toggles.empty())
        toggles.front()->setToggleState(true, juce::dontSendNotification);

    canvas.addAndMakeVisible(update_now);
    update_now.setComponentID("update_now");
    update_now.setBounds(layout.update_button.x, layout.update_button.y, 140, 25);
    update_now.setTooltip("Immediately set or re-set the 'status' information for this order.");
    // The table's top follows from the number of status values. The 35 kept free below it hold a
    // gap of 5 and the refresh button, 25 high.
    const std::string table_position = "10, " + std::to_string(layout.table_top)
                                       + ", parent.width - 10, parent.height - 35";
    KV::place_children(canvas, {
        {table, "table", table_position.c_str(),
         "Barcode scans and status updates. Most recent activity is displayed at the top."},
        {refresh, "refresh", "table.right - 140, table.bottom + 5, left + 140, top + 25",
         "Refresh barcode scans and status updates only.\nThis does not re-load the entire order!"},
    });
    // Both buttons work on a stored order, so they stay off until load_order has read one; for a
    // new order it returns before enabling them.
    update_now.setEnabled(false);
    refresh.setEnabled(false);

    table.setColour(juce::ListBox::outlineColourId, juce::Colours::black);
    table.setOutlineThickness(1);
    constexpr int shown = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    const char* headings[] = {"Timestamp", "Timestamp", "Name", "Station", "Address", "Status"};
    auto& header = table.getHeader();
    // Column ids start at 1, as JUCE does not allow 0, and an id minus 1 is the field's index in
    // the activity rows.
    for (int id = 1; id <= 6; ++id)
        header.addColumn(headings[id - 1], id, 50, 30, -1, id == 5 ? juce::TableHeaderComponent::resizable : shown);
    header.setPopupMenuActive(false);
    table.setModel(this);
    table_look = std::make_unique<TableLook>(table, "");
    table_look->cell_look = [this](int row, int column_id) {
        return CellLook{juce::String::fromUTF8(cell_text(row, column_id).c_str())};
    };

    comment_ef.addListener(this);
    update_now.addListener(this);
    refresh.addListener(this);
}

KV::StatusTab::~StatusTab()
{
    // The look goes first because its callback captures this tab. The model and the listeners are
    // then detached while the widgets still exist.
    table_look.reset();
    table.setModel(nullptr);
    comment_ef.removeListener(this);
    update_now.removeListener(this);
    refresh.removeListener(this);
    while (!toggles.empty())
    {
        toggles.back()->removeListener(this);
        toggles.pop_back();
    }
}

void KV::StatusTab::tab_resized()
{
    // The canvas fills the page, and is never smaller than what it shows needs: on a smaller page it
    // scrolls, as the other tabs do. A scroll bar takes its room from the other direction.
    const auto layout = toggle_layout(status_types.size());
    const int least_width = comment_ef.getRight() + 10;
    // The table keeps room for its header and three rows, "Refresh" below it.
    const int least_height = layout.table_top + 4 * row_height + 35;
    const int bar = getScrollBarThickness();
    int width = getWidth();
    int height = getHeight();
    // One scroll bar can make the other necessary, so the width is tested twice. With a need of
    // 850 by 400 and a bar of 10, a page of 855 by 390 first seems wide enough; the vertical bar
    // cuts it to 845, so a horizontal one is needed too, and the canvas becomes 850 by 400.
    bool across = width < least_width;
    const bool down = height - (across ? bar : 0) < least_height;
    if (down)
        width -= bar;
    across = width < least_width;
    if (across)
        height -= bar;
    canvas.setBounds(0, 0, std::max(width, least_width), std::max(height, least_height));
}

// The argument is ignored in favour of the editor's own order id. This is also the reload that
// handle_click runs after an immediate write or a refresh.
void KV::StatusTab::load_order(std::uint64_t)
{
    const std::uint64_t id = editor.get_order_id();
    if (id == 0)
    {
        // A new order has no status yet: its first save sets the chosen one.
        rows = pqxx::result();
        table.updateContent();
        table.repaint();
        return;
    }

    // The widgets filled below can notify this same tab. The scope restores the flag on return and
    // also when a query throws.
    const ScopedFlag filling(loading);
    auto& database = KV::program_database();
    const auto result = database.exec1(
        "SELECT status, status_comment, status_changed, EXTRACT(EPOCH FROM status_changed)::INTEGER AS "
        "status_changed_epoch FROM kelvane.orders WHERE id="
            + id_or_null(id),
        "");
    const auto row = result[0];
    const std::string status = text_of(row["status"]);
    const std::string comment = text_of(row["status_comment"]);
    status_ef.set_default_text(juce::String::fromUTF8(status.c_str()));
    comment_ef.set_default_text(juce::String::fromUTF8(comment.c_str()));
    // An order without a change time shows none rather than failing its load.
    const auto epoch = row["status_changed_epoch"];
    // The epoch is converted whatever the flag beside it says, so the default of 0 keeps a null
    // from throwing.
    status_change_ef.set_default_text(juce::String::fromUTF8(
        status_change_text(text_of(row["status_changed"]), !epoch.is_null(), epoch.as<std::int64_t>(0)).c_str()));

    // The click notification comes back to handle_click, which returns without marking anything
    // while loading is set.
    for (auto& toggle : toggles)
        if (toggle->getButtonText().toStdString() == status)
        {
            toggle->setToggleState(true, juce::sendNotification);
            break;
        }

    // Only a quote without a comment keeps its attention mark.
    if (status != "quote" || !comment.empty())
        set_needs_attention(false);

    // The rows are replaced before updateContent, because the table asks getNumRows for the new
    // count during that call.
    rows = database.exec(activity_query(id), "");
    table.updateContent();
    table.repaint();
    comment_ef.commit_text();
    update_now.setEnabled(true);
    refresh.setEnabled(true);
}

// The old status is read from the label, so it is the one last loaded, not a fresh read of the
// database.
std::pair<std::string, std::string> KV::StatusTab::get_old_and_new_status() const
{
    const std::string old_status = status_ef.getText().toStdString();
    for (const auto& toggle : toggles)
        if (toggle->getToggleState())
            return {old_status, toggle->getButtonText().toStdString()};
    return {old_status, old_status};
}

// Throws before writing anything when there is no status. The history row is written even when old
// and new are equal, so a forced repeat is recorded too. The caller's transaction makes the
// history row and the updates stand or fall together.
void KV::StatusTab::write_status_change(DBT& transaction, bool force)
{
    const auto [old_status, new_status] = get_old_and_new_status();
    if (new_status.empty())
        throw Vtl::Exception(VTL_HERE, "The order has no status to set.");
    const std::string id = id_or_null(editor.get_order_id());
    editor.history_tab.add_history_event(transaction, "status", status_history_text(old_status, new_status));
    transaction.exec("UPDATE kelvane.orders SET status=" + transaction.quote(new_status) + " WHERE id=" + id, "");
    if (force || old_status != new_status)
        transaction.exec("UPDATE kelvane.orders SET status_changed=NOW() WHERE id=" + id, "");
}

void KV::StatusTab::save_order(ColumnMap& columns)
{
    // Clearing first keeps a note of an earlier save from going out with this one when the status
    // has not changed.
    pending_note.reset();
    const auto [old_status, new_status] = get_old_and_new_status();
    if (new_status != old_status && !new_status.empty())
    {
        columns["status"] = new_status;
        columns["status_changed"] = "NOW()";
        // The note is only collected here, since the save can still roll back.
        if (highrise_settings.publish_state_changes)
            pending_note = StatusNote{editor.order_ids.highrise_deal_id,
                                      status_note_text(old_status, new_status, ship_date_of(editor.schedule_tab, 0))};
    }
    columns["status_comment"] = comment_ef.get_shown_text().toStdString();
}

void KV::StatusTab::save_order(DBT& transaction)
{
    const auto [old_status, new_status] = get_old_and_new_status();
    // Without any status to choose from (no status values read) the order keeps the one it has.
    if (new_status.empty())
        return;
    // A first status has an empty old one, which differs from the new, so the change time is set
    // even without force.
    if (old_status.empty() || old_status != new_status)
        write_status_change(transaction, false);

    // An order that shows an invoice number keeps it. NEXTVAL is not undone by a rollback, so a
    // failed save leaves a gap in the numbers.
    if (new_status != "quote" && editor.order_tab.invoice_number.getText().isEmpty())
    {
        const auto number =
            transaction.exec1("SELECT NEXTVAL('kelvane.invoice') AS invoice", "")[0]["invoice"].as<std::int64_t>();
        KV_LOG_INFO << editor.get_order_id() << ": assigning invoice #" << number;
        editor.history_tab.add_history_event(transaction, "status", invoice_history_text(number));
        transaction.exec("UPDATE kelvane.orders SET invoice_number=" + std::to_string(number)
                             + " WHERE id=" + id_or_null(editor.get_order_id()),
                         "");
    }
}

void KV::StatusTab::refresh_order()
{
    comment_ef.commit_text();
}

void KV::StatusTab::restore_save_ids()
{
    BaseTab::restore_save_ids();
    pending_note.reset();
}

void KV::StatusTab::send_status_note()
{
    if (!pending_note)
        return;
    // The slot is cleared before sending: a moved-from optional still counts as filled, and a
    // sender that throws must not leave the note to be sent again.
    const StatusNote note = std::move(*pending_note);
    pending_note.reset();
    KV_LOG_DEBUG << editor.get_order_id() << ": noting the status change on CRM deal " << note.deal_id;
    if (note_sender)
        note_sender(note.deal_id, note.text);
}

void KV::StatusTab::labelTextChanged(juce::Label* label)
{
    if (label == &comment_ef && !loading && comment_ef.getText().isNotEmpty())
        set_modified_and_attention(true, false);
}

void KV::StatusTab::buttonClicked(juce::Button* button)
{
    try
    {
        handle_click(button);
    }
    catch (...)
    {
        rethrow_reported("KV::StatusTab::buttonClicked", __FILE__, __LINE__);
    }
}

void KV::StatusTab::handle_click(juce::Button* button)
{
    // Any other button is a status toggle: choosing one writes nothing yet and leaves that to the
    // save.
    if (button != &refresh && button != &update_now)
    {
        if (!loading)
            set_modified_and_attention(true, false);
        return;
    }
    if (button == &update_now)
    {
        // A refused permission stops the test before write_at_once is called, and either refusal
        // returns without a reload. Force is true so that setting the same status again still
        // renews its change time.
        if (!editor.may_write(OrderWrite::change)
            || !editor.write_at_once("update status",
                                     [this](DBT& transaction) { write_status_change(transaction, true); }))
            return;
    }
    // The comment is written by the order's save: a comment typed but not saved yet stays.
    const juce::String typed = comment_ef.get_shown_text();
    const bool edited = typed != comment_ef.get_default_text();
    // The reload replaces the shown texts, which is why the typed comment is read before it. An
    // unsaved toggle choice is not carried over: load_order selects the toggle of the stored
    // status.
    load_order(editor.get_order_id());
    if (edited)
        comment_ef.set_text(typed);
}

int KV::StatusTab::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::StatusTab::getNumRows()
{
    return static_cast<int>(rows.size());
}

void KV::StatusTab::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

std::string KV::StatusTab::cell_text(int row, int column_id) const
{
    // Also covers the time before the first load, when the empty result has no rows.
    if (row < 0 || row >= static_cast<int>(rows.size()) || column_id < 1
        || column_id > static_cast<int>(rows.columns()))
        return {};
    const auto field = rows[row][column_id - 1];
    if (column_id == 1)
        return trim_timestamp(text_of(field));
    // The null test must come first, as as() without a default throws on a null field.
    if (column_id == 2)
        return field.is_null() ? std::string() : Vtl::approximateTime(field.as<std::int64_t>());
    return text_of(field);
}

void KV::StatusTab::paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool)
{
    table_look->paint_cell(g, row, column_id, width, height);
}
