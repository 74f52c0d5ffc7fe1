/*
 * Builds the order list's window content and runs its message-thread half: table model, search
 * field, toggles, title timer and the hand-over to the worker. Input goes out through
 * search_input, which a timer and the toggles fill under input_mutex and the worker copies under
 * the same lock. Rows and results come back as posted closures that run on the message thread, so
 * displayed_rows needs no lock. The constructor fills what the worker reads before it starts the
 * thread; the destructor raises shutting_down before it cancels the loader's statement, stores the
 * settings and joins.
 */
#include "ListComponent.h"

#include <ctime>
#include <exception>
#include <utility>

#include <pqxx/connection_base>

#include "KVConfig.h"
#include "KVLogging.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "KVXKeyboard.h"
#include "ListColours.h"
#include "ListColumns.h"
#include "ListLoadProgress.h"
#include "PlaceChildren.h"
#include "VtlText.h"

namespace
{
    juce::Justification justification_of(KV::ListAlignment alignment)
    {
        switch (alignment)
        {
        case KV::ListAlignment::centred: return juce::Justification::centred;
        case KV::ListAlignment::right: return juce::Justification::centredRight;
        case KV::ListAlignment::left: break;
        }
        // Serves left, and gives a value outside the enumeration a defined result as well.
        return juce::Justification::centredLeft;
    }

    /// Milliseconds between two copies of the search input: well within one pass of the search.
    constexpr int input_publish_period = 100;
}

/// Copies the search field's text (with what is being typed) and the toggles for the worker, so that
/// the worker never reads a component.
class KV::ListComponent::InputPublisher : public juce::Timer
{
public:
    explicit InputPublisher(ListComponent& list) : list(list) {}
    void timerCallback() override { list.publish_search_input(); }

private:
    // The list owns this timer and resets it in its destructor, so the reference is valid at each
    // tick.
    ListComponent& list;
};

// The quick picks get this->database because the parameter of that name has been moved from by
// then; the member is declared ahead of quick_picks and so is ready for it.
KV::ListComponent::ListComponent(ListDocuments& documents, ListSearch search, std::string database)
    : juce::Component("list component"),
      documents(documents),
      search(std::move(search)),
      database(std::move(database)),
      quick_picks(*this, this->database),
      creation_time(static_cast<std::int64_t>(std::time(nullptr))),
      update_while_loading(config->get_bool(key::ListUpdateWhileLoading, false)),
      self(this)
{
    // Each text gives left, top, right and bottom, and may refer to siblings. In a component 1000
    // wide the first toggle spans 750 to 990 and the search field 10 to 745; the second line runs
    // from 40 to 65 with the quick picks between 315 and 745, and the table starts at 70.
    place_children(*this, {
        {all_words_must_match, "all_words_must_match", "parent.width - 250, 10, parent.width - 10, top + 25", ""},
        {only_recent_orders, "only_recent_orders",
         "all_words_must_match.left, all_words_must_match.bottom + 5, all_words_must_match.right, top + 25", ""},
        {search_field, "search_field", "10, 10, all_words_must_match.left - 5, top + 25", ""},
        {search_status, "search_status", "10, only_recent_orders.top, left + 300, top + 25", ""},
        {quick_picks, "quick_picks",
         "search_status.right + 5, search_status.top, only_recent_orders.left - 5, top + 25", ""},
        {table, "table", "0, search_status.bottom + 5, parent.width, parent.height", ""},
    });
    // Otherwise the table has no model, and so shows no rows, until show_result attaches one with
    // the first search result.
    if (update_while_loading)
        table.setModel(this);

    table_look.row_colour = [this](int row) {
        return list_cell_colours(displayed_rows[static_cast<std::size_t>(row)], false, 0, get_logo_corner_colour(),
                                 get_background_colour())
            .row;
    };
    const auto look = [this](int row, int column_id, bool selected) {
        // The index below is unsigned and unchecked, so an id outside the columns gets an empty
        // look here.
        if (column_id < 1 || column_id > list_column_count)
            return CellLook{};
        const auto& shown = displayed_rows[static_cast<std::size_t>(row)];
        // Columns count from 1: column 13 is described by list_columns()[12], while its text is
        // cells[13].
        const auto& column = list_columns()[static_cast<std::size_t>(column_id - 1)];
        const auto colours = list_cell_colours(shown, selected, column_id, get_logo_corner_colour(),
                                               get_background_colour());
        CellLook cell{juce::String::fromUTF8(shown.cells[static_cast<std::size_t>(column_id)].c_str()),
                      colours.text, justification_of(column.alignment)};
        cell.fill = colours.cell;
        return cell;
    };
    table_look.cell_look = [look](int row, int column_id) { return look(row, column_id, false); };
    table_look.selected_cell_look = [look](int row, int column_id) { return look(row, column_id, true); };
    // Registered before the stored states are set further down, so a toggle that changes then
    // already reaches buttonClicked and asks for a search run.
    all_words_must_match.addListener(this);
    only_recent_orders.addListener(this);
    search_field.on_key = [this](const juce::KeyPress& key) { return search_field_key(key); };

    auto& header = table.getHeader();
    for (const auto& column : list_columns())
    {
        int flags = juce::TableHeaderComponent::resizable | juce::TableHeaderComponent::sortable
                    | juce::TableHeaderComponent::appearsOnColumnMenu;
        // A column without this flag starts hidden but can still be switched on from the header's
        // menu.
        if (column.shown)
            flags |= juce::TableHeaderComponent::visible;
        // 30 is the least width a column can be dragged to; -1 sets no greatest width.
        header.addColumn(column.title, column.id, column_width, 30, -1, flags);
    }
    const auto headers = config->get_string("ListWndTableHeaders", "");
    stretch_when_room = headers.isEmpty();
    // The restore matches the stored layout to existing columns by id, so it has to follow the
    // loop that adds them.
    if (headers.isNotEmpty())
        header.restoreFromString(headers);

    search_field.setText(config->get_string("ListWndSearchTerms", ""), juce::dontSendNotification);
    // Descending by id is the order in which the loader delivers its rows, so the header's arrow
    // is right without a sort; sortOrderChanged ignores requests while loading.
    header.setSortColumnId(1, false);
    all_words_must_match.setToggleState(config->get_bool(key::ListAllSearchTermsMustMatch, true),
                                        juce::sendNotification);
    only_recent_orders.setToggleState(config->get_bool(key::ListOnlyRecentOrders, true), juce::sendNotification);
    // A first copy before the worker starts, so that its first search does not see empty input for
    // up to one timer period.
    publish_search_input();
    input_publisher = std::make_unique<InputPublisher>(*this);
    input_publisher->startTimer(input_publish_period);

    // The worker reads this set without a lock, so it must be complete before the thread starts.
    open_ids = documents.get_open_order_ids();
    worker = std::thread([this] { read_from_database(); });

    // The first title interval; timerCallback lengthens it once the list has loaded.
    startTimer(500);
    focus_search_field();
}

