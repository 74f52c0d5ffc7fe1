// The customers tab with its editor and the CRM address sync, and the CRM settings tab, against sample
// databases of their own and a fake CRM on the loopback address.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "AdminTabCustomers.h"
#include "AdminTabHighrise.h"
#include "AdminTabFixture.h"
#include "AdminTestSupport.h"
#include "FakeCrm.h"
#include "HighriseRunner.h"
#include "KVConfig.h"
#include "KVLogging.h"
#include "LogCapture.h"
#include "ScopedTemporaryDirectory.h"
#include "VtlException.h"

namespace
{
    using KVAdminTest::DialogDriver;
    using KVAdminTest::pump_until;
    using KVAdminTest::type_and_save;

    // Adds direct reads of the customers table to the tab fixture, so a test can compare what a
    // tab or the sync claims to have written with what the server really holds. Both helpers look
    // a customer up by name, so the names a test uses must be unique in its database.
    class AdminCustomersTest : public KVAdminTest::AdminTabFixture
    {
    protected:
        // The columns text goes into the SELECT unescaped, so a caller may pass any SQL
        // expression, such as concat_ws over several columns or COUNT(*); only the name is
        // escaped. COUNT(*) suits a deleted customer, since it still yields a row, with "0".
        std::string customer(const std::string& name, const std::string& columns)
        {
            return value("SELECT " + columns + " FROM kelvane.customers WHERE name='" + direct().esc(name) + "'");
        }

        /// A customer's address and sync time as one text.
        std::string address_of(const std::string& name)
        {
            // concat_ws leaves out NULL arguments together with their separator but keeps empty
            // strings. A result like "77 Quarry Lane|Ashdown|MB||Canada|t" therefore proves that
            // the postal code was stored as empty text and not as NULL. The last part is "t" once
            // the customer has been synced, otherwise "f".
            return customer(name, "concat_ws('|', street, city, province, postal_code, country, "
                                  "highrise_sync_timestamp IS NOT NULL)");
        }
    };

    /// With a fake CRM as the settings' base address, no pause between requests and a token set.
    class CustomerSyncTest : public AdminCustomersTest
    {
    protected:
        // The base class sets up first, because the settings update needs its database. The error
        // count is a global that outlives a test, so it is zeroed here; otherwise a run that ends
        // before counting anything could show the count of an earlier test.
        void SetUp() override
        {
            AdminCustomersTest::SetUp();
            KV::config->set_string(KV::key::HighriseApiToken, token);
            run("UPDATE kelvane.highrisehq SET max_requests_per_second=2000, base_url='" + crm.base_url() + "'");
            KVAdmin::sync_error_count = 0;
        }

        /// A company record whose addresses are `addresses` (address elements).
        static std::string company(const std::string& addresses)
        {
            // Each record carries the same id and name whatever customer it is served for, so an
            // address that lands on the right customer got there through the requested path and
            // not through the record's content. The argument is inserted as it is and must be
            // well-formed XML itself.
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<company><id type=\"integer\">1</id><name>x</name>"
                   "<contact-data><phone-numbers type=\"array\"/><addresses type=\"array\">"
                   + addresses + "</addresses></contact-data></company>";
        }

        /// Gives the sample customers, by name, these CRM ids; the others none.
        void set_crm_ids(const std::vector<std::pair<std::string, int>>& ids)
        {
            // Clearing all ids first makes the list complete: a customer not named in it counts as
            // one without a CRM id. A misspelt name matches no row and changes nothing, which
            // would show up later as one error too many.
            run("UPDATE kelvane.customers SET highrise_id=NULL");
            for (const auto& [name, id] : ids)
                run("UPDATE kelvane.customers SET highrise_id=" + std::to_string(id) + " WHERE name='"
                    + direct().esc(name) + "'");
        }

        const std::string token = "b7e1c2d9f0a3";
        // The sync's reply files are looked for here through private_files(); the tests expect
        // none to be left after a run, whether it succeeded, failed or was cancelled.
        KVTest::ScopedTemporaryDirectory temporary;
        // Keeps the requests of the whole test, so a test with several runs has to subtract those
        // of the runs before.
        KVTest::FakeCrm crm;
    };

    /// Finds the editor's check box with this id.
    juce::ToggleButton* toggle(KVAdmin::AdminEditBase& editor, const std::string& id)
    {
        // Yields null when the id is unknown or belongs to another kind of component. The callers
        // use the result without a check, so they may pass only the id of a check box.
        return dynamic_cast<juce::ToggleButton*>(editor.find(id));
    }
}

// Customers tab and editor

