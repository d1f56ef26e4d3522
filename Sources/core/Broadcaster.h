#pragma once

#include "core/Lock.h"
#include "core/ThreadObject.h"
#include "core/UseCount.h"

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace orvel {

class Listener;
class Message;

// Queues messages from any thread and delivers each one to every registered listener:
// on its own thread once `startThread()` has been called, otherwise on the thread that
// calls `dispatch()`.
//
// Registrations and queued removals take effect at the next dispatch, before its messages
// are delivered. One message reaches all listeners before the next one starts.
//
// A subclass that has started the thread is deleted through the pool or `deleteObject()`,
// which stop the thread while the subclass is still whole.
class Broadcaster : public ThreadObject {
public:
    Broadcaster();
    ~Broadcaster() override;

    virtual void registerListener(Listener*);
    // Queued (`now` false) the listener goes on receiving until the next dispatch: this is
    // the form to use from inside `handle()`. Immediate, it waits for a delivery in
    // progress on another thread and cancels the listener's queued registrations.
    virtual void unregisterListener(Listener*, bool now = false);
    // The broadcaster owns the message from now on.
    virtual void broadcast(Message*);
    virtual void dispatch();

    // A member of the audience (a pending registration is not yet one).
    bool hasListener(const Listener*) const;
    // A listener or a registration on its way: someone will hear the next message.
    bool hasAudience() const;

    // Deliver by listener priority, highest first, instead of by address.
    std::atomic<bool> orderByPriority { false };

protected:
    void threadEntry() override;
    void wakeForStop() override;

private:
    friend class Listener;

    struct Operation {
        bool adds;
        Listener* listener;
    };

    void removeListenerNow(Listener*);
    void applyOperations();
    void deliver(Message*);
    void deliverByPriority(Message*);
    std::vector<std::unique_ptr<Message>> takeMessages();
    void forgetAllListeners();

    std::vector<std::unique_ptr<Message>> m_messages;
    std::vector<Operation> m_operations;
    std::set<Listener*> m_listeners;

    // Lock order: set lock, then operation lock, then a listener's lock. The message lock
    // and the wake-up lock are taken alone.
    mutable Lock m_setLock;
    mutable Lock m_operationLock;
    Lock m_wakeLock;
    Lock m_messageLock;

    // Listeners leaving this broadcaster from their own destruction.
    UseCount m_uses;
};

// The order of ordered delivery: a's priority is lower than b's.
bool compareListeners(const Listener* a, const Listener* b);

} // namespace orvel
