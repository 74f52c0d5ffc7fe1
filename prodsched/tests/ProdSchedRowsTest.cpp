// What a row of the schedule view becomes: the station walk, lateness, counts, finish and profile
// texts, the statements of the temporary table and the row colours. UTC throughout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

#include "ProdSchedRows.h"

namespace
{
    // Seconds in a day, the unit in which the tests shift epoch times.
    constexpr std::int64_t day = 86400;
    // Monday 2026-03-02 12:00 UTC.
    constexpr std::int64_t now = 1772452800;

    // Pins the time zone for each test, because texts such as "Mar 03" depend on the local
    // calendar day. The zone is process-wide state, so the earlier value is put back afterwards
    // for other tests in the same run.
    class ScheduleRows : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const char* old = std::getenv("TZ");
            // Copied before setenv runs, because the pointer from getenv may no longer hold the
            // old text once the variable changes.
            saved_tz = old == nullptr ? "" : old;
            // Tells an unset variable from one set to an empty text, as saved_tz is empty in both
            // cases.
            had_tz = old != nullptr;
            ::setenv("TZ", "UTC", 1);
            ::tzset();
        }
        void TearDown() override
        {
            // Removing the variable and setting it to an empty text are different states for the C
            // library, so each is restored as it was found. The tzset below makes the library read
            // it again.
            if (had_tz)
                ::setenv("TZ", saved_tz.c_str(), 1);
            else
                ::unsetenv("TZ");
            ::tzset();
        }

        std::string saved_tz;
        bool had_tz = false;
    };

    /// An order in `status` whose stations start one day apart, the last (ready to ship) 10 days ahead,
    /// every station with work.
    KV::ScheduleViewRow order(const std::string& status)
    {
        KV::ScheduleViewRow row;
        row.id = 4711;
        row.status = status;
        row.number_of_doors = 14;
        row.number_of_drawers = 3;
        row.number_of_dtdb = 2;
        // The two vectors run in parallel, one entry per station, counted back from shipping.
        // Index 0 starts at now + 10 days and index 4 at now + 6 days, so a test that edits index
        // 2 edits Spray.
        for (std::size_t i = 0; i < KV::schedule_stations().size(); ++i)
        {
            row.station_start.push_back(now + (10 - static_cast<std::int64_t>(i)) * day);
            row.station_work_units.push_back(1.5);
        }
        return row;
    }

    // Reads a cell by its header, so that the tests do not depend on column positions. Column ids
    // count from 1 and the values from 0, hence the id - 1.
    std::string value(const std::vector<std::string>& values, const char* header)
    {
        const int id = KV::schedule_column_id(header);
        EXPECT_NE(id, 0) << header;
        // EXPECT_NE records the failure but lets the test go on, so an unknown header must not
        // reach the index: 0 - 1 would wrap to a huge position.
        return id == 0 ? std::string() : values[static_cast<std::size_t>(id - 1)];
    }

    // Answers each id with a default profile, for the tests in which profiles play no part.
    const KV::ScheduleProfileLookup no_profiles = [](std::uint64_t) { return KV::ScheduleProfile{}; };
}

TEST_F(ScheduleRows, TheWalkFillsTheCurrentStationAndThoseAfterIt)
{
    // In the same order as the indices of station_start, from the end of production back to its
    // beginning, so a status fills a run from the left. Spray is at index 2, so its case expects 3
    // filled columns. The status "other" names no column here and fills all 11, as "confirmed"
    // does.
    const char* stations[] = {"Ready to ship", "In shipping area", "Spray", "Custom", "Hand sand", "Wide belt sand",
                              "Assembly", "Machine panels", "Breakout and glue", "Released", "Confirmed"};
    struct Case
    {
        std::string status;
        int filled; // the first `filled` station columns have a date, the rest are empty
    } cases[] = {
        {"ready to ship", 1},   {"spray", 3},  {"hand sand", 5}, {"breakout and glue", 9},
        {"released", 10},       {"confirmed", 11}, {"other", 11},
    };
    for (const auto& c : cases)
    {
        const auto values = KV::build_schedule_values(order(c.status), now, no_profiles);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(value(values, stations[i]).empty(), i >= c.filled)
                << c.status << ": column " << stations[i] << " reads \"" << value(values, stations[i]) << "\"";
    }
    const auto confirmed = KV::build_schedule_values(order("confirmed"), now, no_profiles);
    // Confirmed repeats the date of Released. Released is index 9, so it starts at now + 1 day,
    // Mar 03; index 0 starts at now + 10 days, Mar 12.
    EXPECT_EQ(value(confirmed, "Confirmed"), value(confirmed, "Released"));
    EXPECT_EQ(value(confirmed, "Released"), "Mar 03");
    EXPECT_EQ(value(confirmed, "Ready to ship"), "Mar 12");
}

