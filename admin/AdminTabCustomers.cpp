/*
 * Lists the customers, edits one of them, and copies postal addresses from the CRM into their
 * rows. For the copy, the button handler checks the CRM address, starts the worker, blocks until
 * it has ended, then reloads the list. The worker takes one customer at a time through pause,
 * download, parse and update, with free functions that need neither window nor connection for the
 * address, the pause and the SQL. The error count is what comes back from the worker, so it must
 * be read only after the wait. In the editor, short field ids tie the form, the loading and the
 * saving together.
 */
#include "AdminTabCustomers.h"

#include <algorithm>

#include "AdminStatements.h"
#include "HighriseRunner.h"
#include "KVDatabaseAccess.h"
#include "KVDialogs.h"
#include "KVDownload.h"
#include "KVLogging.h"
#include "KVUtilities.h"
#include "VtlException.h"
#include "VtlText.h"

// A plain integer without a lock is enough because the two threads take turns: the tab writes it
// before the worker starts and reads it after the worker has been waited for. Reading it while a
// sync runs would break that.
std::uint64_t KVAdmin::sync_error_count = 0;
// Static, so the place in the rotation belongs to the class and outlives a single tab object.
int KVAdmin::AdminTabCustomers::sort_counter = 0;

namespace
{
    using namespace KVAdmin;


    /// A part of the address: its whole text on one line, "" when the element is missing.
    std::string address_part(const juce::XmlElement& address, const char* name)
    {
        // getAllSubText also gathers text from nested elements, and line breaks inside a street
        // are folded so that the column holds one line.
        const auto* element = address.getChildByName(name);
        return element == nullptr ? std::string() : KV::to_single_line(element->getAllSubText().toStdString());
    }

    /// Sorts a list of names and logs each after `prefix`; adds the list's length to the error count.
    void log_names(std::vector<std::string>& names, const char* prefix)
    {
        if (names.empty())
            return;
        // Counts entries, not distinct names: two customers who share a name add 2.
        sync_error_count += names.size();
        // The names were gathered in the random order of the walk; sorting makes the log
        // searchable and two syncs comparable.
        std::sort(names.begin(), names.end());
        for (const auto& name : names)
            KV_LOG_ERROR << prefix << "\"" << name << "\"";
    }

    /// The most downloads and the most invalid files a sync tolerates before it stops.
    constexpr std::size_t most_failures = 10;
}

// Address sync: the parts without a window

std::optional<KVAdmin::CompanyAddress> KVAdmin::read_company_address(const juce::XmlElement& company)
{
    // Each step hands a null on to the next, so a record that lacks one of the levels falls
    // through to the single test below. The name of the document element itself is not checked.
    const auto* contact = company.getChildByName("contact-data");
    const auto* addresses = contact != nullptr ? contact->getChildByName("addresses") : nullptr;
    const auto* address = addresses != nullptr ? addresses->getChildByName("address") : nullptr;
    // "No address" is kept apart from "an address with empty parts": the first leaves the
    // customer's row alone, the second overwrites its columns with empty text.
    if (address == nullptr)
        return std::nullopt;
    // Filled by position, so the order must be that of the struct: street, city, state, country,
    // zip. All five are strings, and a swap would compile without a word.
    return CompanyAddress{address_part(*address, "street"), address_part(*address, "city"),
                          address_part(*address, "state"), address_part(*address, "country"),
                          address_part(*address, "zip")};
}

int KVAdmin::sync_pause_ms(std::int64_t rate)
{
    // Must come before the division: a rate of 0 would divide by zero, and a negative one would
    // give a negative pause.
    if (rate <= 0)
        rate = default_requests_per_second;
    // Integer division drops the fraction: 30 requests a second give 33 ms. With the rate at least
    // 1 the result lies between 0 and 1000, so the cast to int loses nothing.
    return static_cast<int>(1000 / rate);
}

std::string KVAdmin::build_address_update(const Escape& escape, const CompanyAddress& address, std::uint64_t id)
{
    // The quotes stand in the text here, so `escape` must only escape and not add its own. A
    // missing part arrives as "" and is written as '', replacing what the column held. State goes
    // to province and zip to postal_code. The timestamp is set in the same statement, so it cannot
    // change without the address.
    return "UPDATE kelvane.customers SET highrise_sync_timestamp=NOW(), street='" + escape(address.street)
           + "', city='" + escape(address.city) + "', province='" + escape(address.state) + "', postal_code='"
           + escape(address.zip) + "', country='" + escape(address.country) + "' WHERE id=" + KV::id_or_null(id);
}

