#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "KVDates.h"
#include "KVLookupRecords.h"
#include "VtlNumbers.h"

// The plan of the schedule tab without a window: from the release date and shift, the stations' shift
// counts, the shift table, the closed days and today, the start and end of every station and the ship
// date. Days are stepped on the calendar, so that a change of daylight saving time moves no date.
namespace KV
{
    /// The nine production stations, in the order of work.
    constexpr std::size_t schedule_station_count = 9;

    /// The text colours of a date: before today, today, later (ARGB).
    constexpr std::uint32_t schedule_past_colour = 0xFFFF0000;
    constexpr std::uint32_t schedule_today_colour = 0xFF0000FF;
    constexpr std::uint32_t schedule_future_colour = 0xFF006400;

    /// What the plan is computed from.
    struct SchedulePlanInput
    {
        /// The release date as "%Y-%m-%d"; empty (or not a date) for none.
        std::string release_date;
        /// The release shift's description as the drop-down shows it.
        std::string release_shift;
        /// Each station's count of shifts as typed; read as a leading integer, anything else is 0.
        std::array<std::string, schedule_station_count> counts;
        /// Today as "%Y-%m-%d".
        std::string today;
        /// The order's actual ship date text when the order is shipped (or "other") with no status change
        /// pending; empty otherwise. It replaces the estimate.
        std::string actual_ship_date;
    };

    /// One station in the plan. The texts are empty when the row is blank.
    struct ScheduleStation
    {
        /// The first day of the station (0 with no release date); saved as its "_start_date".
        std::int64_t start_date = 0;
        /// The day of its last shift; 0 when the row is blank or the count is 0.
        std::int64_t end_date = 0;
        /// The count of shifts used, negatives as 0.
        int count = 0;
        std::string start_date_text;
        std::string start_shift_text;
        std::string end_date_text;
        std::string end_shift_text;
        std::uint32_t start_colour = schedule_past_colour;
        std::uint32_t end_colour = schedule_past_colour;
    };

    struct SchedulePlan
    {
        /// The shop's morning and afternoon shift (default records when the table has none of a kind).
        ShiftRec morning;
        ShiftRec afternoon;
        /// The id saved as start_shift: the morning shift's when the release shift is the morning shift,
        /// else the afternoon shift's (a third shift is so saved as the afternoon shift).
        std::uint64_t release_shift_id = 0;
        /// No release date.
        bool needs_attention = true;
        std::array<ScheduleStation, schedule_station_count> stations;
        /// The estimated (or actual) ship date; 0 for none.
        std::int64_t ship_date = 0;
        /// True when ship_date is the actual ship date.
        bool actual = false;
        /// "Estimate:" or "Actual:".
        std::string ship_caption = "Estimate:";
        std::uint32_t ship_colour = schedule_past_colour;
        /// The ship date as "%a %b %d" for the order's header; empty for none.
        std::string header_ship_date;
    };

    /// A station's count of shifts as typed, read whole (Vtl::readWholeNumber): 0 to 2147483647, blanks
    /// around it aside; the refusal names the station ("The assembly shifts \"1.5\" is not a whole
    /// number from 0 to 2147483647.").
    Vtl::TypedNumber<long long> read_schedule_count(const std::string& station, const std::string& text);
    /// The count of read_schedule_count; 0 for a text it refuses, which the save refuses in turn.
    long schedule_count_value(const std::string& text);
    /// A count of shifts stored under the named value `name`, read whole as a typed count is
    /// (Vtl::readWholeNumber, 0 to 2147483647). A stored value that is no whole count is never cut:
    /// part of a shift still takes the shift, so 2.5 counts 3 (up to the largest count), a negative
    /// value or NaN 0, and the log names the value and what the schedule takes instead.
    long named_shift_count(const std::string& name, double stored);

    /// The morning and afternoon shifts of a shift table: shifts below one unit of work are skipped; a
    /// description with "orning", "am" or "AM", or else a start time up to "10:00", makes a morning shift;
    /// the highest id of each kind wins.
    void find_morning_and_afternoon(const std::map<std::uint64_t, ShiftRec>& shifts, ShiftRec& morning,
                                    ShiftRec& afternoon);

    /// The first calendar day after t whose "%Y-%m-%d" is no key of closed_days.
    std::int64_t next_open_day(std::int64_t t, const std::map<std::string, ScheduleDayRec>& closed_days);

    /// A date as the order's header shows it: "%a %b %d" ("Mon Oct 02") in local time; empty for no date.
    std::string schedule_header_date(std::int64_t t);

    /// The text of the ship date label: the long date, followed by ":  " and how far it lies from now
    /// (Vtl::approximateTime) when it lies more than a day before or after `now`; empty for no date.
    std::string ship_date_text(std::int64_t ship_date, std::int64_t now);

    /// The colour of a date against today ("%Y-%m-%d"); no date counts as before today.
    std::uint32_t schedule_date_colour(std::int64_t t, const std::string& today);

    /// Lays out plans over one shift table and one set of closed days (the tab passes KV::shifts and
    /// KV::days_off, a test tables of its own). Both are held by reference.
    class SchedulePlanner
    {
    public:
        SchedulePlanner(const std::map<std::uint64_t, ShiftRec>& shifts,
                        const std::map<std::string, ScheduleDayRec>& closed_days);

        /// The slot after (date, shift): the afternoon of the same day after the morning shift, else the
        /// morning of the next open day (so any other shift text counts as an afternoon).
        void next_slot(std::int64_t& date, std::string& shift, const std::string& morning,
                       const std::string& afternoon) const;

        /// The whole plan.
        SchedulePlan plan(const SchedulePlanInput& input) const;

    private:
        const std::map<std::uint64_t, ShiftRec>& shifts;
        const std::map<std::string, ScheduleDayRec>& closed_days;
    };
}
