// What kv-admin's editors take as typed, through the real editor dialog on a sample database of the
// test's own: every kind of number read whole by its one reader, the percent fields in percent, the
// one name rule of every table kv picks or shows by name, and the refusals only the server finds told
// like the editors' own: one box that names the field and the text, the editor open again with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "AdminTabCustomers.h"
#include "AdminTabImages.h"
#include "AdminTabsCalendar.h"
#include "AdminTabFixture.h"
#include "AdminTabsMaterials.h"
#include "AdminTabsMisc.h"
#include "AdminTabsNamed.h"
#include "AdminTabsPrices.h"
#include "AdminTabsShapes.h"
#include "AdminTabsShopFloor.h"
#include "AdminTestSupport.h"
#include "KVDatabaseAccess.h"
#include "PrivateDisplay.h"

using KVAdminTest::DialogDriver;
using KVAdminTest::type_and_save;

namespace
{
    using Typed = std::vector<std::pair<std::string, std::string>>;

    /// Typed texts with one of them replaced (or added).
    Typed with(Typed row, const std::string& id, const std::string& text)
    {
        for (auto& [field, typed] : row)
            if (field == id)
            {
                typed = text;
                return row;
            }
        row.push_back({id, text});
        return row;
    }

    class AdminTypedValuesTest : public KVAdminTest::AdminTabFixture
    {
    protected:
        /// What one edit came to: the boxes' texts and, when the editor opened again, its texts of
        /// `typed` (it is then cancelled).
        struct Outcome
        {
            std::vector<std::string> boxes;
            std::vector<std::string> reopened;
        };

        /// Opens the editor of `db_id` (0: Add) on `tab` after a reload, types `typed` and saves.
        Outcome edit(KVAdmin::AdminTabBase& tab, std::uint64_t db_id, const Typed& typed)
        {
            Outcome outcome;
            boxes->clear();
            press(tab, tab.get_reload_button());
            outcome.reopened = AdminTabFixture::edit(tab, db_id, typed);
            for (const auto& b : boxes->requests())
                outcome.boxes.push_back(b.title.toStdString() + ": " + b.text.toStdString());
            return outcome;
        }

        /// The edit is refused in one box whose text is `cause`, and the editor opens again with every
        /// text as typed; `unchanged_sql` reads the same before and after, and no history row is added.
        void expect_refused(KVAdmin::AdminTabBase& tab, std::uint64_t db_id, const Typed& typed,
                            const std::string& cause, const std::string& unchanged_sql)
        {
            const auto before = value(unchanged_sql);
            const auto history = admin_rows().size();
            const auto outcome = edit(tab, db_id, typed);
            EXPECT_EQ(outcome.boxes, std::vector<std::string>{"Error detected!: " + cause});
            std::vector<std::string> texts;
            for (const auto& field : typed)
                texts.push_back(field.second);
            EXPECT_EQ(outcome.reopened, texts) << "the editor opens again with what was typed";
            EXPECT_EQ(value(unchanged_sql), before) << "nothing is stored";
            EXPECT_EQ(admin_rows().size(), history);
        }

        /// One field of one editor tried with a table of texts: each is stored as `stored` (read by
        /// `stored_sql`) or, where `stored` is nullptr, refused in one box that names the field's
        /// caption and the text, with nothing stored.
        struct Tried
        {
            const char* typed;
            const char* stored;
        };
        void expect_field(KVAdmin::AdminTabBase& tab, std::uint64_t db_id, const Typed& row, const std::string& field,
                          const std::string& caption, const std::vector<Tried>& texts, const std::string& stored_sql)
        {
            for (const auto& t : texts)
            {
                SCOPED_TRACE(caption + " typed \"" + t.typed + "\"");
                const auto before = value(stored_sql);
                const auto outcome = edit(tab, db_id, with(row, field, t.typed));
                if (t.stored == nullptr)
                {
                    ASSERT_EQ(outcome.boxes.size(), 1u);
                    EXPECT_EQ(outcome.boxes[0].rfind("Error detected!: The " + caption + " \"" + t.typed + "\"", 0), 0u)
                        << outcome.boxes[0];
                    EXPECT_FALSE(outcome.reopened.empty()) << "the editor opens again";
                    EXPECT_EQ(value(stored_sql), before);
                }
                else
                {
                    EXPECT_TRUE(outcome.boxes.empty()) << (outcome.boxes.empty() ? "" : outcome.boxes[0]);
                    EXPECT_EQ(value(stored_sql), t.stored);
                }
            }
        }