TEST_F(AdminCustomersTest, TheListRotatesThroughSevenOrdersAndOffersTheSyncOnlyWithAToken)
{
    // The capture is made before the tab because the test learns the order in use from the logged
    // SELECT statements; the tab itself is asked only for the table of possible orders.
    KVTest::LogCapture log;
    KVAdmin::AdminTabCustomers tab;
    EXPECT_EQ(tab.get_table().getHeader().getNumColumns(true), 18);
    EXPECT_EQ(tab.get_table().getHeader().getColumnName(10), "HR Sync");
    EXPECT_TRUE(tab.get_extra_button().isVisible());
    EXPECT_EQ(tab.get_extra_button().getButtonText(), "Sync from HighriseHQ");
    EXPECT_TRUE(tab.get_delete_button().isVisible());
    EXPECT_TRUE(tab.get_add_button().isVisible());

    // Seven reloads go through the seven orders, the eighth starts again; the rotation continues from
    // wherever earlier tabs of the run left it.
    const auto& order = KVAdmin::AdminTabCustomers::sort_order();
    ASSERT_EQ(order.size(), 7u);
    std::vector<std::string> clauses;
    for (int i = 0; i < 8; ++i)
    {
        press(tab, tab.get_reload_button());
        // The capture also holds the statements of earlier reloads, so the loop runs to the end
        // and keeps the last match, which belongs to the reload just made. The 10 skips the length
        // of " ORDER BY ", leaving the clause and whatever follows it.
        std::string last;
        for (const auto& line : log.lines())
            if (const auto at = line.find("ON credit_terms_id=credit.id ORDER BY "); at != std::string::npos)
                last = line.substr(line.find(" ORDER BY ", at) + 10);
        clauses.push_back(last);
        EXPECT_FALSE(tab.get_extra_button().isEnabled()) << "no token, no sync";
    }
    // rfind with position 0 is a prefix test: the logged line may go on after the clause, so
    // equality would not do. The match tells where in the rotation this test happened to start.
    const auto first = std::find_if(order.begin(), order.end(),
                                    [&](const KVAdmin::SortEntry& e) { return clauses[0].rfind(e.clause, 0) == 0; });
    ASSERT_NE(first, order.end()) << clauses[0];
    for (std::size_t i = 0; i < clauses.size(); ++i)
    {
        // Wraps round the seven orders. If the first reload used order 5, reload 2 expects (5 + 2)
        // % 7 = 0 and reload 7 expects (5 + 7) % 7 = 5, the starting order again.
        const auto& expected = order[(static_cast<std::size_t>(first - order.begin()) + i) % order.size()].clause;
        EXPECT_EQ(clauses[i].substr(0, expected.size()), expected) << "reload " << i;
    }
    EXPECT_EQ(std::vector<std::string>({order[0].label, order[1].label, order[2].label, order[3].label,
                                        order[4].label, order[5].label, order[6].label}),
              (std::vector<std::string>{"name", "comment", "PST exemption", "shipping name", "credit terms",
                                        "sync timestamp", "discount"}));

    // The list shows the exemption as "true" or nothing and the names beside the ids.
    const int lakeside = row_named(tab, "Lakeside Millwork Co-op");
    ASSERT_GE(lakeside, 0);
    const auto row = tab.get_result()[lakeside];
    EXPECT_EQ(std::string(row[3].c_str()), "true");
    EXPECT_EQ(std::string(row[5].c_str()), "Freight");
    EXPECT_EQ(std::string(row[7].c_str()), "Net 30");
    // Header columns count from 1 and result fields from 0, so field 9 is the column headed "HR
    // Sync". It is NULL for a customer that was never synced.
    EXPECT_TRUE(row[9].is_null());
    EXPECT_EQ(std::string(tab.get_result()[row_named(tab, "Cash Sale")][3].c_str()), "");

    // With a token the first reload enables the sync, and nothing disables it again.
    KV::config->set_string(KV::key::HighriseApiToken, "t0ken");
    press(tab, tab.get_reload_button());
    EXPECT_TRUE(tab.get_extra_button().isEnabled());
    KV::config->set_string(KV::key::HighriseApiToken, "");
    press(tab, tab.get_reload_button());
    EXPECT_TRUE(tab.get_extra_button().isEnabled());
    EXPECT_TRUE(boxes->requests().empty());
}

