/*
 * Finds an order by its number: it describes the order while the user types and opens it on
 * Return. A keystroke merely stamps last_change; timerCallback polls, and once typing has paused
 * it queries the database and records the work in last_handled. Return skips that wait and goes
 * straight to open_order, which shows an open document or adds a new editor, and then the modal
 * parent is closed.
 */
#include "FindComponent.h"

#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "DocumentArea.h"
#include "OpenOrder.h"
#include "OrderComponent.h"
#include "OrderStatements.h"
#include "VtlText.h"

#include <limits>

namespace
{
    juce::int64 now()
    {
        return juce::Time::currentTimeMillis();
    }

    bool only_digits(const std::string& text)
    {
        // Rejects empty text, signs and blanks. timerCallback puts the text directly into a LIKE
        // pattern, so this test also keeps quotes and wildcards out of the SQL.
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    }
}

KV::FindComponent::FindComponent()
{
    orderid.setComponentID("orderid");
    description.setComponentID("description");
    addAndMakeVisible(orderid);
    addAndMakeVisible(description);
    juce::RelativeRectangle("10, 10, parent.width - 10, top + 20").applyToComponent(orderid);
    juce::RelativeRectangle("10, orderid.bottom + 5, parent.width - 10, parent.bottom - 25")
        .applyToComponent(description);
    description.setColour(juce::Label::outlineColourId, juce::Colour(0xFF000000u));

    if (database_access != nullptr)
    {
        // An aggregate without GROUP BY gives one row even with no orders; both values are then
        // NULL, and min_id and max_id keep their initial values.
        const auto row = database_access->exec1("SELECT min(id), max(id) FROM kelvane.orders", "")[0];
        if (!row["min"].is_null() && !row["max"].is_null())
        {
            min_id = row["min"].as<long long>();
            max_id = row["max"].as<long long>();
        }
    }

    orderid.setSelectAllWhenFocused(true);
    orderid.setWantsKeyboardFocus(true);
    orderid.addListener(this);
    last_change = now();
    // Being below last_change, this makes an early tick handle the still empty field and show the
    // range of order numbers.
    last_handled = 0;

    setSize(320, 80);
    startTimer(250);
}

KV::FindComponent::~FindComponent()
{
    stopTimer();
    orderid.removeListener(this);
}

void KV::FindComponent::textEditorTextChanged(juce::TextEditor&)
{
    last_change = now();
}

void KV::FindComponent::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    end_modal_parent();
}

void KV::FindComponent::textEditorReturnKeyPressed(juce::TextEditor&)
{
    std::uint64_t id = 0;
    // A text that is no order number, or an order that is not found, leaves the dialog open for
    // another try.
    if (parse_order_number(orderid.getText().toStdString(), id) && open_order(id))
        end_modal_parent();
}

void KV::FindComponent::end_modal_parent()
{
    if (auto* parent = getParentComponent())
        parent->exitModalState(0);
}

void KV::FindComponent::timerCallback()
{
    const auto time = now();
    // Waits for a pause and handles a change once. With last_change at 1000, a tick at 1250 still
    // returns and one at 1251 goes on; later ticks return until the next keystroke.
    if (last_change + 250 >= time || last_handled >= last_change)
        return;
    // The connection takes one transaction at a time: while a save holds one open (a box inside it
    // runs this timer), the text waits for a later tick.
    if (database_access == nullptr || database_access->has_open_transaction())
        return;
    // Stamped before the queries, so one that throws is not run again at every tick.
    last_handled = time;

    const std::string text = orderid.getText().toStdString();
    if (!only_digits(text))
    {
        description.set_default_text(find_range_text(min_id, max_id));
        description.removeColour(juce::Label::backgroundColourId);
        description.removeColour(juce::Label::outlineColourId);
        return;
    }

    std::uint64_t id = 0;
    pqxx::result rows;
    // A number no order id can have is not looked up.
    if (parse_order_number(text, id))
        rows = database_access->exec(
            "SELECT EXTRACT(EPOCH FROM last_updated)::INTEGER AS last_updated, lock_username, status, EXTRACT(EPOCH "
            "FROM status_changed)::INTEGER AS status_changed FROM kelvane.orders WHERE id="
                + std::to_string(id),
            "");
    if (!rows.empty())
    {
        const auto row = rows[0];
        // Declared outside the if because find_description gets its address; a null pointer stands
        // for an order that is not locked.
        std::string lock_user;
        const bool locked = !row["lock_username"].is_null();
        if (locked)
            lock_user = row["lock_username"].c_str();
        const auto described = find_description(text, row["last_updated"].as<std::int64_t>(0), row["status"].c_str(),
                                                 row["status_changed"].as<std::int64_t>(0),
                                                 locked ? &lock_user : nullptr,
                                                 [](std::int64_t t) { return Vtl::approximateTime(t); });
        description.set_default_text(juce::String::fromUTF8(described.c_str()));
        description.setColour(juce::Label::backgroundColourId, get_order_colour(id));
        description.setColour(juce::Label::outlineColourId, juce::Colour(0xFF000000u));
        return;
    }

    description.set_default_text("Order #" + juce::String(text) + " not found.");
    description.removeColour(juce::Label::backgroundColourId);
    description.removeColour(juce::Label::outlineColourId);
    if (time - last_change < 5000)
    {
        // Puts the handled time before the change, so the next tick looks again and can pick up an
        // order saved meanwhile. This goes on until five seconds after the last keystroke.
        last_handled = last_change - 1;
        return;
    }
    // Then a shorter number is taken as the end of an id: with max_id 12345, "45" finds the most
    // recently updated order ending in 45.
    if (text.size() < std::to_string(max_id).size())
    {
        const auto found = database_access->exec("SELECT id FROM kelvane.orders WHERE id::TEXT LIKE '%" + text
                                                     + "' ORDER BY last_updated DESC LIMIT 1",
                                                 "");
        if (found.size() == 1)
        {
            // Sends the change message, so a later tick describes the order filled in.
            orderid.setText(found[0][0].c_str(), true);
            orderid.moveCaretToEnd();
        }
    }
}

bool KV::FindComponent::open_order(std::uint64_t order_id)
{
    // An id beyond the signed 64-bit range is refused before it reaches the query.
    if (order_id > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || database_access == nullptr)
        return false;
    bool found = true;
    tell_open_lost(order_id, [&] {
        if (database_access->exec("SELECT id FROM kelvane.orders WHERE id=" + id_or_null(order_id), "").empty())
        {
            found = false;
            return;
        }
        if (document_area == nullptr)
        {
            found = false;
            return;
        }
        // An order already open is brought up first, and room matters only for a new one. Both
        // cases leave found true, so the dialog closes.
        if (document_area->show_order_document(order_id) || !document_area->has_room_for_another())
            return;
        KV_LOG_TRACE << "opening KV id #" << order_id;
        auto editor = std::make_unique<OrderComponent>(order_id);
        // Taken before the move empties editor, and used only once the document area has accepted
        // the component.
        auto* opened = editor.get();
        if (document_area->add_order_document(std::move(editor), get_order_colour(order_id)))
            // The typing goes on in the order, not in the field that is about to close.
            opened->focus_shown_page();
    });
    return found;
}