// Customers tab

KVAdmin::AdminTabCustomers::AdminTabCustomers() : AdminTabBase("customers")
{
    // The headings stand in the order of the columns in list_statement(); a column added to one
    // has to be added to the other at the same place.
    add_columns({{"ID", 10},
                 {"Name", 50},
                 {"Comment", 50},
                 {"PST Exempt", 30},
                 {"Shipping ID", 30},
                 {"Shipping Name", 30},
                 {"Credit Terms ID", 30},
                 {"Credit Terms Name", 30},
                 {"HR ID", 30},
                 {"HR Sync", 30},
                 {"Street", 30},
                 {"City", 30},
                 {"Province", 30},
                 {"Postal Code", 30},
                 {"Country", 30},
                 {"Discount", 30},
                 {"Adjust 5/8 PW Stain", 30},
                 {"Adjust 5/8 PW Paint", 30}});
    show_as_percent({"discount"});
    show_extra_button("Sync from HighriseHQ", false);
    set_delete({DeleteKind::guarded, DeleteRule::first_row, "customers", "customer",
                "(Does this customer have orders in the database?)", "", "KVAdmin::AdminTabCustomers::delete_id"});
}

const std::string& KVAdmin::AdminTabCustomers::list_statement()
{
    // The outer joins keep customers that have no shipping type or credit terms; an inner join
    // would drop them from the list. The first 19 characters of the timestamp are, in ISO style,
    // "YYYY-MM-DD HH:MM:SS", without fraction and zone.
    static const std::string sql =
        "SELECT customers.id, customers.name, customer_comment, CASE WHEN pst_exempt THEN 'true' ELSE '' END AS "
        "pst_exempt, shipping_id, ship.name AS ship_name, credit_terms_id, credit.name AS credit_name, highrise_id, "
        "SUBSTRING(highrise_sync_timestamp::TEXT FROM 1 FOR 19), street, city, province, postal_code, country, "
        "discount, adjustment_5_8_plywood_stain, adjustment_5_8_plywood_paint FROM kelvane.customers LEFT OUTER "
        "JOIN kelvane.shipping_types AS ship\tON shipping_id=ship.id LEFT OUTER JOIN kelvane.credit_terms   AS "
        "credit\tON credit_terms_id=credit.id";
    return sql;
}

const std::vector<KVAdmin::SortEntry>& KVAdmin::AdminTabCustomers::sort_order()
{
    // The first part of each entry is the ORDER BY text, the second names the order for the user.
    // A bare "name" means the customer's name, since PostgreSQL looks among the output columns
    // first, and there the joined names are called ship_name and credit_name. The PST order is
    // descending because 'true' sorts after '', which puts the exempt customers on top.
    static const std::vector<SortEntry> entries = {{"name", "name"},
                                                   {"customer_comment, name NULLS LAST", "comment"},
                                                   {"pst_exempt DESC, name", "PST exemption"},
                                                   {"ship_name, name", "shipping name"},
                                                   {"credit_name, name", "credit terms"},
                                                   {"highrise_sync_timestamp, name", "sync timestamp"},
                                                   {"discount DESC, name", "discount"}};
    return entries;
}

void KVAdmin::AdminTabCustomers::reload()
{
    reload_rotating(list_statement(), sort_order(), sort_counter);
    // Once a token is set the sync stays offered for the rest of the run.
    if (!KV::Highrise::get_highrise_api_token().empty())
        get_extra_button().setEnabled(true);
}

std::unique_ptr<KVAdmin::AdminEditBase> KVAdmin::AdminTabCustomers::create_editor(int row, std::uint64_t db_id)
{
    return std::make_unique<AdminEditCustomers>(row, db_id);
}

