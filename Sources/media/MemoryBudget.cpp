/*
 * Judges the process's memory against the machine's and weighs what a release earns. measure takes
 * the sizes from the probe or the system and hands them to evaluate, which does the arithmetic
 * without shared state.
 */
#include "media/MemoryBudget.h"

#include "platform/linux/SystemInfo.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace orvel {

namespace {

std::mutex probeMutex;
// Null means that the system's figures are used.
std::shared_ptr<MemoryBudget::Probe> probe;

} // namespace

int64_t MemoryBudget::budgetBytes(int64_t physicalBytes, double usagePercent)
{
    // At 50 percent, 800,000,000 bytes give 400,000,000, which is raised to the floor of
    // 512,000,000.
    auto share = int64_t(double(physicalBytes) * usagePercent * 0.01);
    return std::max(share, floorBytes);
}

MemoryMeasure MemoryBudget::evaluate(int64_t virtualBytes, int64_t physicalBytes, double usagePercent)
{
    MemoryMeasure measure { virtualBytes, physicalBytes, false, false };
    if (virtualBytes <= 0)
        return measure;
    // Without the machine's size only the absolute limit can tell that memory is full.
    bool ratioFull = physicalBytes > 0 && double(virtualBytes) / double(physicalBytes) > fullRatio;
    measure.memoryFull = ratioFull || virtualBytes >= fullBytes;
    // An unknown physical size counts as zero, so the floor becomes the budget.
    measure.overBudget = virtualBytes > budgetBytes(std::max<int64_t>(physicalBytes, 0), usagePercent);
    return measure;
}

MemoryMeasure MemoryBudget::measure(double usagePercent)
{
    std::shared_ptr<Probe> current;
    {
        std::lock_guard guard(probeMutex);
        // The copy keeps the probe alive while it runs outside the lock, even if setProbe replaces
        // it meanwhile.
        current = probe;
    }
    int64_t virtualBytes = 0;
    int64_t physicalBytes = 0;
    if (current) {
        (*current)(virtualBytes, physicalBytes);
    } else {
        virtualBytes = processVirtualMemory();
        physicalBytes = physicalMemorySize();
    }
    return evaluate(virtualBytes, physicalBytes, usagePercent);
}

// Four releases of class 1 or one of class 2 make up pointsPerPass.
int MemoryBudget::releasePoints(int memoryClass)
{
    switch (memoryClass) {
    case 0:
        return 1;
    case 1:
        return 25;
    case 2:
        return 100;
    default:
        return 0;
    }
}

void MemoryBudget::setProbe(Probe replacement)
{
    std::lock_guard guard(probeMutex);
    probe = replacement ? std::make_shared<Probe>(std::move(replacement)) : nullptr;
}

} // namespace orvel
