#pragma once

#include "core/SignalStack.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace orvel {

// How many parts `count` things are split into for threads of their own: no more than
// `partsAtMost` nor the cores, each part of `perPartAtLeast` things or more; 0 or 1 when
// threads would cost more than they save.
inline unsigned parallelPartsFor(size_t count, size_t perPartAtLeast, unsigned partsAtMost)
{
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<size_t>({ partsAtMost, cores, count / perPartAtLeast }));
}

// Runs `job(index)` for each index below `count`, each on a thread of its own, while the
// calling thread runs `alongside`; the jobs whose thread could not be made run on the calling
// thread after it. Returns once every job has run. A job must not throw.
template<typename Job, typename Alongside>
void runInParallel(size_t count, const Job& job, const Alongside& alongside)
{
    std::vector<std::thread> threads;
    threads.reserve(count);
    size_t started = 0;
    for (; started < count; ++started) {
        try {
            threads.emplace_back([&job, started] {
                SignalStack::provideForThisThread();
                job(started);
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    alongside();
    for (size_t index = started; index < count; ++index)
        job(index);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace orvel
