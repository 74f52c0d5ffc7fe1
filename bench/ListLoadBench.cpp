// Loading 100,000 orders into the order list against reading the same rows of kelvane.list_all_orders
// with the same statements (the highest id, the count and the batches of 5, 10, 20, 40 and then 50 rows)
// and nothing else, on a sample database of the run's own. "Load" is a real list component: its
// worker's connection, the rows built from the lookup caches, every batch handed to the message
// thread and appended there. Prints the median of KV_BENCH_ROUNDS rounds (default 3) of each and the
// ratio round by round. The goal is a ratio of at most 1.5.
//
//     scripts/testdb.sh start /tmp/db.env && . /tmp/db.env && build/bench/list_load_bench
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
#include "KVDatabaseAccess.h"
#include "KVUtilities.h"
#include "ListBenchOrders.h"
#include "ListComponent.h"
#include "ListLoadProgress.h"

namespace
{
    constexpr int order_count = KVBench::list_order_count;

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
        KVBench::NoDocuments documents;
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

    int rc = 0;
    try
    {
        const KVBench::ListBenchRun run("list_load_bench");
        const auto& database = run.database;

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
    return rc;
}