// Only whole days count: 1 day 23 hours gives no text, exactly 2 days gives "2 days late", and the
// 5 seconds over 22 days are dropped. A start of 0 means no start at all and is reported as 365
// days.
TEST_F(ScheduleRows, LatenessCountsFromTheSecondWholeDayPastTheCurrentStation)
{
    struct Case
    {
        // Seconds before now; a negative number is a start still to come.
        std::int64_t started_ago;
        std::string late;
        int days;
    } cases[] = {
        {day + 23 * 3600, "", 0}, {2 * day, "2 days late", 2}, {22 * day + 5, "22 days late", 22},
        {-3 * day, "", 0},        {0, "", 0},
    };
    for (const auto& c : cases)
    {
        const auto lateness = KV::schedule_lateness(now - c.started_ago, now);
        EXPECT_EQ(lateness.text, c.late) << c.started_ago;
        EXPECT_EQ(lateness.days, c.days) << c.started_ago;
    }
    const auto unscheduled = KV::schedule_lateness(0, now);
    EXPECT_EQ(unscheduled.text, "not scheduled?");
    EXPECT_EQ(unscheduled.days, 365);

    // The current station's start decides, even when it has no work and shows no date.
    auto row = order("spray");
    row.station_start[2] = now - 3 * day;
    row.station_work_units[2] = 0;
    const auto values = KV::build_schedule_values(row, now, no_profiles);
    EXPECT_EQ(value(values, "Spray"), "");
    EXPECT_EQ(value(values, "Late"), "3 days late");
    EXPECT_EQ(value(values, "Days Late"), "3");

    // No start at the current station.
    row.station_start[2] = 0;
    // The work is put back, so that the missing start is the one thing that can make this row
    // unscheduled.
    row.station_work_units[2] = 2;
    const auto unplanned = KV::build_schedule_values(row, now, no_profiles);
    EXPECT_EQ(value(unplanned, "Late"), "not scheduled?");
    EXPECT_EQ(value(unplanned, "Days Late"), "365");
}

// Qty adds doors, drawers and dtdb: 14 + 3 + 2 = 19. The second half changes the same row, so what
// it does not set again, such as the profile ids and the colour, still holds.
TEST_F(ScheduleRows, CountsFinishProfilesAndScans)
{
    auto row = order("assembly");
    row.customer_name = "Birch & Co";
    row.wood_name = "Red Oak 1/4 Cut";
    row.frame_profiles_id = 1;
    row.panel_profiles_id = 2;
    row.outside_profiles_id = 99;
    row.finish_type_name = "Unfinished Maple";
    row.finish_type_colour = "Natural";
    row.status_comment = "two\nlines";
    row.estimated_ship_date_epoch = now + 5 * day;
    const KV::ScheduleProfileLookup profiles = [](std::uint64_t id) {
        std::map<std::uint64_t, KV::ScheduleProfile> known = {{1, {true, "Mitre Frame", true}}, {2, {true, "Raised", false}}};
        const auto it = known.find(id);
        // Id 99 is not in the map and gets a default profile, which must leave the Outside column
        // empty.
        return it == known.end() ? KV::ScheduleProfile{} : it->second;
    };

    auto values = KV::build_schedule_values(row, now, profiles);
    EXPECT_EQ(value(values, "K.V."), "4711");
    EXPECT_EQ(value(values, "Qty"), "19");
    EXPECT_EQ(value(values, "DT"), "2");
    EXPECT_EQ(value(values, "BB"), "");
    EXPECT_EQ(value(values, "Quantity"), "2 dtdb, 14 do, 3 dw");
    EXPECT_EQ(value(values, "Wood"), "ReO/4");
    EXPECT_EQ(value(values, "Mitre"), "M");
    EXPECT_EQ(value(values, "Frame"), "Mitre Frame");
    EXPECT_EQ(value(values, "Panel"), "Raised");
    EXPECT_EQ(value(values, "Outside"), "") << "an id without a profile";
    EXPECT_EQ(value(values, "Finish"), "UN/Natural");
    EXPECT_EQ(value(values, "Finish details"), "Natural - Unfinished Maple");
    EXPECT_EQ(value(values, "Status comment"), "two lines");
    EXPECT_EQ(value(values, "Last scanned"), "");
    EXPECT_EQ(value(values, "Scanned"), "");
    EXPECT_EQ(value(values, "Ship date"), "Mar 07");
    EXPECT_EQ(value(values, "Ship date epoch"), std::to_string(now + 5 * day));
    // Hand sand is index 4, so it starts 10 - 4 = 6 days from now. The epoch columns hold the
    // seconds as text.
    EXPECT_EQ(value(values, "Hand sand epoch"), std::to_string(now + 6 * day));

    // The same two words in the other order: the name now ends with "Unfinished" instead of
    // beginning with it, and the short finish changes from UN to FIN.
    row.finish_type_name = "Maple Unfinished";
    row.finish_detail_name = "Glaze";
    row.has_finish_detail = true;
    // With every count at 0, Qty still reads "0" while Quantity is empty. The frame profile id is
    // still 1, so Mitre and Frame are emptied by the counts and not by a missing profile.
    row.number_of_doors = row.number_of_drawers = 0;
    row.number_of_dtdb = 0;
    row.has_scan_time = true;
    row.scan_time_epoch = now - 3 * 3600;
    row.barcode_employee_name = "Anna Ek";
    values = KV::build_schedule_values(row, now, profiles);
    EXPECT_EQ(value(values, "Finish"), "FIN/Natural");
    EXPECT_EQ(value(values, "Finish details"), "Natural - Maple Unfinished - Glaze");
    EXPECT_EQ(value(values, "Mitre"), "") << "no doors or drawers";
    EXPECT_EQ(value(values, "Frame"), "");
    EXPECT_EQ(value(values, "Quantity"), "");
    EXPECT_EQ(value(values, "Qty"), "0");
    EXPECT_FALSE(value(values, "Last scanned").empty());
    EXPECT_EQ(value(values, "Scanned"), "Anna Ek");
}

