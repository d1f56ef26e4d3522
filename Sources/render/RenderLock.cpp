#include "render/RenderLock.h"

#include "core/Lock.h"
#include "core/RWLock.h"

namespace orvel {

// Never destroyed: threads may still draw, and views be released, while the process exits.

Lock& renderLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

RWLock& viewFrameLock()
{
    static RWLock& lock = *new RWLock;
    return lock;
}

RWLock& viewStructureLock()
{
    static RWLock& lock = *new RWLock;
    return lock;
}

} // namespace orvel
