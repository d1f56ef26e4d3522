#include "RoundTiming.h"

#include "core/Object.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;
using orvel::bench::nanosecondsPerRound;

namespace {

// The program always runs several threads, and shared_ptr's counts are atomic only once a
// second thread exists: start the deletion thread so both sides pay for atomics.
void beMultiThreaded()
{
    Object::init();
}

void retainAndReleasePooledObject(benchmark::State& state)
{
    beMultiThreaded();
    Object* object = new Object;
    object->retain();
    // Hides the object's type, so the calls stay virtual as in real code.
    benchmark::DoNotOptimize(object);
    for (auto _ : state) {
        object->retain();
        object->release();
    }
    object->release();
}
BENCHMARK(retainAndReleasePooledObject);

void copyAndDestroySharedPtr(benchmark::State& state)
{
    beMultiThreaded();
    auto shared = std::make_shared<Object>();
    benchmark::DoNotOptimize(shared);
    for (auto _ : state) {
        std::shared_ptr<Object> copy(shared);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copyAndDestroySharedPtr);

// Both in each iteration, in turns of a million, with the ratio (goal: <= 1.1).
void retainAndReleaseAgainstSharedPtr(benchmark::State& state)
{
    constexpr int64_t rounds = 1000000;
    beMultiThreaded();
    Object* object = new Object;
    object->retain();
    benchmark::DoNotOptimize(object);
    auto shared = std::make_shared<Object>();
    benchmark::DoNotOptimize(shared);
    double ours = 0;
    double anchor = 0;
    for (auto _ : state) {
        double nanoseconds = nanosecondsPerRound(rounds, [&] {
            object->retain();
            object->release();
        });
        anchor += nanosecondsPerRound(rounds, [&] {
            std::shared_ptr<Object> copy(shared);
            benchmark::DoNotOptimize(copy);
        });
        ours += nanoseconds;
        state.SetIterationTime(nanoseconds * 1e-9);
    }
    object->release();
    state.counters["shared_ptr_ns"] = anchor / double(state.iterations());
    state.counters["ratio(goal<=1.1)"] = ours / anchor;
}
BENCHMARK(retainAndReleaseAgainstSharedPtr)->UseManualTime()->Iterations(20);

} // namespace
