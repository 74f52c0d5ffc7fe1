// The order list's plain rules: columns and sorting, the row builder, lateness and recency, batch
// sizes, the load limit, the progress texts and the colours of rows and texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "KVDates.h"
#include "ColourContrast.h"
#include "KVIdentity.h"
#include "KVLookupCaches.h"
#include "KVPictures.h"
#include "ListColours.h"
#include "ListColumns.h"
#include "ListLoadProgress.h"
#include "ListRowBuilder.h"

namespace
{
    /// The process's time zone set to `zone` while it lives.
    class ScopedTimeZone
    {
    public:
        // Saves TZ before replacing it, since the zone is shared by the whole process and the
        // tests that run afterwards must find it unchanged.
        explicit ScopedTimeZone(const char* zone)
        {
            // setenv may overwrite the text getenv points to, so it is copied into a string before
            // the variable changes.
            const char* old = std::getenv("TZ");
            had = old != nullptr;
            if (had)
                previous = old;
            setenv("TZ", zone, 1);
            tzset();
        }
        // A TZ that was unset is removed again and not set to an empty text, which the C library
        // treats differently. tzset makes the library take up the restored zone.
        ~ScopedTimeZone()
        {
            if (had)
                setenv("TZ", previous.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }

    private:
        bool had = false;
        std::string previous;
    };

    // Makes a row with one cell to sort by and a label in column 2, from which names() reads the
    // order after a sort. Cells are indexed by column id, counted from 1.
    KV::ListRow row_with(int column, const std::string& text, const std::string& name)
    {
        KV::ListRow row;
        row.cells[static_cast<std::size_t>(column)] = text;
        row.cells[2] = name;
        return row;
    }

    std::string names(const std::vector<KV::ListRow>& rows)
    {
        std::string out;
        for (const auto& row : rows)
            out += (out.empty() ? "" : " ") + row.cells[2];
        return out;
    }
}

TEST(ListColumns, FortyColumnsWithTheirSortKeys)
{
    const auto& columns = KV::list_columns();
    ASSERT_EQ(columns.size(), 40u);
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].id, static_cast<int>(i) + 1);
    // Each hidden column holds the sort key of a visible one: 12 serves 13, 31 serves 32, 33
    // serves 34, 35 serves 36 and 39 serves 38, as the cases below show.
    std::vector<int> hidden;
    for (const auto& c : columns)
        if (!c.shown)
            hidden.push_back(c.id);
    EXPECT_EQ(hidden, (std::vector<int>{12, 31, 33, 35, 39}));
    EXPECT_STREQ(columns[37].title, "Total Cost");
    EXPECT_EQ(columns[0].alignment, KV::ListAlignment::centred);

    const struct
    {
        // The clicked column and the one compared in its place. A text such as "$1,200.50" in
        // column 38 does not sort by amount, so 39 holds "1200.50".
        int column, key;
        bool numeric;
    } cases[] = {{1, 1, true},   {2, 2, false},  {5, 5, false},   {11, 11, true},  {12, 12, false},
                 {13, 12, false}, {21, 21, false}, {22, 22, true},  {28, 28, true},  {29, 29, false},
                 {32, 31, false}, {34, 33, false}, {36, 35, false}, {38, 39, true}, {39, 39, true},
                 {40, 40, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::list_sort_key(c.column), c.key) << c.column;
        // The key decides between number and text, not the clicked column: 38 counts as numeric
        // through 39, and 13 as text through 12.
        EXPECT_EQ(KV::is_numeric_list_column(KV::list_sort_key(c.column)), c.numeric) << c.column;
    }
}

