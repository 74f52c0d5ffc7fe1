// The quick picks' rules as plain code: buttons that fit, button texts, modes and the statement.
#include <gtest/gtest.h>

#include "QuickPickRules.h"

TEST(QuickPickRules, ButtonsThatFitAndWhereTheyGo)
{
    // Widths sit on both sides of each step. The expected counts follow 25 + 65 per button: 90 is
    // the first width with room for one, 155 for two, and 300 holds four because a fifth would
    // need 350. From 675 on the count stays at 10, as the 5000 case shows.
    const struct
    {
        int width;
        int buttons;
    } cases[] = {{0, 0}, {89, 0}, {90, 1}, {154, 1}, {155, 2}, {300, 4}, {674, 9}, {675, 10}, {5000, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::quick_pick_button_count(c.width), c.buttons) << c.width;

    EXPECT_EQ(KV::quick_pick_mode_position(), "0, 0, left + 20, top + 20");
    // The x value uses the same numbers as the widths above: 25 + 65 * 0 = 25 here, and 25 + 65 *
    // 3 = 220 for index 3.
    EXPECT_EQ(KV::quick_pick_button_position(0), "25, 0, left + 60, top + 20");
    EXPECT_EQ(KV::quick_pick_button_position(3), "220, 0, left + 60, top + 20");
}

TEST(QuickPickRules, ButtonTextShortensLongNames)
{
    // Up to 8 characters a name stays as it is, punctuation included. A longer one first loses
    // spaces, punctuation and non-ASCII letters, and only if more than 8 remain is it cut to 7
    // plus a "+".
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"Smith & Sons Cabinets", "SmithSo+"},
        {"Oak Ltd", "Oak Ltd"},
        {"Abc-Defg", "Abc-Defg"},      // exactly 8 characters: unchanged
        {"Ab-Cd Efg", "AbCdEfg"},      // 9, then 7 once cleaned
        {"A.B.C.D.E.F.G.H", "ABCDEFGH"},
        {"", ""},
        {"\xC3\x89" "b\xC3\xA9nisterie", "bnister+"},  // "Ébénisterie": letters outside ASCII go
        {"Caf\xC3\xA9 Co.", "Caf\xC3\xA9 Co."},        // 8 characters (9 bytes): unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(KV::quick_pick_button_text(c.name), c.text) << c.name;
}

TEST(QuickPickRules, ModesCycleAndShowTheirLetter)
{
    // A request of 0 steps 1, 2, 3 and back to 1, and a current mode outside that range restarts
    // at 1. A nonzero request is returned as given, even 5, whose letter is then "M".
    const struct
    {
        int current, requested, mode;
        const char* letter;
    } cases[] = {
        {1, 0, 2, "O"}, {2, 0, 3, "B"}, {3, 0, 1, "M"}, {7, 0, 1, "M"}, {-1, 0, 1, "M"},
        {1, 3, 3, "B"}, {3, 2, 2, "O"}, {1, 5, 5, "M"},
    };
    for (const auto& c : cases)
    {
        const int mode = KV::quick_pick_mode_after(c.current, c.requested);
        EXPECT_EQ(mode, c.mode) << c.current << " asked " << c.requested;
        EXPECT_EQ(KV::quick_pick_mode_text(mode), c.letter) << mode;
    }
}

TEST(QuickPickRules, StatementPerModeQuotesTheUserThroughTheConnection)
{
    // The angle brackets make it visible in the expected SQL that the user name passed through the
    // callback, while the log text carries the bare name.
    const auto quote = [](const std::string& text) { return "<" + text + ">"; };
    const std::string head = "SELECT customers_id, COUNT(*) FROM kelvane.order_history LEFT JOIN kelvane.orders ON "
                             "orders_id = orders.id WHERE orders_id IS NOT NULL AND event_timestamp > NOW() - "
                             "INTERVAL '";
    // Mode 1 selects the user's own events, mode 2 those of others without barcode events, and 3
    // barcode events of anyone. Mode 5 gets the same statement as 3.
    const struct
    {
        int mode;
        unsigned days;
        int limit;
        std::string sql;
        std::string log;
    } cases[] = {
        {1, 7, 4, head + "7 days' AND username = <o'neil@shop> GROUP BY customers_id ORDER BY count DESC LIMIT 4",
         "finding recent customers for user o'neil@shop"},
        {2, 14, 10,
         head + "14 days' AND username != <o'neil@shop> AND event != 'barcode' GROUP BY customers_id ORDER BY count "
                "DESC LIMIT 10",
         "finding recent customers for users other than o'neil@shop"},
        {3, 21, 1, head + "21 days' AND event = 'barcode' GROUP BY customers_id ORDER BY count DESC LIMIT 1",
         "finding recent barcode customers"},
        {5, 7, 2, head + "7 days' AND event = 'barcode' GROUP BY customers_id ORDER BY count DESC LIMIT 2",
         "finding recent barcode customers"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(KV::quick_pick_query(c.mode, c.days, c.limit, "o'neil@shop", quote), c.sql) << c.mode;
        EXPECT_EQ(KV::quick_pick_query_log(c.mode, "o'neil@shop"), c.log) << c.mode;
    }
}
