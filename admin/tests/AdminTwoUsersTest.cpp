// Two users of kv-admin on one row: each save writes what its own editor typed and keeps what the
// other saved meanwhile, and a save over a row the other deleted says so, stores nothing and writes no
// history row, on every tab.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AdminTabCustomers.h"
#include "AdminTabDefaultValues.h"
#include "AdminTabHighrise.h"
#include "AdminTabImages.h"
#include "AdminTabFixture.h"
#include "AdminTabsCalendar.h"
#include "AdminTabsMaterials.h"
#include "AdminTabsMisc.h"
#include "AdminTabsNamed.h"
#include "AdminTabsPrices.h"
#include "AdminTabsShapes.h"
#include "AdminTabsShopFloor.h"
#include "AdminTestSupport.h"

namespace
{
    using KVAdminTest::DialogDriver;

    // Runs real editors and tabs against the fixture's sample database and reads the outcome back
    // with SQL. The first two tests call save on the editors themselves, with no dialog; the last
    // two go through a tab, its buttons and its message boxes. In all of them the order matters:
    // an editor is opened, or a row selected, while the row still exists, then the other user's
    // change is made behind it, and only then does the save or delete under test run. History rows
    // add up over a whole test, so the counts at the end cover its whole loop.
    class AdminTwoUsersTest : public KVAdminTest::AdminTabFixture
    {
    protected:
        /// An editor as its tab opens it: built over the stored row, which it notes as loaded.
        template <class Editor> static std::unique_ptr<KVAdmin::AdminEditBase> open(std::uint64_t db_id)
        {
            // The editor is handed back as its base class, so that open<AnyEditor> has one
            // signature and fits the Open member of the case tables.
            auto editor = std::make_unique<Editor>(0, db_id);
            editor->note_loaded();
            return editor;
        }

        /// Types `text` into a text field, or for "flip" turns a check box over.
        static void type(KVAdmin::AdminEditBase& editor, const std::string& id, const std::string& text)
        {
            // The cast gives null both for an id that is not found and for a child that is no
            // check box; either way the text branch takes over and reports an unknown id.
            if (auto* toggle = dynamic_cast<juce::ToggleButton*>(editor.findChildWithID(id)))
            {
                // A failed ASSERT returns from this helper only. The calling test goes on, with
                // the failure recorded and the field left as it was.
                ASSERT_EQ(text, "flip");
                toggle->setToggleState(!toggle->getToggleState(), juce::dontSendNotification);
            }
            else
            {
                // Checked before typing, so that a wrong field id in a case table shows up as a
                // failure naming the id.
                ASSERT_NE(editor.find(id), nullptr) << id;
                editor.set_text(id, text);
            }
        }

        /// Deletes a row as another user's kv-admin would. The sample's references between the tables
        /// go first: any row may be the one deleted, whatever refers to it.
        void delete_behind(const std::string& table, std::uint64_t db_id)
        {
            // Drops the foreign keys of the whole schema, not just those of this table. They stay
            // dropped for later calls in the same test, where the loop then finds nothing to do.
            run("DO $$ DECLARE r record; BEGIN FOR r IN SELECT conrelid::regclass AS t, conname FROM pg_constraint "
                "WHERE contype='f' AND connamespace='kelvane'::regnamespace LOOP "
                "EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', r.t, r.conname); END LOOP; END $$");
            // An id of 0 leaves out the WHERE clause and empties the table, which is what the
            // cases marked only_row rely on.
            run("DELETE FROM kelvane." + table + (db_id != 0 ? " WHERE id=" + std::to_string(db_id) : std::string()));
        }
    };

    using Open = std::function<std::unique_ptr<KVAdmin::AdminEditBase>(std::uint64_t)>;

    /// One user's edit: the field, the text typed on the first and on the second round, and an SQL
    /// expression over the row that gives back what was typed.
    struct Edit
    {
        std::string field;
        // Indexed by the round. The two texts differ because both rounds edit the same row: with
        // equal texts, a save lost in the second round would go unnoticed behind the value left by
        // the first.
        std::string typed[2];
        // Must give text in the form that was typed. The packaging fee, for instance, is stored as
        // a fraction, so its expression multiplies by 100 before comparing with "12.5".
        std::string stored;
    };
}

