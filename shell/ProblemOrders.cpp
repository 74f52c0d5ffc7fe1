/*
 * Finds orders that look neglected or inconsistent and turns them into text, and separately
 * summarises who has used the program lately. For the problems, the settings choose which checks
 * run, each enabled check runs its SQL statement, and the found rows become one message per order
 * id. That list can be logged in full, cut down to three entries and joined into the text for the
 * window. The statistics first settle on a period long enough to show several users, then run both
 * user lists over that same period.
 */
#include "ProblemOrders.h"

#include <cstdlib>
#include <iterator>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "VtlText.h"

namespace
{
    // The leading space matters, because this is appended directly to the last word of a
    // statement. It caps the rows that such a check brings back.
    const std::string limit = " LIMIT 99";

    std::string order(std::uint64_t id)
    {
        return "Order #" + std::to_string(id);
    }

    /// One check: its statement and how a found row reads.
    struct Check
    {
        // Points to the member of ProblemChecks that switches this check on, so the search loop
        // can test any check without knowing its name. Two checks may share one switch.
        bool KV::ProblemChecks::*enabled;
        std::string sql;
        // Receives an empty time when the statement selects no epoch column.
        std::function<std::string(std::uint64_t id, const std::string& status, const std::string& time)> message;
    };

    // Built once, on the first call. The order of the entries counts: an order found by several
    // checks keeps the message of the last one.
    const std::vector<Check>& checks()
    {
        static const std::vector<Check> all = {
            {&KV::ProblemChecks::stalled,
             "SELECT id, status, EXTRACT(EPOCH FROM status_changed)::INTEGER AS epoch FROM kelvane.orders WHERE "
             "status > 'quote' AND status < 'shipped' AND status_changed < NOW() - INTERVAL '3 WEEKS'"
                 + limit,
             [](std::uint64_t id, const std::string& status, const std::string& time) {
                 return order(id) + " has stalled.  Status is \"" + status + "\" but the status was last set " + time
                        + ".  Update this order's status to clear this message.";
             }},
            {&KV::ProblemChecks::released_without_date,
             "SELECT id, status FROM kelvane.orders WHERE status > 'quote' AND status < 'shipped' AND start_date IS "
             "NULL"
                 + limit,
             [](std::uint64_t id, const std::string& status, const std::string&) {
                 return order(id) + " has a state of \"" + status
                        + "\" but does not yet have a release or completion date.  Set a release or completion date "
                          "to clear this message.";
             }},
            {&KV::ProblemChecks::shipped_yet_modified,
             "SELECT id, status, EXTRACT(EPOCH FROM actual_ship_date)::INTEGER AS epoch FROM kelvane.orders WHERE "
             "status = 'shipped' AND NOW() - INTERVAL '4 WEEKS' > actual_ship_date AND (NOW() - INTERVAL '1 WEEK' < "
             "status_changed OR NOW() - INTERVAL '1 WEEK' < last_updated)"
                 + limit,
             [](std::uint64_t id, const std::string&, const std::string& time) {
                 return order(id) + " shipped " + time + " but was recently modified.";
             }},
            {&KV::ProblemChecks::old_yet_modified,
             "SELECT id, status, EXTRACT(EPOCH FROM created)::INTEGER AS epoch FROM kelvane.orders WHERE status > "
             "'quote' AND status < 'shipped' AND NOW() - INTERVAL '6 MONTHS' > created AND (NOW() - INTERVAL '2 "
             "WEEKS' < status_changed OR NOW() - INTERVAL '2 WEEKS' < last_updated)"
                 + limit,
             [](std::uint64_t id, const std::string&, const std::string& time) {
                 return order(id) + " is originally from " + time + " but was recently modified.";
             }},
            {&KV::ProblemChecks::released_without_invoice,
             "SELECT id, status FROM kelvane.orders WHERE status > 'quote' AND status < 'shipped' AND invoice_number "
             "IS NULL"
                 + limit,
             [](std::uint64_t id, const std::string& status, const std::string&) {
                 return order(id) + " has a state of \"" + status
                        + "\" but has not yet been assigned a unique invoice id.  Re-save the order to assign an "
                          "invoice id and clear this message.";
             }},
            {&KV::ProblemChecks::released_without_invoice,
             "SELECT id, status FROM kelvane.orders WHERE status > 'quote' AND status < 'shipped' AND id NOT IN "
             "(SELECT orders_id FROM kelvane.invoices)",
             [](std::uint64_t id, const std::string& status, const std::string&) {
                 return order(id) + " has a state of \"" + status
                        + "\" but does not have an invoice.  Generate an invoice for this order to clear this "
                          "message.";
             }},
        };
        return all;
    }
}

KV::ProblemChecks KV::ProblemChecks::from_settings()
{
    // A check whose setting is absent stays off.
    ProblemChecks c;
    c.stalled = config->get_bool(key::FindStalledOrders, false);
    c.released_without_date = config->get_bool(key::FindReleasedWithoutDate, false);
    c.shipped_yet_modified = config->get_bool(key::FindShippedYetModified, false);
    c.old_yet_modified = config->get_bool(key::FindOldYetModified, false);
    c.released_without_invoice = config->get_bool(key::FindReleasedWithoutInvoice, false);
    return c;
}

