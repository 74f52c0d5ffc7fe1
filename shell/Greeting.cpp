/*
 * Builds the greeting in two stages, gathering and wording, and can show a text in a bubble.
 * make_welcome_message runs both: it reads the clock and the joke setting, has
 * gather_welcome_facts fill a WelcomeFacts through separate SQL statements, and passes that to
 * compose_welcome_message, which needs no database. Empty strings, zeros and has_last_logout in
 * the facts decide which sections of the text appear. The six piece counts are matched by
 * position, so the column names used for reading and the labels used for writing must keep the
 * same order.
 */
#include "Greeting.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include <juce_gui_extra/juce_gui_extra.h>

#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVIdentity.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "VtlText.h"

namespace
{
    /// A count of the first column of a one-row statement; NULL counts as 0.
    long long count_of(KV::DatabaseAccess& db, const std::string& sql)
    {
        // The null test has to come before the conversion, because libpqxx throws when a null
        // field is read as a number.
        const auto field = db.exec1(sql, "")[0][0];
        return field.is_null() ? 0 : field.as<long long>();
    }

    // An empty name counts as contained in any text, so greeting_name tests for that before
    // calling. Going through juce::String lets the comparison work on characters rather than UTF-8
    // bytes.
    bool contains_ignoring_case(const std::string& text, const std::string& name)
    {
        return juce::String::fromUTF8(text.c_str()).containsIgnoreCase(juce::String::fromUTF8(name.c_str()));
    }

    /// The newest 'running' row of `user` whose description begins with `prefix` ("stopping KV v").
    pqxx::result newest_running_row(KV::DatabaseAccess& db, const std::string& user, const std::string& prefix)
    {
        // The order of the steps matters: esc_like makes any % or _ in the prefix literal, the
        // wildcard % is added after that, and quote wraps the whole. LIMIT 1 means the caller gets
        // one row or none.
        return db.exec("SELECT event_timestamp, EXTRACT(EPOCH FROM event_timestamp)::INTEGER AS epoch "
                       "FROM kelvane.order_history WHERE username="
                           + db.quote(user) + " AND event='running' AND description LIKE "
                           + db.quote(db.esc_like(prefix) + "%") + " ORDER BY event_timestamp DESC LIMIT 1",
                       "");
    }
}

void KV::get_random_joke(std::string& setup, std::string& punch_line)
{
    // An empty table leaves both strings as they were and keeps the remainder below from dividing
    // by zero.
    if (greeting_jokes.empty())
        return;
    // A map has no access by index, so the iterator is stepped forward. With 464 entries a random
    // value of 1000 gives 1000 % 464 = 72, the 73rd setup in order.
    auto it = greeting_jokes.begin();
    std::advance(it, std::rand() % static_cast<int>(greeting_jokes.size()));
    setup = it->first;
    punch_line = it->second;
}

std::string KV::greeting_for_hour(int hour)
{
    // The bounds are tested from the latest down and the first one reached wins: 12 fails 21, 18
    // and 13 and stops at 11 with "Hello". In rising order, the test for 5 would catch the whole
    // rest of the day.
    if (hour >= 21)
        return "Good night";
    if (hour >= 18)
        return "Good evening";
    if (hour >= 13)
        return "Good afternoon";
    if (hour >= 11)
        return "Hello";
    if (hour >= 5)
        return "Good morning";
    return "Hello";
}

std::string KV::greeting_name(const std::map<std::uint64_t, EmployeeRec>& staff, const std::string& user)
{
    // The map runs in id order and the first match ends the search, even if that employee's first
    // name is empty. A match on the last name also returns the first name: "aberg" matches Anna
    // Berg through "Berg" and gives "Anna".
    for (const auto& [id, employee] : staff)
    {
        const bool first = !employee.first_name.empty() && contains_ignoring_case(user, employee.first_name);
        const bool last = !employee.last_name.empty() && contains_ignoring_case(user, employee.last_name);
        if (first || last)
            return employee.first_name;
    }
    return {};
}

