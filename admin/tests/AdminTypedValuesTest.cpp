// What kv-admin's editors take as typed, through the real editor dialog on a sample database of the
// test's own: every kind of number read whole by its one reader, the percent fields in percent, the
// one name rule of every table kv picks or shows by name, and the refusals only the server finds told
// like the editors' own: one box that names the field and the text, the editor open again with it.
#include <gtest/gtest.h>

#include <functional>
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

    expect_refused(customers, 0, {{"D", "Nowhere Cabinets"}, {"J", "99"}, {"L", terms}},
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
    const auto category = value("SELECT MIN(id) FROM kelvane.misc_categories");
    const auto shipping = value("SELECT MIN(id) FROM kelvane.shipping_types");
    const auto terms = value("SELECT MIN(id) FROM kelvane.credit_terms");
    const auto status = value("SELECT status FROM kelvane.stations LIMIT 1");
    const auto named = [](const std::string& field) {
        return [field](const std::string& name) { return Typed{{field, name}}; };
    };
    struct Table
    {
        std::shared_ptr<KVAdmin::AdminTabBase> tab;
        std::string table;
        std::function<Typed(const std::string&)> row;
    };
    const std::vector<Table> tables = {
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
         [shipping, terms](const std::string& name) { return Typed{{"D", name}, {"J", shipping}, {"L", terms}}; }},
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
    for (const auto& t : tables)
    {
        SCOPED_TRACE(t.table);
        const auto count = "SELECT COUNT(*) FROM kelvane." + t.table;
        const auto rows = std::stoi(value(count));
        const auto first = edit(*t.tab, 0, t.row("Quilted Zebrano")).boxes;
        ASSERT_TRUE(first.empty()) << first[0];
        ASSERT_EQ(std::stoi(value(count)), rows + 1);
        const auto id = std::to_string(id_where("SELECT MAX(id) FROM kelvane." + t.table));
        for (const std::string name : {"", " \t ", "quilted zebrano", "Quilted  Zebrano", "Quilted\tZebrano", " QUILTED ZEBRANO\t"})
        {
            const auto outcome = edit(*t.tab, 0, t.row(name));
            ASSERT_EQ(outcome.boxes.size(), 1u) << "\"" << name << "\"";
            const bool empty = name.find_first_not_of(" \t") == std::string::npos;
            EXPECT_NE(outcome.boxes[0].find(empty ? "is empty" : "is already the name of row #" + id),
                      std::string::npos)
                << outcome.boxes[0];
            EXPECT_EQ(std::stoi(value(count)), rows + 1);
        }
        EXPECT_TRUE(edit(*t.tab, std::stoull(id), t.row("Quilted  zebrano")).boxes.empty()) << "a row keeps its own name";
        EXPECT_TRUE(edit(*t.tab, 0, t.row("Quilted Zebranos")).boxes.empty());
    }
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