KV::ProblemList KV::find_problem_orders(DatabaseAccess& db, const ProblemChecks& enabled)
{
    ProblemList problems;
    for (const auto& check : checks())
    {
        if (!(enabled.*check.enabled))
            continue;
        // A failing statement ends the whole search with its exception; the problems collected up
        // to then are lost.
        const auto rows = db.exec(check.sql, "");
        // Statements with a time select id, status and epoch, the others just id and status.
        // Asking a two-column result for "epoch" would fail, so a new check must keep to this
        // layout.
        const bool has_epoch = rows.columns() > 2;
        for (const auto& row : rows)
        {
            const auto id = row["id"].as<std::uint64_t>();
            const std::string status = row["status"].c_str();
            // The epoch cannot be null here: the WHERE clause of each statement that selects it
            // also compares the same date column, and a null date fails that comparison.
            const std::string time = has_epoch ? Vtl::approximateTime(row["epoch"].as<std::int64_t>()) : "";
            // Assignment replaces an earlier message for the same id. An order that has stalled
            // and also lacks an invoice number is listed once, with the invoice message.
            problems[id] = check.message(id, status, time);
        }
    }
    return problems;
}

void KV::log_problems(const ProblemList& problems)
{
    if (problems.empty())
        return;
    KV_LOG_INFO << "Detected orders with potential problems: " << problems.size();
    for (const auto& [id, message] : problems)
        KV_LOG_INFO << id << ": " << message;
}

// Up to three problems are returned as they are. From a longer list, entries are drawn by position
// until three different ones are held, so a caller's own generator must eventually yield three
// different positions.
KV::ProblemList KV::choose_problems_to_show(const ProblemList& problems, const std::function<int()>& random)
{
    if (problems.size() <= 3)
        return problems;
    ProblemList shown;
    while (shown.size() < 3)
    {
        const int drawn = random ? random() : std::rand();
        auto it = problems.begin();
        // The remainder keeps the position inside the list: with 5 problems, a draw of 12 gives
        // position 2, the third entry. The cast to an unsigned type comes first, so a negative
        // draw also lands in range.
        std::advance(it, static_cast<std::size_t>(drawn) % problems.size());
        // Inserting an id that is already held changes nothing, so a repeated draw leaves the size
        // as it was and the loop draws again.
        shown.insert(*it);
    }
    return shown;
}

std::string KV::problems_text(const ProblemList& shown)
{
    // Without entries there is no heading either, so a caller can test the text for emptiness to
    // learn that there is nothing to show.
    if (shown.empty())
        return {};
    std::string text = "The following potential problems were identified:\n\n";
    for (const auto& [id, message] : shown)
        text += message + "\n\n";
    return text;
}

// Widens the period until it covers at least five users or reaches 70 days, whichever comes first.
int KV::statistics_days(const std::function<int(int days)>& count_users)
{
    int days = 3;
    while (count_users(days) < 5 && days < 70)
        days += days < 7 ? 1 : 7;
    return days;
}

std::string KV::make_user_statistics(DatabaseAccess& db)
{
    // Begins with a space, as it is spliced in right after a table name. Only an integer goes into
    // the SQL, so nothing needs quoting.
    const auto since = [](int days) {
        return " WHERE event_timestamp >= NOW() - INTERVAL '" + std::to_string(days) + " DAYS'";
    };
    const int days = statistics_days([&](int d) {
        // An aggregate without GROUP BY returns a row even when no event matches, so an empty
        // history counts as 0 users and the period grows to its limit.
        return db.exec1("SELECT COUNT( DISTINCT(username)) FROM kelvane.order_history" + since(d), "")[0]["count"]
            .as<int>();
    });

    std::string text = "User statistics over approximately " + std::to_string(days) + " days:\n\nMost recent users:\n\n";
    // Each user appears once, with the latest event. The name as second sort key gives users with
    // equal times a fixed order.
    for (const auto& row :
         db.exec("SELECT DISTINCT(username), MAX(EXTRACT(EPOCH FROM event_timestamp))::INTEGER AS epoch FROM "
                 "kelvane.order_history"
                     + since(days) + " GROUP BY username ORDER BY epoch DESC, username DESC LIMIT 15",
                 ""))
        text += "- " + std::string(row["username"].c_str()) + ":  "
                + Vtl::approximateTime(row["epoch"].as<std::int64_t>()) + "\n";

    text += "\nMost active users:\n\n";
    // PostgreSQL names an unaliased COUNT column "count"; both the ORDER BY and the row lookup
    // below depend on that name.
    for (const auto& row :
         db.exec("SELECT username, COUNT(event_timestamp) FROM kelvane.order_history" + since(days)
                     + " GROUP BY username ORDER BY count DESC, username DESC LIMIT 5",
                 ""))
    {
        const auto count = row["count"].as<long long>();
        // Gives "1 event" but "2 events".
        text += "- " + std::string(row["username"].c_str()) + ": " + std::to_string(count) + " event"
                + (count == 1 ? "" : "s") + "\n";
    }

    KV_LOG_INFO << text;
    return text;
}
