#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "KVOrderIds.h"
#include "OrderStatements.h"

// The statements and texts of the order tab's actions (cloning, linking, unlinking), apart from the
// tab so that they are tested without a window. `Quote` is the action transaction's quoting: it returns
// its text as a complete SQL string literal.
namespace KV
{
    using Quote = std::function<std::string(const std::string&)>;

    /// The schedule columns a clone copies from its source order, in their column order.
    const std::vector<std::string>& cloned_schedule_columns();
    /// The text columns a clone copies when they are set, in this order: ship_to, purchase_order, ship_via,
    /// credit_terms, special_instructions.
    const std::vector<std::string>& cloned_text_columns();

    /// The INSERT of a clone of the order `ids` (its kept order row supplies the schedule columns):
    /// the customer, wood, finish and profile ids (0 as NULL), then every schedule column as a quoted
    /// literal or NULL; "... RETURNING id". An empty kept row copies NULL for every schedule column.
    std::string clone_insert_statement(const OrderIds& ids, const Quote& quote);

    /// The new order's comments: "Cloned from order #<id>.", then "\r\n" and the source's comments
    /// when it has any (`comments` null for NULL).
    std::string clone_comments(std::uint64_t source_id, const std::string* comments);

    /// The UPDATE of the order `order_id`'s column to the quoted text.
    std::string set_column_statement(const std::string& column, const std::string& text, std::uint64_t order_id,
                                     const Quote& quote);

    /// The INSERT that puts the orders into the link group `link`: "INSERT INTO kelvane.order_links (link,
    /// orders_id) VALUES (<link>,<a>),(<link>,<b>)".
    std::string link_insert_statement(std::int64_t link, const std::vector<std::uint64_t>& order_ids);

    /// How a link puts the open order and another order into one link group, from the groups they are
    /// in once the write holds both orders' rows (another program may have linked either since the tab
    /// showed them): neither in one, a new group of the two; one in a group, the other joins it; both in
    /// one already, nothing; in two groups, the open order joins the other's.
    enum class LinkJoin
    {
        new_group,
        own_joins_other,
        other_joins_own,
        already_linked,
        own_moves_to_other
    };
    LinkJoin link_join(const std::optional<std::int64_t>& own_link, const std::optional<std::int64_t>& other_link);

    /// Whether the order number field's text may be linked to the order `own_id`: an order is open (not
    /// 0), the text is an order number (digits only, see parse_order_number) and not the open order's
    /// own. `number` receives the number read. Whether that order exists is the caller's question.
    bool is_link_candidate(const std::string& text, std::uint64_t own_id, std::uint64_t& number);

    /// The history texts of the order tab's actions.
    std::string cloned_from_text(std::uint64_t source_id);
    std::string cloned_to_text(std::uint64_t clone_id);
    std::string linked_to_text(std::uint64_t other_id);
    std::string cloned_bubble_text(std::uint64_t clone_id);
}
