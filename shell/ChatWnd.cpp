/*
 * Shows chat rows in a table above an input line, inside a window that is hidden and shown again
 * rather than rebuilt. A typed line goes through send into the database and comes back as a
 * notification, on which reload fetches the rows afresh. reload replaces result, the store that
 * painting, row counting and opening references all read. It also looks for a ChatWnd among its
 * parents to bring up and flash; without one it only refreshes the table. show_chat_window reaches
 * the window through the global chat_wnd, which the window's constructor sets and its destructor
 * clears.
 */
#include "ChatWnd.h"

#include "KVChildProcess.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookAndFeel.h"
#include "KVLookupCaches.h"
#include "KVPictures.h"
#include "KVUtilities.h"
#include "KVXKeyboard.h"
#include "OpenOrder.h"
#include "WindowFlash.h"
#include "WindowPlace.h"

KV::ChatWnd* KV::chat_wnd = nullptr;

namespace
{
    constexpr int column_time = 1;
    constexpr int column_user = 2;
    constexpr int column_message = 3;

    /// A chat window made when the main window holds none; deleted when the framework shuts down,
    /// before the program-wide connection goes.
    struct StandaloneChatWnd : juce::DeletedAtShutdown
    {
        KV::ChatWnd window;
    };
}

KV::ChatComponent::ChatComponent(DatabaseAccess& db)
    : juce::Component("chat component"),
      pqxx::notification_receiver(db, "chat"),
      db(db),
      username(get_user_and_host()),
      patterns(employees)
{
    // The IDs are what the relative rectangles refer to: the editor's top is "A.bottom + 5". In a
    // parent 200 pixels high the table ends at 165 and the editor runs from 170 to 195.
    table.setComponentID("A");
    editor.setComponentID("B");
    addAndMakeVisible(table);
    addAndMakeVisible(editor);
    juce::RelativeRectangle("0, 0\t\t\t, parent.width\t\t, parent.height - 35").applyToComponent(table);
    juce::RelativeRectangle("5, A.bottom + 5, parent.width - 5\t, parent.height - 5").applyToComponent(editor);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    editor.addListener(this);

    table.setHeaderHeight(20);
    table.setRowHeight(16);
    table.setModel(this);
    constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
    auto& header = table.getHeader();
    header.addColumn("Time", column_time, 100, 30, -1, flags);
    header.addColumn("User", column_user, 100, 30, -1, flags);
    header.addColumn("Message", column_message, 200, 30, -1, flags);
    // The messages paint their own cells: highlighted words take colours within a cell.
    TableStyle style;
    style.ruled = false;
    // Made after the columns are added, since the stored layout can only be applied to columns
    // that exist.
    table_look = std::make_unique<TableLook>(table, "ChatWndHeaders", style);

    // The component has no parent yet, so this first load fills the table without showing or
    // flashing a window.
    reload();
}

// table_look is declared after table and so is destroyed before it, while the table it was given
// still exists.
KV::ChatComponent::~ChatComponent() = default;

void KV::ChatComponent::reload()
{
    KV_LOG_DEBUG << "ChatComponent: reloading most recent chats";
    // Row count, selection and newest row are taken before result is replaced, because the
    // decisions below compare the old state with the new.
    const int previous_rows = static_cast<int>(result.size());
    const int selected = table.getSelectedRow();
    // A row is recognised by its time, user and message together. The two line breaks keep the
    // text from ever being empty, so the empty newest_before of an empty table matches no row.
    const auto row_text = [](const pqxx::row& row) {
        return std::string(row["ts"].c_str()) + '\n' + row["username"].c_str() + '\n' + row["message"].c_str();
    };
    const std::string newest_before = result.empty() ? std::string() : row_text(result[static_cast<int>(result.size()) - 1]);

    // A text that is no number of days is said once and the built-in days used.
    const int days = config->get_int(key::ChatHistoryInDays, 7);
    // If the statement fails, the assignment is not reached and the previous rows stay on show.
    result = db.exec(chat_query(days), "");

    // updateContent makes the table ask getNumRows again, so result must already hold the new
    // rows. The repaint covers a reload that changes texts but not the number of rows.
    table.updateContent();
    table.repaint();
    const int rows = static_cast<int>(result.size());
    if (rows > 0)
    {
        // With 10 rows before and row 9 selected, a reload to 12 rows selects row 11; a selection
        // on row 4 is left alone.
        if (selected < 0 || selected == previous_rows - 1)
            table.selectRow(rows - 1, false, true);
        table.scrollToEnsureRowIsOnscreen(rows - 1);
    }

    // Only a message the window has not shown yet calls the user: a reload after a renewed connection
    // that brings nothing new leaves the window as it is. A closed window comes back only for someone
    // else's: the user's own message, heard after the user closed the window on it, leaves it closed.
    auto* window = findParentComponentOfClass<ChatWnd>();
    // The flash below is for any new newest row, the user's own included, and also when the window
    // is already open.
    if (window != nullptr && rows > 0 && row_text(result[rows - 1]) != newest_before)
    {
        bool from_others = false;
        // Walks back from the newest row to the one that was newest before, stopping early at the
        // first row of another user. If row 9 was the newest and there are now 12 rows, it looks
        // at rows 11 and 10 at most.
        for (int i = rows - 1; i >= 0 && !from_others && row_text(result[i]) != newest_before; --i)
            from_others = result[i]["username"].c_str() != username;
        if (!window->isVisible() && from_others)
        {
            // Someone else's message: the keyboard stays with what the user is typing.
            const KeyboardStays keyboard_stays;
            window->setVisible(true);
            // Comes after setVisible, which creates the native window that minimising and
            // restoring act on.
            window->setMinimised(false);
        }
        flash_window(*window);
    }
}

