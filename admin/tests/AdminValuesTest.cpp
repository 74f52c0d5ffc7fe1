// The value converters, statement builders and delete descriptions of kv-admin, without a window or
// a database.
#include <gtest/gtest.h>

#include <clocale>

#include "AdminDelete.h"
#include "AdminStatements.h"
#include "AdminTestSupport.h"
#include "AdminValues.h"

namespace
{
    using namespace KVAdmin;

    using KVTest::esc;
}

TEST(AdminValues, ReadsWholeNumbersLikeTheCLibrary)
{
    const struct
    {
        const char* typed;
        std::int64_t expected;
    } cases[] = {
        {"", 0},          {"abc", 0},       {"42", 42},           {"  42", 42},
        {"\t-7", -7},     {"+8", 8},        {"12abc", 12},        {"3.9", 3},
        {"- 5", 0},       {"0x10", 0},      {"007", 7},           {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_c_int(c.typed), c.expected) << "typed \"" << c.typed << "\"";
}

TEST(AdminValues, ReadsNumbersLikeTheCLibraryWhateverTheLocale)
{
    // A locale with a decimal comma must not change how "1.5" is read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    const struct
    {
        const char* typed;
        double expected;
    } cases[] = {
        {"", 0.0},     {"x1", 0.0},   {"1.5", 1.5},     {" -2.25kg", -2.25}, {".5", 0.5},
        {"5.", 5.0},   {"1e3", 1000}, {"1e", 1.0},      {"1,5", 1.0},        {"-", 0.0},
        {"+.25", 0.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(read_c_double(c.typed), c.expected) << "typed \"" << c.typed << "\"";
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(AdminValues, WritesSqlValues)
{
    const struct
    {
        const char* what;
        std::string result;
        const char* expected;
    } cases[] = {
        {"quoted plain", quoted(esc, "Net 30"), "'Net 30'"},
        {"quoted apostrophe", quoted(esc, "O'Brien's"), "'O''Brien''s'"},
        {"quoted empty", quoted(esc, ""), "''"},
        {"quoted injection", quoted(esc, "x'); DROP TABLE t; --"), "'x''); DROP TABLE t; --'"},
        {"quoted or null, empty", quoted_or_null(esc, ""), "NULL"},
        {"quoted or null, text", quoted_or_null(esc, "12"), "'12'"},
        {"money, empty", money_or_zero("", "cost"), "'$0'"},
        {"money, blank", money_or_zero("  ", "cost"), "'$0'"},
        {"money, typed", money_or_zero("$12.50", "cost"), "'12.500000'"},
        {"money, grouped", money_or_zero("-$1,234.5", "cost"), "'-1234.500000'"},
        {"money or null, empty", money_or_null("", "cost"), "NULL"},
        {"money or null, typed", money_or_null("7", "cost"), "'7.000000'"},
        {"int or null, zero", int_or_null("0"), "NULL"},
        {"int or null, empty", int_or_null(""), "NULL"},
        {"int or null, letters", int_or_null("abc"), "NULL"},
        {"int or null, leading digits", int_or_null("17x"), "17"},
        {"int or null, injection", int_or_null("1; DELETE FROM x"), "1"},
        {"int text, empty", int_text(""), "0"},
        {"int text, negative", int_text("-3"), "-3"},
        {"number or null, 1.5", number_or_null("1.5"), "1.500000"},
        {"number or null, 0.004", number_or_null("0.004"), "NULL"},
        {"number or null, -0.004", number_or_null("-0.004"), "NULL"},
        {"number or null, 0.005", number_or_null("0.005"), "0.005000"},
        {"number or null, letters", number_or_null("ten"), "NULL"},
        {"number text, empty", number_text(""), "0.000000"},
        {"number text, -2.5", number_text("-2.5"), "-2.500000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(AdminValues, SpellsBooleansFourWays)
{
    const struct
    {
        BoolSpelling spelling;
        const char* on;
        const char* off;
    } cases[] = {
        {BoolSpelling::bare_upper, "TRUE", "FALSE"},
        {BoolSpelling::bare_lower, "true", "false"},
        {BoolSpelling::quoted_upper, "'TRUE'", "'FALSE'"},
        {BoolSpelling::quoted_lower, "'true'", "'false'"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(bool_text(true, c.spelling), c.on);
        EXPECT_EQ(bool_text(false, c.spelling), c.off);
    }
}

TEST(AdminStatements, BuildsSavesDeletesAndHistoryRows)
{
    const ColumnValues one = {{"name", "'COD'"}};
    const ColumnValues two = {{"name", "'a'"}, {"content", "'b'"}};
    const struct
    {
        const char* what;
        std::string result;
        const char* expected;
    } cases[] = {
        {"update", build_save("credit_terms", one, 7), "UPDATE kelvane.credit_terms SET name='COD' WHERE id=7"},
        {"insert", build_save("credit_terms", one, 0), "INSERT INTO kelvane.credit_terms (name) VALUES ('COD')"},
        {"update two", build_save("html_text", two, 3, ","),
         "UPDATE kelvane.html_text SET name='a', content='b' WHERE id=3"},
        {"insert without blanks", build_save("html_text", two, 0, ","),
         "INSERT INTO kelvane.html_text (name,content) VALUES ('a','b')"},
        {"insert with blanks", build_insert("shifts", two),
         "INSERT INTO kelvane.shifts (name, content) VALUES ('a', 'b')"},
        {"update of a one-row table", build_update_all("highrisehq", one), "UPDATE kelvane.highrisehq SET name='COD'"},
        {"update of id 0 matches nothing", build_update("numbers", one, 0),
         "UPDATE kelvane.numbers SET name='COD' WHERE id=NULL"},
        {"delete", build_delete("schedule_days", 12), "DELETE FROM kelvane.schedule_days WHERE id=12"},
        {"delete of id 0 deletes nothing", build_delete("schedule_days", 0),
         "DELETE FROM kelvane.schedule_days WHERE id=NULL"},
        {"history", build_admin_history(esc, "ann@shop", "7.0.1-2382", "save credit term 'O'Neil'"),
         "INSERT INTO kelvane.order_history (username, event, version, description) VALUES ('ann@shop', 'admin', "
         "'7.0.1-2382', 'save credit term ''O''Neil''')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(AdminDelete, DescribesGuardedAndPlainDeletes)
{
    const DeleteDescription guarded{DeleteKind::guarded, DeleteRule::first_row, "credit_terms", "credit term",
                                    "(Is this credit term still referenced?)", "", "F"};
    const DeleteDescription plain{DeleteKind::plain, DeleteRule::row_count, "schedule_days", "delete days", "",
                                  "delete day off #", "F"};
    EXPECT_EQ(guarded.transaction_name(), "delete credit term");
    EXPECT_EQ(guarded.history_text(4, "Net 30"), "delete credit term Net 30");
    EXPECT_EQ(guarded.failure_text(4, "Net 30", "/tmp/kv.log"),
              "Failed to delete credit term id #4, \"Net 30\".\r\n\r\n(Is this credit term still referenced?)"
              "\r\n\r\nSee the log file /tmp/kv.log for details.");
    EXPECT_EQ(guarded.failure_text(0, "", "/l"),
              "Failed to delete credit term id #NULL, \"\".\r\n\r\n(Is this credit term still referenced?)"
              "\r\n\r\nSee the log file /l for details.");
    EXPECT_EQ(plain.transaction_name(), "delete days");
    EXPECT_EQ(plain.history_text(31, "ignored"), "delete day off #31");
}

TEST(AdminDelete, RulesEnableTheDeleteButton)
{
    // Rows of three: row 1 has a NULL customer, row 2 a NULL id.
    const auto nulls = [](int row) {
        return [row](const std::string& column) {
            return (column == "customers_id" && row == 1) || (column == "id" && row == 2);
        };
    };
    const struct
    {
        DeleteRule rule;
        int row;
        bool expected;
    } cases[] = {
        {DeleteRule::none, 1, false},      {DeleteRule::first_row, -1, false}, {DeleteRule::first_row, 0, false},
        {DeleteRule::first_row, 1, true},  {DeleteRule::first_row, 3, false},  {DeleteRule::customer, -1, false},
        {DeleteRule::customer, 0, true},   {DeleteRule::customer, 1, false},   {DeleteRule::row_count, -1, true},
        {DeleteRule::row_count, 0, true},  {DeleteRule::row_count, 2, true},   {DeleteRule::row_count, 3, false},
        {DeleteRule::id, -1, false},       {DeleteRule::id, 0, true},          {DeleteRule::id, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(delete_enabled(c.rule, c.row, 3, nulls(c.row)), c.expected)
            << "rule " << static_cast<int>(c.rule) << ", row " << c.row;
}
