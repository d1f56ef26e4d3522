#include "core/Broadcaster.h"

#include "core/Listener.h"
#include "core/Message.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace orvel {

// Handlers run with the set lock held and may register or unregister listeners, which takes
// the operation lock: so everything that holds both takes the set lock first.

Broadcaster::Broadcaster()
    : ThreadObject(false)
{
}

Broadcaster::~Broadcaster()
{
    stopThread();
    forgetAllListeners();
    // A listener that found us in its set just before we forgot it is still on its way out.
    m_uses.waitUntilUnused();
}

void Broadcaster::forgetAllListeners()
{
    std::lock_guard setLocker(m_setLock);
    std::lock_guard operationLocker(m_operationLock);
    for (Listener* listener : m_listeners)
        listener->removeBroadcaster(this);
    // A registration not yet applied already put us in the listener's set.
    for (const Operation& operation : m_operations)
        operation.listener->removeBroadcaster(this);
    m_listeners.clear();
    m_operations.clear();
}

void Broadcaster::registerListener(Listener* listener)
{
    if (!listener)
        return;
    // At once, so that a listener destroyed before the next dispatch still finds us.
    listener->addBroadcaster(this);
    {
        std::lock_guard locker(m_operationLock);
        m_operations.push_back({ true, listener });
    }
    m_wakeLock.signal();
}

void Broadcaster::unregisterListener(Listener* listener, bool now)
{
    if (!listener)
        return;
    if (now) {
        removeListenerNow(listener);
        return;
    }
    {
        std::lock_guard locker(m_operationLock);
        // A listener that does not know us may die without cancelling the removal, which
        // would then reach a freed listener.
        if (!listener->isRegisteredWith(this))
            return;
        m_operations.push_back({ false, listener });
    }
    m_wakeLock.signal();
}

void Broadcaster::removeListenerNow(Listener* listener)
{
    // The set lock waits for a delivery on another thread to reach all listeners.
    std::lock_guard setLocker(m_setLock);
    {
        std::lock_guard operationLocker(m_operationLock);
        std::erase_if(m_operations, [listener](const Operation& operation) { return operation.listener == listener; });
    }
    m_listeners.erase(listener);
    listener->removeBroadcaster(this);
}

void Broadcaster::broadcast(Message* message)
{
    if (!message)
        return;
    {
        std::lock_guard locker(m_messageLock);
        m_messages.emplace_back(message);
    }
    m_wakeLock.signal();
}

void Broadcaster::dispatch()
{
    {
        std::lock_guard setLocker(m_setLock);
        applyOperations();
    }
    for (auto& message : takeMessages()) {
        {
            std::lock_guard setLocker(m_setLock);
            if (orderByPriority.load(std::memory_order_relaxed))
                deliverByPriority(message.get());
            else
                deliver(message.get());
        }
        message.reset();
    }
}

void Broadcaster::applyOperations()
{
    std::lock_guard locker(m_operationLock);
    for (const Operation& operation : m_operations) {
        if (operation.adds) {
            m_listeners.insert(operation.listener);
            operation.listener->addBroadcaster(this);
        } else {
            m_listeners.erase(operation.listener);
            operation.listener->removeBroadcaster(this);
        }
    }
    m_operations.clear();
}

std::vector<std::unique_ptr<Message>> Broadcaster::takeMessages()
{
    std::lock_guard locker(m_messageLock);
    return std::exchange(m_messages, {});
}

void Broadcaster::deliver(Message* message)
{
    // Steps to the successor by value, not by iterator: a handler on this thread may remove
    // a listener at once, even the one being called.
    for (auto next = m_listeners.begin(); next != m_listeners.end();) {
        Listener* listener = *next;
        listener->handle(message);
        next = m_listeners.upper_bound(listener);
    }
}

void Broadcaster::deliverByPriority(Message* message)
{
    // Priorities may change on other threads: sort a snapshot of them, so that the order
    // stays consistent while sorting. Equal priorities keep address order.
    std::vector<std::pair<int, Listener*>> audience;
    audience.reserve(m_listeners.size());
    for (Listener* listener : m_listeners)
        audience.emplace_back(listener->priority.load(std::memory_order_relaxed), listener);
    std::sort(audience.begin(), audience.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : std::less<Listener*>()(a.second, b.second);
    });

    for (const auto& [priority, listener] : audience) {
        if (m_listeners.contains(listener))
            listener->handle(message);
    }
}

bool Broadcaster::hasListener(const Listener* listener) const
{
    std::lock_guard locker(m_setLock);
    return m_listeners.contains(const_cast<Listener*>(listener));
}

bool Broadcaster::hasAudience() const
{
    std::lock_guard setLocker(m_setLock);
    if (!m_listeners.empty())
        return true;
    std::lock_guard operationLocker(m_operationLock);
    return std::ranges::any_of(m_operations, &Operation::adds);
}

void Broadcaster::threadEntry()
{
    // A broadcast made while dispatching leaves the signal set, so the next wait returns at
    // once; after a stop request one last dispatch delivers what was queued.
    while (!stopRequested()) {
        m_wakeLock.waitSignal();
        dispatch();
    }
}

void Broadcaster::wakeForStop()
{
    m_wakeLock.signal();
}

bool compareListeners(const Listener* a, const Listener* b)
{
    return a->priority.load(std::memory_order_relaxed) < b->priority.load(std::memory_order_relaxed);
}

} // namespace orvel