TEST_F(AdminCustomersTest, TheEditorShowsAndSavesEveryColumn)
{
    KVAdmin::AdminTabCustomers tab;
    press(tab, tab.get_reload_button());

    // An existing customer as the server writes it; clearing the exemption writes FALSE.
    const int lakeside = row_named(tab, "Lakeside Millwork Co-op");
    const auto id = std::stoull(tab.get_result()[lakeside][0].c_str());
    std::map<std::string, std::string> shown;
    bool exempt = false;
    juce::Rectangle<int> comment, check_box, shipping_caption, shipping_field;
    // The driver has to exist before edit_id is called, since it acts on the dialog while that
    // call is still waiting. Everything checked later is copied out here, because the editor
    // cannot be asked once the dialog has closed.
    DialogDriver driver([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        for (const char* field : {"B", "D", "J", "L", "N", "P", "Z", "AB", "AD"})
            shown[field] = editor.text(field);
        exempt = editor.is_on("G");
        comment = editor.find("F")->getBounds();
        check_box = editor.find("G")->getBounds();
        shipping_caption = editor.find("I")->getBounds();
        shipping_field = editor.find("J")->getBounds();
        EXPECT_EQ(editor.text("AA"), "cost adjustment for 5/8\" PW stain");
        EXPECT_EQ(toggle(editor, "G")->getButtonText(), "pst exempt");
        // A check box carries its caption as its own button text, so no separate caption component
        // exists for it and the next row starts at "I".
        EXPECT_EQ(editor.find("H"), nullptr);
        EXPECT_EQ(editor.getWidth(), 600);
        EXPECT_EQ(editor.getHeight(), 450);
        editor.set_on("G", false);
        editor.set_text("P", "5 Harbour Street, Unit 2");
        editor.buttonClicked(&editor.get_save_button());
    });
    tab.edit_id(lakeside, id);
    ASSERT_TRUE(driver.acted);
    EXPECT_EQ(driver.title, "customers: editing Lakeside Millwork Co-op");
    const auto freight = value("SELECT id FROM kelvane.shipping_types WHERE name='Freight'");
    // The whole map is compared, so the texts must match field by field. The street is the old one
    // because it was read before the driver typed the new one, and the empty "N" is how a NULL CRM
    // id appears in the editor.
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"B", std::to_string(id)},
                                                         {"D", "Lakeside Millwork Co-op"},
                                                         {"J", freight},
                                                         {"L", value("SELECT id FROM kelvane.credit_terms WHERE name='Net 30'")},
                                                         {"N", ""},
                                                         {"P", "5 Harbour Street"},
                                                         {"Z", "10"},
                                                         {"AB", "$0.30"},
                                                         {"AD", "$0.30"}}));
    EXPECT_TRUE(exempt);
    // The comment is 60 high, the check box under it in the value column, the rows below line up.
    EXPECT_EQ(comment.getHeight(), 60);
    EXPECT_EQ(check_box.getY(), comment.getBottom() + 5);
    EXPECT_EQ(check_box.getX(), shipping_field.getX());
    EXPECT_EQ(shipping_caption.getY(), check_box.getBottom() + 5);
    EXPECT_EQ(shipping_field.getY(), shipping_caption.getY());
    EXPECT_EQ(shipping_caption.getWidth(), 250);
    // The untouched, empty "N" field must come back as NULL in the database, hence the last "t";
    // the first "f" is the exemption that the driver switched off.
    EXPECT_EQ(customer("Lakeside Millwork Co-op", "concat_ws('|', pst_exempt, street, highrise_id IS NULL)"),
              "f|5 Harbour Street, Unit 2|t");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save customer 'Lakeside Millwork Co-op'"});
    EXPECT_TRUE(KVAdmin::configuration_changed);

    // A new customer: no CRM id is NULL; the apostrophe stays.
    const auto terms = value("SELECT id FROM kelvane.credit_terms WHERE name='COD'");
    DialogDriver adding([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_EQ(editor.text("B"), "");
        EXPECT_FALSE(editor.is_on("G"));
        editor.set_on("G", true);
        // "N" and "P" are left out on purpose. The empty CRM id has to become NULL, while the
        // street has to become empty text: the bar at the end of the expected result below is
        // there only because concat_ws kept an empty string. The amounts "0" and "$0" both read
        // back as "$0.00".
        for (const auto& [field, text] : std::vector<std::pair<std::string, std::string>>{
                 {"D", "O'Brien Joinery"}, {"F", "two\nlines"}, {"J", freight}, {"L", terms}, {"R", "Gimli"},
                 {"Z", "0"}, {"AB", "0"}, {"AD", "$0"}})
            editor.set_text(field, text);
        editor.buttonClicked(&editor.get_save_button());
    });
    // Row -1 with id 0 asks for a new row instead of an existing one.
    tab.edit_id(-1, 0);
    ASSERT_TRUE(adding.acted);
    EXPECT_EQ(adding.title, "customers: adding a new row");
    EXPECT_EQ(customer("O'Brien Joinery", "concat_ws('|', customer_comment, pst_exempt, highrise_id IS NULL, "
                                          "discount, adjustment_5_8_plywood_stain, adjustment_5_8_plywood_paint, city, "
                                          "street)"),
              "two\nlines|t|t|0|$0.00|$0.00|Gimli|");
    // The history text holds the name in its SQL-escaped form, so the apostrophe is doubled here
    // although the customer's own name keeps a single one.
    EXPECT_EQ(admin_rows().back(), "save customer 'O''Brien Joinery'");
    press(tab, tab.get_reload_button());
    EXPECT_EQ(std::string(tab.get_result()[row_named(tab, "O'Brien Joinery")][8].c_str()), "");

    // An empty shipping id is refused naming the field; the editor opens again; nothing written.
    const auto customers = value("SELECT COUNT(*) FROM kelvane.customers");
    // The number of history rows is remembered with the number of customers, so that the refused
    // save below can be shown to have written neither.
    const auto history = admin_rows().size();
    {
        // Name and credit terms are valid, so only the missing shipping id can cause the refusal.
        // The first step saves and is refused; the second cancels the editor that opens again. Two
        // steps taken are the proof that it did reopen.
        DialogDriver refused({type_and_save({{"D", "No Shipping"}, {"L", terms}, {"N", "77"}}), KVAdminTest::cancel()});
        tab.edit_id(-1, 0);
        EXPECT_EQ(refused.steps_taken, 2u);
    }
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
    EXPECT_NE(boxes->requests()[0].text.indexOf("The shipping id \"\" is not an id"), -1) << boxes->requests()[0].text;
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.customers"), customers);
    EXPECT_EQ(admin_rows().size(), history);
}

