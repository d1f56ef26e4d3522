#include "core/BufferMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace orvel {

namespace {

size_t pageBytes()
{
    static const size_t bytes = size_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

size_t roundedToPages(size_t bytes) { return (bytes + pageBytes() - 1) & ~(pageBytes() - 1); }

// The address sanitizer watches the heap's blocks only: under it every buffer is one.
#if defined(__SANITIZE_ADDRESS__)
bool hasOwnPages(size_t) { return false; }
#else
bool hasOwnPages(size_t bytes) { return bytes >= ownPagesFrom; }
#endif

void* mapPages(size_t bytes)
{
    void* mapped = mmap(nullptr, roundedToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

// Between the heap and pages of its own: a new block, the bytes both hold copied over.
void* moveBetweenKinds(void* block, size_t oldBytes, size_t newBytes)
{
    void* moved = allocateBufferBytes(newBytes);
    if (!moved)
        return nullptr;
    if (block)
        std::memcpy(moved, block, std::min(oldBytes, newBytes));
    freeBufferBytes(block, oldBytes);
    return moved;
}

} // namespace

void* allocateBufferBytes(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    return hasOwnPages(bytes) ? mapPages(bytes) : std::malloc(bytes);
}

void* resizeBufferBytes(void* block, size_t oldBytes, size_t newBytes)
{
    if (!block)
        return allocateBufferBytes(newBytes);
    if (newBytes == 0) {
        freeBufferBytes(block, oldBytes);
        return nullptr;
    }
    if (hasOwnPages(oldBytes) != hasOwnPages(newBytes))
        return moveBetweenKinds(block, oldBytes, newBytes);
    if (!hasOwnPages(newBytes))
        return std::realloc(block, newBytes);
    size_t oldLength = roundedToPages(oldBytes);
    size_t newLength = roundedToPages(newBytes);
    if (oldLength == newLength)
        return block;
    // The kernel moves the pages themselves: nothing is copied.
    void* resized = mremap(block, oldLength, newLength, MREMAP_MAYMOVE);
    return resized == MAP_FAILED ? nullptr : resized;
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
