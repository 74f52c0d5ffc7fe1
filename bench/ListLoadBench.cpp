// Loading 100,000 orders into the order list against reading the same rows of kelvane.list_all_orders
// with the same statements (the highest id, the count and the batches of 5, 10, 20, 40 and then 50 rows)
// and nothing else, on a sample database of the run's own. "Load" is a real list component: its
// worker's connection, the rows built from the lookup caches, every batch handed to the message
// thread and appended there. Prints the median of KV_BENCH_ROUNDS rounds (default 3) of each and the
// ratio round by round. The goal is a ratio of at most 1.5.
//
//     scripts/testdb.sh start /tmp/db.env && . /tmp/db.env && build/bench/list_load_bench
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "KVUtilities.h"
#include "ListComponent.h"
#include "ListLoadProgress.h"
#include "SampleDatabase.h"

namespace
{
    constexpr int order_count = 100000;

    // Orders as the shop's look: every status, customers, woods, finishes and profiles of the sample
    // data, station dates in the past, some with mouldings, comments and special instructions.
    const char* const orders_sql = R"SQL(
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

    class NoDocuments : public KV::ListDocuments
    {
    public:
        std::set<std::uint64_t> get_open_order_ids() override { return {}; }
        bool is_order_open(std::uint64_t) override { return false; }
        void open_order(std::uint64_t, juce::Colour) override {}
    };

    /// The list's statements on a connection of their own, each result's ids read to find the next
    /// batch; nothing is built. The number of rows read.
    std::size_t read_rows_alone(const std::string& database)
    {
        KV::DatabaseAccess db(database, "list statements alone");
        const auto highest = db.exec("SELECT id FROM kelvane.orders ORDER BY id DESC LIMIT 1", "");
        std::uint64_t next_id = highest[0]["id"].as<std::uint64_t>() + 1;
        db.exec1("SELECT COUNT(*) AS count FROM kelvane.orders", "");
        std::size_t rows = 0;
        int batch = KV::first_list_batch_size;
        for (;;)
        {
            const auto result = db.exec("SELECT * FROM kelvane.list_all_orders WHERE id < " + KV::id_or_null(next_id)
                                            + " ORDER BY id DESC LIMIT " + std::to_string(batch),
                                        "");
            if (result.empty())
                break;
            batch = KV::next_list_batch_size(batch);
            const auto id = result.column_number("id");
            for (const auto& row : result)
                next_id = std::min(next_id, row[id].as<std::uint64_t>());
            rows += result.size();
        }
        return rows;
    }

    /// A list component loading every order until its rows are all shown on the message thread.
    std::size_t load_list(const std::string& database)
    {
        NoDocuments documents;
        std::atomic<bool> searched{false};
        KV::ListComponent list(documents, [&](KV::ListSearchHost&) { searched = true; }, database);
        while (!searched || list.get_displayed_rows().size() < static_cast<std::size_t>(order_count))
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return list.get_displayed_rows().size();
    }

    using KVBench::median;
}

int main()
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI framework;

    const KVTest::Cluster cluster = KVBench::cluster_from_environment("list_load_bench");
    const std::string database = "kvbench_list_" + std::to_string(::getpid());
    const auto home = KVBench::make_run_home(database);

    // Every statement and row is logged as in the program: to kv.log in the run's own temporary folder
    // and to the console, whose stream (the standard error stream) is thrown away.
    ::setenv("TMPDIR", home.getFullPathName().toRawUTF8(), 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    const int saved_stderr = ::dup(STDERR_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    if (!KV::initialize_logging("KV"))
    {
        ::dup2(saved_stderr, STDERR_FILENO);
        std::cerr << "list_load_bench: cannot write the log file in " << home.getFullPathName() << "\n";
        return 1;
    }

    int rc = 0;
    std::unique_ptr<KV::DatabaseAccess> db;
    try
    {
        KVTest::drop_database(cluster, database);
        KVTest::create_sample_database(cluster, database, KV_DB_FOLDER);
        {
            pqxx::connection c(KVTest::conninfo_for(cluster, database));
            pqxx::work w(c);
            w.exec(orders_sql);
            w.commit();
        }

        const juce::TemporaryFile settings;
        KVBench::use_settings(settings.getFile(), cluster);
        KV::config->set_int(KV::key::ListLimitLoad, 100);
        db = std::make_unique<KV::DatabaseAccess>(database, "list load benchmark");
        KV::database_access = db.get();
        db->load_all_lookup_tables();

        const char* rounds_text = std::getenv("KV_BENCH_ROUNDS");
        const int rounds = rounds_text != nullptr ? std::max(1, std::atoi(rounds_text)) : 3;
        // The first read of freshly written rows also marks them on disk; neither side should pay for it.
        read_rows_alone(database);
        using Clock = std::chrono::steady_clock;
        std::vector<double> loads, alone, ratios;
        for (int i = 0; i < rounds; ++i)
        {
            const auto t0 = Clock::now();
            const auto shown = load_list(database);
            const auto t1 = Clock::now();
            const auto read = read_rows_alone(database);
            const auto t2 = Clock::now();
            if (shown != static_cast<std::size_t>(order_count) || read != static_cast<std::size_t>(order_count))
                throw std::runtime_error("expected " + std::to_string(order_count) + " rows, the list showed "
                                         + std::to_string(shown) + " and the statements read " + std::to_string(read));
            loads.push_back(std::chrono::duration<double>(t1 - t0).count());
            alone.push_back(std::chrono::duration<double>(t2 - t1).count());
            ratios.push_back(loads.back() / alone.back());
            std::printf("round %d: list load %.2f s, its statements alone %.2f s, ratio %.2f\n", i + 1, loads.back(),
                        alone.back(), ratios.back());
        }
        std::printf("%d orders over %d rounds: list load median %.2f s, its statements alone median %.2f s; ratio "
                    "median %.2f (%.2f to %.2f)\n",
                    order_count, rounds, median(loads), median(alone), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
    catch (const std::exception& e)
    {
        std::cout << "list_load_bench: " << e.what() << "\n";
        rc = 1;
    }

    KV::database_access = nullptr;
    KV::failure_history_writer = nullptr;
    db.reset();
    KV::clear_lookup_caches();
    KV::config.reset();
    KVTest::drop_database(cluster, database);
    home.deleteRecursively();
    KV::flush_log();
    std::fflush(stderr);
    ::dup2(saved_stderr, STDERR_FILENO);
    return rc;
}