TEST_F(AdminCustomersTest, ACustomerWithOrdersIsNotDeleted)
{
    KVAdmin::AdminTabCustomers tab;
    press(tab, tab.get_reload_button());
    // A customer of the test's own, never the first row in any of the seven orders.
    run("INSERT INTO kelvane.customers (name) VALUES ('Zeta Woodworks')");
    press(tab, tab.get_reload_button());
    const int zeta = row_named(tab, "Zeta Woodworks");
    // Zero would not do here, not merely a missing row: row 0 is used next to show that Delete
    // stays disabled for the first row.
    ASSERT_GT(zeta, 0);
    tab.selectedRowsChanged(0);
    EXPECT_FALSE(tab.get_delete_button().isEnabled());
    tab.selectedRowsChanged(zeta);
    EXPECT_TRUE(tab.get_delete_button().isEnabled());

    // The order is added after the list was loaded and the button enabled, so it is the database
    // that refuses the delete and not the state of the button.
    run("INSERT INTO kelvane.orders (customers_id) SELECT id FROM kelvane.customers WHERE name='Zeta Woodworks'");
    const std::string id = tab.get_result()[zeta][0].c_str();
    tab.get_table().selectRow(zeta);
    press(tab, tab.get_delete_button());
    // Two boxes appear for one failure: the general one comes first, then the tab's own, which
    // names the customer and suggests the likely reason.
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Kelvane problem detected!", "Error detected!"}));
    EXPECT_EQ(boxes->requests()[1].text.toStdString(),
              "Failed to delete customer id #" + id
                  + ", \"Zeta Woodworks\".\r\n\r\n(Does this customer have orders in the database?)\r\n\r\nSee the log file "
                  + KV::get_log_filename() + " for details.");
    EXPECT_EQ(customer("Zeta Woodworks", "COUNT(*)"), "1");
    EXPECT_TRUE(admin_rows().empty());

    // Without its orders it goes, with its history row.
    run("DELETE FROM kelvane.orders");
    // Nothing is selected again: the row chosen before the failed attempt is still the one the
    // button acts on.
    press(tab, tab.get_delete_button());
    EXPECT_EQ(customer("Zeta Woodworks", "COUNT(*)"), "0");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"delete customer Zeta Woodworks"});
    EXPECT_TRUE(pump_until([&] { return row_named(tab, "Zeta Woodworks") < 0; }));
}

// CRM settings tab and editor

