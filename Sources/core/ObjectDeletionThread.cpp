#include "core/ObjectDeletionThread.h"

#include "core/ObjectPool.h"

namespace orvel {

ObjectDeletionThread::ObjectDeletionThread(ObjectPool& pool)
    : ThreadObject(false)
    , m_pool(pool)
{
    startThread();
}

ObjectDeletionThread::~ObjectDeletionThread()
{
    stopThread();
}

void ObjectDeletionThread::threadEntry()
{
    while (!stopRequested()) {
        m_wakeUp.waitSignal();
        deleteQueuedObjects();
    }
    // What was queued before the stop is still deleted, whichever wake-up saw the request.
    deleteQueuedObjects();
}

void ObjectDeletionThread::deleteQueuedObjects()
{
    for (auto batch = m_pool.takeDeletionBatch(); !batch.empty(); batch = m_pool.takeDeletionBatch()) {
        for (Object* object : batch)
            deleteObject(object);
    }
}

} // namespace orvel
