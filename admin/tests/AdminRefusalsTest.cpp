// What the row editors refuse before anything is written, and how: typed amounts that are not
// amounts as a whole, numbers that are not numbers, names kv could not pick. One box that keeps the
// tab's failure text and adds the cause, the editor open again with what was typed, nothing stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdminTabFixture.h"
#include "AdminTabsMisc.h"
#include "AdminTabsNamed.h"
#include "AdminTabsPrices.h"
#include "AdminTestSupport.h"
#include "KVLogging.h"

using KVAdminTest::DialogDriver;
using KVAdminTest::type_and_save;

namespace
{
    using Typed = std::vector<std::pair<std::string, std::string>>;

    /// One edit that is to be refused: the tab, the row (0: Add), what is typed, the cause told.
    struct Refused
    {
        KVAdmin::AdminTabBase* tab;
        std::uint64_t db_id;
        Typed typed;
        std::string cause;
    };

    class AdminRefusalsTest : public KVAdminTest::AdminTabFixture
    {
    protected:
        /// The box of a refused edit: the cause alone, which names the field and the text.
        static std::string refusal_box(const std::string&, const std::string& cause) { return cause; }

        /// Each edit is refused in one box that tells its cause, and the editor opens again with
        /// every text as typed.
        void expect_refused(const std::vector<Refused>& cases)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.cause);
                boxes->clear();
                const auto shown = edit(*c.tab, c.db_id, c.typed);
                ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
                EXPECT_EQ(boxes->requests()[0].text.toStdString(), refusal_box(c.tab->get_tab_name(), c.cause));
                std::vector<std::string> typed;
                for (const auto& [id, text] : c.typed)
                    typed.push_back(text);
                EXPECT_EQ(shown, typed) << "the editor opens again with what was typed";
            }
        }
    };
}

// Every amount typed into kv-admin is taken only as a whole: the misc item's cost on Add and a named
// cost's amount on an edit. The comma is a thousands separator only between groups of three, and an
// amount is whole cents: "2.675" is refused, not stored as $2.68.
TEST_F(AdminRefusalsTest, TypedAmountsAreTakenWholeOrRefusedWithTheTextKept)
{
    KVAdmin::AdminTabMiscItems items;
    press(items, items.get_reload_button());
    KVAdmin::AdminTabNamedCosts costs;
    press(costs, costs.get_reload_button());
    const auto category = value("SELECT MIN(id) FROM kelvane.misc_categories");
    const auto minimum = value("SELECT id FROM kelvane.named_costs WHERE name='edge tape minimum'");
    ASSERT_FALSE(minimum.empty());

    const struct
    {
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"abc", nullptr},      {"12abc", nullptr},       {"7 dollars", nullptr}, {"1.234,56", nullptr},
        {"1,5", nullptr},      {"27,50", nullptr},       {"$27junk.5", nullptr}, {"ten", nullptr},
        {"-5", nullptr},       {"", nullptr},         {"$1,234.56", "$1,234.56"}, {"12.34", "$12.34"},
        {" 27.50 ", "$27.50"}, {"2.675", nullptr},       {"12.340", "$12.34"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        const std::string name = "Refusal item " + std::to_string(++n);
        const auto before = value("SELECT cost::text FROM kelvane.named_costs WHERE id=" + minimum);
        boxes->clear();

        const auto item_shown = edit(items, 0, {{"D", category}, {"F", name}, {"H", c.typed}, {"N", "0"}, {"P", "0"}});
        const auto cost_shown = edit(costs, std::stoull(minimum), {{"D", c.typed}});
        if (c.stored == nullptr)
        {
            const auto cause = [&](const std::string& field) {
                const std::string typed = c.typed;
                return "The " + field + " \"" + typed + "\" is not "
                       + (typed == "-5"      ? "an amount from 0 to 1000000."
                          : typed == "2.675" ? "whole cents: type at most two decimals, as 1234.56."
                                             : "an amount: type it as 1234.56 or $1,234.56.");
            };
            ASSERT_EQ(box_titles(), (std::vector<std::string>{"Error detected!", "Error detected!"}));
            EXPECT_EQ(boxes->requests()[0].text.toStdString(), refusal_box("misc items", cause("cost")));
            EXPECT_EQ(boxes->requests()[1].text.toStdString(), refusal_box("other costs", cause("edge tape minimum")));
            EXPECT_EQ(item_shown, (std::vector<std::string>{category, name, c.typed, "0", "0"})) << "the editor keeps the row";
            EXPECT_EQ(cost_shown, std::vector<std::string>{c.typed});
            EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.misc_items WHERE name='" + name + "'"), "0");
            EXPECT_EQ(value("SELECT cost::text FROM kelvane.named_costs WHERE id=" + minimum), before);
        }
        else
        {
            EXPECT_TRUE(boxes->requests().empty());
            EXPECT_TRUE(item_shown.empty() && cost_shown.empty()) << "saved, the editor is gone";
            EXPECT_EQ(value("SELECT unit_price::text FROM kelvane.misc_items WHERE name='" + name + "'"), c.stored);
            EXPECT_EQ(value("SELECT cost::text FROM kelvane.named_costs WHERE id=" + minimum), c.stored);
        }
    }
}

