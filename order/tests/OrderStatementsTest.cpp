// The statements and texts of saving, locking, finding and recording an order, without a database.
#include <gtest/gtest.h>

#include <string>

#include "OrderStatements.h"
#include "SqlQuoting.h"

namespace
{
    using KVTest::esc;
}

// The summary starts with its full set of keys, so every total has an entry before anything is
// added up.
TEST(SaveSummary, HasTheNineteenKeysAtZeroAndStoresNearIntegersAsIntegers)
{
    const auto summary = KV::empty_square_footage_summary();
    EXPECT_EQ(summary.size(), 19u);
    for (const auto& [key, value] : summary)
        EXPECT_EQ(value, 0.0) << key;
    EXPECT_EQ(summary.begin()->first, "3_piece_solid") << "key order";

    // A fraction below 0.005 above a whole number is dropped, so 12.0049 is stored as 12 while
    // 12.005 keeps its six decimals. The rule works from above only: 11.998 is just 0.002 short of
    // 12 and still stays as it is. Whole values are logged without "sf".
    struct
    {
        double value;
        const char* stored;
        const char* logged;
    } cases[] = {
        {0.0, "0", "k = 0"},           {7.0, "7", "k = 7"},
        {6.5, "6.500000", "k = 6.5 sf"}, {12.003, "12", "k = 12"},
        {11.998, "11.998000", "k = 11.998 sf"}, {12.0049, "12", "k = 12"},
        {12.005, "12.005000", "k = 12.005 sf"}, {-0.5, "-0.500000", "k = -0.5 sf"},
    };
    for (const auto& c : cases)
    {
        const auto column = KV::summary_column("k", c.value);
        EXPECT_EQ(column.value, c.stored) << c.value;
        EXPECT_EQ(column.log_text, c.logged) << c.value;
    }
}

// Names and values are both trimmed, and the columns come out in alphabetical order whatever order
// they were given in. An empty optional is what becomes a bare NULL; the typed " NULL " becomes
// the quoted text 'NULL'.
TEST(SaveStatements, TheOrderRowIsOneUpdateWithEveryTextQuotedAndOnlySqlNullBare)
{
    // A typed "NULL" is a text like any other; only a value left empty is SQL NULL.
    const KV::ColumnMap columns = {
        {"status", "released"}, {"ship_via", "NULL"}, {" comments ", " it's  "}, {"purchase_order", " NULL "},
        {"credit_terms", "null"}, {"sf_summary_solid", "6.500000"}, {"customers_id", std::nullopt},
    };
    EXPECT_EQ(KV::order_update_statement(columns, 42, esc),
              "UPDATE kelvane.orders SET last_updated=NOW(), last_updated_ip_address=INET_CLIENT_ADDR(), "
              "comments='it''s', credit_terms='null', customers_id=NULL, purchase_order='NULL', "
              "sf_summary_solid='6.500000', ship_via='NULL', status='released' WHERE id=42");
    // With no columns to write, the statement still stamps the update time and client address, and
    // no stray comma is left before WHERE.
    EXPECT_EQ(KV::order_update_statement({}, 7, esc),
              "UPDATE kelvane.orders SET last_updated=NOW(), last_updated_ip_address=INET_CLIENT_ADDR() WHERE id=7");
}

// An empty list clears the column with NULL instead of storing an empty array.
TEST(SaveStatements, MessagesAreAnArrayOrNull)
{
    EXPECT_EQ(KV::messages_statement({}, 5, esc), "UPDATE kelvane.orders SET messages=NULL WHERE id=5");
    EXPECT_EQ(KV::messages_statement({"Order is empty."}, 5, esc),
              "UPDATE kelvane.orders SET messages=ARRAY['Order is empty.'] WHERE id=5");
    // The messages are written in sorted order, so "a" comes before "b's" although it was given
    // second.
    EXPECT_EQ(KV::messages_statement({"b's", "a"}, 5, esc),
              "UPDATE kelvane.orders SET messages=ARRAY['a', 'b''s'] WHERE id=5");
}

