/*
 * Lets the user clone the open order and put it into, or take it out of, a group of orders that
 * ship together. Each click runs its own write through the editor instead of waiting for the
 * order's save, and the tab is then usually read anew from the database. A group is the set of
 * order_links rows with the same link number: an order outside a group gets the number field and
 * the link button, an order inside one gets a button per member. The ids behind these buttons lie
 * in a parallel vector, so both vectors must be filled and cleared together.
 */
#include "OrderTab.h"

#include <optional>

#include "FindComponent.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVLogging.h"
#include "KVReport.h"
#include "KVUtilities.h"
#include "OrderBubble.h"
#include "OrderComponent.h"
#include "OrderTabStatements.h"
#include "PlaceChildren.h"
#include "VtlException.h"

namespace
{
    /// The top of the first member button: the linked caption's bottom edge plus 5.
    constexpr int first_member_top = 165;
}

KV::OrderTab::OrderTab(OrderComponent& owner)
    : BaseTab(owner, "order"),
      clone_button("Clone order"),
      clone_and_ship_button("Clone order and ship together"),
      link_button("Link orders"),
      editor(owner)
{
    // Each text gives left, top, right and bottom, the last two relative to the first two: "10,
    // 45, left + 250, top + 30" is 250 wide and 30 high at (10, 45).
    place_children(canvas, {
        {note, "note", "300, 40, left + 200, top + 100", nullptr},
        {invoice_number_caption, "invoice_number_caption", "10, 10, left + 120, top + 20", nullptr},
        {invoice_number, "invoice_number", "130, 10, left + 130, top + 20",
         "A unique invoice number is created once an order's status changes from 'quote'."},
        {clone_button, "clone_button", "10, 45, left + 250, top + 30",
         "Copy some of the basic information from an order to create a new similar order. This does not copy "
         "individual doors, drawers, etc."},
        {clone_and_ship_button, "clone_and_ship_button", "10, 85, left + 250, top + 30",
         "Same as 'clone', but also marks the orders as being related so they ship together."},
        {linked_caption, "linked_caption", "10, 140, left + 250, top + 20", nullptr},
        {order_number, "order_number", "10, 165, left + 80, top + 25",
         "Enter the order number to which this order should be linked. This is used to indicate that orders will "
         "ship together."},
        {link_button, "link_button", "95, 165, left + 165, top + 25",
         "Once an existing order number has been entered, click here to link the two orders together."},
    });

    note.set_outline(true);
    note.set_default_text("The actions available on this tab, such as cloning, linking, and unlinking, take effect "
                          "immediately, not when the order is saved.");
    note.setEnabled(false);
    invoice_number_caption.set_default_text("Invoice number:");
    invoice_number.set_outline(true);
    invoice_number.setJustificationType(juce::Justification::centred);
    invoice_number.set_default_text({});
    linked_caption.set_default_text("Linked orders shipping together:");
    // The controls start hidden or disabled because no order is loaded yet; load_order turns on
    // those that fit the order.
    linked_caption.setVisible(false);
    order_number.set_default_text({});
    order_number.setVisible(false);
    order_number.setEnabled(false);
    link_button.setVisible(false);
    link_button.setEnabled(false);
    clone_button.setEnabled(false);
    clone_and_ship_button.setEnabled(false);

    for (auto* button : {&clone_button, &clone_and_ship_button, &link_button})
        button->addListener(this);
    order_number.addListener(this);
    canvas.setBounds(0, 0, 510, 195);
}

KV::OrderTab::~OrderTab()
{
    // The member buttons have to leave the canvas and drop this listener while both still exist,
    // so they go before the rest is taken down.
    delete_member_buttons();
    order_number.removeListener(this);
    for (auto* button : {&clone_button, &clone_and_ship_button, &link_button})
        button->removeListener(this);
}

// Both vectors are emptied together, since member_order_id pairs them by index. Clearing the first
// one destroys the buttons, so a pointer to a member button is invalid afterwards.
void KV::OrderTab::delete_member_buttons()
{
    for (auto& button : member_buttons)
    {
        button->removeListener(this);
        canvas.removeChildComponent(button.get());
    }
    member_buttons.clear();
    member_ids.clear();
}