        /// A table under the one name rule: its tab, and the typed row of a new name.
        struct Table
        {
            std::shared_ptr<KVAdmin::AdminTabBase> tab;
            std::string table;
            std::function<Typed(const std::string&)> row;
        };
        /// Every table kv picks or shows by name, each with its tab.
        std::vector<Table> name_tables()
        {
            const auto category = value("SELECT MIN(id) FROM kelvane.misc_categories");
            const auto shipping = value("SELECT MIN(id) FROM kelvane.shipping_types");
            const auto terms = value("SELECT MIN(id) FROM kelvane.credit_terms");
            const auto status = value("SELECT status FROM kelvane.stations LIMIT 1");
            const auto named = [](const std::string& field) {
                return [field](const std::string& name) { return Typed{{field, name}}; };
            };
            return {
                {std::make_shared<KVAdmin::AdminTabCreditTerms>(), "credit_terms", named("name_ef")},
                {std::make_shared<KVAdmin::AdminTabShipVia>(), "shipping_types",
                 [](const std::string& name) {
                     return Typed{{"name_ef", name}, {"fee_percent_ef", "5"}, {"fee_dtdb_ef", "5"}, {"fee_minimum_ef", "$10"}};
                 }},
                {std::make_shared<KVAdmin::AdminTabHtmlText>(), "html_text",
                 [](const std::string& name) { return Typed{{"name_ef", name}, {"content_ef", "<p>x</p>"}}; }},
                {std::make_shared<KVAdmin::AdminTabWood>(), "wood_types", named("D")},
                {std::make_shared<KVAdmin::AdminTabFinishTypes>(), "finish_types", named("D")},
                {std::make_shared<KVAdmin::AdminTabFinishDetails>(), "finish_details", named("D")},
                {std::make_shared<KVAdmin::AdminTabMoulding>(), "moulding",
                 [](const std::string& name) { return Typed{{"D", name}, {"G", "$1"}}; }},
                {std::make_shared<KVAdmin::AdminTabMiscCategories>(), "misc_categories", named("D")},
                {std::make_shared<KVAdmin::AdminTabMiscItems>(), "misc_items",
                 [category](const std::string& name) {
                     return Typed{{"D", category}, {"F", name}, {"H", "$1"}, {"N", "0"}, {"P", "0"}};
                 }},
                {std::make_shared<KVAdmin::AdminTabDoorShapes>(), "door_shapes",
                 [](const std::string& name) { return Typed{{"D", name}, {"F", "0"}, {"H", "0"}, {"J", "0"}}; }},
                {std::make_shared<KVAdmin::AdminTabDrawerShapes>(), "drawer_shapes",
                 [](const std::string& name) { return Typed{{"D", name}, {"F", "0"}}; }},
                {std::make_shared<KVAdmin::AdminTabCustomers>(), "customers",
                 [shipping, terms](const std::string& name) {
                     return Typed{{"D", name}, {"J", shipping}, {"L", terms}, {"Z", "0"}, {"AB", "0"}, {"AD", "0"}};
                 }},
                {std::make_shared<KVAdmin::AdminTabProductionSchedules>(), "production_schedules",
                 [](const std::string& name) { return Typed{{"D", name}, {"F", "export"}, {"L", "{a,b}"}}; }},
                {std::make_shared<KVAdmin::AdminTabStation>(), "stations",
                 [status](const std::string& name) { return Typed{{"D", name}, {"F", status}}; }},
                {std::make_shared<KVAdmin::AdminTabEmployee>(), "employees",
                 [](const std::string& name) {
                     const auto blank = name.find(' ');
                     return Typed{{"D", name.substr(0, blank)},
                                  {"F", blank == std::string::npos ? std::string() : name.substr(blank + 1)}};
                 }},
            };
        }

        std::uint64_t id_where(const std::string& sql) { return std::stoull(value(sql)); }
    };
}

