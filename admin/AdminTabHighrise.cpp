/*
 * Lists and edits the row of CRM settings that the customers' address sync reads. The editor loads
 * the row, and save() checks the address before it opens a transaction and writes the row back.
 * The check boxes are tied to their columns by `toggles`, which both loading and saving walk
 * through. The sync reads the address and the rate anew at each start, so a saved change counts
 * from the next sync on.
 */
#include "AdminTabHighrise.h"

#include "AdminStatements.h"
#include "HighriseRunner.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"

namespace
{
    /// The check boxes of the editor with their columns.
    const std::pair<const char*, const char*> toggles[] = {{"C", "enabled"},
                                                           {"H", "publish_order_creation"},
                                                           {"I", "publish_invoice_generation"},
                                                           {"J", "publish_state_changes"},
                                                           {"K", "publish_release_date"},
                                                           {"L", "publish_est_shipping_date"}};
}

KVAdmin::AdminTabHighrise::AdminTabHighrise() : AdminTabBase("highrise")
{
    // The headings stand in the order of the columns selected in reload().
    add_columns({{"ID", 10},
                 {"Enabled", 10},
                 {"Max. Requests Per Second", 10},
                 {"URL", 10},
                 {"Publish Order Creation", 10},
                 {"Publish Invoice Generation", 10},
                 {"Publish State Changes", 10},
                 {"Publish Release Date", 10},
                 {"Publish Est. Shipping Date", 10}});
    hide_add_button();
}

void KVAdmin::AdminTabHighrise::reload()
{
    reload_from("SELECT id, enabled, max_requests_per_second, base_url, publish_order_creation, "
                "publish_invoice_generation, publish_state_changes, publish_release_date, publish_est_shipping_date "
                "FROM kelvane.highrisehq ORDER BY id");
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabHighrise::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditHighrise>(row, db_id);
}

KVAdmin::AdminEditHighrise::AdminEditHighrise(int, std::uint64_t)
{
    // The check box ids must be those in `toggles`; a box added here is neither loaded nor saved
    // until it has an entry there.
    build_form({FormStyle::chained, 170, 5}, {{"A", "id", "B", FieldKind::id_label},
                                              {"", "enable Highrise support", "C", FieldKind::toggle},
                                              {"D", "max requests/second", "E", FieldKind::text},
                                              {"F", "highrise url", "G", FieldKind::text},
                                              {"", "publish order creation", "H", FieldKind::toggle},
                                              {"", "publish invoice generation", "I", FieldKind::toggle},
                                              {"", "publish state changes", "J", FieldKind::toggle},
                                              {"", "publish release date", "K", FieldKind::toggle},
                                              {"", "publish estimate shipping date", "L", FieldKind::toggle}});
    setSize(500, 275);
    // The table holds one row: that is the row edited.
    const auto result = admin_database().exec1("SELECT * FROM kelvane.highrisehq LIMIT 1", "");
    const auto row = result[0];
    // Only shown: save() neither reads the id back nor uses it to find the row.
    set_text("B", field_text(row["id"]));
    show_stored("E", "max_requests_per_second", row["max_requests_per_second"]);
    set_text("G", field_text(row["base_url"]));
    for (const auto& [id, column] : toggles)
        set_on(id, read_bool(row[column]));
}

void KVAdmin::AdminEditHighrise::save(std::uint64_t)
{
    // Every request carries the API token: an address it would travel to in the clear is not stored.
    // An empty one leaves the CRM unused.
    const std::string base_url = text("G");
    // The result of the check counts only for an address that is not empty, so clearing the field
    // can be saved. Returning here, before the transaction exists, leaves nothing to undo.
    if (const auto problem = KV::Highrise::crm_url_problem(base_url); !base_url.empty() && !problem.empty())
    {
        KV::show_message_box(KV::BoxIcon::warning, "Invalid URL!", juce::String::fromUTF8(problem.c_str()), this);
        return;
    }
    KV::DBT t(admin_database(), "save default values");
    ColumnValues values;
    // Written by hand so that it comes first, ahead of the rate and the address. That is why the
    // loop below skips "C": the column would otherwise be assigned twice in one UPDATE, which
    // PostgreSQL rejects.
    values.push_back({"enabled", bool_text(is_on("C"), BoolSpelling::bare_upper), "C"});
    // The sync turns this rate into its pause before each request: 10 a second would mean 100 ms.
    values.push_back({"max_requests_per_second", whole("E", span::positive_rate), "E"});
    // The same field that was checked above, escaped by the transaction that writes it.
    values.push_back({"base_url", quoted([&t](const std::string& s) { return t.esc(s); }, text("G")), "G"});
    for (const auto& [id, column] : toggles)
        if (std::string(id) != "C")
            values.push_back({column, bool_text(is_on(id), BoolSpelling::bare_upper), id});
    // The table holds one row, so the statement needs no WHERE.
    store_only_row(t, "highrisehq", values);
    // Recorded before the commit and in the same transaction, so the settings and the note of
    // their change are stored together.
    record_admin_change(t, "save highrise");
    t.commit();
}