std::string KV::compose_welcome_message(const WelcomeFacts& facts)
{
    std::string text = greeting_for_hour(facts.hour);
    if (!facts.first_name.empty())
        text += ", " + facts.first_name;
    text += "!\n\n";

    // Without a known logout there is nothing to count from, so this whole section is left out.
    if (facts.has_last_logout)
    {
        text += "Your previous logout was " + facts.last_logout + ".";
        if (!facts.last_login.empty())
            text += " Your last login was " + facts.last_login + ".";
        text += "\n\n";

        // With 3 new and 5 changed orders, existing is 2 and the text reads "There have been 3 new
        // orders since your last logout, and 2 existing orders were updated." The lower limit of 0
        // keeps the difference from going negative.
        const long long added = facts.new_orders;
        // A new order counts as changed too; the rest were there before.
        const long long existing = std::max(0LL, facts.updated_orders - facts.new_orders);
        if (added == 1)
            text += "There is 1 new order since your last logout";
        else if (added > 1)
            text += "There have been " + std::to_string(added) + " new orders since your last logout";
        // Ends the sentence when no existing order changed; otherwise it leaves it open for the
        // next block to finish. If both counts are 0, neither text nor a blank line is added.
        if (added >= 1)
            text += existing == 0 ? "." : ", and ";
        if (existing == 1)
            text += "1 existing order has been updated.";
        else if (existing > 1)
            text += std::to_string(existing) + " existing orders were updated.";
        if (added >= 1 || existing >= 1)
            text += "\n\n";
    }

    text += "Orders:\n";
    text += "\t- on shop floor today:  " + std::to_string(facts.on_floor) + "\n";
    text += "\t- created in the past 48 hours:  " + std::to_string(facts.created_48h) + "\n";
    // Created orders are among the updated ones and are taken out here: 10 updated with 4 created
    // shows 6.
    text += "\t- updated in the past 48 hours:  " + std::to_string(facts.updated_48h - facts.created_48h) + "\n";

    // The sum decides whether the block appears at all. Counts of 10, 0, 3, 0, 0, 0 give a line
    // for doors, one for solids and a total of 13.
    long long total = 0;
    for (const auto count : facts.pieces)
        total += count;
    if (total != 0)
    {
        static const char* const labels[] = {"\t- doors:    ", "\t- drawers:  ", "\t- solids:   ",
                                             "\t- plywood:  ", "\t- dtdb:     ", "\t- bblocks:  "};
        text += "\nActive:\n";
        for (std::size_t i = 0; i < facts.pieces.size(); ++i)
            if (facts.pieces[i] != 0)
                text += labels[i] + std::to_string(facts.pieces[i]) + "\n";
        text += "\t- total:    " + std::to_string(total) + "\n";
    }

    if (facts.late_orders != 0)
    {
        // Chooses the wording for one or several: "There is 1 late order", "There are 4 late
        // orders".
        const bool one = facts.late_orders == 1;
        text += "\n---\n\nThere " + std::string(one ? "is " : "are ") + std::to_string(facts.late_orders)
                + " late order" + (one ? "" : "s") + " on the shop floor.\n";
    }

    if (!facts.joke_setup.empty())
        text += "\n---\n\nHumour for today:\n\n" + facts.joke_setup + "\n";
    // Tested separately because a one-liner has a setup but no punch line.
    if (!facts.joke_punch_line.empty())
        text += "\n" + facts.joke_punch_line + "\n";
    return text;
}

