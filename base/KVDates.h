#pragma once
#include <cstdint>
#include <string>

// Dates as the programs show and step them. A time is seconds since 1970-01-01 00:00 UTC; a time of 0
// or less means "no date" and formats as the empty text. Every text is in the local time zone, with
// English day and month names whatever the program's locale.
namespace KV
{
    /// "%Y-%m-%d" ("2017-09-28"): the form of stored dates and of the keys of KV::days_off.
    std::string format_date(std::int64_t t);
    /// "%a %b %d %Y" ("Thu Sep 28 2017").
    std::string format_short_date(std::int64_t t);
    /// "%A, %B %d, %Y" ("Thursday, September 28, 2017").
    std::string format_long_date(std::int64_t t);
    /// "%b %d" ("Sep 28").
    std::string format_month_day(std::int64_t t);
    /// The short date of a timestamp text read by parse_timestamp; empty when it holds no date.
    std::string format_short_date(const std::string& timestamp);
    /// The long date of a timestamp text read by parse_timestamp; empty when it holds no date.
    std::string format_long_date(const std::string& timestamp);

    /// A timestamp text "year-month-day", optionally followed by " hours:minutes:seconds" (trailing
    /// parts may be missing), as local time, the system deciding on daylight saving: a bare date gives
    /// its local midnight. Fewer than the three date numbers give 0.
    std::int64_t parse_timestamp(const std::string& text);

    /// Today's "%Y-%m-%d".
    std::string get_today();

    /// The Monday of the current local week as "%Y-%m-%d"; on Saturday and Sunday the coming Monday.
    /// `t` receives noon of that Monday, so that steps of whole days from it land on the following
    /// dates even across a change of daylight saving.
    std::string get_start_of_week(std::int64_t& t);
    /// The same as seen at the moment `now`.
    std::string get_start_of_week(std::int64_t& t, std::int64_t now);

    /// Moves `t` on by whole days, at least one, until it falls on a Monday to Friday; returns its date.
    std::string get_next_weekday(std::int64_t& t);

    /// The same local time of day on the next calendar day (the system deciding on daylight saving), so
    /// that stepping day by day never skips or repeats a date when the clocks change.
    std::int64_t next_calendar_day(std::int64_t t);

    /// The first of the calendar days after t (stepped by next_calendar_day) whose date is not a closed
    /// day in KV::days_off (the shop's closed days and the weekends).
    std::int64_t get_next_open_day(std::int64_t t);
}
