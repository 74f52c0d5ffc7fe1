// The order tab's statements and the status tab's texts and layout, without windows or a database.
#include <gtest/gtest.h>

#include <string>

#include "KVDates.h"
#include "OrderTabStatements.h"
#include "StatusTabTexts.h"

namespace
{
    /// Quotes as a transaction does: single quotes doubled, the text between quotes.
    std::string quote(const std::string& text)
    {
        // The opening quote goes in before the loop and the closing one after it, so an empty text
        // still gives '' and O'Brien gives 'O''Brien'. Only single quotes are changed; a backslash
        // passes through as it is.
        std::string quoted = "'";
        for (const char c : text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
}

TEST(StatusTexts, HistoryTextsNameTheOldAndNewStatus)
{
    struct
    {
        const char* old_status;
        const char* new_status;
        const char* expected;
    } cases[] = {
        {"", "quote", "initial order status set to 'quote'"},
        {"released", "released", "status re-set to 'released'"},
        {"quote", "released", "status modified from 'quote' to 'released'"},
        {"in shipping area", "ready to ship", "status modified from 'in shipping area' to 'ready to ship'"},
    };
    // Two equal names give the "re-set" wording, and two differing ones name the old status before
    // the new.
    for (const auto& c : cases)
        EXPECT_EQ(KV::status_history_text(c.old_status, c.new_status), c.expected)
            << c.old_status << " -> " << c.new_status;
    EXPECT_EQ(KV::invoice_history_text(1001), "order has been assigned invoice #1001");
    // The activity table lists the status rows by "status" in their text; the invoice row must not match.
    EXPECT_EQ(KV::invoice_history_text(1001).find("status"), std::string::npos);
    // The reverse holds for status rows: activity_query filters on description LIKE '%status%', so
    // a wording without that word would drop out of the table.
    EXPECT_NE(KV::status_history_text("", "quote").find("status"), std::string::npos);
}

TEST(StatusTexts, TheCrmNoteQuotesBothStatusesAndAddsAKnownShipDate)
{
    // A ship date of 0 means none is known, and the note then ends after the first sentence.
    EXPECT_EQ(KV::status_note_text("quote", "released", 0), "Order status changed from \"quote\" to \"released\".");
    const std::int64_t noon = 1506600000;  // 2017-09-28 12:00 UTC
    // The expected text calls format_long_date itself, so this checks only how the note is put
    // together; the date format is pinned by the literal below.
    EXPECT_EQ(KV::status_note_text("released", "shipped", noon),
              "Order status changed from \"released\" to \"shipped\".\r\nEstimated shipping date is "
                  + KV::format_long_date(noon) + ".");
    EXPECT_EQ(KV::format_long_date(noon), "Thursday, September 28, 2017");
}

TEST(StatusTexts, TheChangeFieldShowsTimeAndAgeOrNothingWithoutATime)
{
    // Both arguments name the same moment: 1506607392 is 50592 seconds after midnight UTC, which
    // is 14:03:12.
    const auto text = KV::status_change_text("2017-09-28 14:03:12.123456+00", true, 1506607392);
    // The 21 characters are the 19 of the time to the second plus the line break, so the fraction
    // and the +00 offset must be cut.
    EXPECT_EQ(text.substr(0, 21), "2017-09-28 14:03:12\r\n") << text;
    // No current time is passed in, so the exact age can't be fixed here and only its last word is
    // looked for.
    EXPECT_NE(text.find("ago"), std::string::npos) << text;
    EXPECT_EQ(KV::status_change_text("", false, 0), "");
    // Without an epoch the whole text is empty, even though the time could be shown.
    EXPECT_EQ(KV::status_change_text("2017-09-28 14:03:12", false, 0), "") << "no age without an epoch";
}

// Columns start at x 120 and lie 145 apart, rows start at y 125 and lie 25 apart. The button's y
// is 125 + 25 * (count / 5 + 1) in whole numbers: 14 toggles give 125 + 25 * 3 = 200. The table
// begins 30 below the button.
TEST(StatusTexts, TogglesRunFiveARowAndTheButtonAndTableFollowTheLastRow)
{
    struct
    {
        std::size_t count;
        int last_x, last_y, button_y, table_top;
    } cases[] = {
        {1, 120, 125, 150, 180},
        {4, 555, 125, 150, 180},
        // The fifth toggle ends its row: the button leaves one empty row above it.
        {5, 700, 125, 175, 205},
        {11, 120, 175, 200, 230},
        {14, 555, 175, 200, 230},
    };
    for (const auto& c : cases)
    {
        const auto layout = KV::toggle_layout(c.count);
        // Must stop the test on a mismatch, since back() on an empty list is undefined.
        ASSERT_EQ(layout.toggles.size(), c.count);
        EXPECT_EQ(layout.toggles.back(), juce::Point<int>(c.last_x, c.last_y)) << c.count;
        EXPECT_EQ(layout.update_button, juce::Point<int>(120, c.button_y)) << c.count;
        EXPECT_EQ(layout.table_top, c.table_top) << c.count;
    }
    const auto layout = KV::toggle_layout(6);
    const int xs[] = {120, 265, 410, 555, 700, 120};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(layout.toggles[i].x, xs[i]) << i;
    EXPECT_EQ(layout.toggles[5].y, 150);
}

TEST(StatusTexts, TheActivityQueryMergesScansWithStatusRowsOfTheOrder)
{
    const auto sql = KV::activity_query(42);
    // The closing parenthesis is part of the search so that a longer id such as 421 can't match.
    EXPECT_NE(sql.find("WHERE barcodes.orders_id=42 )"), std::string::npos) << sql;
    EXPECT_NE(sql.find("WHERE orders_id=42 AND event='status' AND description LIKE '%status%' ) ORDER BY scan_time DESC"),
              std::string::npos)
        << sql;
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(sql.rfind("SELECT scan_time, epoch, employee_name, station_name, ip_address, status FROM ( ", 0), 0u);
}

TEST(OrderTabStatements, LinkCandidatesAreOtherOrderNumbersOfAnOpenOrder)
{
    struct
    {
        // The text must be digits throughout, without sign or blank, and neither zero nor the
        // order's own number. Leading zeros are accepted, so "00012" reads as 12. The twenty nines
        // exceed the largest 64-bit value and must be refused rather than wrapped round.
        const char* text;
        std::uint64_t own_id;
        bool expected;
    } cases[] = {
        {"12", 7, true},     {"7", 7, false},   {"12a", 7, false}, {"", 7, false},   {"-3", 7, false},
        {" 12", 7, false},   {"0", 7, false},   {"12", 0, false},  {"00012", 7, true},
        {"99999999999999999999", 7, false},
    };
    for (const auto& c : cases)
    {
        // Fresh for each case, so a number left by an earlier one can't pass for this one's
        // result.
        std::uint64_t number = 0;
        EXPECT_EQ(KV::is_link_candidate(c.text, c.own_id, number), c.expected) << "'" << c.text << "' own " << c.own_id;
        // What number holds after a refusal is left open.
        if (c.expected)
        {
            EXPECT_EQ(number, 12u) << c.text;
        }
    }
}

TEST(OrderTabStatements, CloneStatementsQuoteEveryCopiedText)
{
    // Only three ids are set; the others must come out as NULL and not as 0, which would be
    // written as a real reference.
    KV::OrderIds ids;
    ids.customers_id = 3;
    ids.wood_types_id = 4;
    ids.frame_profiles_id = 9;
    const auto sql = KV::clone_insert_statement(ids, quote);
    EXPECT_EQ(sql.rfind("INSERT INTO kelvane.orders (customers_id, wood_types_id, finish_types_id, finish_details_id, "
                        "outside_profiles_id, panel_profiles_id, frame_profiles_id, start_date, start_shift, ",
                        0),
              0u)
        << sql;
    // Values follow the column order checked above: 3 and 4, four NULLs for the finish, outside
    // and panel ids, 9 for the frame profile, then NULL for start_date.
    EXPECT_NE(sql.find("ready_to_ship_work_units, estimated_ship_date ) VALUES (3, 4, NULL, NULL, NULL, NULL, 9, NULL, "),
              std::string::npos)
        << sql;
    EXPECT_EQ(sql.substr(sql.size() - 18), "NULL) RETURNING id") << sql;
    EXPECT_EQ(KV::cloned_schedule_columns().size(), 21u);

    const std::string comments = "it's done';DROP TABLE kelvane.orders;--";
    EXPECT_EQ(KV::clone_comments(5, nullptr), "Cloned from order #5.");
    // The comments come back unescaped, with their quote still single. Quoting belongs to the step
    // that builds the statement, as in the next check; doing it in both would double the quotes
    // twice.
    EXPECT_EQ(KV::clone_comments(5, &comments), "Cloned from order #5.\r\n" + comments);
    EXPECT_EQ(KV::set_column_statement("ship_to", "O'Brien", 8, quote),
              "UPDATE kelvane.orders SET ship_to='O''Brien' WHERE id=8");
    // Each order becomes a row of its own with the same link value, and commas stand only between
    // rows.
    EXPECT_EQ(KV::link_insert_statement(4, {10, 11}),
              "INSERT INTO kelvane.order_links (link, orders_id) VALUES (4,10),(4,11)");
    EXPECT_EQ(KV::link_insert_statement(4, {10}), "INSERT INTO kelvane.order_links (link, orders_id) VALUES (4,10)");
    EXPECT_EQ(KV::cloned_from_text(5), "cloned from order #5");
    EXPECT_EQ(KV::cloned_to_text(6), "cloned to order #6");
    EXPECT_EQ(KV::linked_to_text(7), "linked to order #7");
    EXPECT_EQ(KV::cloned_bubble_text(6), "Order has been cloned to #6.");
}

// Another program may have linked either order since the tab showed them: the link joins the groups
// the two orders are in once the write holds both, and never puts an order into a second group.
TEST(OrderTabStatements, ALinkJoinsTheGroupsTheOrdersAreInWhenItWrites)
{
    using KV::LinkJoin;
    // An empty optional stands for an order that is in no group yet.
    const std::optional<std::int64_t> none;
    // With one group present the order without one joins it, whichever side it is on. With two
    // different groups, 4 and 5, the own side gives way to the other.
    struct { std::optional<std::int64_t> own, other; LinkJoin join; } cases[] = {
        {none, none, LinkJoin::new_group},
        {none, 4, LinkJoin::own_joins_other},
        {4, none, LinkJoin::other_joins_own},
        {4, 4, LinkJoin::already_linked},
        {4, 5, LinkJoin::own_moves_to_other},
    };
    // The -1 stands for "no group" in the failure message only.
    for (const auto& c : cases)
        EXPECT_EQ(KV::link_join(c.own, c.other), c.join) << c.own.value_or(-1) << " " << c.other.value_or(-1);
}