// The refusals only the server finds: a row another table does not have, a constraint kv-admin does not
// check itself, a value another row already has. One box names the field and the text; the editor opens
// again with the row as typed; nothing is stored.
TEST_F(AdminTypedValuesTest, ARefusalOnlyTheServerFindsNamesTheFieldAndReopensTheEditor)
{
    run("ALTER TABLE kelvane.door_shapes ADD CONSTRAINT door_shapes_idx_check CHECK (idx < 1000); "
        "CREATE UNIQUE INDEX employees_last_name_key ON kelvane.employees (last_name)");
    KVAdmin::AdminTabCustomers customers;
    KVAdmin::AdminTabDoorShapes doors;
    KVAdmin::AdminTabEmployee employees;
    KVAdmin::AdminTabMiscItems items;
    const auto terms = value("SELECT MIN(id) FROM kelvane.credit_terms");

    expect_refused(customers, 0,
                   {{"D", "Nowhere Cabinets"}, {"J", "99"}, {"L", terms}, {"Z", "0"}, {"AB", "0"}, {"AD", "0"}},
                   "The shipping id \"99\" names no row that exists.", "SELECT COUNT(*) FROM kelvane.customers");
    expect_refused(doors, 0, {{"D", "Tall arch"}, {"F", "5000"}, {"H", "0"}, {"J", "0"}},
                   "The sort index \"5000\" is refused by the database: new row for relation \"door_shapes\" violates "
                   "check constraint \"door_shapes_idx_check\".",
                   "SELECT COUNT(*) FROM kelvane.door_shapes");
    expect_refused(employees, 0, {{"D", "Ola"}, {"F", "Halvorsen"}},
                   "The last name \"Halvorsen\" is already taken by another row.",
                   "SELECT COUNT(*) FROM kelvane.employees");
    expect_refused(items, 0, {{"D", "9999"}, {"F", "Knob"}, {"H", "$1"}, {"N", "0"}, {"P", "0"}},
                   "The category \"9999\" names no row that exists.", "SELECT COUNT(*) FROM kelvane.misc_items");
    EXPECT_FALSE(KVAdmin::configuration_changed);
}

// "(%)" fields hold the fractions kv works with: they show and take the percent and store the fraction;
// a row saved without touching them keeps the stored fraction exactly.
TEST_F(AdminTypedValuesTest, PercentFieldsShowAndTakePercentsAndStoreFractions)
{
    KVAdmin::AdminTabCustomers customers;
    KVAdmin::AdminTabShipVia ship;
    const auto lakeside = id_where("SELECT id FROM kelvane.customers WHERE name='Lakeside Millwork Co-op'");
    const auto freight = id_where("SELECT id FROM kelvane.shipping_types WHERE name='Freight'");
    run("UPDATE kelvane.customers SET discount=0.07 WHERE id=" + std::to_string(lakeside)
        + "; UPDATE kelvane.shipping_types SET packaging_fee_percentage=0.123456789012345678 WHERE id="
        + std::to_string(freight));
    const auto discount = "SELECT discount::text FROM kelvane.customers WHERE id=" + std::to_string(lakeside);
    const auto fees = "SELECT packaging_fee_percentage || ' ' || packaging_fee_percentage_dtdb FROM "
                      "kelvane.shipping_types WHERE id="
                      + std::to_string(freight);
    const auto stored_fees = value(fees);

    // Shown as percents; saved untouched, the stored fractions stay as they are.
    std::vector<std::string> shown;
    DialogDriver untouched([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        shown = {editor.text("fee_percent_ef"), editor.text("fee_dtdb_ef")};
        editor.buttonClicked(&editor.get_save_button());
    });
    press(ship, ship.get_reload_button());
    ship.edit_id(-1, freight);
    EXPECT_EQ(shown, (std::vector<std::string>{"12.3456789012346", "6"}));
    EXPECT_EQ(value(fees), stored_fees);
    EXPECT_EQ(edit(customers, lakeside, {}).reopened, std::vector<std::string>{}) << "saved untouched";
    EXPECT_EQ(value(discount), "0.07");

    expect_field(customers, lakeside, {}, "Z", "discount (%)",
                 {{"5", "0.05"}, {"7.5", "0.075"}, {" 12.5 % ", "0.125"}, {"0", "0"}, {"0.5", "0.005"}, {"100", nullptr},
                  {"-5", nullptr}, {"5,5", nullptr}, {"0,5", nullptr}, {"abc", nullptr}},
                 discount);
    expect_field(ship, freight, {}, "fee_dtdb_ef", "fee (%, dtdb)",
                 {{"5", "0.05"}, {"9.75", "0.0975"}, {"1e2", nullptr}, {"5 percent", nullptr}},
                 "SELECT packaging_fee_percentage_dtdb FROM kelvane.shipping_types WHERE id=" + std::to_string(freight));
    DialogDriver reopened([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        shown = {editor.text("fee_dtdb_ef")};
        editor.buttonClicked(&editor.get_cancel_button());
    });
    ship.edit_id(-1, freight);
    EXPECT_EQ(shown, std::vector<std::string>{"9.75"});
}