void KVAdmin::AdminTabCustomers::extra_button_clicked()
{
    // The runner would refuse every request to such an address one by one; the user hears it once.
    const auto settings = admin_database().exec("SELECT base_url FROM kelvane.highrisehq LIMIT 1", "");
    // A settings table without a row is treated like an empty address, so the check below decides
    // about both.
    const std::string base_url = settings.empty() ? std::string() : field_text(settings[0][0]);
    if (const auto problem = KV::Highrise::crm_url_problem(base_url); !problem.empty())
    {
        KV_LOG_ERROR << "HighriseHQ sync not started: " << problem;
        KV::show_message_box_async(KV::BoxIcon::warning, "HighriseHQ Sync Errors!",
                                   juce::String::fromUTF8(problem.c_str()), this);
        return;
    }
    // Needed here although run() resets it too: run() reads the settings first, and if that
    // throws, the count of the sync before would be reported again.
    sync_error_count = 0;
    SyncFromHighriseHQ sync;
    // Keeps the message loop going until the worker ends or the user cancels. Which of the two it
    // was does not matter here, since rows may have been updated in both cases and the list is
    // reloaded anyway.
    sync.runThread(juce::Thread::Priority::normal);
    // After Cancel the worker finishes the customer under way; it is waited for, however long that takes.
    sync.waitForThreadToExit(-1);
    // triggerClick only posts the click, so the reload runs after this method has returned to the
    // message loop.
    get_reload_button().triggerClick();
    if (sync_error_count != 0)
    {
        KV::show_message_box_async(
            KV::BoxIcon::warning, "HighriseHQ Sync Errors!",
            "While the task did complete, several of the HighriseHQ customer records failed to sync.  Number of "
            "errors detected: "
                + juce::String(std::to_string(sync_error_count)) + ".\r\n\r\nPlease see the log file "
                + juce::String(KV::get_log_filename()) + " for the full list of errors and warnings.",
            this);
    }
}

// Customer editor

KVAdmin::AdminEditCustomers::AdminEditCustomers(int, std::uint64_t db_id)
{
    // The third entry of a row is the id by which load_row(), set_on() and save() reach the field;
    // changing one here means changing it in all of them. The check box has no caption field,
    // hence its empty first id.
    build_form({FormStyle::chained, 250, 5},
               {{"A", "id", "B", FieldKind::id_label},
                {"C", "name", "D", FieldKind::text},
                {"E", "comment", "F", FieldKind::multi_line, 60},
                {"", "pst exempt", "G", FieldKind::toggle},
                {"I", "shipping id", "J", FieldKind::text},
                {"K", "credit terms id", "L", FieldKind::text},
                {"M", "highrise id", "N", FieldKind::text},
                {"O", "street", "P", FieldKind::text},
                {"Q", "city", "R", FieldKind::text},
                {"S", "province", "T", FieldKind::text},
                {"U", "postal code", "V", FieldKind::text},
                {"W", "country", "X", FieldKind::text},
                {"Y", "discount (%)", "Z", FieldKind::text},
                {"AA", "cost adjustment for 5/8\" PW stain", "AB", FieldKind::text},
                {"AC", "cost adjustment for 5/8\" PW paint", "AD", FieldKind::text}});
    setSize(600, 450);
    // The discount is stored as the fraction kv works with, and typed and shown as the percent its
    // caption asks for.
    load_row("SELECT * FROM kelvane.customers WHERE id=", db_id,
             {{"B", "id"},
              {"D", "name"},
              {"F", "customer_comment"},
              {"J", "shipping_id"},
              {"L", "credit_terms_id"},
              {"N", "highrise_id"},
              {"P", "street"},
              {"R", "city"},
              {"T", "province"},
              {"V", "postal_code"},
              {"X", "country"},
              {"Z", "discount"},
              {"AB", "adjustment_5_8_plywood_stain"},
              {"AD", "adjustment_5_8_plywood_paint"}},
             {"Z"});
    // The check box is not among the fields load_row() fills, so its state is read by a query of
    // its own. For a new customer (id 0) there is no row to read.
    if (db_id != 0)
        set_on("G", read_bool(admin_database().exec1("SELECT pst_exempt FROM kelvane.customers WHERE id="
                                                          + KV::id_or_null(db_id),
                                                      "")[0][0]));
}

