// The start-up's cache load against the SELECT statements it runs, over one connection to a database
// holding ten times the sample lookup data. Prints both times and their ratio: what building the
// records, the pictures (from a warm picture cache) and the weekends costs on top of the statements,
// first as two separate benchmarks, then the two in turn round by round (KV_BENCH_ROUNDS, 60).
//
//     scripts/testdb.sh start /tmp/db.env && . /tmp/db.env && build/bench/cache_load_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchSupport.h"
#include "KVConfig.h"
#include "KVDatabaseAccess.h"
#include "KVLogging.h"
#include "KVLookupCaches.h"
#include "CacheLoadStatements.h"
#include "SampleDatabase.h"

namespace
{
    // Nine more copies of every lookup row a name may repeat in, and of the cost, minimum and closed-day
    // rows that belong to them; the single-row tables and the enums stay as they are.
    const char* const multiply_sql = R"SQL(
SET search_path = kelvane, pg_catalog;
SET lc_monetary = 'C';
INSERT INTO credit_terms (name) SELECT name || ' ' || g FROM credit_terms, generate_series(2, 10) g;
INSERT INTO shipping_types (name, packaging_fee_percentage, packaging_fee_percentage_dtdb, packaging_fee_minimum)
  SELECT name || ' ' || g, packaging_fee_percentage, packaging_fee_percentage_dtdb, packaging_fee_minimum
    FROM shipping_types, generate_series(2, 10) g;
INSERT INTO customers (name, customer_comment, pst_exempt, shipping_id, credit_terms_id, street, city, province,
                       postal_code, country, discount, adjustment_5_8_plywood_stain, adjustment_5_8_plywood_paint)
  SELECT name || ' ' || g, customer_comment, pst_exempt, shipping_id, credit_terms_id, street, city, province,
         postal_code, country, discount, adjustment_5_8_plywood_stain, adjustment_5_8_plywood_paint
    FROM customers, generate_series(2, 10) g;
INSERT INTO wood_types (name) SELECT name || ' ' || g FROM wood_types, generate_series(2, 10) g;
INSERT INTO wood_costs (wood_types_id, customers_id, multiplier, flat_panel_surcharge, plywood_cost_5_2_mm,
                        plywood_cost_3_16, plywood_cost_1_4, plywood_cost_3_8, plywood_cost_1_2, plywood_cost_5_8,
                        plywood_cost_3_4, plywood_cost_1, plywood_cost_1_1_4)
  SELECT n.id, c.customers_id, c.multiplier, c.flat_panel_surcharge, c.plywood_cost_5_2_mm, c.plywood_cost_3_16,
         c.plywood_cost_1_4, c.plywood_cost_3_8, c.plywood_cost_1_2, c.plywood_cost_5_8, c.plywood_cost_3_4,
         c.plywood_cost_1, c.plywood_cost_1_1_4
    FROM wood_costs c JOIN wood_types o ON o.id = c.wood_types_id CROSS JOIN generate_series(2, 10) g
    JOIN wood_types n ON n.name = o.name || ' ' || g;
INSERT INTO finish_types (name, colour, fin_type, can_be_adjusted)
  SELECT name || ' ' || g, colour, fin_type, can_be_adjusted FROM finish_types, generate_series(2, 10) g;
INSERT INTO finish_types_costs (finish_types_id, customers_id, cost_per_sq_ft)
  SELECT n.id, c.customers_id, c.cost_per_sq_ft
    FROM finish_types_costs c JOIN finish_types o ON o.id = c.finish_types_id CROSS JOIN generate_series(2, 10) g
    JOIN finish_types n ON n.name = o.name || ' ' || g;
INSERT INTO finish_details (name) SELECT name || ' ' || g FROM finish_details, generate_series(2, 10) g;
INSERT INTO finish_details_costs (finish_details_id, customers_id, cost_per_sq_ft)
  SELECT n.id, c.customers_id, c.cost_per_sq_ft
    FROM finish_details_costs c JOIN finish_details o ON o.id = c.finish_details_id CROSS JOIN generate_series(2, 10) g
    JOIN finish_details n ON n.name = o.name || ' ' || g;
INSERT INTO door_shapes (name, idx, add_to_top_rail_mm, add_to_bottom_rail_mm)
  SELECT name || ' ' || g, idx, add_to_top_rail_mm, add_to_bottom_rail_mm FROM door_shapes, generate_series(2, 10) g;
INSERT INTO drawer_shapes (name, idx, has_rails, has_stiles, may_be_mdf)
  SELECT name || ' ' || g, idx, has_rails, has_stiles, may_be_mdf FROM drawer_shapes, generate_series(2, 10) g;
INSERT INTO moulding (name, onlay, cost) SELECT name || ' ' || g, onlay, cost FROM moulding, generate_series(2, 10) g;
INSERT INTO misc_categories (name) SELECT name || ' ' || g FROM misc_categories, generate_series(2, 10) g;
INSERT INTO misc_items (misc_categories_id, name, unit_price, unit_text, show_in_comment_box, count_in_schedule,
                        assembly_shifts, custom_shifts)
  SELECT misc_categories_id, name || ' ' || g, unit_price, unit_text, show_in_comment_box, count_in_schedule,
         assembly_shifts, custom_shifts
    FROM misc_items, generate_series(2, 10) g;
INSERT INTO named_costs (name, cost) SELECT name || ' ' || g, cost FROM named_costs, generate_series(2, 10) g;
INSERT INTO numbers (name, value) SELECT name || ' ' || g, value FROM numbers, generate_series(2, 10) g;
INSERT INTO html_text (name, content) SELECT name || ' ' || g, content FROM html_text, generate_series(2, 10) g;
INSERT INTO profiles (type, name, upcharge_per_sq_ft, restrict_rails_and_stiles, is_flat_panel, is_solid_panel,
                      is_raised_panel, is_mitre_frame, is_deep, is_mini, allow_multiple_panels,
                      requires_mitre_frame, is_grooved, related_mini_id, image, thumb_36, md5_image, md5_thumb_36)
  SELECT type, name || ' ' || g, upcharge_per_sq_ft, restrict_rails_and_stiles, is_flat_panel, is_solid_panel,
         is_raised_panel, is_mitre_frame, is_deep, is_mini, allow_multiple_panels, requires_mitre_frame, is_grooved,
         related_mini_id, image, thumb_36, md5_image, md5_thumb_36
    FROM profiles, generate_series(2, 10) g;
INSERT INTO shifts (description, units_of_work, start_time, end_time)
  SELECT description || ' ' || g, units_of_work, start_time, end_time FROM shifts, generate_series(2, 10) g;
INSERT INTO schedule_days (day_off, description)
  SELECT day_off + 1000 * (g - 1), description FROM schedule_days, generate_series(2, 10) g;
INSERT INTO employees (first_name, last_name)
  SELECT first_name, last_name || ' ' || g FROM employees, generate_series(2, 10) g;
INSERT INTO minimum_square_footage (customers_id, door_msf, drawer_msf, plywood_msf, bblock_msf, solid_msf)
  SELECT n.id, m.door_msf, m.drawer_msf, m.plywood_msf, m.bblock_msf, m.solid_msf
    FROM minimum_square_footage m JOIN customers o ON o.id = m.customers_id CROSS JOIN generate_series(2, 10) g
    JOIN customers n ON n.name = o.name || ' ' || g;
)SQL";

    // The benchmark library calls its functions with nothing but a State, so what they work on is
    // kept here and reached through the pointer below. The object itself lives in main, which
    // fills the members from top to bottom and takes them down again by hand.
    struct Setup
    {
        KVTest::Cluster cluster;
        std::string database;
        // Sole owner of the connection under test. Main resets it before dropping the database,
        // because PostgreSQL by default refuses to drop a database that still has sessions.
        std::unique_ptr<KV::DatabaseAccess> db;
    };

    // Null except between the assignment in main's try block and the clean-up at its end. The
    // functions below dereference it unchecked, so they may run only in that span.
    Setup* setup = nullptr;

    void BM_LoadAllLookupTables(benchmark::State& state)
    {
        // The library chooses the number of passes, repeating until the minimum time given at
        // registration has been measured.
        for (auto _ : state)
        {
            // kv starts with empty caches: emptying them is not part of its load.
            state.PauseTiming();
            KV::clear_lookup_caches();
            state.ResumeTiming();
            setup->db->load_all_lookup_tables();
        }
        // Read after the loop, so these are the sizes the last load left in the caches; clearing
        // the caches at the end of a pass would make both counters zero.
        state.counters["profiles"] = static_cast<double>(KV::profiles.size());
        state.counters["customers"] = static_cast<double>(KV::customers.size());
    }

    // The same statements, including the per-profile restriction query the loader sends, with their
    // results read but nothing built.
    std::size_t run_statements_alone()
    {
        // Counts the rows of all results, to give the callers a value that depends on the whole
        // work. Three profiles, one of them restricted to two values, add 3 + 2 = 5.
        std::size_t rows = 0;
        for (const char* sql : KVBench::section_statements)
        {
            const auto result = setup->db->exec(sql, "");
            rows += result.size();
            // Compares addresses, not text: `sql` is a copy of the array's own pointer, so this
            // holds for the first entry alone. Only that result has the columns read below. A
            // restriction that is an empty array is not NULL, so it still costs a query, which
            // adds no rows.
            if (sql == KVBench::section_statements[0])
                for (const auto& row : result)
                    if (!row["restrict_rails_and_stiles"].is_null())
                        rows += setup->db->exec(KVBench::restriction_statement + std::string(row["id"].c_str()), "")
                                    .size();
        }
        return rows;
    }

    void BM_SelectStatementsAlone(benchmark::State& state)
    {
        // DoNotOptimize makes the row count count as used, so that the compiler cannot treat the
        // call's result as dead.
        for (auto _ : state)
            benchmark::DoNotOptimize(run_statements_alone());
    }

    using KVBench::median;

    /// The load and its statements in turn, round by round, so that both see the same machine: the
    /// median, lowest and highest ratio of the rounds.
    void report_interleaved(int rounds)
    {
        using Clock = std::chrono::steady_clock;
        // Index i of the three vectors belongs to the same round. The caller must ask for at least
        // one round, since the medians and the lowest and highest ratio below need a non-empty
        // vector.
        std::vector<double> loads, statements, ratios;
        for (int i = 0; i < rounds; ++i)
        {
            // Cleared before the first clock reading, so that emptying the caches stays out of the
            // load's time here too.
            KV::clear_lookup_caches();
            const auto t0 = Clock::now();
            setup->db->load_all_lookup_tables();
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(run_statements_alone());
            const auto t2 = Clock::now();
            loads.push_back(std::chrono::duration<double>(t1 - t0).count());
            statements.push_back(std::chrono::duration<double>(t2 - t1).count());
            // Dividing within the round lets a slow spell that hits both halves cancel out. The
            // median of these ratios is not the ratio of the medians: loads of 30, 20 and 40 ms
            // against statements of 10, 10 and 40 ms give ratios 3, 2 and 1, so a median of 2,
            // while the medians 30 and 10 would give 3.
            ratios.push_back(loads.back() / statements.back());
        }
        std::printf("interleaved over %d rounds: cache load median %.1f ms, its SELECT statements alone median %.1f "
                    "ms; ratio round by round: median %.2f (%.2f to %.2f)\n",
                    rounds, median(loads) * 1e3, median(statements) * 1e3, median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }

    // These lines only register the functions, during static initialization and thus before main;
    // nothing runs until RunSpecifiedBenchmarks, when `setup` is set.
    BENCHMARK(BM_LoadAllLookupTables)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    BENCHMARK(BM_SelectStatementsAlone)->Unit(benchmark::kMillisecond)->MinTime(3.0);

    /// Keeps the console output and remembers each benchmark's real time per iteration.
    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        // OO_Tabular without the colour option puts the counters in columns of their own and keeps
        // colour codes out of the output.
        RatioReporter() : ConsoleReporter(OO_Tabular) {}

        void ReportRuns(const std::vector<Run>& runs) override
        {
            // The base class does the printing; without this call the results table would be
            // missing.
            ConsoleReporter::ReportRuns(runs);
            // With repetitions the library also reports aggregates such as the mean, which the run
            // type filters out; of the repetitions themselves the last one stays. The accumulated
            // time covers all iterations: 3.2 s over 40 of them is stored as 0.08 s.
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                    seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }

        // Keyed by the bare function name, without the suffix for the minimum time that the
        // printed name carries, so main can look the entries up by the plain names.
        std::map<std::string, double> seconds;
    };
}