bool KV::ListComponent::search_field_key(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::downKey)
    {
        // A row that is already selected stays so, and the user returns to the same place.
        if (table.getNumRows() > 0 && table.getSelectedRow() < 0)
            table.selectRow(0);
        FocusOwner::move_to(table, "Down in the list's search field goes on to its rows");
        return true;
    }
    // Outside a document window there is nothing to close, and Escape goes on to the field's own
    // handling.
    if (key == juce::KeyPress::escapeKey)
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        {
            // The window and this field go with it.
            window->closeButtonPressed();
            return true;
        }
    return false;
}

void KV::ListComponent::resized()
{
    if (!stretch_when_room)
        return;
    // Without a stored layout the columns stretch over the table's width where it has room for each
    // at its first width; else they keep their widths and the table scrolls sideways: squeezed to
    // their least width, no border could be dragged and no column auto-sized.
    auto& header = table.getHeader();
    int first_widths = 0;
    // Only visible columns count. With 12 of them the sum is 1200: a table 1000 wide scrolls
    // sideways, one 1300 wide stretches its columns.
    for (int i = 0; i < header.getNumColumns(true); ++i)
        first_widths += column_width;
    // The table is as wide as the component (its place follows once this returns), less its scroll bar.
    header.setStretchToFitActive(first_widths <= getWidth() - table.getViewport()->getScrollBarThickness());
}

int KV::ListComponent::getColumnAutoSizeWidth(int column_id)
{
    return table_look.auto_size_width(column_id);
}

void KV::ListComponent::focus_search_field()
{
    search_field.showEditor();
    // Without an open editor the focus stays where it is.
    if (search_field.getCurrentTextEditor() != nullptr)
        FocusOwner::move_to(search_field, "the list's search field is open");
}