// The refusals seen as two boxes naming neither field nor value: a ship-via fee that is no number, a
// dovetail minimum of NaN or Infinity, a fee minimum that is no amount. One box with the cause, the
// editor open again with the typed row, nothing stored, and no history row.
TEST_F(AdminRefusalsTest, ARefusalNamesTheFieldAndTheValueAndKeepsTheEditorOpen)
{
    KVAdmin::AdminTabShipVia ship;
    press(ship, ship.get_reload_button());
    KVAdmin::AdminTabDTDB dtdb;
    press(dtdb, dtdb.get_reload_button());
    const auto default_box = value("SELECT id FROM kelvane.dtdb_prices WHERE customers_id IS NULL");
    const Typed box_row = {
        {"D", ""}, {"F", "76.2"}, {"H", "254"}, {"J", "254"}, {"L", "$22"}, {"N", "$1.10"}, {"P", "$0.12"},
        {"R", "$2.25"}, {"T", "-4.5"}};
    const auto with = [](Typed row, const std::string& id,
                         const std::string& text) {
        for (auto& [field, typed] : row)
            if (field == id)
                typed = text;
        return row;
    };

    const std::vector<Refused> cases = {
        {&ship, 0, {{"name_ef", "Overnight"}, {"fee_percent_ef", "abc"}, {"fee_dtdb_ef", "5"}, {"fee_minimum_ef", "$10"}},
         "The fee (%) \"abc\" is not a percentage from 0 to 99.9999: type it as 5 or 5.5."},
        {&ship, 0, {{"name_ef", "Overnight"}, {"fee_percent_ef", "5"}, {"fee_dtdb_ef", "5"}, {"fee_minimum_ef", "10,5"}},
         "The fee (minimum) \"10,5\" is not an amount: type it as 1234.56 or $1,234.56."},
        {&ship, 0, {{"name_ef", "Overnight"}, {"fee_percent_ef", "5"}, {"fee_dtdb_ef", "5"}, {"fee_minimum_ef", "10.505"}},
         "The fee (minimum) \"10.505\" is not whole cents: type at most two decimals, as 1234.56."},
        {&dtdb, std::stoull(default_box), with(box_row, "F", "NaN"),
         "The min. height (mm) \"NaN\" is not a length: type millimetres, such as 12.7, or a length with its unit, "
         "such as 1/2\"."},
        {&dtdb, std::stoull(default_box), with(box_row, "H", "Infinity"),
         "The min. width (mm) \"Infinity\" is not a length: type millimetres, such as 12.7, or a length with its "
         "unit, such as 1/2\"."},
        {&dtdb, std::stoull(default_box), with(box_row, "L", "ten"),
         "The build cost \"ten\" is not an amount: type it as 1234.56 or $1,234.56."},
        {&dtdb, std::stoull(default_box), with(box_row, "T", "-4.555"),
         "The discount when unfinished \"-4.555\" is not whole cents: type at most two decimals, as 1234.56."},
    };
    const auto ship_rows = value("SELECT COUNT(*) FROM kelvane.shipping_types");
    const auto box_prices = value("SELECT string_agg(dtdb_prices::text, '|' ORDER BY id) FROM kelvane.dtdb_prices");
    expect_refused(cases);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.shipping_types"), ship_rows);
    EXPECT_EQ(value("SELECT string_agg(dtdb_prices::text, '|' ORDER BY id) FROM kelvane.dtdb_prices"), box_prices);
    EXPECT_TRUE(admin_rows().empty());
    EXPECT_FALSE(KVAdmin::configuration_changed);

    // Mended in the reopened editor, the row is saved.
    boxes->clear();
    DialogDriver mended({type_and_save({{"name_ef", "Overnight"}, {"fee_percent_ef", "5"}, {"fee_dtdb_ef", "abc"},
                                        {"fee_minimum_ef", "$10"}}),
                         type_and_save({{"fee_dtdb_ef", "7.5"}})});
    ship.edit_id(-1, 0);
    EXPECT_EQ(mended.steps_taken, 2u);
    EXPECT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    EXPECT_EQ(value("SELECT packaging_fee_percentage || ' ' || packaging_fee_percentage_dtdb || ' ' || "
                    "packaging_fee_minimum FROM kelvane.shipping_types WHERE name='Overnight'"),
              "0.05 0.075 $10.00");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save shipping 'Overnight'"});
}