TEST(ListColours, EveryTextReadsAtFourAndAHalfToOneOnWhatIsBehindItWhateverTheLogo)
{
    // Each swirl of the logo gives the open rows (its corner colour) and the selection (the corner
    // made light) their colours.
    const char* logos[] = {"blue", "grey", "green", "yellow-green", "light blue", "teal", "purple", "orange",
                           "pink", "magenta", "lime green", "red"};
    for (int logo = 0; logo < 12; ++logo)
    {
        // The index is cast straight to a picture, so the first twelve values of KV::Picture must
        // be the logos. The names above only serve the failure text and must keep the same order.
        const auto corner = KV::get_picture(static_cast<KV::Picture>(logo)).getPixelAt(0, 0);
        const auto selection = KV::background_colour_for(corner);
        for (const bool is_open : {false, true})
            for (const bool late : {false, true})
                for (const bool selected : {false, true})
                    for (const int column : {1, 4, 5, 6})
                    {
                        // A row as the list holds it: only a late order's "Late" cell has a text.
                        KV::ListRow row;
                        row.is_open = is_open;
                        row.cells[1] = "1234";
                        if (late)
                            row.cells[KV::list_late_column] = "3 weeks";
                        const auto c = KV::list_cell_colours(row, selected, column, corner, selection);
                        const auto where = std::string(logos[logo]) + (is_open ? ", open" : ", not open")
                                           + (late ? ", late" : ", not late") + (selected ? ", selected" : "")
                                           + ", column " + std::to_string(column) + ": "
                                           + c.text.toDisplayString(false).toStdString() + " on "
                                           + c.behind_text().toDisplayString(false).toStdString();
                        // Measured against behind_text() and not c.row, because a filled cell
                        // covers the row: a late open order has its text on red.
                        EXPECT_GE(KVTest::contrast_ratio(c.text, c.behind_text()), 4.5) << where;
                        // Selection goes before open: a row that is both takes the selection
                        // colour, not the logo's corner colour.
                        EXPECT_EQ(c.row, selected ? selection : is_open ? corner : juce::Colours::white) << where;
                        // "Late" stays red: its text on a light row, or on an open row the cell of a
                        // late order under white text. The cell of an order that is not late is not
                        // filled: an open row would read as late otherwise.
                        const bool dark_row = is_open && !selected;
                        if (column == KV::list_late_column && !dark_row)
                        {
                            EXPECT_EQ(c.text, KV::list_late_red) << where;
                        }
                        if (column == KV::list_late_column && late && dark_row)
                        {
                            // Red moves from the text to the cell here. This is the one
                            // combination with a filled cell; the others must leave it
                            // transparent.
                            EXPECT_EQ(c.cell, KV::list_late_red) << where;
                            EXPECT_EQ(c.text, juce::Colours::white) << where;
                        }
                        else
                            EXPECT_TRUE(c.cell.isTransparent()) << where;
                    }
    }
}