// One name rule for every table kv picks or shows by name: a name that is empty (blanks aside), or that
// equals another row's name when case and runs of blanks are not told apart, is refused naming the
// field; the row's own name and a new one are taken.
TEST_F(AdminTypedValuesTest, TheNameRuleHoldsInEveryTableKvPicksOrShowsByName)
{
    const auto tables = name_tables();
    for (const auto& t : tables)
    {
        SCOPED_TRACE(t.table);
        const auto count = "SELECT COUNT(*) FROM kelvane." + t.table;
        const auto rows = std::stoi(value(count));
        const auto first = edit(*t.tab, 0, t.row("Quilted Zebrano")).boxes;
        ASSERT_TRUE(first.empty()) << first[0];
        ASSERT_EQ(std::stoi(value(count)), rows + 1);
        const auto id = std::to_string(id_where("SELECT MAX(id) FROM kelvane." + t.table));
        // Any Unicode blank is a blank: the no-break space, the typographic spaces, the ideographic space.
        const std::string empties[] = {"", " \t ", "\u00a0", "\u3000 \u2007"};
        for (const std::string name : {"", " \t ", "\u00a0", "\u3000 \u2007", "quilted zebrano", "Quilted  Zebrano",
                                       "Quilted\tZebrano", " QUILTED ZEBRANO\t", "Quilted\u00a0Zebrano",
                                       "\u2002Quilted\u3000Zebrano\u00a0", "Quilted \u200a\u202fZebrano"})
        {
            const auto outcome = edit(*t.tab, 0, t.row(name));
            ASSERT_EQ(outcome.boxes.size(), 1u) << "\"" << name << "\"";
            const bool empty = std::find(std::begin(empties), std::end(empties), name) != std::end(empties);
            EXPECT_NE(outcome.boxes[0].find(empty ? "is empty" : "is already the name of row #" + id),
                      std::string::npos)
                << outcome.boxes[0];
            EXPECT_EQ(std::stoi(value(count)), rows + 1);
        }
        EXPECT_TRUE(edit(*t.tab, std::stoull(id), t.row("Quilted  zebrano")).boxes.empty()) << "a row keeps its own name";
        EXPECT_TRUE(edit(*t.tab, 0, t.row("Quilted Zebranos")).boxes.empty());
    }
}

