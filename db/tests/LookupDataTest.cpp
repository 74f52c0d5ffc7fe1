// The lookup rows the programs cannot start or price without: the single
// settings rows, every named cost, value and HTML snippet the code asks for by
// name, and the names the lookups fall back to.

#include <string>
#include <vector>

#include "DbTestSupport.h"

using KVDbTest::SchemaTest;
using KVDbTest::value;

namespace
{
    // Names missing from table.column, one per line; empty when all are there.
    std::string missing(pqxx::transaction_base& t, const std::string& table, const std::string& column,
                        const std::vector<std::string>& names)
    {
        // Becomes a list such as 'shop labour', 'edge tape minimum'. Quoting by the connection
        // keeps apostrophes in a name from ending the literal.
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + t.quote(name);
        // unnest turns the array into one row per wanted name, so the server does the comparison
        // in a single query. The cast gives the array a type even when the list is empty. Table
        // and column are spliced in as plain SQL, so callers pass fixed identifiers.
        const pqxx::result rows = t.exec("SELECT wanted FROM unnest(ARRAY[" + list + "]::text[]) AS wanted "
                                         "WHERE wanted NOT IN (SELECT " + column + " FROM kelvane." + table + ")");
        std::string out;
        for (const auto& row : rows)
            out += row[0].as<std::string>() + "\n";
        return out;
    }
}

TEST_F(SchemaTest, SettingsTablesHoldExactlyOneRow)
{
    // A second row would make every read of these tables fail; the server refuses it.
    const struct
    {
        const char* table;
        // An insert that has to break a unique constraint. The one for default_values copies its
        // ids from the existing row, so they refer to rows that exist and the uniqueness rule is
        // what stops it.
        const char* second_row;
    } cases[] = {
        {"default_values",
         "INSERT INTO kelvane.default_values (name, customers_id, wood_types_id, finish_types_id, frame_profiles_id, "
         "panel_profiles_id, misc_items_id) SELECT 'second', customers_id, wood_types_id, finish_types_id, "
         "frame_profiles_id, panel_profiles_id, misc_items_id FROM kelvane.default_values"},
        {"highrisehq", "INSERT INTO kelvane.highrisehq (enabled) VALUES (false)"},
    };
    for (const auto& c : cases)
    {
        // Each case needs a transaction of its own, because the expected error leaves it aborted
        // and unusable for further statements. Going out of scope without a commit rolls it back.
        pqxx::work w(*db);
        // Checked before the insert because an INSERT ... SELECT from an empty table would add
        // nothing and raise no error.
        EXPECT_EQ(value(w, std::string("SELECT count(*) FROM kelvane.") + c.table), "1") << c.table;
        EXPECT_THROW(w.exec(c.second_row), pqxx::unique_violation) << c.table;
    }

    // A connection carries one transaction at a time. This one can open because the last one of
    // the loop has already been destroyed.
    pqxx::read_transaction t(*db);
    // exec1 throws unless exactly one row comes back, so a missing row fails the test before any
    // column is looked at.
    const pqxx::row defaults = t.exec1("SELECT * FROM kelvane.default_values WHERE name=''");
    for (const char* column : {"customers_id", "wood_types_id", "finish_types_id", "frame_profiles_id",
                               "panel_profiles_id", "misc_items_id", "gst", "hst", "pst"})
        EXPECT_FALSE(defaults[column].is_null()) << column;
    EXPECT_EQ(value(t, "SELECT enabled FROM kelvane.highrisehq"), "f") << "the CRM link starts switched off";
}

