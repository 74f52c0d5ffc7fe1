/*
 * Works out when an order passes through each station and when it ships. Time is counted in slots,
 * a morning and an afternoon on each open day; plan walks the stations in order and starts each
 * one in the slot after the previous one's last. Dates are timestamps in which 0 means none, and
 * the helpers turn them into texts and colours.
 */
#include "SchedulePlan.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "KVDates.h"
#include "KVLogging.h"
#include "VtlText.h"

std::string KV::schedule_header_date(std::int64_t t)
{
    // No date gives a blank header rather than a day in 1970.
    if (t <= 0)
        return std::string();
    const auto time = static_cast<std::time_t>(t);
    std::tm tm{};
    ::localtime_r(&time, &tm);
    std::ostringstream out;
    // Day and month names stay English whatever the global locale is, as in "Tue Mar 05".
    out.imbue(std::locale::classic());
    out << std::put_time(&tm, "%a %b %d");
    return out.str();
}

std::string KV::ship_date_text(std::int64_t ship_date, std::int64_t now)
{
    auto text = format_long_date(ship_date);
    // The relative time is added only when the date is more than 86400 seconds, one day, from now
    // in either direction.
    if (ship_date > 0 && (ship_date > now + 86400 || ship_date < now - 86400))
        text += ":  " + Vtl::approximateTime(ship_date);
    return text;
}

Vtl::TypedNumber<long long> KV::read_schedule_count(const std::string& station, const std::string& text)
{
    return Vtl::readWholeNumber(station + " shifts", text, 0, Vtl::int_column_max);
}

long KV::schedule_count_value(const std::string& text)
{
    // The station name is left empty because it would appear only in the refusal, which is dropped
    // here.
    const auto count = read_schedule_count({}, text);
    return count ? static_cast<long>(count.value) : 0;
}

long KV::named_shift_count(const std::string& name, double stored)
{
    char text[64];
    // Writes the shortest text that gives the same number back, so a stored 3.0 becomes "3" and
    // passes as whole, while 1.5 is refused.
    const auto written = std::to_chars(text, text + sizeof text, stored);
    const auto count = Vtl::readWholeNumber(name, std::string(text, written.ec == std::errc() ? written.ptr : text), 0,
                                            Vtl::int_column_max);
    if (count)
        return static_cast<long>(count.value);
    long taken = 0;
    // The upper limit is tested before the cast, which is undefined for a double too large for
    // long. A fraction is rounded up, so 1.5 counts as 2; negative values and NaN fail both tests
    // and count as 0.
    if (stored >= static_cast<double>(Vtl::int_column_max))
        taken = static_cast<long>(Vtl::int_column_max);
    else if (stored > 0.0)
        taken = static_cast<long>(std::ceil(stored));
    KV_LOG_WARNING << count.refusal << " The schedule counts " << taken << " shifts for it until kv-admin mends it.";
    return taken;
}

void KV::find_morning_and_afternoon(const std::map<std::uint64_t, ShiftRec>& shifts, ShiftRec& morning,
                                    ShiftRec& afternoon)
{
    morning = ShiftRec();
    afternoon = ShiftRec();
    for (const auto& [id, shift] : shifts)
    {
        // Shifts with less than one unit of work do not take part. Of several that qualify, the
        // one with the highest id wins, as later entries overwrite earlier ones.
        if (shift.units_of_work < 1.0)
            continue;
        const auto& d = shift.description;
        // Searching for "orning" finds both "Morning" and "morning".
        const bool is_morning = d.find("orning") != std::string::npos || d.find("am") != std::string::npos
                                || d.find("AM") != std::string::npos || shift.start_time <= std::string("10:00");
        (is_morning ? morning : afternoon) = shift;
    }
}

