// Cost of one call of the length parser and formatter, over inputs of the kind the order tabs and
// cut lists see: inches with and without fractions, bare numbers on both sides of the metric limit,
// millimetres and centimetres, and a few texts that are not lengths.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VtlMeasurement.h"

namespace
{
    const std::vector<std::string>& typedTexts()
    {
        static const std::vector<std::string> texts = {
            "24",       "12 3/4\"", "610",     "3/4",       "1 1/2 in", "23 5/8",   "2.5cm",  "18.5",
            "600 mm",   "5/8\"",    "10 1/64", "36 15/16",  " 30\" ",   "762",      "12c",    "1/2",
            "abc",      "1 1/3",    "14 7/8",  "1000000",   "19.05 mm", "48",       "7 3/32", "120.5",
        };
        return texts;
    }

    // Lengths as they come back from the database: mostly whole 32nds of an inch, some metric.
    const std::vector<double>& storedLengths()
    {
        static const std::vector<double> lengths = [] {
            std::vector<double> mm;
            for (int i = 0; i < 64; ++i)
            {
                const int thirty_seconds = 96 + i * 37; // 3" to about 77", on assorted 32nds
                mm.push_back(thirty_seconds * 25.4 / 32);
            }
            for (double metric : {10.0, 18.0, 600.0, 3.175, 1234.5, 0.5, 254.396875, 812.8})
                mm.push_back(metric);
            return mm;
        }();
        return lengths;
    }

    void BM_MeasurementToMm(benchmark::State& state)
    {
        const auto& texts = typedTexts();
        std::size_t i = 0;
        double mm = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(Vtl::measurementToMm(texts[i], mm));
            benchmark::DoNotOptimize(mm);
            i = (i + 1) % texts.size();
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_MeasurementToMm);

    void BM_MmToText(benchmark::State& state)
    {
        const int mode = static_cast<int>(state.range(0));
        const auto& lengths = storedLengths();
        std::size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(Vtl::mmToText(lengths[i], mode));
            i = (i + 1) % lengths.size();
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_MmToText)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

    void BM_NormalizeMeasurement(benchmark::State& state)
    {
        const auto& texts = typedTexts();
        std::size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(Vtl::normalizeMeasurement(texts[i]));
            i = (i + 1) % texts.size();
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_NormalizeMeasurement);

    void BM_MmToRoundedText(benchmark::State& state)
    {
        const auto& lengths = storedLengths();
        std::size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(Vtl::mmToRoundedText(lengths[i] + 0.3, 1));
            i = (i + 1) % lengths.size();
        }
        state.SetItemsProcessed(state.iterations());
    }
    BENCHMARK(BM_MmToRoundedText);
}

BENCHMARK_MAIN();
