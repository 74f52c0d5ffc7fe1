// The price and material tabs against sample databases of their own: what each editor stores for the
// texts typed into it (numbers, money, empty and NULL), its history row, the default-row rule of
// "Delete", the rotating orders, and kv's lookup caches reading an edited price at their next load.
#include <set>

#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "AdminTabsMaterials.h"
#include "AdminTabsPrices.h"
#include "AdminTabFixture.h"
#include "AdminTestSupport.h"
#include "KVCostLookups.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "LogCapture.h"
#include "VtlException.h"

namespace
{
    using KVAdminTest::DialogDriver;
    using KVAdminTest::pump_until;
    using Typed = std::vector<std::pair<std::string, std::string>>;

    // Adds small helpers to the inherited fixture. The tests build SQL by joining strings, so a
    // name or condition passed in must already be valid SQL text. The helpers read the database at
    // each call and keep nothing between calls.
    class AdminPriceTabTest : public KVAdminTest::AdminTabFixture
    {
    protected:
        // Returns an empty text when no history row exists, so a comparison fails with a readable
        // message instead of calling back() on an empty vector.
        std::string last_admin_row()
        {
            const auto rows = admin_rows();
            return rows.empty() ? std::string() : rows.back();
        }

        /// Types the texts into the editor and saves it as row `db_id`.
        static void type_and_save(KVAdmin::AdminEditBase& editor, const Typed& typed, std::uint64_t db_id)
        {
            // Only the listed fields are overwritten; the others keep what the editor's
            // constructor put there. A test can therefore type one field of an existing row and
            // see that the rest survives the save. A `db_id` of 0 goes with an editor built as
            // (-1, 0), which adds a new row.
            for (const auto& [id, text] : typed)
                editor.set_text(id, text);
            editor.save(db_id);
        }

        // The name goes into the SQL literal unchanged, so a caller must double any single quote
        // itself: the wood stored as Ash's Best is looked up as Ash''s Best.
        std::string id_of(const std::string& table, const std::string& name)
        {
            return value("SELECT id FROM kelvane." + table + " WHERE name='" + name + "'");
        }

        // The sample customer that already has rows of its own in several price tables, which
        // makes it usable both for edits and for the duplicate-row case.
        std::string birchwood() { return id_of("customers", "Birchwood Kitchens Ltd."); }
    };

    /// A row's columns joined by "|", NULL as NULL.
    std::string joined(const std::vector<std::string>& columns)
    {
        // Builds an SQL expression, not a value: for a and b it gives COALESCE(a::text, 'NULL') ||
        // '|' || COALESCE(b::text, 'NULL'). The COALESCE is needed because joining a NULL with ||
        // makes the entire result NULL. An empty text stays empty, so the tests can tell it from
        // NULL.
        std::string out;
        for (const auto& c : columns)
            out += (out.empty() ? "" : " || '|' || ") + ("COALESCE(" + c + "::text, 'NULL')");
        return out;
    }
}

