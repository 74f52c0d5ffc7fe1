// The table-editor framework and the first tables against sample databases of their own: reloads, the
// rules that enable "Delete", guarded and plain deletes, the editor dialog with its stages and a save
// per table with its history row.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "AdminTabsCalendar.h"
#include "AdminTabsNamed.h"
#include "AdminTabFixture.h"
#include "CommitLoss.h"
#include "AdminTestSupport.h"
#include "KVLookAndFeel.h"
#include "KVLogging.h"
#include "LogCapture.h"
#include "VtlException.h"

namespace
{
    using KVAdminTest::DialogDriver;
    using KVAdminTest::pump_until;
    using KVAdminTest::type_and_save;

    // Adds nothing to the fixture and only gives the suite its name. Each test gets a fresh
    // instance, so it starts with `configuration_changed` false and never depends on what another
    // test saved or deleted.
    class AdminTabTest : public KVAdminTest::AdminTabFixture
    {
    };

    /// A tab over a SELECT of the test's choosing, with the base's delete, extra action and rotation.
    class ProbeTab : public KVAdmin::AdminTabBase
    {
    public:
        // The column headings are set apart from the SELECT, so a test may change `sql` freely. No
        // rule for deleting is given here, which is why "Delete" stays disabled on this tab
        // whatever row is selected.
        ProbeTab() : AdminTabBase("probe") { add_columns({{"A", 10}, {"B", 50}}); }
        // The name comes before the id on purpose: a result whose first column is not "id" gives
        // the base no row id to work with, and the test of new rows relies on that.
        std::string sql = "SELECT name, id FROM kelvane.credit_terms ORDER BY name";
        // Empty means a plain reload of `sql`. With entries, `sql` is not used: each reload takes
        // the next entry's first text as its ORDER BY.
        std::vector<KVAdmin::SortEntry> rotation;
        void reload() override
        {
            // Shared by all ProbeTab objects until the process ends, not reset per test. Only one
            // test here fills `rotation`, so its first reload starts at the first entry; a second
            // rotating test in the same run would start wherever this one stopped.
            static int counter = 0;
            if (rotation.empty())
                reload_from(sql);
            else
                reload_rotating("SELECT id, name FROM kelvane.credit_terms", rotation, counter);
        }
        // Borrows the credit terms editor, so a row saved from this tab lands in
        // kelvane.credit_terms, the table both of its SELECTs read.
        std::unique_ptr<KVAdmin::AdminEditBase> create_editor(int row, std::uint64_t db_id) override
        {
            return std::make_unique<KVAdmin::AdminEditCreditTerms>(row, db_id);
        }
        void show_extra() { show_extra_button("Do it", true); }
    };
}