TEST_F(AdminCustomersTest, TheCrmSettingsAreEditedInTheirOneRow)
{
    KVAdmin::AdminTabHighrise tab;
    EXPECT_EQ(tab.get_table().getHeader().getNumColumns(true), 9);
    EXPECT_EQ(tab.get_table().getHeader().getColumnName(9), "Publish Est. Shipping Date");
    press(tab, tab.get_reload_button());
    EXPECT_FALSE(tab.get_add_button().isVisible());
    EXPECT_FALSE(tab.get_add_button().isEnabled());
    EXPECT_FALSE(tab.get_delete_button().isVisible());
    EXPECT_FALSE(tab.get_extra_button().isVisible());
    ASSERT_EQ(tab.getNumRows(), 1);
    EXPECT_EQ(std::string(tab.get_result()[0][7].c_str()), "f");

    // The id is read from the list because the editor must show the same one, and it is used once
    // more at the end, when the row it belongs to is gone.
    const auto id = std::stoull(tab.get_result()[0][0].c_str());
    std::map<std::string, juce::Rectangle<int>> bounds;
    DialogDriver driver([&](juce::DialogWindow&, KVAdmin::AdminEditBase& editor) {
        EXPECT_EQ(editor.text("B"), std::to_string(id));
        EXPECT_EQ(editor.text("E"), "25");
        EXPECT_EQ(editor.text("G"), "");
        EXPECT_EQ(toggle(editor, "L")->getButtonText(), "publish estimate shipping date");
        for (const char* c : {"C", "H", "I", "J", "K", "L"})
            EXPECT_FALSE(editor.is_on(c)) << c;
        for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "L"})
            bounds[c] = editor.find(c)->getBounds();
        EXPECT_EQ(editor.getWidth(), 500);
        editor.set_text("E", "30");
        editor.set_text("G", "https://crm.example/o'brien/");
        editor.set_on("K", true);
        editor.set_on("C", true);
        editor.buttonClicked(&editor.get_save_button());
    });
    // The double click is passed straight to the tab, which covers the way from the list to the
    // editor; the later calls of edit_id skip that part. The event is built by hand with a click
    // count of 2, and the tab stands as its component.
    tab.cellDoubleClicked(0, 2, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                                 0.0f, 0.0f, 0.0f, &tab, &tab, juce::Time(), {}, juce::Time(), 2, false));
    ASSERT_TRUE(driver.acted);
    EXPECT_EQ(driver.title, "highrise: editing f");
    // With a width of 500 the captions run from 5 to 175, and the fields start 5 further on at 180
    // and end 5 before the edge at 495. Rows are 25 apart, so "L" in the ninth row lies at 5 + 8 *
    // 25 = 205, with check boxes in the value column.
    EXPECT_EQ(bounds["A"], juce::Rectangle<int>(5, 5, 170, 20));
    EXPECT_EQ(bounds["B"].getX(), 180);
    EXPECT_EQ(bounds["B"].getRight(), 495);
    EXPECT_EQ(bounds["C"].getY(), 30);
    EXPECT_EQ(bounds["D"].getY(), 55);
    EXPECT_EQ(bounds["E"].getY(), 55);
    EXPECT_EQ(bounds["F"].getY(), 80);
    EXPECT_EQ(bounds["G"].getY(), 80);
    EXPECT_EQ(bounds["L"].getY(), 205);
    EXPECT_EQ(bounds["L"].getX(), 180);
    EXPECT_EQ(value("SELECT concat_ws('|', enabled, max_requests_per_second, base_url, publish_order_creation, "
                    "publish_release_date, publish_est_shipping_date) FROM kelvane.highrisehq"),
              "t|30|https://crm.example/o'brien/|f|t|f");
    EXPECT_EQ(admin_rows(), std::vector<std::string>{"save highrise"});
    // No reload is pressed here, so the changed flag shows that the list was refreshed as part of
    // saving.
    EXPECT_EQ(std::string(tab.get_result()[0][7].c_str()), "t");

    // Letters, and a rate of none, are refused naming the field; the editor opens again; nothing written.
    for (const char* typed : {"many", "0", "30 per second"})
    {
        boxes->clear();
        // As with the customers, the first step is refused and the second cancels the reopened
        // editor. "30 per second" is among the inputs because a number at the start is not enough;
        // the whole text has to be one.
        DialogDriver letters({type_and_save({{"E", typed}}), KVAdminTest::cancel()});
        tab.edit_id(0, 0);
        EXPECT_EQ(letters.steps_taken, 2u);
        ASSERT_EQ(box_titles(), std::vector<std::string>{"Error detected!"});
        EXPECT_NE(boxes->requests()[0].text.indexOf("The max requests/second \"" + juce::String(typed) + "\""), -1)
            << boxes->requests()[0].text;
    }
    EXPECT_EQ(value("SELECT max_requests_per_second FROM kelvane.highrisehq"), "30");
    EXPECT_EQ(admin_rows().size(), 1u);

    // An address the token would travel to in the clear is refused with a box that says so.
    boxes->clear();
    {
        // A single step will do: this refusal needs no cancelling of a second editor before
        // edit_id returns.
        DialogDriver plain(type_and_save({{"G", "http://crm.example/"}}));
        tab.edit_id(0, 0);
        EXPECT_TRUE(plain.acted);
    }
    ASSERT_EQ(box_titles(), std::vector<std::string>{"Invalid URL!"});
    EXPECT_NE(boxes->requests()[0].text.indexOf("does not begin with https://"), -1) << boxes->requests()[0].text;
    EXPECT_EQ(value("SELECT base_url FROM kelvane.highrisehq"), "https://crm.example/o'brien/");
    EXPECT_EQ(admin_rows().size(), 1u);

    // An empty table fails the editor's read.
    boxes->clear();
    run("DELETE FROM kelvane.highrisehq");
    // The list still shows the deleted row, so the editor is asked for a row that the database no
    // longer has, and its read is what fails.
    tab.edit_id(0, id);
    ASSERT_EQ(box_titles(), (std::vector<std::string>{"Kelvane problem detected!", "Error detected!"}));
    EXPECT_NE(boxes->requests()[1].text.indexOf("(stage=2)"), -1);
}

// Address sync