TEST_F(AdminTwoUsersTest, TwoEditorsOfOneRowEachKeepTheOthersFieldInEitherOrder)
{
    const struct
    {
        const char* what;
        std::string table;
        // The condition that finds the row, evaluated again for every read. It must match a single
        // row and must not depend on a column that either edit changes.
        std::string row;
        Open open;
        Edit a;
        Edit b;
    } cases[] = {
        {"customer", "customers", "name='Northgate Renovations'", open<KVAdmin::AdminEditCustomers>,
         {"R", {"Brandon", "Dauphin"}, "city"},
         {"F", {"Call before noon", "Gate code 4411"}, "customer_comment"}},
        {"ship via", "shipping_types", "name='Local delivery'", open<KVAdmin::AdminEditShipVia>,
         {"fee_percent_ef", {"12.5", "7.5"}, "(packaging_fee_percentage * 100)::text"},
         {"fee_minimum_ef", {"$15.00", "$9.50"}, "packaging_fee_minimum::text"}},
        {"drawer shape, a check box", "drawer_shapes", "id=(SELECT MIN(id) FROM kelvane.drawer_shapes)",
         open<KVAdmin::AdminEditDrawerShapes>, {"H", {"flip", "flip"}, "has_rails::text"},
         {"F", {"41", "42"}, "idx::text"}},
        {"minimum square footage", "minimum_square_footage", "customers_id IS NULL",
         open<KVAdmin::AdminEditMSF>, {"F", {"2.5", "3.5"}, "door_msf::text"}, {"H", {"1.25", "4.75"}, "drawer_msf::text"}},
    };
    for (const auto& c : cases)
    {
        for (const bool a_first : {true, false})
        {
            const int round = a_first ? 0 : 1;
            const auto id = std::stoull(value("SELECT id FROM kelvane." + c.table + " WHERE " + c.row));
            const auto flipped = [&](const Edit& e) {
                // A check box turned over stores the opposite of what it showed.
                const auto before = value("SELECT " + e.stored + " FROM kelvane." + c.table + " WHERE " + c.row);
                // For a stored "true" the expected text is "false", and the other way round. The
                // drawer shape's check box is thus turned over in the first round and back again
                // in the second.
                return e.typed[round] != "flip" ? e.typed[round] : before == "true" ? "false" : "true";
            };
            // Both expectations are worked out before any save, since a flip is judged by the
            // value the editor is about to load.
            const auto a_expected = flipped(c.a);
            const auto b_expected = flipped(c.b);
            // Both editors load the row before either saves, so the second to save still holds the
            // old value of the field the first one changed. Writing back all its fields would undo
            // that change, and the checks below would show it.
            auto a = c.open(id);
            auto b = c.open(id);
            type(*a, c.a.field, c.a.typed[round]);
            type(*b, c.b.field, c.b.typed[round]);
            if (a_first)
            {
                a->save(id);
                b->save(id);
            }
            else
            {
                b->save(id);
                a->save(id);
            }
            const auto shown = c.what + std::string(a_first ? ", A saves first" : ", B saves first");
            EXPECT_EQ(value("SELECT " + c.a.stored + " FROM kelvane." + c.table + " WHERE " + c.row), a_expected)
                << shown;
            EXPECT_EQ(value("SELECT " + c.b.stored + " FROM kelvane." + c.table + " WHERE " + c.row), b_expected)
                << shown;
        }
    }
    // One history row for each save: 2 orders times 2 saves times 4 cases makes 16.
    EXPECT_EQ(admin_rows().size(), 2 * 2 * std::size(cases));
}

