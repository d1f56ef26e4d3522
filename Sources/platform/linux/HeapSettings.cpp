#include "platform/linux/HeapSettings.h"

#include <malloc.h>

namespace orvel {

namespace {

// Blocks from this size on are mapped on their own and unmapped when freed. Pictures' pixels
// take pages of their own from a smaller size (BufferMemory); below this one the
// libraries' short-lived blocks are reused from the heap: Mesa's software renderer takes and
// drops hundreds of 64 KB blocks a frame, and each unmapping would interrupt every core the
// program runs on. Setting it also stops glibc from raising it, and the trim threshold with it,
// after each large free, which would leave decoded pictures in the heaps.
constexpr int mappedBlockBytes = 128 << 10;
// Each heap keeps the pages its threads' lasting records pin; a heap per worker thread, as
// glibc gives, multiplied that by the workers (another 30 MB after the same import).
constexpr int heapCount = 8;

} // namespace

void applyHeapSettings()
{
    static const bool applied = [] {
        mallopt(M_MMAP_THRESHOLD, mappedBlockBytes);
        mallopt(M_ARENA_MAX, heapCount);
        return true;
    }();
    (void)applied;
}

} // namespace orvel
