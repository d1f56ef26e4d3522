#include "render/RenderLock.h"

#include "core/Lock.h"

namespace orvel {

Lock& renderLock()
{
    // Never destroyed: threads may still draw while the process exits.
    static Lock& lock = *new Lock;
    return lock;
}

} // namespace orvel
