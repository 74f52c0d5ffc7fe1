// The schedule tab's plan without a window: shift detection, slots over weekends and closed days, a
// third shift, counts, colours, ship dates, and days across changes of daylight saving time. Every test
// runs in a time zone of its own choosing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "KVDates.h"
#include "SchedulePlan.h"

namespace
{
    /// US Eastern time: clocks go back on Sunday 2026-11-01 and forward on Sunday 2026-03-08.
    const char* const eastern = "EST5EDT,M3.2.0,M11.1.0";
    /// A zone that changes on a working day: Wednesday 2026-03-11 and Wednesday 2026-11-04.
    const char* const wednesday_change = "XST5XDT,M3.2.3,M11.1.3";

    void set_zone(const char* zone)
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

    class SchedulePlanTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const char* old = std::getenv("TZ");
            had_zone = old != nullptr;
            if (had_zone)
                saved_zone = old;
            set_zone(eastern);
        }

        void TearDown() override
        {
            if (had_zone)
                set_zone(saved_zone.c_str());
            else
            {
                ::unsetenv("TZ");
                ::tzset();
            }
        }

    private:
        bool had_zone = false;
        std::string saved_zone;
    };

    KV::ShiftRec shift(std::uint64_t id, const std::string& description, const std::string& start_time,
                       double units = 1.0)
    {
        KV::ShiftRec s;
        s.id = id;
        s.description = description;
        s.start_time = start_time;
        s.units_of_work = units;
        return s;
    }

    /// Morning, afternoon and a night shift; the night shift has the lower id, so the afternoon shift
    /// wins the afternoon kind and "Night" is a third shift.
    std::map<std::uint64_t, KV::ShiftRec> shop_shifts()
    {
        return {{1, shift(1, "Morning", "07:00:00")},
                {2, shift(2, "Night", "23:00:00")},
                {3, shift(3, "Afternoon", "15:00:00")}};
    }

    /// Every Saturday and Sunday of 2026 (stepped on the calendar at noon), as the program generates
    /// them, plus the given closed days.
    std::map<std::string, KV::ScheduleDayRec> closed(bool weekends, const std::vector<std::string>& extra = {})
    {
        std::map<std::string, KV::ScheduleDayRec> days;
        if (weekends)
        {
            std::tm tm{};
            tm.tm_year = 2026 - 1900;
            tm.tm_mon = 0;
            tm.tm_hour = 12;
            for (int day = 1; day <= 366; ++day)
            {
                std::tm d = tm;
                d.tm_mday = day;
                d.tm_isdst = -1;
                const std::time_t t = std::mktime(&d);
                if (d.tm_wday == 0 || d.tm_wday == 6)
                    days[KV::format_date(t)] = KV::ScheduleDayRec(0, KV::format_date(t), "weekend");
            }
        }
        for (const auto& day : extra)
            days[day] = KV::ScheduleDayRec(1, day, "closed");
        return days;
    }

    /// "MM-DD shift..MM-DD shift" per station, "MM-DD shift" for a count of 0, "-" for a blank row.
    std::string describe(const KV::SchedulePlan& plan)
    {
        std::string out;
        for (const auto& s : plan.stations)
        {
            if (!out.empty())
                out += " | ";
            if (s.start_date_text.empty())
            {
                out += "-";
                continue;
            }
            out += KV::format_date(s.start_date).substr(5) + " " + s.start_shift_text;
            if (!s.end_date_text.empty())
                out += ".." + KV::format_date(s.end_date).substr(5) + " " + s.end_shift_text;
        }
        return out;
    }

    std::array<std::string, KV::schedule_station_count> counts(std::vector<std::string> given)
    {
        std::array<std::string, KV::schedule_station_count> c;
        for (auto& t : c)
            t = "0";
        for (std::size_t i = 0; i < given.size(); ++i)
            c[i] = given[i];
        return c;
    }
}

