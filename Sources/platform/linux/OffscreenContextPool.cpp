/*
 * Keeps every context in one of two sets, lent or free, and moves it between them under m_lock. A
 * grab reuses a free context of the same size or makes one; a release stamps it and puts it among
 * the free ones, where the render tick's sweep finds it once expired. init() must run before
 * sharedPool() gives a pool.
 */
#include "platform/linux/OffscreenContextPool.h"

#include "platform/linux/ApplicationService.h"
#include "platform/linux/OffscreenContext.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace orvel {

namespace {

std::atomic<OffscreenContextPool*> mainPool { nullptr };

} // namespace

void OffscreenContextPool::init()
{
    if (!mainPool.load(std::memory_order_acquire))
        mainPool.store(new OffscreenContextPool, std::memory_order_release);
}

void OffscreenContextPool::cleanup()
{
    // The pointer is cleared before the delete starts, so sharedPool() answers null meanwhile. A
    // second call deletes null, which does nothing.
    delete mainPool.exchange(nullptr, std::memory_order_acq_rel);
}

OffscreenContextPool* OffscreenContextPool::sharedPool()
{
    return mainPool.load(std::memory_order_acquire);
}

OffscreenContextPool::OffscreenContextPool()
{
    ApplicationService::registerRenderThreadPeriodical(this);
}

OffscreenContextPool::~OffscreenContextPool()
{
    // No sweep may run while the contexts go.
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    std::vector<OffscreenContext*> doomed;
    {
        std::lock_guard guard(m_lock);
        doomed.assign(m_inUse.begin(), m_inUse.end());
        doomed.insert(doomed.end(), m_free.begin(), m_free.end());
        m_inUse.clear();
        m_free.clear();
    }
    deleteContexts(doomed);
}

// Making and deleting a context takes the drawing lock, and a thread that draws (holding it)
// may ask the pool for a context: the pool lock is never held across either.
void OffscreenContextPool::deleteContexts(const std::vector<OffscreenContext*>& contexts)
{
    for (OffscreenContext* context : contexts)
        delete context;
}

void OffscreenContextPool::renderThreadSpendTime()
{
    // Expired contexts leave m_free under the lock, so no grab can lend one that is about to be
    // deleted.
    std::vector<OffscreenContext*> expired;
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_free.begin(); it != m_free.end();) {
            if ((*it)->expired()) {
                expired.push_back(*it);
                it = m_free.erase(it);
            } else {
                ++it;
            }
        }
    }
    deleteContexts(expired);
}

OffscreenContext* OffscreenContextPool::grabOffscreenContext(int width, int height)
{
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            OffscreenContext* context = *it;
            if (context->width() == width && context->height() == height) {
                m_free.erase(it);
                m_inUse.insert(context);
                // Makes the next lock() clear what the previous borrower left in the GL state.
                context->m_needsSetup = true;
                return context;
            }
        }
    }
    // Two threads that both find nothing free each make their own context.
    auto* context = new OffscreenContext(width, height);
    std::lock_guard guard(m_lock);
    m_inUse.insert(context);
    return context;
}

void OffscreenContextPool::releaseOffscreenContext(OffscreenContext* context, bool now)
{
    std::lock_guard guard(m_lock);
    m_inUse.erase(context);
    // Stamped before it joins the free set, so the sweep never judges it by an older release. Even
    // with `now` it can be lent again until that sweep.
    context->updateTimeStamp(now);
    m_free.insert(context);
}

size_t OffscreenContextPool::inUseCount()
{
    std::lock_guard guard(m_lock);
    return m_inUse.size();
}

size_t OffscreenContextPool::freeCount()
{
    std::lock_guard guard(m_lock);
    return m_free.size();
}

} // namespace orvel