int main(int argc, char** argv)
{
    // Takes the library's own flags, such as a filter, out of the argument list.
    benchmark::Initialize(&argc, argv);
    // Keeps JUCE set up for all of main; declared before the other locals, it is destroyed after
    // them.
    const juce::ScopedJuceInitialiser_GUI framework;

    Setup s;
    s.cluster = KVBench::cluster_from_environment("cache_load_bench");
    // The process id keeps runs at the same time apart, both in the cluster and in the temporary
    // folder, where the run's home gets the same name.
    s.database = "kvbench_cacheload_" + std::to_string(::getpid());

    // The picture cache of a per-run Kelvane folder, warmed by the first load as at a user's second start.
    const auto home = KVBench::make_run_home(s.database);

    // Every statement and row is logged as in the program: to the log file kv.log in the run's own
    // temporary folder and to the console, whose stream (the standard error stream) is thrown away; the
    // results go to the standard output.
    ::setenv("TMPDIR", home.getFullPathName().toRawUTF8(), 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    // Keeps a second descriptor for the real error stream, so that it can be put back after the
    // redirection.
    const int saved_stderr = ::dup(STDERR_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    if (!KV::initialize_logging("KV"))
    {
        ::dup2(saved_stderr, STDERR_FILENO);
        // Visible only because the error stream was restored just before.
        std::cerr << "cache_load_bench: cannot write the log file in " << home.getFullPathName() << "\n";
        return 1;
    }

    int rc = 0;
    try
    {
        // Process ids come round again, so a run that was killed may have left a database of this
        // name.
        KVTest::drop_database(s.cluster, s.database);
        KVTest::create_sample_database(s.cluster, s.database, KV_DB_FOLDER);
        {
            pqxx::connection c(KVTest::conninfo_for(s.cluster, s.database));
            pqxx::work w(c);
            // Parent rows are copied before the costs that join to them by name: a wood type Oak
            // gets Oak 2 to Oak 10, and its cost rows then find the new ids through those names.
            // Closed days move by 1000 to 9000 days instead. It fits a fresh sample database,
            // once.
            w.exec(multiply_sql);
            w.commit();
        }

        const juce::TemporaryFile settings;
        // Comes before the DatabaseAccess, whose constructor is given a database name but no host
        // or user.
        KVBench::use_settings(settings.getFile(), s.cluster);
        s.db = std::make_unique<KV::DatabaseAccess>(s.database, "cache load benchmark");
        // A plain pointer to what `s.db` owns, so it has to be cleared before that is reset.
        KV::database_access = s.db.get();
        setup = &s;

        s.db->load_all_lookup_tables();
        std::printf("lookup data: %zu profiles, %zu customers, %zu wood costs, %zu named costs, %zu closed days "
                    "and weekends\n",
                    KV::profiles.size(), KV::customers.size(), KV::wood_costs.size(), KV::named_costs.size(),
                    KV::days_off.size());

        RatioReporter reporter;
        // Both streams go to the standard output, as the error stream now leads to /dev/null.
        reporter.SetOutputStream(&std::cout);
        reporter.SetErrorStream(&std::cout);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // A filter on the command line can leave either benchmark out; the ratio is then skipped.
        // Times of 0.090 s and 0.060 s print as 1.50 (90.0 ms against 60.0 ms).
        const auto load = reporter.seconds.find("BM_LoadAllLookupTables");
        const auto statements = reporter.seconds.find("BM_SelectStatementsAlone");
        if (load != reporter.seconds.end() && statements != reporter.seconds.end() && statements->second > 0)
            std::printf("cache load / its SELECT statements alone: %.2f (%.1f ms against %.1f ms)\n",
                        load->second / statements->second, load->second * 1e3, statements->second * 1e3);
        // Unset means 60 rounds. Text that is no number becomes 0 in atoi and is raised to 1, the
        // least report_interleaved can work with.
        const char* rounds = std::getenv("KV_BENCH_ROUNDS");
        report_interleaved(rounds != nullptr ? std::max(1, std::atoi(rounds)) : 60);
    }
    catch (const std::exception& e)
    {
        std::cout << "cache_load_bench: " << e.what() << "\n";
        rc = 1;
    }

    // Reached after success and after a caught exception alike. The global pointers are cleared
    // before the object behind them goes, and the connection is closed before its database is
    // dropped.
    setup = nullptr;
    KV::database_access = nullptr;
    KV::failure_history_writer = nullptr;
    s.db.reset();
    KV::clear_lookup_caches();
    KV::config.reset();
    KVTest::drop_database(s.cluster, s.database);
    home.deleteRecursively();
    KV::flush_log();
    // What is still buffered must leave while the descriptor points to /dev/null; flushed after
    // the restore, it would appear on the console.
    std::fflush(stderr);
    ::dup2(saved_stderr, STDERR_FILENO);
    benchmark::Shutdown();
    return rc;
}