TEST_F(SchedulePlanTest, morning_and_afternoon_shift_follow_description_start_time_and_id)
{
    struct
    {
        std::vector<KV::ShiftRec> table;
        std::uint64_t morning;
        std::uint64_t afternoon;
    } cases[] = {
        {{shift(1, "Morning", "07:00:00"), shift(2, "Afternoon", "15:00:00")}, 1, 2},
        // Exactly 10:00:00 compares above "10:00": an afternoon shift.
        {{shift(1, "Day", "10:00:00")}, 0, 1},
        {{shift(1, "Day", "10:00")}, 1, 0},
        {{shift(1, "Shift am", "14:00:00"), shift(2, "Shift AM", "14:00:00")}, 2, 0},
        {{shift(1, "Early morning", "14:00:00")}, 1, 0},
        // Half a shift is no shift of the plan.
        {{shift(1, "Morning", "07:00:00", 0.5), shift(2, "Late", "15:00:00", 0.5)}, 0, 0},
        // The highest id of a kind wins.
        {{shift(1, "Morning", "07:00:00"), shift(2, "Early", "05:00:00"), shift(5, "Late", "16:00:00"),
          shift(4, "Evening", "18:00:00")},
         2, 5},
        {{}, 0, 0},
    };
    for (const auto& c : cases)
    {
        std::map<std::uint64_t, KV::ShiftRec> table;
        for (const auto& s : c.table)
            table[s.id] = s;
        KV::ShiftRec morning, afternoon;
        KV::find_morning_and_afternoon(table, morning, afternoon);
        std::string names;
        for (const auto& s : c.table)
            names += s.description + "@" + s.start_time + " ";
        EXPECT_EQ(morning.id, c.morning) << names;
        EXPECT_EQ(afternoon.id, c.afternoon) << names;
        if (c.morning == 0)
        {
            EXPECT_EQ(morning.description, "shift") << names;
        }
        if (c.afternoon == 0)
        {
            EXPECT_EQ(afternoon.description, "shift") << names;
        }
    }
}

// A count of shifts is the whole text or nothing: no sign, no decimals, no word after it.
TEST_F(SchedulePlanTest, count_text_is_read_whole_or_refused)
{
    struct
    {
        const char* text;
        bool taken;
        long value;
    } cases[] = {{"3", true, 3},        {"  12 ", true, 12},  {"0", true, 0},       {"1234567", true, 1234567},
                 {"+4", false, 0},      {"-1", false, 0},     {"7 shifts", false, 0}, {"1.5", false, 0},
                 {"", false, 0},        {"abc", false, 0},    {"-", false, 0},      {"x5", false, 0},
                 {"99999999999999999999", false, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::schedule_count_value(c.text), c.value) << '"' << c.text << '"';
        const auto read = KV::read_schedule_count("assembly", c.text);
        EXPECT_EQ(read.taken, c.taken) << '"' << c.text << '"';
        if (!c.taken)
        {
            EXPECT_EQ(read.refusal, std::string("The assembly shifts \"") + c.text
                                        + "\" is not a whole number from 0 to 2147483647.");
        }
    }
}

