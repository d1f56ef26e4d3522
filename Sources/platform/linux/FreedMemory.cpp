#include "platform/linux/FreedMemory.h"

#include <malloc.h>

namespace orvel {

void returnFreedMemoryToSystem()
{
    malloc_trim(0);
}

int64_t freedMemoryHeld() { return int64_t(mallinfo2().fordblks); }

} // namespace orvel