KV::WelcomeFacts KV::gather_welcome_facts(DatabaseAccess& db, const std::map<std::uint64_t, EmployeeRec>& staff,
                                          const std::string& user, int hour, bool with_joke)
{
    WelcomeFacts facts;
    facts.hour = hour;
    facts.first_name = greeting_name(staff, user);

    // The last stop is the reference point. Without such a row the login and the counts since then
    // are not queried and keep their defaults.
    const auto stop = newest_running_row(db, user, "stopping KV v");
    if (stop.size() == 1)
    {
        facts.has_last_logout = true;
        // The timestamp goes back into the later queries as the database wrote it; the epoch in
        // whole seconds serves only for the "how long ago" wording.
        const std::string since = stop[0]["event_timestamp"].as<std::string>();
        facts.last_logout = Vtl::approximateTime(stop[0]["epoch"].as<std::int64_t>());

        const auto start = newest_running_row(db, user, "starting KV v");
        if (start.size() == 1)
        {
            const auto epoch = start[0]["epoch"].as<std::int64_t>();
            // A start 60 seconds ago or less is taken for the session now beginning and is not
            // reported: 20 seconds ago leaves last_login empty, two hours ago fills it.
            if (epoch < static_cast<std::int64_t>(std::time(nullptr)) - 60)
                facts.last_login = Vtl::approximateTime(epoch);
        }

        facts.new_orders = count_of(db, "SELECT COUNT(*) FROM kelvane.orders WHERE created >= " + db.quote(since));
        facts.updated_orders =
            count_of(db, "SELECT COUNT(*) FROM kelvane.orders WHERE last_updated >= " + db.quote(since));
    }

    // The range includes 'released' and excludes 'shipped'. The pieces query below uses the same
    // condition, so both speak of the same orders.
    facts.on_floor =
        count_of(db, "SELECT COUNT(*) FROM kelvane.orders WHERE status >= 'released' AND status < 'shipped'");
    facts.created_48h =
        count_of(db, "SELECT COUNT(*) FROM kelvane.orders WHERE created >= now() - interval '48 hours'");
    facts.updated_48h =
        count_of(db, "SELECT COUNT(*) FROM kelvane.orders WHERE last_updated >= now() - interval '48 hours'");

    // SUM without GROUP BY returns one row even when no order matches, but then with nulls, which
    // the loop below turns into 0.
    const auto pieces = db.exec1(
        "SELECT SUM(number_of_doors\t) AS doors, SUM(number_of_drawers\t) AS drawers, SUM(number_of_solids\t) AS "
        "solids, SUM(number_of_plywood\t) AS plywood, SUM(number_of_dtdb\t\t) as dtdb, SUM(number_of_bblocks\t) AS "
        "bblocks FROM kelvane.count_all LEFT JOIN kelvane.orders ON orders.id=count_all.id WHERE status >= "
        "'released' AND status < 'shipped'",
        "")[0];
    // These are the aliases of the query, in the order in which compose_welcome_message lists its
    // labels.
    const char* const columns[] = {"doors", "drawers", "solids", "plywood", "dtdb", "bblocks"};
    for (std::size_t i = 0; i < facts.pieces.size(); ++i)
        facts.pieces[i] = pieces[columns[i]].is_null() ? 0 : pieces[columns[i]].as<long long>();

    facts.late_orders = count_of(db, "SELECT COUNT(*) FROM kelvane.active_late_orders");

    // Without a joke both strings stay empty, and the text then has no joke section.
    if (with_joke)
        get_random_joke(facts.joke_setup, facts.joke_punch_line);
    return facts;
}

std::string KV::make_welcome_message(DatabaseAccess& db)
{
    // Hour, user, staff and joke setting are read here and passed on as arguments, so the
    // functions below this one depend on no global settings for them.
    const int hour = juce::Time::getCurrentTime().getHours();
    const bool with_joke = config->get_bool(key::ShowGreetingJoke, false);
    const auto text = compose_welcome_message(gather_welcome_facts(db, employees, get_user_and_host(), hour, with_joke));
    KV_LOG_INFO << "welcome message: " << text;
    return text;
}

void KV::show_bubble(juce::Component& target, const std::string& text)
{
    // No owner is needed: the last argument of showAt makes the bubble delete itself after use.
    auto* bubble = new juce::BubbleMessageComponent(150);
    // Put on the desktop before showAt: having no parent component, the bubble takes its target
    // area in screen coordinates, which is what getScreenBounds gives.
    bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    juce::AttributedString shown;
    shown.append(juce::String::fromUTF8(text.c_str()));
    bubble->showAt(target.getScreenBounds().withHeight(5), shown, 60000, true, true);
}