// The seven counts are distinct numbers, so two swapped columns would show up here. A line break
// in the description goes into the literal unchanged.
TEST(HistoryStatement, WritesTheCountsInHistoryOrderAndEscapesEveryText)
{
    EXPECT_EQ(KV::history_insert_statement(12, "o'neil@shop", "7.0", "saved", {1, 2, 3, 4, 5, 6, 7},
                                           "line one\nit's", esc),
              "INSERT INTO kelvane.order_history (orders_id, username, version, event, number_of_doors, "
              "number_of_drawers, number_of_solids, number_of_plywood, number_of_boxes, number_of_butcher_blocks, "
              "number_of_misc_items, description) VALUES (12, 'o''neil@shop', '7.0', 'saved', 1, 2, 3, 4, 5, 6, 7, "
              "'line one\nit''s')");
    // Order id 0 stands for an order without a row and is written as NULL, and default counts are
    // written as zeros.
    const auto for_nobody = KV::history_insert_statement(0, "u", "v", "e", {}, "d", esc);
    EXPECT_NE(for_nobody.find("VALUES (NULL, 'u', 'v', 'e', 0, 0, 0, 0, 0, 0, 0, 'd')"), std::string::npos)
        << for_nobody;
}

// Id 0 selects the wording for a new order, and any other id is named with its number. The tab
// count decides between "tab" and "tabs".
TEST(OrderTexts, FailuresAndTheLockQuestion)
{
    EXPECT_EQ(KV::save_failure_text(0, "/tmp/kv.log"),
              "Encountered an error while saving the new order. The operation failed prior to saving the order.\r\n\r\n"
              "The complete error log was written to /tmp/kv.log.\r\n\r\nPress F4 to examine the log file.");
    // The expected sentence is 44 characters long, so the comparison stops before the log path.
    EXPECT_EQ(KV::save_failure_text(31, "x").substr(0, 44), "Encountered an error while saving order #31.");

    EXPECT_EQ(KV::drop_changes_question(1),
              "This order has 1 tab with unsaved modifications.  Drop all changes and lock the order?");
    EXPECT_EQ(KV::drop_changes_question(2),
              "This order has 2 tabs with unsaved modifications.  Drop all changes and lock the order?");
}

// The limit is that of a signed 64-bit integer, 9223372036854775807. The next number is refused
// even though the unsigned result type could hold it. Leading zeros are accepted; signs, blanks
// and letters are not.
TEST(FindTexts, OnlyNumbersAnOrderIdCanHoldAreRead)
{
    struct
    {
        const char* text;
        bool ok;
        std::uint64_t id;
    } cases[] = {
        {"0", true, 0},
        {"45", true, 45},
        {"0045", true, 45},
        {"9223372036854775807", true, 9223372036854775807ull},
        {"9223372036854775808", false, 0},
        {"9999999999999999999", false, 0},
        {"12345678901234567890", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"-1", false, 0},
        {" 1", false, 0},
    };
    for (const auto& c : cases)
    {
        std::uint64_t id = 0;
        EXPECT_EQ(KV::parse_order_number(c.text, id), c.ok) << "[" << c.text << "]";
        // The id is compared only after a successful parse, so the test leaves open what a refused
        // text does to it.
        if (c.ok)
        {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST(FindTexts, DescriptionAddsTheStatusOnlyWhenItsAgeDiffersAndTheLockWhenSet)
{
    auto age = [](std::int64_t t) { return t < 100 ? std::string("3 hours ago") : std::string("2 days ago"); };
    const std::string holder = "ann@desk";
    struct
    {
        const char* status;
        std::int64_t changed;
        // A null pointer means that the order is not locked, which leaves the lock sentence out.
        const std::string* lock;
        const char* expected;
    } cases[] = {
        {"quote", 500, nullptr, "Order #45 was updated 3 hours ago."},
        {"released", 50, nullptr, "Order #45 was updated 3 hours ago."},
        {"released", 500, nullptr, "Order #45 was updated 3 hours ago. The status was set 2 days ago."},
        {"shipped", 500, &holder,
         "Order #45 was updated 3 hours ago. The status was set 2 days ago. Order is locked by ann@desk."},
        {"quote", 500, &holder, "Order #45 was updated 3 hours ago. Order is locked by ann@desk."},
    };
    // The ages are compared as texts, not as times: 10 and 50 both read "3 hours ago", so the
    // status sentence is left out. A quote never gets that sentence in these cases, even when its
    // status age differs.
    for (const auto& c : cases)
        EXPECT_EQ(KV::find_description("45", 10, c.status, c.changed, c.lock, age), c.expected) << c.status;
    // With no orders both bounds are 0, and the sentence is still complete.
    EXPECT_EQ(KV::find_range_text(0, 0), "Order IDs must be between 0 and 0.");
}
