#pragma once

#include <cstdint>

namespace orvel {

// When to hand the heaps' free pages back to the system, from what they hold free: once the
// threads freed 32 MB more than after the last hand-back, at most once a second, and 4 MB more
// once ten seconds went without one. What work winds down with (the last files of an import,
// the messages and records it queued) stays under the first, some 20 MB at 20,000 files, and
// would otherwise stay resident for the rest of the run.
class HeapTrimSchedule {
public:
    static constexpr int64_t growthBytes = 32 << 20;
    static constexpr double intervalSeconds = 1.0;
    static constexpr int64_t settledGrowthBytes = 4 << 20;
    static constexpr double settledIntervalSeconds = 10.0;

    // `freed` is what the heaps hold free at `now`; what they reused since the last hand-back
    // is counted from there.
    bool due(double now, int64_t freed);
    void trimmed(double now, int64_t freed);

private:
    int64_t m_freedAfterTrim { 0 };
    double m_lastTrim { 0.0 };
};

} // namespace orvel
