/*
 * expect() fills a set of ids, arrived() and notComing() take ids out of it, and waitFor() sleeps
 * until it is empty or the time is up, then resets the state for another round.
 */
#include "catalog/AwaitedRereads.h"

#include <chrono>

namespace orvel {

void AwaitedRereads::expect(const std::vector<int>& urlIDs)
{
    std::lock_guard hold(m_lock);
    m_awaited.insert(urlIDs.begin(), urlIDs.end());
    m_awaiting.store(!m_awaited.empty());
}

void AwaitedRereads::arrived(int urlID)
{
    if (!m_awaiting.load())
        return;
    std::lock_guard hold(m_lock);
    // An id that is not awaited, or was already reported, is passed over, so it is listed once.
    if (!m_awaited.erase(urlID))
        return;
    m_arrived.push_back(urlID);
    if (m_awaited.empty())
        m_came.notify_all();
}

void AwaitedRereads::notComing(int urlID)
{
    std::lock_guard hold(m_lock);
    if (m_awaited.erase(urlID) && m_awaited.empty())
        m_came.notify_all();
}

std::vector<int> AwaitedRereads::waitFor(double seconds)
{
    std::unique_lock hold(m_lock);
    m_came.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return m_awaited.empty(); });
    m_awaited.clear();
    m_awaiting.store(false);
    std::vector<int> arrived;
    arrived.swap(m_arrived);
    return arrived;
}

} // namespace orvel
