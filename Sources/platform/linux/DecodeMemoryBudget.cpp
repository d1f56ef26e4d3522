#include "platform/linux/DecodeMemoryBudget.h"

#include <malloc.h>

namespace orvel {

namespace {

// Blocks from this size on are mapped on their own and unmapped when freed. Setting it also
// stops glibc from raising it (and the trim threshold with it) after each large free.
constexpr int mappedBlockBytes = 4 << 20;

} // namespace

DecodeMemoryBudget::DecodeMemoryBudget(int64_t bytes)
    : m_bytes(bytes)
{
}

DecodeMemoryBudget& DecodeMemoryBudget::shared()
{
    static DecodeMemoryBudget* budget = [] {
        mallopt(M_MMAP_THRESHOLD, mappedBlockBytes);
        // Never destroyed: detached workers may still decode while the process exits.
        return new DecodeMemoryBudget(sharedBytes);
    }();
    return *budget;
}

void DecodeMemoryBudget::reserve(int64_t bytes)
{
    if (bytes <= 0)
        return;
    std::unique_lock guard(m_mutex);
    // In turns: a large reservation is not kept waiting by smaller ones that keep fitting.
    uint64_t ticket = m_nextTicket++;
    m_released.wait(guard, [&] { return ticket == m_serving && (m_reserved == 0 || m_reserved + bytes <= m_bytes); });
    m_reserved += bytes;
    ++m_serving;
    m_released.notify_all();
}

void DecodeMemoryBudget::release(int64_t bytes)
{
    if (bytes <= 0)
        return;
    std::lock_guard guard(m_mutex);
    m_reserved -= bytes;
    m_released.notify_all();
}

int64_t DecodeMemoryBudget::reserved()
{
    std::lock_guard guard(m_mutex);
    return m_reserved;
}

} // namespace orvel