// kv lists and finds these rows by name: an empty name, or one another row already has (blanks around
// it and case aside), could never be picked. A row keeps its own name when edited.
TEST_F(AdminRefusalsTest, NamesKvPicksRowsByAreNeitherEmptyNorTaken)
{
    KVAdmin::AdminTabCreditTerms terms;
    press(terms, terms.get_reload_button());
    KVAdmin::AdminTabMiscItems items;
    press(items, items.get_reload_button());
    const auto prepaid = value("SELECT id FROM kelvane.credit_terms WHERE name='Prepaid'");
    const auto bar_pull = value("SELECT id FROM kelvane.misc_items WHERE name='Bar pull 128 mm'");
    const auto category = value("SELECT misc_categories_id FROM kelvane.misc_items WHERE id=" + bar_pull);
    const auto item = [&](const std::string& name) {
        return Typed{{"D", category}, {"F", name}, {"H", "$7.25"}};
    };

    const std::vector<Refused> refused = {
        {&terms, 0, {{"name_ef", ""}}, "The name is empty: kv lists and finds these rows by their names."},
        {&terms, 0, {{"name_ef", "   "}}, "The name is empty: kv lists and finds these rows by their names."},
        {&terms, 0, {{"name_ef", "Prepaid"}},
         "The name \"Prepaid\" is already the name of row #" + prepaid + ": kv could not tell the two apart."},
        {&terms, 0, {{"name_ef", " prepaid "}},
         "The name \" prepaid \" is already the name of row #" + prepaid + ": kv could not tell the two apart."},
        {&items, 0, item("Bar pull 128 mm"),
         "The name \"Bar pull 128 mm\" is already the name of row #" + bar_pull + ": kv could not tell the two apart."},
        {&items, 0, item(""), "The name is empty: kv lists and finds these rows by their names."},
    };
    const auto term_rows = value("SELECT COUNT(*) FROM kelvane.credit_terms");
    const auto item_rows = value("SELECT COUNT(*) FROM kelvane.misc_items");
    expect_refused(refused);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms"), term_rows);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.misc_items"), item_rows);
    EXPECT_TRUE(admin_rows().empty());

    // A row edited with its own name, and a new name, are saved.
    boxes->clear();
    EXPECT_TRUE(edit(terms, std::stoull(prepaid), {{"name_ef", "Prepaid"}}).empty());
    EXPECT_TRUE(edit(items, std::stoull(bar_pull), item("Bar pull 128 mm")).empty());
    EXPECT_TRUE(edit(terms, 0, {{"name_ef", "Net 60"}}).empty());
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name IN ('Prepaid', 'Net 60')"), "2");
    EXPECT_EQ(admin_rows().size(), 3u);
}
