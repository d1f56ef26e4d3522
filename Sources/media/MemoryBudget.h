#pragma once

#include <cstdint>
#include <functional>

namespace orvel {

// What the process's memory looks like against the media server's budget.
struct MemoryMeasure {
    int64_t virtualBytes { 0 };
    int64_t physicalBytes { 0 };
    // Far past the machine's memory: releases no longer wait for recency.
    bool memoryFull { false };
    bool overBudget { false };
};

// The budget within which the media server keeps its loaded media, and what releasing each
// memory class earns in a release pass.
class MemoryBudget {
public:
    MemoryBudget() = delete;

    static constexpr int64_t floorBytes = 512000000;
    static constexpr int64_t fullBytes = 2461241344;
    static constexpr double fullRatio = 1.2;
    static constexpr int pointsPerPass = 100;

    // `usagePercent` is the share of the physical memory the budget may use, in percent. A
    // measure the system could not take (negative or zero sizes) never counts as over.
    static MemoryMeasure evaluate(int64_t virtualBytes, int64_t physicalBytes, double usagePercent);
    static int64_t budgetBytes(int64_t physicalBytes, double usagePercent);
    // Measures the process now, through the probe when one is set.
    static MemoryMeasure measure(double usagePercent);
    // 1 for a small media, 25 for a loaded image or movie, 100 for a loaded image sequence.
    static int releasePoints(int memoryClass);

    // Replaces the system's figures (virtual size, physical size); an empty probe restores
    // them. For tests that need memory to be short or plentiful.
    using Probe = std::function<void(int64_t& virtualBytes, int64_t& physicalBytes)>;
    static void setProbe(Probe);
};

} // namespace orvel
