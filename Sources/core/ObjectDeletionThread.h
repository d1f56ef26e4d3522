#pragma once

#include "core/Lock.h"
#include "core/ThreadObject.h"

namespace orvel {

class ObjectPool;

// The one thread that runs the destructors of pooled objects, so that releasing never costs
// the releasing thread a destruction. Woken by every sweep, it deletes until it finds its
// queue empty.
class ObjectDeletionThread final : public ThreadObject {
public:
    // Starts at once.
    explicit ObjectDeletionThread(ObjectPool&);
    ~ObjectDeletionThread() override;

    void wakeUp() { m_wakeUp.signal(); }

protected:
    void threadEntry() override;
    void wakeForStop() override { wakeUp(); }

private:
    void deleteQueuedObjects();

    ObjectPool& m_pool;
    Lock m_wakeUp;
};

} // namespace orvel
