#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The search for orders that were forgotten or handled wrongly (at start-up and on F6), and the
// statistics of who used the program lately (F7). Both only read the database.
namespace KV
{
    class DatabaseAccess;

    /// Order id to the one message about it, ascending by id.
    using ProblemList = std::map<std::uint64_t, std::string>;

    /// Which checks run; each follows its Find* setting.
    struct ProblemChecks
    {
        bool stalled = false;                ///< FindStalledOrders
        bool released_without_date = false;  ///< FindReleasedWithoutDate
        bool shipped_yet_modified = false;   ///< FindShippedYetModified
        bool old_yet_modified = false;       ///< FindOldYetModified
        bool released_without_invoice = false;  ///< FindReleasedWithoutInvoice

        /// The five settings, each read with the fallback off.
        static ProblemChecks from_settings();
    };

    /// Runs the enabled checks in their fixed order (stalled, without a date, shipped yet modified, old
    /// yet modified, without an invoice number, without an invoice); an order found again takes the
    /// later check's message. Every check but the last finds at most 99 orders. No check enabled: no
    /// statement. A failed statement is reported by the database layer and thrown.
    ProblemList find_problem_orders(DatabaseAccess& db, const ProblemChecks& checks);

    /// Logs a non-empty list at info level: the count, then every entry as "<id>: <message>".
    void log_problems(const ProblemList& problems);

    /// The problems to show: all of them when there are three or fewer, else three different ones,
    /// each drawn as `random()` modulo the list's size (the C library's generator by default).
    ProblemList choose_problems_to_show(const ProblemList& problems, const std::function<int()>& random = {});

    /// The text of the problems window, empty when there is nothing to show.
    std::string problems_text(const ProblemList& shown);

    /// The days the user statistics look back: from 3 up (4, 5, 6, 7, then by weeks) until
    /// `count_users(days)` is 5 or more, at 70 at the latest.
    int statistics_days(const std::function<int(int days)>& count_users);

    /// The user statistics as the main window shows them: the chosen number of days, the 15 most recent
    /// users with the age of their last event and the 5 most active ones with their event counts;
    /// logged at info level. A failed statement is reported by the database layer and thrown.
    std::string make_user_statistics(DatabaseAccess& db);
}