TEST_F(AdminPriceTabTest, MinimumSquareFootageStoresConvertedNumbersInTheRow)
{
    // The columns stand in the order of the fields D, F, H, J, L and N, so each expected text
    // reads left to right like the typed list.
    const auto columns = joined({"customers_id", "door_msf", "drawer_msf", "plywood_msf", "bblock_msf", "solid_msf"});
    // The cases run in order on the same default row. In the first, the empty D and J and the "0"
    // in F all become NULL, while " 2 " loses its blanks and becomes 2. The second then puts
    // numbers over the NULLs left in door_msf and plywood_msf.
    struct
    {
        Typed typed;
        std::string expected;
    } cases[] = {
        {{{"D", ""}, {"F", "0"}, {"H", "0.004"}, {"J", ""}, {"L", " 2 "}, {"N", "1.5"}}, "NULL|NULL|0.004|NULL|2|1.5"},
        {{{"D", ""}, {"F", "1"}, {"H", "0.5"}, {"J", "1"}, {"L", "2"}, {"N", "0.5"}}, "NULL|1|0.5|1|2|0.5"},
    };
    // Texts once read as their leading digits, or as nothing at all: refused, the row left alone.
    const Typed refused[] = {{{"L", "letters"}}, {{"F", " 2.25x"}}, {{"J", "1e1"}}, {{"N", "-2"}}, {{"H", "0,75"}},
                             {{"D", "abc"}}, {{"D", "0"}}, {{"F", "1e99"}}};
    // These run before the accepted cases, so the row still holds its sample values. Each text
    // gets a new editor, which keeps one bad text from causing the next refusal.
    for (const auto& typed : refused)
    {
        const auto old_id = value("SELECT id FROM kelvane.minimum_square_footage WHERE customers_id IS NULL");
        const auto before = value("SELECT " + columns + " FROM kelvane.minimum_square_footage WHERE customers_id IS NULL");
        KVAdmin::AdminEditMSF editor(0, std::stoull(old_id));
        EXPECT_THROW(type_and_save(editor, typed, std::stoull(old_id)), KVAdmin::Refusal) << typed[0].second;
        // The id is compared along with the values, so a save that deleted the row and inserted an
        // equal one would also be noticed.
        EXPECT_EQ(value("SELECT id || '|' || " + columns
                        + " FROM kelvane.minimum_square_footage WHERE customers_id IS NULL"),
                  old_id + "|" + before);
    }
    for (const auto& c : cases)
    {
        const auto old_id = value("SELECT id FROM kelvane.minimum_square_footage WHERE customers_id IS NULL");
        KVAdmin::AdminEditMSF editor(0, std::stoull(old_id));
        EXPECT_EQ(editor.text("B"), old_id);
        type_and_save(editor, c.typed, std::stoull(old_id));
        EXPECT_EQ(value("SELECT " + columns + " FROM kelvane.minimum_square_footage WHERE customers_id IS NULL"),
                  c.expected)
            << c.typed[1].second;
        EXPECT_EQ(value("SELECT id FROM kelvane.minimum_square_footage WHERE customers_id IS NULL"), old_id)
            << "the edited row keeps its id";
    }
    // Exactly two rows, one for each accepted case: the eight refused saves before them must leave
    // no history either.
    EXPECT_EQ(admin_rows(), std::vector<std::string>(2, "save minimum square footage"));

    // A customer row: the typed id makes it one; a new row for a customer that has one is refused
    // by the server and changes nothing.
    const auto count = value("SELECT COUNT(*) FROM kelvane.minimum_square_footage");
    // The editor is built as (-1, 0) and saved with id 0, so this is an insert and cannot turn
    // into an update of the customer's existing row. The count shows that no second row appeared,
    // and the 0.75 that the typed 3 did not replace the old value.
    KVAdmin::AdminEditMSF added(-1, 0);
    EXPECT_EQ(added.text("B"), "");
    EXPECT_ANY_THROW(type_and_save(added, {{"D", birchwood()}, {"F", "3"}}, 0));
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.minimum_square_footage"), count);
    EXPECT_EQ(value("SELECT door_msf FROM kelvane.minimum_square_footage WHERE customers_id=" + birchwood()), "0.75");
}