TEST_F(ScheduleRows, StatementsQuoteEveryText)
{
    auto row = order("spray");
    row.customer_name = "O'Brien";
    // A text that would close its literal and open another if it went into the statement unquoted.
    row.related_orders = "12', '13";
    const auto values = KV::build_schedule_values(row, now, no_profiles);
    // Stands in for the connection's escaping. It doubles apostrophes but adds none around the
    // text, so the enclosing ones in the expected statement come from schedule_insert_sql.
    const auto esc = [](const std::string& text) {
        std::string out;
        for (const char c : text)
            out += c == '\'' ? std::string("''") : std::string(1, c);
        return out;
    };
    const auto sql = KV::schedule_insert_sql(values, esc);
    // rfind with position 0 matches only at the very start, so this checks a prefix.
    EXPECT_EQ(sql.rfind("INSERT INTO tmp_production_schedule (customer, purchase_order, ship_via, ship_to, order_id, qty, ", 0), 0u);
    // The order id and qty stand as bare numbers, while the door and drawer counts are quoted as
    // texts.
    EXPECT_NE(sql.find(") VALUES ('O''Brien', '', '', '', 4711, 19, '2', '', '14', '3', "), std::string::npos) << sql;
    EXPECT_NE(sql.find("'12'', ''13'"), std::string::npos) << "the related orders go through the quoting: " << sql;

    auto without_id = values;
    // Index 4 is column 5, "K.V.", which holds the order id.
    without_id[4] = "0";
    EXPECT_NE(KV::schedule_insert_sql(without_id, esc).find(", NULL, 19, "), std::string::npos);

    const auto create = KV::create_schedule_table_sql();
    EXPECT_EQ(create.rfind("CREATE TEMPORARY TABLE tmp_production_schedule (id BIGSERIAL UNIQUE PRIMARY KEY, "
                           "customer TEXT NOT NULL, purchase_order TEXT NOT NULL", 0), 0u);
    EXPECT_NE(create.find("order_id BIGINT NOT NULL, qty INTEGER NOT NULL"), std::string::npos);
    EXPECT_NE(create.find("status kelvane.status_type NOT NULL"), std::string::npos);
    EXPECT_NE(create.find("late TEXT NOT NULL, days_late INTEGER NOT NULL)"), std::string::npos);
}

// Green and blue lose 12 for each day late while red stays full: 2 days give 255 - 24 = 231 (E7)
// and 21 days give 255 - 252 = 3. At 22 days 264 would pass below zero, so the value stops at 0,
// as it does for the 365 of an unscheduled order.
TEST_F(ScheduleRows, RowsTurnRedWithTheirDaysLate)
{
    struct Case
    {
        int days;
        std::uint32_t argb;
    } cases[] = {{0, 0xFFFFFFFF}, {2, 0xFFFFE7E7}, {21, 0xFFFF0303}, {22, 0xFFFF0000}, {365, 0xFFFF0000}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::schedule_row_argb(c.days), c.argb) << c.days;
}

// Ids count from 1 and the match is case-sensitive. An unknown or empty header gives 0, which
// value() relies on to notice a mistyped name.
TEST_F(ScheduleRows, HeadersAreTheReportsColumnNames)
{
    EXPECT_EQ(KV::schedule_column_id("Customer"), 1);
    EXPECT_EQ(KV::schedule_column_id("K.V."), 5);
    EXPECT_EQ(KV::schedule_column_id("Days Late"), 44);
    EXPECT_EQ(KV::schedule_column_id("days late"), 0);
    EXPECT_EQ(KV::schedule_column_id(""), 0);
}
