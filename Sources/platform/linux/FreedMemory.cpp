#include "platform/linux/FreedMemory.h"

#include <malloc.h>

namespace orvel {

void returnFreedMemoryToSystem()
{
    // Under a sanitizer the heap is the sanitizer's own: glibc's, never used, is set up by the
    // first trim, and two workers trimming at once then crash inside it.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}

int64_t freedMemoryHeld() { return int64_t(mallinfo2().fordblks); }

} // namespace orvel
