#pragma once

#include <chrono>
#include <cstdint>

namespace orvel::bench {

// The mean time of one call of `body` over `rounds` calls, for benchmarks that time their
// anchor in the same iteration.
template<typename Body>
double nanosecondsPerRound(int64_t rounds, Body body)
{
    auto start = std::chrono::steady_clock::now();
    for (int64_t round = 0; round < rounds; ++round)
        body();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(rounds);
}

} // namespace orvel::bench
