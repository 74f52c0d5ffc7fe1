/*
 * Shows the order history in a table whose rows are one query result, replaced whole on each
 * toggle click and each database notification. The row count, colours, cell texts and the opening
 * of an order all read `result` directly, so nothing else has to be kept in step with it. Drawing
 * is passed on to the TableLook, which reads back through two lambdas. The window holds the
 * component as a member and is itself a heap object that show_history_window makes and closing
 * deletes.
 */
#include "HistoryWnd.h"

#include <algorithm>

#include "ChatText.h"
#include "GroupFlow.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVXKeyboard.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "OpenOrder.h"
#include "WindowPlace.h"

KV::HistoryWnd* KV::history_wnd = nullptr;

namespace
{
    // NULL and 0 both come out as 0, so callers have one value to test for "no order".
    std::uint64_t order_id_of(const pqxx::row& row)
    {
        const auto field = row["orders_id"];
        return field.is_null() ? 0 : field.as<std::uint64_t>();
    }
}

KV::HistoryComponent::HistoryComponent(DatabaseAccess& db)
    : juce::Component("history component"), pqxx::notification_receiver(db, "order_history"), db(db)
{
    // In one line until the component is sized (resized).
    int x = 10;
    for (const auto& event : history_event_types)
    {
        auto toggle = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(event.c_str()));
        addAndMakeVisible(*toggle);
        // Ticked before the listener is added and without a notification: a click callback here
        // would run reload while table_look is still null.
        toggle->setToggleState(true, juce::dontSendNotification);
        toggle->setBounds(x, 10, toggle_width, toggle_height);
        x += toggle_width + 5;
        toggle->addListener(this);
        event_toggles.push_back(std::move(toggle));
    }

    addAndMakeVisible(table);
    table.setModel(this);

    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    auto& header = table.getHeader();
    // Ids run from 1 to 7 and cell_look subtracts 1 to find the result's column, so these names
    // must stand in the order of the query's columns: "Order ID" has id 3 and shows result column
    // 2.
    int id = 1;
    for (const char* name : {"Timestamp", "Event", "Order ID", "Customer", "P.O.", "Username", "Description"})
        header.addColumn(name, id++, 100, 30, -1, flags);
    table_look = std::make_unique<TableLook>(table, "HistoryTableHeaders",
                                             TableStyle{2, 2, false});
    // Both lambdas look at `result` when they are called, so a reload needs no new ones.
    table_look->row_colour = [this](int row) { return get_order_colour(order_id_of(result[row])); };
    table_look->cell_look = [this](int row, int column) {
        // Another id would index outside the seven columns.
        if (column < 1 || column > 7)
            return CellLook{};
        const std::string text = result[row][column - 1].c_str();
        return CellLook{juce::String::fromUTF8((column == 1 ? trim_timestamp(text) : text).c_str())};
    };

    // Inside a constructor the virtual call runs this class's reload, not an override's.
    reload();
}

KV::HistoryComponent::~HistoryComponent()
{
    for (auto& toggle : event_toggles)
        toggle->removeListener(this);
}

void KV::HistoryComponent::reload()
{
    KV_LOG_DEBUG << "HistoryComponent: reloading most recent order history";
    std::vector<std::string> events;
    // The button text doubles as the event name in the query, so a toggle cannot be relabelled
    // without changing what is found.
    for (const auto& toggle : event_toggles)
        if (toggle->getToggleState())
            events.push_back(toggle->getButtonText().toStdString());

    if (events.empty())
    {
        result = pqxx::result();
    }
    else
    {
        // A text that is no number of days is said once and the built-in days used.
        const int days = config->get_int(key::OrderHistoryInDays, 7);
        // The connection quotes the event names for the SQL text. If the statement throws,
        // `result` keeps the previous rows.
        result = db.exec(history_query(days, events, [this](const std::string& value) { return db.quote(value); }),
                         "");
    }
    // Makes the table ask getNumRows again, so it has to follow the new `result`.
    table.updateContent();
}

void KV::HistoryComponent::open_order(int row)
{
    // With 10 rows, 0 to 9 pass; -1 or a row that a reload has removed does nothing.
    if (row < 0 || row >= static_cast<int>(result.size()))
        return;
    const auto id = order_id_of(result[row]);
    if (id == 0)
        return;
    KV::open_order(id);
}

int KV::HistoryComponent::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::HistoryComponent::getNumRows()
{
    return static_cast<int>(result.size());
}

void KV::HistoryComponent::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

void KV::HistoryComponent::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    table_look->paint_cell(g, row, column, width, height);
}

void KV::HistoryComponent::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    open_order(row);
}

void KV::HistoryComponent::returnKeyPressed(int row)
{
    open_order(row);
}

void KV::HistoryComponent::buttonClicked(juce::Button*)
{
    reload();
}

void KV::HistoryComponent::resized()
{
    // One line of toggles 5 apart from (10, 10), the table 15 below it; toggles that do not fit the
    // width go on in further lines, the table below the last.
    const std::vector<int> widths(event_toggles.size(), toggle_width);
    const auto places = place_in_lines(widths, 10, getWidth() - 5, 5);
    for (std::size_t i = 0; i < places.size(); ++i)
        event_toggles[i]->setTopLeftPosition(places[i].x, 10 + places[i].line * (toggle_height + 5));
    // At least one line is assumed, so the table never starts above 35. Two lines move it to 35 +
    // 25 = 60.
    const int lines = std::max(1, line_count(places));
    table.setBounds(getLocalBounds().withTrimmedTop(35 + (lines - 1) * (toggle_height + 5)));
}

void KV::HistoryComponent::operator()(const std::string& payload, int backend_pid)
{
    KV_LOG_TRACE << "HistoryComponent: notification has been received from the database: payload=" << payload
                 << ", pid=" << backend_pid << ", channel=" << channel();
    reload();
}

KV::HistoryWnd::HistoryWnd()
    : juce::DialogWindow("History - " + get_title_and_version(), get_background_colour(), true, true),
      component(*database_access)
{
    // Not owned, because the component is a member: an owning window would delete it as well.
    setContentNonOwned(&component, false);
    setAlwaysOnTop(true);
    setResizable(true, true);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    setTitleBarButtonsRequired(juce::DocumentWindow::maximiseButton | juce::DocumentWindow::closeButton, false);
    restore_window_place(*this, "HistoryWnd", 800, 600);
    setIcon(get_logo_image());
    if (auto* peer = getPeer())
        peer->setIcon(get_logo_image());
}

KV::HistoryWnd::~HistoryWnd()
{
    // Only the window that the global names clears it.
    if (history_wnd == this)
        history_wnd = nullptr;
    store_window_place(*this, "HistoryWnd");
    // The member is destroyed before the base window, which must no longer refer to it by then.
    clearContentComponent();
}

void KV::HistoryWnd::closeButtonPressed()
{
    setVisible(false);
    // The window must have come from `new`, and no member may be touched after this, which is why
    // escapeKeyPressed returns a plain constant.
    delete this;
}

bool KV::HistoryWnd::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

void KV::show_history_window()
{
    // If the constructor throws, the pointer stays null and the next call tries again.
    if (history_wnd == nullptr)
        history_wnd = new HistoryWnd();
    history_wnd->setVisible(true);
    // The user asked for it: it comes back also when the user had minimised it.
    const StartedByTheUser started;
    history_wnd->toFront(true);
}