// Finds the order a clicked button stands for by comparing addresses. 0 means that it is no member
// button, which is how handle_click tells the fixed buttons from the others.
std::uint64_t KV::OrderTab::member_order_id(const juce::Button* button) const
{
    for (std::size_t i = 0; i < member_buttons.size(); ++i)
        if (member_buttons[i].get() == button)
            return member_ids[i];
    return 0;
}

// The argument is unused: the id comes from the editor. The tab is rebuilt from the tables on each
// call, so handle_click can use this as its refresh after a write.
void KV::OrderTab::load_order(std::uint64_t)
{
    const std::uint64_t id = editor.get_order_id();
    set_needs_attention(false);

    const auto& row = editor.order_ids.orders_row;
    // Without a loaded row, or with NULL in the column, the field is shown empty.
    const bool has_number = !row.empty() && !row[0]["invoice_number"].is_null();
    invoice_number.set_default_text(has_number ? juce::String(row[0]["invoice_number"].c_str()) : juce::String());

    clone_button.setEnabled(id != 0);
    clone_and_ship_button.setEnabled(id != 0);
    linked_caption.setVisible(id != 0);

    // The old buttons go first, or a second load would add its members to those of the first.
    delete_member_buttons();
    const auto links = KV::program_database().exec("SELECT link FROM kelvane.order_links WHERE orders_id=" + id_or_null(id), "");
    // The link button stays disabled until check_link_order_number has found the typed order in
    // the database.
    link_button.setEnabled(false);
    if (links.empty())
    {
        link_button.setVisible(true);
        order_number.setEnabled(true);
        order_number.setVisible(true);
        order_number.set_default_text({});
        // The field and the button end at 190 (165 + 25), so 195 leaves 5 below them. Setting it
        // here also shrinks the canvas after an unlink has removed a longer member list.
        canvas.setBounds(0, 0, 510, 195);
        return;
    }

    link_button.setVisible(false);
    order_number.setEnabled(false);
    order_number.setVisible(false);
    const std::string link = links[0]["link"].c_str();
    // The group includes the open order itself, whose button becomes the unlink button below.
    const auto group = KV::program_database().exec("SELECT * FROM kelvane.order_links WHERE link=" + link + " ORDER BY orders_id", "");
    const std::string own = std::to_string(id);
    int y = first_member_top;
    for (const auto& member : group)
    {
        const std::string member_id = member["orders_id"].c_str();
        KV_LOG_TRACE << id << ": order is linked to " << member_id;
        auto button = std::make_unique<juce::TextButton>(member_id);
        if (member_id == own)
        {
            button->setButtonText("unlink " + juce::String(member_id));
            button->setTooltip("Click to remove this order from the other 'linked' orders.");
        }
        else
            button->setTooltip("Click to open order #" + juce::String(member_id) + ".");
        canvas.addAndMakeVisible(*button);
        button->setBounds(30, y, 150, 25);
        button->addListener(this);
        // Each row takes 30: three members lie at 165, 195 and 225, and y ends at 255, the canvas
        // height, 5 below the last button.
        y += 30;
        // The vector owns the button, the canvas only refers to it. The id must be pushed in the
        // same pass to keep the indexes equal.
        member_buttons.push_back(std::move(button));
        member_ids.push_back(member["orders_id"].as<std::uint64_t>());
    }
    canvas.setBounds(0, 0, 510, y);
}

// Runs while the user types and enables the link button only for a number that is_link_candidate
// accepts and that has an order row. The early return leaves the button in its previous state.
void KV::OrderTab::check_link_order_number()
{
    std::uint64_t number = 0;
    bool enable = false;
    if (is_link_candidate(order_number.get_shown_text().toStdString(), editor.get_order_id(), number))
    {
        // A check typed while a save of this connection waits in a box comes again at the next keystroke.
        if (database_access == nullptr || database_access->has_open_transaction())
            return;
        enable = database_access->exec("SELECT id FROM kelvane.orders WHERE id=" + id_or_null(number), "").size() == 1;
    }
    link_button.setEnabled(enable);
}

void KV::OrderTab::labelTextChanged(juce::Label* label)
{
    if (label == &order_number)
        check_link_order_number();
}

