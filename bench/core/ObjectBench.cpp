#include "core/Object.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;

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

} // namespace