TEST_F(AdminTwoUsersTest, ASaveOverARowAnotherUserDeletedSaysSoOnEveryTabAndStoresNothing)
{
    const struct
    {
        std::string table;
        Open open;
        /// What the user typed before saving; nothing typed for an empty field id.
        std::string field;
        // Ignored when the field id is empty. That case saves an untouched editor, which must
        // report the deleted row as well.
        std::string typed;
        /// A table of one row, edited whatever its id.
        bool only_row = false;
    } cases[] = {
        {"credit_terms", open<KVAdmin::AdminEditCreditTerms>, "name_ef", "Tmp term renamed by B"},
        {"credit_terms", open<KVAdmin::AdminEditCreditTerms>, "", ""},
        {"customers", open<KVAdmin::AdminEditCustomers>, "R", "Brandon"},
        {"shipping_types", open<KVAdmin::AdminEditShipVia>, "fee_percent_ef", "12.5"},
        {"named_costs", open<KVAdmin::AdminEditNamedCosts>, "D", "$3.00"},
        {"numbers", open<KVAdmin::AdminEditNamedValues>, "D", "2"},
        {"html_text", open<KVAdmin::AdminEditHtmlText>, "content_ef", "<p>moved</p>"},
        {"schedule_days", open<KVAdmin::AdminEditDays>, "F", "closed"},
        {"shifts", open<KVAdmin::AdminEditShifts>, "D", "Late"},
        {"wood_types", open<KVAdmin::AdminEditWood>, "D", "Renamed wood"},
        {"finish_types", open<KVAdmin::AdminEditFinishTypes>, "I", "flip"},
        {"finish_details", open<KVAdmin::AdminEditFinishDetails>, "D", "Renamed detail"},
        {"moulding", open<KVAdmin::AdminEditMoulding>, "G", "$2.00"},
        {"misc_categories", open<KVAdmin::AdminEditMiscCategories>, "D", "Renamed category"},
        {"misc_items", open<KVAdmin::AdminEditMiscItems>, "J", "each"},
        {"minimum_square_footage", open<KVAdmin::AdminEditMSF>, "F", "2"},
        {"dtdb_prices", open<KVAdmin::AdminEditDTDB>, "L", "$30.00"},
        {"wood_costs", open<KVAdmin::AdminEditWoodCost>, "H", "1.5"},
        {"finish_types_costs", open<KVAdmin::AdminEditFinishTypesCost>, "H", "$1.25"},
        {"finish_details_costs", open<KVAdmin::AdminEditFinishDetailsCost>, "H", "$1.25"},
        {"door_shapes", open<KVAdmin::AdminEditDoorShapes>, "F", "7"},
        {"drawer_shapes", open<KVAdmin::AdminEditDrawerShapes>, "F", "7"},
        {"production_schedules", open<KVAdmin::AdminEditProductionSchedules>, "F", "later"},
        {"stations", open<KVAdmin::AdminEditStation>, "D", "Station renamed"},
        {"employees", open<KVAdmin::AdminEditEmployee>, "D", "Pat"},
        {"profiles", open<KVAdmin::AdminEditImages>, "H", "$1.00"},
        {"highrisehq", open<KVAdmin::AdminEditHighrise>, "E", "3", true},
        {"default_values", open<KVAdmin::AdminEditDefaultValues>, "AB", "R 1234", true},
    };
    for (const auto& c : cases)
    {
        const auto shown = c.table + (c.field.empty() ? ", nothing typed" : ", " + c.field + " typed");
        // MAX(id) of an empty table is null and could not be read as a number. Recording the
        // failure and moving on lets the remaining tables still be tried.
        if (value("SELECT COUNT(*) FROM kelvane." + c.table) == "0")
        {
            ADD_FAILURE() << c.table << " has no row to edit";
            continue;
        }
        // A table listed twice, such as credit_terms, gets a different row the second time,
        // because the first case has deleted the one with the highest id.
        const auto id = c.only_row ? 0 : std::stoull(value("SELECT MAX(id) FROM kelvane." + c.table));
        auto editor = c.open(id);
        if (!c.field.empty())
            type(*editor, c.field, c.typed);
        delete_behind(c.table, id);
        // Counted after the deletion, so that a save which put the row back would raise the count.
        // For an only_row table the count is 0 and has to stay 0.
        const auto rows = value("SELECT COUNT(*) FROM kelvane." + c.table);
        // A save that returns normally fails the case just as an unexpected exception does.
        // Neither ends the loop, so one run reports on every tab.
        try
        {
            editor->save(id);
            ADD_FAILURE() << shown << ": the save reported nothing";
        }
        catch (const KVAdmin::RowGone& gone)
        {
            EXPECT_NE(gone.text.find("no longer exists"), std::string::npos) << shown << ": " << gone.text;
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << shown << ": " << e.what();
        }
        EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane." + c.table), rows) << shown << ": no row written";
    }
    EXPECT_TRUE(admin_rows().empty());
}