// Compares each tab before its first reload with the same tab after it: building a tab runs no
// query, and "Add" stays disabled until the rows have been read.
TEST_F(AdminTabTest, FreshTabsReadNothingUntilReloadAndShowOnlyTheirButtons)
{
    KVAdmin::AdminTabCreditTerms credit;
    EXPECT_EQ(credit.getNumRows(), 0);
    EXPECT_EQ(credit.get_rows_label().getText(), "");
    EXPECT_FALSE(credit.get_add_button().isEnabled());
    EXPECT_TRUE(credit.get_reload_button().isEnabled());
    EXPECT_TRUE(credit.get_delete_button().isVisible());
    EXPECT_FALSE(credit.get_delete_button().isEnabled());
    EXPECT_FALSE(credit.get_extra_button().isVisible());

    press(credit, credit.get_reload_button());
    EXPECT_EQ(credit.get_rows_label().getText(), "Number of rows: 5");
    EXPECT_TRUE(credit.get_add_button().isEnabled());
    EXPECT_EQ(credit.get_result()[0][1].c_str(), std::string("COD"));

    KVAdmin::AdminTabNamedCosts costs;
    KVAdmin::AdminTabNamedValues values;
    KVAdmin::AdminTabShifts shifts;
    KVAdmin::AdminTabHtmlText html;
    // Held as base pointers, so that one loop can check four tab types and tell them apart by
    // address.
    for (KVAdmin::AdminTabBase* tab : std::initializer_list<KVAdmin::AdminTabBase*>{&costs, &values, &shifts, &html})
    {
        // Pass 0 sees the tab as built. The reload pressed at the end of that pass makes pass 1
        // see it loaded, so "Add" is expected to be enabled in pass 1 only.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Costs and values are fixed lists whose rows can be edited but not added to, so "Add"
            // is hidden there in both passes.
            const bool adds = tab == &shifts || tab == &html;
            EXPECT_EQ(tab->get_add_button().isVisible(), adds) << tab->get_tab_name() << " pass " << pass;
            EXPECT_EQ(tab->get_add_button().isEnabled(), adds && pass == 1) << tab->get_tab_name();
            EXPECT_FALSE(tab->get_delete_button().isVisible()) << tab->get_tab_name();
            // A selected second row is what enables "Delete" under the first-row rule of other
            // tabs; here it must change nothing.
            tab->selectedRowsChanged(1);
            EXPECT_FALSE(tab->get_delete_button().isEnabled()) << tab->get_tab_name();
            press(*tab, tab->get_reload_button());
        }
    }

    // An empty table reads as 0 rows; the lists keep their own orders.
    run("DELETE FROM kelvane.shifts; INSERT INTO kelvane.schedule_days (day_off, description) VALUES ('2025-12-25', 'x')");
    press(shifts, shifts.get_reload_button());
    EXPECT_EQ(shifts.get_rows_label().getText(), "Number of rows: 0");
    KVAdmin::AdminTabDays days;
    press(days, days.get_reload_button());
    EXPECT_EQ(days.get_result()[0][1].c_str(), std::string("2025-12-25"));
    EXPECT_EQ(days.get_result().column_name(1), std::string("day_off"));
    // The row with the lowest id gets a name from the far end of the alphabet. It still has to
    // come first after the reload, which shows that this list is not sorted by name.
    run("UPDATE kelvane.html_text SET name='zzz first' WHERE id=(SELECT MIN(id) FROM kelvane.html_text)");
    press(html, html.get_reload_button());
    EXPECT_EQ(html.get_result()[0][1].c_str(), std::string("zzz first"));
    EXPECT_TRUE(boxes->requests().empty());
}

// Two deletes through the same button: one of a row nothing refers to, which succeeds, and one of
// a row in use, which the server refuses. Rows, history, boxes and the flag are checked after
// each.
TEST_F(AdminTabTest, GuardedDeleteRemovesAnUnusedRowAndExplainsARefusal)
{
    KVAdmin::AdminTabCreditTerms credit;
    press(credit, credit.get_reload_button());
    // The first-row rule: never the first row, nothing without a selection.
    for (const auto& [row, enabled] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {-1, false}, {4, true}})
    {
        // Called directly to try the rule alone; the table's own selection is left as it was. The
        // rows later deleted are therefore selected with selectRow.
        credit.selectedRowsChanged(row);
        EXPECT_EQ(credit.get_delete_button().isEnabled(), enabled) << "row " << row;
    }

    const int unused = row_named(credit, "No charge - warranty");
    // Greater than 0 covers two cases at once: -1 means the name was not found, and 0 would be the
    // first row, which may not be deleted.
    ASSERT_GT(unused, 0);
    credit.get_table().selectRow(unused);
    press(credit, credit.get_delete_button());
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='No charge - warranty'"), "0");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"delete credit term No charge - warranty"});
    EXPECT_TRUE(KVAdmin::configuration_changed);
    // The posted "Reload" click brings the list up to date.
    EXPECT_TRUE(pump_until([&] { return credit.get_rows_label().getText() == "Number of rows: 4"; }));

    // A shipping type that customers use is refused by the server: its report, then the hint.
    KVAdmin::configuration_changed = false;
    KVAdmin::AdminTabShipVia ship;
    press(ship, ship.get_reload_button());
    const int used = row_named(ship, "Local delivery");
    ASSERT_GT(used, 0);
    // Copied out of the result before the delete, because the text is needed for the expected
    // message and a reload may replace the result.
    const auto id = std::string(ship.get_result()[used][0].c_str());
    ship.get_table().selectRow(used);
    EXPECT_TRUE(ship.get_delete_button().isEnabled());
    press(ship, ship.get_delete_button());
    // The order matters: index 0 is the report of the server's error and index 1 the tab's own
    // explanation, whose text is compared next.
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Kelvane problem detected!", "Error detected!"}));
    EXPECT_EQ(boxes->requests()[1].text.toStdString(),
              "Failed to delete shipping type id #" + id
                  + ", \"Local delivery\".\r\n\r\n(Is this shipping type still referenced by a customer or an existing "
                    "order in the database?)\r\n\r\nSee the log file "
                  + KV::get_log_filename() + " for details.");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.shipping_types WHERE name='Local delivery'"), "1");
    // Still the single history row of the first delete: the refused one left none behind.
    EXPECT_EQ(admin_rows().size(), 1u);
    EXPECT_TRUE(KVAdmin::configuration_changed) << "a guarded delete returns after its box";
}

