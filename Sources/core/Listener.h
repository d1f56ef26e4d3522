#pragma once

#include "core/Lock.h"
#include "core/MessageHandler.h"

#include <atomic>
#include <set>

namespace orvel {

class Broadcaster;

// Receives the messages of every broadcaster it is registered with, on the thread that
// delivers them.
//
// A listener must leave its broadcasters while it is still whole: by the time this class's
// destructor runs, the derived part is gone while another thread may be delivering to it.
// A class that is also an Object calls `removeFromAllBroadcasters()` from its
// `willBeDeleted()`; any other class calls it first thing in its own destructor. The
// destructor here does the same only as a safety net.
class Listener : public MessageHandler {
public:
    Listener() = default;
    ~Listener() override;

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Unregisters at once from every broadcaster, waiting for a delivery in progress. Once
    // it returns, no broadcaster calls this listener any more (until it registers again).
    // Must not be called from inside a delivery to this listener.
    virtual void removeFromAllBroadcasters();

    // Registered with the broadcaster: pending (until its next dispatch) or a member.
    bool isRegisteredWith(const Broadcaster*) const;

    // Delivery rank on broadcasters that order by priority, highest first.
    std::atomic<int> priority { 0 };

private:
    friend class Broadcaster;

    void addBroadcaster(Broadcaster*);
    void removeBroadcaster(Broadcaster*);

    std::set<Broadcaster*> m_broadcasters;
    mutable Lock m_lock;
};

} // namespace orvel
