/*
 * Holds the quick picks' rules as functions without state: each result depends on the arguments
 * alone. The component asks for the button count first, uses it as the query's limit, and then
 * turns every customer found into a button text and a position string for a JUCE relative
 * rectangle.
 */
#include "QuickPickRules.h"

#include <algorithm>

#include <juce_core/juce_core.h>

int KV::quick_pick_mode_after(int current, int requested)
{
    if (requested != 0)
        return requested;
    if (current == quick_pick_mine)
        return quick_pick_others;
    if (current == quick_pick_others)
        return quick_pick_barcodes;
    return quick_pick_mine;
}

std::string KV::quick_pick_mode_text(int mode)
{
    if (mode == quick_pick_others)
        return "O";
    if (mode == quick_pick_barcodes)
        return "B";
    return "M";
}

int KV::quick_pick_button_count(int width)
{
    // 90 is the first button's start plus one pitch (25 + 65). The test also keeps the count from
    // going negative for tiny widths. A width of 220 gives 195 / 65 = 3.
    if (width < 90)
        return 0;
    return std::min((width - quick_pick_first_button_x) / quick_pick_button_pitch, quick_pick_button_limit);
}

std::string KV::quick_pick_button_text(const std::string& full_name)
{
    // Characters, not bytes: a name with accents is as long as it looks.
    auto text = juce::String::fromUTF8(full_name.c_str());
    // "Oak & Pine" has 10 characters and becomes "OakPine", which fits uncut; "Oak & Pine Co"
    // becomes "OakPineCo", 9 characters, and is cut to "OakPine+". A long name without ASCII
    // letters or digits ends up empty.
    if (text.length() <= 8)
        return full_name;
    juce::String kept;
    for (const auto c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            kept << juce::String::charToString(c);
    if (kept.length() > 8)
        kept = kept.substring(0, 7) + "+";
    return kept.toStdString();
}

std::string KV::quick_pick_button_position(int index)
{
    // Index 2 starts at 2 * 65 + 25 = 155 and ends at 215, which leaves 5 pixels before the next
    // button at 220.
    return std::to_string(index * quick_pick_button_pitch + quick_pick_first_button_x) + ", 0, left + "
           + std::to_string(quick_pick_button_width) + ", top + " + std::to_string(quick_pick_button_height);
}

std::string KV::quick_pick_mode_position()
{
    return "0, 0, left + " + std::to_string(quick_pick_mode_width) + ", top + " + std::to_string(quick_pick_mode_width);
}

std::string KV::quick_pick_query(int mode, unsigned range_days, int limit, const std::string& user,
                                 const std::function<std::string(const std::string&)>& quote)
{
    std::string condition;
    if (mode == quick_pick_mine)
        condition = "AND username = " + quote(user) + " ";
    else if (mode == quick_pick_others)
        condition = "AND username != " + quote(user) + " AND event != 'barcode' ";
    else
        condition = "AND event = 'barcode' ";
    // PostgreSQL names the COUNT(*) column "count", which ORDER BY relies on. The left join keeps
    // events whose order has no customer or no longer exists; they form one group with a NULL
    // customers_id, which can use up one of the `limit` rows and which the caller has to skip.
    return "SELECT customers_id, COUNT(*) FROM kelvane.order_history LEFT JOIN kelvane.orders ON orders_id = "
           "orders.id WHERE orders_id IS NOT NULL AND event_timestamp > NOW() - INTERVAL '"
           + std::to_string(range_days) + " days' " + condition + "GROUP BY customers_id ORDER BY count DESC LIMIT "
           + std::to_string(limit);
}

std::string KV::quick_pick_query_log(int mode, const std::string& user)
{
    if (mode == quick_pick_mine)
        return "finding recent customers for user " + user;
    if (mode == quick_pick_others)
        return "finding recent customers for users other than " + user;
    return "finding recent barcode customers";
}