KV::ListComponent::~ListComponent()
{
    KV_LOG_INFO << "list window is closing";
    // Comes first: from here the worker's loops end at their next test, and its cancelled
    // statement counts as closing rather than as a failure.
    shutting_down = true;
    {
        // A statement that waits (on a locked table, say) would hold the window until it ends.
        std::lock_guard<std::mutex> lock(loading_connection_mutex);
        // The loader clears this pointer under the same mutex before its connection goes, so
        // holding the lock keeps the connection alive through the cancel.
        if (loading_connection != nullptr)
        {
            // An exception that left the destructor would end the program. When the cancel fails,
            // the join below merely waits until the statement ends by itself.
            try
            {
                loading_connection->cancel_query();
                KV_LOG_DEBUG << "list window cancelled the loader's statement";
            }
            catch (const std::exception& e)
            {
                KV_LOG_WARNING << "list window could not cancel the loader's statement: " << e.what();
            }
        }
    }
    // displayed_rows is destroyed before table, being declared after it, so the table must stop
    // asking this model for rows.
    table.setModel(nullptr);

    // A table that was never laid out holds squeezed widths that say nothing of what the user chose.
    if (table.getWidth() > 0)
        config->set_string("ListWndTableHeaders", table.getHeader().toString());
    config->set_bool(key::ListAllSearchTermsMustMatch, all_words_must_match.getToggleState());
    config->set_bool(key::ListOnlyRecentOrders, only_recent_orders.getToggleState());
    // With true the text still being typed in an open editor is stored too.
    config->set_string("ListWndSearchTerms", search_field.getText(true));

    // Its callback reads the field and the toggles, so it ends before they go.
    input_publisher.reset();
    // The timer may have stopped itself already, as it does after a failed load.
    if (isTimerRunning())
    {
        KV_LOG_DEBUG << "list window timer is stopping";
        stopTimer();
        KV_LOG_DEBUG << "list window timer has stopped";
    }
    else
    {
        KV_LOG_DEBUG << "list window timer is not running";
    }

    if (worker.joinable())
    {
        KV_LOG_DEBUG << "list window thread is joinable";
        // Needed before the members go, since the worker uses them until it returns. This blocks
        // the message thread without a deadlock because the worker only posts to it and does not
        // wait for an answer.
        worker.join();
        KV_LOG_DEBUG << "list window thread has joined";
    }
    else
    {
        KV_LOG_DEBUG << "list window thread is not joinable";
    }
    all_words_must_match.removeListener(this);
    only_recent_orders.removeListener(this);
    KV_LOG_INFO << "list window has closed -- destructor has finished";
}

int KV::ListComponent::getNumRows()
{
    if (shutting_down)
    {
        KV_LOG_DEBUG << "list window should be shutting down, returning 0 rows from getNumRows()";
        return 0;
    }
    if (table.getModel() == nullptr)
    {
        KV_LOG_DEBUG << "list window model is not set, returning 0 rows from getNumRows()";
        return 0;
    }
    return static_cast<int>(displayed_rows.size());
}

void KV::ListComponent::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look.paint_row(g, row, width, height, selected);
}

void KV::ListComponent::paintCell(juce::Graphics& g, int row, int column_id, int width, int height, bool selected)
{
    table_look.paint_cell(g, row, column_id, width, height, selected);
}

void KV::ListComponent::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    returnKeyPressed(row);
}

void KV::ListComponent::returnKeyPressed(int row)
{
    // The table may pass -1 when no row is selected.
    if (loading || row < 0 || row >= static_cast<int>(displayed_rows.size()))
        return;
    const auto& shown = displayed_rows[static_cast<std::size_t>(row)];
    // Copied out before the order opens: once the rows have been replaced, the reference `shown`
    // may dangle, so what follows uses only the index and this id.
    const auto id = static_cast<std::uint64_t>(juce::String(shown.cells[1]).getLargeIntValue());
    if (!documents.is_order_open(id))
        documents.open_order(id, get_order_colour(id));
    // Opening may have run a message loop (a box of the order editor) that replaced the rows.
    if (row < static_cast<int>(displayed_rows.size())
        && std::as_const(displayed_rows)[static_cast<std::size_t>(row)].cells[1] == std::to_string(id))
    {
        // Asked anew instead of set to true, because the order may not have opened or may have
        // been closed again meanwhile.
        displayed_rows[static_cast<std::size_t>(row)].is_open = documents.is_order_open(id);
        table.repaintRow(row);
    }
}

void KV::ListComponent::sortOrderChanged(int column_id, bool forwards)
{
    // Batches still being appended would break the order at once.
    if (loading)
        return;
    sort_list_rows(displayed_rows, column_id, forwards);
    // The selection is kept by row number and would now mark other orders.
    table.deselectAllRows();
    table.updateContent();
    table.repaint();
}