// Closed days have no first-row rule and no guard: the first row can be deleted, and an error is
// thrown on to the caller instead of being explained in a second box.
TEST_F(AdminTabTest, PlainDeleteOfClosedDaysAndItsFailure)
{
    KVAdmin::AdminTabDays days;
    press(days, days.get_reload_button());
    const auto count = days.getNumRows();
    // One row is deleted and another must be left for the refused delete further down, so at least
    // two are needed.
    ASSERT_GT(count, 1);

    // The row-count rule enables "Delete" without a selection; pressing it then does nothing.
    days.selectedRowsChanged(-1);
    EXPECT_TRUE(days.get_delete_button().isEnabled());
    press(days, days.get_delete_button());
    EXPECT_FALSE(KVAdmin::configuration_changed);
    EXPECT_TRUE(admin_rows().empty());

    const std::string first_id = days.get_result()[0][0].c_str();
    days.get_table().selectRow(0);
    press(days, days.get_delete_button());
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.schedule_days WHERE id=" + first_id), "0");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"delete day off #" + first_id});
    EXPECT_TRUE(KVAdmin::configuration_changed);
    // The wait is needed for the next step too. Until the posted reload has run, index 0 is still
    // the deleted day; selecting it again would ask for a row that is gone, and the row trigger
    // created below would never fire.
    EXPECT_TRUE(pump_until([&] { return days.getNumRows() == count - 1; }));

    // A delete the server refuses is reported once, leaves the row and sets nothing.
    KVAdmin::configuration_changed = false;
    // A BEFORE DELETE trigger that raises an exception makes the server refuse every delete from
    // this table, whatever the row is.
    run("CREATE FUNCTION kelvane.refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'closed days "
        "are locked'; END$$; CREATE TRIGGER refuse BEFORE DELETE ON kelvane.schedule_days FOR EACH ROW EXECUTE "
        "FUNCTION kelvane.refuse()");
    days.get_table().selectRow(0);
    // `press` calls buttonClicked directly, so the exception passes straight to the test and not
    // through the message loop.
    EXPECT_THROW(press(days, days.get_delete_button()), Vtl::Exception);
    EXPECT_EQ(box_titles(), std::vector<std::string>{"Kelvane problem detected!"});
    EXPECT_FALSE(KVAdmin::configuration_changed);
    EXPECT_EQ(std::to_string(count - 1), value("SELECT COUNT(*) FROM kelvane.schedule_days"));
    EXPECT_EQ(admin_rows().size(), 1u);
}