// While a label is edited, the typing goes to a TextEditor that JUCE creates anew for each edit,
// so the listener is added every time. labelTextChanged alone would report the number only when
// the edit is finished.
void KV::OrderTab::editorShown(juce::Label* label, juce::TextEditor& text_editor)
{
    if (label == &order_number)
        text_editor.addListener(this);
}

void KV::OrderTab::textEditorTextChanged(juce::TextEditor&)
{
    check_link_order_number();
}

void KV::OrderTab::buttonClicked(juce::Button* button)
{
    try
    {
        handle_click(button);
    }
    catch (...)
    {
        rethrow_reported("KV::OrderTab::buttonClicked", __FILE__, __LINE__);
    }
}

// The branches check may_write before they write, and a refused or failed clone returns without a
// refresh. The clone's bubble appears before the linking, which is a second write because it needs
// the id that the first one produced.
void KV::OrderTab::handle_click(juce::Button* button)
{
    const std::uint64_t id = editor.get_order_id();
    // Read before the reload below deletes the member buttons, the clicked one among them.
    const std::uint64_t member = member_order_id(button);

    if (button == &clone_button || button == &clone_and_ship_button)
    {
        if (!editor.may_write(OrderWrite::change))
            return;
        const std::uint64_t clone_id = clone_order();
        if (clone_id == 0)
            return;
        show_order_bubble(*button, juce::String(cloned_bubble_text(clone_id)), 10000);
        if (button == &clone_and_ship_button)
            ship_together(clone_id);
    }
    else if (button == &link_button)
    {
        std::uint64_t other = 0;
        // The number is parsed again because the click needs its value, not just the enabled
        // button. may_write comes second, so an unusable number never leads to a lock check.
        if (is_link_candidate(order_number.get_shown_text().toStdString(), id, other) && editor.may_write(OrderWrite::change))
            link_to(other);
    }
    else if (member != 0 && member == id)
        unlink(*button);

    // A member button of another order opens that order; every other click shows the tab afresh.
    if (member != 0 && member != id && FindComponent::open_order(member))
        return;
    // This has to stay the last step: after an unlink click, `button` points to one of the buttons
    // deleted by the reload.
    load_order(id);
}

// Returns the new order's id, or 0 when the insert did not get that far. The copied values come
// from the row the editor holds, not from a fresh query.
std::uint64_t KV::OrderTab::clone_order()
{
    const std::uint64_t id = editor.get_order_id();
    KV_LOG_INFO << std::string(49, '*');
    KV_LOG_INFO << id << ": cloning order";

    std::uint64_t clone_id = 0;
    // clone_id is captured by reference and read right after this call, so the function relies on
    // the lambda having run by then.
    editor.write_at_once("clone order", [&](DBT& transaction) {
        const Quote quote = [&transaction](const std::string& text) { return transaction.quote(text); };
        const auto& ids = editor.order_ids;
        // The insert comes first because its returned id is the target of the statements that
        // follow.
        clone_id = transaction.exec1(clone_insert_statement(ids, quote), "")[0]["id"].as<std::uint64_t>();

        const bool has_row = !ids.orders_row.empty();
        std::string comments;
        const bool has_comments = has_row && !ids.orders_row[0]["comments"].is_null();
        if (has_comments)
            comments = ids.orders_row[0]["comments"].c_str();
        // The comments are written even when the source has none. A null pointer tells
        // clone_comments that the column was NULL, which an empty text would hide.
        transaction.exec(
            set_column_statement("comments", clone_comments(id, has_comments ? &comments : nullptr), clone_id, quote),
            "");
        // A column that is NULL in the source is skipped and keeps what the insert gave it.
        for (const auto& column : cloned_text_columns())
            if (has_row && !ids.orders_row[0][column].is_null())
                transaction.exec(set_column_statement(column, ids.orders_row[0][column].c_str(), clone_id, quote), "");

        // The clone gets two events and the source one, in the same transaction as the insert, so
        // that a rollback takes the order and its history away together.
        editor.history_tab.add_history_event(transaction, "created", "order created", clone_id);
        editor.history_tab.add_history_event(transaction, "cloned", cloned_from_text(id), clone_id);
        editor.history_tab.add_history_event(transaction, "cloned", cloned_to_text(clone_id), id);
    });
    if (clone_id != 0)
        KV_LOG_INFO << id << ": order has been cloned to #" << clone_id;
    return clone_id;
}