void KVAdmin::AdminEditCustomers::save(std::uint64_t db_id)
{
    // The customer's row and the record of the change go through this one transaction, so a single
    // commit stores both.
    KV::DBT t(admin_database(), "save customer");
    const auto esc = escape_for(t);
    // The result goes into the statement as it is, while the other text fields pass through
    // quoted(); it therefore has to be ready for SQL already.
    const auto name = picked_name(t, "D", "customers", db_id);
    const ColumnValues values = {{"name", name, "D"},
                                 {"customer_comment", quoted(esc, text("F")), "F"},
                                 {"pst_exempt", bool_text(is_on("G"), BoolSpelling::bare_upper), "G"},
                                 {"shipping_id", id_of("J", false), "J"},
                                 {"credit_terms_id", id_of("L", false), "L"},
                                 {"highrise_id", whole("N", span::crm_id, "NULL"), "N"},
                                 {"street", quoted(esc, text("P")), "P"},
                                 {"city", quoted(esc, text("R")), "R"},
                                 {"province", quoted(esc, text("T")), "T"},
                                 {"postal_code", quoted(esc, text("V")), "V"},
                                 {"country", quoted(esc, text("X")), "X"},
                                 {"discount", percent("Z", span::percent_of_goods, true), "Z"},
                                 {"adjustment_5_8_plywood_stain", amount("AB", span::adjustment), "AB"},
                                 {"adjustment_5_8_plywood_paint", amount("AD", span::adjustment), "AD"}};
    if (db_id == 0)
    {
        // Only the values are joined, with a comma before each but the first, so they meet the
        // column names below purely by position. The order of `values` must stay that of the
        // INSERT's column list.
        std::string list;
        for (const auto& v : values)
            list += (list.empty() ? "" : ",") + v.value;
        t.exec("INSERT INTO kelvane.customers (name, customer_comment, pst_exempt, shipping_id, credit_terms_id, "
               "highrise_id, street, city, province, postal_code, country, discount, adjustment_5_8_plywood_stain, "
               "adjustment_5_8_plywood_paint ) VALUES ("
                   + list + ")",
               "");
    }
    else
        store_row(t, "customers", values, db_id);
    record_admin_change(t, "save customer " + name);
    t.commit();
}

// Address sync

KVAdmin::SyncFromHighriseHQ::SyncFromHighriseHQ()
    // The worker is never killed: a Cancel waits for it to finish the customer under way.
    : juce::ThreadWithProgressWindow("Sync From HighriseHQ", true, true, -1)
{
    setStatusMessage("Connecting to HighriseHQ...");
    setProgress(0.0);
}

KVAdmin::SyncFromHighriseHQ::~SyncFromHighriseHQ()
{
    // Before this object's run goes away.
    stopThread(-1);
}