// Runs one save per table through the same steps. The cases differ only in data, so a new table
// needs just another entry, with the history text it is expected to leave.
TEST_F(AdminTabTest, EveryEditorSavesItsRowWithItsHistoryRow)
{
    const auto id_of = [&](const std::string& sql) { return std::stoull(value(sql)); };
    // One save: `db_id` 0 adds a row, any other value edits that row. `typed` pairs an editor
    // field with its text, `check_sql` must return a single value equal to `expected`, and
    // `history` is the description of the admin row that the save adds.
    struct Case
    {
        std::unique_ptr<KVAdmin::AdminTabBase> tab;
        std::uint64_t db_id;
        std::vector<std::pair<std::string, std::string>> typed;
        std::string check_sql;
        std::string expected;
        std::string history;
    };
    std::vector<Case> cases;
    // The quotes in the name test the quoting on both ways out: the table holds Net 60 'special',
    // while the history row holds it as an SQL literal, with the inner quotes doubled.
    cases.push_back({std::make_unique<KVAdmin::AdminTabCreditTerms>(), 0, {{"name_ef", "Net 60 'special'"}},
                     "SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='Net 60 ''special'''", "1",
                     "save credit term 'Net 60 ''special'''"});
    // Percentages are typed as whole numbers and stored as fractions, so 9 becomes 0.09. The
    // second percentage is not typed and must keep its 0.06. The check uses LIKE because the save
    // also renames the row.
    cases.push_back({std::make_unique<KVAdmin::AdminTabShipVia>(),
                     id_of("SELECT id FROM kelvane.shipping_types WHERE name='Freight'"),
                     {{"name_ef", "Freight LTL"}, {"fee_percent_ef", "9"}, {"fee_minimum_ef", "$45.00"}},
                     "SELECT name || ' ' || packaging_fee_percentage || ' ' || packaging_fee_percentage_dtdb || ' ' || "
                     "packaging_fee_minimum FROM kelvane.shipping_types WHERE name LIKE 'Freight%'",
                     "Freight LTL 0.09 0.06 $45.00", "save shipping 'Freight LTL'"});
    // Any existing row will do, so the lowest id is taken and its name is read from the database
    // for the expected history text.
    const auto cost_id = id_of("SELECT MIN(id) FROM kelvane.named_costs");
    const auto cost_name = value("SELECT name FROM kelvane.named_costs WHERE id=" + std::to_string(cost_id));
    cases.push_back({std::make_unique<KVAdmin::AdminTabNamedCosts>(), cost_id, {{"D", "$7.25"}, {"C", cost_name}},
                     "SELECT cost FROM kelvane.named_costs WHERE id=" + std::to_string(cost_id), "$7.25",
                     "save cost " + cost_name});
    const auto value_id = id_of("SELECT MIN(id) FROM kelvane.numbers");
    const auto value_name = value("SELECT name FROM kelvane.numbers WHERE id=" + std::to_string(value_id));
    cases.push_back({std::make_unique<KVAdmin::AdminTabNamedValues>(), value_id, {{"D", "2.5"}},
                     "SELECT value FROM kelvane.numbers WHERE id=" + std::to_string(value_id), "2.5",
                     "save value " + value_name});
    // The line break between the paragraphs must come back as the same single character that was
    // typed.
    cases.push_back({std::make_unique<KVAdmin::AdminTabHtmlText>(), 0,
                     {{"name_ef", "footer note"}, {"content_ef", "<p>one</p>\n<p>two</p>"}},
                     "SELECT content FROM kelvane.html_text WHERE name='footer note'", "<p>one</p>\n<p>two</p>",
                     "save html 'footer note'"});
    cases.push_back({std::make_unique<KVAdmin::AdminTabDays>(), 0, {{"D", "2026-12-24"}, {"F", "Christmas Eve"}},
                     "SELECT description FROM kelvane.schedule_days WHERE day_off='2026-12-24'", "Christmas Eve",
                     "save day off '2026-12-24'"});
    // Times are typed as hours and minutes and read back with seconds: 22:00 becomes 22:00:00.
    cases.push_back({std::make_unique<KVAdmin::AdminTabShifts>(), 0,
                     {{"D", "Night"}, {"F", "0.5"}, {"H", "22:00"}, {"J", "23:30"}},
                     "SELECT units_of_work || ' ' || start_time || ' ' || end_time FROM kelvane.shifts WHERE "
                     "description='Night'",
                     "0.5 22:00:00 23:30:00", "save shift 'Night'"});

    // Grows by one entry per case, because admin_rows() returns the whole history, oldest first.
    // Comparing the full lists catches a missing, an extra or a misplaced row, not just a wrong
    // last one.
    std::vector<std::string> histories;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.tab->get_tab_name());
        // Cleared for each case, or the first save would satisfy the check for all the later ones.
        KVAdmin::configuration_changed = false;
        press(*c.tab, c.tab->get_reload_button());
        // Stays -1 for a new row, since no listed id is 0, and edit_id is then called with -1 and
        // 0.
        int row = -1;
        for (int i = 0; i < c.tab->getNumRows(); ++i)
            if (std::stoull(c.tab->get_result()[i][0].c_str()) == c.db_id)
                row = i;
        // Taken before the edit because the dialog's end reloads the list and the save may rename
        // the row: the title must say "editing Freight", although the row is "Freight LTL"
        // afterwards.
        const std::string shown = row >= 0 ? c.tab->get_result()[row][1].c_str() : "";
        // Must exist before edit_id is called: that call returns only when the dialog is finished,
        // so nothing after it could still fill in the fields.
        DialogDriver driver(type_and_save(c.typed));
        c.tab->edit_id(row, c.db_id);
        EXPECT_TRUE(driver.acted);
        EXPECT_EQ(value(c.check_sql), c.expected);
        histories.push_back(c.history);
        EXPECT_EQ(admin_rows(), histories);
        EXPECT_TRUE(KVAdmin::configuration_changed);
        if (c.db_id != 0)
            EXPECT_EQ(driver.title, c.tab->get_tab_name() + ": editing " + shown);
        else
            EXPECT_EQ(driver.title, c.tab->get_tab_name() + ": adding a new row");
    }
    EXPECT_TRUE(boxes->requests().empty());
}

