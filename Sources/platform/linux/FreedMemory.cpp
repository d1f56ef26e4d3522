#include "platform/linux/FreedMemory.h"

#include <malloc.h>

namespace orvel {

void returnFreedMemoryToSystem()
{
    malloc_trim(0);
}

} // namespace orvel