TEST_F(AdminTwoUsersTest, TheTabTellsOfTheDeletedRowClosesTheEditorAndListsTheRowGone)
{
    KVAdmin::AdminTabCreditTerms credit;
    press(credit, credit.get_reload_button());
    const int row = row_named(credit, "No charge - warranty");
    ASSERT_GT(row, 0);
    const auto id = std::stoull(credit.get_result()[row][0].c_str());
    const auto rows = credit.getNumRows();
    // Must exist before edit_id, whose modal loop runs the driver's timer. The first step deletes
    // the row while the editor is open and then saves. The cancel step should not be reached: it
    // closes the dialog if it wrongly opens again, and steps_taken would then be 2.
    DialogDriver driver({[&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                             run("DELETE FROM kelvane.credit_terms WHERE id=" + std::to_string(id));
                             editor.set_text("name_ef", "Tmp term renamed by B");
                             editor.buttonClicked(&editor.get_save_button());
                         },
                         KVAdminTest::cancel()});
    credit.edit_id(row, id);
    EXPECT_EQ(driver.steps_taken, 1u) << "the editor of a deleted row does not open again";
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    // The expected text is built with edit_failure_text itself, so this pins the cause word for
    // word but not the wording around it.
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              KVAdmin::edit_failure_text("credit terms", 4,
                                         "Row #" + std::to_string(id)
                                             + " no longer exists: another user deleted it while it was open here. "
                                               "Nothing was saved.")
                  .toStdString());
    EXPECT_TRUE(admin_rows().empty());
    EXPECT_FALSE(KVAdmin::configuration_changed);
    // One row fewer than before the edit shows that the tab has read its list again after the
    // failed save.
    EXPECT_EQ(credit.getNumRows(), rows - 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='Tmp term renamed by B'"), "0");
}

TEST_F(AdminTwoUsersTest, DeletingARowAnotherUserDeletedFirstSaysSoAndWritesNoHistory)
{
    KVAdmin::AdminTabCreditTerms guarded;
    KVAdmin::AdminTabFinishTypesCost plain;
    // The element type is spelled out because pointers to two different tab classes would not
    // deduce to a common one.
    for (KVAdmin::AdminTabBase* tab : std::initializer_list<KVAdmin::AdminTabBase*>{&guarded, &plain})
    {
        // Boxes left from the first tab would break the check for exactly one title on the second.
        boxes->clear();
        press(*tab, tab->get_reload_button());
        // The last row's index is also the number of rows left once it is gone: with 5 rows
        // listed, row is 4 and the list must shrink to 4.
        const int row = tab->getNumRows() - 1;
        ASSERT_GT(row, 0) << tab->get_tab_name();
        const auto id = std::string(tab->get_result()[row][0].c_str());
        // Selected while the row still exists, so the delete button is pressed on a list that does
        // not yet know of the other user's deletion.
        tab->get_table().selectRow(row);
        delete_behind(tab == &guarded ? "credit_terms" : "finish_types_costs", std::stoull(id));
        press(*tab, tab->get_delete_button());
        EXPECT_TRUE(admin_rows().empty()) << tab->get_tab_name();
        ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"}) << tab->get_tab_name();
        EXPECT_EQ(boxes->requests()[0].text.toStdString(), "Row #" + id + " no longer exists: another user deleted it.");
        // Waits for the shorter list while messages are pumped, so the check also holds if the
        // reload finishes only after the button press has returned.
        EXPECT_TRUE(KVAdminTest::pump_until([&] { return tab->getNumRows() == row; })) << tab->get_tab_name();
    }
}