TEST_F(CustomerSyncTest, TheButtonSyncsEveryCustomerWithACrmIdAndCountsTheRest)
{
    KVTest::LogCapture log;
    // Five of the six sample customers get an id, and each id leads down another path: 101 has two
    // addresses, 102 lacks a postal code, 103 is valid XML without any address, 104 is not found
    // and 105 is not XML. "Cash Sale" is left without an id.
    set_crm_ids({{"Birchwood Kitchens Ltd.", 101},
                 {"Northgate Renovations", 102},
                 {"Lakeside Millwork Co-op", 103},
                 {"Prairie Cabinet Works", 104},
                 {"Contractor PST", 105}});
    // The line break in the street must become a space, since the address is stored on one line,
    // and the second address must be ignored: the first one in the record wins.
    crm.set_company("101", company("<address><city>Val-d'Or</city><country>Canada</country><state>QC</state>"
                                   "<street>Unit 4\n1180 Kettle Avenue</street><zip>J9P 1A1</zip></address>"
                                   "<address><city>Elsewhere</city></address>"));
    crm.set_company("102", company("<address><city>Ashdown</city><country>Canada</country><state>MB</state>"
                                   "<street>77 Quarry Lane</street></address>"));
    crm.set_company("103", "<?xml version=\"1.0\"?>\n<company><name>Lakeside</name></company>");
    // 104 has no record: the service answers 404.
    crm.set_company("105", "Service temporarily unavailable");
    // The remembered text includes whether a sync time is set, so a customer that failed must be
    // left not only with its old address but also without a new time stamp.
    std::map<std::string, std::string> unchanged;
    for (const char* name : {"Lakeside Millwork Co-op", "Prairie Cabinet Works", "Contractor PST", "Cash Sale"})
        unchanged[name] = address_of(name);

    KVAdmin::AdminTabCustomers tab;
    press(tab, tab.get_reload_button());
    ASSERT_TRUE(tab.get_extra_button().isEnabled());
    press(tab, tab.get_extra_button());

    EXPECT_EQ(address_of("Birchwood Kitchens Ltd."), "Unit 4 1180 Kettle Avenue|Val-d'Or|QC|J9P 1A1|Canada|t");
    EXPECT_EQ(address_of("Northgate Renovations"), "77 Quarry Lane|Ashdown|MB||Canada|t");
    for (const auto& [name, before] : unchanged)
        EXPECT_EQ(address_of(name), before) << name;
    // One error each for the missing record, the file that is not XML, the record without an
    // address and the customer without a CRM id. The last is logged as a warning during the run
    // but counts as an error all the same.
    EXPECT_EQ(KVAdmin::sync_error_count, 4u);
    EXPECT_TRUE(KVAdmin::configuration_changed);

    // One GET per customer with a CRM id, the token only in the request's credentials.
    std::vector<std::string> paths;
    for (const auto& request : crm.requests())
    {
        paths.push_back(request.method + " " + request.path);
        // HTTP Basic credentials are the Base64 form of user name, colon and password. The token
        // takes the place of the user name and "X" that of the password.
        EXPECT_EQ(request.header("authorization"), "Basic " + juce::Base64::toBase64(token + ":X").toStdString());
    }
    // Sorting makes the comparison independent of the order in which the sync visits the
    // customers.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /companies/101.xml", "GET /companies/102.xml",
                                               "GET /companies/103.xml", "GET /companies/104.xml",
                                               "GET /companies/105.xml"}));
    EXPECT_EQ(log.text().find(token), std::string::npos);
    // Every reply file is gone, those of the failures too.
    EXPECT_TRUE(temporary.private_files().empty());

    // The summary: one list after the other, each sorted.
    EXPECT_EQ(log.starting_with("error|HighriseHQ sync: "),
              (std::vector<std::string>{
                  "error|HighriseHQ sync: failed to read: \"Prairie Cabinet Works\"",
                  "error|HighriseHQ sync: empty or invalid XML file for \"Contractor PST\"",
                  "error|HighriseHQ sync: no contact or address node found in XML file for \"Lakeside Millwork Co-op\"",
                  "error|HighriseHQ sync: no High-Rise ID found for customer \"Cash Sale\""}));
    EXPECT_EQ(log.starting_with("warning|cannot sync customer "),
              std::vector<std::string>{"warning|cannot sync customer \"Cash Sale\" since they don't have a High-Rise ID"});
    EXPECT_EQ(log.starting_with("error|rc=404 while trying to retrieve " + crm.base_url()
                                + "companies/104.xml for Prairie Cabinet Works: ")
                  .size(),
              1u);
    EXPECT_EQ(log.starting_with("error|empty or invalid XML file in " + crm.base_url() + "companies/105.xml").size(), 1u);
    EXPECT_EQ(log.starting_with("error|failed to find a contact or address node while trying to retrieve "
                                + crm.base_url() + "companies/103.xml")
                  .size(),
              1u);
    EXPECT_EQ(log.starting_with("trace|").empty(), false);
    EXPECT_NE(log.text().find("%: Birchwood Kitchens Ltd. "), std::string::npos);

    // The box with the count, and the list reloaded with the new addresses and sync times.
    ASSERT_EQ(box_titles(), std::vector<std::string>{"HighriseHQ Sync Errors!"});
    EXPECT_EQ(boxes->requests()[0].icon, KV::BoxIcon::warning);
    EXPECT_EQ(boxes->requests()[0].text.toStdString(),
              "While the task did complete, several of the HighriseHQ customer records failed to sync.  Number of "
              "errors detected: 4.\r\n\r\nPlease see the log file "
                  + KV::get_log_filename() + " for the full list of errors and warnings.");
    ASSERT_TRUE(pump_until([&] {
        const int row = row_named(tab, "Birchwood Kitchens Ltd.");
        return row >= 0 && std::string(tab.get_result()[row][10].c_str()) == "Unit 4 1180 Kettle Avenue";
    }));
    // A date and time to the second, as in "2000-01-31 12:00:00", has 10 + 1 + 8 = 19 characters,
    // so the length shows that neither fractions of a second nor a time zone reach the list.
    const auto synced = std::string(tab.get_result()[row_named(tab, "Birchwood Kitchens Ltd.")][9].c_str());
    EXPECT_EQ(synced.size(), 19u) << synced;

    // A second sync without errors shows no box, and the later time.
    boxes->clear();
    // Giving all customers the one id whose record is good removes both sources of errors, failing
    // records and missing ids, so the count has to fall from 4 to 0.
    run("UPDATE kelvane.customers SET highrise_id=101");
    // Moving the old times back by an hour makes the comparison below certain even if both syncs
    // fall within the same second. Customers that were never synced keep NULL, as NULL minus an
    // interval is NULL.
    run("UPDATE kelvane.customers SET highrise_sync_timestamp = highrise_sync_timestamp - INTERVAL '1 hour'");
    const auto earlier = customer("Birchwood Kitchens Ltd.", "highrise_sync_timestamp");
    press(tab, tab.get_extra_button());
    EXPECT_EQ(KVAdmin::sync_error_count, 0u);
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(customer("Birchwood Kitchens Ltd.", "highrise_sync_timestamp > '" + earlier + "'"), "t");
}

