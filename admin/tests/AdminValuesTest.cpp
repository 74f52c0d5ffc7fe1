// The value converters, statement builders and delete descriptions of kv-admin, without a window or
// a database.
#include <gtest/gtest.h>

#include <functional>

#include "AdminDelete.h"
#include "AdminStatements.h"
#include "AdminTestSupport.h"
#include "AdminValues.h"

namespace
{
    using namespace KVAdmin;

    using KVTest::esc;
}

namespace
{
    /// A converter's SQL value, or "!" and the refusal's text when it refused.
    std::string converted(const std::function<std::string()>& convert, std::string* refusal = nullptr)
    {
        // Only a Refusal becomes a value here. Any other exception passes through and fails the
        // calling test, so a crash inside a converter can't pass for an expected refusal.
        try
        {
            return convert();
        }
        catch (const Refusal& e)
        {
            // The out-parameter is written only on this path, so after a successful conversion the
            // caller's string keeps whatever it held before.
            if (refusal != nullptr)
                *refusal = e.text;
            return "!";
        }
    }
}

// Quoting doubles each apostrophe inside the text and adds one at each end, so O'Brien's becomes
// 'O''Brien''s'. Empty text is where the two functions part: quoted gives the empty literal '',
// quoted_or_null gives the bare keyword NULL.
TEST(AdminValues, WritesSqlValues)
{
    // The results are computed while the table is being built, so an exception from one call ends
    // the test before a single row is compared.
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
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

// Every kind of typed number of kv-admin is taken only as a whole and within what a shop can mean by
// it; a refusal names the field and the text. The texts that once became other stored values ("0,95"
// as 0, "1/2" as 1, "abc" as 0, "1.9" as 1, "5,5" as 5, "1e99" stored) are among the refused ones.
TEST(AdminValues, EveryKindOfNumberIsTakenWholeAndWithinItsSpanOrRefusedNamingTheField)
{
    using Convert = std::function<std::string(const std::string&)>;
    // The last argument is the SQL used for blank text. A third decimal is taken only when it is
    // zero: 12.340 passes, 12.345 is refused instead of rounded. A comma may group thousands, as
    // in $1,234.56, but 1,5 is refused.
    const Convert amount = [](const std::string& t) { return typed_amount(t, "cost", span::cost, "'$0'"); };
    // With an empty default, blank text is refused instead of replaced. Unlike the cost, this span
    // lets negative values through, such as -5.
    const Convert adjustment = [](const std::string& t) { return typed_amount(t, "adjustment", span::adjustment, ""); };
    // Whole numbers come out bare, without quotes, and surrounding blanks are dropped. 99999999999
    // has only digits but doesn't fit a 32-bit integer, so it must be refused, not wrapped.
    const Convert whole = [](const std::string& t) { return typed_whole(t, "sort index", span::integer_column); };
    const Convert shifts = [](const std::string& t) { return typed_whole(t, "custom shifts", span::shifts); };
    // The flag says whether blank text is allowed: false refuses it, true turns it into NULL. Zero
    // is refused as an id, which matters because the statement builders treat id 0 as "no row
    // yet".
    const Convert id = [](const std::string& t) { return typed_id(t, "wood id", false); };
    const Convert optional_id = [](const std::string& t) { return typed_id(t, "customer id", true); };
    const Convert multiplier = [](const std::string& t) { return typed_decimal(t, "multiplier", span::multiplier); };
    // With true, the result is an SQL expression and the database does the division in exact
    // numeric: "5.5 %" gives (5.5::numeric / 100). 100 itself is already outside this span.
    const Convert fraction = [](const std::string& t) {
        return typed_percent(t, "discount (%)", span::percent_of_goods, true);
    };
    // With false, the percent is stored as typed, so 5 stays 5 and isn't divided by 100.
    const Convert tax = [](const std::string& t) { return typed_percent(t, "gst (percentage)", span::tax_percent, false); };
    // A bare number is millimetres, and a unit converts it: 1/2" is 0.5 * 25.4 = 12.7, and 1.5 cm
    // is 15. A fraction without a unit is refused.
    const Convert length = [](const std::string& t) { return typed_length_mm(t, "add to top rail (mm)", span::size_mm); };
    // In a list the comma separates entries, so "19,5" is the two lengths 19 and 5, while the
    // single-length converter refuses "12,7". Braces are optional, entries may carry units (1"
    // becomes 25.4), and an empty entry refuses the whole list.
    const Convert lengths = [](const std::string& t) {
        return typed_lengths_mm_or_null(t, "restrict r+s (mm)", span::size_mm);
    };
    const struct
    {
        // Points at one of the std::function locals above, which must therefore outlive this
        // table.
        const Convert* convert;
        const char* typed;
        const char* expected; // "!": refused
    } cases[] = {
        {&amount, "", "'$0'"},           {&amount, " 27.50 ", "'27.500000'"}, {&amount, "$1,234.56", "'1234.560000'"},
        {&amount, "-1", "!"},            {&amount, "1,5", "!"},               {&amount, "abc", "!"},
        {&amount, "1000001", "!"},       {&amount, "1e99", "!"},              {&adjustment, "-5", "'-5.000000'"},
        {&adjustment, "", "!"},          {&amount, "12.345", "!"},          {&adjustment, "-2.675", "!"},
        {&amount, "12.340", "'12.340000'"},          {&whole, "12", "12"},                {&whole, " -3 ", "-3"},
        {&whole, "abc", "!"},            {&whole, "99999999999", "!"},        {&whole, "1.5", "!"},
        {&whole, "", "!"},               {&shifts, "1.5", "!"},               {&shifts, "-1", "!"},
        {&shifts, "2", "2"},             {&id, "12", "12"},                   {&id, "1.9", "!"},
        {&id, "2.9", "!"},               {&id, "0", "!"},                     {&id, "", "!"},
        {&optional_id, "", "NULL"},      {&optional_id, " 7 ", "7"},          {&optional_id, "x", "!"},
        {&multiplier, "0.95", "0.95"},   {&multiplier, "0,95", "!"},          {&multiplier, "1,5", "!"},
        {&multiplier, "95%", "!"},       {&multiplier, "abc", "!"},           {&multiplier, "1e99", "!"},
        {&multiplier, "-1", "!"},        {&multiplier, "1.1", "1.1"},         {&fraction, "5", "(5::numeric / 100)"},
        {&fraction, "5.5 %", "(5.5::numeric / 100)"},                         {&fraction, "0.5", "(0.5::numeric / 100)"},
        {&fraction, "100", "!"},         {&fraction, "-1", "!"},              {&fraction, "5,5", "!"},
        {&tax, "5", "5"},                {&tax, "5,5", "!"},                  {&tax, "abc", "!"},
        {&length, "12.7", "12.7"},       {&length, "1/2\"", "12.7"},          {&length, "2 in", "50.8"},
        {&length, "1.5 cm", "15"},       {&length, "1/2", "!"},               {&length, "12,7", "!"},
        {&length, "-1", "!"},            {&length, "1e99", "!"},              {&lengths, "", "NULL"},
        {&lengths, "{19.05,22.225}", "'{19.05,22.225}'"},                     {&lengths, "19.05, 1\"", "'{19.05,25.4}'"},
        {&lengths, "19.05,,2", "!"},     {&lengths, "19,5", "'{19,5}'"},      {&lengths, "abc", "!"},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that a refusal text from an earlier row can't show up in
        // this row's message.
        std::string refusal;
        const auto got = converted([&] { return (*c.convert)(c.typed); }, &refusal);
        EXPECT_EQ(got, c.expected) << "typed \"" << c.typed << "\": " << refusal;
        if (got == "!")
        {
            // This holds for blank input too: the refusal must then contain a pair of quotes with
            // nothing between them.
            EXPECT_NE(refusal.find("\"" + std::string(c.typed) + "\""), std::string::npos)
                << "the refusal names the text: " << refusal;
        }
    }
}

// A stored fraction shows as the percent it means, with no trace of the product's last bits.
TEST(AdminValues, StoredFractionsShowAsTheirPercents)
{
    // Multiplying in binary floating point leaves noise, for example 0.07 * 100 gives
    // 7.000000000000001, which must show as 7. Rounding must not go too far either: 0.999999 has
    // to stay 99.9999 and not become 100. Empty text stays empty.
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {{"0.05", "5"}, {"0.07", "7"}, {"0.055", "5.5"}, {"0", "0"}, {"0.999999", "99.9999"}, {"", ""},
                 {"0.123", "12.3"}};
    for (const auto& c : cases)
        EXPECT_EQ(fraction_as_percent(c.stored), c.shown) << "stored " << c.stored;
}

// The name rule's blanks are the Unicode blanks: a name of them alone is empty; a character that only
// looks empty (the zero-width space) or a text that is no UTF-8 is not.
TEST(AdminValues, ANameOfUnicodeBlanksAloneIsEmpty)
{
    const struct
    {
        const char* text;
        bool blank;
    } cases[] = {
        {"", true},
        {" \t\r\n", true},
        {"\u00a0", true},
        {"\u2000\u2005\u200a", true},
        {"\u3000", true},
        {"\u202f\u205f\u1680\u2028\u2029\u0085", true},
        {"\u200b", false},
        {"a", false},
        {"\u00a0Oak\u00a0", false},
        {"\xa0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_blank_only(c.text), c.blank) << "\"" << c.text << "\"";
}

TEST(AdminValues, SpellsBooleansFourWays)
{
    // The bare spellings are SQL keywords and the quoted ones are string literals, so the four
    // texts are not interchangeable for code that compares the statement text.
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
    // Column values are finished SQL: the quotes belong to the value, and the builders insert it
    // unchanged. Callers must therefore quote first.
    const ColumnValues one = {{"name", "'COD'"}};
    // Two columns are needed to show the separator and that the column order is kept.
    const ColumnValues two = {{"name", "'a'"}, {"content", "'b'"}};
    // build_save picks the statement by id: 7 gives an UPDATE, 0 an INSERT. Its optional separator
    // changes only the INSERT lists; the UPDATE still joins with a comma and a blank. In
    // build_update and build_delete, id 0 is written as id=NULL, a comparison that is never true
    // in SQL, so no row is touched. build_update_all has no WHERE and changes every row of its
    // table.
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
    // The initialisers are positional, so reordering the fields of DeleteDescription would
    // silently mix up these strings.
    const DeleteDescription guarded{DeleteKind::guarded, DeleteRule::first_row, "credit_terms", "credit term",
                                    "(Is this credit term still referenced?)", "", "F"};
    const DeleteDescription plain{DeleteKind::plain, DeleteRule::row_count, "schedule_days", "delete days", "",
                                  "delete day off #", "F"};
    EXPECT_EQ(guarded.transaction_name(), "delete credit term");
    // A guarded delete is recorded by the row's name; the id 4 doesn't appear.
    EXPECT_EQ(guarded.history_text(4, "Net 30"), "delete credit term Net 30");
    EXPECT_EQ(guarded.failure_text(4, "Net 30", "/tmp/kv.log"),
              "Failed to delete credit term id #4, \"Net 30\".\r\n\r\n(Is this credit term still referenced?)"
              "\r\n\r\nSee the log file /tmp/kv.log for details.");
    // Id 0 reads as NULL here, as it does in the built statements, and an empty name still gets
    // its quotes.
    EXPECT_EQ(guarded.failure_text(0, "", "/l"),
              "Failed to delete credit term id #NULL, \"\".\r\n\r\n(Is this credit term still referenced?)"
              "\r\n\r\nSee the log file /l for details.");
    EXPECT_EQ(plain.transaction_name(), "delete days");
    // A plain delete appends the id to its own history prefix and leaves the name out.
    EXPECT_EQ(plain.history_text(31, "ignored"), "delete day off #31");
}

TEST(AdminDelete, RulesEnableTheDeleteButton)
{
    // Rows of three: row 1 has a NULL customer, row 2 a NULL id.
    const auto nulls = [](int row) {
        // The row is captured by value because the returned lambda outlives this call's parameter;
        // a reference would dangle.
        return [row](const std::string& column) {
            return (column == "customers_id" && row == 1) || (column == "id" && row == 2);
        };
    };
    // The row count passed below is 3, so rows 0 to 2 exist and -1 means no row. first_row refuses
    // row 0 and accepts row 1. row_count checks only the upper end, so even -1 passes while 3
    // fails. customer and id need an existing row whose own column is not NULL, which is why they
    // fail on rows 1 and 2 respectively.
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
