// One search keystroke's filter pass over 100,000 loaded orders against a plain substring scan of the
// same texts. The rows are loaded by a real list component from a sample database of the run's own;
// the pass is the list's own (ListFilter::find and the copies of the matched rows that go to the
// window, as the worker runs it, every row looked at: "only display recent orders" off). The plain scan
// looks for each term in each of the 40 cells of every row with std::string::find: no case folding,
// no negation, no copies. Prints, per search text, the median of KV_BENCH_ROUNDS rounds (default 21)
// of both and their ratio. The goal is a pass under 16 ms (one frame).
//
//     scripts/testdb.sh start /tmp/db.env && . /tmp/db.env && build/bench/list_search_bench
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
#include "ListBenchOrders.h"
#include "ListComponent.h"
#include "ListFilter.h"
#include "ListSearch.h"
#include "VtlText.h"

namespace
{
    using KVBench::median;
    using KVBench::seconds;

    /// Every order of the run's database as the list loads it.
    std::vector<KV::ListRow> load_rows(const std::string& database)
    {
        KVBench::NoDocuments documents;
        std::vector<KV::ListRow> rows;
        std::atomic<bool> loaded{false};
        {
            KV::ListComponent list(
                documents,
                [&](KV::ListSearchHost& host) {
                    rows = host.get_loaded_rows();
                    loaded = true;
                },
                database);
            while (!loaded)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        return rows;
    }

    /// The plain scan: the number of cells holding each word of `text`, summed over the rows.
    std::size_t plain_scan(const std::vector<KV::ListRow>& rows, const std::vector<std::string>& words)
    {
        std::size_t found = 0;
        for (const auto& row : rows)
            for (const auto& word : words)
                for (int column = 1; column <= KV::list_column_count; ++column)
                    if (row.cells[static_cast<std::size_t>(column)].find(word) != std::string::npos)
                        ++found;
        return found;
    }

    struct Search
    {
        const char* text;
        bool all;
        const char* what;
    };
}

int main()
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    const juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        const KVBench::ListBenchRun run("list_search_bench");
        const auto rows = load_rows(run.database);
        if (rows.size() != static_cast<std::size_t>(KVBench::list_order_count))
            throw std::runtime_error("expected " + std::to_string(KVBench::list_order_count) + " rows, loaded "
                                     + std::to_string(rows.size()));
        std::size_t bytes = 0;
        for (const auto& row : rows)
            for (std::size_t column = 1; column < KV::ListCells::size(); ++column)
                bytes += row.cells[column].size();

        const char* rounds_text = std::getenv("KV_BENCH_ROUNDS");
        const int rounds = rounds_text != nullptr ? std::max(1, std::atoi(rounds_text)) : 21;

        std::unique_ptr<KV::ListFilter> filter;
        const double prepare = seconds([&] { filter = std::make_unique<KV::ListFilter>(rows); });
        std::printf("%zu orders, %.1f MB of cell text; folding them for the search once after loading: %.1f ms\n",
                    rows.size(), static_cast<double>(bytes) / 1e6, prepare * 1e3);

        const Search searches[] = {
            {"lak", true, "a customer's first three letters"},
            {"lakeside", true, "a customer's name"},
            {"PO-4711", true, "one purchase order"},
            {"oak", true, "a wood many orders share"},
            {"lakeside oak", true, "two terms, every one must match"},
            {"lakeside oak", false, "two terms, any may match"},
            {"oak !cherry", false, "a term and a negated one"},
            {"zzzz", true, "nothing"},
            {"", true, "no terms: every row"},
        };
        std::printf("%-14s %-34s %7s %8s %10s %10s %7s\n", "search", "", "shown", "cells", "pass ms", "plain ms",
                    "ratio");
        for (const auto& search : searches)
        {
            const auto terms = KV::list_search_terms(search.text);
            const auto words = Vtl::splitWords(search.text);
            std::vector<double> passes, plains, ratios;
            std::size_t shown = 0;
            std::size_t plain_found = 0;
            for (int i = 0; i < rounds; ++i)
            {
                passes.push_back(seconds([&] {
                    bool stopped = false;
                    const auto matches = filter->find(terms, search.all, false, [] { return false; }, stopped);
                    shown = filter->copy_rows(matches).size();
                }));
                plains.push_back(seconds([&] { plain_found += plain_scan(rows, words); }));
                ratios.push_back(passes.back() / plains.back());
            }
            const std::string quoted = std::string("\"") + search.text + "\"";
            // The cells the plain scan found (as typed, case and all), which also keeps it from being
            // optimised away.
            // Without words the plain scan has nothing to do: no ratio.
            const std::string ratio = words.empty() ? "-" : juce::String(median(ratios), 2).toStdString();
            std::printf("%-14s %-34s %7zu %8zu %10.2f %10.2f %7s\n", quoted.c_str(), search.what, shown,
                        plain_found / static_cast<std::size_t>(rounds), median(passes) * 1e3, median(plains) * 1e3,
                        ratio.c_str());
        }
        std::printf("medians of %d rounds each; goal: a pass under 16 ms\n", rounds);
    }
    catch (const std::exception& e)
    {
        std::cout << "list_search_bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
