#include "platform/linux/HeapSettings.h"

#include <malloc.h>

namespace orvel {

namespace {

// Blocks from this size on are mapped on their own and unmapped when freed: a preview's pixels
// (48 KB at least) or a decoded picture never lie in a heap among the small records that outlive
// them, pinning its pages once freed (some 45 MB after an import of 50,000 pictures). Setting it also
// stops glibc from raising it, and the trim threshold with it, after each large free.
constexpr int mappedBlockBytes = 32 << 10;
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
