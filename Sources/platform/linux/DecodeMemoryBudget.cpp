#include "platform/linux/DecodeMemoryBudget.h"

#include "platform/linux/HeapSettings.h"

namespace orvel {

DecodeMemoryBudget::DecodeMemoryBudget(int64_t bytes)
    : m_bytes(bytes)
{
}

DecodeMemoryBudget& DecodeMemoryBudget::shared()
{
    static DecodeMemoryBudget* budget = [] {
        applyHeapSettings();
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

bool DecodeMemoryBudget::tryReserve(int64_t bytes)
{
    if (bytes <= 0)
        return true;
    std::lock_guard guard(m_mutex);
    if (m_nextTicket != m_serving || m_reserved + bytes > m_bytes)
        return false;
    m_reserved += bytes;
    return true;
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