void KV::ChatComponent::send()
{
    // The text has to be copied out before the line is cleared.
    const auto text = editor.getText().toStdString();
    editor.clear();
    KV_LOG_TRACE << "chat: " << text;
    // The connection does the quoting, so an apostrophe in a message stays part of the text
    // instead of ending the SQL string.
    db.exec(chat_insert(username, text, [this](const std::string& value) { return db.quote(value); }), "");
}

void KV::ChatComponent::open_references(int row)
{
    if (row < 0 || row >= static_cast<int>(result.size()))
        return;
    const std::string message = result[row]["message"].c_str();

    // The set removes repeats and sorts: references to 12, 7 and 12 open order 7, then order 12.
    std::set<std::uint64_t> ids;
    for (const auto& reference : patterns.order_references(message))
    {
        KV_LOG_TRACE << "found work order #" << reference.id << " in \"" << reference.match << "\": " << message;
        ids.insert(reference.id);
    }
    for (const auto id : ids)
    {
        // Each order is looked up before it is opened. A missing one only brings up a message box
        // that does not block, and the loop carries on with the next.
        if (db.exec("SELECT id FROM kelvane.orders WHERE id=" + id_or_null(id), "").empty())
        {
            show_message_box_async(BoxIcon::warning, "Cannot open order!",
                                   "Order #" + std::to_string(id) + " does not yet exist and cannot be opened.");
            continue;
        }
        KV_LOG_TRACE << "chat: opening KV id #" << id;
        open_order(id);
    }

    for (const auto& address : patterns.addresses(message))
    {
        KV_LOG_TRACE << "found url \"" << address << "\" in the following text: " << message;
        open_with_desktop(address);
    }
}

int KV::ChatComponent::getColumnAutoSizeWidth(int column_id)
{
    return table_look->auto_size_width(column_id);
}

int KV::ChatComponent::getNumRows()
{
    return static_cast<int>(result.size());
}

void KV::ChatComponent::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    table_look->paint_row(g, row, width, height, selected);
}

void KV::ChatComponent::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= static_cast<int>(result.size()) || column < column_time || column > column_message)
        return;

    // Column ids start at 1 and result fields at 0. This relies on chat_query selecting time, user
    // and message in that order, whereas reload and open_references read the fields by name.
    const std::string field = result[row][column - 1].c_str();
    juce::String text = juce::String::fromUTF8(field.c_str());
    juce::Colour colour = juce::Colours::black;
    const float default_height = juce::Font().getHeight();
    juce::Font font(juce::Font::getDefaultSansSerifFontName(), default_height, juce::Font::plain);
    if (column == column_time)
    {
        text = juce::String::fromUTF8(trim_timestamp(field).c_str());
        // The font is chosen before the text is shortened, because the fitting measures with it.
        // At a default height of 14 the time is drawn at 10.5.
        font = juce::Font(juce::Font::getDefaultMonospacedFontName(), default_height * 0.75f, juce::Font::plain);
    }
    else if (column == column_user)
    {
        colour = get_name_colour(field);
    }

    text = shorten_to_fit(text, static_cast<float>(width),
                          [&font](const juce::String& t) { return font.getStringWidthFloat(t); });

    juce::AttributedString shown;
    shown.setWordWrap(juce::AttributedString::none);
    shown.append(text, font, colour);
    shown.setJustification(juce::Justification::centredLeft);
    shown.setReadingDirection(juce::AttributedString::leftToRight);
    // The highlights are searched in the shortened text, since their positions must index the
    // characters really drawn. juce::Range takes an end, not a length: a mark at 5 of length 3
    // colours 5 up to, but not including, 8. The colours go on after append, as they apply to text
    // already there.
    if (column == column_message)
        for (const auto& mark : patterns.highlights(text))
            shown.setColour(juce::Range<int>(mark.start, mark.start + mark.length), mark.colour);

    // Leaves a margin of 2 pixels on each side: a cell of 100 by 16 has 96 by 12 for its text.
    shown.draw(g, juce::Rectangle<float>(2.0f, 2.0f, static_cast<float>(width - 4), static_cast<float>(height - 4)));
}

