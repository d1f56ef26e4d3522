// Importing a long keyword list as text: every word under one category, in the order a person's
// list has them (not sorted), into an empty thesaurus or merged into one that has the list
// already. The time per word should not grow with the list.

#include "core/Data.h"
#include "thesaurus/MBThesaurus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace orvel;

namespace {

std::string keywordList(int count, bool comma)
{
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string text = comma ? "" : "Keywords\n";
    for (int number : order)
        text += (comma ? "Keywords,word " : "\tword ") + std::to_string(number) + "\n";
    return text;
}

void read(MBThesaurus& thesaurus, const std::string& text, bool comma, bool merge)
{
    Data data(text.data(), static_cast<long long>(text.size()), false);
    data.setPosition(0, StreamFromStart);
    if (comma)
        thesaurus.commaDeserializeFromStream(data, merge, false);
    else
        thesaurus.tabDeserializeFromStream(data, merge);
}

void import(benchmark::State& state, bool comma, bool merge)
{
    int count = int(state.range(0));
    std::string text = keywordList(count, comma);
    for (auto _ : state) {
        state.PauseTiming();
        MBThesaurus thesaurus;
        if (merge)
            read(thesaurus, text, comma, false);
        state.ResumeTiming();
        read(thesaurus, text, comma, merge);
        benchmark::DoNotOptimize(thesaurus.root());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_CommaImport(benchmark::State& state) { import(state, true, false); }
void BM_TabImport(benchmark::State& state) { import(state, false, false); }
void BM_CommaMerge(benchmark::State& state) { import(state, true, true); }
void BM_TabMerge(benchmark::State& state) { import(state, false, true); }

} // namespace

BENCHMARK(BM_CommaImport)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabImport)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommaMerge)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabMerge)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
