#include "platform/linux/OffscreenContextPool.h"

#include "platform/linux/ApplicationService.h"
#include "platform/linux/OffscreenContext.h"

#include <atomic>
#include <mutex>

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
    std::lock_guard guard(m_lock);
    for (OffscreenContext* context : m_inUse)
        delete context;
    for (OffscreenContext* context : m_free)
        delete context;
    m_inUse.clear();
    m_free.clear();
}

void OffscreenContextPool::renderThreadSpendTime()
{
    std::lock_guard guard(m_lock);
    for (auto it = m_free.begin(); it != m_free.end();) {
        if ((*it)->expired()) {
            delete *it;
            it = m_free.erase(it);
        } else {
            ++it;
        }
    }
}

OffscreenContext* OffscreenContextPool::grabOffscreenContext(int width, int height)
{
    std::lock_guard guard(m_lock);
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        OffscreenContext* context = *it;
        if (context->width() == width && context->height() == height) {
            m_free.erase(it);
            m_inUse.insert(context);
            context->m_needsSetup = true;
            return context;
        }
    }
    auto* context = new OffscreenContext(width, height);
    m_inUse.insert(context);
    return context;
}

void OffscreenContextPool::releaseOffscreenContext(OffscreenContext* context, bool now)
{
    std::lock_guard guard(m_lock);
    m_inUse.erase(context);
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