// Each failing customer lands in exactly one of four lists, because every branch that adds a name
// leaves the loop or goes on to the next customer. The lists are logged and counted after the
// loop. The catch blocks cover the whole body, since a worker thread has no caller to receive an
// exception.
void KVAdmin::SyncFromHighriseHQ::run()
{
    try
    {
        auto& db = admin_database();
        const auto settings = db.exec1("SELECT base_url, max_requests_per_second from kelvane.highrisehq", "");
        const std::string base_url = field_text(settings[0][0]);
        // A NULL rate takes the default silently. A stored 0 or less is kept in `rate`, so that
        // the warning below can name it, while sync_pause_ms() turns it into the default pause:
        // both end at 40 ms.
        const std::int64_t rate =
            settings[0][1].is_null() ? default_requests_per_second : settings[0][1].as<std::int64_t>();
        const int pause = sync_pause_ms(rate);
        if (rate <= 0)
            KV_LOG_WARNING << "HighriseHQ sync: max_requests_per_second is " << rate << ", which the CRM cannot "
                           << "allow; pausing " << pause << " ms before each request as for "
                           << default_requests_per_second << " requests per second";

        // The whole result is in memory before the loop starts, so the updates made on the way do
        // not disturb the walk. The random order means that a sync cut short reaches a different
        // set of customers each time.
        const auto customers = db.exec("SELECT * FROM kelvane.customers ORDER BY RANDOM()", "");
        const auto total = customers.size();

        sync_error_count = 0;
        std::vector<std::string> failed_downloads;
        std::vector<std::string> invalid_files;
        std::vector<std::string> no_address;
        std::vector<std::string> no_id;
        std::size_t processed = 0;

        for (const auto& row : customers)
        {
            // Leaves the loop, not the method, so the problems found before a Cancel are still
            // logged and counted.
            if (threadShouldExit())
                break;
            // Counted before any check, so skipped customers move the progress too and the last
            // one reads total / total.
            ++processed;

            const auto& highrise_field = row["highrise_id"];
            // NULL becomes 0, which lets the one test below catch missing, zero and negative ids.
            const std::int64_t highrise_id = highrise_field.is_null() ? 0 : highrise_field.as<std::int64_t>();
            if (highrise_id <= 0)
            {
                const std::string name = row["name"].is_null() ? std::string("<unknown>") : row["name"].c_str();
                KV_LOG_WARNING << "cannot sync customer \"" << name << "\" since they don't have a High-Rise ID";
                // Logged as a warning here, yet log_names() adds it to the error count at the end.
                no_id.push_back(name);
                continue;
            }

            // Placed after the id check, so only customers that lead to a request cost time: 500
            // of them at 40 ms wait 20 seconds in all, besides the requests themselves.
            juce::Thread::sleep(pause);

            // Unique, the user's own, and removed whatever becomes of the request.
            KV::PrivateTempFile reply(".xml");
            // The customer's own key, for the WHERE of the update; the CRM's id is used only in
            // the request.
            const auto id = row["id"].as<std::uint64_t>();
            const std::string name = field_text(row["name"]);
            // No slash is added, so the stored address has to end in one. An id of 42 appends
            // "companies/42.xml".
            const std::string url = base_url + "companies/" + highrise_field.c_str() + ".xml";

            // The 50th of 200 customers gives 0.25, logged as 25.0%. `total` cannot be 0 inside
            // the loop.
            const double progress = std::min(1.0, static_cast<double>(processed) / static_cast<double>(total));
            const std::string status = name + "\r\n" + std::to_string(processed) + " / " + std::to_string(total);
            KV_LOG_TRACE << Vtl::toString(progress * 100.0, 1) << "%: " << KV::to_single_line(status);
            setProgress(progress);
            setStatusMessage(juce::String::fromUTF8(status.c_str()));

            const auto rc = KV::Highrise::download_from_highrise(url, reply.path());
            if (rc != 0)
            {
                KV_LOG_ERROR << "rc=" << rc << " while trying to retrieve " << url << " for " << name << ": "
                             << reply.path();
                failed_downloads.push_back(name);
                // Tested after the name was added, so ten failures are tolerated and the eleventh
                // stops the sync. They are counted over the whole sync, not in a row, and apart
                // from the invalid files.
                if (failed_downloads.size() > most_failures)
                {
                    KV_LOG_ERROR << "stopping sync with HighriseHQ due to the number of CURL errors; failed to "
                                    "retrieve customer information from \""
                                 << url << "\"";
                    break;
                }
                continue;
            }

            // parse() returns null for an empty file as well as for malformed XML, so both are
            // handled as one case.
            const auto document = juce::XmlDocument::parse(juce::File(reply.path()));
            if (document == nullptr)
            {
                KV_LOG_ERROR << "empty or invalid XML file in " << url << " for " << name << ": " << reply.path();
                invalid_files.push_back(name);
                if (invalid_files.size() > most_failures)
                {
                    KV_LOG_ERROR << "stopping sync with HighriseHQ due to the number of empty or invalid XML files";
                    break;
                }
                continue;
            }

            const auto address = read_company_address(*document);
            if (!address)
            {
                KV_LOG_ERROR << "failed to find a contact or address node while trying to retrieve " << url << " for "
                             << name << ": " << reply.path();
                // No limit applies here: the CRM answered with readable XML, and only this record
                // lacks an address. The row keeps its old address and timestamp.
                no_address.push_back(name);
                continue;
            }

            // Reached only when every step before has succeeded, so the timestamp tells when an
            // address was last copied. The text is escaped by the same connection that runs the
            // statement.
            db.exec(build_address_update([&db](const std::string& text) { return db.esc(text); }, *address, id), "");
        }

        // Reached after a full walk, a Cancel and an early stop alike; the error count is raised
        // only in these four calls.
        log_names(failed_downloads, "HighriseHQ sync: failed to read: ");
        log_names(invalid_files, "HighriseHQ sync: empty or invalid XML file for ");
        log_names(no_address, "HighriseHQ sync: no contact or address node found in XML file for ");
        log_names(no_id, "HighriseHQ sync: no High-Rise ID found for customer ");
    }
    catch (const Vtl::Exception& e)
    {
        KV_LOG_ERROR << e.describe();
    }
    catch (const pqxx::pqxx_exception& e)
    {
        // This handler has to stand before the one for std::exception: pqxx's failures derive from
        // that as well and would be caught there first.
        KV_LOG_ERROR << Vtl::Exception("KVAdmin::SyncFromHighriseHQ::run", __FILE__, __LINE__, e).describe();
    }
    catch (const std::exception& e)
    {
        KV_LOG_ERROR << Vtl::Exception("KVAdmin::SyncFromHighriseHQ::run", __FILE__, __LINE__, e).describe();
    }
    catch (...)
    {
        KV_LOG_ERROR << Vtl::Exception("KVAdmin::SyncFromHighriseHQ::run", __FILE__, __LINE__, "unknown exception")
                            .describe();
    }
}