TEST_F(CustomerSyncTest, AnAddressWithoutHttpsStartsNoSync)
{
    // One customer has an id and a good record, so a sync that did start would leave both a
    // request at the fake CRM and a changed address.
    set_crm_ids({{"Northgate Renovations", 102}});
    crm.set_company("102", company("<address><city>Ashdown</city></address>"));
    const auto before = address_of("Northgate Renovations");
    KVAdmin::AdminTabCustomers tab;
    press(tab, tab.get_reload_button());
    // The second address names the loopback host, which shows that being local does not make up
    // for another scheme; the last shows that an empty setting is refused too.
    for (const char* address : {"http://crm.example/", "ftp://127.0.0.1/", ""})
    {
        SCOPED_TRACE(address);
        boxes->clear();
        run(std::string("UPDATE kelvane.highrisehq SET base_url='") + address + "'");
        // A new capture for each address keeps the count of one message from including those of
        // the addresses before.
        KVTest::LogCapture log;
        press(tab, tab.get_extra_button());
        ASSERT_EQ(box_titles(), std::vector<std::string>{"HighriseHQ Sync Errors!"});
        EXPECT_EQ(boxes->requests()[0].text.toStdString(), KV::Highrise::crm_url_problem(address));
        EXPECT_EQ(log.starting_with("error|HighriseHQ sync not started: ").size(), 1u) << log.text();
    }
    EXPECT_TRUE(crm.requests().empty());
    EXPECT_EQ(address_of("Northgate Renovations"), before);
}

TEST_F(CustomerSyncTest, TheEleventhFailureOfAKindStopsTheRun)
{
    // Fourteen added to the six sample customers make 20, well above the 11 failures that end a
    // run. The numbers are padded to two digits so that the names sort in the same order as the
    // numbers.
    run("INSERT INTO kelvane.customers (name) SELECT 'Failing ' || lpad(g::text, 2, '0') FROM generate_series(1, 14) g");
    // Every customer gets a different id, none of which the fake CRM has a record for yet, so at
    // first each request fails as a download.
    run("UPDATE kelvane.customers SET highrise_id = 500 + id");
    // The order of the cases matters: the download case needs the fake CRM without records, and
    // the second case adds empty ones that stay until the end of the test.
    const struct
    {
        const char* what;
        bool records;
        const char* listed;
        const char* stop;
    } cases[] = {
        {"downloads", false, "error|HighriseHQ sync: failed to read: ",
         "error|stopping sync with HighriseHQ due to the number of CURL errors; failed to retrieve customer "
         "information from \""},
        {"invalid files", true, "error|HighriseHQ sync: empty or invalid XML file for ",
         "error|stopping sync with HighriseHQ due to the number of empty or invalid XML files"},
    };
    std::vector<std::string> ids;
    {
        // The braces end this transaction object before the connection is used again, since
        // libpqxx allows only one at a time on a connection.
        pqxx::nontransaction t(direct());
        for (const auto& r : t.exec("SELECT highrise_id FROM kelvane.customers"))
            ids.push_back(r[0].c_str());
    }
    ASSERT_EQ(ids.size(), 20u);
    std::size_t requests_before = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.records)
            for (const auto& id : ids)
                crm.set_company(id, "");
        KVTest::LogCapture log;
        KVAdmin::SyncFromHighriseHQ sync;
        // Called directly and not through runThread, so the sync runs on the test's own thread and
        // all counts are final when the call returns.
        sync.run();
        // Ten failures of a kind are put up with and the eleventh ends the run, so 9 of the 20
        // customers are never requested. The fake CRM counts on across the cases: after the second
        // one it holds 22 requests, and 22 - 11 is again 11.
        EXPECT_EQ(crm.requests().size() - requests_before, 11u);
        requests_before = crm.requests().size();
        EXPECT_EQ(KVAdmin::sync_error_count, 11u);
        const auto listed = log.starting_with(c.listed);
        EXPECT_EQ(listed.size(), 11u);
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        EXPECT_EQ(log.starting_with(c.stop).size(), 1u);
        EXPECT_EQ(log.starting_with("error|HighriseHQ sync: ").size(), 11u) << "the others are neither tried nor listed";
        EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.customers WHERE highrise_sync_timestamp IS NOT NULL"), "0");
        EXPECT_TRUE(temporary.private_files().empty());
    }
}

