#include "core/Listener.h"

#include "core/Broadcaster.h"

#include <mutex>

namespace orvel {

Listener::~Listener()
{
    removeFromAllBroadcasters();
}

void Listener::removeFromAllBroadcasters()
{
    for (;;) {
        Broadcaster* broadcaster;
        {
            std::lock_guard locker(m_lock);
            if (m_broadcasters.empty())
                return;
            broadcaster = *m_broadcasters.begin();
            // Taken under our lock, which the broadcaster's destructor needs to forget us:
            // a broadcaster dying on another thread now waits until we have left it.
            broadcaster->m_uses.enter();
        }
        // Not the virtual unregisterListener(): the broadcaster may already be inside its
        // destructor.
        broadcaster->removeListenerNow(this);
        broadcaster->m_uses.leave();
    }
}

bool Listener::isRegisteredWith(const Broadcaster* broadcaster) const
{
    std::lock_guard locker(m_lock);
    return m_broadcasters.contains(const_cast<Broadcaster*>(broadcaster));
}

void Listener::addBroadcaster(Broadcaster* broadcaster)
{
    std::lock_guard locker(m_lock);
    m_broadcasters.insert(broadcaster);
}

void Listener::removeBroadcaster(Broadcaster* broadcaster)
{
    std::lock_guard locker(m_lock);
    m_broadcasters.erase(broadcaster);
}

} // namespace orvel