// A row's save cut off by the connection lost (its server process ended): one box says that nothing
// was saved, and the editor opens again with what was typed, which saves once the database answers.
TEST_F(AdminTabTest, ARowSaveCutOffByALostConnectionSaysSoAndTheEditorOpensAgainWithWhatWasTyped)
{
    // The trigger ends whichever server process runs the insert, so the connection breaks in the
    // middle of the save and before any commit. RETURN NEW lets the insert go on as far as the
    // trigger is concerned.
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$; CREATE TRIGGER end_session BEFORE INSERT ON "
        "kelvane.credit_terms FOR EACH ROW EXECUTE FUNCTION kelvane.end_session()");
    KVAdmin::AdminTabCreditTerms credit;
    press(credit, credit.get_reload_button());
    std::string kept;
    // The first step types and saves into the broken connection; the second acts on the reopened
    // editor. It drops the trigger before pressing Save, since otherwise the second save would be
    // cut off in the same way.
    DialogDriver driver({type_and_save({{"name_ef", "Net 75"}}), [&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                             kept = editor.text("name_ef");
                             run("DROP TRIGGER end_session ON kelvane.credit_terms");
                             editor.buttonClicked(&editor.get_save_button());
                         }});
    credit.edit_id(-1, 0);
    // Two steps mean that the editor really opened twice; with one, `kept` would still be empty.
    EXPECT_EQ(driver.steps_taken, 2u);
    EXPECT_EQ(kept, "Net 75");
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "The connection to the database was lost while the row was being saved, so nothing was saved. The "
              "editor opens again with what was typed: save again once the database can be reached.");
    // Exactly one row and one history row: the first attempt left neither, and only the second
    // save counts.
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='Net 75'"), "1");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save credit term 'Net 75'"});
}

// A reload or a delete cut off by the connection lost (its server process ended): one box each says
// what became of it; the list keeps the rows it showed, and nothing was deleted.
TEST_F(AdminTabTest, AReloadOrADeleteCutOffByALostConnectionSaysWhatBecameOfIt)
{
    KVAdmin::AdminTabCreditTerms credit;
    press(credit, credit.get_reload_button());
    const int rows = credit.getNumRows();
    // Ends the server process behind `db` while the tab knows nothing of it, so the loss shows
    // only when the next reload sends its query.
    value("SELECT pg_terminate_backend(" + std::to_string(db->backendpid()) + ")");
    boxes->clear();
    press(credit, credit.get_reload_button());
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Rows not reloaded"});
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "The connection to the database was lost while the rows were being read, so the list was not "
              "reloaded: it still shows the rows as they were before. Reload once the database can be reached.");
    // The old rows have to survive for the next part as well, which looks up its row by name in
    // this same list.
    EXPECT_EQ(credit.getNumRows(), rows);

    // Works like the insert trigger in the save test, but must return OLD: a BEFORE DELETE trigger
    // that returns null would skip the row without any error.
    run("CREATE FUNCTION kelvane.end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_terminate_backend(pg_backend_pid()); RETURN OLD; END $$; CREATE TRIGGER end_session BEFORE DELETE ON "
        "kelvane.credit_terms FOR EACH ROW EXECUTE FUNCTION kelvane.end_session()");
    boxes->clear();
    const int unused = row_named(credit, "No charge - warranty");
    ASSERT_GT(unused, 0);
    credit.get_table().selectRow(unused);
    press(credit, credit.get_delete_button());
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Row not deleted"});
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "The connection to the database was lost while the row was being deleted, so nothing was deleted. "
              "Delete it again once the database can be reached.");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='No charge - warranty'"), "1");
    // The history row is lost together with the delete, so the history never speaks of a delete
    // that did not happen.
    EXPECT_TRUE(admin_rows().empty());
}