void KV::ChatComponent::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    open_references(row);
}

void KV::ChatComponent::returnKeyPressed(int row)
{
    open_references(row);
}

void KV::ChatComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    send();
}

void KV::ChatComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    editor.clear();
}

// The payload is only logged. What changed is found by reading the rows again, so the user's own
// messages arrive by this way too.
void KV::ChatComponent::operator()(const std::string& payload, int backend_pid)
{
    KV_LOG_TRACE << "Chat: notification has been received from the database: payload=" << payload
                 << ", pid=" << backend_pid << ", channel=" << channel();
    reload();
}

// database_access is dereferenced while the members are built, so the connection must exist before
// the window does. The component's first load is over before chat_wnd is set.
KV::ChatWnd::ChatWnd()
    : juce::DialogWindow("Chat - " + get_title_and_version(), get_background_colour(), true, false),
      component(*database_access)
{
    chat_wnd = this;
    // Non-owned because the component is a member; the window must not delete it. The false keeps
    // the window from taking its size from the content.
    setContentNonOwned(&component, false);
    setAlwaysOnTop(true);
    setResizable(true, true);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::maximiseButton
                                   | juce::DocumentWindow::closeButton,
                               false);
    restore_window_place(*this, "ChatWnd", 500, 200);
    setIcon(get_logo_image());
}

void KV::ChatWnd::setVisible(bool should_be_visible)
{
    // Hidden but still on the desktop means it was shown earlier and then closed. On the very
    // first showing this block is skipped and only the next one runs.
    if (should_be_visible && !isVisible() && isOnDesktop())
    {
        // A window manager places a hidden window that is shown again by its own rules, wherever it
        // was left; a new native window at the stored place comes up as it did the first time.
        removeFromDesktop();
        restore_window_place(*this, "ChatWnd", 500, 200);
    }
    // Reached on the first showing and after the removal above. The icon is set again because it
    // belongs to the native window, which is new in both cases.
    if (should_be_visible && !isOnDesktop())
    {
        addToDesktop();
        if (auto* peer = getPeer())
            peer->setIcon(get_logo_image());
    }
    juce::DialogWindow::setVisible(should_be_visible);
}

// The content is detached here because members are destroyed before the base class: otherwise the
// window would still refer to a component that is gone.
KV::ChatWnd::~ChatWnd()
{
    chat_wnd = nullptr;
    if (isVisible() && !isMinimised())
        store_window_place(*this, "ChatWnd");
    clearContentComponent();
}

void KV::ChatWnd::closeButtonPressed()
{
    // The place is stored before hiding, as the test needs a visible window. A later destruction
    // of the hidden window then leaves the stored place as it is.
    if (isVisible() && !isMinimised())
        store_window_place(*this, "ChatWnd");
    setVisible(false);
}

bool KV::ChatWnd::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

void KV::ChatWnd::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();
    if (isActiveWindow())
        stop_flashing_window(*this);
}

void KV::show_chat_window()
{
    // The pointer from new is not kept: the ChatWnd inside sets chat_wnd, and
    // juce::DeletedAtShutdown takes care of the deletion.
    if (chat_wnd == nullptr)
        new StandaloneChatWnd();
    chat_wnd->setVisible(true);
    // The user opened it: it comes in front with the keyboard, and the message is typed at once.
    bring_to_front(*chat_wnd, true);
    // Comes last because a component can take the keyboard focus only once it is showing on
    // screen.
    FocusOwner::move_to(chat_wnd->get_component().get_editor(), "the chat window is open");
}
