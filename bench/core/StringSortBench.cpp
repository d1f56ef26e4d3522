// Sorting a folder's worth of file names in natural order: String::isSmallerAlphaNumeric and the
// sort keys of NaturalSort.h on the UTF-16 names, each in a buffer of exactly its units as the
// catalogue keeps an item's name, against glibc's strverscmp on their UTF-8 forms. The paired
// benchmarks run both in each iteration, in turns, and print the ratio (goal: <= 1.2). The
// comparison is paired twice: on 100,000 names, where each comparison reaches a String's units
// on the heap while strverscmp finds a short std::string's bytes inside the object
// (ratio_to_heap_held: against strverscmp on names held in heap buffers of a String's size), and
// on 2,000 names that stay in the cache, where the comparisons' own work shows.

#include "core/NaturalSort.h"
#include "core/String.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using namespace orvel;

namespace {

constexpr int nameCount = 100000;

const char* const words[] = {
    "holiday", "beach", "Birthday", "family", "Wedding", "No\xC3\xABl", "caf\xC3\xA9", "Z\xC3\xBCrich",
    "S\xC3\xA3o Paulo", "M\xC3\xA1laga", "gar\xC3\xA7on", "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "mountains",
    "Sunset", "kids", "grand-m\xC3\xA8re", "\xC3\x89t\xC3\xA9", "\xC3\xA0 Paris", "Fjord", "Sp\xC3\xA5tind",
    "party \xF0\x9F\x8E\x89", "Garden", "snow", "Ni\xC3\xB1" "os", "Ocean", "road trip",
};

const char* const extensions[] = { "JPG", "jpg", "png", "PNG", "heic", "CR2", "NEF", "mov", "MP4", "tiff" };

template<size_t N>
const char* pick(const char* const (&choices)[N], std::mt19937& random)
{
    return choices[random() % N];
}

// Names as cameras, phones, scanners and people make them, a few of each kind.
std::string makeName(std::mt19937& random)
{
    char name[256];
    unsigned number = random() % 10000;
    switch (random() % 8) {
    case 0:
        std::snprintf(name, sizeof name, "IMG_%04u.%s", number, pick(extensions, random));
        break;
    case 1:
        std::snprintf(name, sizeof name, "DSC%05u.JPG", unsigned(random() % 100000));
        break;
    case 2:
        std::snprintf(name, sizeof name, "%s %u - %s.%s", pick(words, random), unsigned(random() % 30),
            pick(words, random), pick(extensions, random));
        break;
    case 3:
        std::snprintf(name, sizeof name, "%s %u.%s", pick(words, random), number % 200, pick(extensions, random));
        break;
    case 4:
        std::snprintf(name, sizeof name, "Screenshot 20%02u-%02u-%02u at %u.%02u.%02u.png", 15 + unsigned(random() % 10),
            1 + unsigned(random() % 12), 1 + unsigned(random() % 28), unsigned(random() % 24),
            unsigned(random() % 60), unsigned(random() % 60));
        break;
    case 5:
        std::snprintf(name, sizeof name, "%s_%04u%02u%02u_%06u.%s", pick(words, random), 2000 + unsigned(random() % 25),
            1 + unsigned(random() % 12), 1 + unsigned(random() % 28), unsigned(random() % 240000),
            pick(extensions, random));
        break;
    case 6:
        std::snprintf(name, sizeof name, "%s (%u).%s", pick(words, random), 1 + number % 12, pick(extensions, random));
        break;
    default:
        std::snprintf(name, sizeof name, "%s/%s %u.%s", pick(words, random), pick(words, random), number % 500,
            pick(extensions, random));
        break;
    }
    return name;
}

const std::vector<std::string>& utf8Names()
{
    static const std::vector<std::string> names = [] {
        std::mt19937 random(20240607);
        std::vector<std::string> generated;
        generated.reserve(nameCount);
        for (int i = 0; i < nameCount; ++i)
            generated.push_back(makeName(random));
        return generated;
    }();
    return names;
}

// Held as the catalogue holds an item's name: in a buffer of exactly its units.
std::vector<String> utf16Names()
{
    std::vector<String> names;
    for (const auto& name : utf8Names()) {
        String text(name.c_str());
        names.push_back(String::exact(text.units(), text.length()));
    }
    return names;
}

// A String's copy rounds its buffer up to 128 units; the catalogue's names keep exact ones.
template<typename Name>
std::unique_ptr<std::vector<Name>> freshCopies(const std::vector<Name>& names)
{
    auto copies = std::make_unique<std::vector<Name>>();
    copies->reserve(names.size());
    for (const Name& name : names) {
        if constexpr (std::is_same_v<Name, String>)
            copies->push_back(String::exact(name.units(), name.length()));
        else
            copies->push_back(name);
    }
    return copies;
}

// stable_sort, not sort, on both sides: the natural order lets texts of equal keys but
// different lengths tie ('a01' with both 'a1x' and 'a1y'), which is not a strict weak order,
// and std::sort may then run past the ends of the range.
template<typename Name, typename Less>
void sortNames(benchmark::State& state, const std::vector<Name>& unsorted, Less less)
{
    for (auto _ : state) {
        // Fresh copies, made and freed outside the timing: reusing one vector would leave every
        // element with the buffer of another name after the first sort.
        state.PauseTiming();
        auto names = freshCopies(unsorted);
        state.ResumeTiming();
        std::stable_sort(names->begin(), names->end(), less);
        benchmark::DoNotOptimize(names->data());
        state.PauseTiming();
        names.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(unsorted.size()));
}

// A lambda, not a function: the sorts inline it as they inline ours.
constexpr auto strverscmpLess = [](const std::string& a, const std::string& b) {
    return strverscmp(a.c_str(), b.c_str()) < 0;
};

void BM_SortIsSmallerAlphaNumeric(benchmark::State& state)
{
    sortNames(state, utf16Names(), [](const String& a, const String& b) { return a.isSmallerAlphaNumeric(b); });
}

void BM_SortStrverscmp(benchmark::State& state)
{
    sortNames(state, utf8Names(), strverscmpLess);
}

template<typename Sort>
double secondsToSort(Sort sort)
{
    auto start = std::chrono::steady_clock::now();
    sort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sorts of `names` in the same iteration, the first in turns, so that a busy machine weighs
// on both alike. Manual time is ours.
void sortAgainstStrverscmp(benchmark::State& state, size_t count)
{
    std::vector<String> unsorted = utf16Names();
    std::vector<std::string> unsortedUTF8 = utf8Names();
    unsorted.resize(count);
    unsortedUTF8.resize(count);
    auto ours = [&] {
        auto names = freshCopies(unsorted);
        double seconds = secondsToSort([&] {
            std::stable_sort(names->begin(), names->end(),
                [](const String& a, const String& b) { return a.isSmallerAlphaNumeric(b); });
        });
        benchmark::DoNotOptimize(names->data());
        return seconds;
    };
    auto anchor = [&] {
        auto names = std::make_unique<std::vector<std::string>>(unsortedUTF8);
        double seconds = secondsToSort([&] {
            std::stable_sort(names->begin(), names->end(), strverscmpLess);
        });
        benchmark::DoNotOptimize(names->data());
        return seconds;
    };
    // strverscmp once more on the same bytes each in a heap buffer of a String's size, as a String
    // holds its units: this shows what the storage costs apart from the comparison.
    std::vector<std::unique_ptr<char[]>> heapBuffers;
    std::vector<const char*> heapNames;
    for (size_t i = 0; i < count; ++i) {
        heapBuffers.emplace_back(new char[size_t(unsorted[i].capacity()) * 2 + unsortedUTF8[i].size() + 1]);
        std::memcpy(heapBuffers.back().get(), unsortedUTF8[i].c_str(), unsortedUTF8[i].size() + 1);
        heapNames.push_back(heapBuffers.back().get());
    }
    auto heapAnchor = [&] {
        auto names = std::make_unique<std::vector<const char*>>(heapNames);
        double seconds = secondsToSort([&] {
            std::stable_sort(names->begin(), names->end(), [](const char* a, const char* b) { return strverscmp(a, b) < 0; });
        });
        benchmark::DoNotOptimize(names->data());
        return seconds;
    };
    double oursTotal = 0;
    double anchorTotal = 0;
    double heapAnchorTotal = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (oursFirst) {
            seconds = ours();
            anchorTotal += anchor();
        } else {
            anchorTotal += anchor();
            seconds = ours();
        }
        heapAnchorTotal += heapAnchor();
        oursFirst = !oursFirst;
        oursTotal += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["strverscmp_ms"] = 1000 * anchorTotal / double(state.iterations());
    state.counters["ratio(goal<=1.2)"] = oursTotal / anchorTotal;
    state.counters["ratio_to_heap_held"] = oursTotal / heapAnchorTotal;
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

void BM_SortIsSmallerAlphaNumericAgainstStrverscmp(benchmark::State& state)
{
    sortAgainstStrverscmp(state, size_t(state.range(0)));
}

// The keys as the browser's name sort uses them (made, sorted, the items reordered), against
// strverscmp in the same iteration. Manual time is the keys' time.
void BM_SortKeysAgainstStrverscmp(benchmark::State& state)
{
    const std::vector<String> unsorted = utf16Names();
    double ours = 0;
    double anchor = 0;
    for (auto _ : state) {
        auto names = freshCopies(unsorted);
        double seconds = secondsToSort([&] { sortNaturally(*names, [](const String& name) -> const String& { return name; }); });
        benchmark::DoNotOptimize(names->data());
        names.reset();
        auto utf8 = std::make_unique<std::vector<std::string>>(utf8Names());
        anchor += secondsToSort([&] {
            std::stable_sort(utf8->begin(), utf8->end(), strverscmpLess);
        });
        benchmark::DoNotOptimize(utf8->data());
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["strverscmp_ms"] = 1000 * anchor / double(state.iterations());
    state.counters["ratio(goal<=1.2)"] = ours / anchor;
    state.SetItemsProcessed(state.iterations() * int64_t(unsorted.size()));
}

} // namespace

BENCHMARK(BM_SortKeysAgainstStrverscmp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIsSmallerAlphaNumericAgainstStrverscmp)->Arg(nameCount)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortIsSmallerAlphaNumeric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortStrverscmp)->Unit(benchmark::kMillisecond);
