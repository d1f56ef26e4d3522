/*
 * Reads and replaces a shared canvas pointer under its lock.
 */
#include "media/CanvasSlot.h"

#include "core/Lock.h"
#include "render/Canvas.h"

namespace orvel {

Canvas* retainedUnder(Lock& lock, Canvas* const& slot)
{
    lock.lock();
    Canvas* held = slot;
    // Retained before unlocking, or replaceUnder could release the last reference first.
    if (held)
        held->retain();
    lock.unlock();
    return held;
}

void replaceUnder(Lock& lock, Canvas*& slot, Canvas* canvas)
{
    lock.lock();
    Canvas* previous = slot;
    slot = canvas;
    lock.unlock();
    if (previous)
        previous->release();
}

} // namespace orvel
