/*
 * Builds the SQL and the wording for cloning and linking orders; it runs no statement itself. For
 * a clone, the INSERT returns the new row's id, which set_column_statement can then take to
 * address that row. For a link, is_link_candidate filters the typed number, link_join picks the
 * case from the two current groups, and link_insert_statement adds the rows. Text values pass
 * through the caller's Quote, while column names go in as they stand.
 */
#include "OrderTabStatements.h"

#include "KVUtilities.h"

const std::vector<std::string>& KV::cloned_schedule_columns()
{
    // Each name is used twice, unquoted in the SQL and as the key into the kept order row, so it
    // must be a column in both.
    static const std::vector<std::string> columns = {
        "start_date",          "start_shift",         "breakout_start_date",
        "breakout_work_units", "machine_start_date",  "machine_work_units",
        "assembly_start_date", "assembly_work_units", "widebelt_start_date",
        "widebelt_work_units", "handsand_start_date", "handsand_work_units",
        "custom_start_date",   "custom_work_units",   "spray_start_date",
        "spray_work_units",    "in_shipping_area_start_date", "in_shipping_area_work_units",
        "ready_to_ship_start_date", "ready_to_ship_work_units", "estimated_ship_date"};
    return columns;
}

const std::vector<std::string>& KV::cloned_text_columns()
{
    static const std::vector<std::string> columns = {"ship_to", "purchase_order", "ship_via", "credit_terms",
                                                     "special_instructions"};
    return columns;
}

std::string KV::clone_insert_statement(const OrderIds& ids, const Quote& quote)
{
    std::string sql = "INSERT INTO kelvane.orders (customers_id, wood_types_id, finish_types_id, finish_details_id, "
                      "outside_profiles_id, panel_profiles_id, frame_profiles_id";
    for (const auto& column : cloned_schedule_columns())
        sql += ", " + column;
    sql += " ) VALUES (";
    // Must keep the order of the id columns in the statement text, since values are matched by
    // position only.
    const std::uint64_t id_values[] = {ids.customers_id,       ids.wood_types_id,     ids.finish_types_id,
                                       ids.finish_details_id,  ids.outside_profiles_id, ids.panel_profiles_id,
                                       ids.frame_profiles_id};
    bool first = true;
    for (const auto id : id_values)
    {
        sql += (first ? "" : ", ") + id_or_null(id);
        first = false;
    }
    for (const auto& column : cloned_schedule_columns())
    {
        std::string value = "NULL";
        if (!ids.orders_row.empty())
        {
            const auto field = ids.orders_row[0][column];
            // A NULL date or work unit has to stay the bare word NULL; quoted, it would turn into
            // an empty string literal.
            if (!field.is_null())
                value = quote(field.c_str());
        }
        sql += ", " + value;
    }
    return sql + ") RETURNING id";
}

std::string KV::clone_comments(std::uint64_t source_id, const std::string* comments)
{
    std::string text = "Cloned from order #" + std::to_string(source_id) + ".";
    if (comments != nullptr)
        text += "\r\n" + *comments;
    return text;
}

std::string KV::set_column_statement(const std::string& column, const std::string& text, std::uint64_t order_id,
                                     const Quote& quote)
{
    // Only the text is quoted, so column must be a plain column name such as those in
    // cloned_text_columns.
    return "UPDATE kelvane.orders SET " + column + "=" + quote(text) + " WHERE id=" + id_or_null(order_id);
}

std::string KV::link_insert_statement(std::int64_t link, const std::vector<std::uint64_t>& order_ids)
{
    std::string sql = "INSERT INTO kelvane.order_links (link, orders_id) VALUES ";
    bool first = true;
    for (const auto id : order_ids)
    {
        // Each later id closes the previous row first: link 7 with orders 12 and 15 gives "(7,12",
        // then "),(7,15", and the return adds the last parenthesis. The list therefore needs at
        // least one id.
        sql += (first ? "(" : "),(") + std::to_string(link) + "," + id_or_null(id);
        first = false;
    }
    return sql + ")";
}

KV::LinkJoin KV::link_join(const std::optional<std::int64_t>& own_link, const std::optional<std::int64_t>& other_link)
{
    if (!own_link)
        return other_link ? LinkJoin::own_joins_other : LinkJoin::new_group;
    if (!other_link)
        return LinkJoin::other_joins_own;
    // Both links hold a value here. Groups 3 and 3 are already linked; with 3 and 8 the open order
    // moves to 8.
    return *own_link == *other_link ? LinkJoin::already_linked : LinkJoin::own_moves_to_other;
}

bool KV::is_link_candidate(const std::string& text, std::uint64_t own_id, std::uint64_t& number)
{
    // Cleared first, so that without an open order the caller reads 0 and not a stale number.
    number = 0;
    if (own_id == 0 || !parse_order_number(text, number))
        return false;
    return number != own_id && number != 0;
}

std::string KV::cloned_from_text(std::uint64_t source_id)
{
    return "cloned from order #" + std::to_string(source_id);
}

std::string KV::cloned_to_text(std::uint64_t clone_id)
{
    return "cloned to order #" + std::to_string(clone_id);
}

std::string KV::linked_to_text(std::uint64_t other_id)
{
    return "linked to order #" + std::to_string(other_id);
}

std::string KV::cloned_bubble_text(std::uint64_t clone_id)
{
    return "Order has been cloned to #" + std::to_string(clone_id) + ".";
}