TEST_F(CustomerSyncTest, ARateOfZeroPausesAsTheDefaultRateDoes)
{
    KVTest::LogCapture log;
    // A database whose settings allow a rate of 0 (the editor writes a non-number as 0).
    run("ALTER TABLE kelvane.highrisehq DROP CONSTRAINT highrisehq_max_requests_per_second_check; "
        "UPDATE kelvane.highrisehq SET max_requests_per_second=0");
    set_crm_ids({{"Northgate Renovations", 102}});
    crm.set_company("102", company("<address><city>Ashdown</city></address>"));
    KVAdmin::SyncFromHighriseHQ sync;
    sync.run();
    EXPECT_EQ(log.starting_with("warning|HighriseHQ sync: max_requests_per_second is 0").size(), 1u) << log.text();
    // 40 ms is 1000 / 25, the pause that belongs to 25 requests a second. A rate of 0 cannot be
    // divided by, so the run warns, falls back to this pause and still syncs the customer.
    EXPECT_NE(log.text().find("pausing 40 ms"), std::string::npos);
    EXPECT_EQ(customer("Northgate Renovations", "city"), "Ashdown");
    EXPECT_EQ(KVAdmin::sync_error_count, 5u) << "the five customers without a CRM id";
}

TEST_F(CustomerSyncTest, AFailureBeforeTheFirstCustomerEndsTheRunWithoutASummary)
{
    KVTest::LogCapture log;
    // One customer is ready to be synced, so the absence of requests below is due to the missing
    // settings and not to a lack of work.
    set_crm_ids({{"Northgate Renovations", 102}});
    run("DELETE FROM kelvane.highrisehq");
    KVAdmin::SyncFromHighriseHQ sync;
    // The failed read of the settings must not leave run() as an exception; it is only logged, and
    // the test goes on to check that no customer was counted or listed.
    sync.run();
    EXPECT_NE(log.text().find("Expected a single SQL row result, but got back "), std::string::npos) << log.text();
    EXPECT_TRUE(log.starting_with("error|HighriseHQ sync: ").empty());
    EXPECT_EQ(KVAdmin::sync_error_count, 0u);
    EXPECT_TRUE(crm.requests().empty());
}

TEST_F(CustomerSyncTest, CancelStopsBeforeTheNextCustomer)
{
    // All six customers have an id and, below, a good record, so nothing but Cancel can keep the
    // number of requests under six.
    set_crm_ids({{"Birchwood Kitchens Ltd.", 101},
                 {"Northgate Renovations", 102},
                 {"Lakeside Millwork Co-op", 103},
                 {"Prairie Cabinet Works", 104},
                 {"Contractor PST", 105},
                 {"Cash Sale", 106}});
    for (int id = 101; id <= 106; ++id)
        crm.set_company(std::to_string(id), company("<address><city>Synced</city></address>"));
    crm.hold_answers();

    KVTest::LogCapture log;
    KVAdmin::SyncFromHighriseHQ sync;
    // Once the first request waits at the CRM, Cancel is pressed; the answer comes only after the worker
    // has been told to stop, so it stops after this customer whatever the timing.
    std::atomic<bool> cancelled{false};
    // This needs a thread of its own because runThread blocks the test's thread until the sync
    // ends. After 50 seconds the answers are released even without a cancel, so a failure ends in
    // failed checks and not in a test that hangs.
    std::thread releaser([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
        while (!sync.threadShouldExit() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        crm.release_answers();
    });
    // A timer can press the button because its callback comes on the message thread, which
    // runThread keeps serving while its window is open.
    struct Canceller : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } canceller;
    canceller.tick = [&] {
        auto* window = sync.getAlertWindow();
        // Pressing Cancel before the first request has arrived could stop the worker with no
        // customer done, and the checks below expect exactly one.
        if (crm.requests().empty())
            return;
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == "Cancel")
            {
                // The timer is stopped before the click because triggerClick only posts the click;
                // a further tick in the meantime would press the button again.
                canceller.stopTimer();
                cancelled = true;
                button->triggerClick();
            }
    };
    canceller.startTimer(20);
    EXPECT_EQ(sync.getAlertWindow()->getName(), "Sync From HighriseHQ");
    // Returns false when the user cancelled and true when the thread came to its own end.
    const bool finished = sync.runThread(juce::Thread::Priority::normal);
    canceller.stopTimer();
    // Must happen before the end of the test: the thread refers to local variables, and destroying
    // a std::thread that has not been joined terminates the program.
    releaser.join();

    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(sync.isThreadRunning());
    // The customer being served when Cancel came is completed and saved, and the next is not even
    // requested.
    EXPECT_EQ(crm.requests().size(), 1u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM kelvane.customers WHERE city='Synced' AND highrise_sync_timestamp IS NOT NULL"),
              "1");
    // One customer's progress: a sixth of the way, its name and the counts.
    const auto progress = log.starting_with("trace|16.7%: ");
    ASSERT_EQ(progress.size(), 1u) << log.text();
    // The last six characters are " 1 / 6", the customers done and those to do.
    EXPECT_EQ(progress[0].substr(progress[0].size() - 6), " 1 / 6");
    EXPECT_TRUE(temporary.private_files().empty());
}