std::int64_t KV::next_open_day(std::int64_t t, const std::map<std::string, ScheduleDayRec>& closed_days)
{
    // Steps before it tests, so the result is always a later day than the one given. With Saturday
    // and Sunday closed, Friday leads to Monday.
    do
        t = next_calendar_day(t);
    while (closed_days.count(format_date(t)) != 0);
    return t;
}

std::uint32_t KV::schedule_date_colour(std::int64_t t, const std::string& today)
{
    // Dates are compared as text, so today has to be in the form format_date writes.
    const auto date = format_date(t);
    if (date < today)
        return schedule_past_colour;
    if (date == today)
        return schedule_today_colour;
    return schedule_future_colour;
}

KV::SchedulePlanner::SchedulePlanner(const std::map<std::uint64_t, ShiftRec>& shifts,
                                     const std::map<std::string, ScheduleDayRec>& closed_days)
    : shifts(shifts), closed_days(closed_days)
{
}

void KV::SchedulePlanner::next_slot(std::int64_t& date, std::string& shift, const std::string& morning,
                                    const std::string& afternoon) const
{
    // Any shift other than the morning counts as the afternoon and leads to the next open day's
    // morning.
    if (shift == morning)
    {
        shift = afternoon;
        return;
    }
    date = next_open_day(date, closed_days);
    shift = morning;
}

KV::SchedulePlan KV::SchedulePlanner::plan(const SchedulePlanInput& input) const
{
    SchedulePlan plan;
    find_morning_and_afternoon(shifts, plan.morning, plan.afternoon);
    const auto& m = plan.morning.description;
    const auto& a = plan.afternoon.description;

    std::int64_t date = input.release_date.empty() ? 0 : parse_timestamp(input.release_date);
    // A negative timestamp is treated like a missing release date.
    if (date < 0)
        date = 0;
    std::string shift = input.release_shift;
    plan.needs_attention = date == 0;
    plan.release_shift_id = shift == m ? plan.morning.id : plan.afternoon.id;

    for (std::size_t i = 0; i < schedule_station_count; ++i)
    {
        if (i + 1 == schedule_station_count)
            plan.ship_date = date; // the first slot of "ready to ship"

        auto& station = plan.stations[i];
        station.start_date = date;
        const long count = schedule_count_value(input.counts[i]);
        station.count = count < 0 ? 0 : (count > INT_MAX ? INT_MAX : static_cast<int>(count));

        // Without a release date only the counts are recorded; the station's texts stay blank.
        if (date == 0)
            continue;

        std::int64_t end = date;
        std::string end_shift = shift;
        // Starts at 1 because the first slot is already one shift: 3 shifts from Monday morning
        // end on Tuesday morning if Tuesday is open.
        for (int k = 1; k < station.count; ++k)
            next_slot(end, end_shift, m, a);

        station.start_date_text = format_long_date(date);
        station.start_shift_text = shift;
        if (station.count > 0)
        {
            station.end_date = end;
            station.end_date_text = format_long_date(end);
            station.end_shift_text = end_shift;
        }
        station.start_colour = schedule_date_colour(date, input.today);
        station.end_colour = schedule_date_colour(end, input.today);

        // A station without shifts uses no slot, so the next one starts at the same date and
        // shift.
        if (station.count > 0)
        {
            date = end;
            shift = end_shift;
            next_slot(date, shift, m, a);
        }
    }

    // A "ready to ship" of more than one shift ships in the slot after its last shift.
    if (plan.stations.back().count > 1)
        plan.ship_date = date;

    // An actual ship date replaces the planned one, even when there is no release date.
    if (!input.actual_ship_date.empty())
    {
        plan.ship_date = parse_timestamp(input.actual_ship_date);
        plan.actual = true;
        plan.ship_caption = "Actual:";
    }
    if (plan.ship_date < 0)
        plan.ship_date = 0;
    plan.ship_colour = schedule_date_colour(plan.ship_date, input.today);
    plan.header_ship_date = schedule_header_date(plan.ship_date);
    return plan;
}