// A cell reads as the number at its start, so "7 pcs" gives 7, and as 0 when it has none. "nan"
// must give 0 too: NaN is neither less than, equal to nor greater than any number, and a sort over
// it would have no valid order.
TEST(ListColumns, NumericCellsReadAsDecimalNumbers)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {{"", 0}, {"12", 12}, {"950.00", 950}, {"1200.00", 1200}, {"-3.5", -3.5}, {"abc", 0}, {"nan", 0},
                 {"7 pcs", 7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(KV::list_cell_number(c.text), c.value) << c.text;
}

// The sort is asked for by the clicked column, but the rows are filled in its key column: 38 and
// 39 in the first case. As numbers the costs give "c b a"; as text "1200.00" would come before
// "950.00".
TEST(ListColumns, SortIsStableByTheKeyColumn)
{
    const struct
    {
        const char* what;
        int column;
        bool forwards;
        std::vector<KV::ListRow> rows;
        // The labels in the order wanted. Descending must not be the ascending result reversed:
        // for the spray and quote rows that would give "c a d b", while equal keys that keep their
        // order give "a c b d".
        const char* expected;
    } cases[] = {
        {"total cost by the hidden number", 38, true,
         {row_with(39, "1200.00", "a"), row_with(39, "950.00", "b"), row_with(39, "0.00", "c")}, "c b a"},
        {"total cost descending", 38, false,
         {row_with(39, "950.00", "b"), row_with(39, "1200.00", "a"), row_with(39, "0.00", "c")}, "a b c"},
        {"an empty count sorts as 0", 22, true,
         {row_with(22, "3", "a"), row_with(22, "", "b"), row_with(22, "1", "c")}, "b c a"},
        {"created age by the time stamp", 32, true,
         {row_with(31, "2026-12-01 10:00:00", "a"), row_with(31, "2025-01-01 10:00:00", "b")}, "b a"},
        {"text byte by byte: upper case first, prefix first, UTF-8 last", 3, true,
         {row_with(3, "oak", "a"), row_with(3, "Oak", "b"), row_with(3, "oa", "c"), row_with(3, "\xc3\xa9", "d")},
         "b c a d"},
        {"equal keys keep their order ascending", 6, true,
         {row_with(6, "spray", "a"), row_with(6, "quote", "b"), row_with(6, "spray", "c"), row_with(6, "quote", "d")},
         "b d a c"},
        {"equal keys keep their order descending", 6, false,
         {row_with(6, "spray", "a"), row_with(6, "quote", "b"), row_with(6, "spray", "c"), row_with(6, "quote", "d")},
         "a c b d"},
        {"equal numbers keep their order", 40, false,
         {row_with(40, "2", "a"), row_with(40, "5", "b"), row_with(40, "2", "c"), row_with(40, "5", "d")}, "b d a c"},
    };
    for (const auto& c : cases)
    {
        auto rows = c.rows;
        KV::sort_list_rows(rows, c.column, c.forwards);
        EXPECT_EQ(names(rows), c.expected) << c.what;
        // Sorting again by the same column changes nothing.
        KV::sort_list_rows(rows, c.column, c.forwards);
        EXPECT_EQ(names(rows), c.expected) << c.what << " (twice)";
    }
}

TEST(ListLoadProgress, BatchesGrowFromFiveToFifty)
{
    // Each size doubles the last up to a ceiling: after 40 comes 50, not 80. Seven sizes are taken
    // to see 50 follow itself.
    std::vector<int> sizes{KV::first_list_batch_size};
    while (sizes.size() < 7)
        sizes.push_back(KV::next_list_batch_size(sizes.back()));
    EXPECT_EQ(sizes, (std::vector<int>{5, 10, 20, 40, 50, 50, 50}));
}

TEST(ListLoadProgress, TargetsAndProgress)
{
    const struct
    {
        // The target is total * percentage / 100 + 1, so 1000 orders at 10% give 101. Because of
        // the extra one, 12 orders loaded of 12 are 12 / 13 or 92%, and the progress is not yet
        // full.
        std::uint64_t total;
        int percentage;
        bool limited;
        // The percentage -1 converts to the largest 64-bit value, and 12 times that wraps to 2^64
        // - 12; the target becomes 184467440737095517.
        std::uint64_t target;
    } targets[] = {{12, 100, false, 13}, {1000, 10, true, 101}, {1000, 0, true, 1},  {1000, 99, true, 991},
                   {1000, 150, false, 1501}, {0, 100, false, 1}, {12, -1, false, 12 * (~0ull) / 100 + 1}};
    for (const auto& t : targets)
    {
        EXPECT_EQ(KV::is_list_load_limited(t.percentage), t.limited) << t.percentage;
        EXPECT_EQ(KV::list_load_target(t.total, t.percentage), t.target) << t.total << " at " << t.percentage;
    }
    // A negative limit gives a target no load reaches.
    EXPECT_GT(KV::list_load_target(100000, -5), 100000u);

    EXPECT_EQ(KV::list_load_progress(0, 13), 0u);
    EXPECT_EQ(KV::list_load_progress(5, 13), 38u);
    EXPECT_EQ(KV::list_load_progress(12, 13), 92u);
    // Whole batches can overshoot the target: 5 + 10 + 20 + 40 + 50 = 125 passes 101, and the 123%
    // this would give is held at 100.
    EXPECT_EQ(KV::list_load_progress(125, 101), 100u);
}

TEST(ListLoadProgress, Texts)
{
    const auto title = KV::get_title_and_version();
    EXPECT_EQ(KV::list_window_title(), "List - " + title);
    EXPECT_EQ(KV::list_loading_title(38), "List - " + title + " - 38%");
    EXPECT_EQ(KV::list_loading_status(12, 100, 38), "Loading 12 orders from database... (38%)");
    EXPECT_EQ(KV::list_loading_status(12, -4, 38), "Loading 12 orders from database... (38%)");
    EXPECT_EQ(KV::list_loading_status(1000, 10, 14), "Loading 10% of 1000 orders from database... (14%)");
    EXPECT_EQ(KV::list_finished_status(0), "Finished loading 0 orders from database...");
    EXPECT_EQ(KV::list_limit_bubble_text(10),
              "Load limit is enabled.  Loading the most recent 10% of all customer orders.");
    EXPECT_EQ(KV::list_limit_tooltip(125, 1000),
              "Load limit is enabled.\nLoaded the most recent 125 orders (12%)\nfrom a total of 1000 customer "
              "orders.\nSkipped loading an older set of 875 orders.");
    EXPECT_EQ(KV::list_skipped_count(1000, 125), 875u);
    // The counts are unsigned, so 10 - 12 would wrap to a huge number; the result stops at 0
    // instead.
    EXPECT_EQ(KV::list_skipped_count(10, 12), 0u) << "orders added while loading";
    EXPECT_EQ(KV::list_failed_rows_text(1, "/tmp/kv.log"),
              "Failed to load or display 1 work order.\r\n\r\nSee the log file /tmp/kv.log for details.");
    EXPECT_EQ(KV::list_failed_rows_text(3, "/tmp/kv.log"),
              "Failed to load or display 3 work orders.\r\n\r\nSee the log file /tmp/kv.log for details.");
    EXPECT_EQ(KV::list_recent_cutoff(1000000, 7), 1000000 - 7 * 86400);
    // The reference is the next midnight in UTC: 10 seconds into day 5 gives the start of day 6. A
    // time exactly at midnight gives the following midnight, not itself.
    EXPECT_EQ(KV::list_lateness_reference(86400 * 5 + 10), 86400 * 6);
    EXPECT_EQ(KV::list_lateness_reference(86400 * 5), 86400 * 6);
}

TEST(ListLateness, WholeDaysToTheComingMidnightInUtc)
{
    // The timestamp is read in the process's zone, while the reference is a midnight in UTC; with
    // the zone at UTC both speak of the same days.
    const ScopedTimeZone utc("UTC");
    const std::int64_t now = KV::parse_timestamp("2026-12-14 15:30:00");
    const auto reference = KV::list_lateness_reference(now);
    auto days_back = [&](int days) { return KV::format_date(now - days * 86400LL); };

    const struct
    {
        // Lateness runs to the midnight that ends today, so it is one more than the days back: 0
        // gives "1 day", and 13 gives 14 days, the first count shown in weeks. 22 days still read
        // as "3 weeks". A date of tomorrow gives 0 days and no text.
        int days_back;
        const char* expected;
    } cases[] = {{-1, ""},          {0, "1 day"},     {1, "2 days"},   {12, "13 days"},
                 {13, "2 weeks"},   {20, "3 weeks"},  {21, "3 weeks"}, {27, "4 weeks"}, {-30, ""}};
    for (const auto& c : cases)
    {
        KV::ListOrderFields order;
        order.id = 7;
        order.status = "hand sand";
        order.station_dates[5] = days_back(c.days_back);
        EXPECT_EQ(KV::list_lateness(order, reference), c.expected) << c.days_back << " days back";
    }

    // Each status reads its own station's date; other statuses and NULL dates are never late.
    const char* statuses[] = {"released", "breakout and glue", "machine panels", "assembly", "wide belt sand",
                              "hand sand", "custom", "spray", "in shipping area"};
    for (int i = 0; i < 9; ++i)
    {
        KV::ListOrderFields order;
        order.status = statuses[i];
        order.station_dates[static_cast<std::size_t>(i)] = days_back(3);
        // A ship date 30 days back would read as weeks, so "4 days" proves that the station's own
        // date was used.
        order.estimated_ship_date = days_back(30);
        EXPECT_EQ(KV::list_lateness(order, reference), "4 days") << statuses[i];
        order.station_dates[static_cast<std::size_t>(i)].clear();
        EXPECT_EQ(KV::list_lateness(order, reference), "") << statuses[i] << " without a date";
    }
    for (const char* status : {"quote", "shipped", "unknown", "confirmed"})
    {
        KV::ListOrderFields order;
        order.status = status;
        order.station_dates.fill(days_back(30));
        order.estimated_ship_date = days_back(30);
        EXPECT_EQ(KV::list_lateness(order, reference), "") << status;
    }
    KV::ListOrderFields ready;
    ready.status = "ready to ship";
    ready.station_dates.fill(days_back(30));
    // This status goes by the estimated ship date: 6 days back give 7, while the station dates, 30
    // days back, would give weeks.
    ready.estimated_ship_date = days_back(6);
    EXPECT_EQ(KV::list_lateness(ready, reference), "7 days");
}

TEST(ListLateness, WestOfUtcADateOfTodayIsLateOnlyOnceTheUtcDateHasChanged)
{
    // The zone is five hours behind UTC and has no daylight saving rule.
    const ScopedTimeZone west("EST5");
    KV::ListOrderFields order;
    order.status = "custom";
    order.station_dates[6] = "2026-12-13";
    // 15:00 local on the 13th: still the 13th in UTC.
    const std::int64_t afternoon = KV::parse_timestamp("2026-12-13 15:00:00");
    // 15:00 is 20:00 UTC, so the reference is the 14th at 00:00 UTC. The order's date starts at
    // local midnight, 05:00 UTC on the 13th; the 19 hours between them are less than a whole day.
    EXPECT_EQ(KV::list_lateness(order, KV::list_lateness_reference(afternoon)), "");
    // 21:00 local on the 13th: already the 14th in UTC.
    const std::int64_t evening = KV::parse_timestamp("2026-12-13 21:00:00");
    // 21:00 is 02:00 UTC on the 14th, which moves the reference to the 15th at 00:00 UTC: 43
    // hours, one whole day.
    EXPECT_EQ(KV::list_lateness(order, KV::list_lateness_reference(evening)), "1 day");
}

TEST(ListRowBuilder, CellsFlagsAndRecency)
{
    const ScopedTimeZone utc("UTC");
    // The caches are shared by the whole process; emptying them first leaves the ids below as the
    // only ones that resolve.
    KV::clear_lookup_caches();
    KV::customers[4].name = "Acme Cabinets";
    KV::wood_types[2].name = "Hard Maple";
    KV::finish_types[3].name = "Stain";
    KV::finish_details[5].name = "Walnut";
    KV::profiles[6].name = "Shaker";
    KV::profiles[7].name = "Raised";
    KV::mouldings[8].name = "Crown";
    KV::mouldings[9].name = "Bead";

    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    KV::ListOrderFields o;
    o.id = 1234;
    o.customers_id = 4;
    o.ship_to = "Back door";
    o.purchase_order = "PO-9";
    o.status = "quote";
    // Runs of blanks, tabs and line breaks become one blank and the ends are trimmed.
    o.status_comment = "  waiting\tfor\r\n  wood ";
    o.comments = "two\nlines";
    o.related_orders = "12, 15";
    o.barcode_names = "Ann Lee";
    o.barcode_scans = "0";
    o.special_instructions = " fragile ";
    o.wood_types_id = 2;
    o.finish_types_id = 3;
    o.finish_details_id = 5;
    o.frame_profiles_id = 6;
    o.panel_profiles_id = 7;
    o.outside_profiles_id = 99;  // not in the cache
    o.use_mdf_panels = true;
    // The seven counts go to columns 22 to 28 in order, and a "0" gives an empty cell: index 3
    // fills column 25, index 1 leaves column 23 empty.
    o.piece_counts = {"4", "0", "", "1", "0", "0", "2"};
    o.onlay_moulding_id = 8;
    o.normal_moulding_id = 9;
    o.created_username = "ann@office";
    // The text and the epoch are separate inputs and need not agree here: cell 31 is the text cut
    // to whole seconds, cell 32 the age from created_epoch, where 30 days give "4 weeks ago".
    o.created = "2026-01-02 03:04:05.123456+00";
    o.created_epoch = now - 30 * 86400;
    o.last_updated = "2026-01-03 00:00:00";
    o.last_updated_epoch = now - 20 * 86400;
    o.has_estimated_ship_date = true;
    o.estimated_ship_date = "2026-02-01";
    o.estimated_ship_date_epoch = now - 10 * 86400;
    o.lock_username = "bob@shop";
    o.total_cost = "$1,200.50";

    // The context holds just the address of this set, so the set has to outlive the build_list_row
    // calls that use it.
    const std::set<std::uint64_t> open{1234};
    KV::ListRowContext context;
    context.open_ids = &open;
    context.lateness_reference = KV::list_lateness_reference(now);
    context.recent_cutoff = KV::list_recent_cutoff(now, 7);
    auto row = KV::build_list_row(o, context);

    const struct
    {
        int column;
        std::string expected;
    } cells[] = {{1, "1234"},
                 {2, "Acme Cabinets"},
                 {3, "Back door"},
                 {4, "PO-9"},
                 {5, ""},
                 {6, "quote"},
                 {7, "waiting for wood"},
                 {8, "two lines"},
                 {9, "12, 15"},
                 {10, "Ann Lee"},
                 {11, ""},
                 {12, ""},
                 {13, ""},
                 {14, "fragile"},
                 {15, "Hard Maple"},
                 {16, "Stain"},
                 {17, "Walnut"},
                 {18, "Shaker"},
                 {19, "Raised"},
                 {20, ""},
                 {21, "MDF"},
                 {22, "4"},
                 {23, ""},
                 {24, ""},
                 {25, "1"},
                 {28, "2"},
                 {29, "Crown, Bead moulding"},
                 {30, "ann@office"},
                 {31, "2026-01-02 03:04:05"},
                 {32, "4 weeks ago"},
                 {33, "2026-01-03"},
                 {34, "2 weeks ago"},
                 {35, "2026-02-01"},
                 {36, "10 days ago"},
                 {37, "bob@shop"},
                 {38, "$1,200.50"},
                 {39, "1200.50"},
                 {40, ""}};
    for (const auto& c : cells)
        EXPECT_EQ(row.cells[static_cast<std::size_t>(c.column)], c.expected) << "column " << c.column;
    EXPECT_TRUE(row.is_open);
    EXPECT_FALSE(row.is_recent);

    // Variants of single rules.
    {
        auto v = o;
        v.total_cost = "$0.00";
        v.onlay_moulding_id = 0;
        // An actual ship date takes the place of the estimated one in cells 35 and 36, though the
        // estimated one is still set.
        v.has_actual_ship_date = true;
        v.actual_ship_date = "2026-03-04";
        // The extra minute leaves room for time passing while the test runs; at exactly three days
        // a short delay could give a smaller count.
        v.actual_ship_date_epoch = now + 3 * 86400 + 60;
        v.has_scan_time = true;
        v.scan_time = "2026-12-01 08:09:10.5+00";
        v.scan_time_epoch = now - 3 * 86400;
        v.barcode_scans = "17";
        v.id = 99;
        const auto r = KV::build_list_row(v, context);
        EXPECT_EQ(r.cells[38], "");
        EXPECT_EQ(r.cells[39], "0.00");
        EXPECT_EQ(r.cells[29], "Bead moulding");
        EXPECT_EQ(r.cells[35], "2026-03-04");
        EXPECT_EQ(r.cells[36], "in 3 days");
        EXPECT_EQ(r.cells[11], "17");
        EXPECT_EQ(r.cells[12], "2026-12-01 08:09:10");
        EXPECT_EQ(r.cells[13], "3 days ago");
        EXPECT_FALSE(r.is_open);
        EXPECT_TRUE(r.is_recent) << "a scan within the last seven days makes the order recent";
    }

    // Recency: each of the five time stamps counts alone, the cutoff itself included.
    for (int which = 0; which < 5; ++which)
    {
        // A new order on each turn leaves the other four stamps at their initial value, so the one
        // set here decides alone.
        KV::ListOrderFields r;
        std::int64_t* stamps[] = {&r.created_epoch, &r.last_updated_epoch, &r.actual_ship_date_epoch,
                                  &r.estimated_ship_date_epoch, &r.scan_time_epoch};
        *stamps[which] = context.recent_cutoff;
        EXPECT_TRUE(KV::is_recent_order(r, context.recent_cutoff)) << which;
        *stamps[which] = context.recent_cutoff - 1;
        EXPECT_FALSE(KV::is_recent_order(r, context.recent_cutoff)) << which;
    }
    KV::clear_lookup_caches();
}