void KV::ListComponent::buttonClicked(juce::Button*)
{
    std::lock_guard<std::mutex> lock(input_mutex);
    search_input.all_terms = all_words_must_match.getToggleState();
    search_input.only_recent = only_recent_orders.getToggleState();
    // Raised under the same lock as the toggles, so a worker that sees the request also sees the
    // states it was made for. The periodic copy does not raise it.
    search_rerun = true;
}

void KV::ListComponent::publish_search_input()
{
    // Read and converted ahead of the lock, which keeps the time the worker may have to wait
    // short.
    const auto text = search_field.getText(true).toStdString();
    std::lock_guard<std::mutex> lock(input_mutex);
    search_input.text = text;
    search_input.all_terms = all_words_must_match.getToggleState();
    search_input.only_recent = only_recent_orders.getToggleState();
}

std::string KV::ListComponent::get_status_prefix() const
{
    // Called by the worker, which alone may read loaded_rows. The space separates the prefix from
    // the status that follows it.
    if (load_failed)
        return list_failed_status(loaded_rows.size(), total) + " ";
    return list_skipped_prefix(skipped);
}

KV::ListSearchInput KV::ListComponent::read_search_input(bool& rerun)
{
    std::lock_guard<std::mutex> lock(input_mutex);
    rerun = search_rerun;
    // Taken and cleared under one lock, so no click is lost between the two steps; several clicks
    // before a read make one rerun.
    search_rerun = false;
    return search_input;
}

void KV::ListComponent::timerCallback()
{
    if (shutting_down)
    {
        KV_LOG_DEBUG << "list window timer is ending";
        stopTimer();
        return;
    }
    if (!loading)
    {
        // After a failed load the title keeps claiming no finished list.
        if (load_failed)
        {
            stopTimer();
            return;
        }
        const auto age = Vtl::approximateTime(creation_time);
        set_title("List Orders - last updated " + juce::String(age));
        // The interval grows by 750 from 500: 1250, 2000 and so on up to 60500, where it stays, so
        // an old list updates its title about once a minute.
        const int period = getTimerInterval();
        if (period < 60000)
        {
            startTimer(period + 750);
            KV_LOG_DEBUG << "list window was last updated " << age << " (new frequency is " << period + 750
                         << " milliseconds)";
        }
        return;
    }
    // Posted batches extend displayed_rows without telling the table. Comparing the counts here
    // refreshes it at most once a tick, however many batches came in.
    if (update_while_loading && displayed_rows.size() != shown_row_count)
    {
        shown_row_count = displayed_rows.size();
        table.updateContent();
        table.repaint();
    }
}

void KV::ListComponent::post(std::function<void(ListComponent&)> action)
{
    juce::MessageManager::callAsync([weak = self, action = std::move(action)] {
        // The list is destroyed on this same thread, so it cannot go between this test and the
        // call.
        if (auto* list = weak.getComponent())
            action(*list);
    });
}

void KV::ListComponent::set_title(const juce::String& text)
{
    title = text;
    if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
        window->setName(text);
}

void KV::ListComponent::post_status(const std::string& text)
{
    post([text](ListComponent& list) { list.search_status.setText(juce::String::fromUTF8(text.c_str()),
                                                                   juce::dontSendNotification); });
}

void KV::ListComponent::post_table_enabled(bool enabled)
{
    post([enabled](ListComponent& list) { list.table.setEnabled(enabled); });
}

void KV::ListComponent::post_result(std::vector<ListRow> rows, bool sort_by_matches)
{
    // std::function needs a copyable closure; sharing the rows lets copies of it stay cheap and
    // the one call move them out.
    auto shared = std::make_shared<std::vector<ListRow>>(std::move(rows));
    post([shared, sort_by_matches](ListComponent& list) { list.show_result(std::move(*shared), sort_by_matches); });
}

void KV::ListComponent::show_result(std::vector<ListRow> rows, bool sort_by_matches)
{
    // Detached while the rows change, so the table cannot ask for an index of the old list.
    // Attaching it again below also serves the first result, when there may have been no model
    // yet.
    table.setModel(nullptr);
    displayed_rows = std::move(rows);
    table.setModel(this);
    if (sort_by_matches)
    {
        // Column 40 compares as a number, so descending puts 12 ahead of 9, which a comparison by
        // bytes would not.
        sort_list_rows(displayed_rows, 40, false);
        // Moves the header's arrow to match. A sort that it asks for in turn finds the rows in
        // order and, being stable, leaves them so.
        table.getHeader().setSortColumnId(40, false);
    }
    table.setEnabled(true);
    table.updateContent();
    table.repaint();
}