// A count of shifts stored under a named value is read as a typed count is; one that is no whole count
// (stored before kv-admin read counts whole) is never cut: part of a shift still takes the shift.
TEST_F(SchedulePlanTest, a_stored_shift_count_is_read_whole_and_never_cut)
{
    const struct
    {
        double stored;
        long counted;
    } cases[] = {{0.0, 0},  {2.0, 2},  {7.0, 7},   {2.5, 3},         {1.9, 2},          {0.1, 1},
                 {-3.0, 0}, {-0.5, 0}, {NAN, 0},   {INFINITY, 2147483647}, {1e20, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::named_shift_count("shifts assembly", c.stored), c.counted) << c.stored;
}

TEST_F(SchedulePlanTest, stations_walk_the_open_shifts)
{
    const auto shifts = shop_shifts();
    struct
    {
        const char* zone;
        bool weekends;
        std::vector<std::string> closed_days;
        const char* release;
        const char* shift;
        std::vector<std::string> counts;
        const char* expected;
        const char* ship;
    } cases[] = {
        // Friday morning; the weekend lies inside machine panels; stations of 0 shifts start in the same
        // slot and the ship date is the day "ready to ship" starts.
        {eastern, true, {}, "2026-01-02", "Morning", {"1", "2"},
         "01-02 Morning..01-02 Morning | 01-02 Afternoon..01-05 Morning | 01-05 Afternoon | 01-05 Afternoon | "
         "01-05 Afternoon | 01-05 Afternoon | 01-05 Afternoon | 01-05 Afternoon | 01-05 Afternoon",
         "2026-01-05"},
        // "Ready to ship" with one shift ships the day it starts; with two, the next open day.
        {eastern, true, {}, "2026-01-06", "Morning", {"0", "0", "0", "0", "0", "0", "0", "0", "1"},
         "01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | "
         "01-06 Morning | 01-06 Morning | 01-06 Morning..01-06 Morning",
         "2026-01-06"},
        {eastern, true, {}, "2026-01-06", "Morning", {"0", "0", "0", "0", "0", "0", "0", "0", "2"},
         "01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | "
         "01-06 Morning | 01-06 Morning | 01-06 Morning..01-06 Afternoon",
         "2026-01-07"},
        // A closed day inside a station is skipped like a weekend day.
        {eastern, true, {"2026-01-07"}, "2026-01-06", "Afternoon", {"3", "1"},
         "01-06 Afternoon..01-08 Afternoon | 01-09 Morning..01-09 Morning | 01-09 Afternoon | "
         "01-09 Afternoon | 01-09 Afternoon | 01-09 Afternoon | 01-09 Afternoon | 01-09 Afternoon | "
         "01-09 Afternoon",
         "2026-01-09"},
        // A third shift starts breakout with its own text and is followed by the next open morning.
        {eastern, true, {}, "2026-01-02", "Night", {"2", "1"},
         "01-02 Night..01-05 Morning | 01-05 Afternoon..01-05 Afternoon | 01-06 Morning | 01-06 Morning | "
         "01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning | 01-06 Morning",
         "2026-01-06"},
        // Counts that are no whole number count as 0 in the plan shown (the save refuses them): no
        // leading digits count.
        {eastern, true, {}, "2026-01-05", "Morning", {"abc", "-3", "2 shifts"},
         "01-05 Morning | 01-05 Morning | 01-05 Morning | 01-05 Morning | 01-05 Morning | 01-05 Morning | "
         "01-05 Morning | 01-05 Morning | 01-05 Morning",
         "2026-01-05"},
        // Every station and the ship date run through the weekend and a closed Monday.
        {eastern, true, {"2026-01-12"}, "2026-01-08", "Afternoon",
         {"1", "1", "1", "1", "1", "1", "1", "1", "3"},
         "01-08 Afternoon..01-08 Afternoon | 01-09 Morning..01-09 Morning | 01-09 Afternoon..01-09 Afternoon | "
         "01-13 Morning..01-13 Morning | 01-13 Afternoon..01-13 Afternoon | 01-14 Morning..01-14 Morning | "
         "01-14 Afternoon..01-14 Afternoon | 01-15 Morning..01-15 Morning | 01-15 Afternoon..01-16 Afternoon",
         "2026-01-19"},
        // Clocks go back in the night to Sunday 2026-11-01: a shop open every day still has one Saturday.
        {eastern, false, {}, "2026-10-31", "Morning", {"4", "1"},
         "10-31 Morning..11-01 Afternoon | 11-02 Morning..11-02 Morning | 11-02 Afternoon | 11-02 Afternoon | "
         "11-02 Afternoon | 11-02 Afternoon | 11-02 Afternoon | 11-02 Afternoon | 11-02 Afternoon",
         "2026-11-02"},
        // Clocks go forward in the night to Sunday 2026-03-08.
        {eastern, false, {}, "2026-03-07", "Afternoon", {"3"},
         "03-07 Afternoon..03-08 Afternoon | 03-09 Morning | 03-09 Morning | 03-09 Morning | 03-09 Morning | "
         "03-09 Morning | 03-09 Morning | 03-09 Morning | 03-09 Morning",
         "2026-03-09"},
        // Changes on a working day, with weekends closed.
        {wednesday_change, true, {}, "2026-11-03", "Morning", {"5", "0", "0", "0", "0", "0", "0", "0", "4"},
         "11-03 Morning..11-05 Morning | 11-05 Afternoon | 11-05 Afternoon | 11-05 Afternoon | 11-05 Afternoon | "
         "11-05 Afternoon | 11-05 Afternoon | 11-05 Afternoon | 11-05 Afternoon..11-09 Morning",
         "2026-11-09"},
        {wednesday_change, true, {}, "2026-03-10", "Afternoon", {"3", "2"},
         "03-10 Afternoon..03-11 Afternoon | 03-12 Morning..03-12 Afternoon | 03-13 Morning | 03-13 Morning | "
         "03-13 Morning | 03-13 Morning | 03-13 Morning | 03-13 Morning | 03-13 Morning",
         "2026-03-13"},
    };
    for (const auto& c : cases)
    {
        set_zone(c.zone);
        const auto days = closed(c.weekends, c.closed_days);
        KV::SchedulePlanner planner(shifts, days);
        KV::SchedulePlanInput input;
        input.release_date = c.release;
        input.release_shift = c.shift;
        input.counts = counts(c.counts);
        input.today = "2026-01-01";
        const auto plan = planner.plan(input);
        const std::string where = std::string(c.zone) + " " + c.release + " " + c.shift;

        EXPECT_EQ(describe(plan), c.expected) << where;
        EXPECT_EQ(KV::format_date(plan.ship_date), c.ship) << where;
        EXPECT_FALSE(plan.needs_attention) << where;
        EXPECT_EQ(plan.ship_caption, "Estimate:") << where;
        // The shown texts are the long dates, and every day stays at local midnight.
        for (const auto& s : plan.stations)
        {
            EXPECT_EQ(s.start_date_text, KV::format_long_date(s.start_date)) << where;
            EXPECT_EQ(s.end_date_text, KV::format_long_date(s.end_date)) << where;
            const auto time = static_cast<std::time_t>(s.start_date);
            std::tm tm{};
            ::localtime_r(&time, &tm);
            EXPECT_EQ(tm.tm_hour, 0) << where << " " << s.start_date_text;
        }
    }
}

TEST_F(SchedulePlanTest, release_shift_id_saves_a_third_shift_as_the_afternoon_shift)
{
    const auto shifts = shop_shifts();
    const auto days = closed(true);
    KV::SchedulePlanner planner(shifts, days);
    struct
    {
        const char* shift;
        std::uint64_t id;
    } cases[] = {{"Morning", 1}, {"Afternoon", 3}, {"Night", 3}, {"", 3}};
    for (const auto& c : cases)
    {
        KV::SchedulePlanInput input;
        input.release_date = "2026-01-05";
        input.release_shift = c.shift;
        input.counts = counts({});
        EXPECT_EQ(planner.plan(input).release_shift_id, c.id) << '"' << c.shift << '"';
    }
}

TEST_F(SchedulePlanTest, no_release_date_blanks_every_row)
{
    const auto shifts = shop_shifts();
    const auto days = closed(true);
    KV::SchedulePlanner planner(shifts, days);
    for (const char* release : {"", "not a date", "2026-01"})
    {
        KV::SchedulePlanInput input;
        input.release_date = release;
        input.release_shift = "Morning";
        input.counts = counts({"2", "2", "2", "2", "2", "2", "2", "2", "2"});
        input.today = "2026-01-01";
        const auto plan = planner.plan(input);
        EXPECT_TRUE(plan.needs_attention) << release;
        EXPECT_EQ(describe(plan), "- | - | - | - | - | - | - | - | -") << release;
        for (const auto& s : plan.stations)
        {
            EXPECT_EQ(s.start_date, 0) << release;
            EXPECT_TRUE(s.start_shift_text.empty() && s.end_shift_text.empty()) << release;
        }
        EXPECT_EQ(plan.ship_date, 0) << release;
        EXPECT_EQ(plan.ship_colour, KV::schedule_past_colour) << release;
        EXPECT_EQ(plan.header_ship_date, "") << release;
    }
}

TEST_F(SchedulePlanTest, dates_are_coloured_against_today)
{
    struct
    {
        const char* date;
        std::uint32_t colour;
    } cases[] = {{"2026-01-04", KV::schedule_past_colour},
                 {"2026-01-05", KV::schedule_today_colour},
                 {"2026-01-06", KV::schedule_future_colour},
                 {"", KV::schedule_past_colour}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::schedule_date_colour(KV::parse_timestamp(c.date), "2026-01-05"), c.colour) << c.date;

    // A plan that runs through today: each row's start and end take the colour of their own day.
    const auto shifts = shop_shifts();
    const auto days = closed(true);
    KV::SchedulePlanner planner(shifts, days);
    KV::SchedulePlanInput input;
    input.release_date = "2026-01-02";
    input.release_shift = "Morning";
    input.counts = counts({"1", "2", "2", "0", "0", "0", "0", "0", "2"});
    input.today = "2026-01-05";
    const auto plan = planner.plan(input);
    EXPECT_EQ(plan.stations[0].start_colour, KV::schedule_past_colour);
    EXPECT_EQ(plan.stations[1].start_colour, KV::schedule_past_colour);
    EXPECT_EQ(plan.stations[1].end_colour, KV::schedule_today_colour);
    EXPECT_EQ(plan.stations[2].start_colour, KV::schedule_today_colour);
    EXPECT_EQ(plan.stations[2].end_colour, KV::schedule_future_colour);
    EXPECT_EQ(KV::format_date(plan.ship_date), "2026-01-07");
    EXPECT_EQ(plan.ship_colour, KV::schedule_future_colour);
    EXPECT_EQ(plan.header_ship_date, "Wed Jan 07");
}

TEST_F(SchedulePlanTest, actual_ship_date_replaces_the_estimate)
{
    const auto shifts = shop_shifts();
    const auto days = closed(true);
    KV::SchedulePlanner planner(shifts, days);
    KV::SchedulePlanInput input;
    input.release_date = "";
    input.release_shift = "Morning";
    input.counts = counts({"1"});
    input.today = "2026-02-01";
    input.actual_ship_date = "2026-01-20 14:30:00";
    const auto plan = planner.plan(input);
    EXPECT_TRUE(plan.actual);
    EXPECT_EQ(plan.ship_caption, "Actual:");
    EXPECT_EQ(KV::format_date(plan.ship_date), "2026-01-20");
    EXPECT_EQ(plan.header_ship_date, "Tue Jan 20");
    EXPECT_EQ(plan.ship_colour, KV::schedule_past_colour);
    EXPECT_TRUE(plan.needs_attention);
}

TEST_F(SchedulePlanTest, ship_date_label_adds_the_distance_beyond_a_day)
{
    const std::int64_t now = KV::parse_timestamp("2026-06-10 12:00:00");
    struct
    {
        std::int64_t ship;
        bool with_distance;
    } cases[] = {{now + 2 * 86400, true}, {now - 3 * 86400, true}, {now + 86400, false},
                 {now - 86400, false},    {now + 3600, false},     {now + 86401, true}};
    for (const auto& c : cases)
    {
        const auto text = KV::ship_date_text(c.ship, now);
        const auto date = KV::format_long_date(c.ship);
        EXPECT_EQ(text.substr(0, date.size()), date) << c.ship - now;
        EXPECT_EQ(text.size() > date.size(), c.with_distance) << c.ship - now << ": " << text;
        if (c.with_distance)
        {
            EXPECT_EQ(text.substr(date.size(), 3), ":  ") << text;
        }
    }
    EXPECT_EQ(KV::ship_date_text(0, now), "");
}