TEST_F(AdminPriceTabTest, DovetailBoxPricesReachTheServerOnlyAsNumbersAndQuotedTexts)
{
    const auto columns = joined({"customers_id", "minimum_height_mm", "minimum_width_mm", "minimum_depth_mm",
                                 "build_cost", "base_cost_per_inch_over_minimum", "cost_increase_per_inch_over_minimum",
                                 "cost_increase_per_inch_of_height", "adjustment_when_unfinished"});
    // Reads the row afresh at each call, so the same condition serves for the state before and
    // after a save. A condition that matches no row cannot give the expected text.
    const auto row_of = [&](const std::string& where) {
        return value("SELECT " + columns + " FROM kelvane.dtdb_prices WHERE " + where);
    };
    const std::string customer_row = "customers_id=" + birchwood();
    const auto before = row_of(customer_row);
    const auto old_id = value("SELECT id FROM kelvane.dtdb_prices WHERE " + customer_row);

    // The editor shows the server's texts.
    KVAdmin::AdminEditDTDB shown(1, std::stoull(old_id));
    // Sizes are shown as plain numbers and money in the server's own format, with the minus sign
    // before the dollar sign. Fields left untyped in a later save still hold these texts.
    EXPECT_EQ(shown.text("F") + " " + shown.text("L") + " " + shown.text("T"), "76.2 $20.50 -$4.50");

    // Each case changes one field of an otherwise valid loaded row, so the failure can be put down
    // to that field alone.
    struct
    {
        Typed typed;
        std::string why;
    } refused[] = {
        {{{"F", "abc"}}, "a size that is not a number"},
        {{{"H", ""}}, "an empty size"},
        {{{"J", "254); DELETE FROM kelvane.customers; --"}}, "a statement in a size"},
        {{{"D", "x"}}, "a customer id that is not a number"},
        {{{"L", "twelve"}}, "a build cost the server cannot read"},
        {{{"N", "$1'); DELETE FROM kelvane.customers; --"}}, "a statement in a money text"},
    };
    // Two of the refused texts carry a DELETE on this table. The count taken here is compared
    // after the loop to show that neither was run as a statement.
    const auto customers = value("SELECT COUNT(*) FROM kelvane.customers");
    for (const auto& c : refused)
    {
        KVAdmin::AdminEditDTDB editor(1, std::stoull(old_id));
        // Any exception type is accepted because the refusals come from different places: some
        // texts fail as numbers in the editor, while a money text such as "twelve" is left for the
        // server to reject.
        EXPECT_ANY_THROW(type_and_save(editor, c.typed, std::stoull(old_id))) << c.why;
        EXPECT_EQ(row_of(customer_row), before) << c.why;
        EXPECT_EQ(value("SELECT id FROM kelvane.dtdb_prices WHERE " + customer_row), old_id) << c.why;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.customers"), customers);
    EXPECT_TRUE(admin_rows().empty());

    KVAdmin::AdminEditDTDB editor(1, std::stoull(old_id));
    // D is not typed, so the row keeps its loaded customer id and `customer_row` still finds it
    // afterwards. Sizes are stored as numbers, " 80 " becoming 80, and money comes back in the
    // server's format: "1.1" as $1.10 and "2" as $2.00.
    type_and_save(editor,
                  {{"F", " 80 "}, {"H", "100"}, {"J", "254.5"}, {"L", "$1,021.00"}, {"N", "1.1"}, {"P", "$0.15"},
                   {"R", "2"}, {"T", "-$5.00"}},
                  std::stoull(old_id));
    EXPECT_EQ(row_of(customer_row), birchwood() + "|80|100|254.5|$1,021.00|$1.10|$0.15|$2.00|-$5.00");
    EXPECT_EQ(value("SELECT id FROM kelvane.dtdb_prices WHERE " + customer_row), old_id);
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save DTDB"});

    // A new default row when there is none: an empty customer id is NULL.
    run("DELETE FROM kelvane.dtdb_prices WHERE customers_id IS NULL");
    KVAdmin::AdminEditDTDB added(-1, 0);
    type_and_save(added,
                  {{"D", ""}, {"F", "76.2"}, {"H", "254"}, {"J", "254"}, {"L", "$22"}, {"N", "$1.10"}, {"P", "$0.12"},
                   {"R", "$2.25"}, {"T", "-4.5"}},
                  0);
    EXPECT_EQ(row_of("customers_id IS NULL"), "NULL|76.2|254|254|$22.00|$1.10|$0.12|$2.25|-$4.50");
}

TEST_F(AdminPriceTabTest, WoodCostsConvertIdsNumbersAndMoney)
{
    // A wood added by the test has no cost row yet, so the count of 0 after each refusal needs no
    // earlier value to compare with.
    run("INSERT INTO kelvane.wood_types (name) VALUES ('Ash')");
    const auto ash = id_of("wood_types", "Ash");
    const auto columns = joined({"customers_id", "multiplier", "flat_panel_surcharge", "plywood_cost_5_2_mm",
                                 "plywood_cost_3_16", "plywood_cost_1_1_4"});
    const auto row_of = [&] { return value("SELECT " + columns + " FROM kelvane.wood_costs WHERE wood_types_id=" + ash); };

    KVAdmin::AdminEditWoodCost added(-1, 0);
    // Each round puts one bad text into a row that is otherwise good. The same good row is saved
    // unchanged after the loop, which proves that the replaced field was the cause of each
    // refusal. H comes up three times, as empty, as a comma decimal and as a number too large.
    for (const auto& [field, typed] : std::vector<std::pair<std::string, std::string>>{
             {"D", ash + "x"}, {"F", "abc"}, {"H", ""}, {"H", "0,95"}, {"H", "1e99"}, {"N", "-$1"}, {"J", ""}})
    {
        KVAdmin::AdminEditWoodCost refused(-1, 0);
        Typed row = {{"D", ash}, {"F", ""}, {"H", "1"}, {"J", "0"}, {"N", "$2.40"}};
        for (auto& [id, text] : row)
            if (id == field)
                text = typed;
        EXPECT_THROW(type_and_save(refused, row, 0), KVAdmin::Refusal) << field << " " << typed;
        EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.wood_costs WHERE wood_types_id=" + ash), "0");
    }
    type_and_save(added, {{"D", ash}, {"F", ""}, {"H", "1"}, {"J", "0"}, {"N", "$2.40"}}, 0);
    // The empty F becomes a NULL customer and "0" in J becomes $0.00. L and AB were not typed in a
    // new editor, so their plywood costs are NULL. An empty J was refused in the loop above, so an
    // empty cost is allowed for the plywood columns but not for the surcharge.
    EXPECT_EQ(row_of(), "NULL|1|$0.00|NULL|$2.40|NULL");
    EXPECT_EQ(last_admin_row(), "save cost for wood type #" + ash);

    const auto id = value("SELECT id FROM kelvane.wood_costs WHERE wood_types_id=" + ash);
    KVAdmin::AdminEditWoodCost edited(0, std::stoull(id));
    EXPECT_EQ(edited.text("N"), "$2.40");
    EXPECT_EQ(edited.text("L"), "");
    // Every field but the wood id changes. L goes from NULL to $3.00 and N from $2.40 back to
    // NULL, so the save must be able both to set and to clear an optional cost. The typed customer
    // id turns the default row into a customer row under the same id.
    type_and_save(edited, {{"F", birchwood()}, {"H", "1.25"}, {"J", "$1.10"}, {"L", "3"}, {"N", ""}, {"AB", "$12.5"}},
                  std::stoull(id));
    EXPECT_EQ(row_of(), birchwood() + "|1.25|$1.10|$3.00|NULL|$12.50");
    EXPECT_EQ(value("SELECT id FROM kelvane.wood_costs WHERE wood_types_id=" + ash), id) << "updated in place";

    // A wood id that is no id is refused; nothing changes.
    KVAdmin::AdminEditWoodCost refused(0, std::stoull(id));
    EXPECT_ANY_THROW(type_and_save(refused, {{"D", "x" + ash}}, std::stoull(id)));
    EXPECT_EQ(row_of(), birchwood() + "|1.25|$1.10|$3.00|NULL|$12.50");
    // Only the insert and the one good edit are in the history; none of the refused saves added a
    // row.
    EXPECT_EQ(admin_rows().size(), 2u);
}

TEST_F(AdminPriceTabTest, FinishCostsWriteTheirIdsAndQuotedMoney)
{
    run("INSERT INTO kelvane.finish_types (name) VALUES ('Oil'); INSERT INTO kelvane.finish_details (name) VALUES "
        "('Wax')");
    const auto oil = id_of("finish_types", "Oil");
    const auto wax = id_of("finish_details", "Wax");

    // An empty cost is no amount: refused, nothing stored. A cost of 0 is typed as 0.
    KVAdmin::AdminEditFinishTypesCost empty_cost(-1, 0);
    EXPECT_THROW(type_and_save(empty_cost, {{"D", oil}, {"F", ""}, {"H", ""}}, 0), KVAdmin::Refusal);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.finish_types_costs WHERE finish_types_id=" + oil), "0");
    KVAdmin::AdminEditFinishTypesCost type_cost(-1, 0);
    type_and_save(type_cost, {{"D", oil}, {"F", ""}, {"H", "0"}}, 0);
    // Selects by finish type instead of by row id, which is enough because this test stores just
    // one cost row for the new finish. The same query then serves after the insert, the edit and
    // the refusal.
    const auto select = "SELECT " + joined({"customers_id", "cost_per_sq_ft"})
                        + " FROM kelvane.finish_types_costs WHERE finish_types_id=" + oil;
    EXPECT_EQ(value(select), "NULL|$0.00");
    // The number in this history text is the finish type's id, not the id of the cost row, unlike
    // the finish detail history checked further down.
    EXPECT_EQ(last_admin_row(), "save finish type cost " + oil);
    const auto type_id = std::stoull(value("SELECT id FROM kelvane.finish_types_costs WHERE finish_types_id=" + oil));
    KVAdmin::AdminEditFinishTypesCost type_edit(0, type_id);
    type_and_save(type_edit, {{"H", "$2.75"}}, type_id);
    EXPECT_EQ(value(select), "NULL|$2.75");
    // A cost the server cannot read changes nothing.
    KVAdmin::AdminEditFinishTypesCost refused(0, type_id);
    EXPECT_ANY_THROW(type_and_save(refused, {{"H", "2.75'; --"}}, type_id));
    EXPECT_EQ(value(select), "NULL|$2.75");

    KVAdmin::AdminEditFinishDetailsCost detail_cost(-1, 0);
    type_and_save(detail_cost, {{"D", wax}, {"F", ""}, {"H", "0.5"}}, 0);
    const auto detail_id = value("SELECT id FROM kelvane.finish_details_costs WHERE finish_details_id=" + wax);
    // The history text carries the id passed to save, which is 0 for a new row because the server
    // has not yet given it one. The later edit of the same row is recorded with its real id.
    EXPECT_EQ(last_admin_row(), "save finish detail cost #0");
    KVAdmin::AdminEditFinishDetailsCost detail_edit(0, std::stoull(detail_id));
    EXPECT_EQ(detail_edit.text("H"), "$0.50");
    type_and_save(detail_edit, {{"F", birchwood()}, {"H", "$1,000"}}, std::stoull(detail_id));
    EXPECT_EQ(value("SELECT " + joined({"customers_id", "cost_per_sq_ft"})
                    + " FROM kelvane.finish_details_costs WHERE id=" + detail_id),
              birchwood() + "|$1,000.00");
    EXPECT_EQ(last_admin_row(), "save finish detail cost #" + detail_id);
}

TEST_F(AdminPriceTabTest, MaterialEditorsStoreNamesAsTypedAndTheirToggles)
{
    KVAdmin::AdminEditWood wood(-1, 0);
    type_and_save(wood, {{"D", "Ash's Best"}}, 0);
    // The name is stored with its single quote, but the history text holds it as an SQL literal
    // with the quote doubled. The lookup on the next line needs the doubled form as well, for its
    // own query.
    EXPECT_EQ(last_admin_row(), "save wood type 'Ash''s Best'");
    const auto ash = id_of("wood_types", "Ash''s Best");
    KVAdmin::AdminEditWood wood_edit(0, std::stoull(ash));
    EXPECT_EQ(wood_edit.text("B") + " " + wood_edit.text("D"), ash + " Ash's Best");

    KVAdmin::AdminEditFinishTypes finish(-1, 0);
    EXPECT_FALSE(finish.get_adjustable().getToggleState());
    type_and_save(finish, {{"D", "O'Neil Stain"}, {"H", "Stain"}}, 0);
    const auto finish_id = id_of("finish_types", "O''Neil Stain");
    // The colour field was not typed, and the expected text starts with nothing before the first
    // bar: an untyped colour is stored as an empty text, not as NULL.
    EXPECT_EQ(value("SELECT " + joined({"colour", "fin_type", "can_be_adjusted"})
                    + " FROM kelvane.finish_types WHERE id=" + finish_id),
              "|Stain|false");
    EXPECT_EQ(last_admin_row(), "save finish type 'O''Neil Stain'");
    KVAdmin::AdminEditFinishTypes finish_edit(0, std::stoull(finish_id));
    EXPECT_EQ(finish_edit.text("H"), "Stain");
    // A toggle is not among the typed texts; save reads its state from the component, so it has to
    // be set before type_and_save is called.
    finish_edit.get_adjustable().setToggleState(true, juce::dontSendNotification);
    type_and_save(finish_edit, {{"H", "stain"}}, std::stoull(finish_id));
    EXPECT_EQ(value("SELECT fin_type || ' ' || can_be_adjusted FROM kelvane.finish_types WHERE id=" + finish_id),
              "stain true");
    EXPECT_TRUE(KVAdmin::AdminEditFinishTypes(0, std::stoull(finish_id)).get_adjustable().getToggleState());

    KVAdmin::AdminEditFinishDetails detail(-1, 0);
    type_and_save(detail, {{"D", "Hand's glaze"}}, 0);
    EXPECT_EQ(last_admin_row(), "save finish detail 'Hand''s glaze'");

    KVAdmin::AdminEditMoulding moulding(-1, 0);
    moulding.get_onlay().setToggleState(true, juce::dontSendNotification);
    type_and_save(moulding, {{"D", "Egg 'n' Dart"}, {"G", "$1,234.50"}}, 0);
    EXPECT_EQ(last_admin_row(), "save moulding 'Egg ''n'' Dart'");
    KVAdmin::AdminTabMoulding tab;
    press(tab, tab.get_reload_button());
    // The new moulding's place in the list depends on the tab's order, so it is looked up by name.
    // The assertion after the loop stops the test before -1 could be used as an index.
    int row = -1;
    for (int i = 0; i < tab.getNumRows(); ++i)
        if (std::string(tab.get_result()[i][1].c_str()) == "Egg 'n' Dart")
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(std::string(tab.get_result()[row][2].c_str()) + " " + tab.get_result()[row][3].c_str(), "TRUE $1,234.50");
    const auto id = std::stoull(tab.get_result()[row][0].c_str());
    KVAdmin::AdminEditMoulding moulding_edit(row, id);
    EXPECT_TRUE(moulding_edit.get_onlay().getToggleState());
    moulding_edit.get_onlay().setToggleState(false, juce::dontSendNotification);
    // Nothing is typed, so only the toggle differs from what was loaded. The check after the
    // reload uses the same `row`, which holds because neither name nor cost changed.
    type_and_save(moulding_edit, {}, id);
    press(tab, tab.get_reload_button());
    EXPECT_EQ(std::string(tab.get_result()[row][2].c_str()), "false");

    // A NULL boolean cannot be shown: the editor's load throws.
    run("ALTER TABLE kelvane.moulding ALTER COLUMN onlay DROP NOT NULL; UPDATE kelvane.moulding SET onlay=NULL WHERE id="
        + std::to_string(id));
    EXPECT_ANY_THROW(KVAdmin::AdminEditMoulding(row, id));
}

TEST_F(AdminPriceTabTest, DefaultRowsCannotBeDeletedAndCustomerRowsAreDeletedWithTheirHistory)
{
    KVAdmin::AdminTabMSF msf;
    KVAdmin::AdminTabDTDB dtdb;
    KVAdmin::AdminTabWoodCost wood_cost;
    KVAdmin::AdminTabFinishTypesCost type_costs;
    KVAdmin::AdminTabFinishDetailsCost detail_costs;
    for (KVAdmin::AdminTabBase* tab :
         std::initializer_list<KVAdmin::AdminTabBase*>{&msf, &dtdb, &wood_cost, &type_costs, &detail_costs})
    {
        SCOPED_TRACE(tab->get_tab_name());
        EXPECT_TRUE(tab->get_delete_button().isVisible());
        press(*tab, tab->get_reload_button());
        const auto& r = tab->get_result();
        int default_row = -1;
        int customer_row = -1;
        // Finds one default and one customer row wherever they stand, because some of these lists
        // rotate their order between reloads. If several rows of a kind exist the last one wins,
        // and either will do.
        for (int i = 0; i < static_cast<int>(r.size()); ++i)
            (r[i]["customers_id"].is_null() ? default_row : customer_row) = i;
        ASSERT_GE(default_row, 0);
        ASSERT_GE(customer_row, 0);
        // Calls the selection handler directly, which is enough to see the button change. The
        // actual delete further down selects the row through the table instead.
        tab->selectedRowsChanged(default_row);
        EXPECT_FALSE(tab->get_delete_button().isEnabled());
        tab->selectedRowsChanged(customer_row);
        EXPECT_TRUE(tab->get_delete_button().isEnabled());
    }
    // The fixed orders put the default row first.
    EXPECT_TRUE(msf.get_result()[0]["customers_id"].is_null());
    EXPECT_TRUE(dtdb.get_result()[0]["customers_id"].is_null());

    // The default row has just been shown to be first, so the last row is taken as a customer row
    // that may be deleted. Its id is copied into a string before the delete, because the list is
    // reloaded afterwards.
    const auto rows = dtdb.getNumRows();
    const std::string id = dtdb.get_result()[rows - 1][0].c_str();
    dtdb.get_table().selectRow(rows - 1);
    press(dtdb, dtdb.get_delete_button());
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.dtdb_prices WHERE id=" + id), "0");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"delete DTDB #" + id});
    EXPECT_TRUE(KVAdmin::configuration_changed);
    // The shorter list does not have to be there as soon as the button press returns, so the test
    // lets messages run until the row count has dropped by one.
    EXPECT_TRUE(pump_until([&] { return dtdb.getNumRows() == rows - 1; }));

    // Material lists: the first row is never deleted; finishes are never deleted here.
    KVAdmin::AdminTabWood wood;
    KVAdmin::AdminTabFinishTypes finish_types;
    KVAdmin::AdminTabFinishDetails finish_details;
    press(wood, wood.get_reload_button());
    wood.selectedRowsChanged(0);
    EXPECT_FALSE(wood.get_delete_button().isEnabled());
    wood.selectedRowsChanged(1);
    EXPECT_TRUE(wood.get_delete_button().isEnabled());
    EXPECT_FALSE(finish_types.get_delete_button().isVisible());
    EXPECT_FALSE(finish_details.get_delete_button().isVisible());
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminPriceTabTest, TheEditorDialogNamesTheCustomerAndRotatingListsTakeTheirTurns)
{
    KVAdmin::AdminTabMSF msf;
    press(msf, msf.get_reload_button());
    const int customer_row = msf.getNumRows() - 1;
    const std::string customer = msf.get_result()[customer_row][1].c_str();
    // The driver must exist before edit_id opens the dialog. Its callback presses Cancel, which
    // closes the dialog without saving, and the title it noted is checked afterwards.
    DialogDriver driver([](juce::DialogWindow&, KVAdmin::AdminEditBase& e) { e.buttonClicked(&e.get_cancel_button()); });
    msf.edit_id(customer_row, std::stoull(msf.get_result()[customer_row][0].c_str()));
    EXPECT_EQ(driver.title, "msf: editing " + customer);

    // Three reloads of a finish-cost list go through its three orders, wherever the turn stands; the
    // order by cost puts the dearest row first.
    KVAdmin::AdminTabFinishTypesCost costs;
    std::set<std::string> seen;
    // Each round has its own log capture, so the text searched holds only the query of that
    // reload. The set ignores repeats: a size of 3 after three reloads means that each order came
    // up exactly once, whichever was first. The leading "ORDER BY" in the patterns matters, since
    // the order by cost also ends in "finish_name, customer_name NULLS FIRST".
    for (int i = 0; i < 3; ++i)
    {
        KVTest::LogCapture log;
        press(costs, costs.get_reload_button());
        const auto text = log.text();
        for (const char* order : {"ORDER BY customer_name NULLS FIRST, finish_name",
                                  "ORDER BY finish_name, customer_name NULLS FIRST",
                                  "ORDER BY cost_per_sq_ft DESC, finish_name, customer_name NULLS FIRST"})
            if (text.find(order) != std::string::npos)
                seen.insert(order);
        if (text.find("ORDER BY cost_per_sq_ft DESC") != std::string::npos)
        {
            EXPECT_EQ(costs.get_result()[0]["cost_per_sq_ft"].c_str(), std::string("$4.20"));
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AdminPriceTabTest, PricesEditedHereAreWhatKvLoadsAtItsNextStart)
{
    const auto red_oak = std::stoull(id_of("wood_types", "Red Oak"));
    const auto lacquer = std::stoull(id_of("finish_types", "Clear Lacquer"));
    const auto glaze = std::stoull(id_of("finish_details", "Glaze"));
    const auto customer = std::stoull(birchwood());
    // This first load fixes the starting values, so that the later checks show a change and not a
    // value the sample data already had. Customer id 0 stands for the default row, whose
    // customers_id is NULL.
    db->load_all_lookup_tables();
    EXPECT_DOUBLE_EQ(KV::door_msf.at(0), 1.0);
    EXPECT_DOUBLE_EQ(KV::get_wood_multiplier(red_oak, 0), 1.0);

    const auto msf_id = std::stoull(value("SELECT id FROM kelvane.minimum_square_footage WHERE customers_id IS NULL"));
    KVAdmin::AdminEditMSF msf(0, msf_id);
    type_and_save(msf, {{"F", "1.75"}}, msf_id);

    const auto wood_id =
        std::stoull(value("SELECT id FROM kelvane.wood_costs WHERE customers_id IS NULL AND wood_types_id=" + std::to_string(red_oak)));
    KVAdmin::AdminEditWoodCost wood(0, wood_id);
    type_and_save(wood, {{"H", "1.15"}, {"J", "$1.95"}}, wood_id);

    const auto cost_id = std::stoull(value("SELECT id FROM kelvane.finish_types_costs WHERE customers_id="
                                           + std::to_string(customer) + " AND finish_types_id=" + std::to_string(lacquer)));
    KVAdmin::AdminEditFinishTypesCost cost(0, cost_id);
    type_and_save(cost, {{"H", "$1.80"}}, cost_id);

    // Adds a customer price beside the default one instead of editing it. After the reload the
    // default must still be 1.25 while the customer gets 0.85.
    KVAdmin::AdminEditFinishDetailsCost detail(-1, 0);
    type_and_save(detail, {{"D", std::to_string(glaze)}, {"F", std::to_string(customer)}, {"H", "$0.85"}}, 0);

    const auto moulding_id = std::stoull(id_of("moulding", "Cove Moulding"));
    KVAdmin::AdminEditMoulding moulding(0, moulding_id);
    type_and_save(moulding, {{"G", "$3.40"}}, moulding_id);

    // kv restarts: its caches are loaded afresh.
    KV::clear_lookup_caches();
    db->load_all_lookup_tables();
    EXPECT_DOUBLE_EQ(KV::door_msf.at(0), 1.75);
    EXPECT_DOUBLE_EQ(KV::get_wood_multiplier(red_oak, 0), 1.15);
    EXPECT_DOUBLE_EQ(KV::get_flat_panel_surcharge(red_oak, 0).to_double(), 1.95);
    EXPECT_DOUBLE_EQ(KV::get_finish_cost_per_sq_ft(lacquer, customer).to_double(), 1.80);
    EXPECT_DOUBLE_EQ(KV::get_finish_detail_cost_per_sq_ft(glaze, 0).to_double(), 1.25);
    EXPECT_DOUBLE_EQ(KV::get_finish_detail_cost_per_sq_ft(glaze, customer).to_double(), 0.85);
    EXPECT_DOUBLE_EQ(KV::mouldings.at(moulding_id).cost.to_double(), 3.40);
}

TEST_F(AdminPriceTabTest, AMouldingThatAnOrderUsesIsKeptAndTheBoxNamesIt)
{
    const auto used = id_of("moulding", "Rosette Onlay");
    // The order's reference to the moulding is what makes the server refuse the delete.
    run("INSERT INTO kelvane.orders (normal_moulding_id) VALUES (" + used + ")");
    KVAdmin::AdminTabMoulding tab;
    press(tab, tab.get_reload_button());
    const auto rows = tab.getNumRows();
    const auto row_of = [&](const std::string& name) {
        for (int i = 0; i < tab.getNumRows(); ++i)
            if (name == tab.get_result()[i][1].c_str())
                return i;
        return -1;
    };

    const int row = row_of("Rosette Onlay");
    // Index 0 is excluded along with the -1 for "not found", because the first row of a material
    // list cannot be deleted.
    ASSERT_GT(row, 0);
    tab.get_table().selectRow(row);
    // The button depends on the selected row alone. That an order uses the moulding comes to light
    // only when the delete fails.
    EXPECT_TRUE(tab.get_delete_button().isEnabled());
    press(tab, tab.get_delete_button());
    // The error is the second box requested, so the size is asserted before index 1 is read.
    ASSERT_EQ(boxes->requests().size(), 2u);
    EXPECT_EQ(boxes->requests()[1].title, "Error detected!");
    EXPECT_EQ(boxes->requests()[1].text.toStdString(),
              "Failed to delete moulding id #" + used
                  + ", \"Rosette Onlay\".\r\n\r\n(Is this moulding still referenced by an existing order in the "
                    "database?)\r\n\r\nSee the log file "
                  + KV::get_log_filename() + " for details.");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.moulding WHERE id=" + used), "1");
    EXPECT_EQ(tab.getNumRows(), rows);
    EXPECT_TRUE(admin_rows().empty());

    // An unused one goes, with its name in the history row.
    const int unused = row_of("Ogee Moulding");
    ASSERT_GT(unused, 0);
    tab.get_table().selectRow(unused);
    press(tab, tab.get_delete_button());
    // A single history row also confirms that the failed delete of the other moulding was not
    // recorded later.
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"delete moulding Ogee Moulding"});
    EXPECT_TRUE(pump_until([&] { return tab.getNumRows() == rows - 1; }));
}

TEST_F(AdminPriceTabTest, TogglesSitInTheValueColumnAndTheMouldingCostRowUnderTheToggle)
{
    KVAdmin::AdminEditMoulding moulding(-1, 0);
    // A child that does not exist gives an empty rectangle, so a wrong id fails the comparison
    // instead of dereferencing a null pointer.
    const auto at = [](juce::Component& editor, const char* id) {
        auto* c = editor.findChildWithID(id);
        return c != nullptr ? c->getBounds() : juce::Rectangle<int>();
    };
    // The sizes fit together: labels run from 5 to 80, and values from 80 to 245, which leaves a
    // margin of 5 in a width of 250. Rows are 25 apart, so the toggle at 55 has the cost row
    // directly below it at 80.
    EXPECT_EQ(moulding.getWidth(), 250);
    EXPECT_EQ(moulding.getHeight(), 150);
    EXPECT_EQ(at(moulding, "A"), juce::Rectangle<int>(5, 5, 75, 20));
    EXPECT_EQ(at(moulding, "D"), juce::Rectangle<int>(80, 30, 165, 20));
    EXPECT_EQ(at(moulding, "E"), juce::Rectangle<int>(80, 55, 165, 20));
    EXPECT_EQ(at(moulding, "F"), juce::Rectangle<int>(5, 80, 75, 20));
    EXPECT_EQ(at(moulding, "G"), juce::Rectangle<int>(80, 80, 165, 20));
    EXPECT_EQ(dynamic_cast<juce::ToggleButton*>(moulding.findChildWithID("E")), &moulding.get_onlay());

    KVAdmin::AdminEditFinishTypes finish(-1, 0);
    // This editor is wider and its value column starts at 105; 105 plus 190 gives 295 and again
    // leaves a margin of 5. The toggle follows one row step below H, at 105 instead of 80.
    EXPECT_EQ(finish.getWidth(), 300);
    EXPECT_EQ(at(finish, "H"), juce::Rectangle<int>(105, 80, 190, 20));
    EXPECT_EQ(at(finish, "I"), juce::Rectangle<int>(105, 105, 190, 20));
    EXPECT_EQ(finish.get_adjustable().getButtonText(), "can be cost adjusted");
}