TEST_F(SchemaTest, EveryNamedCostAndValueThePricingAsksForExists)
{
    // Names are compared character by character, including case, commas and the inch mark, which
    // is written here as an escaped quote. A cost renamed in the lookup data has to be renamed
    // here too.
    const std::vector<std::string> costs = {
        "door or drawer: square, solid flat or raised (per sq ft)",
        "door or drawer: arched, solid flat or raised (per sq ft)",
        "door or drawer: square, flat panel (per sq ft)",
        "door or drawer: arched, flat panel (per sq ft)",
        "door or drawer: square, glass frame (per sq ft)",
        "door or drawer: arched, glass frame (per sq ft)",
        "door or drawer: square, solid (per sq ft)",
        "door or drawer: mitred frame (per sq ft)",
        "raised MDF adjustment (per sq ft)",
        "mullions, 2-6 panes per door",
        "mullions, 8 panes per door",
        "mullions, 9 panes or more per door",
        "rails and stiles below 2 3/16\"",
        "rails and stiles above 2 3/16\"",
        "rails and stiles above 3\"",
        "extra mid rails and mid stiles (each)",
        "butcher block base cost per inch",
        "shop labour",
        "edge tape per foot",
        "edge tape minimum",
    };
    // These are looked up in the numbers table, apart from the costs above. The units in brackets
    // are part of the name.
    const std::vector<std::string> values = {
        "retail sale multiplier",
        "door width add panel (mm)",
        "door height add panel (mm)",
        "flat panel minimum exposed panel size (mm)",
        "raised panel minimum exposed door panel size (mm)",
        "raised panel minimum exposed drawer panel size (mm)",
        "mini profile minimum exposed panel size (mm)",
        "minimum rail and stile width (mm)",
        "shifts breakout and glue",
        "shifts machine panels",
        "shifts assembly",
        "shifts wide belt sand",
        "shifts hand sand",
        "shifts custom",
        "shifts in shipping area",
        "shifts ready to ship",
        "shifts assembly (mitre frames)",
        "shifts custom (mouldings)",
        "shifts custom (3 mm edges)",
        "shifts custom (mullions)",
        "shifts custom (edge taping)",
        "shifts custom (butcher blocks)",
        "shifts custom (butcher block build-downs)",
        "shifts custom (dovetail drawer boxes)",
        "shifts custom (distressing)",
        "shifts spray",
    };
    pqxx::read_transaction t(*db);
    // Comparing with an empty text, instead of testing a flag, makes a failure print the absent
    // names, one per line.
    EXPECT_EQ(missing(t, "named_costs", "name", costs), "") << "named costs missing";
    EXPECT_EQ(missing(t, "numbers", "name", values), "") << "named values missing";
    // The check above looks at names only and would accept a multiplier of 0, which would turn
    // every price multiplied by it into nothing.
    EXPECT_EQ(value(t, "SELECT value FROM kelvane.numbers WHERE name='retail sale multiplier'") != "0", true);
}

TEST_F(SchemaTest, EveryHtmlSnippetThePagesUseExists)
{
    // Only the presence of each name is tested. A snippet whose text is empty still passes.
    const std::vector<std::string> snippets = {
        "start of html", "start of head", "css style", "end of head", "start of body", "page footer",
        "end of body", "end of html", "confirmation copy message", "kelvane signoff", "bottom left logo url",
        "bottom left line 1", "bottom left line 2", "bottom frame cut list", "bottom panel cut list",
        "invoice left block", "production schedule style",
    };
    pqxx::read_transaction t(*db);
    EXPECT_EQ(missing(t, "html_text", "name", snippets), "") << "HTML snippets missing";
}

TEST_F(SchemaTest, LookupsFindTheirFallbacksAndDefaultPrices)
{
    pqxx::read_transaction t(*db);
    // One-element lists reuse the same query, so a failure here also prints the name that is
    // absent.
    EXPECT_EQ(missing(t, "customers", "name", {"Contractor PST"}), "");
    EXPECT_EQ(missing(t, "wood_types", "name", {"Eastern Maple"}), "");
    EXPECT_EQ(missing(t, "finish_types", "name", {"Unfinished GC"}), "");
    EXPECT_EQ(missing(t, "profiles", "name", {"Solid", "3 mm Wood Edge"}), "");

    // A default price row for every wood type and finish type, and for the per-customer lists.
    EXPECT_EQ(value(t, "SELECT string_agg(name, ', ') FROM kelvane.wood_types w WHERE NOT EXISTS "
                       "(SELECT 1 FROM kelvane.wood_costs c WHERE c.wood_types_id = w.id AND c.customers_id IS NULL)"),
              "NULL");
    EXPECT_EQ(value(t, "SELECT string_agg(name, ', ') FROM kelvane.finish_types f WHERE NOT EXISTS "
                       "(SELECT 1 FROM kelvane.finish_types_costs c WHERE c.finish_types_id = f.id AND c.customers_id IS NULL)"),
              "NULL");
    // A row without a customer is the default one. Exactly one is required: none would leave no
    // default, and two would make it ambiguous.
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.minimum_square_footage WHERE customers_id IS NULL"), "1");
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.dtdb_prices WHERE customers_id IS NULL"), "1");

    // The schedule plans with a morning and an afternoon shift and skips closed days.
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.shifts WHERE units_of_work >= 1"), "2");
    // The count arrives as text and is converted before comparing, because as text "10" sorts
    // before "8". Eight is a lower bound, so further closed days can be added freely. A year is
    // checked only if it is listed here.
    for (const char* year : {"2026", "2027"})
        EXPECT_GE(std::stoi(value(t, std::string("SELECT count(*) FROM kelvane.schedule_days "
                                                 "WHERE extract(year FROM day_off) = ") + year)),
                  8)
            << "closed days of " << year;
    // An exact count, so adding or removing a station in the lookup data means changing this
    // number.
    EXPECT_EQ(value(t, "SELECT count(*) FROM kelvane.stations"), "9");
}