namespace
{
    /// The link group of order `id`, when it is in one.
    std::optional<std::int64_t> link_of(KV::DBT& transaction, std::uint64_t id)
    {
        const auto rows = transaction.exec("SELECT link FROM kelvane.order_links WHERE orders_id=" + KV::id_or_null(id), "");
        if (rows.empty())
            return std::nullopt;
        return rows[0]["link"].as<std::int64_t>();
    }
}

// Puts both orders into one group and returns whether a row was written. The callers record
// history only on true, so linking two orders that already ship together leaves no events.
bool KV::OrderTab::join_link_groups(DBT& transaction, std::uint64_t id, std::uint64_t other_id)
{
    const auto own_link = link_of(transaction, id);
    const auto other_link = link_of(transaction, other_id);
    switch (link_join(own_link, other_link))
    {
    case LinkJoin::new_group:
    {
        // A sequence gives each caller a different number, even when two programs link at the same
        // moment, and does not take it back on a rollback; gaps in the link numbers are normal.
        const auto link = transaction.exec1("SELECT NEXTVAL('kelvane.links') AS link", "")[0]["link"].as<std::int64_t>();
        transaction.exec(link_insert_statement(link, {id, other_id}), "");
        return true;
    }
    case LinkJoin::own_joins_other:
        // Reading *other_link relies on link_join choosing this case only when the other order has
        // a link. The cases below depend on it in the same way.
        transaction.exec(link_insert_statement(*other_link, {id}), "");
        return true;
    case LinkJoin::other_joins_own:
        transaction.exec(link_insert_statement(*own_link, {other_id}), "");
        return true;
    case LinkJoin::own_moves_to_other:
        // Only this order's row moves: with own link 5 and other link 8 it gets 8, while the
        // remaining members of group 5 stay linked to each other.
        transaction.exec("UPDATE kelvane.order_links SET link=" + std::to_string(*other_link)
                             + " WHERE orders_id=" + id_or_null(id),
                         "");
        return true;
    case LinkJoin::already_linked:
        KV_LOG_INFO << id << ": order #" << other_id << " is already linked with this order";
        return false;
    }
    return false;
}

void KV::OrderTab::ship_together(std::uint64_t clone_id)
{
    const std::uint64_t id = editor.get_order_id();
    // The list names the order that this write touches besides the open one. Both orders get an
    // event, each naming the other.
    editor.write_at_once("link order", {clone_id}, [this, id, clone_id](DBT& transaction) {
        if (!join_link_groups(transaction, id, clone_id))
            return;
        editor.history_tab.add_history_event(transaction, "linked", linked_to_text(clone_id), id);
        editor.history_tab.add_history_event(transaction, "linked", linked_to_text(id), clone_id);
    });
}

void KV::OrderTab::link_to(std::uint64_t other_id)
{
    const std::uint64_t id = editor.get_order_id();
    editor.write_at_once("link order", {other_id}, [this, id, other_id](DBT& transaction) {
        if (!join_link_groups(transaction, id, other_id))
            return;
        editor.history_tab.add_history_event(transaction, "linked", linked_to_text(id), other_id);
        editor.history_tab.add_history_event(transaction, "linked", linked_to_text(other_id), id);
    });
}

void KV::OrderTab::unlink(juce::Button& button)
{
    const std::uint64_t id = editor.get_order_id();
    const juce::String title = "Unlink order #" + juce::String(id);
    // The open order's own button counts too, so a size of 1 means that it is alone in its group
    // and no question is needed. Answer 0 is "Yes"; any other answer leaves the link in place.
    if (member_buttons.size() > 1 && ask(BoxIcon::question, title, title + "?", {"Yes", "Cancel"}, &button) != 0)
        return;
    // Asked after the question, since the box can stay open for a long time and the check should
    // come right before the write.
    if (!editor.may_write(OrderWrite::change))
        return;
    editor.write_at_once("unlink order", [this, id](DBT& transaction) {
        // Only this order's row goes. In a group of two, the other order keeps its row and becomes
        // a group of one, shown with just its unlink button.
        transaction.exec("DELETE FROM kelvane.order_links WHERE orders_id=" + id_or_null(id), "");
        editor.history_tab.add_history_event(transaction, "linked", "unlinked order");
    });
}
