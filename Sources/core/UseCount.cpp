#include "core/UseCount.h"

#include <mutex>

namespace orvel {

void UseCount::enter()
{
    std::lock_guard locker(m_lock);
    ++m_count;
}

void UseCount::leave()
{
    // Signalled under the lock: the waiter may free this object as soon as it can take the
    // lock and see the count at 0.
    std::lock_guard locker(m_lock);
    if (--m_count == 0)
        m_lock.signal();
}

void UseCount::waitUntilUnused()
{
    for (;;) {
        {
            std::lock_guard locker(m_lock);
            if (m_count == 0)
                return;
        }
        // A signal given since the count last reached 0 is kept, so none is lost between
        // the check and the wait; a stale one only costs another look.
        m_lock.waitSignal();
    }
}

} // namespace orvel
