/*
 * Checks the KV date functions, which turn text into seconds since 1970 and back, and step to the
 * start of a week, the next weekday or the next open day. Results depend on two pieces of
 * process-wide state: the TZ variable, which decides what local time means, and KV::days_off,
 * which lists the closed days. The fixture pins the first to eastern time and empties the second
 * around each test. Expected values are fixed numbers or dates, or come from KV::parse_timestamp,
 * whose own results are checked against fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "KVDates.h"
#include "KVLookupCaches.h"

namespace
{
    // Rule-based zones, so that the tests need no time-zone database: eastern North America and
    // central Europe, each with daylight saving.
    constexpr const char* eastern = "EST5EDT,M3.2.0,M11.1.0";
    // POSIX counts offsets west of Greenwich as positive, so CET-1 is one hour ahead of UTC while
    // EST5 is five hours behind.
    constexpr const char* central_europe = "CET-1CEST,M3.5.0,M10.5.0/3";

    /// Sets TZ for the life of the object and puts the previous value back.
    class ScopedTimeZone
    {
    public:
        explicit ScopedTimeZone(const char* zone)
        {
            // The old value is copied into a string before setenv runs, because the pointer from
            // getenv may not outlive a change to the environment.
            if (const char* old = std::getenv("TZ"))
                previous = old;
            ::setenv("TZ", zone, 1);
            ::tzset();
        }
        ~ScopedTimeZone()
        {
            // A variable that was not set is removed again rather than set to an empty text. The
            // tzset that follows makes the C library take up the restored zone.
            if (previous)
                ::setenv("TZ", previous->c_str(), 1);
            else
                ::unsetenv("TZ");
            ::tzset();
        }

    private:
        // Empty when TZ was not set at all, which differs from being set to an empty text.
        std::optional<std::string> previous;
    };

    // The zone member is constructed before SetUp and destroyed after TearDown, so the whole test
    // body runs in eastern time. Clearing days_off on both sides keeps closed days from leaking
    // between tests.
    class Dates : public ::testing::Test
    {
    protected:
        void SetUp() override { KV::days_off.clear(); }
        void TearDown() override { KV::days_off.clear(); }
        ScopedTimeZone zone{eastern};
    };
}

TEST_F(Dates, FormatsLocalDatesInEnglish)
{
    // 2017-09-28 00:00 EDT is 04:00 UTC.
    const std::int64_t midnight = 1506571200;
    EXPECT_EQ(KV::parse_timestamp("2017-09-28"), midnight);
    EXPECT_EQ(KV::format_date(midnight), "2017-09-28");
    EXPECT_EQ(KV::format_short_date(midnight), "Thu Sep 28 2017");
    EXPECT_EQ(KV::format_long_date(midnight), "Thursday, September 28, 2017");
    EXPECT_EQ(KV::format_month_day(midnight), "Sep 28");
    // One second before local midnight still belongs to the 27th, although in UTC it is 03:59:59
    // on the 28th.
    EXPECT_EQ(KV::format_date(midnight - 1), "2017-09-27");
    EXPECT_EQ(KV::format_short_date("2017-09-28 23:59:59"), "Thu Sep 28 2017");
    EXPECT_EQ(KV::format_long_date("2017-09-28"), "Thursday, September 28, 2017");

    // Zero is also what parse_timestamp returns for text it can't read, so a failed parse formats
    // as an empty text and not as a day in 1970.
    for (const std::int64_t none : {std::int64_t{0}, std::int64_t{-5}})
    {
        EXPECT_EQ(KV::format_date(none), "") << none;
        EXPECT_EQ(KV::format_short_date(none), "") << none;
        EXPECT_EQ(KV::format_long_date(none), "") << none;
        EXPECT_EQ(KV::format_month_day(none), "") << none;
    }
    EXPECT_EQ(KV::format_short_date(""), "");
    EXPECT_EQ(KV::format_long_date("2017-09"), "");
}

TEST_F(Dates, ParsesTimestampsAsLocalTime)
{
    // Missing seconds count as zero, and a trailing "+00" does not shift the result: 13:45:10 is
    // read as eastern time with or without it.
    const struct
    {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"2017-09-28 13:45:10", 1506571200 + 13 * 3600 + 45 * 60 + 10},
        {"2017-09-28 13:45", 1506571200 + 13 * 3600 + 45 * 60},
        {"2017-09-28 13:45:10+00", 1506571200 + 13 * 3600 + 45 * 60 + 10},
        // Daylight saving is the system's: EST in January, EDT in July.
        {"2017-01-15", 1484456400},
        {"2017-07-15", 1500091200},
        {"2017-09", 0},
        {"", 0},
        {"not a date", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::parse_timestamp(c.text), c.expected) << "'" << c.text << "'";
}

TEST_F(Dates, StartOfWeekFollowsTheLocalCalendar)
{
    const struct
    {
        const char* zone;
        const char* now;
        const char* monday;
    } cases[] = {
        {eastern, "2017-09-25 00:30:00", "2017-09-25"},
        {eastern, "2017-09-27 22:00:00", "2017-09-25"},
        {eastern, "2017-09-29 23:59:00", "2017-09-25"},
        // On a weekend the coming week is meant, also while UTC is still on the previous day...
        {eastern, "2017-09-30 10:00:00", "2017-10-02"},
        // ...or already on the next one.
        {eastern, "2017-10-01 21:00:00", "2017-10-02"},
        {central_europe, "2017-09-30 00:30:00", "2017-10-02"},
        {central_europe, "2017-09-25 00:30:00", "2017-09-25"},
        {central_europe, "2017-10-01 23:30:00", "2017-10-02"},
    };
    for (const auto& c : cases)
    {
        // Hides the fixture's zone for one pass and puts eastern back at its end. It must exist
        // before the parse_timestamp calls below, which read their text in the current zone.
        ScopedTimeZone zone(c.zone);
        std::int64_t t = 0;
        // The date comes back as text while t is set to noon of that day. For example, 00:30 on
        // Saturday 2017-09-30 in central Europe is 22:30 UTC on Friday, and a calculation in UTC
        // would give 2017-09-25.
        EXPECT_EQ(KV::get_start_of_week(t, KV::parse_timestamp(c.now)), c.monday) << c.zone << " at " << c.now;
        EXPECT_EQ(t, KV::parse_timestamp(std::string(c.monday) + " 12:00:00")) << c.zone << " at " << c.now;
    }

    std::int64_t t = 0;
    // Without a second argument the date isn't known beforehand, so the check is that the returned
    // text and t name the same day.
    const auto today = KV::get_start_of_week(t);
    EXPECT_EQ(KV::format_date(t), today);
}

TEST_F(Dates, WorkingDaysFromTheStartOfWeekStayOnTheirDatesAcrossDaylightSaving)
{
    // Daylight saving ends on Sunday 2017-11-05; six weeks of working days as the date picker lists them.
    std::int64_t t = 0;
    std::vector<std::string> days{KV::get_start_of_week(t, KV::parse_timestamp("2017-10-25 09:00:00"))};
    // Each call moves t on to the day it returns, so the loop walks the calendar. Noon leaves room
    // for the hour's shift: from midnight, steps of 86400 seconds would land at 23:00 on the day
    // before once the clocks go back.
    while (days.size() < 30)
        days.push_back(KV::get_next_weekday(t));

    static const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri"};
    ASSERT_EQ(days.front(), "2017-10-23");
    for (std::size_t i = 0; i < days.size(); ++i)
    {
        const auto local = KV::parse_timestamp(days[i] + " 12:00:00");
        EXPECT_EQ(KV::format_short_date(local).substr(0, 3), weekdays[i % 5]) << days[i];
        if (i > 0)
        {
            // Year, month and day with leading zeros sort as text in date order.
            EXPECT_LT(days[i - 1], days[i]);
        }
    }
    // Index 10 opens the third week, the first after the clock change. Index 29 is the Friday of
    // the sixth.
    EXPECT_EQ(days[10], "2017-11-06");
    EXPECT_EQ(days.back(), "2017-12-01");
}

TEST_F(Dates, NextWeekdaySkipsWeekends)
{
    const struct
    {
        const char* from;
        const char* expected;
        int days;
    } cases[] = {
        {"2017-09-29 08:00:00", "2017-10-02", 3},  // Friday
        {"2017-09-25 08:00:00", "2017-09-26", 1},  // Monday
        {"2017-09-30 08:00:00", "2017-10-02", 2},  // Saturday
        {"2017-10-01 08:00:00", "2017-10-02", 1},  // Sunday
    };
    for (const auto& c : cases)
    {
        const auto from = KV::parse_timestamp(c.from);
        // A copy, because get_next_weekday changes its argument and the distance from the start is
        // checked below.
        auto t = from;
        EXPECT_EQ(KV::get_next_weekday(t), c.expected) << c.from;
        // The time of day is kept: no clock change falls in these dates, so Friday to Monday is
        // exactly 3 * 86400 = 259200 seconds.
        EXPECT_EQ(t - from, c.days * 86400) << c.from;
    }
}

TEST_F(Dates, NextOpenDaySkipsClosedDays)
{
    KV::days_off["2017-10-07"] = KV::ScheduleDayRec(0, "2017-10-07", "weekend");
    KV::days_off["2017-10-08"] = KV::ScheduleDayRec(0, "2017-10-08", "weekend");
    KV::days_off["2017-10-09"] = KV::ScheduleDayRec(3, "2017-10-09", "Thanksgiving");

    const auto friday = KV::parse_timestamp("2017-10-06");
    // Saturday, Sunday and the holiday on Monday are passed over in one call, which makes Tuesday
    // the fourth day after Friday.
    EXPECT_EQ(KV::get_next_open_day(friday), friday + 4 * 86400);
    EXPECT_EQ(KV::format_date(KV::get_next_open_day(friday)), "2017-10-10");
    const auto thursday = KV::parse_timestamp("2017-10-05");
    EXPECT_EQ(KV::get_next_open_day(thursday), friday);
}

TEST_F(Dates, NextOpenDayStepsOnTheCalendarAcrossDaylightSaving)
{
    // Eastern time: the clocks go back in the night to Sunday 2017-11-05 (a day of 25 hours) and
    // forward in the night to Sunday 2017-03-12 (23 hours). A shop open every day, then one closed at
    // the weekend around the change.
    struct
    {
        const char* from;
        bool weekends_closed;
        const char* expected;
    } cases[] = {
        {"2017-11-04", false, "2017-11-05"}, {"2017-11-05", false, "2017-11-06"},
        {"2017-03-11", false, "2017-03-12"}, {"2017-03-12", false, "2017-03-13"},
        {"2017-11-03", true, "2017-11-06"},  {"2017-03-10", true, "2017-03-13"},
    };
    for (const auto& c : cases)
    {
        // Entries from an earlier pass would close days that this case needs open. With the list
        // empty, Saturday and Sunday count as open.
        KV::days_off.clear();
        if (c.weekends_closed)
            for (const char* day : {"2017-11-04", "2017-11-05", "2017-03-11", "2017-03-12"})
                KV::days_off[day] = KV::ScheduleDayRec(0, day, "weekend");
        const auto next = KV::get_next_open_day(KV::parse_timestamp(c.from));
        EXPECT_EQ(KV::format_date(next), c.expected) << c.from;
        // The date alone would not show every slip. Adding 86400 seconds to midnight on 2017-03-12
        // gives 01:00 on the 13th, the right date but not midnight; on 2017-11-05 it gives 23:00
        // on the same day.
        EXPECT_EQ(next, KV::parse_timestamp(c.expected)) << c.from << ": still local midnight";
    }
}