// Two users save one new name at once: the check and the write are one step. Another kv-admin has
// checked a name and stored it in its row but not yet committed; this kv-admin's save of the same name
// waits for that commit and is then refused, on every table under the name rule.
TEST_F(AdminTypedValuesTest, TwoSavesOfOneNameAtOnceStoreItOnce)
{
    /// One race: the other kv-admin stores "Quilted Zebrano" in row `renamed`, this one saves the same
    /// name (its case aside) in row `edited` (0: a new row) with the texts `typed`.
    struct Race
    {
        KVAdmin::AdminTabBase& tab;
        std::string table;
        std::string column;    // the SQL of a row's name
        std::string same_kind; // the rows among which a name must be new, when not all
        std::string renamed;
        std::uint64_t edited;
        Typed typed;
    };
    const auto race = [&](const Race& r) {
        SCOPED_TRACE(r.table);
        const auto count = "SELECT COUNT(*) FROM kelvane." + r.table;
        const auto rows = value(count);
        // The other kv-admin on a connection of its own, on a thread of its own: it renames a row, holds
        // its transaction open until this one's save waits for it (or a generous while has passed), and
        // commits.
        std::promise<void> checked;
        bool saw_a_waiting_save = false;
        std::thread other([&] {
            KV::DatabaseAccess access(database, "other kv-admin");
            KV::DBT o(access, "save");
            const auto name = KVAdmin::AdminEditBase::checked_name(o, "Quilted Zebrano", "name", r.table, r.column,
                                                                   std::stoull(r.renamed), r.same_kind);
            o.exec("UPDATE kelvane." + r.table
                   + (r.column == "name" ? " SET name=" + name : " SET first_name='Quilted', last_name='Zebrano'")
                   + " WHERE id=" + r.renamed);
            checked.set_value();
            const auto waiting = [&] {
                return o.exec1("SELECT COUNT(*) FROM pg_catalog.pg_locks WHERE locktype='advisory' AND NOT granted "
                               "AND database=(SELECT oid FROM pg_catalog.pg_database WHERE datname=current_database())")
                           [0][0]
                               .as<int>()
                       > 0;
            };
            for (int i = 0; i < 500 && !(saw_a_waiting_save = waiting()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            o.commit();
        });
        checked.get_future().wait();
        const auto outcome = edit(r.tab, r.edited, r.typed);
        other.join();

        EXPECT_TRUE(saw_a_waiting_save) << "the save waited for the other one's commit";
        ASSERT_EQ(outcome.boxes.size(), 1u) << "both saves were stored";
        EXPECT_NE(outcome.boxes[0].find("is already the name of row #" + r.renamed), std::string::npos)
            << outcome.boxes[0];
        EXPECT_EQ(value(count), rows);
    };

    for (const auto& t : name_tables())
        race({*t.tab, t.table, t.table == "employees" ? "CONCAT_WS(' ', first_name, last_name)" : "name", "",
              value("SELECT MIN(id) FROM kelvane." + t.table), 0, t.row("quilted zebrano")});
    // A profile's name is new among the profiles of its type; an edit renames one.
    KVAdmin::AdminTabImages images;
    const auto type = value("SELECT type FROM kelvane.profiles GROUP BY type HAVING COUNT(*) > 1 ORDER BY type LIMIT 1");
    ASSERT_FALSE(type.empty());
    const auto of_type = "FROM kelvane.profiles WHERE type='" + type + "'";
    const auto first = value("SELECT MIN(id) " + of_type);
    race({images, "profiles", "name", "type='" + type + "'", first,
          id_where("SELECT MIN(id) " + of_type + " AND id<>" + first), {{"F", "quilted zebrano"}}});
}

// Every kind of number of kv-admin through its editor: the whole text within what a shop can mean, or
// one box that names the field and the text, and nothing stored.
TEST_F(AdminTypedValuesTest, WholeNumbersAreReadWhole)
{
    KVAdmin::AdminTabDoorShapes doors;
    KVAdmin::AdminTabMiscItems items;
    const auto arch = id_where("SELECT id FROM kelvane.door_shapes WHERE name='Arch'");
    expect_field(doors, arch, {}, "F", "sort index",
                 {{"12", "12"}, {" -3 ", "-3"}, {"abc", nullptr}, {"1.5", nullptr}, {"2x", nullptr}, {"", nullptr},
                  {"99999999999", nullptr}, {"１２", nullptr}, {"1e2", nullptr}},
                 "SELECT idx FROM kelvane.door_shapes WHERE id=" + std::to_string(arch));
    const auto knob = id_where("SELECT MIN(id) FROM kelvane.misc_items");
    expect_field(items, knob, {}, "P", "custom shifts",
                 {{"2", "2"}, {"1.5", nullptr}, {"-1", nullptr}, {"1001", nullptr}, {"1,5", nullptr}},
                 "SELECT custom_shifts FROM kelvane.misc_items WHERE id=" + std::to_string(knob));
    KVAdmin::AdminTabCustomers customers;
    const auto lakeside = id_where("SELECT id FROM kelvane.customers WHERE name='Lakeside Millwork Co-op'");
    expect_field(customers, lakeside, {}, "N", "highrise id",
                 {{"77", "77"}, {"", ""}, {"7.5", nullptr}, {"abc", nullptr}, {"12x", nullptr}},
                 "SELECT COALESCE(highrise_id::text, '') FROM kelvane.customers WHERE id=" + std::to_string(lakeside));
}

TEST_F(AdminTypedValuesTest, DecimalNumbersAreReadWhole)
{
    KVAdmin::AdminTabWoodCost costs;
    KVAdmin::AdminTabNamedValues values;
    const auto oak = id_where("SELECT MIN(id) FROM kelvane.wood_costs WHERE customers_id IS NULL");
    expect_field(costs, oak, {}, "H", "multiplier",
                 {{"0.95", "0.95"}, {" 1.25 ", "1.25"}, {"0,95", nullptr}, {"1,5", nullptr}, {"abc", nullptr},
                  {"95%", nullptr}, {"1e99", nullptr}, {"-1", nullptr}, {"inf", nullptr}, {"", nullptr}},
                 "SELECT multiplier FROM kelvane.wood_costs WHERE id=" + std::to_string(oak));
    const auto retail = id_where("SELECT id FROM kelvane.numbers WHERE name='retail sale multiplier'");
    expect_field(values, retail, {}, "D", "retail sale multiplier",
                 {{"1.5", "1.5"}, {"1e99", nullptr}, {"99999999", nullptr}, {"1,5", nullptr}},
                 "SELECT value FROM kelvane.numbers WHERE id=" + std::to_string(retail));
    KVAdmin::AdminTabShifts shifts;
    const auto shift = id_where("SELECT MIN(id) FROM kelvane.shifts");
    expect_field(shifts, shift, {}, "F", "unit of work",
                 {{"0.5", "0.5"}, {"1,5", nullptr}, {"-1", nullptr}, {"abc", nullptr}, {"", nullptr}},
                 "SELECT units_of_work FROM kelvane.shifts WHERE id=" + std::to_string(shift));
}

TEST_F(AdminTypedValuesTest, IdsAreReadWhole)
{
    KVAdmin::AdminTabWoodCost costs;
    const auto oak = id_where("SELECT MIN(id) FROM kelvane.wood_costs WHERE customers_id IS NULL");
    const auto wood = value("SELECT wood_types_id FROM kelvane.wood_costs WHERE id=" + std::to_string(oak));
    expect_field(costs, oak, {}, "D", "wood id",
                 {{wood.c_str(), wood.c_str()}, {"1.9", nullptr}, {"abc", nullptr}, {"0", nullptr}, {"-1", nullptr},
                  {"", nullptr}, {"2.9", nullptr}},
                 "SELECT wood_types_id FROM kelvane.wood_costs WHERE id=" + std::to_string(oak));
}

TEST_F(AdminTypedValuesTest, LengthsAreReadWhole)
{
    KVAdmin::AdminTabDoorShapes doors;
    const auto arch = id_where("SELECT id FROM kelvane.door_shapes WHERE name='Arch'");
    expect_field(doors, arch, {}, "H", "add to top rail (mm)",
                 {{"12.7", "12.7"}, {"1/2\"", "12.7"}, {"2 in", "50.8"}, {"400.5 mm", "400.5"}, {"1/2", nullptr},
                  {"12,7", nullptr}, {"abc", nullptr}, {"-1", nullptr}, {"99999", nullptr}, {"15 1/2 1/4\"", nullptr}},
                 "SELECT add_to_top_rail_mm FROM kelvane.door_shapes WHERE id=" + std::to_string(arch));
}

TEST_F(AdminTypedValuesTest, AmountsAreReadWholeAndNoneIsBelowNothing)
{
    KVAdmin::AdminTabMoulding moulding;
    KVAdmin::AdminTabShipVia ship;
    KVAdmin::AdminTabNamedCosts costs;
    KVAdmin::AdminTabCustomers customers;
    const auto crown = id_where("SELECT MIN(id) FROM kelvane.moulding");
    expect_field(moulding, crown, {}, "G", "cost",
                 {{"12.50", "$12.50"}, {"$1,234.56", "$1,234.56"}, {"-1", nullptr}, {"1,5", nullptr}, {"abc", nullptr},
                  {"1000001", nullptr}, {"(5.00)", nullptr}},
                 "SELECT cost FROM kelvane.moulding WHERE id=" + std::to_string(crown));
    const auto freight = id_where("SELECT id FROM kelvane.shipping_types WHERE name='Freight'");
    expect_field(ship, freight, {}, "fee_minimum_ef", "fee (minimum)", {{"-1", nullptr}, {"45", "$45.00"}},
                 "SELECT packaging_fee_minimum FROM kelvane.shipping_types WHERE id=" + std::to_string(freight));
    const auto cost = id_where("SELECT MIN(id) FROM kelvane.named_costs");
    const auto cost_name = value("SELECT name FROM kelvane.named_costs WHERE id=" + std::to_string(cost));
    expect_field(costs, cost, {}, "D", cost_name, {{"-1", nullptr}},
                 "SELECT cost FROM kelvane.named_costs WHERE id=" + std::to_string(cost));
    KVAdmin::AdminTabImages images;
    const auto profile = id_where("SELECT MIN(id) FROM kelvane.profiles");
    expect_field(images, profile, {}, "H", "upcharge / sq ft", {{"-1", nullptr}, {"2.5", "$2.50"}},
                 "SELECT upcharge_per_sq_ft FROM kelvane.profiles WHERE id=" + std::to_string(profile));
    // An adjustment may take off as well as add.
    const auto lakeside = id_where("SELECT id FROM kelvane.customers WHERE name='Lakeside Millwork Co-op'");
    expect_field(customers, lakeside, {}, "AB", "cost adjustment for 5/8\" PW stain",
                 {{"-0.25", "-$0.25"}, {"1,5", nullptr}},
                 "SELECT adjustment_5_8_plywood_stain FROM kelvane.customers WHERE id=" + std::to_string(lakeside));
}

// Every "other value" is read as what its name says it is: the multiplier of retail prices from 0, a
// count of shifts whole from 0 (the schedule plans whole shifts), a size in millimetres from 0 (a length
// with its unit is read as the shop reads lengths). Every row of the table is tried.
TEST_F(AdminTypedValuesTest, EveryOtherValueIsReadAsTheKindItsNameSays)
{
    const std::vector<std::string> multipliers = {"retail sale multiplier"};
    const std::vector<std::string> sizes = {
        "door width add panel (mm)", "door height add panel (mm)", "flat panel minimum exposed panel size (mm)",
        "raised panel minimum exposed door panel size (mm)", "raised panel minimum exposed drawer panel size (mm)",
        "mini profile minimum exposed panel size (mm)", "minimum rail and stile width (mm)"};
    const std::vector<Tried> multiplier_texts = {{"-1", nullptr}, {"0", "0"}, {"1.25", "1.25"}};
    const std::vector<Tried> size_texts = {{"-5", nullptr}, {"99999", nullptr}, {"1/2\"", "12.7"}, {"600", "600"}};
    const std::vector<Tried> shift_texts = {{"-3", nullptr}, {"2.5", nullptr}, {"3", "3"}};
    const auto among = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };

    KVAdmin::AdminTabNamedValues values;
    const auto rows = pqxx::nontransaction(direct()).exec("SELECT id, name FROM kelvane.numbers ORDER BY id");
    ASSERT_EQ(rows.size(), 26u) << "a new named value needs its kind here";
    for (const auto& row : rows)
    {
        const std::string name = row[1].c_str();
        const auto id = row[0].as<std::uint64_t>();
        const bool shifts = name.rfind("shifts ", 0) == 0;
        ASSERT_TRUE(shifts || among(multipliers, name) || among(sizes, name)) << name << " has no kind here";
        expect_field(values, id, {}, "D", name,
                     shifts ? shift_texts : among(sizes, name) ? size_texts : multiplier_texts,
                     "SELECT value FROM kelvane.numbers WHERE id=" + std::to_string(id));
    }
}

// A list shows a value as its editor does: the ship via fees and the customers' discount are stored as
// fractions and typed as percents, and their columns show the percent the editor shows (typing the
// list's figure stores what the list showed).
TEST_F(AdminTypedValuesTest, ListsShowPercentsAsTheirEditorsShowThem)
{
    run("UPDATE kelvane.customers SET discount=0.075 WHERE name='Lakeside Millwork Co-op'");
    KVAdmin::AdminTabShipVia ship;
    KVAdmin::AdminTabCustomers customers;
    const struct
    {
        KVAdmin::AdminTabBase* tab;
        int column;
        const char* field;
    } columns[] = {{&ship, 3, "fee_percent_ef"}, {&ship, 4, "fee_dtdb_ef"}, {&customers, 16, "Z"}};
    for (const auto& c : columns)
    {
        SCOPED_TRACE(c.field);
        press(*c.tab, c.tab->get_reload_button());
        ASSERT_GT(c.tab->getNumRows(), 1);
        int percents = 0;
        for (int row = 0; row < c.tab->getNumRows(); ++row)
        {
            const auto listed = c.tab->cell_text(row, c.column);
            std::string shown;
            DialogDriver read([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                shown = editor.text(c.field);
                editor.buttonClicked(&editor.get_cancel_button());
            });
            c.tab->edit_id(row, std::stoull(c.tab->get_result()[row][0].c_str()));
            EXPECT_EQ(listed, shown) << "row " << row;
            percents += listed != "0" ? 1 : 0;
        }
        EXPECT_GT(percents, 0) << "some row holds a fee or a discount";
    }
    const auto lakeside = row_named(customers, "Lakeside Millwork Co-op");
    ASSERT_GE(lakeside, 0);
    EXPECT_EQ(customers.cell_text(lakeside, 16), "7.5");
}

// One rule for an empty number field: it is no number, and is refused naming the field, wherever 0
// would be stored for it; only a field whose column holds "none" (the CRM id) stores none.
TEST_F(AdminTypedValuesTest, AnEmptyNumberFieldIsRefusedEverywhere)
{
    KVAdmin::AdminTabShipVia ship;
    KVAdmin::AdminTabCustomers customers;
    KVAdmin::AdminTabMiscItems items;
    KVAdmin::AdminTabNamedCosts costs;
    KVAdmin::AdminTabMoulding moulding;
    KVAdmin::AdminTabImages profiles;
    KVAdmin::AdminTabDTDB boxes_prices;
    KVAdmin::AdminTabFinishDetailsCost detail_costs;
    const auto freight = id_where("SELECT id FROM kelvane.shipping_types WHERE name='Freight'");
    const auto lakeside = id_where("SELECT id FROM kelvane.customers WHERE name='Lakeside Millwork Co-op'");
    const auto item = id_where("SELECT MIN(id) FROM kelvane.misc_items");
    const auto cost = id_where("SELECT MIN(id) FROM kelvane.named_costs");
    const auto crown = id_where("SELECT MIN(id) FROM kelvane.moulding");
    const auto profile = id_where("SELECT MIN(id) FROM kelvane.profiles");
    const auto box_prices = id_where("SELECT id FROM kelvane.dtdb_prices WHERE customers_id IS NULL");
    const auto detail_cost = id_where("SELECT MIN(id) FROM kelvane.finish_details_costs");
    const struct
    {
        KVAdmin::AdminTabBase* tab;
        const char* table;
        std::uint64_t db_id;
        const char* field;
        std::string caption;
    } fields[] = {
        {&ship, "shipping_types", freight, "fee_percent_ef", "fee (%)"},
        {&ship, "shipping_types", freight, "fee_dtdb_ef", "fee (%, dtdb)"},
        {&ship, "shipping_types", freight, "fee_minimum_ef", "fee (minimum)"},
        {&customers, "customers", lakeside, "Z", "discount (%)"},
        {&customers, "customers", lakeside, "AB", "cost adjustment for 5/8\" PW stain"},
        {&items, "misc_items", item, "H", "cost"},
        {&items, "misc_items", item, "N", "assembly shifts"},
        {&items, "misc_items", item, "P", "custom shifts"},
        {&costs, "named_costs", cost, "D", value("SELECT name FROM kelvane.named_costs WHERE id=" + std::to_string(cost))},
        {&moulding, "moulding", crown, "G", "cost"},
        {&profiles, "profiles", profile, "H", "upcharge / sq ft"},
        {&boxes_prices, "dtdb_prices", box_prices, "F", "min. height (mm)"},
        {&boxes_prices, "dtdb_prices", box_prices, "H", "min. width (mm)"},
        {&boxes_prices, "dtdb_prices", box_prices, "J", "min. depth (mm)"},
        {&boxes_prices, "dtdb_prices", box_prices, "L", "build cost"},
        {&boxes_prices, "dtdb_prices", box_prices, "N", "base cost over minimum"},
        {&boxes_prices, "dtdb_prices", box_prices, "P", "cost increase / inch over minimum"},
        {&boxes_prices, "dtdb_prices", box_prices, "R", "cost increase / inch of height"},
        {&boxes_prices, "dtdb_prices", box_prices, "T", "discount when unfinished"},
        {&detail_costs, "finish_details_costs", detail_cost, "H", "cost / sq ft (S1S)"},
    };
    for (const auto& f : fields)
        expect_field(*f.tab, f.db_id, {}, f.field, f.caption, {{"", nullptr}, {"  ", nullptr}},
                     "SELECT t::text FROM kelvane." + std::string(f.table) + " AS t WHERE id=" + std::to_string(f.db_id));
    KVAdmin::AdminTabCustomers crm;
    expect_field(crm, lakeside, {}, "N", "highrise id", {{"", ""}},
                 "SELECT COALESCE(highrise_id::text, '') FROM kelvane.customers WHERE id=" + std::to_string(lakeside));
}

// After a refusal, the editor opens again with the keyboard on the field the box named: a refusal the
// editor finds itself and one only the server finds, in a field that is not the first.
TEST_F(AdminTypedValuesTest, TheReopenedEditorHasTheKeyboardOnTheFieldTheBoxNamed)
{
    // The focus reaches a field only once the editor's window has the display's keyboard, which on the
    // display all tests share another test's window can take at any moment.
    if (!KVTest::runs_on_screen("1280x800", false))
        return;
    run("ALTER TABLE kelvane.door_shapes ADD CONSTRAINT door_shapes_idx_check CHECK (idx < 1000)");
    KVAdmin::AdminTabShipVia ship;
    KVAdmin::AdminTabDoorShapes doors;
    const auto freight = id_where("SELECT id FROM kelvane.shipping_types WHERE name='Freight'");
    const auto arch = id_where("SELECT id FROM kelvane.door_shapes WHERE name='Arch'");
    const struct
    {
        KVAdmin::AdminTabBase* tab;
        std::uint64_t db_id;
        Typed typed;
        const char* named;
    } cases[] = {
        {&ship, freight, {{"fee_dtdb_ef", "abc"}}, "fee_dtdb_ef"},
        {&ship, freight, {{"fee_minimum_ef", ""}}, "fee_minimum_ef"},
        {&doors, arch, {{"F", "5000"}}, "F"},
        {&doors, 0, {{"D", "Tall arch"}, {"F", "0"}, {"H", "0"}, {"J", "-1"}}, "J"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.named);
        boxes->clear();
        press(*c.tab, c.tab->get_reload_button());
        std::string focused;
        DialogDriver driver({type_and_save(c.typed), [&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                                 for (auto* f = juce::Component::getCurrentlyFocusedComponent(); f != nullptr;
                                      f = f->getParentComponent())
                                     if (f->getComponentID().isNotEmpty())
                                     {
                                         focused = f->getComponentID().toStdString();
                                         break;
                                     }
                                 editor.buttonClicked(&editor.get_cancel_button());
                             }});
        driver.after_keyboard = true;
        c.tab->edit_id(-1, c.db_id);
        EXPECT_EQ(driver.steps_taken, 2u);
        EXPECT_EQ(boxes->requests().size(), 1u);
        EXPECT_EQ(focused, c.named);
    }
}