// A row's save whose commit the connection was lost during, while the server cannot be reached to tell
// whether it arrived: one box says that it may or may not be saved, and the editor closes rather than
// open again, where a second save could store the row twice.
TEST_F(AdminTabTest, ARowSaveWhoseCommitIsInDoubtSaysSoAndTheEditorCloses)
{
    KVAdmin::AdminTabCreditTerms credit;
    press(credit, credit.get_reload_button());
    DialogDriver driver(type_and_save({{"name_ef", "Net 75"}}));
    {
        // Both objects act until the closing brace. The first keeps the program from connecting
        // anew to ask about the row, the second loses the answer to the commit. The scope ends
        // before the table is checked.
        const KVTest::NoNewConnections down(database);
        const KVTest::CommitAnswerLost answer_lost;
        boxes->clear();
        credit.edit_id(-1, 0);
        // Shows that the loss was really used up by this save; if it were still armed, the commit
        // would have been answered normally and the test would prove nothing.
        EXPECT_FALSE(answer_lost.armed);
    }
    // A single step was taken, so the editor did not open a second time.
    EXPECT_EQ(driver.steps_taken, 1u);
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "The connection to the database was lost while the row was being committed, and the database cannot be "
              "reached to find out whether it arrived: the row may or may not have been saved. The list shows what "
              "is stored once the database can be reached: check the row there before you save it again.");
    // The row is there: the commit had reached the server and only its answer was lost. This is
    // the case in which a second save would have stored "Net 75" twice.
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='Net 75'"), "1");
}

// Goes through real button clicks, which are posted to the message loop, so each effect has to be
// waited for with pump_until.
TEST_F(AdminTabTest, TheRowCountFollowsAnAddedRow)
{
    KVAdmin::AdminTabCreditTerms credit;
    credit.get_reload_button().triggerClick();
    const int before = std::stoi(value("SELECT COUNT(*) FROM kelvane.credit_terms"));
    // The wait comes before "Add" is clicked because that button is disabled until the first
    // reload has finished.
    ASSERT_TRUE(pump_until(
        [&] { return credit.get_rows_label().getText() == "Number of rows: " + juce::String(before); }));

    // "Add" clicked as a user clicks it; the editor's dialog is filled in and saved.
    DialogDriver driver(type_and_save({{"name_ef", "Net 45"}}));
    credit.get_add_button().triggerClick();
    ASSERT_TRUE(pump_until([&] { return driver.acted; }));
    // No reload is pressed here: the end of the dialog brings the list up to date by itself.
    EXPECT_TRUE(pump_until([&] { return credit.getNumRows() == before + 1; }));
    EXPECT_EQ(credit.get_rows_label().getText(), "Number of rows: " + juce::String(before + 1));
}

TEST_F(AdminTabTest, EditorsShowTheRowAsTheServerWritesIt)
{
    KVAdmin::AdminTabShipVia ship;
    press(ship, ship.get_reload_button());
    const int courier = row_named(ship, "Courier");
    const auto id = std::stoull(ship.get_result()[courier][0].c_str());
    std::map<std::string, std::string> shown;
    DialogDriver driver([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        for (const char* field : {"id_ef", "name_ef", "fee_percent_ef", "fee_dtdb_ef", "fee_minimum_ef"})
            shown[field] = editor.text(field);
        editor.buttonClicked(&editor.get_cancel_button());
    });
    ship.edit_id(courier, id);
    // The percentages are shown as whole numbers, the same form in which they are typed: a stored
    // fraction of 0.05 reads "5".
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"id_ef", std::to_string(id)},
                                                         {"name_ef", "Courier"},
                                                         {"fee_percent_ef", "5"},
                                                         {"fee_dtdb_ef", "4"},
                                                         {"fee_minimum_ef", "$30.00"}}));

    // The backslashes are doubled for C++, so that the server's E'' string turns them into a
    // carriage return and a line feed.
    run("INSERT INTO kelvane.html_text (name, content) VALUES ('two lines', E'first\\r\\nsecond')");
    KVAdmin::AdminTabHtmlText html;
    press(html, html.get_reload_button());
    const int row = row_named(html, "two lines");
    std::string content;
    DialogDriver html_driver([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        content = editor.text("content_ef");
        editor.buttonClicked(&editor.get_cancel_button());
    });
    html.edit_id(row, std::stoull(html.get_result()[row][0].c_str()));
    EXPECT_NE(content.find("first"), std::string::npos);
    // Asks only for a line feed right before "second", so the check holds whether or not the
    // editor keeps the carriage return.
    EXPECT_NE(content.find("\nsecond"), std::string::npos) << content;
    EXPECT_FALSE(KVAdmin::configuration_changed);
}

