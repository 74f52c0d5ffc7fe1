// Opening the production schedule over 2,000 orders in production against running its statements alone
// (the same DROP, CREATE, view SELECT, one INSERT per order with the texts made beforehand, and the
// sorted SELECT), on a sample database of the run's own. "Open" builds the schedule's component as the
// window does (temporary table, rows, columns). Prints the median of KV_BENCH_ROUNDS rounds (default 15)
// of each, interleaved, and their ratio. Needs a display (xvfb-run -a).
//
//     scripts/testdb.sh start /tmp/db.env && . /tmp/db.env && xvfb-run -a build/bench/prodsched_bench
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLookupCaches.h"
#include "ProdSchedComponent.h"
#include "ProdSchedRows.h"
#include "SampleDatabase.h"

namespace
{
    // The samples come in as seconds, so a median of 0.25 is returned as 250.
    double median_ms(const std::vector<double>& samples)
    {
        return KVBench::median(samples) * 1e3;
    }
}

// Seeds a database of its own, times the two lambdas `open` and `statements` in turn, prints one
// line and tears down again. The cleanup stands after the catch block, so a run that throws a
// std::exception still drops its database; it then returns 1 instead of 0.
int main()
{
    // Declared first and so destroyed last: JUCE has to be running before a component is built and
    // until the last one is gone.
    const juce::ScopedJuceInitialiser_GUI framework;
    const KVTest::Cluster cluster = KVBench::cluster_from_environment("prodsched_bench");
    const std::string database = "kvbench_prodsched_" + std::to_string(::getpid());
    const auto home = KVBench::make_run_home(database);
    const char* rounds_text = std::getenv("KV_BENCH_ROUNDS");
    // Unset, non-numeric, zero and negative values all give 15, since atoi returns 0 for text
    // without a leading number; "20x" counts as 20.
    const int rounds = rounds_text != nullptr && std::atoi(rounds_text) > 0 ? std::atoi(rounds_text) : 15;

    // The statements' log lines go where kv's console copy would go without a terminal.
    const int quiet = ::open("/dev/null", O_WRONLY);
    // Keeps the real standard output so that both the result line and the error path can put it
    // back. Standard error is not redirected.
    const int saved_stdout = ::dup(STDOUT_FILENO);
    ::dup2(quiet, STDOUT_FILENO);

    int rc = 0;
    std::unique_ptr<KV::DatabaseAccess> db;
    try
    {
        // The name ends in the process id, which the system can reuse, so a killed run may have
        // left a database of the same name.
        KVTest::drop_database(cluster, database);
        KVTest::create_sample_database(cluster, database, KV_DB_FOLDER);
        const juce::TemporaryFile settings;
        KVBench::use_settings(settings.getFile(), cluster);
        db = std::make_unique<KV::DatabaseAccess>(database, "production schedule benchmark");
        // A borrowed pointer: `db` keeps the ownership, and the pointer is cleared below before
        // `db` is released.
        KV::database_access = db.get();
        db->load_all_lookup_tables();

        // 2,000 orders spread over the production statuses, each with a customer, wood, finish, profiles,
        // a comment, stations planned a day apart and one door line.
        {
            KV::DBT t(*db, "bench orders");
            // PostgreSQL arrays start at 1, so 2 + i % 11 picks labels 2 to 12 and skips the first
            // status. The dates repeat every 20 orders: i = 25 gives i % 20 = 5, so that order
            // starts 5 days ago and ships 5 days from now.
            t.exec("INSERT INTO kelvane.orders (status, customers_id, wood_types_id, finish_types_id, "
                   "frame_profiles_id, panel_profiles_id, purchase_order, ship_to, comments, start_date, "
                   "breakout_start_date, breakout_work_units, machine_start_date, machine_work_units, "
                   "assembly_start_date, assembly_work_units, widebelt_start_date, widebelt_work_units, "
                   "handsand_start_date, handsand_work_units, custom_start_date, custom_work_units, "
                   "spray_start_date, spray_work_units, in_shipping_area_start_date, in_shipping_area_work_units, "
                   "ready_to_ship_start_date, estimated_ship_date) "
                   "SELECT (enum_range(NULL::kelvane.status_type))[2 + i % 11], "
                   "(SELECT min(id) FROM kelvane.customers), (SELECT min(id) FROM kelvane.wood_types), "
                   "(SELECT min(id) FROM kelvane.finish_types), "
                   "(SELECT min(id) FROM kelvane.profiles WHERE type='frame'), "
                   "(SELECT min(id) FROM kelvane.profiles WHERE type='panel'), "
                   "'PO ' || i, 'Ship to ' || (i % 37), 'Comment for order ' || i, "
                   "CURRENT_DATE - 10 + i % 20, CURRENT_DATE - 9 + i % 20, 2, CURRENT_DATE - 8 + i % 20, 2, "
                   "CURRENT_DATE - 7 + i % 20, 2, CURRENT_DATE - 6 + i % 20, 2, CURRENT_DATE - 5 + i % 20, 2, "
                   "CURRENT_DATE - 4 + i % 20, 1, CURRENT_DATE - 3 + i % 20, 1, CURRENT_DATE - 2 + i % 20, 1, "
                   "CURRENT_DATE - 1 + i % 20, CURRENT_DATE + i % 20 "
                   "FROM generate_series(1, 2000) i");
            // The inner INSERT hands its new ids to the outer one, so each door line gets its door
            // in the same statement.
            t.exec("WITH q AS (INSERT INTO kelvane.door_orders (orders_id, shapes_id) "
                   "SELECT id, (SELECT min(id) FROM kelvane.door_shapes) FROM kelvane.orders RETURNING id) "
                   "INSERT INTO kelvane.doors (door_orders_id, quantity, width_mm, height_mm) SELECT id, 4, 300, 600 FROM q");
            t.commit();
        }

        // The statements alone, with the INSERT texts made once beforehand.
        const auto now = static_cast<std::int64_t>(std::time(nullptr));
        // Values are built and escaped here, outside the timing, and `now` is read once, so every
        // round sends identical texts.
        std::vector<std::string> inserts;
        {
            db->exec(KV::drop_schedule_table_sql(), "");
            db->exec(KV::create_schedule_table_sql(), "");
            const auto esc = [&](const std::string& text) { return db->esc(text); };
            for (const auto& row : db->exec("SELECT * FROM kelvane.production_schedule", ""))
                inserts.push_back(KV::schedule_insert_sql(
                    KV::build_schedule_values(KV::read_schedule_view_row(row), now, KV::cached_schedule_profiles()), esc));
        }
        // Both sides must handle the same 2,000 rows for the ratio to mean anything, so any other
        // count ends the run.
        if (inserts.size() != 2000)
            throw std::runtime_error("the view holds " + std::to_string(inserts.size()) + " orders, not 2000");
        // One round is 2,004 exec calls: drop, create, view SELECT, 2,000 INSERTs and the sorted
        // SELECT. The table stays behind afterwards, which is why a round begins with the drop.
        const auto statements = [&] {
            db->exec(KV::drop_schedule_table_sql(), "");
            db->exec(KV::create_schedule_table_sql(), "");
            db->exec("SELECT * FROM kelvane.production_schedule", "");
            for (const auto& sql : inserts)
                db->exec(sql, "");
            db->exec(KV::select_schedule_table_sql(), "");
        };
        // The component is local, so its destruction is timed along with its construction and
        // layout.
        const auto open = [&] {
            KV::ProdSchedComponent component(*db, {}, "about");
            component.setSize(800, 560);
            if (component.get_rows().size() != 2000)
                throw std::runtime_error("the schedule shows the wrong number of orders");
        };

        // One untimed pass of each, so that first-use costs stay out of the samples.
        open();
        statements();
        std::vector<double> open_times, statement_times;
        // Alternating the two spreads any drift in the machine's or server's load over both
        // medians.
        for (int i = 0; i < rounds; ++i)
        {
            open_times.push_back(KVBench::seconds(open));
            statement_times.push_back(KVBench::seconds(statements));
        }
        const double open_ms = median_ms(open_times);
        const double statements_ms = median_ms(statement_times);
        char line[256];
        std::snprintf(line, sizeof line,
                      "production schedule over 2000 orders, median of %d rounds: open %.1f ms, statements alone "
                      "%.1f ms, ratio %.2f\n",
                      rounds, open_ms, statements_ms, open_ms / statements_ms);
        ::dup2(saved_stdout, STDOUT_FILENO);
        std::cout << line << std::flush;
    }
    catch (const std::exception& e)
    {
        ::dup2(saved_stdout, STDOUT_FILENO);
        std::cerr << "prodsched_bench: " << e.what() << "\n";
        rc = 1;
    }
    KV::database_access = nullptr;
    // The connection is closed before the database is dropped, because PostgreSQL by default
    // refuses to drop one that still has sessions.
    db.reset();
    KVTest::drop_database(cluster, database);
    home.deleteRecursively();
    // Released while `framework` still exists, rather than after main has returned.
    KV::config.reset();
    return rc;
}
