/*
 * Checks how single records are built from database rows and how the lookup functions read the
 * caches, mostly without loading the sample tables. Rows are made up by SELECTs, so a test can put
 * a NULL, a missing column or an odd number exactly where it wants it. Tests that fill the shared
 * KV caches by hand clear them before and after, as the caches outlive a test. The last two tests
 * use the sample database to compare the ids of a new order with those of stored ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "CacheDatabaseFixture.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVNamedValues.h"
#include "KVOrderIds.h"
#include "KVRowFields.h"
#include "TestDb.h"
#include "VtlException.h"

using KVTest::CachesDatabaseTest;

namespace
{
    /// One row made up by a SELECT on the shared cluster (nothing is written).
    pqxx::row row_of(const std::string& select)
    {
        // The connection is opened on the first call and kept for the later ones. exec1 insists on
        // exactly one row, and the returned row keeps its result alive after the transaction has
        // ended.
        static pqxx::connection c(KVTest::db_conninfo());
        return pqxx::nontransaction(c).exec1(select);
    }

    /// Runs `body` with TZ set to `zone`, then restores the previous zone.
    void in_time_zone(const char* zone, const std::function<void()>& body)
    {
        const char* previous = std::getenv("TZ");
        // Copied before setenv, which may overwrite or move the text that getenv points to.
        // Afterwards the pointer is just compared with null, to tell an unset TZ from an empty
        // one.
        const std::string saved = previous == nullptr ? "" : previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
        // A failing ASSERT inside the body returns from the body alone, so the lines below still
        // restore the zone.
        body();
        if (previous == nullptr)
            ::unsetenv("TZ");
        else
            ::setenv("TZ", saved.c_str(), 1);
        ::tzset();
    }

    /// Expects `call` to throw a Vtl::Exception that was reported once and marked so.
    template <typename Call>
    std::string reported_failure(Call call)
    {
        // Records the boxes of this one call and answers them with button 0, so the count below is
        // not mixed with other boxes.
        KV::ScopedBoxResponder boxes(0);
        try
        {
            call();
        }
        catch (const Vtl::Exception& e)
        {
            // The flag must be off by now, or a handler further up would show the same failure a
            // second time.
            EXPECT_FALSE(e.needs_reporting);
            EXPECT_EQ(boxes.requests().size(), 1u);
            // EXPECT does not stop the test, so the first request needs its own check before it is
            // indexed.
            if (!boxes.requests().empty())
            {
                EXPECT_EQ(boxes.requests()[0].title, "Kelvane problem detected!");
            }
            return e.text;
        }
        // Getting here means that nothing was thrown. The empty text returned next also fails the
        // caller's comparison, while an exception of another type passes straight through.
        ADD_FAILURE() << "no Vtl::Exception";
        return {};
    }
}

// Words are compared as they stand, without trimming or folding case, and anything else becomes
// unknown instead of an error.
TEST(CachesProfileType, OnlyTheExactLowerCaseWordsAreKnown)
{
    const struct
    {
        const char* text;
        KV::ProfileType type;
    } cases[] = {{"panel", KV::ProfileType::panel},     {"frame", KV::ProfileType::frame},
                 {"outside", KV::ProfileType::outside}, {"Panel", KV::ProfileType::unknown},
                 {"panel ", KV::ProfileType::unknown},  {"", KV::ProfileType::unknown}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::to_profile_type(c.text), c.type) << '"' << c.text << '"';
}

// Length alone does not decide: the path is eight times "../" plus "etc/pass", 24 + 8 = 32
// characters, and the entry with 31 digits and a space is 32 long as well. Both fail on their
// characters, while capital digits pass.
TEST(CachesFileName, OnlyThirtyTwoHexDigitsNameAFile)
{
    const struct
    {
        const char* digest;
        bool valid;
    } cases[] = {{"0123456789abcdef0123456789abcdef", true},  {"0123456789ABCDEF0123456789ABCDEF", true},
                 {"0123456789abcdef0123456789abcde", false},  {"0123456789abcdef0123456789abcdef0", false},
                 {"../../../../../../../../etc/pass", false}, {"0123456789abcdef0123456789abcde ", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KV::is_cache_file_name(c.digest), c.valid) << '"' << c.digest << '"';
}

// These are the values of a record that was never read from a row. They differ from what a NULL
// column gives: a fresh shift is called "shift" and starts at "0:00", while the next test reads
// NULLs as empty texts.
TEST(CachesRecords, DefaultsOfRecordsNotInTheCache)
{
    const KV::DrawerShapeRec drawer;
    EXPECT_TRUE(drawer.has_rails && drawer.has_stiles && drawer.may_be_mdf);
    const KV::MiscItemRec item;
    EXPECT_TRUE(item.show_in_comment_box && item.count_in_schedule);
    EXPECT_TRUE(item.unit_price.is_zero());
    const KV::ShiftRec shift;
    EXPECT_EQ(shift.description, "shift");
    EXPECT_DOUBLE_EQ(shift.units_of_work, 1.0);
    EXPECT_EQ(shift.start_time, "0:00");
    EXPECT_EQ(shift.end_time, "0:00");
    const KV::OrderIds ids;
    // The ids are unsigned, so one sum of 0 stands in for three checks.
    EXPECT_EQ(ids.id + ids.customers_id + ids.misc_items_id, 0u);
    EXPECT_TRUE(ids.messages.empty());
    EXPECT_TRUE(ids.orders_row.empty());
}

// NULL handling of the row constructors: defaults where a column may be NULL, the database library's
// conversion error where it may not.
TEST(CachesRecords, RowsReadTheirColumnsByNameWithTheirNullRules)
{
    // Builds a finish row around the given fin_type literal; the cast gives a bare NULL a type
    // too. 'stain' becomes 1 and 'paint' 2, while 'Stain' and NULL both become 0.
    const auto finish = [](const char* fin_type) {
        return KV::FinishTypeRec(row_of(std::string("SELECT 4 AS id, 'Oiled' AS name, NULL AS colour, ") + fin_type
                                        + "::text AS fin_type, true AS can_be_adjusted"));
    };
    EXPECT_EQ(finish("'stain'").fin_type, 1);
    EXPECT_EQ(finish("'paint'").fin_type, 2);
    EXPECT_EQ(finish("'Stain'").fin_type, 0);
    EXPECT_EQ(finish("NULL").fin_type, 0);
    EXPECT_EQ(finish("NULL").colour, "");

    // The epoch columns may carry decimals, as PostgreSQL gives for seconds: 25200.000000 is read
    // as 25200, and the half second of 41400.5 is dropped.
    const KV::ShiftRec shift(row_of("SELECT 3 AS id, 0.5 AS units_of_work, NULL AS description, NULL AS start_time, "
                                    "25200.000000 AS start_time_epoch, NULL AS end_time, 41400.5 AS end_time_epoch"));
    EXPECT_EQ(shift.description, "");
    EXPECT_EQ(shift.start_time, "");
    EXPECT_EQ(shift.start_time_epoch, 25200);
    EXPECT_EQ(shift.end_time_epoch, 41400);

    // Everything but the id and one amount is NULL, which shows the neutral value of each kind of
    // column: empty text, false, 0 or no money. The amount that is left checks that a negative
    // adjustment keeps its sign.
    const KV::CustomerRec customer(row_of("SELECT 9 AS id, NULL AS name, NULL AS customer_comment, NULL AS pst_exempt, "
                                          "NULL AS shipping_id, NULL AS shipping_type_name, NULL AS credit_terms_id, "
                                          "NULL AS credit_terms_name, NULL AS highrise_id, NULL AS "
                                          "highrise_sync_timestamp, NULL AS street, NULL AS city, NULL AS province, "
                                          "NULL AS postal_code, NULL AS country, NULL AS discount, NULL AS "
                                          "adjustment_5_8_plywood_stain, '-$1.50'::money AS "
                                          "adjustment_5_8_plywood_paint"));
    EXPECT_EQ(customer.id, 9u);
    EXPECT_FALSE(customer.pst_exempt);
    EXPECT_EQ(customer.shipping_id + customer.credit_terms_id + customer.highrise_id, 0u);
    EXPECT_DOUBLE_EQ(customer.discount, 0.0);
    EXPECT_TRUE(customer.adjustment_5_8_plywood_stain.is_zero());
    EXPECT_EQ(customer.adjustment_5_8_plywood_paint, Vtl::Money(-1.5));

    // %F marks the place of finish_types_id, the one column that the test varies between a number
    // and NULL.
    const std::string defaults = "SELECT '' AS name, 1 AS customers_id, 2 AS wood_types_id, %F AS finish_types_id, "
                                 "NULL AS finish_details_id, 5 AS frame_profiles_id, 6 AS panel_profiles_id, NULL AS "
                                 "outside_profiles_id, 8 AS misc_items_id, 5 AS gst, 0 AS hst, 7.5 AS pst, NULL "
                                 "AS gst_number, 'H' AS hst_number, NULL AS pst_number";
    // Works on a copy of the statement, so it can be called again with another literal.
    const auto with_finish = [&](const char* f) {
        auto sql = defaults;
        sql.replace(sql.find("%F"), 2, f);
        return KV::DefaultValuesRec(row_of(sql));
    };
    const auto values = with_finish("3");
    EXPECT_EQ(values.default_ids.finish_types_id, 3u);
    // A NULL is allowed for finish details and outside profiles and gives 0, but not for the
    // finish type, as the first check of the required columns shows.
    EXPECT_EQ(values.default_ids.finish_details_id, 0u);
    EXPECT_EQ(values.default_ids.outside_profiles_id, 0u);
    EXPECT_EQ(values.default_ids.misc_items_id, 8u);
    // The row has no id column, so the id keeps its default of 0.
    EXPECT_EQ(values.default_ids.id, 0u);
    // Taxes are stored in percent and kept as fractions: 5 becomes 0.05 and 7.5 becomes 0.075.
    EXPECT_DOUBLE_EQ(values.gst, 0.05);
    EXPECT_DOUBLE_EQ(values.hst, 0.0);
    EXPECT_DOUBLE_EQ(values.pst, 0.075);
    EXPECT_EQ(values.gst_number, "");
    EXPECT_EQ(values.hst_number, "H");

    // Required columns.
    EXPECT_THROW(with_finish("NULL"), pqxx::conversion_error);
    // The text of a shift's start may be NULL, but not its number of seconds.
    EXPECT_THROW(KV::ShiftRec(row_of("SELECT 3 AS id, 1 AS units_of_work, 'x' AS description, '07:00' AS start_time, "
                                     "NULL AS start_time_epoch, '11:00' AS end_time, 39600 AS end_time_epoch")),
                 pqxx::conversion_error);
    // The row ends with multiplier, so its NULL has to be met before the constructor asks for a
    // cost column that this row lacks; that would raise an argument_error instead.
    EXPECT_THROW(KV::WoodCostRec(row_of("SELECT 1 AS id, 2 AS wood_types_id, NULL AS customers_id, NULL AS multiplier")),
                 pqxx::conversion_error);
    EXPECT_THROW(KV::IdNameRec(row_of("SELECT NULL::integer AS id, 'x' AS name")), pqxx::conversion_error);
    // A column absent from the result is a different error from a NULL in one that is there.
    EXPECT_THROW(KV::MouldingRec(row_of("SELECT 1 AS id, 'Cove' AS name, '$1.00'::money AS cost")),
                 pqxx::argument_error);  // no onlay column
}

// Records read their columns by name from results whose columns stand in other places, row by row
// and in turn, and from a name whose text changes in one buffer: every value comes from its own
// result, row and column.
TEST(CachesRecords, ColumnsByNameFollowEachResultAndRow)
{
    pqxx::connection c(KVTest::db_conninfo());
    pqxx::nontransaction n(c);
    // In the first result id is column 0 and name column 1; in the second name is column 0 and id
    // column 2. A position remembered from one result and used on the other would read the wrong
    // column.
    const auto first = n.exec("SELECT g AS id, 'a' || g AS name FROM generate_series(1, 3) g ORDER BY g");
    const auto second = n.exec("SELECT 'b' || g AS name, NULL AS x, 10 * g AS id FROM generate_series(1, 3) g ORDER BY g");
    for (int i = 0; i < 3; ++i)
    {
        // Reading the two results in turn forces the lookup to switch between them on every row.
        // With i = 1 the records are 2 "a2" and 20 "b2".
        const KV::IdNameRec a(first[i]), b(second[i]);
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(a.id, static_cast<std::uint64_t>(i + 1));
        EXPECT_EQ(a.name, "a" + number);
        EXPECT_EQ(b.id, static_cast<std::uint64_t>(10 * (i + 1)));
        EXPECT_EQ(b.name, "b" + number);
    }
    // Rows out of order, and a result read again after another.
    EXPECT_EQ(KV::IdNameRec(second[2]).name, "b3");
    EXPECT_EQ(KV::IdNameRec(second[0]).id, 10u);
    EXPECT_EQ(KV::IdNameRec(first[1]).name, "a2");

    // The same address holds different names in turn, so a lookup that remembered the pointer
    // instead of the text would give the old column. The longest name, "nothing", fills the eight
    // bytes with its closing zero.
    char column[8] = "id";
    EXPECT_EQ(KV::row_fields::text(second[1], column), "20");
    std::strcpy(column, "name");
    EXPECT_EQ(KV::row_fields::text(second[1], column), "b2");
    // A NULL reads as empty text through text(), but is an error through required().
    std::strcpy(column, "x");
    EXPECT_EQ(KV::row_fields::text(second[1], column), "");
    EXPECT_THROW(KV::row_fields::required<int>(second[1], column), pqxx::conversion_error);
    std::strcpy(column, "nothing");
    EXPECT_THROW(KV::row_fields::text(second[1], column), pqxx::argument_error);
    // at() hands out the field itself, here compared as text.
    EXPECT_EQ(KV::row_fields::at(first[2], "name").c_str(), std::string("a3"));
}

// Weekends from a Wednesday: three weekday steps, then every Saturday and Sunday, 97 days in all; a
// closed day already in the cache keeps its record.
TEST(CachesWeekends, FromAWednesdayWithAClosedSaturday)
{
    in_time_zone("UTC", [] {
        KV::clear_lookup_caches();
        // A stored day with a real id, put in before the weekends are added, as a loaded closed
        // day would be.
        KV::days_off["2026-12-19"] = KV::ScheduleDayRec(7, "2026-12-19", "Stocktaking");
        KV::add_weekends_to_days_off(1796812200);  // Wednesday 2026-12-09 10:30 UTC
        // 100 steps less Wednesday, Thursday and Friday leave 97 days. The closed Saturday takes
        // up one of them, so its entry does not raise the size.
        ASSERT_EQ(KV::days_off.size(), 97u);
        // The keys are sorted as text, which for this form of date is calendar order.
        auto it = KV::days_off.begin();
        EXPECT_EQ(it->first, "2026-12-12");
        EXPECT_EQ((++it)->first, "2026-12-13");
        EXPECT_EQ((++it)->first, "2026-12-19");
        EXPECT_EQ(it->second.description, "Stocktaking");
        EXPECT_EQ(it->second.id, 7u);
        EXPECT_EQ((++it)->first, "2026-12-20");
        EXPECT_EQ(it->second.description, "weekend");
        EXPECT_EQ(it->second.id, 0u);
        // The 97th day is again a Saturday, 48 weeks after the first: 336 days from 2026-12-12
        // give 2027-11-13.
        EXPECT_EQ(KV::days_off.rbegin()->first, "2027-11-13");

        // From a Saturday every step is a weekend day.
        KV::clear_lookup_caches();
        // The very first second of a Saturday already counts as that day. No step is lost to
        // weekdays, hence 100 entries below.
        KV::add_weekends_to_days_off(1797033600);  // Saturday 2026-12-12 00:00 UTC
        EXPECT_EQ(KV::days_off.begin()->first, "2026-12-12");
        EXPECT_EQ(KV::days_off.size(), 100u);
        KV::clear_lookup_caches();
    });
}

TEST(CachesNamedValues, MissingNamesAreReportedOnceThenThrown)
{
    KV::clear_lookup_caches();
    // Filled by hand, so no database is needed; the lookups below read these maps alone.
    KV::named_costs["shop labour"] = Vtl::Money("$65.00");
    KV::named_values["retail sale multiplier"] = 1.35;

    EXPECT_EQ(KV::get_named_cost("shop labour"), Vtl::Money(65.0));
    EXPECT_DOUBLE_EQ(KV::get_named_value("retail sale multiplier"), 1.35);
    // Names must match in case too: one capital letter is enough to miss the entry.
    EXPECT_EQ(reported_failure([] { KV::get_named_cost("Shop labour"); }),
              "Failed to find a cost named \"Shop labour\".");
    EXPECT_EQ(reported_failure([] { KV::get_named_value("Retail Sale Multiplier"); }),
              "Failed to find a value named \"Retail Sale Multiplier\".");
    // The lookups add nothing.
    EXPECT_EQ(KV::named_costs.size(), 1u);
    EXPECT_EQ(KV::named_values.size(), 1u);
    KV::clear_lookup_caches();
}

TEST(CachesMinimumSquareFootage, CustomerRowThenDefaultRowThenOne)
{
    const struct
    {
        const char* product;
        std::map<std::uint64_t, double>& map;
        // Each map stands beside its own getter, so a getter that read another product's map would
        // not see the values put in below.
        double (*get)(std::uint64_t);
    } products[] = {{"doors", KV::door_msf, KV::get_door_minimum_square_footage},
                    {"drawers", KV::drawer_msf, KV::get_drawer_minimum_square_footage},
                    {"plywood", KV::plywood_msf, KV::get_plywood_minimum_square_footage},
                    {"solids", KV::solid_msf, KV::get_solid_minimum_square_footage},
                    {"butcher blocks", KV::bblock_msf, KV::get_butcher_block_minimum_square_footage}};
    for (const auto& p : products)
    {
        SCOPED_TRACE(p.product);
        KV::clear_lookup_caches();
        // With nothing in the map the answer is 1.0, so a caller gets a usable number without any
        // row.
        EXPECT_DOUBLE_EQ(p.get(12), 1.0);
        p.map[0] = 0.5;
        EXPECT_DOUBLE_EQ(p.get(12), 0.5);
        p.map[12] = 0.75;
        EXPECT_DOUBLE_EQ(p.get(12), 0.75);
        // Customer 13 has no row and gets the 0.5 of key 0, while customer 12 keeps its 0.75.
        EXPECT_DOUBLE_EQ(p.get(13), 0.5);
        // Just the two keys set here: asking for customer 13 must not have added one.
        EXPECT_EQ(p.map.size(), 2u);
    }
    KV::clear_lookup_caches();
}

TEST_F(CachesDatabaseTest, OrderIdsOfANewOrderAreTheDefaultsWithoutAnyStatement)
{
    db->load_all_lookup_tables();
    // Cleared after the load, which still needs it. Order id 0 stands for a new order, whose ids
    // must then come from the cached defaults alone.
    KV::database_access = nullptr;  // any statement would fail
    const KV::OrderIds ids(0);
    const auto& defaults = KV::default_values.default_ids;
    EXPECT_EQ(ids.id, 0u);
    // Guards the comparison below, which two zeros would also satisfy.
    EXPECT_NE(ids.customers_id, 0u);
    EXPECT_EQ(ids.customers_id, defaults.customers_id);
    EXPECT_EQ(ids.wood_types_id, defaults.wood_types_id);
    EXPECT_EQ(ids.finish_types_id, defaults.finish_types_id);
    EXPECT_EQ(ids.frame_profiles_id, defaults.frame_profiles_id);
    EXPECT_EQ(ids.panel_profiles_id, defaults.panel_profiles_id);
    EXPECT_EQ(ids.outside_profiles_id, defaults.outside_profiles_id);
    EXPECT_EQ(ids.misc_items_id, defaults.misc_items_id);
    EXPECT_TRUE(ids.messages.empty());
    EXPECT_TRUE(ids.orders_row.empty());
}

TEST_F(CachesDatabaseTest, OrderIdsOfStoredOrders)
{
    // Two dovetail-box headers make the box id unknowable; one plywood header is taken.
    run("ALTER TABLE kelvane.box_orders DROP CONSTRAINT box_orders_orders_id_key");
    // The array names one message twice, and wood type, finish and deal are left out of the
    // INSERT, so the checks below also cover duplicates and empty columns.
    const auto order = value("INSERT INTO kelvane.orders (customers_id, frame_profiles_id, messages) SELECT "
                             "(SELECT id FROM kelvane.customers WHERE name='Cash Sale'), (SELECT id FROM "
                             "kelvane.profiles WHERE name='Shaker'), ARRAY['width check', 'arch check', 'width check'] "
                             "RETURNING id");
    // Two door rows under one header, with quantities 3 and 2, so that a sum of 5 can be told from
    // a count of 2.
    run("INSERT INTO kelvane.box_orders (orders_id) VALUES (" + order + "), (" + order + ");"
        "INSERT INTO kelvane.plywood_orders (orders_id) VALUES (" + order + ");"
        "INSERT INTO kelvane.door_orders (orders_id, shapes_id) SELECT " + order +
        ", id FROM kelvane.door_shapes WHERE name='Square';"
        "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) SELECT id, 3, 600, 400 FROM "
        "kelvane.door_orders WHERE orders_id=" + order + ";"
        "INSERT INTO kelvane.doors (door_orders_id, quantity, height_mm, width_mm) SELECT id, 2, 300, 400 FROM "
        "kelvane.door_orders WHERE orders_id=" + order);
    const auto empty_messages =
        value("INSERT INTO kelvane.orders (messages, highrise_deal_id) VALUES ('{}', 9876543210) RETURNING id");

    {
        KV::ScopedBoxResponder quiet(0);
        const KV::OrderIds ids(std::stoull(order));
        EXPECT_TRUE(quiet.requests().empty());
        EXPECT_EQ(ids.id, std::stoull(order));
        EXPECT_EQ(std::to_string(ids.customers_id), value("SELECT id FROM kelvane.customers WHERE name='Cash Sale'"));
        EXPECT_EQ(std::to_string(ids.frame_profiles_id), value("SELECT id FROM kelvane.profiles WHERE name='Shaker'"));
        // Columns empty in a stored order give 0. The defaults of a new order are not filled in
        // here.
        EXPECT_EQ(ids.wood_types_id + ids.finish_details_id + ids.highrise_deal_id + ids.onlay_moulding_id, 0u);
        // Two box headers give 0, since neither can be preferred; the single plywood header gives
        // its id, and kinds without a header give 0 as well.
        EXPECT_EQ(ids.box_orders_id, 0u);
        EXPECT_EQ(std::to_string(ids.plywood_orders_id),
                  value("SELECT id FROM kelvane.plywood_orders WHERE orders_id=" + order));
        EXPECT_EQ(ids.solid_orders_id + ids.butcher_block_orders_id + ids.misc_items_id, 0u);
        EXPECT_EQ(ids.number_of_doors, 5);
        EXPECT_EQ(ids.number_of_drawers, 0);
        // A set, so the message stored twice appears once and the order is alphabetical.
        EXPECT_EQ(ids.messages, (std::set<std::string>{"arch check", "width check"}));
        ASSERT_EQ(ids.orders_row.size(), 1u);
        EXPECT_FALSE(ids.orders_row[0]["created_epoch"].is_null());

        // The copy must carry the order's row with it, so that its columns can still be read by
        // name.
        const KV::OrderIds copy = ids;
        EXPECT_EQ(copy.orders_row[0]["id"].as<std::uint64_t>(), ids.id);

        const KV::OrderIds none(std::stoull(empty_messages));
        EXPECT_TRUE(none.messages.empty());
        EXPECT_EQ(none.customers_id, 0u);
        // The CRM's deal numbers outgrow 32 bits.
        EXPECT_EQ(none.highrise_deal_id, 9876543210u);
    }

    // A missing order is reported once, by the statement that found no row.
    const auto text = reported_failure([] { KV::OrderIds(987654321); });
    EXPECT_EQ(text, "Expected a single SQL row result, but got back 0.");
}
