/*
 * Serves small buffers from malloc and large ones from anonymous mmap; since the byte count alone
 * picks the route both times, freeing needs the same count as allocating.
 */
#include "core/BufferMemory.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace orvel {

namespace {

size_t roundedToPages(size_t bytes)
{
    static const size_t pageBytes = size_t(sysconf(_SC_PAGESIZE));
    // Rounds up by masking, which works because a page size is a power of two: with 4096-byte
    // pages 32769 becomes 36864.
    return (bytes + pageBytes - 1) & ~(pageBytes - 1);
}

// The address sanitizer watches the heap's blocks only: under it every buffer is one.
#if defined(__SANITIZE_ADDRESS__)
bool hasOwnPages(size_t) { return false; }
#else
bool hasOwnPages(size_t bytes) { return bytes >= ownPagesFrom; }
#endif

} // namespace

void* allocateBufferBytes(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (!hasOwnPages(bytes))
        return std::malloc(bytes);
    void* mapped = mmap(nullptr, roundedToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void freeBufferBytes(void* block, size_t bytes)
{
    if (!block)
        return;
    if (hasOwnPages(bytes))
        munmap(block, roundedToPages(bytes));
    else
        std::free(block);
}

} // namespace orvel