// Leaves the editor by each way that is not Save. A changed name is typed first, so a save by
// mistake would show up in the table.
TEST_F(AdminTabTest, CancelCloseAndEscapeSaveNothingButReload)
{
    KVTest::LogCapture log;
    KVAdmin::AdminTabCreditTerms credit;
    press(credit, credit.get_reload_button());
    const std::uint64_t id = std::stoull(credit.get_result()[1][0].c_str());

    {
        bool still_open_after_escape = false;
        DialogDriver driver([&](juce::DialogWindow& dialog, KVAdmin::AdminEditBase& editor) {
            editor.set_text("name_ef", "changed");
            // Called through the Component base, where keyPressed is public; being virtual, it
            // still reaches the dialog's own handling of the key.
            static_cast<juce::Component&>(dialog).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
            // Must be read before Cancel is pressed, since that ends the modal state.
            still_open_after_escape = dialog.isCurrentlyModal();
            editor.buttonClicked(&editor.get_cancel_button());
        });
        // Opens the editor by the double-click path, where the tab finds the row's id itself. The
        // event is built by hand with a click count of 2; the second dialog below uses edit_id
        // directly.
        credit.cellDoubleClicked(1, 2, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                                         {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &credit, &credit,
                                                         juce::Time(), {}, juce::Time(), 2, false));
        EXPECT_TRUE(driver.acted);
        EXPECT_TRUE(still_open_after_escape);
    }
    {
        DialogDriver driver([](juce::DialogWindow& dialog, KVAdmin::AdminEditBase&) { dialog.closeButtonPressed(); });
        credit.edit_id(1, id);
        EXPECT_TRUE(driver.acted);
    }
    const auto text = log.text();
    // Cancel and the close button end the dialog with different codes, shown in brackets, so both
    // lines must be in the log.
    EXPECT_NE(text.find("abort editing row #1, db id #" + std::to_string(id) + " (1)"), std::string::npos);
    EXPECT_NE(text.find("abort editing row #1, db id #" + std::to_string(id) + " (0)"), std::string::npos);
    EXPECT_NE(text.find("edit row id #" + std::to_string(id) + " (" + credit.get_result()[1][1].c_str()
                        + ") for tab \"credit terms\""),
              std::string::npos);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='changed'"), "0");
    EXPECT_TRUE(admin_rows().empty());
    EXPECT_FALSE(KVAdmin::configuration_changed);
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminTabTest, FailuresEndInTheBoxWithTheirStage)
{
    // A day only the server finds it cannot read: one box that names the field and the text, the
    // editor open again with it; nothing written.
    KVAdmin::AdminTabDays days;
    press(days, days.get_reload_button());
    const auto count = value("SELECT COUNT(*) FROM kelvane.schedule_days");
    std::string reopened;
    {
        // The date has the right form but does not exist, so it gets past the editor and only the
        // server can refuse it. The second step runs only if the editor opens again; otherwise
        // `reopened` stays empty.
        DialogDriver driver({type_and_save({{"D", "2026-02-30"}, {"F", "no such day"}}),
                             [&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
                                 reopened = editor.text("D");
                                 editor.buttonClicked(&editor.get_cancel_button());
                             }});
        days.edit_id(-1, 0);
    }
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    // rfind with position 0 tests for a prefix: the result is 0 only if the text starts with it.
    // The rest is the server's own wording and is left unchecked.
    EXPECT_EQ(boxes->requests()[0].text.toStdString().rfind("The day (YYYY-MM-DD) \"2026-02-30\" is refused by the "
                                                              "database: ",
                                                              0),
              0u)
        << boxes->requests()[0].text;
    EXPECT_EQ(reopened, "2026-02-30");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.schedule_days"), count);
    EXPECT_TRUE(admin_rows().empty());
    EXPECT_FALSE(KVAdmin::configuration_changed);

    // A row deleted by someone else since the reload: the editor's read fails at stage 2.
    boxes->clear();
    KVAdmin::AdminTabShifts shifts;
    press(shifts, shifts.get_reload_button());
    const std::string id = shifts.get_result()[0][0].c_str();
    // Deleted behind the tab's back, so the list still offers an id that the editor can no longer
    // read.
    run("DELETE FROM kelvane.shifts WHERE id=" + id);
    shifts.edit_id(0, std::stoull(id));
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Kelvane problem detected!", "Error detected!"}));
    EXPECT_NE(boxes->requests()[1].text.indexOf("(stage=2)"), -1);

    // A reload that fails is reported and thrown on; the list keeps its rows.
    boxes->clear();
    const auto rows = shifts.getNumRows();
    // The tab's SELECT names start_time, so renaming the column makes the next reload fail on the
    // server.
    run("ALTER TABLE kelvane.shifts RENAME COLUMN start_time TO begins");
    EXPECT_THROW(press(shifts, shifts.get_reload_button()), Vtl::Exception);
    EXPECT_EQ(box_titles(), std::vector<std::string>{"Kelvane problem detected!"});
    EXPECT_EQ(shifts.getNumRows(), rows);
}

