#include "render/RepresentationContext.h"

#include "core/Thread.h"
#include "render/RepresentationSource.h"

namespace orvel {

RepresentationContext::~RepresentationContext()
{
    // Virtual calls from here reach this class's own lock and unlock: a subclass that widens
    // them has already deleted its forms itself.
    RepresentationContext::deleteRepresentations();
    waitUntilUnused();
}

void RepresentationContext::lock() { m_lock.lock(); }

void RepresentationContext::unlock() { m_lock.unlock(); }

void RepresentationContext::deleteRepresentations()
{
    lock();
    // Each source removes itself from the set when its forms here are gone.
    while (!m_sources.empty())
        (*m_sources.begin())->deleteRepresentations(this);
    unlock();
}

void RepresentationContext::waitUntilUnused()
{
    // A source that chose this context before it died is still deleting forms in it; the
    // source touches the context no more once it has lowered the count, so it is polled.
    while (m_useCount.load(std::memory_order_acquire) != 0)
        Thread::sleep(0.01);
}

} // namespace orvel
