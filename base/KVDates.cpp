#include "KVDates.h"

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "KVLookupCaches.h"

namespace
{
    constexpr std::int64_t seconds_per_day = 86400;

    std::tm local_time(std::int64_t t)
    {
        const auto time = static_cast<std::time_t>(t);
        std::tm tm{};
        ::localtime_r(&time, &tm);
        return tm;
    }

    /// strftime in the C locale, so that day and month names are English in any locale.
    std::string format(std::int64_t t, const char* pattern)
    {
        if (t <= 0)
            return std::string();
        const auto tm = local_time(t);
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << std::put_time(&tm, pattern);
        return out.str();
    }

    bool is_weekend(std::int64_t t)
    {
        const int weekday = local_time(t).tm_wday;
        return weekday == 0 || weekday == 6;
    }
}

std::string KV::format_date(std::int64_t t)
{
    return format(t, "%Y-%m-%d");
}

std::string KV::format_short_date(std::int64_t t)
{
    return format(t, "%a %b %d %Y");
}

std::string KV::format_long_date(std::int64_t t)
{
    return format(t, "%A, %B %d, %Y");
}

std::string KV::format_month_day(std::int64_t t)
{
    return format(t, "%b %d");
}

std::string KV::format_short_date(const std::string& timestamp)
{
    return format_short_date(parse_timestamp(timestamp));
}

std::string KV::format_long_date(const std::string& timestamp)
{
    return format_long_date(parse_timestamp(timestamp));
}

std::int64_t KV::parse_timestamp(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int count = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    if (count < 3)
        return 0;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::string KV::get_today()
{
    return format_date(static_cast<std::int64_t>(std::time(nullptr)));
}

std::string KV::get_start_of_week(std::int64_t& t)
{
    return get_start_of_week(t, static_cast<std::int64_t>(std::time(nullptr)));
}

// The weekday is taken from the local calendar date of `now`: a weekday of the start of the UTC day
// would be the previous local day in time zones west of UTC, and on most of a Saturday there the past
// week would come back instead of the coming one.
std::string KV::get_start_of_week(std::int64_t& t, std::int64_t now)
{
    auto tm = local_time(now);
    int days = 0;
    if (tm.tm_wday == 0)
        days = 1;
    else if (tm.tm_wday == 6)
        days = 2;
    else
        days = 1 - tm.tm_wday;

    tm.tm_mday += days;
    tm.tm_hour = 12;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    t = static_cast<std::int64_t>(std::mktime(&tm));
    return format_date(t);
}

std::string KV::get_next_weekday(std::int64_t& t)
{
    do
        t += seconds_per_day;
    while (is_weekend(t));
    return format_date(t);
}

std::int64_t KV::next_calendar_day(std::int64_t t)
{
    auto tm = local_time(t);
    tm.tm_mday += 1;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::int64_t KV::get_next_open_day(std::int64_t t)
{
    do
        t = next_calendar_day(t);
    while (days_off.count(format_date(t)) != 0);
    return t;
}