TEST_F(AdminTabTest, TheBaseRefusesDeletesRunsItsExtraActionAndOpensNewRowsWithoutAnIdColumn)
{
    ProbeTab probe;
    press(probe, probe.get_reload_button());
    ASSERT_GT(probe.getNumRows(), 1);

    // The first column is not "id": a double-click opens the dialog for a new row, and Save inserts.
    DialogDriver driver(type_and_save({{"name_ef", "Net 90"}}));
    // Row 1 exists and has a name, yet the dialog must open for a new row: the id passed is 0, and
    // that alone decides between adding and editing.
    probe.edit_id(1, 0);
    EXPECT_EQ(driver.title, "probe: adding a new row");
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.credit_terms WHERE name='Net 90'"), "1");

    // The base refuses to delete; "Delete" never enables without a rule.
    KVAdmin::configuration_changed = false;
    probe.selectedRowsChanged(1);
    EXPECT_FALSE(probe.get_delete_button().isEnabled());
    // Called directly, because the disabled button offers no way to it.
    probe.delete_id(1, 5);
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title, "Delete Row");
    EXPECT_EQ(boxes->requests()[0].text, "Cannot delete row #1 (db id #5) from \"probe\".");

    boxes->clear();
    probe.show_extra();
    press(probe, probe.get_extra_button());
    ASSERT_EQ(boxes->requests().size(), 1u);
    EXPECT_EQ(boxes->requests()[0].title, "Extra Button");
    EXPECT_EQ(boxes->requests()[0].text, "This feature is not fully implemented.");
    EXPECT_TRUE(KVAdmin::configuration_changed);
}

TEST_F(AdminTabTest, ARotatingTabAdvancesItsOrderOnEveryReload)
{
    KVTest::LogCapture log;
    // Held by pointer so that the tab can be destroyed in the middle of the test, while the
    // desktop is still there to be counted.
    auto owned = std::make_unique<ProbeTab>();
    ProbeTab& probe = *owned;
    probe.setSize(900, 400);
    probe.addToDesktop(0);
    probe.setVisible(true);
    // With two entries the order alternates: reloads 1 and 3 sort by name and start with "COD",
    // reloads 2 and 4 sort backwards and start with "Prepaid".
    probe.rotation = {{"name", "name"}, {"name DESC", "name, backwards"}};
    std::vector<std::string> firsts;
    // Counts bubbles among all desktop components by their type; the cast gives null for the tab
    // itself and any other window.
    const auto bubbles_on_desktop = [] {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            count += dynamic_cast<juce::BubbleMessageComponent*>(desktop.getComponent(i)) != nullptr ? 1 : 0;
        return count;
    };
    for (int i = 0; i < 3; ++i)
    {
        press(probe, probe.get_reload_button());
        firsts.push_back(probe.get_result()[0][1].c_str());
        // Each reload shows its own bubble on top, in place of the last one.
        auto* bubble = probe.get_sort_bubble();
        ASSERT_NE(bubble, nullptr) << "reload " << i;
        // Exactly one, even on the second and third reload, shows that the previous bubble was
        // removed and not just covered.
        EXPECT_EQ(bubbles_on_desktop(), 1);
        EXPECT_TRUE(bubble->isAlwaysOnTop());
    }
    EXPECT_EQ(firsts, (std::vector<std::string>{"COD", "Prepaid", "COD"}));
    // The end of an editor dialog reloads and advances too.
    DialogDriver driver([](juce::DialogWindow&, KVAdmin::AdminEditBase& e) { e.buttonClicked(&e.get_cancel_button()); });
    // Cancelled without a save, this is still the fourth reload, so the backwards order is due.
    probe.edit_id(-1, 0);
    EXPECT_EQ(probe.get_result()[0][1].c_str(), std::string("Prepaid"));
    EXPECT_NE(log.text().find("FROM kelvane.credit_terms ORDER BY name DESC"), std::string::npos);
    // The tab takes its bubble with it.
    owned.reset();
    // `probe` refers to the destroyed tab from here on and must not be used; only the desktop is
    // asked.
    EXPECT_EQ(bubbles_on_desktop(), 0);
}
