#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "ListDocuments.h"
#include "SampleDatabase.h"

// What the order-list benchmarks share: a sample database of the run's own holding 100,000 orders as
// the shop's look, the settings and the program-wide connection over it with the lookup caches
// filled, and a log written as in the program to a folder of the run's own.
namespace KVBench
{
    inline constexpr int list_order_count = 100000;

    /// Orders as the shop's look: every status, customers, woods, finishes and profiles of the sample
    /// data, station dates in the past, some with mouldings, comments and special instructions.
    inline const char* const list_orders_sql = R"SQL(
SET search_path = kelvane, pg_catalog;
INSERT INTO orders (purchase_order, ship_to, status, status_comment, comments, special_instructions,
                    customers_id, wood_types_id, finish_types_id, finish_details_id, frame_profiles_id,
                    panel_profiles_id, outside_profiles_id, normal_moulding_id, use_mdf_panels, lock_username,
                    estimated_ship_date, actual_ship_date, breakout_start_date, machine_start_date,
                    assembly_start_date, widebelt_start_date, handsand_start_date, custom_start_date,
                    spray_start_date, in_shipping_area_start_date, ready_to_ship_start_date, created, last_updated)
SELECT 'PO-' || g, 'Site ' || (g % 97),
       (ENUM_RANGE(NULL::status_type))[1 + g % array_length(ENUM_RANGE(NULL::status_type), 1)],
       CASE WHEN g % 5 = 0 THEN 'waiting for  glass' END,
       CASE WHEN g % 3 = 0 THEN E'two\nlines of comment' END,
       CASE WHEN g % 7 = 0 THEN 'fragile' END,
       c.ids[1 + g % array_length(c.ids, 1)], w.ids[1 + g % array_length(w.ids, 1)],
       f.ids[1 + g % array_length(f.ids, 1)], d.ids[1 + g % array_length(d.ids, 1)],
       p.ids[1 + g % array_length(p.ids, 1)], p.ids[1 + (g + 1) % array_length(p.ids, 1)],
       p.ids[1 + (g + 2) % array_length(p.ids, 1)],
       CASE WHEN g % 4 = 0 THEN m.ids[1 + g % array_length(m.ids, 1)] END,
       g % 6 = 0, CASE WHEN g % 50 = 0 THEN 'ann@office' END,
       current_date + (g % 40) - 20, CASE WHEN g % 9 = 0 THEN current_date - (g % 300) END,
       current_date - (g % 30), current_date - (g % 29), current_date - (g % 28), current_date - (g % 27),
       current_date - (g % 26), current_date - (g % 25), current_date - (g % 24), current_date - (g % 23),
       current_date - (g % 22),
       now() - make_interval(days => (100000 - g) / 30), now() - make_interval(days => (100000 - g) / 40)
  FROM generate_series(1, 100000) g,
       (SELECT array_agg(id) AS ids FROM customers) c, (SELECT array_agg(id) AS ids FROM wood_types) w,
       (SELECT array_agg(id) AS ids FROM finish_types) f, (SELECT array_agg(id) AS ids FROM finish_details) d,
       (SELECT array_agg(id) AS ids FROM profiles) p, (SELECT array_agg(id) AS ids FROM moulding) m;
ANALYZE orders;
)SQL";

    /// A main window with no documents open.
    class NoDocuments : public KV::ListDocuments
    {
    public:
        std::set<std::uint64_t> get_open_order_ids() override { return {}; }
        bool is_order_open(std::uint64_t) override { return false; }
        void open_order(std::uint64_t, juce::Colour) override {}
    };

    /// One run of an order-list benchmark, from the cluster of the environment (a missing one ends the
    /// program with a hint naming `program`): while it lives, the run's database with the orders, the
    /// settings over it (no load limit), KV::database_access and the lookup caches, and the log in the
    /// run's folder (its console copy thrown away). Everything goes when it ends.
    class ListBenchRun
    {
    public:
        explicit ListBenchRun(const char* program)
            : cluster(cluster_from_environment(program)),
              database(std::string("kvbench_list_") + std::to_string(::getpid())),
              home(make_run_home(database))
        {
            try
            {
                start();
            }
            catch (...)
            {
                finish();
                throw;
            }
        }

        ~ListBenchRun() { finish(); }

        ListBenchRun(const ListBenchRun&) = delete;
        ListBenchRun& operator=(const ListBenchRun&) = delete;

        const KVTest::Cluster cluster;
        const std::string database;

    private:
        void start()
        {
            ::setenv("TMPDIR", home.getFullPathName().toRawUTF8(), 1);
            const int quiet = ::open("/dev/null", O_WRONLY);
            saved_stderr = ::dup(STDERR_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::close(quiet);
            if (!KV::initialize_logging("KV"))
                throw std::runtime_error("cannot write the log file in " + home.getFullPathName().toStdString());

            KVTest::drop_database(cluster, database);
            KVTest::create_sample_database(cluster, database, KV_DB_FOLDER);
            {
                pqxx::connection c(KVTest::conninfo_for(cluster, database));
                pqxx::work w(c);
                w.exec(list_orders_sql);
                w.commit();
            }
            KVBench::use_settings(settings.getFile(), cluster);
            KV::config->set_int(KV::key::ListLimitLoad, 100);
            db = std::make_unique<KV::DatabaseAccess>(database, "list benchmark");
            KV::database_access = db.get();
            db->load_all_lookup_tables();
        }

        void finish()
        {
            KV::database_access = nullptr;
            KV::failure_history_writer = nullptr;
            db.reset();
            KV::clear_lookup_caches();
            KV::config.reset();
            try
            {
                KVTest::drop_database(cluster, database);
            }
            catch (const std::exception& e)
            {
                std::cout << "cannot drop " << database << ": " << e.what() << "\n";
            }
            home.deleteRecursively();
            KV::flush_log();
            std::fflush(stderr);
            if (saved_stderr >= 0)
                ::dup2(saved_stderr, STDERR_FILENO);
            saved_stderr = -1;
        }

        const juce::File home;
        int saved_stderr = -1;
        const juce::TemporaryFile settings;
        std::unique_ptr<KV::DatabaseAccess> db;
    };
}
