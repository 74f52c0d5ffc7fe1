// The revision the programs check and the declared order of the enums that
// statements compare with < and >.

#include <string>
#include <vector>

#include "DbTestSupport.h"

using KVDbTest::SchemaTest;
using KVDbTest::value;

// The newest row is the one with the highest id, not the latest creation time. The revision is
// compared as text, so a history row that carries a new revision needs the literal here changed
// with it.
TEST_F(SchemaTest, NewestHistoryRowCarriesRevision99)
{
    pqxx::read_transaction t(*db);
    EXPECT_EQ(value(t, "SELECT db_version FROM kelvane.history ORDER BY id DESC LIMIT 1"), "99");
    // The statistics window reads the oldest row's creation time; it must be there.
    EXPECT_NE(value(t, "SELECT created FROM kelvane.history ORDER BY created LIMIT 1"), "NULL");
}

// PostgreSQL orders enum values by their place in the type's declaration, not by spelling. Each
// row pairs neighbours of the chain, so the twelve rows together fix the order of all thirteen
// labels: quote < confirmed and confirmed < released give quote < released. A label declared
// between two neighbours does not fail the chain.
TEST_F(SchemaTest, StatusOrderSeparatesQuotesWorkInProgressAndShippedOrders)
{
    struct Case
    {
        const char* lower;
        const char* higher;
    } const cases[] = {
        {"quote", "confirmed"},
        {"confirmed", "released"},
        {"released", "breakout and glue"},
        {"breakout and glue", "machine panels"},
        {"machine panels", "assembly"},
        {"assembly", "wide belt sand"},
        {"wide belt sand", "hand sand"},
        {"hand sand", "custom"},
        {"custom", "spray"},
        {"spray", "in shipping area"},
        {"in shipping area", "ready to ship"},
        {"ready to ship", "shipped"},
    };
    // One read-only transaction serves all statements. A label the enum lacks makes its cast fail,
    // and PostgreSQL then refuses the later statements of that transaction too.
    pqxx::read_transaction t(*db);
    for (const Case& c : cases)
    {
        // The casts make this an enum comparison. Without them both literals would compare as
        // text, where 'quote' < 'confirmed' is false because q sorts after c.
        const std::string sql = "SELECT " + t.quote(c.lower) + "::kelvane.status_type < " + t.quote(c.higher)
                                + "::kelvane.status_type";
        EXPECT_EQ(value(t, sql), "t") << c.lower << " < " << c.higher;
    }

    // 'other' is neither in progress nor on the shop floor.
    EXPECT_EQ(value(t, "SELECT 'other'::kelvane.status_type > 'quote' AND 'other'::kelvane.status_type < 'shipped'"),
              "f");
    // Every station puts an order on the shop floor.
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.stations "
                       "WHERE NOT (status >= 'released' AND status < 'shipped')"),
              "0");
}

// The goods types are held only against discount, so their order among themselves is free. The
// summary types form a strict chain, which by transitivity also puts every listed goods type
// before total.
TEST_F(SchemaTest, InvoiceRowTypesSortGoodsBeforeDiscountShippingSubtotalTaxAndTotal)
{
    const std::vector<std::string> below_discount = {"door", "drawer", "solid", "plywood",
                                                      "dtdb", "b.block", "misc.", "other"};
    const std::vector<std::string> summary_chain = {"discount", "ship", "subtotal", "tax", "total"};
    pqxx::read_transaction t(*db);
    auto less = [&](const std::string& a, const std::string& b) {
        return value(t, "SELECT " + t.quote(a) + "::kelvane.invoice_record_type < " + t.quote(b)
                            + "::kelvane.invoice_record_type");
    };
    for (const std::string& type : below_discount)
        EXPECT_EQ(less(type, "discount"), "t") << type << " < discount";
    // Writing the bound as i + 1 keeps the second index inside the list: five labels give four
    // pairs, the last being tax < total.
    for (std::size_t i = 0; i + 1 < summary_chain.size(); ++i)
        EXPECT_EQ(less(summary_chain[i], summary_chain[i + 1]), "t")
            << summary_chain[i] << " < " << summary_chain[i + 1];
    // enum_last uses only the type of its NULL argument. This check also catches a label declared
    // after total, which the chain above would let pass.
    EXPECT_EQ(value(t, "SELECT enum_last(NULL::kelvane.invoice_record_type)"), "total");
}

// The check runs one way: every listed value must exist in its enum, while extra values and their
// order do not matter.
TEST_F(SchemaTest, EnumsHoldEveryValueTheProgramsWrite)
{
    struct Case
    {
        const char* type;
        const char* value;
    } const cases[] = {
        {"history_event_type", "running"},   {"history_event_type", "admin"},
        {"history_event_type", "created"},   {"history_event_type", "saved"},
        {"history_event_type", "invoice"},   {"history_event_type", "status"},
        {"history_event_type", "cloned"},    {"history_event_type", "linked"},
        {"history_event_type", "printed"},   {"history_event_type", "misc"},
        {"history_event_type", "barcode"},   {"notch_type", "none"},
        {"notch_type", "back"},              {"notch_type", "front and back"},
        {"butcher_block_type", "edge grain"}, {"solid_type", "3/4\""},
        {"plywood_type", "5.2 mm"},          {"plywood_type", "3/16\""},
        {"plywood_type", "1/4\""},           {"plywood_type", "3/8\""},
        {"plywood_type", "1/2\""},           {"plywood_type", "5/8\""},
        {"plywood_type", "3/4\""},           {"plywood_type", "1\""},
        {"plywood_type", "1 1/4\""},         {"tape_type", "see detail"},
        {"tape_type", "none"},               {"tape_type", "all"},
        {"tape_type", "1L"},                 {"tape_type", "2L"},
        {"tape_type", "1W"},                 {"tape_type", "2W"},
        {"tape_type", "1L 1W"},              {"tape_type", "1L 2W"},
        {"tape_type", "2L 1W"},              {"spray_type", "see detail"},
        {"spray_type", "none"},              {"spray_type", "S1S"},
        {"spray_type", "S2S"},               {"spray_type", "S1S + wrap 1\""},
        {"spray_type", "S1S + wrap 2\""},    {"spray_type", "S1S + wrap 3\""},
        {"spray_type", "S1S + wrap 4\""},
    };
    pqxx::read_transaction t(*db);
    for (const Case& c : cases)
    {
        // Comparing as text lets a missing value give "f" instead of a cast error, so the loop
        // goes on and reports each gap. The type name is joined in unquoted because it is an
        // identifier; quote() would turn it into a string literal.
        const std::string sql = "SELECT " + t.quote(c.value) + " = ANY (enum_range(NULL::kelvane." + c.type
                                + ")::text[])";
        EXPECT_EQ(value(t, sql), "t") << c.type << " lacks " << c.value;
    }
}
