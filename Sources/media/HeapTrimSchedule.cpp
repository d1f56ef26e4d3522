/*
 * Measures growth of free heap memory against a moving base and asks for a trim past a limit.
 */
#include "media/HeapTrimSchedule.h"

#include <algorithm>

namespace orvel {

bool HeapTrimSchedule::due(double now, int64_t freed)
{
    double since = now - m_lastTrim;
    if (since < intervalSeconds)
        return false;
    // Reuse lowers the base: from 50 MB down to 20, then up to 45, counts as 25 MB of growth.
    m_freedAfterTrim = std::min(m_freedAfterTrim, freed);
    int64_t growth = freed - m_freedAfterTrim;
    return growth > (since >= settledIntervalSeconds ? settledGrowthBytes : growthBytes);
}

void HeapTrimSchedule::trimmed(double now, int64_t freed)
{
    m_lastTrim = now;
    m_freedAfterTrim = freed;
}

} // namespace orvel
